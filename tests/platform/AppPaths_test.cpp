/*
 * Checks that UserTempFolder gives each user number its own folder, closed to other users, even
 * when something already sits at the expected name. The parameterised test puts a folder, link or
 * file there, then looks at the chosen path, its mode and owner, and whether it remains once the
 * object is gone. A folder of this user is tightened and kept; otherwise a fallback is used and
 * removed with the object.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using vq::platform::UserTempFolder;

namespace {

constexpr uint user = 1000;

struct stat entryStatus(const QString &path)
{
    // lstat does not follow links, so a link left in place of a folder fails the directory check.
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

void expectPrivateFolder(const QString &path)
{
    const struct stat status = entryStatus(path);
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << path.toStdString();
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(status.st_mode & 07777, mode_t(S_IRWXU)) << path.toStdString();
    EXPECT_EQ(status.st_uid, ::geteuid()) << path.toStdString();
}

TEST(AppPaths, EachUserHasAPrivateTemporaryFolderOfItsOwn)
{
    QTemporaryDir shared;
    // Both temporaries are gone by the end of their lines, yet their folders must still exist for
    // the checks below.
    const QString first = UserTempFolder(shared.path(), user).path();
    const QString second = UserTempFolder(shared.path(), user + 1).path();

    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(shared.path() + u'/'));
    expectPrivateFolder(first);
    expectPrivateFolder(second);
    EXPECT_EQ(UserTempFolder(shared.path(), user).path(), first) << "the same folder each time";
}

struct TakenName
{
    const char *label;
    // Puts something at the user's folder name; `elsewhere` is a folder of the test's own.
    std::function<void(const QString &name, const QString &elsewhere)> take;
    bool kept;
};

void PrintTo(const TakenName &c, std::ostream *out)
{
    *out << c.label;
}

class AppPathsTakenName : public ::testing::TestWithParam<TakenName>
{
};

TEST_P(AppPathsTakenName, OnlyAFolderOfThisUserIsTakenAndThenMadePrivateAndAFallbackGoesAtTheEnd)
{
    QTemporaryDir shared;
    QTemporaryDir elsewhere;
    // 0750 differs from the 0700 a private folder gets, so a chmod that went through the link
    // would show at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0750), 0);
    const QString name = QDir(shared.path()).filePath(QStringLiteral("varnoquill-%1").arg(user));
    GetParam().take(name, elsewhere.path());
    // ASSERT and GTEST_SKIP inside take return from that lambda only, so the test has to stop here
    // itself.
    if (HasFatalFailure() || IsSkipped())
        return;

    QString chosen;
    {
        const UserTempFolder folder(shared.path(), user);
        chosen = folder.path();
        EXPECT_EQ(chosen == name, GetParam().kept);
        expectPrivateFolder(chosen);
    }
    EXPECT_EQ(QFileInfo::exists(chosen), GetParam().kept) << "only the user's own folder stays";
    EXPECT_EQ(entryStatus(elsewhere.path()).st_mode & 07777, mode_t(S_IRWXU | S_IRGRP | S_IXGRP))
        << "what a link points to is left alone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppPathsTakenName,
    ::testing::Values(
        TakenName{"ThisUsersOpenFolder",
                  [](const QString &name, const QString &) {
                      ASSERT_TRUE(QDir().mkdir(name));
                      // Open to everyone, so this case also shows the mode being cut from 0777 to
                      // 0700.
                      ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0777), 0);
                  },
                  true},
        TakenName{"LinkToThisUsersFolder",
                  [](const QString &name, const QString &elsewhere) {
                      ASSERT_TRUE(QFile::link(elsewhere, name));
                  },
                  false},
        TakenName{"File",
                  [](const QString &name, const QString &) {
                      QFile file(name);
                      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                  },
                  false},
        TakenName{"AnotherUsersFolder",
                  [](const QString &name, const QString &) {
                      if (::geteuid() != 0)
                          GTEST_SKIP() << "only root can give a folder to another user";
                      ASSERT_TRUE(QDir().mkdir(name));
                      // The owner becomes 1007 while the process runs as root, so the folder is
                      // not this user's and the fallback must be chosen.
                      ASSERT_EQ(::chown(QFile::encodeName(name).constData(), user + 7, user + 7), 0);
                  },
                  false}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

} // namespace

/*
 * Runs the built encryption tool as a separate process and checks its exit code, its error text
 * and the files it leaves. Each test has its own temporary folder for inputs and outputs, and
 * run() decides whether the tool finds a password in its environment. EncryptedData acts as the
 * counterpart that seals inputs or opens outputs, so the tool is held to the library's format and
 * not just to itself.
 */
#include "store/EncryptedData.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int exitCode;
    QString errors;
};

class CryptTool : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &data) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ToolRun run(const QStringList &arguments, const QString &environmentPassword = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A password set in the developer's own shell would otherwise reach the tool and hide the
        // no-password case.
        environment.remove(QStringLiteral("VARNOQUILL_DATA_PASSWORD"));
        if (!environmentPassword.isEmpty())
            environment.insert(QStringLiteral("VARNOQUILL_DATA_PASSWORD"), environmentPassword);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VARNOQUILL_CRYPT_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        // A crash counts as -1, so it can't be taken for success (0) or for the refusal code 2.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QTemporaryDir m_dir;
};

const QString password = QStringLiteral("tool,password1");

} // namespace

TEST_F(CryptTool, EncryptsWithTheEnvironmentAndDecryptsWithAPasswordFile)
{
    writeFile("plain", "{\"hostingConfig\":{}}");
    // The newline isn't part of the password; decryption succeeds only if the tool drops it.
    writeFile("password", (password + "\n").toUtf8());
    ASSERT_EQ(run({"encrypt", path("plain"), path("sealed")}, password).exitCode, 0);
    EXPECT_EQ(vq::store::EncryptedData::decrypt(readFile("sealed"), password).plaintext,
              readFile("plain"));
    ASSERT_EQ(run({"--password-file", path("password"), "decrypt", path("sealed"), path("opened")})
                  .exitCode,
              0);
    EXPECT_EQ(readFile("opened"), readFile("plain"));
}

TEST_F(CryptTool, FailsWithTheErrorKindsTextAndWritesNothing)
{
    // One sealed file is damaged in different places: the last byte belongs to the digest, byte 0
    // is the version, and a 0 in byte 1 marks a file made without a password.
    QByteArray sealed = vq::store::EncryptedData::encrypt("data", password).value();
    QByteArray tampered = sealed;
    tampered[tampered.size() - 1] = char(tampered[tampered.size() - 1] ^ 1);
    QByteArray foreign = sealed;
    foreign[0] = 7;
    QByteArray keyless = sealed;
    keyless[1] = 0;
    struct Case
    {
        QByteArray input;
        QString password;
        QString expectedText;
    };
    // EncryptedData reports no error for input that ends inside the header, such as these 20
    // bytes, so the tool has to reject it on its own. An empty password makes run() leave the
    // variable unset.
    const Case cases[] = {
        {tampered, password, "HMAC Mismatch"},
        {foreign, password, "Unknown header"},
        {keyless, password, "cipher error"},
        {sealed.left(20), password, "header"},
        {sealed, QString(), "no password"},
    };
    for (const Case &c : cases) {
        writeFile("in", c.input);
        const ToolRun result = run({"decrypt", path("in"), path("out")}, c.password);
        EXPECT_NE(result.exitCode, 0) << c.expectedText.toStdString();
        EXPECT_TRUE(result.errors.contains(c.expectedText)) << result.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path("out")));
    }
}

TEST_F(CryptTool, RefusesAPasswordOnTheCommandLine)
{
    writeFile("plain", "x");
    EXPECT_EQ(run({"--password", password, "encrypt", path("plain"), path("sealed")}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(path("sealed")));
}

TEST_F(CryptTool, DecryptedDataIsReadableByItsOwnerOnly)
{
    writeFile("sealed", vq::store::EncryptedData::encrypt("secret", password).value());
    writeFile("opened-before", "old");
    // This output exists beforehand and is open to others, so a tool that kept the old mode would
    // fail.
    QFile::setPermissions(path("opened-before"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                     | QFile::ReadOther | QFile::WriteOther);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    for (const char *output : {"opened-new", "opened-before"}) {
        ASSERT_EQ(run({"decrypt", path("sealed"), path(output)}, password).exitCode, 0);
        EXPECT_EQ(readFile(output), "secret");
        // Qt also reports the current user's own access, which repeats the owner's bits here, so
        // those flags are masked out before comparing.
        EXPECT_EQ(QFile::permissions(path(output)) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly)
            << output;
    }
}

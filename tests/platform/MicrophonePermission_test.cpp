/*
 * Checks the ways a request for the microphone is answered: by a click in the consent alert, from
 * the remembered choice, or with NoInput when there is no input. The fixture's permission objects
 * share one privacy file, so a new object stands for a later run of the program. Answers arrive
 * through callbacks and collect in one list, while alerts are found by title through the shared
 * AlertPresenter.
 */
#include "platform/AlertPresenter.h"
#include "platform/MicrophonePermission.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq::platform;

namespace {

// Contains the name that the fixture passes to MicrophonePermission, so the two have to change
// together.
const QString consentTitle = "\"Vesk Varnoquill\" Would Like to Access the Microphone";

struct Answers
{
    std::vector<MicrophoneAccess> given;
    // The callback keeps a pointer to this object, which must therefore outlive any request still
    // waiting.
    MicrophonePermission::Answer record()
    {
        return [this](MicrophoneAccess access) { given.push_back(access); };
    }
};

class MicrophonePermissionTest : public ::testing::Test
{
protected:
    MicrophonePermission permission(bool hasInput = true)
    {
        return MicrophonePermission(folder.filePath("privacy.ini"), "Vesk Varnoquill",
                                    [hasInput] { return hasInput; });
    }

    QTemporaryDir folder;
    Answers answers;
};

} // namespace

TEST_F(MicrophonePermissionTest, TheOwnerIsAskedOnceAndTheAnswerIsRemembered)
{
    for (const auto &[button, access] :
         {std::pair(1, MicrophoneAccess::Granted), std::pair(0, MicrophoneAccess::Refused)}) {
        // Without this the second round would find the first round's answer and show no alert.
        QFile::remove(folder.filePath("privacy.ini"));
        answers.given.clear();
        {
            auto first = permission();
            first.requestRecordPermission(answers.record());
            // A request made while the alert is open joins it: one click gives two equal answers.
            first.requestRecordPermission(answers.record());
            Alert *alert = AlertPresenter::instance().findAlert(consentTitle);
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->buttonTitles(), QStringList({"Don't Allow", "OK"}));
            EXPECT_TRUE(answers.given.empty());
            alert->clickButton(button);
            EXPECT_EQ(answers.given, std::vector(2, access));
        }
        QTest::qWait(0);
        auto later = permission();
        later.requestRecordPermission(answers.record());
        EXPECT_EQ(AlertPresenter::instance().findAlert(consentTitle), nullptr);
        // Two answers came from the first object, so the remembered one is the third.
        ASSERT_TRUE(QTest::qWaitFor([this] { return answers.given.size() == 3; }, 2000));
        EXPECT_EQ(answers.given.back(), access);
    }
}

TEST_F(MicrophonePermissionTest, AMachineWithoutAnInputGrantsWithoutAskingUntilItHasOne)
{
    {
        auto noInput = permission(false);
        noInput.requestRecordPermission(answers.record());
        EXPECT_TRUE(answers.given.empty()); // never within the call
        EXPECT_EQ(AlertPresenter::instance().findAlert(consentTitle), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !answers.given.empty(); }, 2000));
        EXPECT_EQ(answers.given, std::vector{MicrophoneAccess::NoInput});
    }
    // Nothing was remembered: once a microphone is there, the owner is asked.
    auto withInput = permission();
    withInput.requestRecordPermission(answers.record());
    Alert *alert = AlertPresenter::instance().findAlert(consentTitle);
    ASSERT_NE(alert, nullptr);
    alert->clickButton(0);
    EXPECT_EQ(answers.given, std::vector({MicrophoneAccess::NoInput, MicrophoneAccess::Refused}));
}

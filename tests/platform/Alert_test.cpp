#include "platform/Alert.h"
#include "platform/AlertPresenter.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vq::platform;

namespace {

// Answers like a nickname prompt: only letters, OK from three characters.
class RecordingDelegate : public AlertDelegate
{
public:
    void alertViewClickedButtonAtIndex(Alert &alert, int buttonIndex) override
    {
        clicks.push_back({alert.tag(), buttonIndex, alert.fieldText()});
    }
    bool alertViewShouldEnableFirstOtherButton(Alert &alert) override
    {
        return alert.fieldText().size() > 2;
    }

    struct Click
    {
        int tag;
        int button;
        QString text;
    };
    std::vector<Click> clicks;
};

class AlertTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }
};

} // namespace

TEST_F(AlertTest, PresenterSeesAlertsInOrderAndForgetsDismissedOnes)
{
    auto *first = new Alert(QStringLiteral("First"), QStringLiteral("one"), nullptr,
                            QStringLiteral("OK"));
    auto *second = new Alert(QStringLiteral("Second"), QString(), nullptr,
                             QStringLiteral("Cancel"), {QStringLiteral("A"), QStringLiteral("B")});
    first->present();
    second->present();

    AlertPresenter &presenter = AlertPresenter::instance();
    EXPECT_EQ(presenter.visibleAlerts().size(), 2);
    EXPECT_EQ(presenter.topAlert(), second);
    EXPECT_EQ(presenter.findAlert(QStringLiteral("First")), first);
    EXPECT_EQ(second->buttonTitles(),
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("A"), QStringLiteral("B")}));

    second->clickButton(2);
    EXPECT_EQ(presenter.topAlert(), first);
    EXPECT_EQ(presenter.findAlert(QStringLiteral("Second")), nullptr);
}

TEST_F(AlertTest, ButtonPressReachesTheDelegateWithTagAndFieldThenCloses)
{
    RecordingDelegate delegate;
    auto *alert = new Alert(QStringLiteral("Choose"), QString(), &delegate,
                            QStringLiteral("Cancel"), {QStringLiteral("OK")});
    alert->setTag(2);
    alert->addTextField(QStringLiteral("Enter Nickname"));
    alert->present();

    EXPECT_FALSE(alert->isButtonEnabled(1)) << "the delegate disables OK for an empty field";
    alert->clickButton(1);
    EXPECT_TRUE(delegate.clicks.empty());

    alert->typeText(QStringLiteral("abc"));
    EXPECT_TRUE(alert->isButtonEnabled(1));
    alert->clickButton(1);
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0].tag, 2);
    EXPECT_EQ(delegate.clicks[0].button, 1);
    EXPECT_EQ(delegate.clicks[0].text, QStringLiteral("abc"));
    EXPECT_TRUE(alert->isDismissed());
    alert->clickButton(0);
    EXPECT_EQ(delegate.clicks.size(), 1u) << "a dismissed alert answers no more";
}

TEST_F(AlertTest, TextFilterSeesEachEditAndCanRefuseIt)
{
    std::vector<TextChange> seen;
    auto *alert = new Alert(QStringLiteral("Name"), QString(), nullptr, QStringLiteral("Cancel"),
                            {QStringLiteral("OK")});
    alert->addTextField();
    alert->setTextFilter([&](const TextChange &change) {
        seen.push_back(change);
        return !change.replacement.contains(QLatin1Char('/'));
    });
    alert->present();

    alert->typeText(QStringLiteral("ab"));
    alert->typeText(QStringLiteral("/"));
    EXPECT_EQ(alert->fieldText(), QStringLiteral("ab"));
    alert->textField()->setCursorPosition(1);
    alert->typeText(QStringLiteral("X"));
    EXPECT_EQ(alert->fieldText(), QStringLiteral("aXb"));

    ASSERT_FALSE(seen.empty());
    const TextChange &last = seen.back();
    EXPECT_EQ(last.current, QStringLiteral("ab"));
    EXPECT_EQ(last.position, 1);
    EXPECT_EQ(last.removedLength, 0);
    EXPECT_EQ(last.replacement, QStringLiteral("X"));
}

TEST_F(AlertTest, DismissByIndexSkipsTheDelegateAndAnnouncesTheIndex)
{
    RecordingDelegate delegate;
    auto *alert = new Alert(QStringLiteral("Net"), QString(), &delegate, QStringLiteral("OK"));
    int dismissedWith = -1;
    QObject::connect(alert, &Alert::dismissed, [&](int index) { dismissedWith = index; });
    alert->present();
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(dismissedWith, 0);
    EXPECT_TRUE(delegate.clicks.empty());
    EXPECT_EQ(AlertPresenter::instance().topAlert(), nullptr);
}

TEST_F(AlertTest, DelegateThatIsGoneIsNotCalled)
{
    struct ObjectDelegate : QObject, RecordingDelegate
    {
    };
    auto delegate = std::make_unique<ObjectDelegate>();
    auto *alert = new Alert(QStringLiteral("Gone"), QString(), delegate.get(),
                            QStringLiteral("OK"));
    alert->present();
    delegate.reset();
    EXPECT_EQ(alert->delegate(), nullptr);
    alert->clickButton(0);
    EXPECT_TRUE(alert->isDismissed());
}

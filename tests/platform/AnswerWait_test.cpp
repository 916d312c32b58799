/*
 * Checks that an AnswerWait comes to one end: an answer, its time-out, abandonment or the death of
 * its context. The function that answer() returns may still be called after the wait has gone, and
 * then does nothing.
 */
#include "platform/AnswerWait.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using vq::platform::AnswerWait;
using namespace std::chrono_literals;

namespace {

class AnswerWaitTest : public ::testing::Test
{
protected:
    AnswerWait *startWait() { return new AnswerWait(1ms, [this] { ++expiries; }, context.get()); }
    // The wait is a child of context, so an empty search means it has been deleted. Needs a
    // context that is not null.
    bool waitIsGone() const { return context->findChildren<AnswerWait *>().isEmpty(); }

    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    int expiries = 0;
};

} // namespace

TEST_F(AnswerWaitTest, TheFirstAnswerEndsTheWaitAndNeitherALaterAnswerNorTheTimeOutRuns)
{
    AnswerWait *wait = startWait();
    QStringList answers;
    const auto loaded = wait->answer([&](const QString &text) { answers.append(text); });
    const auto failed = wait->answer([&] { answers.append("failed"); });
    loaded("first");
    loaded("second");
    failed();
    QTest::qWait(50);
    EXPECT_EQ(answers, QStringList{"first"});
    EXPECT_EQ(expiries, 0);
    EXPECT_TRUE(waitIsGone());
}

TEST_F(AnswerWaitTest, AnAnswerAfterTheTimeOutDoesNothingAlsoBeforeTheWaitHasGone)
{
    int answers = 0;
    std::function<void()> loaded;
    // loaded is still empty here; the timer cannot fire before the event loop runs, which is after
    // the assignment below. Called inside this handler, loaded must already find the wait over.
    auto *wait = new AnswerWait(1ms, [&] {
        ++expiries;
        loaded(); // in the same turn of the event loop
    }, context.get());
    loaded = wait->answer([&] { ++answers; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return expiries == 1; }, 5'000));
    loaded();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(waitIsGone());
}

TEST_F(AnswerWaitTest, AWaitAbandonedOrGoneWithItsContextNeitherAnswersNorTimesOut)
{
    for (const bool abandoned : {true, false}) {
        context = std::make_unique<QObject>();
        AnswerWait *wait = startWait();
        int answers = 0;
        const auto loaded = wait->answer([&] { ++answers; });
        // Resetting context deletes the wait as its child, so loaded is called below for a wait
        // that no longer exists.
        if (abandoned)
            wait->abandon();
        else
            context.reset();
        QTest::qWait(50);
        loaded();
        EXPECT_EQ(answers, 0) << "abandoned " << abandoned;
        EXPECT_EQ(expiries, 0) << "abandoned " << abandoned;
    }
}

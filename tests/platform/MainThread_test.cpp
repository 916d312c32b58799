/*
 * Checks that work posted from a worker thread runs on the main thread.
 */
#include "platform/MainThread.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using vq::platform::isMainThread;
using vq::platform::postToMain;

TEST(MainThread, WorkPostedFromAWorkerRunsOnTheMainThread)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> done{false};
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        EXPECT_FALSE(isMainThread());
        postToMain([&] {
            ranOnMain = isMainThread();
            done = true;
        });
    }));
    worker->start();
    // Waiting this way runs the main thread's event loop, without which the posted work would stay
    // queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker->wait();
    EXPECT_TRUE(ranOnMain);
}

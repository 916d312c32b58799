#include "platform/CipherJob.h"

#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>

using vq::platform::runCipherJob;

namespace {

struct ErrorQueueLook
{
    QThread *thread;
    unsigned long firstError;
};

// Leaves an error in the current thread's queue, as any failed cipher call does.
QThread *failACipherCall()
{
    EXPECT_EQ(EVP_MD_fetch(nullptr, "no such digest", nullptr), nullptr);
    EXPECT_NE(ERR_peek_error(), 0UL);
    return QThread::currentThread();
}

ErrorQueueLook lookAtErrorQueue()
{
    return {QThread::currentThread(), ERR_peek_error()};
}

} // namespace

TEST(CipherJob, LeavesThePoolThreadItRanOnWithoutCipherState)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    const QFuture<QThread *> failed = runCipherJob(failACipherCall, pool);
    // The pool's one thread takes this job after the first one has ended.
    const QFuture<ErrorQueueLook> next = runCipherJob(lookAtErrorQueue, pool);
    pool.waitForDone();

    ASSERT_EQ(next.result().thread, failed.result());
    EXPECT_EQ(next.result().firstError, 0UL);
}

TEST(CipherJob, RunByTheThreadWaitingForItLeavesThatThreadsCipherState)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore release;
    const QFuture<void> busy = QtConcurrent::run(&pool, [&release] { release.acquire(); });
    failACipherCall();
    const unsigned long pending = ERR_peek_error();

    // The pool is busy, so waiting runs the job here.
    const QFuture<ErrorQueueLook> job = runCipherJob(lookAtErrorQueue, pool);
    const ErrorQueueLook look = job.result();
    release.release();

    ASSERT_EQ(look.thread, QThread::currentThread());
    EXPECT_EQ(ERR_peek_error(), pending);
    ERR_clear_error();
}

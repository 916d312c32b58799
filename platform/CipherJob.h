#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace vq::platform {

// When it goes, frees the cipher library's per-thread state (error queue, random generators) of
// the current thread if that thread is one of the pool's. A pool thread outlives its job and may
// end while the library's exit handler frees every thread's state, both freeing the same memory;
// a thread that holds none has nothing to race over. A job run by the thread that waits for it
// (waiting runs a job the pool has not started) leaves that thread's state alone.
class PoolThreadCipherStateRelease
{
public:
    explicit PoolThreadCipherStateRelease(const QThreadPool &pool) : m_pool(pool) {}
    ~PoolThreadCipherStateRelease();
    PoolThreadCipherStateRelease(const PoolThreadCipherStateRelease &) = delete;
    PoolThreadCipherStateRelease &operator=(const PoolThreadCipherStateRelease &) = delete;

private:
    const QThreadPool &m_pool;
};

// QtConcurrent::run for a job that uses the cipher library: the pool thread it ran on holds
// none of the library's state by the time its result is ready.
template <typename Job>
auto runCipherJob(Job job, QThreadPool &pool = *QThreadPool::globalInstance())
{
    return QtConcurrent::run(&pool, [job = std::move(job), &pool] {
        const PoolThreadCipherStateRelease release(pool);
        return job();
    });
}

} // namespace vq::platform

/*
 * Calls OPENSSL_thread_stop when the guard goes, but only on a thread the pool owns.
 */
#include "platform/CipherJob.h"

#include <QThread>

#include <openssl/crypto.h>

namespace vq::platform {

PoolThreadCipherStateRelease::~PoolThreadCipherStateRelease()
{
    if (m_pool.contains(QThread::currentThread()))
        OPENSSL_thread_stop();
}

} // namespace vq::platform

/*
 * Computes SHA-256 through OpenSSL, with one algorithm object for the whole process and one
 * context for each Sha256 object. digest restarts that context on every call, so calls do not
 * affect each other but must not overlap on one object. Failures end the program through qFatal,
 * so callers have no error to check.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace vq::platform {
namespace {

// Fetched once: looking the algorithm up for every message costs more than hashing it.
const EVP_MD &sha256Algorithm()
{
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> algorithm(
        EVP_MD_fetch(nullptr, "SHA256", nullptr), &EVP_MD_free);
    if (!algorithm)
        qFatal("SHA-256 is not available");
    return *algorithm;
}

} // namespace

void Sha256::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        qFatal("Out of memory for a SHA-256 context");
}

void Sha256::digest(std::initializer_list<QByteArrayView> pieces, char *out)
{
    bool ok = EVP_DigestInit_ex2(m_context.get(), &sha256Algorithm(), nullptr) == 1;
    // Only the joined bytes count: "ab" and "c" give the same digest as "abc". After a failure
    // `ok` stays false and the remaining steps are skipped.
    for (const QByteArrayView piece : pieces)
        ok = ok && EVP_DigestUpdate(m_context.get(), piece.data(), size_t(piece.size())) == 1;
    unsigned int size = 0;
    ok = ok && EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(out), &size) == 1;
    if (!ok || size != digestSize)
        qFatal("SHA-256 is not available");
}

} // namespace vq::platform

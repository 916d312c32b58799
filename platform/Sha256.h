#pragma once

#include <QByteArrayView>

#include <initializer_list>
#include <memory>

struct evp_md_ctx_st;

namespace vq::platform {

// SHA-256 of many small messages, each given in pieces: one OpenSSL context serves them all,
// since setting a context up for every message costs about as much as hashing it.
class Sha256
{
public:
    static constexpr qsizetype digestSize = 32;

    Sha256();

    // Writes the digest of the pieces, one after another, to out (digestSize bytes).
    void digest(std::initializer_list<QByteArrayView> pieces, char *out);

private:
    struct ContextFree
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};

} // namespace vq::platform

/*
 * Digests are computed over bytes added piece by piece and returned as hexadecimal text. CRC32
 * carries its running sum in one integer, while evp_digest keeps a libcrypto context behind a
 * pointer and turns each failed call into an exception. In both, getHash leaves the running state
 * as it is, and the call operator starts afresh, dropping whatever was added before.
 */
#include "digest.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tn_codec {
namespace {
[[noreturn]] void digest_failed() { throw std::runtime_error("The digest could not be computed."); }
}  // namespace

std::string to_hex(unsigned char const* bytes, std::size_t length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0xf];
    }
    return text;
}

void CRC32::add(void const* data, std::size_t length) {
    auto const* bytes = static_cast<Bytef const*>(data);
    // zlib takes at most a uInt of bytes per call.
    while (length > 0) {
        auto const chunk = static_cast<uInt>(std::min<std::size_t>(length, std::numeric_limits<uInt>::max()));
        // Passing the previous sum lets zlib continue it, so the result does not depend on how the
        // data was split.
        mSum = static_cast<std::uint32_t>(crc32(mSum, bytes, chunk));
        bytes += chunk;
        length -= chunk;
    }
}

std::string CRC32::getHash() const {
    // The highest byte goes first whatever the machine's byte order, and leading zeros stay: a sum
    // of 0x2a gives "0000002a".
    unsigned char const bytes[4] = {static_cast<unsigned char>(mSum >> 24), static_cast<unsigned char>(mSum >> 16),
                                    static_cast<unsigned char>(mSum >> 8), static_cast<unsigned char>(mSum)};
    return to_hex(bytes, sizeof bytes);
}

std::string CRC32::operator()(std::string const& text) {
    mSum = 0;
    add(text.data(), text.size());
    return getHash();
}

struct evp_digest::state {
    EVP_MD const* md = nullptr;
    EVP_MD_CTX* context = nullptr;
    // Only the context is owned; the EVP_MD objects belong to libcrypto. Freeing a null context
    // does nothing.
    ~state() { EVP_MD_CTX_free(context); }
};

evp_digest::evp_digest(algorithm kind) : mState(std::make_unique<state>()) {
    switch (kind) {
        case algorithm::md5: mState->md = EVP_md5(); break;
        case algorithm::sha1: mState->md = EVP_sha1(); break;
        case algorithm::sha256: mState->md = EVP_sha256(); break;
    }
    mState->context = EVP_MD_CTX_new();
    // A throw from here on still releases the state, since mState is already constructed.
    if (mState->context == nullptr) digest_failed();
    restart();
}

// Defined here because unique_ptr needs the complete state type to delete it.
evp_digest::~evp_digest() = default;

void evp_digest::restart() {
    if (EVP_DigestInit_ex(mState->context, mState->md, nullptr) != 1) digest_failed();
}

void evp_digest::add(void const* data, std::size_t length) {
    if (EVP_DigestUpdate(mState->context, data, length) != 1) digest_failed();
}

std::string evp_digest::getHash() const {
    // Finishing consumes the context, so a copy is finished instead: more
    // bytes may still be added afterwards.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    bool const done = copy != nullptr && EVP_MD_CTX_copy_ex(copy, mState->context) == 1 &&
                      EVP_DigestFinal_ex(copy, bytes, &length) == 1;
    // The copy is freed before the failure is raised, so neither outcome leaks it.
    EVP_MD_CTX_free(copy);
    if (!done) digest_failed();
    return to_hex(bytes, length);
}

std::string evp_digest::operator()(std::string const& text) {
    restart();
    add(text.data(), text.size());
    return getHash();
}
}  // namespace tn_codec

#pragma once
// Message digests with lower-case hexadecimal results: CRC-32 (zlib), MD5,
// SHA-1 and SHA-256 (libcrypto).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tn_codec {
class CRC32 {
public:
    void add(void const* data, std::size_t length);
    std::string getHash() const;
    std::string operator()(std::string const& text);

private:
    std::uint32_t mSum = 0;
};

// The three libcrypto digests share one implementation over their algorithm.
class evp_digest {
public:
    evp_digest(evp_digest const&) = delete;
    evp_digest& operator=(evp_digest const&) = delete;
    ~evp_digest();

    void add(void const* data, std::size_t length);
    std::string getHash() const;
    std::string operator()(std::string const& text);

protected:
    enum class algorithm { md5, sha1, sha256 };
    explicit evp_digest(algorithm kind);

private:
    void restart();

    struct state;
    std::unique_ptr<state> mState;
};

class MD5 : public evp_digest {
public:
    MD5() : evp_digest(algorithm::md5) {}
};

class SHA1 : public evp_digest {
public:
    SHA1() : evp_digest(algorithm::sha1) {}
};

class SHA256 : public evp_digest {
public:
    SHA256() : evp_digest(algorithm::sha256) {}
};

// Bytes as lower-case hexadecimal, high half first.
std::string to_hex(unsigned char const* bytes, std::size_t length);
}  // namespace tn_codec

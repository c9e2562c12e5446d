// The four digests: published values, and the same result however the
// bytes are fed.
#include <gtest/gtest.h>

#include <string>

#include "digest.hpp"

namespace {
using namespace tn_codec;

// Each digest class runs through one shared template, which compares one-shot calls with known hex
// values and then feeds a single object piece by piece to show that its running state survives
// reading a result.
std::string const fox = "The quick brown fox jumps over the lazy dog";

template <typename Digest>
void expect_digests(std::string const& empty, std::string const& abc, std::string const& fox_digest) {
    EXPECT_EQ(Digest()(""), empty);
    EXPECT_EQ(Digest()("abc"), abc);
    EXPECT_EQ(Digest()(fox), fox_digest);
    // fed in pieces, empty ones among them, and reused after a result
    Digest digest;
    EXPECT_EQ(digest.getHash(), empty);
    digest.add(fox.data(), 10);
    digest.add(fox.data(), 0);
    // Reading the hash after ten bytes must leave the running state untouched, because the next
    // add continues from there and still has to reach the full digest.
    EXPECT_NE(digest.getHash(), fox_digest);
    digest.add(fox.data() + 10, fox.size() - 10);
    EXPECT_EQ(digest.getHash(), fox_digest);
    // The object still holds the fox text here, so the call has to start afresh.
    EXPECT_EQ(digest("abc"), abc);
}

TEST(Digest, PublishedValuesInLowerCaseHex) {
    expect_digests<CRC32>("00000000", "352441c2", "414fa339");
    expect_digests<MD5>("d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72",
                        "9e107d9d372bb6826bd81d3542a419d6");
    expect_digests<SHA1>("da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d",
                         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12");
    expect_digests<SHA256>("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                           "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592");
}

// The value has only six significant digits; printed without a fixed width of eight it would be
// "1685f0".
TEST(Digest, Crc32KeepsLeadingZeros) { EXPECT_EQ(CRC32()("x31"), "001685f0"); }
}  // namespace

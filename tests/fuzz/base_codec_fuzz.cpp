// Decodes arbitrary text with each of the six base32/base64 codecs. What a
// codec accepts must encode and decode back to the same bytes, and the input
// itself, read as bytes, must survive encoding and decoding.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base_codec.hpp"

namespace {
void require(bool holds, tn_codec::codec_variant const& variant, char const* what) {
    if (holds) return;
    std::fprintf(stderr, "base_codec: %.*s: %s\n", static_cast<int>(variant.alphabet.size()),
                 variant.alphabet.data(), what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    for (tn_codec::codec_variant const* variant :
         {&tn_codec::base32_rfc4648, &tn_codec::base32_crockford, &tn_codec::base32_hex, &tn_codec::base64_rfc4648,
          &tn_codec::base64_url, &tn_codec::base64_url_unpadded}) {
        std::string const encoded = tn_codec::encode(*variant, input);
        require(tn_codec::decode(*variant, encoded) == input, *variant, "encoded bytes decode differently");
        try {
            std::string const decoded = tn_codec::decode(*variant, input);
            require(tn_codec::decode(*variant, tn_codec::encode(*variant, decoded)) == decoded, *variant,
                    "decoded bytes do not survive encoding");
        } catch (tn_codec::parse_error const& e) {
            (void)e.what();
        }
    }
    return 0;
}

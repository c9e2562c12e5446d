#pragma once
// The base32 and base64 codecs: six alphabets with their padding and
// decoding rules, and the errors decoding raises.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tn_codec {
// Every decoding error; never raised itself.
class parse_error : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

// A character outside the alphabet; carries the raw byte.
class symbol_error : public parse_error {
public:
    explicit symbol_error(char symbol);
    char symbol() const noexcept { return mSymbol; }

private:
    char mSymbol;
};

// The last group holds a count of symbols no input can give.
class invalid_input_length : public parse_error {
public:
    using parse_error::parse_error;
};

// Padding missing, misplaced or followed by other text. Derives from
// invalid_input_length, so a handler of that also catches padding faults.
class padding_error : public invalid_input_length {
public:
    padding_error();
};

enum class padding_rule : std::uint8_t {
    required,  // encoding pads; decoding needs the padding
    optional,  // encoding leaves it out; decoding accepts it when it completes the group
    none,      // "=" is no symbol at all
};

// One codec: its alphabet and rules, with a table from byte to symbol value
// (-1: not a symbol) that already folds the accepted case and look-alikes.
struct codec_variant {
    std::string_view alphabet;
    unsigned bits;  // 5 for base32, 6 for base64
    padding_rule padding;
    bool skips_hyphens;
    std::array<std::int8_t, 256> values;
};

std::string encode(codec_variant const& variant, std::string_view bytes);
// Raises symbol_error, padding_error or invalid_input_length; nothing is
// returned then.
std::string decode(codec_variant const& variant, std::string_view text);

extern codec_variant const base32_rfc4648;
extern codec_variant const base32_crockford;
extern codec_variant const base32_hex;
extern codec_variant const base64_rfc4648;
extern codec_variant const base64_url;
extern codec_variant const base64_url_unpadded;

// A codec type for the templates of the bindings.
template <codec_variant const& Variant>
struct codec {
    static std::string encode(std::string_view bytes) { return tn_codec::encode(Variant, bytes); }
    static std::string decode(std::string_view text) { return tn_codec::decode(Variant, text); }
};
}  // namespace tn_codec

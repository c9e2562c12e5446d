/*
 * Bytes and text are converted by two loops that serve both bases: each shifts its input into a
 * small bit buffer and takes units off the top, symbols when encoding and bytes when decoding.
 * What differs between codecs comes from the codec_variant passed in, whose value table is built
 * by symbol_values from the alphabet. Decoding stops at the first byte without a value and only
 * then decides whether that is padding, an end or an error. No state outlives a call.
 */
#include "base_codec.hpp"

#include <cstddef>

namespace tn_codec {
namespace {
// A byte as the error message quotes it: printable ASCII as it is, anything
// else escaped, so that the message stays one readable line.
std::string quoted_byte(unsigned char byte) {
    switch (byte) {
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\\': return "\\\\";
        default: break;
    }
    if (byte >= 0x20 && byte < 0x7f) return std::string(1, static_cast<char>(byte));
    char const digits[] = "0123456789abcdef";
    return std::string{'\\', 'x', digits[byte >> 4], digits[byte & 0xf]};
}

std::string symbol_message(char symbol) {
    auto const byte = static_cast<unsigned char>(symbol);
    return "parse error: character [" + std::to_string(byte) + " '" + quoted_byte(byte) + "'] out of bounds";
}

// Symbol values of an alphabet. Lower-case letters may stand for the upper
// case ones, and each pair of `aliases` maps a look-alike to a symbol.
constexpr std::array<std::int8_t, 256> symbol_values(std::string_view alphabet, bool folds_case,
                                                     std::string_view aliases = {}) {
    std::array<std::int8_t, 256> values{};
    for (auto& value : values) value = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        auto const symbol = static_cast<unsigned char>(alphabet[i]);
        values[symbol] = static_cast<std::int8_t>(i);
        if (folds_case && symbol >= 'A' && symbol <= 'Z') values[symbol - 'A' + 'a'] = static_cast<std::int8_t>(i);
    }
    // Aliases are applied last, since they copy values the alphabet has already set: the pair "O0"
    // gives the letter O the value of the digit 0.
    for (std::size_t i = 0; i + 1 < aliases.size(); i += 2)
        values[static_cast<unsigned char>(aliases[i])] = values[static_cast<unsigned char>(aliases[i + 1])];
    return values;
}

constexpr std::string_view rfc4648_32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::string_view crockford_32 = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::string_view hex_32 = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr std::string_view rfc4648_64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view url_64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// A group is the shortest run of symbols that ends on a byte boundary: 8 symbols of 5 bits make 5
// bytes, 4 symbols of 6 bits make 3.
unsigned group_size(codec_variant const& variant) { return variant.bits == 5 ? 8 : 4; }

// The symbol counts a last, partial group can have.
void check_last_group(codec_variant const& variant, unsigned count) {
    // One to four bytes left over encode to 2, 4, 5 or 7 symbols, so 1, 3 and 6 cannot occur. In
    // base64, one or two bytes give 2 or 3.
    if (variant.bits == 5) {
        if (count == 2 || count == 4 || count == 5 || count == 7) return;
        throw invalid_input_length("invalid number of symbols in last base32 block: found " + std::to_string(count) +
                                   ", expected 2, 4, 5 or 7");
    }
    if (count == 2 || count == 3) return;
    throw invalid_input_length("invalid number of symbols in last base64 block: found " + std::to_string(count) +
                               ", expected 2 or 3");
}
}  // namespace

symbol_error::symbol_error(char symbol) : parse_error(symbol_message(symbol)), mSymbol(symbol) {}

padding_error::padding_error()
    : invalid_input_length("parse error: codec expects padded input string but padding was invalid") {}

codec_variant const base32_rfc4648{rfc4648_32, 5, padding_rule::required, false, symbol_values(rfc4648_32, true)};
codec_variant const base32_crockford{crockford_32, 5, padding_rule::none, true,
                                     symbol_values(crockford_32, true, "O0o0I1i1L1l1")};
codec_variant const base32_hex{hex_32, 5, padding_rule::required, false, symbol_values(hex_32, true)};
codec_variant const base64_rfc4648{rfc4648_64, 6, padding_rule::required, false, symbol_values(rfc4648_64, false)};
codec_variant const base64_url{url_64, 6, padding_rule::required, false, symbol_values(url_64, false)};
codec_variant const base64_url_unpadded{url_64, 6, padding_rule::optional, false, symbol_values(url_64, false)};

std::string encode(codec_variant const& variant, std::string_view bytes) {
    unsigned const bits = variant.bits;
    unsigned const mask = (1u << bits) - 1;
    std::string text;
    text.reserve((bytes.size() * 8 + bits - 1) / bits + group_size(variant));
    std::uint32_t buffer = 0;
    unsigned held = 0;
    for (char byte : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(byte);
        held += 8;
        // One byte can complete two symbols in base32, hence a loop. Fewer bits than a symbol
        // needs stay held, so the buffer never has more than 13 in use.
        while (held >= bits) {
            held -= bits;
            text.push_back(variant.alphabet[(buffer >> held) & mask]);
        }
        buffer &= (1u << held) - 1;
    }
    // The last symbol is filled with zero bits on the right.
    if (held > 0) text.push_back(variant.alphabet[(buffer << (bits - held)) & mask]);
    if (variant.padding == padding_rule::required)
        while (text.size() % group_size(variant) != 0) text.push_back('=');
    return text;
}

std::string decode(codec_variant const& variant, std::string_view text) {
    unsigned const bits = variant.bits;
    unsigned const group = group_size(variant);
    std::string bytes;
    bytes.reserve(text.size() * bits / 8);
    std::uint32_t buffer = 0;
    unsigned held = 0;
    unsigned count = 0;  // symbols in the group being read
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        // Hyphens are passed over before the table is asked and do not count towards the group.
        if (c == '-' && variant.skips_hyphens) continue;
        int const value = variant.values[c];
        // No error yet: "=" and the zero byte have no value either, and are told apart below.
        if (value < 0) break;
        buffer = (buffer << bits) | static_cast<unsigned>(value);
        held += bits;
        // A single test is enough: at most 7 bits are held before a symbol adds 5 or 6, so no more
        // than one byte can be complete.
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>(buffer >> held));
            buffer &= (1u << held) - 1;
        }
        if (++count == group) count = 0;
    }
    // A zero byte ends the text like its end does.
    bool const at_end = i == text.size() || text[i] == '\0';
    if (!at_end) {
        if (text[i] != '=' || variant.padding == padding_rule::none) throw symbol_error(text[i]);
        // Padding after a full group, as in "TWFu=", or with no symbols before it has nothing to
        // fill.
        if (count == 0) throw padding_error();
        std::size_t total = count;
        // Symbols and "=" together must fill exactly one group: "TQ==" gives 2 + 2 = 4 and passes,
        // "TQ=" gives 3 and fails.
        for (; i < text.size() && text[i] == '='; ++i) ++total;
        if (i < text.size() && text[i] != '\0') throw padding_error();
        if (total != group) throw padding_error();
    } else if (count != 0 && variant.padding == padding_rule::required) {
        throw padding_error();
    }
    // Unused low bits of the last symbol are dropped unchecked.
    if (count != 0) check_last_group(variant, count);
    return bytes;
}
}  // namespace tn_codec

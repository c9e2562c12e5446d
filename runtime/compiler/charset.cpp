/*
 * Converts text between bytes and 32-bit characters for three encodings and decides which
 * characters may form an identifier. Callers get a shared converter from converter_for and use it
 * through the charset interface. ASCII maps byte for byte, while UTF-8 and GBK hand decode_bytes a
 * step that completes one character from its lead byte.
 */
#include "compiler/charset.hpp"

#include <cctype>
#include <stdexcept>

#include "compiler/tables.hpp"
#include "compiler/text_codec.hpp"
#include "value/error.hpp"

namespace tn::codecvt {
namespace {
// "_", or an ASCII letter or digit (the C library's classes in the C locale).
bool is_ascii_word(char32_t c) {
    // The range test comes first because isalnum is defined only for unsigned char values and EOF.
    return c < 0x80 && (c == U'_' || std::isalnum(static_cast<int>(c)) != 0);
}

bool is_operator_char(char32_t c) { return language_tables::signals.contains(c); }
}  // namespace

void throw_from_bytes() { throw std::range_error("wstring_convert: from_bytes error"); }
void throw_to_bytes() { throw std::range_error("wstring_convert: to_bytes error"); }
void throw_bad_gbk() { throw compile_error("Codecvt: Bad encoding."); }

std::u32string ascii::local2wide(std::deque<char> const& bytes) const {
    std::u32string text;
    text.reserve(bytes.size());
    // Going through unsigned char keeps byte 0xE9 as 0xE9; a signed char would widen to
    // 0xFFFFFFE9.
    for (char b : bytes) text.push_back(static_cast<unsigned char>(b));
    return text;
}

std::string ascii::wide2local(std::u32string const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) bytes.push_back(static_cast<char>(c & 0xFF));
    return bytes;
}

bool ascii::is_identifier(char32_t c) const { return is_ascii_word(c); }

std::u32string utf8::local2wide(std::deque<char> const& bytes) const {
    return decode_bytes<std::u32string>(bytes, [](unsigned char lead, auto& at, auto const& end) {
        return utf8_rest(lead, at, end);
    });
}

std::string utf8::wide2local(std::u32string const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) utf8_append(c, bytes);
    return bytes;
}

bool utf8::is_identifier(char32_t c) const {
    if (is_operator_char(c)) return false;
    // 0x3007 lies outside the main range, so it is named separately; 0x4E2D passes, 0x3042 does
    // not.
    if (c >= 0x80) return c == 0x3007 || (c >= 0x4E00 && c <= 0x9FEF);
    return is_ascii_word(c);
}

std::u32string gbk::local2wide(std::deque<char> const& bytes) const {
    return decode_bytes<std::u32string>(bytes, [](unsigned char lead, auto& at, auto const& end) {
        return gbk_rest(lead, at, end);
    });
}

std::string gbk::wide2local(std::u32string const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) gbk_append(c, bytes);
    return bytes;
}

bool gbk::is_identifier(char32_t c) const {
    if (is_operator_char(c)) return false;
    // Bit 15 selects the double-byte ranges: 0xB0A1 passes through the second, while 0xA1A1 falls
    // between them and is refused.
    if ((c & 0x8000) != 0)
        return (c >= 0x8140 && c <= 0xA0FE) || (c >= 0xAA40 && c <= 0xFEA0) || c == 0xA996;
    return is_ascii_word(c);
}

charset const& converter_for(tn::charset set) noexcept {
    static ascii const ascii_set;
    static utf8 const utf8_set;
    static gbk const gbk_set;
    switch (set) {
        case tn::charset::gbk: return gbk_set;
        case tn::charset::utf8: return utf8_set;
        // Any other value falls back to ASCII, so a converter is always returned.
        default: return ascii_set;
    }
}
}  // namespace tn::codecvt

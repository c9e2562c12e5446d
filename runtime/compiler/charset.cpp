#include "compiler/charset.hpp"

#include <cctype>
#include <stdexcept>

#include "compiler/tables.hpp"
#include "value/error.hpp"

namespace tn::codecvt {
namespace {
// "_", or an ASCII letter or digit (the C library's classes in the C locale).
bool is_ascii_word(char32_t c) {
    return c < 0x80 && (c == U'_' || std::isalnum(static_cast<int>(c)) != 0);
}

bool is_operator_char(char32_t c) { return language_tables::signals.contains(c); }

[[noreturn]] void throw_from_bytes() { throw std::range_error("wstring_convert: from_bytes error"); }
[[noreturn]] void throw_to_bytes() { throw std::range_error("wstring_convert: to_bytes error"); }

using byte_iterator = std::deque<char>::const_iterator;

// Decodes the bytes one character at a time: a byte below 0x80 stands for
// itself; `multibyte` reads the rest of any other character from its lead
// byte, advancing `at` no further than `end`.
template <typename Multibyte>
std::u32string decode(std::deque<char> const& bytes, Multibyte&& multibyte) {
    std::u32string text;
    text.reserve(bytes.size());
    auto at = bytes.begin();
    auto const end = bytes.end();
    while (at != end) {
        auto const lead = static_cast<unsigned char>(*at++);
        text.push_back(lead < 0x80 ? char32_t(lead) : multibyte(lead, at, end));
    }
    return text;
}
}  // namespace

std::u32string ascii::local2wide(std::deque<char> const& bytes) const {
    std::u32string text;
    text.reserve(bytes.size());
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
    return decode(bytes, [](unsigned char lead, byte_iterator& at, byte_iterator const end) {
        int trail;
        char32_t c;
        char32_t lowest;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1, c = lead & 0x1F, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2, c = lead & 0x0F, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3, c = lead & 0x07, lowest = 0x10000;
        } else {
            throw_from_bytes();
        }
        for (; trail > 0; --trail) {
            if (at == end) throw_from_bytes();
            auto next = static_cast<unsigned char>(*at++);
            if ((next & 0xC0) != 0x80) throw_from_bytes();
            c = (c << 6) | (next & 0x3F);
        }
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw_from_bytes();
        return c;
    });
}

std::string utf8::wide2local(std::u32string const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF) throw_to_bytes();
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            throw_to_bytes();
        }
    }
    return bytes;
}

bool utf8::is_identifier(char32_t c) const {
    if (is_operator_char(c)) return false;
    if (c >= 0x80) return c == 0x3007 || (c >= 0x4E00 && c <= 0x9FEF);
    return is_ascii_word(c);
}

std::u32string gbk::local2wide(std::deque<char> const& bytes) const {
    return decode(bytes, [](unsigned char lead, byte_iterator& at, byte_iterator const end) {
        if (at == end) throw compile_error("Codecvt: Bad encoding.");
        auto trail = static_cast<unsigned char>(*at++);
        return static_cast<char32_t>(lead) << 8 | trail;
    });
}

std::string gbk::wide2local(std::u32string const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        if ((c & 0x8000) != 0) bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(c & 0xFF));
    }
    return bytes;
}

bool gbk::is_identifier(char32_t c) const {
    if (is_operator_char(c)) return false;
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
        default: return ascii_set;
    }
}
}  // namespace tn::codecvt

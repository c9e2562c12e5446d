#pragma once
// The strict UTF-8 and the GBK byte codecs, one character at a time, shared
// by the compiler's source character sets and the unicode module's.
#include <cstdint>

namespace tn::codecvt {
// std::range_error "wstring_convert: from_bytes error": malformed UTF-8.
[[noreturn]] void throw_from_bytes();
// std::range_error "wstring_convert: to_bytes error": no UTF-8 form.
[[noreturn]] void throw_to_bytes();
// tn::compile_error "Codecvt: Bad encoding.": a GBK text ending in a lead byte.
[[noreturn]] void throw_bad_gbk();

// The rest of a UTF-8 character whose lead byte (0x80 or above) was just
// read; `at` advances over its continuation bytes, never past `end`. Refuses
// a byte that cannot lead, a missing or wrong continuation byte, an overlong
// form, a surrogate and a code above U+10FFFF.
template <typename It>
char32_t utf8_rest(unsigned char lead, It& at, It const& end) {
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
        auto const next = static_cast<unsigned char>(*at++);
        if ((next & 0xC0) != 0x80) throw_from_bytes();
        c = (c << 6) | (next & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw_from_bytes();
    return c;
}

// Appends the UTF-8 bytes of one character; a surrogate or a code above
// U+10FFFF has none.
template <typename Bytes>
void utf8_append(char32_t c, Bytes& bytes) {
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

// The trail byte that completes a GBK pair led by `lead` (whatever its
// value): the code is lead << 8 | trail.
template <typename It>
char32_t gbk_rest(unsigned char lead, It& at, It const& end) {
    if (at == end) throw_bad_gbk();
    auto const trail = static_cast<unsigned char>(*at++);
    return static_cast<char32_t>(lead) << 8 | trail;
}

// Two bytes (bits 8-15, then 0-7) for a code with bit 0x8000, else one
// (bits 0-7); higher bits are dropped.
template <typename Bytes>
void gbk_append(char32_t c, Bytes& bytes) {
    if ((c & 0x8000) != 0) bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(c & 0xFF));
}

// Decodes bytes into a string of characters: a byte below 0x80 stands for
// itself, `rest` reads any other character from its lead byte.
template <typename Text, typename Bytes, typename Rest>
Text decode_bytes(Bytes const& bytes, Rest&& rest) {
    Text text;
    text.reserve(bytes.size());
    auto at = bytes.begin();
    auto const end = bytes.end();
    while (at != end) {
        auto const lead = static_cast<unsigned char>(*at++);
        text.push_back(static_cast<typename Text::value_type>(lead < 0x80 ? char32_t(lead) : rest(lead, at, end)));
    }
    return text;
}
}  // namespace tn::codecvt

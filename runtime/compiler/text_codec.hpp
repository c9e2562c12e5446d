#pragma once
// The strict UTF-8 and the GBK byte codecs, one character at a time, shared
// by the compiler's source character sets, the unicode module's and the JSON
// writer's repair of invalid UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::codecvt {
// std::range_error "wstring_convert: from_bytes error": malformed UTF-8.
[[noreturn]] void throw_from_bytes();
// std::range_error "wstring_convert: to_bytes error": no UTF-8 form.
[[noreturn]] void throw_to_bytes();
// tn::compile_error "Codecvt: Bad encoding.": a GBK text ending in a lead byte.
[[noreturn]] void throw_bad_gbk();

// The character whose lead byte (0x80 or above) was just read, or nothing
// when its bytes are not well-formed UTF-8. Each continuation byte is checked
// against the range the bytes before it allow, so an overlong form, a
// surrogate or a code above U+10FFFF fails at the byte that makes it so.
// `at` advances over every byte that fits and stops at the first that does
// not: on failure the lead and the bytes passed over are one maximal
// ill-formed subsequence, the unit that a replacement character stands for.
template <typename It>
std::optional<char32_t> utf8_read(unsigned char lead, It& at, It const& end) {
    int trail;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        if (lead == 0xE0) low = 0xA0;   // below: overlong
        if (lead == 0xED) high = 0x9F;  // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        if (lead == 0xF0) low = 0x90;   // below: overlong
        if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
    } else {
        return std::nullopt;
    }
    char32_t c = lead & (0x3F >> trail);
    for (; trail > 0; --trail, low = 0x80, high = 0xBF) {
        if (at == end) return std::nullopt;
        auto const next = static_cast<unsigned char>(*at);
        if (next < low || next > high) return std::nullopt;
        ++at;
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

// The rest of a UTF-8 character whose lead byte (0x80 or above) was just
// read; malformed bytes raise std::range_error "wstring_convert: from_bytes error".
template <typename It>
char32_t utf8_rest(unsigned char lead, It& at, It const& end) {
    std::optional<char32_t> const c = utf8_read(lead, at, end);
    if (!c) throw_from_bytes();
    return *c;
}

// The text with each maximal ill-formed UTF-8 subsequence replaced by one
// U+FFFD; every well-formed character stays. Nothing when the text is
// well-formed already.
inline std::optional<std::string> utf8_replace_invalid(std::string_view text) {
    std::optional<std::string> repaired;
    auto at = text.begin();
    auto const end = text.end();
    while (at != end) {
        auto const start = at;
        auto const lead = static_cast<unsigned char>(*at++);
        if (lead < 0x80 || utf8_read(lead, at, end)) {
            if (repaired) repaired->append(start, at);
            continue;
        }
        if (!repaired) repaired.emplace(text.begin(), start);
        repaired->append("\xEF\xBF\xBD");
    }
    return repaired;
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

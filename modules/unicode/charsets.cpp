#include "charsets.hpp"

#include <cstdint>

#include "compiler/text_codec.hpp"
#include "wide_ctype.hpp"

namespace codecvt_impl {
namespace {
using tn::codecvt::decode_bytes;

// Codes compare as unsigned 32-bit numbers, so negative codes are large ones.
std::uint32_t code(wchar_t c) noexcept { return static_cast<std::uint32_t>(c); }
}  // namespace

std::wstring ascii::local2wide(std::string const& text) const {
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<signed char>(text[i]);
    return wide;
}

std::string ascii::wide2local(std::wstring const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) bytes.push_back(static_cast<char>(code(c) & 0xFF));
    return bytes;
}

bool ascii::is_identifier(wchar_t c) const { return tn_unicode::is_word(c); }

std::wstring utf8::local2wide(std::string const& text) const {
    return decode_bytes<std::wstring>(text, [](unsigned char lead, auto& at, auto const& end) {
        return tn::codecvt::utf8_rest(lead, at, end);
    });
}

std::string utf8::wide2local(std::wstring const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) tn::codecvt::utf8_append(code(c), bytes);
    return bytes;
}

// Beyond ASCII only U+3007 and the unified ideographs U+4E00-U+9FEF.
bool utf8::is_identifier(wchar_t c) const {
    std::uint32_t const u = code(c);
    if (u >= 0x80) return u == 0x3007 || ((u - 0x4E00) >> 4) < 0x51F;
    return tn_unicode::is_word(c);
}

std::wstring gbk::local2wide(std::string const& text) const {
    return decode_bytes<std::wstring>(text, [](unsigned char lead, auto& at, auto const& end) {
        return tn::codecvt::gbk_rest(lead, at, end);
    });
}

std::string gbk::wide2local(std::wstring const& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) tn::codecvt::gbk_append(code(c), bytes);
    return bytes;
}

// A pair is an identifier character in 0x8140-0xA0FE, 0xAA40-0xFEA0 or at
// 0xA996; a code with bits above 15 never is.
bool gbk::is_identifier(wchar_t c) const {
    std::uint32_t const u = code(c);
    if ((u & 0x8000) != 0) return (u - 0xAA40) < 0x5461 || (u - 0x8140) < 0x1FBF || u == 0xA996;
    return tn_unicode::is_word(c);
}
}  // namespace codecvt_impl

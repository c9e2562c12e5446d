// The unicode module's character sets and wide regular expressions. The
// first byte picks the case:
//   0-2  ascii, utf8, gbk: the bytes decode then encode back to themselves
//        when they decode at all, and the bytes read as wide characters
//        encode then decode back to themselves where the set can hold them;
//   3    a wide regular expression, "pattern\nformat\nsubject" decoded as
//        UTF-8 (as ASCII when it is not UTF-8).
#include "unicode_kinds.hpp"
// unicode_kinds.hpp first: the value types must be known before they are made.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "charsets.hpp"
#include "regex_driver.hpp"

namespace {
using codecvt_impl::charset;

// Whether encoding then decoding gives the wide text back: the set's codes
// that have a byte form of their own.
bool holds_every_code(int set, std::wstring const& wide) {
    for (wchar_t c : wide) {
        auto const u = static_cast<std::uint32_t>(c);
        bool const held = set == 0   ? (c >= -128 && c <= 127)
                          : set == 1 ? true  // encoding refuses what it cannot hold
                                     : (u < 0x80 || (u >= 0x8000 && u <= 0xFFFF));
        if (!held) return false;
    }
    return true;
}

[[noreturn]] void fail(int set, char const* what) {
    std::fprintf(stderr, "unicode: charset %d: %s\n", set, what);
    std::abort();
}

void round_trip(int set, charset const& chars, std::string const& bytes) {
    try {
        std::wstring const wide = chars.local2wide(bytes);
        for (wchar_t c : wide) (void)chars.is_identifier(c);
        if (chars.wide2local(wide) != bytes) fail(set, "decoded bytes encode differently");
    } catch (std::exception const&) {
        // malformed for this set
    }

    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    std::string local;
    try {
        local = chars.wide2local(wide);
    } catch (std::exception const&) {
        return;  // a code the set has no bytes for
    }
    try {
        std::wstring const back = chars.local2wide(local);
        if (holds_every_code(set, wide) && back != wide) fail(set, "wide text does not survive encoding");
    } catch (std::exception const&) {
        if (holds_every_code(set, wide)) fail(set, "encoded wide text does not decode");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    static codecvt_impl::ascii const ascii;
    static codecvt_impl::utf8 const utf8;
    static codecvt_impl::gbk const gbk;
    static charset const* const sets[] = {&ascii, &utf8, &gbk};
    std::string const bytes(reinterpret_cast<char const*>(data) + 1, size - 1);
    int const choice = data[0] % 4;
    if (choice < 3) {
        round_trip(choice, *sets[choice], bytes);
        return 0;
    }
    std::wstring text;
    try {
        text = utf8.local2wide(bytes);
    } catch (std::exception const&) {
        text = ascii.local2wide(bytes);
    }
    tn_fuzz::run_regex(std::move(text));
    return 0;
}

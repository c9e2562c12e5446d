// The three source character sets: conversion both ways, identifier
// characters, and what the scanner makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/charset.hpp"
#include "front_end_support.hpp"

namespace {
using namespace tn;
using front_end_test::chars;
using front_end_test::compiler_fixture;
using front_end_test::thrown_text;

// References, not copies: the tests below compare addresses to tell which converter was handed
// out.
codecvt::charset const& ascii_set = codecvt::converter_for(charset::ascii);
codecvt::charset const& utf8_set = codecvt::converter_for(charset::utf8);
codecvt::charset const& gbk_set = codecvt::converter_for(charset::gbk);

TEST(Charset, ConvertersBySetNumber) {
    // A number outside the three sets falls back to the ASCII converter instead of failing.
    EXPECT_EQ(&codecvt::converter_for(static_cast<charset>(7)), &ascii_set);
    EXPECT_NE(&utf8_set, &ascii_set);
    EXPECT_NE(&gbk_set, &ascii_set);
}

TEST(Charset, ConversionsBothWays) {
    struct Case {
        std::string name;
        codecvt::charset const& set;
        std::string bytes;
        std::u32string wide;
    };
    // Wide text means something different in each set. ASCII maps a byte to the same number and
    // UTF-8 gives code points, but GBK packs a pair into one number, lead byte high: B0 A1 becomes
    // 0xB0A1, which is not the Unicode code point of that character.
    std::vector<Case> const cases = {
        {"ascii keeps high bytes", ascii_set, "a\xE9\xFF", U"a\u00E9\u00FF"},
        {"utf8 of every length", utf8_set, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\U0001F600"},
        {"utf8 byte-order mark", utf8_set, "\xEF\xBB\xBF", U"\uFEFF"},
        {"gbk pairs", gbk_set, "x\xB0\xA1\x81\x40", U"x\uB0A1\u8140"},
        {"gbk trail byte 0x5C stays in its pair", gbk_set, "\x95\x5C", U"\u955C"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set.local2wide(chars(c.bytes)), c.wide);
        // The way back must restore the exact bytes, so a conversion that drops or replaces
        // anything fails here even if the first check passes.
        EXPECT_EQ(c.set.wide2local(c.wide), c.bytes);
    }
}

TEST(Charset, MalformedInputIsRefused) {
    std::vector<std::string> const bad_utf8 = {
        "\x80",             // a lone continuation byte
        "\xC3",             // a truncated sequence
        "\xC3(",            // a lead byte without its continuation
        "\xC0\xAF",         // an overlong encoding
        "\xE0\x80\xAF",     // an overlong three-byte encoding
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF",
    };
    for (std::string const& bytes : bad_utf8) {
        EXPECT_EQ(thrown_text([&] { utf8_set.local2wide(chars(bytes)); }), "wstring_convert: from_bytes error")
            << testing::PrintToString(bytes);
    }
    // The same limits hold in the other direction: a surrogate and the first number past U+10FFFF
    // cannot be written as UTF-8.
    for (char32_t c : {char32_t(0xD800), char32_t(0x110000)}) {
        EXPECT_EQ(thrown_text([&] { utf8_set.wide2local(std::u32string(1, c)); }), "wstring_convert: to_bytes error");
    }
    // 0x81 opens a pair, but the input ends before its second byte.
    EXPECT_EQ(thrown_text([] { gbk_set.local2wide(chars("ab\x81")); }), "Compile Error: Codecvt: Bad encoding.");
}

TEST(Charset, IdentifierCharacters) {
    struct Case {
        char32_t c;
        bool ascii, utf8, gbk;
    };
    // One number can be judged differently by each set, because GBK numbers are packed pairs.
    // 0xB0A1 is an identifier character in GBK but not in UTF-8, and 0x8140 is one in both.
    // Neighbours such as 0x9FEF and 0x9FF0, or 0xFEA0 and 0xFEA1, pin down where a range ends.
    std::vector<Case> const cases = {
        {U'a', true, true, true},        {U'Z', true, true, true},       {U'7', true, true, true},
        {U'_', true, true, true},        {U'+', false, false, false},    {U';', false, false, false},
        {U'$', false, false, false},     {U' ', false, false, false},    {0xE9, false, false, false},
        {0x3007, false, true, false},    {0x4E00, false, true, false},    {0x9FEF, false, true, true},
        {0x9FF0, false, false, true},    {0x4DFF, false, false, false},  {0xFEFF, false, false, false},
        {0xB0A1, false, false, true},    {0xA996, false, false, true},   {0xA1A1, false, false, false},
        {0x8140, false, true, true},    {0xA0FF, false, false, false},  {0xFEA0, false, false, true},
        {0xFEA1, false, false, false},
    };
    for (Case const& c : cases) {
        // The cast makes the trace print the character's number.
        SCOPED_TRACE(std::to_string(static_cast<unsigned>(c.c)));
        EXPECT_EQ(ascii_set.is_identifier(c.c), c.ascii);
        EXPECT_EQ(utf8_set.is_identifier(c.c), c.utf8);
        EXPECT_EQ(gbk_set.is_identifier(c.c), c.gbk);
    }
}

TEST(Charset, ScanningInEachSet) {
    struct Case {
        std::string text;
        charset set;
        std::string result;
    };
    // The result is either the rendered tokens, back in the bytes of the source set, or the error
    // text. High bytes that are refused in an ASCII identifier are still accepted inside a string.
    std::vector<Case> const cases = {
        {"\xE5\x90\x8D\xE5\xAD\x97x = \xE3\x80\x87", charset::utf8, "\xE5\x90\x8D\xE5\xAD\x97x = \xE3\x80\x87"},
        {"s = \"\xC3\xA9\"", charset::utf8, "s = \"\xC3\xA9\""},
        {"\"\xC3\xA9\"\xE4\xB8\xAD", charset::utf8, "lit(\xC3\xA9|\xE4\xB8\xAD)"},
        {"\xB0\xA1x1 = \xA9\x96", charset::gbk, "\xB0\xA1x1 = \xA9\x96"},
        {"s = \"\xE9\xFF\"", charset::ascii, "s = \"\xE9\xFF\""},
        {"x\xC3\xA9", charset::utf8, "Compile Error: Uknown character: \xC3\xA9"},
        {"\xA1\xA1", charset::gbk, "Compile Error: Uknown character: \xA1\xA1"},
        {"x\xE9", charset::ascii, "Compile Error: Uknown character: \xE9"},
        {"'\xB0\xA1'", charset::gbk, "Compile Error: Do not support unicode character. Please using string instead."},
        {"x\x81", charset::gbk, "Compile Error: Codecvt: Bad encoding."},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        std::string result;
        std::string const error = thrown_text([&] { result = f.scanned(c.text, c.set); });
        // Rendered text counts only when nothing was thrown; otherwise the message is compared, so
        // one table serves both outcomes.
        EXPECT_EQ(error == "no error" ? result : error, c.result) << c.text;
    }
}

TEST(Charset, GbkPairsAreDecodedBeforeEscapes) {
    // The trail byte 0x5C is the byte of a backslash; it must not escape the quote.
    compiler_fixture f;
    // The source is four bytes: quote, 0x95, 0x5C, quote. Handling escapes byte by byte would
    // swallow the closing quote; decoding first turns the middle two into the single character
    // 0x955C.
    token_line tokens = f.scan("\"\x95\x5C\"", charset::gbk);
    ASSERT_EQ(tokens.size(), 1u);
    // The cast is unchecked and relies on the scan yielding a value token. The stored string holds
    // the original two bytes again.
    EXPECT_EQ(static_cast<token_value*>(tokens[0])->get_value().const_val<std::string>(), "\x95\x5C");
}
}  // namespace

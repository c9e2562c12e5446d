// The six base32/base64 codecs: published vectors both ways, what decoding
// accepts, and every decoding error with its class and message.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <typeinfo>

#include "base_codec.hpp"

namespace {
using namespace tn_codec;
using namespace std::string_literals;

// Tables of codec, bytes and text drive these tests. One table is checked in both directions, a
// second only through decode because encode would not write those texts, and a third gives the
// exact exception class and message for each refused text. A round trip over random bytes works
// out the expected text length by arithmetic instead.
struct named_variant {
    char const* name;
    codec_variant const* variant;
};

named_variant const rfc32{"base32_rfc4648", &base32_rfc4648};
named_variant const hex32{"base32_hex", &base32_hex};
named_variant const crock{"base32_crockford", &base32_crockford};
named_variant const rfc64{"base64_rfc4648", &base64_rfc4648};
named_variant const url64{"base64_url", &base64_url};
named_variant const unpad{"base64_url_unpadded", &base64_url_unpadded};
named_variant const all_variants[] = {rfc32, hex32, crock, rfc64, url64, unpad};

// Both values are std::string because some rows hold zero bytes, which a plain C string would cut
// short; such rows need the s suffix on their literals.
struct vector_case {
    named_variant codec;
    std::string bytes;
    std::string text;
};

TEST(BaseCodec, EncodesAndDecodesPublishedVectors) {
    std::string const ff5 = "\xff\xff\xff\xff\xff";
    // These 48 bits split into the values 5, 15, 46, 63, 0, 61, 37 and 62, so the text contains
    // both characters in which the two base64 alphabets differ: / and + against _ and -.
    std::string const b6 = "\x14\xfb\xbf\x03\xd9\x7e";
    // Worked for "f", which is 01100110: base32 takes 01100, then 110 filled up with zeros to
    // 11000. The values 12 and 24 are M and Y, C and O, or C and R, depending on the alphabet, and
    // "=" fills the group where the codec requires padding.
    vector_case const cases[] = {
        {rfc32, "", ""},           {rfc32, "f", "MY======"},  {rfc32, "fo", "MZXQ===="},
        {rfc32, "foo", "MZXW6==="}, {rfc32, "foob", "MZXW6YQ="}, {rfc32, "fooba", "MZXW6YTB"},
        {rfc32, "foobar", "MZXW6YTBOI======"}, {rfc32, "12345", "GEZDGNBV"}, {rfc32, ff5, "77777777"},
        {hex32, "", ""},           {hex32, "f", "CO======"},  {hex32, "fo", "CPNG===="},
        {hex32, "foo", "CPNMU==="}, {hex32, "foob", "CPNMUOG="}, {hex32, "fooba", "CPNMUOJ1"},
        {hex32, "foobar", "CPNMUOJ1E8======"}, {hex32, "Hello", "91IMOR3F"}, {hex32, ff5, "VVVVVVVV"},
        {crock, "", ""},           {crock, "f", "CR"},        {crock, "fo", "CSQG"},
        {crock, "foo", "CSQPY"},   {crock, "foob", "CSQPYRG"}, {crock, "fooba", "CSQPYRK1"},
        {crock, "foobar", "CSQPYRK1E8"}, {crock, "Hello World", "91JPRV3F41BPYWKCCG"},
        {crock, "Wow, it really works!", "AXQQEB10D5T20WK5C5P6RY90EXQQ4TVK44"},
        {crock, "\0\0\0\0\0\0"s, "0000000000"},
        {rfc64, "", ""},           {rfc64, "f", "Zg=="},      {rfc64, "fo", "Zm8="},
        {rfc64, "foo", "Zm9v"},    {rfc64, "foob", "Zm9vYg=="}, {rfc64, "fooba", "Zm9vYmE="},
        {rfc64, "foobar", "Zm9vYmFy"}, {rfc64, b6, "FPu/A9l+"}, {rfc64, b6.substr(0, 4), "FPu/Aw=="},
        {rfc64, "\xff\xff\xff", "////"}, {rfc64, "any carnal pleas", "YW55IGNhcm5hbCBwbGVhcw=="},
        {url64, "f", "Zg=="},      {url64, b6, "FPu_A9l-"},   {url64, b6.substr(0, 5), "FPu_A9k="},
        {url64, "\xff\xff\xff", "____"},
        {unpad, "", ""},           {unpad, "f", "Zg"},        {unpad, "fo", "Zm8"},
        {unpad, "foob", "Zm9vYg"}, {unpad, b6.substr(0, 4), "FPu_Aw"}, {unpad, "\xff\xff\xff", "____"},
        // zero bytes are data like any other
        {rfc64, "a\0b"s, "YQBi"},   {rfc32, "a\0b"s, "MEAGE==="},
    };
    for (vector_case const& c : cases) {
        SCOPED_TRACE(std::string(c.codec.name) + " " + c.text);
        EXPECT_EQ(encode(*c.codec.variant, c.bytes), c.text);
        EXPECT_EQ(decode(*c.codec.variant, c.text), c.bytes);
    }
}

TEST(BaseCodec, EveryLengthRoundTripsWithTheExpectedTextLength) {
    std::mt19937 random(7);
    for (named_variant const& codec : all_variants) {
        codec_variant const& v = *codec.variant;
        // A group is the smallest run of symbols that ends on a byte boundary: 8 symbols of 5 bits
        // are 5 bytes, 4 symbols of 6 bits are 3 bytes.
        std::size_t const group = v.bits == 5 ? 8 : 4;
        for (std::size_t length = 0; length < 40; ++length) {
            std::string bytes(length, '\0');
            for (char& byte : bytes) byte = static_cast<char>(random());
            std::string const text = encode(v, bytes);
            // Rounds up to whole symbols, and below to whole groups if padding is required. Four
            // bytes in base32: (32 + 4) / 5 gives 7 symbols, then (7 + 7) / 8 * 8 gives 8
            // characters. Length 0 stays 0 in both steps.
            std::size_t const symbols = (length * 8 + v.bits - 1) / v.bits;
            std::size_t const expected =
                v.padding == padding_rule::required ? (symbols + group - 1) / group * group : symbols;
            EXPECT_EQ(text.size(), expected) << codec.name << " " << length;
            EXPECT_EQ(decode(v, text), bytes) << codec.name << " " << length;
        }
    }
}

TEST(BaseCodec, DecodingAcceptsCaseLookAlikesHyphensAndOptionalPadding) {
    // In Crockford's alphabet "iIlL" reads as 1111, which is 20 bits: 00001000 and 01000010 are
    // the two bytes, and the last four bits, 0001, are dropped.
    vector_case const cases[] = {
        {rfc32, "fooba", "mZxW6yTb"},
        {hex32, "fooba", "cPnMuOj1"},
        {crock, "Wow, it really works!", "axqqeb10d5t20wk5c5p6ry90exqq4tvk44"},
        {crock, "foo", "-C-SQ--PY-"},
        {crock, "", "---"},
        {crock, "\0"s, "oO"},
        {crock, "\x08\x42", "iIlL"},
        {unpad, "f", "Zg=="},
        {unpad, "foob", "Zm9vYg=="},
        {unpad, "fo", "Zm8="},
        // unused low bits are not checked
        {rfc64, "f", "Zh=="},
        {rfc32, "f", "MZ======"},
        // a zero byte ends the text
        {rfc64, "f", "Zg==\0junk"s},
        {unpad, "f", "Zg\0=="s},
    };
    for (vector_case const& c : cases) {
        SCOPED_TRACE(std::string(c.codec.name) + " " + c.text);
        EXPECT_EQ(decode(*c.codec.variant, c.text), c.bytes);
    }
}

// The type is held by reference because std::type_info cannot be copied; what typeid returns lives
// until the program ends.
struct error_case {
    named_variant codec;
    std::string text;
    std::type_info const& type;
    std::string message;
};

TEST(BaseCodec, DecodingErrorsHaveTheirClassAndMessage) {
    std::string const padding = "parse error: codec expects padded input string but padding was invalid";
    std::string const base64_one = "invalid number of symbols in last base64 block: found 1, expected 2 or 3";
    // Counts of 1, 3 and 6 never come from whole bytes: 3 symbols hold 15 bits, but one byte needs
    // only 2 symbols and two bytes need 4.
    auto base32_count = [](int k) {
        return "invalid number of symbols in last base32 block: found " + std::to_string(k) + ", expected 2, 4, 5 or 7";
    };
    auto symbol = [](std::string const& shown) { return "parse error: character [" + shown + "] out of bounds"; };
    // The rows also fix the order of the checks. "A" fails on padding in rfc64, while "A===" has a
    // full group and gets as far as the symbol count. After the first "=", a foreign character is
    // a padding error, so "Zg=&" and "A&B=" differ in class.
    error_case const cases[] = {
        {rfc64, "A&B=", typeid(symbol_error), symbol("38 '&'")},
        {crock, "00======", typeid(symbol_error), symbol("61 '='")},
        {rfc32, "GEZD GNBV", typeid(symbol_error), symbol("32 ' '")},
        {rfc32, "MZXW6YT1", typeid(symbol_error), symbol("49 '1'")},
        {hex32, "CPNMUOJW", typeid(symbol_error), symbol("87 'W'")},
        {crock, "CSQPU", typeid(symbol_error), symbol("85 'U'")},
        {crock, "CSQP*", typeid(symbol_error), symbol("42 '*'")},
        {rfc64, "Zm9-", typeid(symbol_error), symbol("45 '-'")},
        {url64, "Zm9+", typeid(symbol_error), symbol("43 '+'")},
        {rfc32, "MZ-XW6===", typeid(symbol_error), symbol("45 '-'")},
        // a symbol error comes before any length check; bytes that are not
        // printable are shown escaped
        {rfc64, "A\n", typeid(symbol_error), symbol("10 '\\n'")},
        {rfc64, "\xc3\xa9", typeid(symbol_error), symbol("195 '\\xc3'")},
        {rfc64, "Zg", typeid(padding_error), padding},
        {rfc64, "A", typeid(padding_error), padding},
        {rfc64, "ABCDE", typeid(padding_error), padding},
        {rfc32, "MY", typeid(padding_error), padding},
        {unpad, "Zg=", typeid(padding_error), padding},
        {unpad, "Zg===", typeid(padding_error), padding},
        {rfc64, "Zg==Zg==", typeid(padding_error), padding},
        {rfc64, "AAAA====", typeid(padding_error), padding},
        {rfc64, "=", typeid(padding_error), padding},
        {rfc64, "Zg= ", typeid(padding_error), padding},
        {rfc64, "Zg=&", typeid(padding_error), padding},
        {rfc64, "Zg\0=="s, typeid(padding_error), padding},
        {rfc32, "MY=======", typeid(padding_error), padding},
        {rfc64, "A===", typeid(invalid_input_length), base64_one},
        {rfc64, "AAAAA===", typeid(invalid_input_length), base64_one},
        {unpad, "A", typeid(invalid_input_length), base64_one},
        {rfc32, "A=======", typeid(invalid_input_length), base32_count(1)},
        {rfc32, "AAA=====", typeid(invalid_input_length), base32_count(3)},
        {crock, "000000", typeid(invalid_input_length), base32_count(6)},
        {crock, "0", typeid(invalid_input_length), base32_count(1)},
    };
    for (error_case const& c : cases) {
        SCOPED_TRACE(std::string(c.codec.name) + " " + c.text);
        try {
            decode(*c.codec.variant, c.text);
            ADD_FAILURE() << "no error";
        } catch (parse_error const& error) {
            // typeid on the caught reference gives the class that was really thrown, so a base or
            // derived class of the expected one fails here, which a catch clause alone would not
            // notice.
            EXPECT_EQ(typeid(error), c.type);
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(BaseCodec, ErrorClassesNestAndCarryTheRawSymbol) {
    // The table above shows that this text throws padding_error, so these two lines prove that
    // callers can also catch it as invalid_input_length or as std::domain_error.
    EXPECT_THROW(decode(base64_rfc4648, "Zg"), invalid_input_length);
    EXPECT_THROW(decode(base64_rfc4648, "Zg"), std::domain_error);
    try {
        decode(base32_crockford, "ab\xe9");
        ADD_FAILURE() << "no error";
    } catch (symbol_error const& error) {
        EXPECT_EQ(error.symbol(), '\xe9');
    }
}
}  // namespace

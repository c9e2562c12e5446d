// The scanner: characters of one line to tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end_support.hpp"

namespace {
using namespace tn;
using tn_impl::any;
using front_end_test::compiler_fixture;
using front_end_test::thrown_text;

// Shared by two tests: in Errors the second field holds the expected message instead of tokens.
struct Case {
    std::string text;
    std::string tokens;
};

TEST(Scanner, TokensOfALine) {
    // Signals are read as far as they still match, so a+=-1 gives += and then a separate minus; a
    // sign is not part of a number. A number starts with a digit and has no exponent, which splits
    // .5 and 1e5 in two. A suffix belongs to a string only when it follows the closing quote
    // directly: a blank between them leaves two tokens.
    std::vector<Case> const cases = {
        {"a+=-1", "a += - 1"},
        {"x=-y", "x = - y"},
        {".5", ". 5"},
        {"1.5", "1.5"},
        {"1e5", "1 e5"},
        {"a...b", "a [vargs] b"},
        {"f() + g[ ]", "f () + g [ ]"},
        {"a->b:=c?d:e", "a -> b := c ? d : e"},
        {"x and not y or z", "x && ! y || z"},
        {"new T; gcnew T", "new T [endline] gcnew T"},
        {"\"abc\"x1", "lit(abc|x1)"},
        {"\"abc\"1 + 2", "lit(abc|1) + 2"},
        {"\"abc\" x1", "\"abc\" x1"},
        {"\"ab\"\"cd\"", "\"ab\" \"cd\""},
        {"\"a#b\" # comment", "\"a#b\""},
        {"'#' x", "'#' x"},
        {"abc#def", "abc"},
        {"1#2", "1"},
        {"'\\n' '\\'' '\"'", "'\\n' '\\'' '\\\"'"},
        {"\"say \\\"hi\\\"\\t'\"", "\"say \\\"hi\\\"\\t\\'\""},
        {"true false null", "true false null"},
        {"a\t\r\v\fb\n", "a b"},
        {"_x1 x_2", "_x1 x_2"},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        EXPECT_EQ(f.scanned(c.text), c.tokens) << c.text;
    }
}

TEST(Scanner, NumbersAndCharactersBecomePooledValues) {
    compiler_fixture f;
    // The first literal is taken as one token although it has two dots, and its value is 1.2, with
    // the rest ignored.
    token_line tokens = f.scan("1.2.3 7 '\\0' \"s\"");
    ASSERT_EQ(tokens.size(), 4u);
    any const& floating = static_cast<token_value*>(tokens[0])->get_value();
    EXPECT_TRUE(floating.const_val<numeric>().is_float());
    EXPECT_EQ(floating.const_val<numeric>().as_float(), 1.2L);
    EXPECT_TRUE(static_cast<token_value*>(tokens[1])->get_value().const_val<numeric>().is_integer());
    EXPECT_EQ(static_cast<token_value*>(tokens[2])->get_value().const_val<char>(), '\0');
    EXPECT_EQ(f.compiler.constant_pool.size(), 4u);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        any const& value = static_cast<token_value*>(tokens[i])->get_value();
        EXPECT_EQ(value.protect_level(), 1);
        // Equal proxies show that the token and the pool share one value, and that the pool keeps
        // the order of the tokens.
        EXPECT_EQ(value.get_proxy(), f.compiler.constant_pool[i].get_proxy());
    }
}

TEST(Scanner, AppendsToTheCallersTokens) {
    compiler_fixture f;
    // The list is not empty beforehand, so a scan that cleared or replaced its target would lose
    // the first token.
    token_line tokens{new token_id("before")};
    f.compiler.process_char_buff(front_end_test::chars("after"), tokens, charset::ascii);
    EXPECT_EQ(front_end_test::render(tokens), "before after");
}

TEST(Scanner, Errors) {
    // A lone | or two dots are only beginnings of known signals and fail when no full one is
    // reached. An escaped quote does not close its literal, so the string ending in one is still
    // open. Unknown characters are reported whole, with all bytes of their utf8 form. The long
    // number is above 9223372036854775807, the largest signed 64-bit value.
    std::vector<Case> const cases = {
        {"", "Received empty character buffer."},
        {"a|b", "Unknown signal."},
        {"a..b", "Unknown signal."},
        {"a || b", "no error"},
        {"''", "Do not allow empty character."},
        {"'ab'", "Char must be a single character."},
        {"'\xE4\xB8\xAD'", "Do not support unicode character. Please using string instead."},
        {"'\\q'", "Undefined Mapping."},
        {"\"\\?\"", "Undefined Mapping."},
        {"'a", "Lack of the '."},
        {"x = \"abc", "Lack of the \"."},
        {"\"abc\\\"", "Lack of the \"."},
        {"a @ b", "Uknown character: @"},
        {"cost$", "Uknown character: $"},
        {"\xC3\xA9t\xC3\xA9", "Uknown character: \xC3\xA9"},
        {"\xEF\xBB\xBFx", "Uknown character: \xEF\xBB\xBF"},
        {"12345678901234567890", "Wrong literal format."},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        std::string const text = thrown_text([&] { f.scan(c.text); });
        // The prefix is added here for real errors only, since a scan that succeeds is reported as
        // plain "no error".
        EXPECT_EQ(text, c.tokens == "no error" ? c.tokens : "Compile Error: " + c.tokens) << c.text;
    }
}

TEST(NewValue, PoolsOrdinaryValuesOnly) {
    compiler_fixture f;
    any ordinary(numeric(1));
    // Marked as an rvalue first, so the check below proves that new_value clears the mark. The
    // change is visible through ordinary because the token shares its value.
    ordinary.mark_as_rvalue(true);
    token_value* token = f.compiler.new_value(ordinary);
    EXPECT_EQ(token->get_value().get_proxy(), ordinary.get_proxy());
    EXPECT_EQ(ordinary.protect_level(), 1);
    EXPECT_FALSE(ordinary.is_rvalue());

    // A constant still has level 2 after the call and is not pooled, which is why the pool holds
    // two entries after three calls.
    any constant = any::make_constant<std::string>("c");
    f.compiler.new_value(constant);
    EXPECT_EQ(constant.protect_level(), 2);

    // An empty value is pooled as well and takes the second place, as an entry that is not usable.
    f.compiler.new_value(any());
    ASSERT_EQ(f.compiler.constant_pool.size(), 2u);
    EXPECT_EQ(f.compiler.constant_pool[0].get_proxy(), ordinary.get_proxy());
    EXPECT_FALSE(f.compiler.constant_pool[1].usable());
}
}  // namespace

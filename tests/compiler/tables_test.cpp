// The language tables and the conversion of number literals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end_support.hpp"
#include "value/callable.hpp"
#include "value/pointer.hpp"

namespace {
using namespace tn;
using tn_impl::any;
using front_end_test::thrown_text;

// Each text is checked for its kind and its value. The values are long double because a type with
// a 64-bit mantissa holds 9223372036854775807 exactly, while a double would round it up to 2^63.
TEST(ParseNumber, IntegersFloatsAndRefusedTexts) {
    struct Case {
        std::string text;
        bool integer;
        long double value;
    };
    // A point makes the number a float even when its value is whole, so "1." is a float of value
    // 1. In "1.2.3" reading stops at the second point and gives 1.2 without an error. Leading
    // zeros do not select octal: "007" is 7.
    std::vector<Case> const cases = {
        {"12", true, 12},           {"0", true, 0},       {"9223372036854775807", true, 9223372036854775807.0L},
        {"12.5", false, 12.5L},     {"1.", false, 1},     {"1.2.3", false, 1.2L},
        {"007", true, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        numeric n = parse_number(c.text);
        EXPECT_EQ(n.is_integer(), c.integer);
        EXPECT_EQ(n.as_float(), c.value);
    }
    // The first text is 2^63, one more than the largest integer accepted above. It is refused and
    // not turned into a float, and so are thirty nines, letters and the empty text.
    for (std::string const& text : std::vector<std::string>{"9223372036854775808", std::string(30, '9'), "abc", ""}) {
        EXPECT_EQ(thrown_text([&] { parse_number(text); }), "lang: Wrong literal format.") << text;
    }
}

TEST(LanguageTables, ReservedWordsMakeFreshTokens) {
    // The table maps a word to a callable, not to a token, and the second pair of parentheses
    // calls it to make the token.
    auto make = [](std::string const& word) { return compiler_type::reserved_map.match(word)(); };
    // The word makes the same operator as its symbol, where it has one.
    struct Case {
        std::string word;
        std::string symbol;
    };
    for (Case const& c : std::vector<Case>{{"and", "&&"}, {"or", "||"}, {"not", "!"}}) {
        token_base* token = make(c.word);
        // This has to be an ASSERT, because the static_cast below is unchecked and must not run on
        // a token of another kind.
        ASSERT_EQ(token->get_type(), token_types::signal) << c.word;
        EXPECT_EQ(static_cast<token_signal*>(token)->get_signal(), compiler_type::signal_map.match(c.symbol));
        // The first token has not been deleted here, so a different address proves that the word
        // made a second token.
        EXPECT_NE(token, make(c.word));
    }
    // These words are compared with their signal codes directly, without a lookup in the symbol
    // table.
    for (auto [word, code] : std::vector<std::pair<std::string, signal_types>>{
             {"typeid", signal_types::typeid_op}, {"new", signal_types::new_op}, {"gcnew", signal_types::gcnew_op}}) {
        EXPECT_EQ(static_cast<token_signal*>(make(word))->get_signal(), code) << word;
    }

    // The cast is unchecked, so this may be called only with words that make a value token.
    auto value_of = [&](std::string const& word) { return static_cast<token_value*>(make(word))->get_value(); };
    any local = value_of("local");
    EXPECT_EQ(local.const_val<constant_values>(), constant_values::local);
    EXPECT_TRUE(local.is_constant());
    EXPECT_EQ(value_of("global").const_val<constant_values>(), constant_values::global);

    any first_true = value_of("true");
    any second_true = value_of("true");
    // Two uses of the same word must not share a proxy, or two literals in a program would be one
    // object.
    EXPECT_NE(first_true.get_proxy(), second_true.get_proxy());
    EXPECT_TRUE(first_true.const_val<bool>());
    EXPECT_TRUE(first_true.is_constant());
    EXPECT_FALSE(value_of("false").const_val<bool>());

    any null_value = value_of("null");
    // Protected like every literal, so a link to it cannot change it.
    EXPECT_EQ(null_value.protect_level(), 1);
    EXPECT_TRUE(null_value.const_val<pointer>().is_null());
    EXPECT_NE(null_value.get_proxy(), value_of("null").get_proxy());
}

// A missing key and a key without a meaning are different results. match() throws for a key that
// is not in the table, but returns signal_types::error for an entry that exists and names no
// operator.
TEST(LanguageTables, LookupsAndTheirGaps) {
    EXPECT_EQ(compiler_type::action_map.match("class"), action_types::struct_);
    EXPECT_EQ(compiler_type::action_map.match("struct"), action_types::struct_);
    EXPECT_EQ(compiler_type::action_map.match("throw"), action_types::throw_);
    EXPECT_EQ(compiler_type::signal_map.match("..."), signal_types::vargs);
    // The text ".." is the beginning of "..." and "|" that of "||". Both have entries, so looking
    // them up gives error and does not throw.
    EXPECT_EQ(compiler_type::signal_map.match(".."), signal_types::error);
    EXPECT_EQ(compiler_type::signal_map.match("|"), signal_types::error);
    // The word "and" is found in reserved_map and not here, although both lead to the same
    // operator.
    EXPECT_EQ(thrown_text([] { compiler_type::signal_map.match("and"); }), "Compile Error: Undefined Mapping.");
    EXPECT_EQ(thrown_text([] { compiler_type::action_map.match("elif"); }), "Compile Error: Undefined Mapping.");

    // The escape tables are not mirror images.
    EXPECT_EQ(compiler_type::escape_map.match(U'0'), U'\0');
    EXPECT_EQ(thrown_text([] { compiler_type::escape_map.match(U'?'); }), "Compile Error: Undefined Mapping.");
    EXPECT_TRUE(token_value::escape_char.contains('?'));
    EXPECT_FALSE(token_value::escape_char.contains('\0'));

    // The exact count makes this test fail when a character is added to the set or removed from
    // it.
    EXPECT_EQ(compiler_type::signals.size(), 23u);
    EXPECT_FALSE(compiler_type::signals.contains(U'#'));
    EXPECT_FALSE(compiler_type::signals.contains(U'@'));
}

// A higher level binds tighter: sub at 10 is below div at 11, which is below pow at 12. Compound
// assignments share the level of plain assignment, as pow_assign shows with 1.
TEST(LanguageTables, PrecedenceLevels) {
    struct Case {
        signal_types code;
        int level;
    };
    std::vector<Case> const cases = {
        {signal_types::comma, 0},    {signal_types::assign, 1},   {signal_types::pow_assign, 1},
        {signal_types::lambda, 2},   {signal_types::choice, 3},   {signal_types::pair, 4},
        {signal_types::logic_or, 6}, {signal_types::logic_not, 8}, {signal_types::not_equal, 9},
        {signal_types::sub, 10},     {signal_types::div, 11},     {signal_types::pow, 12},
        {signal_types::address, 13}, {signal_types::gcnew_op, 14}, {signal_types::empty_middle, 15},
        {signal_types::vargs, 20},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(compiler_type::signal_level_map.match(c.code), c.level) << static_cast<int>(c.code);
    }
    // These codes have no level at all. find() reports that with a null pointer where match()
    // would throw, so it suits codes that may be absent. Note that minus and bind are absent
    // although sub and assign have levels.
    for (auto code : {signal_types::endline, signal_types::small_open, signal_types::empty_small,
                      signal_types::deref, signal_types::minus, signal_types::bind, signal_types::error}) {
        EXPECT_EQ(compiler_type::signal_level_map.find(code), nullptr) << static_cast<int>(code);
    }
    EXPECT_EQ(compiler_type::signal_left_associative.size(), 8u);
    EXPECT_TRUE(compiler_type::signal_left_associative.contains(signal_types::link_assign));
    EXPECT_FALSE(compiler_type::signal_left_associative.contains(signal_types::comma));
}
}  // namespace

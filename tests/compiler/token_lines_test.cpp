// Token lines: splitting a file into statements, contextual keywords, and
// grouping of bracket pairs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "front_end_support.hpp"

namespace {
using namespace tn;
using front_end_test::chars;
using front_end_test::compiler_fixture;
using front_end_test::render;
using front_end_test::thrown_text;

// The result is the rendered tokens or, in the error tests, the message without its "Compile
// Error: " prefix.
struct Case {
    std::string text;
    std::string result;
};

// Grouping changes the token line in place, so the same line is rendered afterwards.
std::string grouped(std::string const& text) {
    compiler_fixture f;
    token_line tokens = f.scan(text);
    f.compiler.process_brackets(tokens);
    return render(tokens);
}

TEST(BracketGrouping, OutermostPairsBecomeListsOfGroupedElements) {
    // Tokens of the line are separated by spaces, elements inside a list by a comma and a space.
    // That is how "a, b" shows its comma still being a token, as "a , b": commas separate elements
    // only inside brackets. Blanks between a pair make no difference, so "f( )" and "f()" give the
    // same empty list.
    std::vector<Case> const cases = {
        {"f(a,(b,c))", "f (a, (b, c))"},
        {"f( )", "f ()"},
        {"f()", "f ()"},
        {"x [ ] {}", "x [] {}"},
        {"(())", "(())"},
        {"([ ])", "([])"},
        {"((a))", "((a))"},
        {"[1, 2][3]", "[1, 2] [3]"},
        {"{a, [b, c], d + 1}", "{a, [b, c], d + 1}"},
        {"a, b", "a , b"},
        {"g(x)(y, z)", "g (x) (y, z)"},
    };
    for (Case const& c : cases) EXPECT_EQ(grouped(c.text), c.result) << c.text;
}

TEST(BracketGrouping, Errors) {
    // A comma needs an element on both sides, so a leading, trailing or doubled one is refused.
    // When the kinds differ, the message names the kind that the closing bracket asks for: "(a]"
    // requests a middle bracket.
    std::vector<Case> const cases = {
        {"(a,)", "Received empty token buffer."},
        {"(,a)", "Received empty token buffer."},
        {"f(a,,b)", "Received empty token buffer."},
        {"a)", "Parentheses do not match."},
        {"(a", "Parentheses do not match."},
        {"((a)", "Parentheses do not match."},
        {"(a]", "The parentheses type does not match.(Request Middle Bracket)"},
        {"[a)", "The parentheses type does not match.(Request Small Bracket)"},
        {"(a}", "The parentheses type does not match.(Request Large Bracket)"},
        {"( ]", "The parentheses type does not match.(Request Middle Bracket)"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(thrown_text([&] { grouped(c.text); }), "Compile Error: " + c.result) << c.text;
    }
    // A line without tokens is refused by the grouping and also by the pass that runs on empty
    // pairs.
    token_line none;
    EXPECT_EQ(thrown_text([&] { compiler_type::process_brackets(none); }),
              "Compile Error: Received empty token buffer.");
    EXPECT_EQ(thrown_text([&] { compiler_type::process_empty_brackets(none); }),
              "Compile Error: Received empty token buffer.");
}

TEST(BracketGrouping, PrePassWritesNewSignals) {
    compiler_fixture f;
    token_line tokens = f.preprocess("\n\nf((x))");  // tokens carry line 3
    // Drops the last token. The six left are f, two opening brackets, x at index 3 and two closing
    // brackets.
    tokens.pop_back();
    token_base* x = tokens[3];
    compiler_type::process_empty_brackets(tokens);
    EXPECT_EQ(render(tokens), "f ( ( x ) )");
    EXPECT_EQ(tokens[1]->get_line_num(), 1u);  // a new opening bracket
    EXPECT_EQ(tokens[3], x);
    EXPECT_EQ(tokens[4]->get_line_num(), 3u);  // the closing bracket itself

    // A pair with nothing inside is replaced by one token, so the line shrinks from two tokens to
    // one.
    token_line pair = f.scan("( )");
    compiler_type::process_empty_brackets(pair);
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(static_cast<token_signal*>(pair[0])->get_signal(), signal_types::empty_small);
}

TEST(LineSplitting, StatementsEndAtLineEndsAndSemicolons) {
    std::vector<Case> const cases = {
        {"a;b\n\n;;\nc = 1", "a $1 | b $1 | c = 1 $4"},
        {";", ""},
        {"x;;y;", "x $1 | y $1"},
        {"@begin\nf(1,\n  2)\n@end\ng()", "f ( 1 , 2 ) $3 | g () $5"},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        std::deque<token_line> lines;
        f.compiler.build_ast(chars(c.text), lines, charset::utf8);
        EXPECT_EQ(render(lines), c.result) << c.text;
    }
}

TEST(LineSplitting, AppendsLinesAndLeavesAllTokensInTheStream) {
    compiler_fixture f;
    token_line tokens{new token_id("a"), new token_action(action_types::else_), new token_endline(3),
                      new token_endline(4), new token_id("b"), new token_signal(signal_types::endline)};
    // The final token is a semicolon signal, and its line is set by hand because the constructor
    // does not take one.
    tokens.back()->set_line_num(5);
    std::deque<token_line> lines{token_line{new token_id("kept"), new token_endline(1)}};
    f.compiler.process_token_buff(tokens, lines);
    EXPECT_EQ(render(lines), "kept $1 | a @14 $3 | b $5");
    EXPECT_EQ(render(tokens), "a @14 $3 $4 b $5");

    // The stream must end with an end of line. Otherwise the last statement would have no end, and
    // that is reported as an internal error, not as a mistake in the program.
    token_line unterminated{new token_id("x")};
    EXPECT_EQ(thrown_text([&] { f.compiler.process_token_buff(unterminated, lines); }),
              "Internal Error: Token stream does not end with an end of line.");
}

// The keyword skeletons of some statement rules.
void add_rule(compiler_type& compiler, std::vector<int> const& shape) {
    token_line pattern;
    for (int part : shape)
        pattern.push_back(part < 0 ? static_cast<token_base*>(new token_expr())
                                   : new token_action(static_cast<action_types>(part)));
    // A pattern ends with an end of line because the statements it is compared with do.
    pattern.push_back(new token_endline());
    compiler.translator.add_method(pattern, nullptr);
}

TEST(KeywordMatching, IdentifiersBecomeKeywordsOnlyWhereARuleExpectsThem) {
    constexpr int E = -1;
    // "@n" is a keyword with action code n. The word "var" becomes @9 only when it starts a line
    // and something follows, so "var" alone and "x = var" keep the identifier. In "var in = 1" no
    // rule starting with 9 has a second keyword, so "in" stays a name. No rule starts with "as",
    // but after "import" it is matched even with nothing between them.
    std::vector<Case> const cases = {
        {"var in = 1", "@9 in = 1 $1"},
        {"import a as b", "@0 a @1 b $1"},
        {"import as b", "@0 @1 b $1"},
        {"import a", "@0 a $1"},
        {"for i = 0 do i", "@21 i = 0 @12 i $1"},
        {"for i = 0", "@21 i = 0 $1"},
        {"function f(x) override", "@26 f ( x ) @27 $1"},
        {"return", "@28 $1"},
        {"return x", "@28 x $1"},
        {"class Point", "@5 Point $1"},
        {"as = 1", "as = 1 $1"},
        {"var", "var $1"},
        {"x = var", "x = var $1"},
        {"end; else", "@8 $1 | else $1"},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        // The rules are added before the text is built, since they decide which words become
        // keywords. {0, E} and {0, E, 1, E} begin alike, as do several others, so a line can
        // follow more than one rule until a later word settles it.
        for (auto const& rule : std::vector<std::vector<int>>{{9, E}, {0, E}, {0, E, 1, E}, {21, E}, {21, E, 12, E},
                                                              {26, E}, {26, E, 27}, {28, E}, {28}, {5, E}, {8}})
            add_rule(f.compiler, rule);
        std::deque<token_line> lines;
        f.compiler.build_ast(chars(c.text), lines, charset::utf8);
        EXPECT_EQ(render(lines), c.result) << c.text;
    }
}
}  // namespace

namespace {
TEST(InteractiveLines, BuildLineEndsTheLastStatementWithTheGivenLine) {
    compiler_fixture f;
    // One line is present before the call, so the new statements are at indices 1 and 2.
    std::deque<token_line> lines{token_line{new token_id("kept"), new token_endline(1)}};
    f.compiler.build_line(chars("a; b"), lines, 5, charset::utf8);
    ASSERT_EQ(lines.size(), 3u);
    // Each statement has been reduced to a single expression token and its end of line.
    for (std::size_t i = 1; i < 3; ++i) {
        ASSERT_EQ(lines[i].size(), 2u);
        EXPECT_EQ(lines[i][0]->get_type(), token_types::expr);
        EXPECT_EQ(lines[i][1]->get_type(), token_types::endline);
    }
    // The first statement ends at the semicolon and keeps the line counted in the text, 1. Only
    // the end of the last one takes the number passed in, 5.
    EXPECT_EQ(lines[1][1]->get_line_num(), 1u);
    EXPECT_EQ(lines[2][1]->get_line_num(), 5u);
    EXPECT_EQ(lines[1][0]->get_line_num(), 1u);

    // Nothing is located: the caller reports the line.
    EXPECT_EQ(thrown_text([&] { f.compiler.build_line(chars("x = 'ab'"), lines, 2, charset::utf8); }),
              "Compile Error: Char must be a single character.");
}

TEST(InteractiveLines, BuildExprMakesOneTree) {
    compiler_fixture f;
    expression_tree tree;
    f.compiler.build_expr(chars("answer"), tree, charset::utf8);
    std::ostringstream out;
    compiler_type::dump_expr(tree.root(), out);
    EXPECT_EQ(out.str(), "< Tree Node = < ID = \"answer\" > >");
    // The text is grouped here as well, so an open bracket gives the same message as in a
    // statement.
    EXPECT_EQ(thrown_text([&] { f.compiler.build_expr(chars("(a"), tree, charset::utf8); }),
              "Compile Error: Parentheses do not match.");
}
}  // namespace

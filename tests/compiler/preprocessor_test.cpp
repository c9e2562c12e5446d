// The preprocessor: physical lines, comments, "@" commands, recorded source
// lines and located errors.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "front_end_support.hpp"

namespace {
using namespace tn;
using front_end_test::compiler_fixture;
using front_end_test::render;
using front_end_test::thrown_text;

using entries = std::deque<std::string>;

TEST(Preprocessor, RecordsOneSourceLinePerPhysicalLine) {
    struct Case {
        std::string name;
        std::string text;
        std::string tokens;
        entries lines;
    };
    std::vector<Case> const cases = {
        {"code, comment, blank and command lines", "a\n  # note\n\n  b + 1 # tail\n@charset: utf8\nc",
         "a $1 b + 1 $4 c $6", {"a", "", "", "b + 1 # tail", "", "c"}},
        {"three line feeds", "\n\n\n", "", {"", "", "", ""}},
        {"a final line feed ends one more, empty line", "x\n", "x $1", {"x", ""}},
        {"carriage returns stay in the entries", "x\r\ny\r\n", "x $1 y $2", {"x\r", "y\r", ""}},
        {"leading blanks are not recorded", " \t x", "x $1", {"x"}},
        {"a # after code is code", "s = \"#\" # c", "s = \"#\" $1", {"s = \"#\" # c"}},
        {"a command may hold a #", "@require: 1 # note\nx", "x $2", {"", "x"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case starts with an empty line record, so the comparison below sees
        // the lines of this text alone.
        compiler_fixture f;
        EXPECT_EQ(render(f.preprocess(c.text)), c.tokens);
        EXPECT_EQ(f.context->file_buff, c.lines);
    }
}

TEST(Preprocessor, ABlockIsOneStatementNumberedByItsLastCodeLine) {
    compiler_fixture f;
    token_line tokens = f.preprocess("\n\n\n\n\n\n\n\n\n@begin\nx = 1 +\n  2\n@end\ny");
    EXPECT_EQ(render(tokens), "x = 1 + 2 $12 y $14");
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(tokens[i]->get_line_num(), 12u) << i;
    EXPECT_EQ(f.context->file_buff.size(), 14u);
    EXPECT_EQ(f.context->file_buff[10], "x = 1 +");
    EXPECT_EQ(f.context->file_buff[12], "");
}

TEST(Preprocessor, CharsetCommandAppliesToTheFollowingLinesOfTheText) {
    compiler_fixture f;
    // Two bytes that form one character in gbk but are malformed as utf8, so the outcome shows
    // which set was in force.
    std::string const gbk_name = "\xB0\xA1";
    token_line tokens = f.preprocess("@ char set : gbk\n" + gbk_name + " = 1");
    // The name, =, 1 and the end token. The blanks in the command did not keep it from being
    // recognised.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(static_cast<token_id*>(tokens[0])->get_name(), gbk_name);

    // The next text starts again with the caller's set, where the bytes are not utf8.
    EXPECT_EQ(thrown_text([&] { f.preprocess(gbk_name); }),
              "File \"test.tn\", line 1: wstring_convert: from_bytes error\n>\t" + gbk_name + "\n");
}

TEST(Preprocessor, CommandsAndTheirErrors) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Builds the expected text with the source line after the message. For commands that line is
    // put together again from the tokens, so @require:3 is echoed with a blank after the colon.
    auto located = [](int line, std::string const& message, std::string const& source) {
        return "File \"test.tn\", line " + std::to_string(line) + ": " + message + "\n>\t" + source + "\n";
    };
    // Set names are matched exactly, so UTF8 in capitals is refused. A # does not start a comment
    // in a command and becomes part of its argument. A missing @end shows only when the text is
    // over, and its message has no line.
    std::vector<Case> const cases = {
        {"@charset:gbk", "no error"},
        {"@charset : ascii", "no error"},
        {"@require", "no error"},
        {"@require:251001", "no error"},
        {"@require:1000000", "no error"},
        {"@require:3", located(1, "Newer Language Standard required: 3, now on 251001", "@require: 3")},
        {"@require:2510010", located(1, "Newer Language Standard required: 2510010, now on 251001", "@require: 2510010")},
        {"x\n@charset:UTF8", located(2, "Unavailable encoding.", "@charset: UTF8")},
        {"@charset", located(1, "Unavailable encoding.", "@charset: ")},
        {"@charset:utf8 # comment", located(1, "Unavailable encoding.", "@charset: utf8#comment")},
        {"@end", located(1, "Wrong grammar for preprocessor command.", "@end")},
        {"@begin\nx\n@begin", located(3, "Wrong grammar for preprocessor command.", "@begin")},
        {"@pragma:once", located(1, "Wrong grammar for preprocessor command.", "@pragma: once")},
        {"@", located(1, "Wrong grammar for preprocessor command.", "@")},
        {"@begin\nx", "Compile Error: Lack of the @end command."},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        EXPECT_EQ(thrown_text([&] { f.preprocess(c.text); }), c.error) << c.text;
    }
}

TEST(Preprocessor, ScannerErrorsAreLocatedAtTheirLine) {
    struct Case {
        std::string text;
        charset set;
        std::string error;
    };
    std::vector<Case> const cases = {
        {"x = 1\ny = 12345678901234567890", charset::utf8,
         "File \"test.tn\", line 2: Compile Error: Wrong literal format.\n>\ty = 12345678901234567890\n"},
        {"a = 1\n\nb = 'xy' # two", charset::utf8,
         "File \"test.tn\", line 3: Compile Error: Char must be a single character.\n>\tb = 'xy' # two\n"},
        {"x @ y", charset::utf8, "File \"test.tn\", line 1: Compile Error: Uknown character: @\n>\tx @ y\n"},
        {"\xEF\xBB\xBFx = 1", charset::utf8,
         "File \"test.tn\", line 1: Compile Error: Uknown character: \xEF\xBB\xBF\n>\t\xEF\xBB\xBFx = 1\n"},
        {"ok\nx = \"\xC3\"", charset::utf8,
         "File \"test.tn\", line 2: wstring_convert: from_bytes error\n>\tx = \"\xC3\"\n"},
        {"ok\nx\x81", charset::gbk, "File \"test.tn\", line 2: Compile Error: Codecvt: Bad encoding.\n>\tx\x81\n"},
    };
    for (Case const& c : cases) {
        compiler_fixture f;
        EXPECT_EQ(thrown_text([&] { f.preprocess(c.text, c.set); }), c.error) << c.text;
    }
}

TEST(Preprocessor, LinesBeforeAnErrorStayRecorded) {
    compiler_fixture f;
    EXPECT_NE(thrown_text([&] { f.preprocess("a\n#\nb = ''\nc"); }), "no error");
    // The failing third line is not recorded, nor is the one after it. The comment line before it
    // has already left its empty entry.
    EXPECT_EQ(f.context->file_buff, (entries{"a", ""}));
}
}  // namespace

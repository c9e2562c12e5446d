/*
 * Follows tSYM text from parsing to use: it is split into a file name, a line map and source
 * lines, stored by the compiler under a path, and used to move an error to its source position.
 * The first tests parse strings, the fixture's tests go through real files, and the last one
 * relocates exceptions. Throughout, a map entry is the number in the text plus one, and 0 marks a
 * compiled line without a source line.
 */
#include "compiler/tsym.hpp"
#include "compiler/compiler.hpp"
#include "value/error.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;
using entries = std::vector<std::size_t>;

TEST(TsymParse, ReadsHeaderLineMapAndSourceLines)
{
    struct Case {
        std::string name;
        std::string text;
        std::string file;
        entries map;
        lines codes;
    };
    // "-" is stored as 0, so "0,1,-,2" gives 1, 2, 0, 3. Empty items add no entry, which is why
    // ",0,,-," gives two entries and not five. Spaces before a number are skipped: "12abc, 7"
    // gives 13 and 8.
    const std::vector<Case> cases = {
        {"items and numbers", "#$tSYM/1.0(a.src):0,1,-,2\nx\ny\nz\n", "a.src", {1, 2, 0, 3}, {"x", "y", "z"}},
        {"empty lines before the header are dropped, after it kept",
         "\n\n#$tSYM/1.0(a.src):0\n\nsecond\n", "a.src", {1}, {"", "second"}},
        {"carriage return before a line feed belongs to the line end",
         "#$tSYM/1.0(w.src):0,1\r\nfirst\r\nsec\rond\r\n", "w.src", {1, 2}, {"first", "sec\rond"}},
        {"carriage return ending the file is dropped", "#$tSYM/1.0(a):0\nlast\r", "a", {1}, {"last"}},
        {"last line without a line feed is a line", "#$tSYM/1.0(a):0\nonly", "a", {1}, {"only"}},
        {"empty name and empty map", "#$tSYM/1.0():\n", "", {}, {}},
        {"empty items describe no line", "#$tSYM/1.0(a):,0,,-,\n", "a", {1, 0}, {}},
        {"conversion stops at the first other character", "#$tSYM/1.0(a):12abc, 7\n", "a", {13, 8}, {}},
        {"header without a final line feed", "\n#$tSYM/1.0(a.src):-,4", "a.src", {0, 5}, {}},
        {"file name may hold anything but a closing parenthesis", "#$tSYM/1.0(dir/x(1.src):0\n", "dir/x(1.src", {1}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<tn::tsym_info> info = tn::parse_tsym(c.text);
        // A failed case ends the whole test, because the lines below read through the optional.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->file, c.file);
        EXPECT_EQ(info->map, c.map);
        EXPECT_EQ(info->codes, c.codes);
    }
}

TEST(TsymParse, TextWithoutValidHeaderGivesNothing)
{
    // A missing or malformed header gives no value instead of an exception.
    const std::vector<std::string> texts = {
        "",
        "\n\n",
        "#$tSYM/1.1(a):0\nx\n",          // other version
        " #$tSYM/1.0(a):0\n",            // not at the start of the line
        "#$tSYM/1.0(a)0\n",              // colon missing
        "#$tSYM/1.0(a:0\n",              // parenthesis never closed
        "#$tSYM/1.0(a)x:0\n",            // the name ends at the first ")"
        "#$tSYM/1.0(a):0\r1\n",          // a carriage return inside the line map
        "x\n#$tSYM/1.0(a):0\n",          // the first non-empty line is the header
    };
    for (auto const& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(tn::parse_tsym(text).has_value());
    }
}

TEST(TsymParse, BadItemsRaiseTheStandardConversionErrors)
{
    // The headers are valid here, so the bad item raises. "--" is not the single "-" and fails as
    // a number; the last number is larger than 64 bits can hold.
    EXPECT_THROW(tn::parse_tsym("#$tSYM/1.0(a):0,x\n"), std::invalid_argument);
    EXPECT_THROW(tn::parse_tsym("#$tSYM/1.0(a):--\n"), std::invalid_argument);
    EXPECT_THROW(tn::parse_tsym("#$tSYM/1.0(a):99999999999999999999999\n"), std::out_of_range);
}

TEST(TsymParse, LongLineMapOfALargeProgram)
{
    std::string text = "#$tSYM/1.0(big.src):";
    const std::size_t count = 200000;
    // Writes 0 to 199999, each followed by a comma. The last comma leaves an empty item, which
    // adds no entry, so the last entry is 199999 + 1, equal to count.
    for (std::size_t i = 0; i < count; ++i)
        text += std::to_string(i) + ",";
    text += "\n";
    std::optional<tn::tsym_info> info = tn::parse_tsym(text);
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->map.size(), count);
    EXPECT_EQ(info->map.front(), 1u);
    EXPECT_EQ(info->map.back(), count);
}

class TsymFile : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        // The process id and the test name keep the directories of tests apart when several run at
        // the same time.
        dir = std::filesystem::temp_directory_path() /
              ("tsym_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(std::string const& name, std::string const& text)
    {
        std::filesystem::path path = dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

TEST_F(TsymFile, ReadsTheFileByteForByte)
{
    std::optional<tn::tsym_info> info = tn::read_tsym(write("p.tsym", "#$tSYM/1.0(p.src):-,0\r\nA\r\nB"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->file, "p.src");
    EXPECT_EQ(info->map, (entries{0, 1}));
    EXPECT_EQ(info->codes, (lines{"A", "B"}));
}

TEST_F(TsymFile, MissingFileGivesNothing)
{
    EXPECT_FALSE(tn::read_tsym((dir / "absent.tsym").string()).has_value());
}

TEST_F(TsymFile, CompilerKeepsTheFirstMapOfAPath)
{
    tn::compiler_type compiler(nullptr);
    std::string const first = write("first.tsym", "#$tSYM/1.0(one.src):0\none\n");
    std::string const second = write("second.tsym", "#$tSYM/1.0(two.src):-\n");
    std::string const broken = write("broken.tsym", "#$tSYM/1.0(three.src):x\n");

    // Neither a missing file nor one without a header raises or leaves an entry, so the path is
    // still free for the import of first below.
    compiler.import_tsym("pkg.tnp", (dir / "absent.tsym").string());
    compiler.import_tsym("pkg.tnp", write("no_header.tsym", "plain text\n"));
    EXPECT_TRUE(compiler.tsym_map.empty());

    compiler.import_tsym("pkg.tnp", first);
    compiler.import_tsym("pkg.tnp", second);
    compiler.import_tsym("other.tnp", second);
    ASSERT_EQ(compiler.tsym_map.size(), 2u);
    EXPECT_EQ(compiler.tsym_map.at("pkg.tnp").file, "one.src");
    EXPECT_EQ(compiler.tsym_map.at("other.tnp").file, "two.src");

    // The conversion error passes through import_tsym, and the path gets no entry.
    EXPECT_THROW(compiler.import_tsym("new.tnp", broken), std::invalid_argument);
    EXPECT_FALSE(compiler.tsym_map.contains("new.tnp"));
}

TEST(TsymRelocation, LocatedErrorNamesTheSourcePosition)
{
    std::optional<tn::tsym_info> info =
        tn::parse_tsym("#$tSYM/1.0(orig.src):1,-,0\nfirst source\nsecond source\n");
    ASSERT_TRUE(info.has_value());

    tn::exception mapped(1, "prog.tn", "compiled one", "Boom.");
    mapped.relocate_to_tsym(*info);
    EXPECT_STREQ(mapped.what(), tn::exception::compose_what("orig.src", 2, "second source", "Boom.").c_str());

    tn::exception internal(2, "prog.tn", "compiled two", "Boom.");
    internal.relocate_to_tsym(*info);
    EXPECT_STREQ(internal.what(), tn::exception::compose_what_internal("orig.src", "Boom.").c_str());

    tn::exception outside(4, "prog.tn", "compiled four", "Boom.");
    EXPECT_THROW(outside.relocate_to_tsym(*info), tn::fatal_error);
    EXPECT_STREQ(outside.what(), tn::exception::compose_what("prog.tn", 4, "compiled four", "Boom.").c_str());
}

} // namespace

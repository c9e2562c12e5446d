/*
 * Pins down the exact text that each error class returns from what(), since these strings reach
 * the user unchanged. Compile-time checks first fix which classes a std::exception handler can
 * catch. The simple classes are then thrown, caught and copied through one helper, and their text
 * is compared with a table. The located error is tested apart, first as composed from file, line,
 * code and message, then after relocation has mapped a compiled line back to its source line.
 */
#include "value/error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

static_assert(std::is_base_of_v<std::exception, qel::error>);
static_assert(std::is_base_of_v<std::exception, tn::runtime_error>);
static_assert(std::is_base_of_v<std::exception, tn::fatal_error>);
static_assert(std::is_base_of_v<std::exception, tn::internal_error>);
static_assert(std::is_base_of_v<std::exception, tn::compile_error>);
static_assert(std::is_base_of_v<std::exception, tn::exception>);
static_assert(std::is_base_of_v<std::exception, tn::forward_exception>);
// The odd one out: catch (std::exception const&) does not catch this class, so code that must
// handle it has to name it. It has no virtual functions either, so what() is bound by static type.
static_assert(!std::is_base_of_v<std::exception, tn::lang_error>);
static_assert(!std::is_polymorphic_v<tn::lang_error>);
static_assert(std::is_copy_constructible_v<tn::lang_error>);

// E is named by the caller and Args are deduced, so a string literal arrives as a char array and a
// std::string as itself. The throw always leaves the try block, which is why no return follows the
// handler.
template <typename E, typename... Args>
std::string thrown_text(Args const&... args)
{
    try {
        throw E(args...);
    }
    catch (E const& e) {
        // Thrown by value and caught by copy, as handlers rethrow copies.
        E copy = e;
        // The text is converted to std::string before the copy is destroyed, so the result does
        // not depend on the exception's storage.
        return copy.what();
    }
}

TEST(ErrorText, EveryClassComposesItsText)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The rows with an empty message show that the prefix stays, with its trailing space, while
    // the two classes without a prefix give an empty text.
    const std::vector<Case> cases = {
        {thrown_text<qel::error>(std::string("E0006")), "Orvanta Error:E0006"},
        {thrown_text<qel::error>(std::string("E000K")), "Orvanta Error:E000K"},
        {thrown_text<qel::error>(std::string("E000G")), "Orvanta Error:E000G"},
        {thrown_text<qel::error>(std::string("E000J")), "Orvanta Error:E000J"},
        {thrown_text<qel::error>(std::string("E000M")), "Orvanta Error:E000M"},
        {thrown_text<qel::error>(std::string("E000F")), "Orvanta Error:E000F"},
        {thrown_text<qel::error>(std::string("E000E")), "Orvanta Error:E000E"},
        {thrown_text<tn::runtime_error>(std::string("Out of range.")), "Runtime Error: Out of range."},
        {thrown_text<tn::fatal_error>(std::string("TN_SIGINT")), "Fatal Error: TN_SIGINT"},
        {thrown_text<tn::internal_error>(std::string("Fiber stack corrupted.")),
         "Internal Error: Fiber stack corrupted."},
        {thrown_text<tn::compile_error>(std::string("Redefinition of case.")),
         "Compile Error: Redefinition of case."},
        {thrown_text<tn::runtime_error>(std::string()), "Runtime Error: "},
        {thrown_text<tn::fatal_error>(std::string()), "Fatal Error: "},
        {thrown_text<tn::internal_error>(std::string()), "Internal Error: "},
        {thrown_text<tn::compile_error>(std::string()), "Compile Error: "},
        {thrown_text<tn::forward_exception>("Runtime Error: passed on"), "Runtime Error: passed on"},
        {thrown_text<tn::forward_exception>(""), ""},
        {thrown_text<tn::lang_error>(std::string("Not a function.")), "Not a function."},
        {thrown_text<tn::lang_error>(std::string()), ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(LocatedError, TextNamesFileLineMessageAndSourceLine)
{
    struct Case {
        std::size_t line;
        std::string file, code, what;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {7, "main.tn", "var x = y", "Runtime Error: Use of undefined variable \"y\".",
         "File \"main.tn\", line 7: Runtime Error: Use of undefined variable \"y\".\n>\tvar x = y\n"},
        {1234567, "/a b/c.tn", "f()", "m", "File \"/a b/c.tn\", line 1234567: m\n>\tf()\n"},
        {0, "", "", "", "File \"\", line 0: \n>\t\n"},
    };
    for (auto const& c : cases) {
        tn::exception e(c.line, c.file, c.code, c.what);
        EXPECT_EQ(e.what(), c.expected);
        EXPECT_EQ(tn::exception::compose_what(c.file, c.line, c.code, c.what), c.expected);
        EXPECT_EQ(tn::exception(e).what(), c.expected);
    }
    // The internal form takes no line number or code, so its text ends after the message, with no
    // quoted source line.
    EXPECT_EQ(tn::exception::compose_what_internal("lib.tnp", "Fatal Error: x"),
              "File \"lib.tnp\", line <INTERNAL>: Fatal Error: x\n");
}

TEST(LocatedError, RelocationThroughSymbolMap)
{
    // Compiled lines 1..4 map to source line 3 (the last one), past the end,
    // no source line, and source line 2.
    const std::string source = "orig.tn";
    const std::vector<std::size_t> line_map = {3, 4, 0, 2};
    const std::vector<std::string> source_lines = {"one", "two", "three"};

    struct Case {
        std::size_t line;
        bool fails;
        std::string expected;  // the new text, or the fatal error's text
    };
    const std::vector<Case> cases = {
        {1, false, "File \"orig.tn\", line 3: msg\n>\tthree\n"},
        {2, true, "Fatal Error: Broken tSYM file."},
        {3, false, "File \"orig.tn\", line <INTERNAL>: msg\n"},
        {4, false, "File \"orig.tn\", line 2: msg\n>\ttwo\n"},
        {0, true, "Fatal Error: Invalid line when relocating symbols in tSYM."},
        {5, true, "Fatal Error: Invalid line when relocating symbols in tSYM."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        tn::exception e(c.line, "compiled.tn", "compiled code", "msg");
        // Kept as a string of its own, because relocation may replace the storage that what()
        // points into.
        const std::string before = e.what();
        if (!c.fails) {
            e.relocate(source, line_map, source_lines);
            EXPECT_EQ(e.what(), c.expected);
            EXPECT_EQ(tn::exception(e).what(), c.expected);
            continue;
        }
        try {
            e.relocate(source, line_map, source_lines);
            // Reached only if the call returns normally; without it, a missing exception would not
            // be reported as such.
            ADD_FAILURE() << "relocation did not fail";
        }
        catch (tn::fatal_error const& f) {
            EXPECT_EQ(f.what(), c.expected);
        }
        // A failed relocation must leave the error as it was, still naming the compiled file and
        // line.
        EXPECT_EQ(e.what(), before);
    }

    // The line number and message stay; a second relocation starts from them.
    tn::exception e(1, "compiled.tn", "compiled code", "msg");
    e.relocate(source, line_map, source_lines);
    // This map has a single entry, so the call succeeds only if the stored line is still 1; had
    // the first relocation stored 3, it would be out of range here.
    e.relocate("other.tn", {1}, {"first"});
    EXPECT_STREQ(e.what(), "File \"other.tn\", line 1: msg\n>\tfirst\n");
}

} // namespace

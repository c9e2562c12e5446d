// Over-large numbers in patterns are lowered before the standard library
// reads them, only where the library reads a number.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "bounded_counts.hpp"

namespace {
std::string bounded(std::string const& pattern) { return tn_regex::bounded_counts(pattern).value_or(pattern); }

TEST(BoundedCounts, LowersOnlyTheNumbersTheLibraryReads) {
    struct row {
        char const* pattern;
        char const* expected;
    } const rows[] = {
        {"a{4294967296}", "a{100001}"},
        {"a{2,99999999999999999999}b{3}", "a{2,100001}b{3}"},
        {"a{99999999999999999999,}", "a{100001,}"},
        {"(a)\\4294967297", "(a)\\100001"},
        {"\\99999999999999999999|\\7", "\\100001|\\7"},
        {"a{100001}\\100001", "a{100001}\\100001"},
        {"a{000000000000000000000003}", "a{000000000000000000000003}"},
        // literal digits: outside any escape or brace, "\0" and "\c" escapes, brackets
        {"12345678901234567890", "12345678901234567890"},
        {"\\012345678901234567890", "\\012345678901234567890"},
        {"\\c{99999999999999999999}", "\\c{99999999999999999999}"},
        {"\\{99999999999999999999}", "\\{99999999999999999999}"},
        {"[{99999999999999999999}]", "[{99999999999999999999}]"},
        {"[[:alpha:]{]{99999999999999999999}", "[[:alpha:]{]{100001}"},
        {"[]{99999999999999999999}", "[]{100001}"},
    };
    for (row const& r : rows) EXPECT_EQ(bounded(r.pattern), r.expected) << r.pattern;
}

TEST(BoundedCounts, WideAndNarrowAgree) {
    EXPECT_EQ(tn_regex::bounded_counts(std::wstring(L"x{12345678901},\\55555555555")).value(), L"x{100001},\\100001");
    EXPECT_FALSE(tn_regex::bounded_counts(std::wstring(L"x{99}")).has_value());
}

// The lowered numbers fail as the library fails for numbers it can read.
TEST(BoundedCounts, LoweredNumbersRaiseTheLibrarysErrors) {
    auto const code = [](std::string const& pattern) {
        try {
            std::regex const re(bounded(pattern), std::regex_constants::ECMAScript);
        } catch (std::regex_error const& e) {
            return static_cast<int>(e.code());
        }
        return -1;
    };
    EXPECT_EQ(code("a{4294967296}"), static_cast<int>(std::regex_constants::error_space));
    EXPECT_EQ(code("a{1,99999999999999999999}"), static_cast<int>(std::regex_constants::error_space));
    EXPECT_EQ(code("(a)\\4294967297"), static_cast<int>(std::regex_constants::error_backref));
}
}  // namespace

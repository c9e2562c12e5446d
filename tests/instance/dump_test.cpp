// The text dump of a compiled program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "instance_test_support.hpp"

namespace instance_test {
namespace {
// The golden files beside this source, which is the test's working
// directory (__FILE__ may be a relative path when the compiler is cached).
std::string golden_path(char const* name) { return (std::filesystem::path("golden") / name).string(); }

std::string read_file(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string const header =
    "< Tarnic AST Dump >\n"
    "< BeginMetaData >\n"
    "< Version: 3.4.5 Quorel fiber(Stable) Build 1 >\n"
    "< Standard Version: 251001 >\n"
    "< Import Path: \"golden\" >\n"
    "< Platform: Unix >\n"
    "< EndMetaData >\n";

TEST(Dump, EmptyProgramHasOnlyTheHeader) {
    context_holder holder("golden");
    holder.compile("");
    EXPECT_EQ(holder.dump(), header);
}

// Definitions, a namespace, a using line and nested blocks; constants show
// folded, a line that is only a constant makes no statement.
TEST(Dump, SmallProgramMatchesItsGoldenFile) {
    context_holder holder("golden");
    holder.instance().compile(golden_path("small.tn"));
    std::string const golden = read_file(golden_path("small.dump"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(holder.dump(), golden);
    EXPECT_EQ(golden.substr(0, header.size()), header);
}
}  // namespace
}  // namespace instance_test

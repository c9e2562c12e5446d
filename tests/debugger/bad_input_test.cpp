// Scripts that are no text: each tests/debugger/bad_input/<name>.tn is run
// once and must end with the messages in <name>.out and <name>.err beside it,
// leaving the debugger to end normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

std::string read_file(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BadInput, ScriptsThatAreNoTextFailTheirRunClearly) {
    int checked = 0;
    for (auto const& entry : std::filesystem::directory_iterator(TN_BAD_INPUT_DIR)) {
        std::filesystem::path const script = entry.path();
        if (script.extension() != ".tn") continue;
        scratch_dir dir;
        dir.write("s.tn", read_file(script));
        outcome const result = run_debugger(dir, {"-s", "s.tn"}, "run\n");
        std::filesystem::path expected = script;
        EXPECT_EQ(result.out, read_file(expected.replace_extension(".out"))) << script;
        EXPECT_EQ(result.err, read_file(expected.replace_extension(".err"))) << script;
        EXPECT_EQ(result.status, 0) << script;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
}  // namespace

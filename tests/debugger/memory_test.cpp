// Runs after runs in one debugger leave no memory behind: each run's context,
// compiler, instance, tokens, statements and values are freed when it ends.
#include <gtest/gtest.h>

#include <string>

#include "debugger_run.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TN_UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TN_UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {
using namespace tn_dbg_test;

// A structure with a finalizer, lambdas (one calls itself through "self"),
// nested containers and an import.
constexpr char script[] =
    "import shapes\n"
    "struct Box\n"
    "    var items = {{1, 2}, {3, {4, 5}}}\n"
    "    function finalize()\n"
    "        items = null\n"
    "    end\n"
    "end\n"
    "var twice = [](x) -> x * 2\n"
    "var factorial = [](n) -> n < 2 ? 1 : n * self(n - 1)\n"
    "var boxes = {new Box, new Box}\n"
    "var kept = new Box\n"
    "var total = twice(shapes.sides(boxes[1].items))\n"
    "system.out.println(total)\n"
    "system.out.println(factorial(5))\n"
    "kept.items[1][1][0] = twice\n";
constexpr char package[] =
    "package shapes\n"
    "function sides(list)\n"
    "    return list[0][1]\n"
    "end\n";

long peak_after_runs(scratch_dir const& dir, int runs) {
    std::string input;
    for (int i = 0; i < runs; ++i) input += "run\n";
    outcome const result = run_debugger(dir, {"-s", "s.tn"}, input);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    return result.peak_kb;
}

// Under the sanitizer tree, leak checking at exit makes this test fail on
// anything a run left behind.
TEST(Memory, RunsEndCleanly) {
    scratch_dir dir;
    dir.write("s.tn", script);
    dir.write("shapes.tnp", package);
    outcome const result = run_debugger(dir, {"-s", "s.tn"}, "run\nrun\n");
    EXPECT_EQ(result.out.find("Fatal"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("4\n120\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST(Memory, AThousandRunsUseNoMoreThanTen) {
#ifdef TN_UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer keeps freed memory for a while; it checks for leaks itself";
#endif
    scratch_dir dir;
    dir.write("s.tn", script);
    dir.write("shapes.tnp", package);
    long const ten = peak_after_runs(dir, 10);
    long const thousand = peak_after_runs(dir, 1000);
    EXPECT_LE(thousand - ten, 1024) << "10 runs: " << ten << " KiB, 1000 runs: " << thousand << " KiB";
}
}  // namespace

// Start-up: options, usage and version texts, the banner and the errors that
// end the program before the command loop.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

// Compared byte for byte with the output of the help option, so a new option or a changed space
// must be entered here too.
constexpr char usage[] =
    "Usage: tn_dbg [options...] <FILE>\n"
    "Options:\n"
    "    Option                Mnemonic   Function\n"
    "  --help                 -h          Show help infomation\n"
    "  --silent               -s          Close the command prompt\n"
    "  --version              -v          Show version infomation\n"
    "  --wait-before-exit     -w          Wait before process exit\n"
    "  --tsym         <FILE>  -g <FILE>   Read tSYM from file\n"
    "  --stack-resize <SIZE>  -S <SIZE>   Reset the size of runtime stack\n"
    "  --log-path     <PATH>  -l <PATH>   Set the log path\n"
    "  --import-path  <PATH>  -i <PATH>   Set the import path\n"
    "\n";

// Each test gets its own directory with a small script. The debugger runs inside it, so relative
// names such as a.tn are found there.
class CommandLine : public ::testing::Test {
protected:
    CommandLine() { dir.write("a.tn", "system.out.println(\"hi\")\n"); }
    scratch_dir dir;
};

TEST_F(CommandLine, StartUpFailuresEndWithTheirTextAndStatus255) {
    struct failure {
        std::vector<std::string> arguments;
        char const* text;
    };
    // Options come before the script and may not repeat, with the short and long forms counting as
    // one: "--silent -s" fails like "-s -s". A lone "-S" is reported as a missing input file, a
    // lone "-g" as a syntax error. A directory such as "." is refused like a missing file.
    failure const cases[] = {
        {{}, "Fatal Error: no input file.\n"},
        {{"-s"}, "Fatal Error: no input file.\n"},
        {{"-S"}, "Fatal Error: no input file.\n"},
        {{"-g"}, "Fatal Error: argument syntax error.\n"},
        {{"-s", "-s", "a.tn"}, "Fatal Error: argument syntax error.\n"},
        {{"--silent", "-s", "a.tn"}, "Fatal Error: argument syntax error.\n"},
        {{"a.tn", "-s"}, "Fatal Error: argument syntax error.\n"},
        {{"-i", "/x", "-i", "/y", "a.tn"}, "Fatal Error: argument syntax error.\n"},
        {{"--no-such-option", "a.tn"}, "Fatal Error: argument syntax error.\n"},
        {{"\"a.tn"}, "Fatal Error: argument syntax error.\n"},
        {{"missing.tn"}, "Fatal Error: invalid input file.\n"},
        {{"."}, "Fatal Error: invalid input file.\n"},
    };
    for (failure const& at : cases) {
        std::string shown;
        for (std::string const& argument : at.arguments) shown += argument + " ";
        outcome const result = run_debugger(dir, at.arguments);
        EXPECT_EQ(result.err, at.text) << shown;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_EQ(result.status, 255) << shown;
    }
}

TEST_F(CommandLine, ValueOptionsTakeTheNextArgumentAsItIs) {
    // "-x" is the log path here, not an option.
    outcome const result = run_debugger(dir, {"-l", "-x", "missing.tn"});
    EXPECT_EQ(result.err, "Fatal Error: invalid input file.\n");
    // A log file named "-x" shows that the option took it as its value. The log lacks the line
    // feed that standard error gets.
    EXPECT_EQ(dir.read("-x"), "Fatal Error: invalid input file.");
}

TEST_F(CommandLine, StartUpErrorIsTheWholeLogWithoutLineEnd) {
    dir.write("log.txt", "old content\n");
    // Two scripts are a syntax error, reported although b.tn does not exist. The log path given
    // before them is already in force, and the old content is replaced.
    outcome const result = run_debugger(dir, {"--log-path", "log.txt", "a.tn", "b.tn"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(dir.read("log.txt"), "Fatal Error: argument syntax error.");
}

TEST_F(CommandLine, UnwritableLogIsReportedBesideTheError) {
    // The log cannot be created in a missing directory. That adds a message, but the first error
    // is still shown and the status stays 255.
    outcome const result = run_debugger(dir, {"-l", "no/such/dir/log.txt", "missing.tn"});
    EXPECT_EQ(result.err, "Write log failed.\nFatal Error: invalid input file.\n");
    EXPECT_EQ(result.status, 255);
}

TEST_F(CommandLine, HelpWinsOverVersionWithOrWithoutScript) {
    // The first element spells out its type so that auto can be deduced; the other braces convert
    // to it.
    for (auto const& arguments : {std::vector<std::string>{"-h"}, {"-h", "a.tn"}, {"-v", "--help", "a.tn"}}) {
        outcome const result = run_debugger(dir, arguments);
        EXPECT_EQ(result.out, usage);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(CommandLine, VersionShowsTheImportPathInOrder) {
    outcome const result = run_debugger(dir, {"-i", "/extra", "-v"});
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 matches only at the start, so this is a prefix test. The import path
    // may go on after "/extra:".
    EXPECT_EQ(result.out.rfind("Tarnic Programming Language Debugger\n"
                               "Version: 3.4.5 Quorel fiber(Stable) Build 1\n"
                               "\n"
                               "Metadata:\n"
                               "  Import Path: .:/extra:",
                               0),
              0u)
        << result.out;
    // The leading line feed makes each text begin a line. The last two are only beginnings, and
    // the values after them are left open.
    for (char const* line : {"\n  STD Version: 251001\n", "\n  API Version: 251001\n", "\n  ABI Version: 251002\n",
                             "\n  Runtime Env: linux-", "\n  Compile Env: "})
        EXPECT_NE(result.out.find(line), std::string::npos) << line;
    EXPECT_EQ(result.out.substr(result.out.size() - 2), "\n\n");
}

TEST_F(CommandLine, BannerUnlessSilent) {
    outcome const loud = run_debugger(dir, {"a.tn"}, "quit\n");
    EXPECT_EQ(loud.out.rfind("Tarnic Programming Language Debugger\nVersion: 3.4.5 Quorel fiber(Stable) Build 1 [", 0),
              0u);
    // Ties the end of the banner to the first prompt; the text between "[" and " on linux]" is not
    // checked.
    EXPECT_NE(loud.out.find(" on linux]\n> "), std::string::npos) << loud.out;
    EXPECT_EQ(loud.status, 0);

    outcome const quiet = run_debugger(dir, {"--silent", "a.tn"}, "quit\n");
    EXPECT_EQ(quiet.out, "> ");
    EXPECT_EQ(quiet.status, 0);
}

TEST_F(CommandLine, WaitBeforeExitShowsTheStatus) {
    // The "x" after quit is the key press that ends the wait.
    outcome const fine = run_debugger(dir, {"-w", "-s", "a.tn"}, "quit\nx");
    EXPECT_EQ(fine.err, "\nProcess finished with exit code 0\n\nPress any key to exit...\n");
    EXPECT_EQ(fine.status, 0);

    outcome const failed = run_debugger(dir, {"-w", "missing.tn"}, "x");
    // The program shows -1, but the system passes on only the low eight bits of an exit status, so
    // the parent sees 255.
    EXPECT_EQ(failed.err,
              "Fatal Error: invalid input file.\n\nProcess finished with exit code -1\n\nPress any key to exit...\n");
    EXPECT_EQ(failed.status, 255);
}

TEST_F(CommandLine, BadStackSizeEndsTheProgram) {
    // The wording of this error is left open; only its presence and the status count.
    outcome const bad = run_debugger(dir, {"-S", "many", "a.tn"});
    EXPECT_EQ(bad.status, 255);
    EXPECT_NE(bad.err, "");

    outcome const good = run_debugger(dir, {"-S", "5000", "-s", "a.tn"}, "run\n");
    EXPECT_NE(good.out.find("hi\n"), std::string::npos);
    EXPECT_EQ(good.status, 0);
}
}  // namespace

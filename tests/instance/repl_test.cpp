// The line interpreter, driven as a host drives it: lines in, printed text
// and errors out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance/repl.hpp"
#include "instance_test_support.hpp"

namespace {
using instance_test::context_holder;
using instance_test::located;
using instance_test::thrown_text;

// A line interpreter over a fresh context, under a process context of its
// own whose exit event records the exit codes instead of ending the process.
class Repl : public ::testing::Test {
protected:
    Repl() : mSaved(tn::current_process), repl(holder.context) {
        tn::current_process = &process;
        process.on_process_exit.add_listener([this](void* code) {
            exit_codes.push_back(*static_cast<int*>(code));
            return true;
        });
    }
    ~Repl() override { tn::current_process = mSaved; }

    // What the lines printed, and each line's error text ("" for none).
    std::string feed(std::vector<std::string> const& lines) {
        errors.clear();
        testing::internal::CaptureStdout();
        for (std::string const& line : lines) {
            std::string const error = thrown_text([&] { repl.exec(line); });
            errors.push_back(error == "no error" ? "" : error);
        }
        return testing::internal::GetCapturedStdout();
    }

    tn::process_context process;
    tn::process_context* mSaved;
    context_holder holder;
    tn::repl repl;
    std::vector<int> exit_codes;
    std::vector<std::string> errors;
};

TEST_F(Repl, StatementsRunAtOnceAndExpressionsEcho) {
    EXPECT_EQ(feed({"var x = 5", "x * 2", "42", "system.out.println(\"hi\"); x = x + 1", "x"}),
              "Result: 10\nResult: 42\nhi\nResult: null\nResult: 6\nResult: 6\n");
    EXPECT_EQ(errors, std::vector<std::string>(5));
}

TEST_F(Repl, BlockRunsOnceAtItsEndLine) {
    EXPECT_EQ(feed({"var n = 0", "while n < 3", "n = n + 1", "if n == 2", "system.out.println(n)", "end",
                    "end"}),
              "2\n");
    EXPECT_EQ(feed({"n", "function twice(v)", "return v * 2", "end", "twice(21)"}), "Result: 3\nResult: 42\n");
    EXPECT_EQ(errors, std::vector<std::string>(5));
}

TEST_F(Repl, CommandLines) {
    EXPECT_EQ(feed({"@ charset : gbk", "@require: 251001", "@require:1000000"}), "");
    EXPECT_EQ(repl.charset, tn::charset::gbk);
    EXPECT_EQ(errors, std::vector<std::string>(3));

    // Lines between begin and end are joined without a separator.
    EXPECT_EQ(feed({"@begin", "var joined = ", "\"one\" + ", "\"two\"", "@end", "joined", "@begin", "@end"}),
              "Result: onetwo\n");
    EXPECT_EQ(errors, std::vector<std::string>(8));

    struct Case {
        char const* line;
        std::string source;
        char const* message;
    };
    Case const refused[] = {
        {"@require: 251002", "@require: 251002", "Newer Language Standard required: 251002, now on 251001"},
        {"@require: 3", "@require: 3", "Newer Language Standard required: 3, now on 251001"},
        {"@charset: latin1", "@charset: latin1", "Unavailable encoding."},
        {"@end", "@end", "Wrong grammar for preprocessor command."},
        {"@frobnicate: now", "@frobnicate: now", "Wrong grammar for preprocessor command."},
    };
    for (Case const& c : refused) {
        feed({c.line});
        EXPECT_EQ(errors[0], located("<REPL_ENV>", repl.line_num, c.source, c.message)) << c.line;
    }
    EXPECT_EQ(repl.charset, tn::charset::gbk);

    feed({"@exit: 5", "quit()"});
    EXPECT_EQ(exit_codes, (std::vector<int>{0, 0}));
    feed({"quit(1)"});
    EXPECT_NE(errors[0].find("Wrong size of the arguments. Expected 0, provided 1"), std::string::npos) << errors[0];
}

TEST_F(Repl, SourceBufferAndLineCount) {
    std::size_t const entries = holder.context->file_buff.size();
    feed({"", "   ", "# a comment", "var a = 1"});
    EXPECT_EQ(repl.line_num, 4u);
    EXPECT_EQ(holder.context->file_buff.size(), entries + 2);
    EXPECT_EQ(holder.context->file_buff.back(), "var a = 1");
    EXPECT_EQ(holder.context->file_path, "<REPL_ENV>");
}

TEST_F(Repl, ErrorLeavesTheNextLineWorking) {
    std::string const printed =
        feed({"var ok = 1", "if ok == 1", "var broken = (", "ok", "end", "ok + missing", "ok",
              "throw runtime.exception(\"boom\")", "ok"});
    EXPECT_EQ(printed, "Result: 1\nResult: 1\nResult: 1\n");
    // The grammar error drops the open block: "ok" runs on its own, and the
    // end line that follows has no block to close.
    EXPECT_NE(errors[2], "");
    EXPECT_EQ(errors[3], "");
    EXPECT_EQ(errors[4], located("<REPL_ENV>", 5, "end", "Runtime Error: Hanging end statement."));
    // A statement's error shows the line that failed.
    EXPECT_EQ(errors[5], located("<REPL_ENV>", holder.context->file_buff.size() - 3, "ok + missing",
                                 "Runtime Error: Use of undefined variable \"missing\"."));
    EXPECT_EQ(errors[7], located("<REPL_ENV>", 8, "throw runtime.exception(\"boom\")",
                                 "Fatal Error: Uncaught exception: boom"));
    EXPECT_TRUE(repl.block_methods.empty());
    // The abandoned block's compile-time scope is closed with it.
    EXPECT_EQ(holder.instance().storage.main_stack().size(), 1u);
    EXPECT_EQ(holder.instance().storage.record_sets().size(), 1u);
}
TEST_F(Repl, ImportsOnLaterLines) {
    instance_test::temp_dir dir;
    dir.write("greet.tnp", "package greet\nvar message = \"hello\"\n");
    tn::current_process->import_path = dir.path();
    // The second import names a package that is bound by then.
    EXPECT_EQ(feed({"import greet", "import greet", "greet.message"}), "Result: hello\n");
    EXPECT_EQ(errors, std::vector<std::string>(3));
}
}  // namespace

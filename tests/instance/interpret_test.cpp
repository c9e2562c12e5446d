// Compiling a file by path and running the statement list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_test_support.hpp"

namespace instance_test {
namespace {
// Compiles scripts from paths and from text, then runs the collected statements. The tests show
// that a failed compile still records its path, that compiling adds to the statement list while
// interpret runs all of it, and that a pending interrupt is handled on the way.
TEST(Compile, APathThatIsNoRegularFileDoesNotExist) {
    temp_dir dir;
    dir.write("sub/keep", "");
    // A missing file and an existing directory give the same message. Each path gets a new
    // context, so the recorded file_path can't be left over from the previous round.
    for (std::string const& path : {dir.file("missing.tn"), dir.file("sub")}) {
        context_holder holder;
        EXPECT_EQ(thrown_text([&] { holder.instance().compile(path); }),
                  tn::fatal_error(path + ": No such file or directory").what());
        EXPECT_EQ(holder.context->file_path, path);
    }
}

TEST(Compile, EachCompileAppendsAndInterpretRunsTheWholeList) {
    context_holder holder;
    holder.compile("system.out.println(\"first\")\n");
    holder.compile("system.out.println(\"second\")\n");
    testing::internal::CaptureStdout();
    holder.instance().interpret();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\nsecond\n");
}

// A pending interrupt is taken before the first statement runs.
TEST(Interpret, PollsTheInterruptFlagBeforeEachStatement) {
    tn::process_context process;
    tn::process_context* const saved = tn::current_process;
    // Swapped in before the holder is built and swapped back after its scope ends, because the
    // holder saves and restores the import path through current_process and both must reach the
    // same object.
    tn::current_process = &process;
    std::vector<std::string> events;
    process.on_process_sigint.add_listener([&events](void* argument) {
        events.push_back(argument == nullptr ? "interrupt" : "argument");
        return true;
    });
    {
        context_holder holder;
        holder.compile("system.out.println(\"runs\")\n");
        process.sigint_pending.store(1);
        testing::internal::CaptureStdout();
        holder.instance().interpret();
        // The output is added after the run, so the list also shows that the single pending flag
        // called the listener exactly once.
        events.push_back(testing::internal::GetCapturedStdout());
        EXPECT_EQ(process.sigint_pending.load(), 0);
    }
    tn::current_process = saved;
    EXPECT_EQ(events, (std::vector<std::string>{"interrupt", "runs\n"}));
}
}  // namespace
}  // namespace instance_test

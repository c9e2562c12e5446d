// The system namespace's process members: environment, shell commands and
// the exit event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "instance/process_context.hpp"
#include "library_test_support.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;
using tn::numeric;

TEST(System, Getenv) {
    ::setenv("TN_LIBRARY_TEST_SET", "value", 1);
    ::setenv("TN_LIBRARY_TEST_EMPTY", "", 1);
    ::unsetenv("TN_LIBRARY_TEST_UNSET");
    EXPECT_EQ(call(system_ext, "getenv", {any(std::string("TN_LIBRARY_TEST_SET"))}).const_val<std::string>(),
              "value");
    // A variable that is set but empty is a valid result; only an unset one is an error.
    EXPECT_EQ(call(system_ext, "getenv", {any(std::string("TN_LIBRARY_TEST_EMPTY"))}).const_val<std::string>(), "");
    EXPECT_EQ(error_text([] { call(system_ext, "getenv", {any(std::string("TN_LIBRARY_TEST_UNSET"))}); }),
              "lang: Environment variable \"TN_LIBRARY_TEST_UNSET\" is not exist.");
}

TEST(System, RunGivesTheRawWaitStatus) {
    struct Case {
        char const* command;
        long long status;
    };
    // The wait status carries the exit code in its second byte, so exit 3 gives 3 * 256 = 768.
    Case const cases[] = {{"exit 0", 0}, {"exit 3", 768}, {"true", 0}};
    for (Case const& c : cases)
        EXPECT_EQ(call(system_ext, "run", {any(std::string(c.command))}).const_val<numeric>(), numeric(c.status))
            << c.command;
}

// Makes a fresh process context current for the test.
class local_process {
public:
    // Listeners added through get belong to this context and vanish with it, so none stays behind
    // in the context used by other tests.
    local_process() : mSaved(tn::current_process) { tn::current_process = &mContext; }
    ~local_process() { tn::current_process = mSaved; }
    // A copy would restore the saved pointer a second time, while the current process would still
    // point into the original object.
    local_process(local_process const&) = delete;
    local_process& operator=(local_process const&) = delete;
    tn::process_context& get() { return mContext; }

private:
    tn::process_context mContext;
    // Not owned; it has to outlive this object.
    tn::process_context* mSaved;
};

TEST(System, ExitFiresTheExitEvent) {
    local_process process;
    std::vector<int> codes;
    // The listener refers to the local vector, so it must not outlive this test. The event passes
    // the exit code as an untyped pointer to an int.
    process.get().on_process_exit.add_listener([&codes](void* code) {
        codes.push_back(*static_cast<int*>(code));
        return true;  // the process goes on
    });
    // Fractions are cut toward zero, giving 3 and -1. Whole numbers then keep their low 32 bits:
    // 4294967301 is 2^32 + 5 and gives 5, and 2^31 wraps to -2147483648.
    std::vector<numeric> const given = {numeric(3.7), numeric(-1.5), numeric(0), numeric(4294967301LL),
                                        numeric(2147483648LL)};
    for (numeric const& code : given) {
        any const result = call(system_ext, "exit", {any(code)});
        EXPECT_EQ(result.type(), typeid(tn::pointer));
    }
    EXPECT_EQ(codes, (std::vector<int>{3, -1, 0, 5, -2147483648}));
    // 1e300 has no integer form at all, so it is an error and does not wrap.
    EXPECT_EQ(error_text([] { call(system_ext, "exit", {any(numeric(1e300))}); }), qel::error("E000M").what());
}

TEST(System, ExitWithoutAHostHandlerEndsTheProcess) {
    // Run in a child because exit would otherwise end the test program. 99 can come back only if
    // exit returns.
    int const status = in_child([] {
        call(system_ext, "exit", {any(numeric(7))});
        return 99;
    });
    EXPECT_EQ(status, 7);
}
}  // namespace
}  // namespace library_test

namespace library_test {
namespace {
// Output written to a file stream without a flush survives an exit: the
// values holding the stream are never destroyed on that path.
TEST(System, ExitFlushesOpenFileStreams) {
    scratch_dir dir;
    std::string const path = dir / "unflushed.txt";
    int const status = in_child([&path] {
        // The test writes to the stream object directly, since members such as println may flush
        // on their own.
        any const stream = call(iostream_ext, "ofstream", {any(path)});
        *stream.const_val<std::shared_ptr<std::ostream>>() << "kept";
        call(system_ext, "exit", {any(numeric(4))});
        return 99;
    });
    // The status is needed as proof too: after a normal return with 99, destroying the stream
    // could have written the text.
    EXPECT_EQ(status, 4);
    EXPECT_EQ(read_file(path), "kept");
}
}  // namespace
}  // namespace library_test

// The stack guard on a stack this runtime copy was never told about, as a
// module's code runs on a fiber its host switched to.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstddef>
#include <string>

#include "value/stack_guard.hpp"
#include "value_test_support.hpp"

namespace value_test {
namespace {
struct foreign_run {
    std::string shallow;
    std::string deep;
};

foreign_run result;
ucontext_t caller;
ucontext_t foreign;

void run_on_foreign_stack() {
    result.shallow = thrown_text([] { tn_impl::check_native_stack(); });
    any array = array_of({num(1)});
    array.val<array_type>().push_back(array);
    result.deep = thrown_text([&] { (void)array.to_string(); });
    array.val<array_type>().clear();
}

TEST(StackGuard, AStackSwitchedToBehindItsBackIsGuardedByItsOwnBounds) {
    std::size_t const size = 512 * 1024;
    void* stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(stack, MAP_FAILED);
    tn_impl::check_native_stack();  // the thread's own bounds are known first
    ASSERT_EQ(getcontext(&foreign), 0);
    foreign.uc_stack.ss_sp = stack;
    foreign.uc_stack.ss_size = size;
    foreign.uc_link = &caller;
    makecontext(&foreign, run_on_foreign_stack, 0);
    ASSERT_EQ(swapcontext(&caller, &foreign), 0);
    munmap(stack, size);

    EXPECT_EQ(result.shallow, "no error");
    EXPECT_EQ(result.deep, runtime_text("Stack overflow."));
    // Back on the thread's stack, its own bounds hold again.
    EXPECT_EQ(thrown_text([] { tn_impl::check_native_stack(); }), "no error");
    any array = array_of({num(1)});
    array.val<array_type>().push_back(array);
    EXPECT_EQ(thrown_text([&] { (void)array.to_string(); }), runtime_text("Stack overflow."));
    array.val<array_type>().clear();
}
}  // namespace
}  // namespace value_test

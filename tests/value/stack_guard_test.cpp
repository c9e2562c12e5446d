// The stack guard on a stack this runtime copy was never told about, as a
// module's code runs on a fiber its host switched to.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstddef>
#include <string>

#include "value/stack_guard.hpp"
#include "value_test_support.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TN_TEST_ASAN 1
#endif
#endif
#ifdef TN_TEST_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace value_test {
namespace {
// AddressSanitizer follows a change of stacks only through its notes; the
// runtime is still told nothing. Without the sanitizer these do nothing.
struct switch_notes {
#ifdef TN_TEST_ASAN
    void* caller_fake_stack = nullptr;
    void const* caller_bottom = nullptr;
    std::size_t caller_size = 0;
    void leave_caller(void const* stack, std::size_t size) {
        __sanitizer_start_switch_fiber(&caller_fake_stack, stack, size);
    }
    void arrive_foreign() { __sanitizer_finish_switch_fiber(nullptr, &caller_bottom, &caller_size); }
    void leave_foreign() { __sanitizer_start_switch_fiber(nullptr, caller_bottom, caller_size); }
    void arrive_caller() { __sanitizer_finish_switch_fiber(caller_fake_stack, nullptr, nullptr); }
#else
    void leave_caller(void const*, std::size_t) {}
    void arrive_foreign() {}
    void leave_foreign() {}
    void arrive_caller() {}
#endif
};
switch_notes notes;

struct foreign_run {
    std::string shallow;
    std::string deep;
};

foreign_run result;
ucontext_t caller;
ucontext_t foreign;

void run_on_foreign_stack() {
    notes.arrive_foreign();
    result.shallow = thrown_text([] { tn_impl::check_native_stack(); });
    any array = array_of({num(1)});
    array.val<array_type>().push_back(array);
    result.deep = thrown_text([&] { (void)array.to_string(); });
    array.val<array_type>().clear();
    notes.leave_foreign();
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
    notes.leave_caller(stack, size);
    ASSERT_EQ(swapcontext(&caller, &foreign), 0);
    notes.arrive_caller();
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

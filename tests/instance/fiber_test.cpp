// Fiber stacks, and what a fiber that ran out of stack leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "instance/fiber.hpp"
#include "instance_test_support.hpp"

namespace instance_test {
namespace {
// Checks the memory mapping behind a fiber's stack, first on its own and then under a script that
// exhausts it. The first two tests cover rounding to whole pages, alignment of the base and the
// refused alignments. The last one runs three fibers, overflows one of them, and then resumes the
// other two from C++ through the handles kept in the script's variables.
TEST(FiberStack, MapsWholePagesBetweenTwoGuardPages) {
    std::uint64_t const page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    tn::fiber::unix_fiber_stack const stack(tn::fiber::stack_size, 16);
    EXPECT_EQ(stack.size(), tn::fiber::stack_size);
    EXPECT_EQ(stack.mapping_length(), tn::fiber::stack_size + 2 * page);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stack.base()) % 16, 0u);
    // A size one byte over a page takes a second page: with pages of 4096 bytes, 4097 becomes
    // 8192.
    tn::fiber::unix_fiber_stack const odd(page + 1, 64);
    EXPECT_EQ(odd.size(), 2 * page);
}

TEST(FiberStack, RefusesAnAlignmentThatIsNoPowerOfTwoOrExceedsThePage) {
    std::uint64_t const page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    struct case_type {
        std::uint64_t alignment;
        std::string message;
    };
    // 0 and 24 (16 + 8) are not powers of two. Twice the page size is one, so it passes that check
    // and is refused by the comparison with the page.
    for (case_type const& c : {case_type{0, "align must be a power of two."},
                               case_type{24, "align must be a power of two."},
                               case_type{page * 2, "align must divide system page size."}}) {
        std::string text = "no error";
        try {
            tn::fiber::unix_fiber_stack stack(4096, c.alignment);
        } catch (std::invalid_argument const& error) {
            text = error.what();
        }
        EXPECT_EQ(text, c.message) << c.alignment;
    }
}

// Unbounded recursion inside a fiber ends in "Stack overflow." at the resume
// that ran it; the other fibers, and the main flow, carry on.
TEST(FiberStack, OverflowEndsOnlyTheFiberThatRanOutOfStack) {
    context_holder holder;
    auto const [printed, error] = holder.run(R"(function deep(n)
    return deep(n + 1) + 1
end
function ticker(name)
    system.out.println(name + " 1")
    fiber.yield()
    system.out.println(name + " 2")
    return name + " done"
end
var a = fiber.create(ticker, "a")
var b = fiber.create(ticker, "b")
var r = fiber.create(deep, 0)
a.resume()
r.resume()
)");
    // Fiber a ran up to its yield before r overflowed. Fiber b had only been created, so it has
    // printed nothing yet.
    EXPECT_EQ(printed, "a 1\n");
    EXPECT_NE(error.find("Runtime Error: Stack overflow."), std::string::npos) << error;

    tn::domain_manager& storage = holder.instance().storage;
    using fiber_handle = std::shared_ptr<tn::fiber_type>;
    EXPECT_EQ(storage.get_var("r").const_val<fiber_handle>()->get_state(), tn::fiber_state::finished);
    // The resume that failed must still take its entry off the stack of running fibers, or later
    // resumes would start from a fiber that is already finished.
    EXPECT_TRUE(tn::current_process->fiber_stack.empty());
    testing::internal::CaptureStdout();
    // The first resume of b starts it, the one of a continues after its yield, and the second of b
    // finishes it, which gives "b 1", "a 2", "b 2".
    for (char const* name : {"b", "a", "b"}) tn::fiber::resume(storage.get_var(name).const_val<fiber_handle>());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "b 1\na 2\nb 2\n");
    for (char const* name : {"a", "b"}) {
        fiber_handle const& f = storage.get_var(name).const_val<fiber_handle>();
        EXPECT_EQ(f->return_value().to_string(), std::string(name) + " done");
    }
}
}  // namespace
}  // namespace instance_test

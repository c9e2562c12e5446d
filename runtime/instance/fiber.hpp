#pragma once
// Fibers: stackful coroutines. A fiber runs one function object on a machine
// stack of its own and may give control back to whoever resumed it (yield),
// to continue later where it stopped. A fiber runs on the thread that resumes
// it; the process context keeps the stack of fibers being run, innermost last.
//
// While a fiber runs, the program instance of its context uses the fiber's
// own scope stack, and the process context's stack of return slots is the
// fiber's own: a call suspended inside the fiber keeps its slot apart from
// the calls of the code that resumed it.
#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "value/any.hpp"
#include "value/api.hpp"
#include "value/held_back.hpp"
#include "value/domain.hpp"
#include "value/release.hpp"
#include "value/scope_stack.hpp"
#include "value/stack.hpp"

namespace tn {
class context_type;

enum class fiber_state : int {
    ready = 0,      // built, never resumed
    running = 1,
    suspended = 2,  // yielded
    finished = 3,   // its function returned or threw
};

class TN_API fiber_type {
public:
    fiber_type() = default;
    fiber_type(fiber_type const&) = delete;
    fiber_type& operator=(fiber_type const&) = delete;
    virtual ~fiber_type() = default;
    virtual fiber_state get_state() const = 0;
    // The function's result once finished, else tn::lang_error
    // "Fiber has not yet started or ended.".
    virtual tn_impl::any return_value() const = 0;
};

namespace fiber {
// One private anonymous mapping: an inaccessible guard page, the usable
// area, and another guard page. Unmapped when destroyed.
class unix_fiber_stack {
public:
    unix_fiber_stack(std::uint64_t size, std::uint64_t alignment);
    unix_fiber_stack(unix_fiber_stack const&) = delete;
    unix_fiber_stack& operator=(unix_fiber_stack const&) = delete;
    ~unix_fiber_stack();

    // The aligned low end of the usable area and its length in bytes.
    void* base() const noexcept { return mBase; }
    std::size_t size() const noexcept { return mUsable; }
    std::size_t mapping_length() const noexcept { return mLength; }

private:
    void* mStart = nullptr;
    std::size_t mLength = 0;
    void* mBase = nullptr;
    std::size_t mUsable = 0;
};

// Bytes of usable stack each fiber gets.
inline constexpr std::uint64_t stack_size = 0x100000;

class unix_fiber final : public fiber_type {
public:
    using function_type = std::function<tn_impl::any()>;

    unix_fiber(std::shared_ptr<context_type> context, function_type function);
    ~unix_fiber() override;

    fiber_state get_state() const override { return state; }
    tn_impl::any return_value() const override;

    // Where the fiber's machine context starts: runs the function of the
    // fiber on top of the current process's fiber stack.
    static void entry();

    scope_stack domains;
    // The scope stack the fiber's code runs on: its own, or none (the main
    // stacks) while it is inside an import; kept over a yield.
    scope_stack* running_domains = &domains;
    std::shared_ptr<context_type> context;
    function_type function;
    std::exception_ptr exception;
    fiber_state state = fiber_state::ready;
    tn_impl::any result;
    unix_fiber_stack stack;
    // The fiber's saved machine state, and that of the flow that resumed it
    // last: every resume saves its resumer here, so a fiber may be resumed
    // from any nesting.
    ucontext_t user_context;
    ucontext_t return_context;
    // The return slots of the fiber's script calls (and, in the debugger
    // build, their names); exchanged with the process context's while the
    // fiber runs.
    stack_type<tn_impl::any> call_stack;
    std::vector<std::string const*> function_names;
    // The lowest address the fiber's code may use before "Stack overflow.".
    char const* stack_floor;
    // What the fiber is freeing and the finalizers it is inside while it is
    // suspended; exchanged with the thread's while it runs.
    tn_impl::flow_releases releases;
    // The fiber's callout levels (value/held_back.hpp).
    tn_impl::fiber_levels callouts;
    // Bookkeeping of the sanitizers' fiber support (unused otherwise).
    void* sanitizer_fake_stack = nullptr;
    void const* resumer_stack_bottom = nullptr;
    std::size_t resumer_stack_size = 0;
    void* thread_sanitizer_fiber = nullptr;
    void* thread_sanitizer_resumer = nullptr;
};

// A new fiber in state ready; its stack is mapped here.
std::shared_ptr<fiber_type> create(std::shared_ptr<context_type> const& context, unix_fiber::function_type function);
// Starts or continues the fiber on the calling thread until it yields or
// ends; rethrows the error it ended with.
void resume(std::shared_ptr<fiber_type> const& fiber);
// Suspends the running fiber and returns to its resumer; returns when the
// fiber is resumed. Outside a fiber: tn::lang_error "Cannot yield outside a fiber.".
void yield();
}  // namespace fiber
}  // namespace tn

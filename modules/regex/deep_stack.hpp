#pragma once
// The standard library's matcher recurses once or more per character it
// consumes, so a long match needs far more stack than a thread (let alone a
// fiber) has. Compiling and matching therefore run on a large stack of their
// own: one per thread, reserved once and committed by the kernel only as the
// recursion touches it.
#include <cstddef>

namespace tn_regex {
// Where a deep run must stop. Code on the deep stack compares its own stack
// address with `soft`; below it, `reach` decides.
struct stack_limit {
    char const* soft = nullptr;
    char const* hard = nullptr;
    bool went_deep = false;

    // Raises tn::runtime_error "Stack overflow." below the hard floor; past
    // the soft one, remembers that the run went deep and checks only the
    // hard floor from then on.
    void reach(char const* address);

    void check() {
        auto const here = static_cast<char const*>(__builtin_frame_address(0));
        if (here < soft) reach(here);
    }
};

// A callable that runs on the deep stack; it must stop when its limit says so.
class deep_work {
public:
    virtual void run(stack_limit& limit) = 0;

protected:
    ~deep_work() = default;
};

// Runs the work on the calling thread's deep stack and returns when it is
// done; an exception the work raises is raised here. A run that starts while
// one is going on runs in place.
void run_deep(deep_work& work);

// Runs a lambda taking `stack_limit&` on the deep stack.
template <typename F>
void run_deep(F&& function) {
    struct adapter final : deep_work {
        explicit adapter(F& f) : f(f) {}
        void run(stack_limit& limit) override { f(limit); }
        F& f;
    } work(function);
    run_deep(static_cast<deep_work&>(work));
}
}  // namespace tn_regex

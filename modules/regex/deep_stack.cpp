#include "deep_stack.hpp"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "instance/fiber_switch.hpp"
#include "value/error.hpp"

namespace tn_regex {
namespace {
// Address space reserved per thread; the kernel commits pages only as the
// recursion touches them. Smaller sizes are tried when the system refuses.
constexpr std::size_t reserved_sizes[] = {std::size_t(1) << 30, std::size_t(256) << 20, std::size_t(64) << 20};
// Room kept free below the last check for the frames the matcher pushes
// without consuming a character (at most one per state of the expression,
// whose state count the library bounds).
constexpr std::size_t hard_margin_cap = std::size_t(96) << 20;
// A run that reaches deeper than this hands the pages below back afterwards.
constexpr std::size_t kept_committed = std::size_t(8) << 20;

class deep_stack {
public:
    deep_stack() = default;
    deep_stack(deep_stack const&) = delete;
    deep_stack& operator=(deep_stack const&) = delete;
    ~deep_stack() {
        if (mBase == nullptr) return;
        tn::fiber::sanitizer_forget_stack(mBase, mSize);
        munmap(mBase, mSize);
#ifdef TN_FIBER_TSAN
        __tsan_destroy_fiber(mTsanWorker);
#endif
    }

    void run(deep_work& work) {
        if (mRunning) {
            work.run(mLimit);
            return;
        }
        if (mBase == nullptr) map();
        mWork = &work;
        mError = nullptr;
        mLimit.hard = mBase + hard_margin();
        mLimit.soft = mBase + mSize - kept_committed;
        mLimit.went_deep = false;
        getcontext(&mWorker);
        mWorker.uc_stack.ss_sp = mBase;
        mWorker.uc_stack.ss_size = mSize;
        mWorker.uc_link = nullptr;
        makecontext(&mWorker, &entry, 0);
        mRunning = true;
        switch_in();
        mRunning = false;
        if (mLimit.went_deep) madvise(mBase, mSize - kept_committed, MADV_DONTNEED);
        if (mError != nullptr) std::rethrow_exception(mError);
    }

private:
    [[noreturn]] static void entry();
    void run_work() noexcept {
        try {
            mWork->run(mLimit);
        } catch (...) {
            mError = std::current_exception();
        }
    }

    // The switches, with the notes the sanitizers need to follow a program
    // that changes stacks by itself, as fibers switch.
    void switch_in() {
#ifdef TN_FIBER_ASAN
        void* fake_stack = nullptr;
        __sanitizer_start_switch_fiber(&fake_stack, mBase, mSize);
#endif
#ifdef TN_FIBER_TSAN
        if (mTsanWorker == nullptr) mTsanWorker = __tsan_create_fiber(0);
        mTsanCaller = __tsan_get_current_fiber();
        __tsan_switch_to_fiber(mTsanWorker, 0);
#endif
        tn::fiber::swap_context(&mCaller, &mWorker);
#ifdef TN_FIBER_ASAN
        __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
    }
    void arrived() {
#ifdef TN_FIBER_ASAN
        __sanitizer_finish_switch_fiber(nullptr, &mCallerBottom, &mCallerSize);
#endif
    }
    [[noreturn]] void switch_out_finally() {
#ifdef TN_FIBER_ASAN
        __sanitizer_start_switch_fiber(nullptr, mCallerBottom, mCallerSize);
#endif
#ifdef TN_FIBER_TSAN
        __tsan_switch_to_fiber(mTsanCaller, 0);
#endif
        setcontext(&mCaller);
        std::abort();
    }

    std::size_t hard_margin() const {
        std::size_t const quarter = mSize / 4;
        return quarter < hard_margin_cap ? quarter : hard_margin_cap;
    }

    void map() {
        for (std::size_t size : reserved_sizes) {
            void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) continue;
            // The lowest page stays inaccessible, so an overrun faults
            // instead of writing into a neighbouring mapping.
            mprotect(p, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);
            mBase = static_cast<char*>(p);
            mSize = size;
            return;
        }
        throw std::bad_alloc();
    }

    char* mBase = nullptr;
    std::size_t mSize = 0;
    ucontext_t mCaller{};
    ucontext_t mWorker{};
    deep_work* mWork = nullptr;
    stack_limit mLimit;
    std::exception_ptr mError;
    bool mRunning = false;
#ifdef TN_FIBER_ASAN
    void const* mCallerBottom = nullptr;
    std::size_t mCallerSize = 0;
#endif
#ifdef TN_FIBER_TSAN
    void* mTsanWorker = nullptr;
    void* mTsanCaller = nullptr;
#endif
};

thread_local deep_stack this_thread_stack;

void deep_stack::entry() {
    deep_stack& self = this_thread_stack;
    self.arrived();
    self.run_work();
    self.switch_out_finally();
}
}  // namespace

void stack_limit::reach(char const* address) {
    went_deep = true;
    soft = hard;
    if (address < hard) throw tn::runtime_error("Stack overflow.");
}

void run_deep(deep_work& work) { this_thread_stack.run(work); }
}  // namespace tn_regex

#pragma once
// What the fuzz targets share. The process is set up once: the library is
// filled, the members that reach the outside world (processes, files,
// directories, the terminal, standard input, threads, exit) are removed,
// imports search an empty directory, and ending the process or an interrupt
// ends only the current input. Each input gets a fresh context, which is
// collected afterwards together with the library changes the input made.
//
// Targets that run script code link the runtime with its statement hooks
// and get a step and time budget per input: an endless loop is no finding.
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/process_context.hpp"
#include "library/extensions.hpp"
#include "library/library_ext.hpp"
#include "library_snapshot.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"
#include "value/allocator.hpp"
#include "value/ext.hpp"

namespace tn_fuzz {
inline bool stop_handler(void*) { throw tn::fatal_error("fuzz: the script ended the process"); }

// Keeps only the named members of a library namespace.
inline void keep_only(tn_impl::ext_ptr const& space, std::initializer_list<char const*> names) {
    tn::domain_type& storage = space->get_domain();
    std::vector<std::pair<std::string, tn_impl::any>> kept;
    for (char const* name : names) {
        if (storage.exist(name)) kept.emplace_back(name, storage.get_var(name));
    }
    storage.clear();
    for (auto const& [name, value] : kept) storage.add_var(name, value);
}

inline void setup_process() {
    static bool const done = [] {
        // The library lives as long as the process. Its values are made
        // outside the free lists and outside leak detection, so that the
        // leak check of an input never counts them (see leak_scope).
        ++tn::global_thread_counter;
        __lsan_disable();
        tn::process_context& process = *tn::current_process;
        process.on_process_exit.add_listener(stop_handler);
        process.on_process_sigint.add_listener(stop_handler);
        auto const empty = std::filesystem::temp_directory_path() / "tarnic-fuzz-imports";
        std::filesystem::create_directories(empty);
        process.import_path = empty.string();
        tn_impl::init_extensions();
        using namespace tn_impl;
        keep_only(system_ext, {"out", "err", "log", "is_platform_windows", "is_platform_linux",
                               "is_platform_darwin", "is_platform_unix"});
        for (ext_ptr const* space : {&iostream_ext, &console_ext, &file_ext, &path_ext, &runtime_ext})
            keep_only(*space, {});
        tn_dbg::save_library_state();
        __lsan_enable();
        --tn::global_thread_counter;
        return true;
    }();
    (void)done;
}

// One input's context; leaving the scope collects it and puts the library
// back as the setup left it.
class fresh_context {
public:
    fresh_context() : mContext(tn::create_context({})) {}
    fresh_context(fresh_context const&) = delete;
    fresh_context& operator=(fresh_context const&) = delete;
    ~fresh_context() {
        tn_dbg::restore_library_state();
        tn::collect_garbage(mContext);
    }

    // The end of the run, the last script code the input runs: the values
    // it left in the library go, then its globals, and the finalizers they
    // reach run. Call it while the input's budget is still spent, so that a
    // finalizer that never returns ends as the program would.
    void end_run() {
        tn_dbg::restore_library_state();
        tn::release_globals(mContext);
    }
    std::shared_ptr<tn::context_type> const& get() const noexcept { return mContext; }

private:
    std::shared_ptr<tn::context_type> mContext;
};

// A fiber dropped while suspended is abandoned, and what its unfinished calls
// hold is never released: a known limit, not a finding. An input that names
// fibers therefore runs without leak detection; every other input keeps it.
// The value free lists are bypassed meanwhile (as while worker threads run),
// so the input's values are all fresh blocks the leak check ignores.
class leak_scope {
public:
    explicit leak_scope(std::string_view source) : mIgnoring(source.find("fiber") != std::string_view::npos) {
        if (!mIgnoring) return;
        __lsan_disable();
        ++tn::global_thread_counter;
    }
    leak_scope(leak_scope const&) = delete;
    leak_scope& operator=(leak_scope const&) = delete;
    ~leak_scope() {
        if (!mIgnoring) return;
        --tn::global_thread_counter;
        __lsan_enable();
    }

private:
    bool mIgnoring;
};

// Runs one part of an input: an error it raises (a script error, the
// budget spent) is an outcome, not a finding.
template <class Part>
void run_part(Part&& part) {
    try {
        part();
    } catch (std::exception const&) {
    } catch (tn::lang_error const&) {
    }
}

// The per-input budget of targets that run script code: a number of
// statements and a time, and what the runtime may allocate meanwhile.
//
// A native loop spends no step, and a script can make one as long as it
// likes with a few statements (printing a range of 10^19 numbers, a string
// or a value that holds itself doubled thirty times over). What such a loop
// builds grows by allocations, so allocating bounds it (allocation_budget.hpp
// refuses an allocation with std::bad_alloc): no single one may exceed
// `largest_allocation`, and once the time is spent twice over, one of 64 KiB
// or more fails, and so does every 1024th smaller one. A text or an array
// that grows by doubling allocates again within the time it took so far, so
// such a loop ends within about twice that time.
struct budget {
    static constexpr std::size_t largest_allocation = std::size_t{256} << 20;
    static inline std::size_t steps_left = 0;
    static inline std::chrono::steady_clock::time_point deadline;
    static inline std::chrono::steady_clock::time_point allocations_end;
    static inline std::atomic<bool> allocating_bounded{false};
    static inline std::atomic<unsigned> small_allocations{0};

    // A loop whose passes run no statement (`while true` with an empty
    // body) spends no step either, but each pass polls for an interrupt, and
    // the setup ends the input on one: a watchdog thread raises it once the
    // time is spent twice over.
    static inline std::mutex watch_lock;
    static inline tn::process_context* watched = nullptr;
    static inline std::chrono::steady_clock::time_point interrupt_at;

    static void watch() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> const lock(watch_lock);
            if (watched != nullptr && std::chrono::steady_clock::now() > interrupt_at)
                watched->sigint_pending.fetch_or(1U, std::memory_order_acq_rel);
        }
    }

    // Spends the budget while it lives, over the input's run and the end of
    // it (fresh_context::end_run); the context's collection after it
    // allocates without bounds.
    class spending {
    public:
        spending(std::size_t steps, std::chrono::milliseconds time) {
            static bool const watching = [] {
                std::thread(watch).detach();
                return true;
            }();
            (void)watching;
            steps_left = steps;
            auto const now = std::chrono::steady_clock::now();
            deadline = now + time;
            allocations_end = now + 2 * time;
            allocating_bounded = true;
            std::lock_guard<std::mutex> const lock(watch_lock);
            watched = tn::current_process;
            interrupt_at = allocations_end;
        }
        spending(spending const&) = delete;
        spending& operator=(spending const&) = delete;
        ~spending() {
            allocating_bounded = false;
            std::lock_guard<std::mutex> const lock(watch_lock);
            // An interrupt the input did not see must not end the next one.
            watched->sigint_pending.store(0, std::memory_order_release);
            watched = nullptr;
        }
    };

    // Once spent, every further step fails, so a script that catches the
    // error still cannot go on.
    static void step() {
        if (steps_left == 0 || ((steps_left & 255U) == 0 && std::chrono::steady_clock::now() > deadline)) {
            steps_left = 0;
            throw tn::fatal_error("fuzz: step budget spent");
        }
        --steps_left;
    }

    // Whether an allocation of `size` bytes must fail.
    static bool refuses(std::size_t size) noexcept {
        if (!allocating_bounded.load(std::memory_order_relaxed)) return false;
        if (size > largest_allocation) return true;
        if (size < (std::size_t{64} << 10) &&
            (small_allocations.fetch_add(1, std::memory_order_relaxed) & 1023U) != 0)
            return false;
        return std::chrono::steady_clock::now() > allocations_end;
    }
};
}  // namespace tn_fuzz

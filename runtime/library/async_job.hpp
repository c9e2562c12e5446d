#pragma once
// One call run on a worker thread of its own. The job carries the call's
// result or error back to the call that started it, never to anyone else.
//
// The waiting side owns the job and joins the worker before it lets go of
// it, so every value of the call is released on the waiting thread. A job
// lives on the heap: a fiber that is dropped while it waits for one leaves
// it behind, and the worker still finds it.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "instance/process_context.hpp"
#include "instance/run_end.hpp"
#include "value/any.hpp"

namespace tn_impl::runtime_tn_ext {
class async_job {
public:
    explicit async_job(std::function<any()> call) : mCall(std::move(call)) {}
    async_job(async_job const&) = delete;
    async_job& operator=(async_job const&) = delete;
    ~async_job() {
        if (mWorker.joinable()) mWorker.join();
    }

    // Starts the worker, under the starting thread's process context in
    // every runtime copy; std::system_error when no thread can be made.
    void start() {
        tn::process_context* const context = tn::current_process;
        std::vector<tn::process_context::thread_entry> entries = *context->thread_entries;
        mWorker = std::thread([this, context, entries = std::move(entries)] {
            for (tn::process_context::thread_entry const enter : entries) enter(context);
            run();
        });
    }

    bool ready() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDone;
    }

    // Waits until the call has ended or the deadline (none: no limit) has
    // passed; whether it ended in time.
    template <typename Clock>
    bool wait(std::optional<typename Clock::time_point> const& deadline) {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!deadline) {
            mEnded.wait(lock, [this] { return mDone; });
            return true;
        }
        return mEnded.wait_until(lock, *deadline, [this] { return mDone; });
    }

    // Joins the worker of a call that missed its deadline. Its result and its
    // error go with the job, unless the error ends the run (an exit or an
    // interrupt under the debugger): that is rethrown.
    void finish_late() {
        mWorker.join();
        if (mError == nullptr) return;
        try {
            std::rethrow_exception(mError);
        } catch (std::exception const& error) {
            if (tn::ends_run(error.what())) throw;
        } catch (...) {
        }
    }

    // Joins the worker; then the call's result, or its error rethrown.
    any take() {
        mWorker.join();
        if (mError != nullptr) std::rethrow_exception(std::exchange(mError, nullptr));
        return std::move(mResult);
    }

private:
    void run() noexcept {
        try {
            mResult = mCall();
        } catch (...) {
            mError = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mDone = true;
        mEnded.notify_all();
    }

    std::function<any()> mCall;
    any mResult;
    std::exception_ptr mError;
    std::mutex mMutex;
    std::condition_variable mEnded;
    bool mDone = false;
    std::thread mWorker;
};
}  // namespace tn_impl::runtime_tn_ext

#pragma once
// What the regex targets share: an input split into a pattern, a
// replacement format and a subject, run through the modules' own matching
// functions on their deep stack.
//
// The standard matcher backtracks, so a short pattern can take exponential
// time on a short subject; that is how the library works, not a finding.
// Each input therefore gets a time budget: a watchdog lowers the deep
// stack's floor once the budget is spent, and the matcher's next read or
// comparison of a position raises "Stack overflow." instead of going on.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "deep_stack.hpp"
#include "regex_ops.hpp"
#include "value/numeric.hpp"

namespace tn_fuzz {
// Patterns are kept short; subjects stay far below what the deep stack
// holds, so the budget, not the stack, ends a slow match.
inline constexpr std::size_t max_pattern = 256;
inline constexpr std::size_t max_subject = 1024;
inline constexpr std::chrono::milliseconds match_budget{250};

class match_watchdog {
public:
    static match_watchdog& get() {
        // Never destroyed: its thread runs until the process ends.
        static match_watchdog* const watchdog = new match_watchdog;
        return *watchdog;
    }

    void arm(tn_regex::stack_limit& limit) {
        std::lock_guard<std::mutex> const lock(mMutex);
        mLimit = &limit;
        mDeadline = std::chrono::steady_clock::now() + match_budget;
        mWake.notify_one();
    }
    void disarm() {
        std::lock_guard<std::mutex> const lock(mMutex);
        mLimit = nullptr;
    }

private:
    match_watchdog() { std::thread([this] { watch(); }).detach(); }

    void watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            if (mLimit == nullptr) {
                mWake.wait(lock);
            } else if (mWake.wait_until(lock, mDeadline) == std::cv_status::timeout && mLimit != nullptr &&
                       std::chrono::steady_clock::now() >= mDeadline) {
                // Every address is below this floor from now on.
                char const* const top = reinterpret_cast<char const*>(std::numeric_limits<std::uintptr_t>::max());
                mLimit->hard = top;
                mLimit->soft = top;
                mLimit = nullptr;
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    tn_regex::stack_limit* mLimit = nullptr;
    std::chrono::steady_clock::time_point mDeadline;
};

// Splits `text` at its first `separator`: the part before, and the rest.
template <typename Ch>
std::basic_string<Ch> take_line(std::basic_string<Ch>& text, Ch separator) {
    std::size_t const end = text.find(separator);
    std::basic_string<Ch> line = text.substr(0, end);
    text.erase(0, end == std::basic_string<Ch>::npos ? end : end + 1);
    return line;
}

// "pattern\nformat\nsubject": builds the pattern, searches the subject,
// reads every member of the result, and replaces every match.
template <typename Ch>
void run_regex(std::basic_string<Ch> input) {
    using ops = tn_regex::regex_ops<Ch>;
    std::basic_string<Ch> pattern = take_line(input, Ch('\n'));
    std::basic_string<Ch> const format = take_line(input, Ch('\n'));
    if (pattern.size() > max_pattern) pattern.resize(max_pattern);
    if (input.size() > max_subject) input.resize(max_subject);

    tn_impl::any built;
    try {
        built = ops::build(pattern);
    } catch (std::exception const&) {
        return;  // not a valid pattern
    }
    auto& re = built.template val<std::basic_regex<Ch>>();
    tn_regex::run_deep([&](tn_regex::stack_limit& limit) {
        match_watchdog::get().arm(limit);
        try {
            auto const result = ops::search(re, input);
            auto const copy = result;
            (void)(copy == result);
            (void)ops::prefix(result);
            (void)ops::suffix(result);
            for (double index : {-1.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
                (void)ops::str(result, tn::numeric(index));
            }
            for (std::size_t i = 0; i <= result.size(); ++i) {
                tn::numeric const index(static_cast<long long>(i));
                (void)ops::length(result, index);
                (void)ops::position(result, index);
                (void)ops::str(result, index);
            }
            (void)ops::replace(re, input, format);
        } catch (std::exception const&) {
            // the budget is spent, or the subject too deep for the stack
        }
        match_watchdog::get().disarm();
    });
}
}  // namespace tn_fuzz

#pragma once
// Limits of the waits in test programs. A wait ends on the event it waits
// for; the limit only stops a test that would hang, so it is generous, and
// longer still in the sanitizer builds (TN_TEST_TIME_SCALE, set by CMake).
#include <chrono>

#ifndef TN_TEST_TIME_SCALE
#define TN_TEST_TIME_SCALE 1
#endif

namespace tn_test {
template <typename Rep, typename Period>
constexpr auto scaled(std::chrono::duration<Rep, Period> limit) {
    return limit * TN_TEST_TIME_SCALE;
}
}  // namespace tn_test

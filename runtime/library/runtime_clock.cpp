// Clocks, calendar time and sleeping.
#include <chrono>
#include <ctime>
#include <limits>
#include <string>
#include <thread>

#include "library/clock.hpp"
#include "library/runtime_ext.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"

namespace tn_impl::runtime_tn_ext {
namespace {
using converter = std::tm* (*)(std::time_t const*, std::tm*);

// The broken-down time of now, or of the seconds given, as a new time value.
// The reentrant converters fill a structure of our own; one that refuses the
// seconds (a year outside what std::tm can hold) gives no time value at all.
any calendar_time(std::vector<any>& args, converter convert) {
    if (args.size() > 1)
        throw tn::runtime_error("Wrong size of the arguments. Expected 0 or 1, provided " +
                                std::to_string(args.size()));
    std::time_t seconds = args.empty() ? std::time(nullptr)
                                       : static_cast<std::time_t>(args[0].const_val<tn::numeric>().to_integer());
    std::tm fields{};
    if (convert(&seconds, &fields) == nullptr) throw tn::runtime_error("Time out of the calendar's range.");
    return any::make<std::tm>(fields);
}
}  // namespace

tn::numeric time() {
    auto const elapsed = std::chrono::steady_clock::now() - qel::timer::m_timer;
    return tn::numeric(static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

any local_time(std::vector<any>& args) { return calendar_time(args, &localtime_r); }

any utc_time(std::vector<any>& args) { return calendar_time(args, &gmtime_r); }

void delay(tn::numeric const& milliseconds) {
    long long const count = milliseconds.to_integer();
    if (count <= 0) return;
    // Beyond this many milliseconds the nanosecond count would overflow.
    constexpr long long longest = std::numeric_limits<long long>::max() / 1000000;
    std::chrono::nanoseconds const duration = count >= longest
                                                  ? std::chrono::nanoseconds::max()
                                                  : std::chrono::nanoseconds(count * 1000000);
    std::this_thread::sleep_for(duration);
}
}  // namespace tn_impl::runtime_tn_ext

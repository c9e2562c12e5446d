// The member namespace of time values: the fields of a broken-down calendar
// time, each read as a property.
#include <ctime>

#include "library/extensions.hpp"
#include "library/runtime_ext.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"

namespace tn_impl::time_tn_ext {
namespace {
tn::numeric sec(std::tm const& t) { return tn::numeric(t.tm_sec); }
tn::numeric tm_min(std::tm const& t) { return tn::numeric(t.tm_min); }
tn::numeric hour(std::tm const& t) { return tn::numeric(t.tm_hour); }
tn::numeric wday(std::tm const& t) { return tn::numeric(t.tm_wday); }
tn::numeric mday(std::tm const& t) { return tn::numeric(t.tm_mday); }
tn::numeric yday(std::tm const& t) { return tn::numeric(t.tm_yday); }
tn::numeric mon(std::tm const& t) { return tn::numeric(t.tm_mon); }
tn::numeric year(std::tm const& t) { return tn::numeric(t.tm_year); }
bool is_dst(std::tm const& t) { return t.tm_isdst != 0; }

// The fields read as local time. mktime normalises the structure it is
// given, so it works on a copy: reading a property never changes the value,
// which may be a constant.
tn::numeric unixtime(std::tm const& t) {
    std::tm fields = t;
    return tn::numeric(static_cast<long long>(std::mktime(&fields)));
}
}  // namespace

void init() {
    constexpr auto property = tn::callable::types::property;
    add_native(time_ext, "sec", &sec, property);
    add_native(time_ext, "min", &tm_min, property);
    add_native(time_ext, "hour", &hour, property);
    add_native(time_ext, "wday", &wday, property);
    add_native(time_ext, "mday", &mday, property);
    add_native(time_ext, "yday", &yday, property);
    add_native(time_ext, "mon", &mon, property);
    add_native(time_ext, "year", &year, property);
    add_native(time_ext, "is_dst", &is_dst, property);
    add_native(time_ext, "unixtime", &unixtime, property);
}
}  // namespace tn_impl::time_tn_ext

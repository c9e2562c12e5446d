#include "json_convert.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "binding/result.hpp"
#include "json_value.hpp"
#include "value/callout.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"

namespace tni_root_namespace::json {
namespace {
using tn_impl::any;

// Nesting deeper than the JSON reader allows ends in an error rather than in
// a crash; it also stops a container that contains itself.
constexpr int max_depth = 1000;

void enter(int depth) {
    if (depth > max_depth) throw tn::runtime_error("Stack overflow.");
}

Json::Value from_var(any const& value, int depth) {
    enter(depth);
    std::type_info const& type = value.type();
    if (type == typeid(tn::pointer) && value.const_val<tn::pointer>().is_null()) return Json::Value();
    if (type == typeid(tn::numeric)) {
        tn::numeric const& number = value.const_val<tn::numeric>();
        if (number.is_integer()) return Json::Value(static_cast<Json::Int64>(number.raw_integer()));
        tn::numeric::float_type const real = number.as_float();
        // A whole number in [2^63, 2^64), such as an unsigned id that to_var
        // read, has no signed form but keeps every bit as an unsigned one.
        if (real >= 0x1p63L && real < 0x1p64L && real == std::trunc(real))
            return Json::Value(static_cast<Json::UInt64>(real));
        return Json::Value(tn::nearest_double(real));
    }
    if (type == typeid(std::string)) return Json::Value(value.const_val<std::string>());
    if (type == typeid(bool)) return Json::Value(value.const_val<bool>());
    if (type == typeid(tn_impl::array_type)) {
        Json::Value array(Json::arrayValue);
        // An element's "to_string" may change the array (see value/callout.hpp).
        tn_impl::walk_taken(value.const_val<tn_impl::array_type>(), [&](any const& element) {
            array.append(from_var(element, depth + 1));
            return true;
        });
        return array;
    }
    if (type == typeid(tn_impl::hash_map_type)) {
        Json::Value object(Json::objectValue);
        tn_impl::walk_taken(value.const_val<tn_impl::hash_map_type>(), [&](std::pair<any, any> const& entry) {
            any const& key = entry.first;
            if (key.type() != typeid(std::string)) throw tn::lang_error("Only support string key in map.");
            object[key.const_val<std::string>()] = from_var(entry.second, depth + 1);
            return true;
        });
        return object;
    }
    try {
        return Json::Value(value.to_string());
    } catch (qel::error const&) {
        return Json::Value(tn_impl::cxx_demangle(type.name()));
    }
}

any to_var(Json::Value const& value, int depth) {
    enter(depth);
    switch (value.type()) {
        case Json::nullValue: return any::make<tn::pointer>();
        case Json::intValue: return any(tn::numeric(value.asInt64()));
        case Json::uintValue:
            return any(tn_impl::native_to_script<unsigned long, tn::numeric>::convert(value.asUInt64()));
        case Json::realValue: return any(real_to_number(value.asDouble()));
        case Json::stringValue: return any(value.asString());
        case Json::booleanValue: return any(value.asBool());
        case Json::arrayValue: {
            // Every index up to the size: the library holds no slot for the
            // nulls that a write past the end adds.
            tn_impl::array_type elements;
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) elements.push_back(to_var(value[i], depth + 1));
            return any::make<tn_impl::array_type>(std::move(elements));
        }
        case Json::objectValue: {
            tn_impl::hash_map_type members;
            for (auto member = value.begin(); member != value.end(); ++member)
                members.emplace(any(member.name()), to_var(*member, depth + 1));
            return any::make<tn_impl::hash_map_type>(std::move(members));
        }
    }
    return any::make<tn::pointer>();
}
}  // namespace

tn::numeric real_to_number(double real) {
    if (!std::isfinite(real)) return tn::numeric(real);
    // The shortest text that reads back as this double, read as a script
    // literal of that text is read. Scientific form: the plain one writes a
    // whole number at or above 2^53 as the double's exact integer
    // (123456789012344992), not as the shortest digits (1.23456789012345e+17).
    char text[32];
    *std::to_chars(text, text + sizeof text - 1, real, std::chars_format::scientific).ptr = '\0';
    return tn::numeric(std::strtold(text, nullptr));
}

tn::numeric as_real(Json::Value const& value) {
    switch (value.type()) {
        case Json::intValue: return tn::numeric(static_cast<tn::numeric::float_type>(value.asInt64()));
        case Json::uintValue: return tn::numeric(static_cast<tn::numeric::float_type>(value.asUInt64()));
        default: return real_to_number(value.asDouble());
    }
}

Json::Value from_var(tn_impl::any const& value) { return from_var(value, 0); }

tn_impl::any to_var(Json::Value const& value) { return to_var(value, 0); }
}  // namespace tni_root_namespace::json

#pragma once
// The JSON value as a script value: a holder of one Json::Value. It prints as
// its type name, compares deeply, cannot be hashed or turned into an integer,
// and its members are the functions of the json.value namespace.
#include <json/value.h>

#include <memory>

#include "value/any.hpp"
#include "value/domain.hpp"

namespace tni_root_namespace::json {
// The json.value namespace, also the member namespace of JSON values.
std::shared_ptr<tn::name_space> const& value_namespace();
}  // namespace tni_root_namespace::json

namespace tn_impl {
template <>
struct kind_traits<Json::Value> : default_traits<Json::Value> {
    static constexpr char const* script_name = "json::value";
    static ext_ptr const& ext() { return tni_root_namespace::json::value_namespace(); }
};
}  // namespace tn_impl

#pragma once
// The regex module's two value types: a regular expression ("tn::regex"),
// equal only to itself, and a match result ("tn::regex::result"). Include
// before anything that makes values of them.
#include <memory>
#include <regex>

#include "match_result.hpp"
#include "value/any.hpp"

namespace tn_regex {
// The member namespaces of the two types, filled by every import.
extern std::shared_ptr<tn::name_space> const regex_ext;
extern std::shared_ptr<tn::name_space> const regex_result_ext;
}  // namespace tn_regex

namespace tn_impl {
template <>
struct kind_traits<std::regex> : default_traits<std::regex> {
    static constexpr char const* script_name = "tn::regex";
    static ext_ptr const& ext() { return tn_regex::regex_ext; }
};

template <>
struct kind_traits<tn_regex::basic_match<char>> : default_traits<tn_regex::basic_match<char>> {
    static constexpr char const* script_name = "tn::regex::result";
    static ext_ptr const& ext() { return tn_regex::regex_result_ext; }
};
}  // namespace tn_impl

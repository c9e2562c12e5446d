#pragma once
// The unicode module's value types: character sets, wide characters, wide
// strings, wide regular expressions and their match results. Each type's
// name carries its double quotes. Include before anything that makes values
// of them.
#include <memory>
#include <regex>
#include <string>

#include "charsets.hpp"
#include "match_result.hpp"
#include "value/any.hpp"

namespace tn_unicode {
// The member namespaces of the five types.
extern std::shared_ptr<tn::name_space> const codecvt_ns;
extern std::shared_ptr<tn::name_space> const wchar_ns;
extern std::shared_ptr<tn::name_space> const wstring_ns;
extern std::shared_ptr<tn::name_space> const wregex_ns;
extern std::shared_ptr<tn::name_space> const wsmatch_ns;

using charset_ptr = std::shared_ptr<codecvt_impl::charset>;
}  // namespace tn_unicode

namespace tn_impl {
// Equal when both share one object, hashed by its address.
template <>
struct kind_traits<tn_unicode::charset_ptr> : handle_traits<codecvt_impl::charset> {
    static constexpr char const* script_name = "\"unicode::codecvt\"";
    static ext_ptr const& ext() { return tn_unicode::codecvt_ns; }
};

// Printed as the signed decimal code.
template <>
struct kind_traits<wchar_t> : default_traits<wchar_t> {
    static constexpr char const* script_name = "\"unicode::wchar\"";
    static long long to_integer(wchar_t c) { return c; }
    static std::string to_string(wchar_t c) { return std::to_string(static_cast<long long>(c)); }
    static std::size_t hash(wchar_t c) { return static_cast<std::size_t>(static_cast<long long>(c)); }
    static ext_ptr const& ext() { return tn_unicode::wchar_ns; }
};

template <>
struct kind_traits<std::wstring> : default_traits<std::wstring> {
    static constexpr char const* script_name = "\"unicode::wstring\"";
    static std::size_t hash(std::wstring const& s) { return std::hash<std::wstring>()(s); }
    static ext_ptr const& ext() { return tn_unicode::wstring_ns; }
};

template <>
struct kind_traits<std::wregex> : default_traits<std::wregex> {
    static constexpr char const* script_name = "\"unicode::wregex\"";
    static ext_ptr const& ext() { return tn_unicode::wregex_ns; }
};

template <>
struct kind_traits<tn_regex::basic_match<wchar_t>> : default_traits<tn_regex::basic_match<wchar_t>> {
    static constexpr char const* script_name = "\"unicode::wregex::result\"";
    static ext_ptr const& ext() { return tn_unicode::wsmatch_ns; }
};
}  // namespace tn_impl

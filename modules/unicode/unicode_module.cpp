// The unicode module: its root namespace and five sub-namespaces, filled
// when the module is loaded. The registrations live in this one file so that
// they run in the order below.
#include "unicode_kinds.hpp"
// unicode_kinds.hpp first: the value types must be known before they are made.
#include <memory>
#include <typeindex>

#include "binding/module_entry.hpp"
#include "binding/module_root.hpp"
#include "binding/register.hpp"
#include "regex_ops.hpp"
#include "value/callable.hpp"
#include "value/type.hpp"
#include "wide_functions.hpp"

namespace tni_root_namespace {
using tn::callable;
using tn_impl::any;
using tni_namespace_impl::make_sub_namespace;
using tni_namespace_impl::tni_register;

namespace {
// Wraps a function pointer as a script value. The kind is normal unless the caller passes one; in
// the tables below only the size entry of wstring_ns does, with property.
template <typename F>
any native(F function, callable::types kind = callable::types::normal) {
    return tn_impl::make_native(function, kind);
}

// Puts a constructor and the type index of T into one constant value. The index comes from T
// alone, so entries with the same T differ only in their constructor: ascii, utf8 and gbk all
// carry the index of charset_ptr.
template <typename T>
any type_object(tn::type_t::constructor_type const& constructor) {
    return any::make_constant<tn::type_t>(constructor, std::type_index(typeid(T)));
}
}  // namespace

namespace codecvt {
// The explicit charset_ptr makes the value hold a handle to the base class, the type that
// kind_traits and the functions below are written for; a handle to the derived class would be a
// different type. Each call makes a new object and handles compare by address, so two values from
// two calls are not equal.
any make_codecvt_ascii() { return any::make<tn_unicode::charset_ptr>(std::make_shared<codecvt_impl::ascii>()); }
any make_codecvt_utf8() { return any::make<tn_unicode::charset_ptr>(std::make_shared<codecvt_impl::utf8>()); }
any make_codecvt_gbk() { return any::make<tn_unicode::charset_ptr>(std::make_shared<codecvt_impl::gbk>()); }

// The conversions and the identifier test forward to the charset behind the handle, so the result
// depends on which maker built it. The handle is dereferenced directly and must not be null.
std::wstring local2wide(tn_unicode::charset_ptr const& set, std::string const& text) { return set->local2wide(text); }
std::string wide2local(tn_unicode::charset_ptr const& set, std::wstring const& text) { return set->wide2local(text); }
bool is_identifier(tn_unicode::charset_ptr const& set, wchar_t c) { return set->is_identifier(c); }
}  // namespace codecvt

using wide_ops = tn_regex::regex_ops<wchar_t>;

// The constructor behind the root name "wstring": it takes no arguments and gives an empty string,
// to be filled through members such as append.
any make_wstring() { return any::make<std::wstring>(); }
}  // namespace tni_root_namespace

namespace tn_unicode {
using namespace tni_root_namespace;
namespace chars = tni_root_namespace::wchar;
namespace strings = tni_root_namespace::wstring_type;

// Defined before the table that uses it, since objects of one file are initialised in the order of
// their definitions. kind_traits<charset_ptr>::ext() returns this same object, which is how the
// entries become members of character set values.
std::shared_ptr<tn::name_space> const codecvt_ns = make_sub_namespace(tni_root_namespace_instance, "codecvt");
// The array is there for its elements' constructors, which run from top to bottom at load time.
// The first three entries make a character set; the other three take one as their first parameter.
tni_register const registered_codecvt[] = {
    {codecvt_ns, "ascii", type_object<charset_ptr>(&codecvt::make_codecvt_ascii)},
    {codecvt_ns, "utf8", type_object<charset_ptr>(&codecvt::make_codecvt_utf8)},
    {codecvt_ns, "gbk", type_object<charset_ptr>(&codecvt::make_codecvt_gbk)},
    {codecvt_ns, "local2wide", native(&codecvt::local2wide)},
    {codecvt_ns, "wide2local", native(&codecvt::wide2local)},
    {codecvt_ns, "is_identifier", native(&codecvt::is_identifier)},
};

// Returned by kind_traits<wchar_t>::ext(), so it too must stand before its table.
std::shared_ptr<tn::name_space> const wchar_ns = make_sub_namespace(tni_root_namespace_instance, "wchar");
// from_char and from_unicode are the entries that make a wide character out of another type, a
// char and a number; to_wstring goes the other way, to a string.
tni_register const registered_wchar[] = {
    {wchar_ns, "isalnum", native(&chars::isalnum)},     {wchar_ns, "isalpha", native(&chars::isalpha)},
    {wchar_ns, "islower", native(&chars::islower)},     {wchar_ns, "isupper", native(&chars::isupper)},
    {wchar_ns, "isdigit", native(&chars::isdigit)},     {wchar_ns, "iscntrl", native(&chars::iscntrl)},
    {wchar_ns, "isgraph", native(&chars::isgraph)},     {wchar_ns, "isspace", native(&chars::isspace)},
    {wchar_ns, "isblank", native(&chars::isblank)},     {wchar_ns, "isprint", native(&chars::isprint)},
    {wchar_ns, "ispunct", native(&chars::ispunct)},     {wchar_ns, "tolower", native(&chars::tolower)},
    {wchar_ns, "toupper", native(&chars::toupper)},     {wchar_ns, "from_char", native(&chars::from_char)},
    {wchar_ns, "from_unicode", native(&chars::from_unicode)}, {wchar_ns, "to_wstring", native(&chars::to_wstring)},
};

// Called wstring_type in the root because the name "wstring" there belongs to the type object in
// the last table.
std::shared_ptr<tn::name_space> const wstring_ns = make_sub_namespace(tni_root_namespace_instance, "wstring_type");
// assign, append, insert, erase, replace, cut and clear take the string by non-const reference and
// change it in place; the other entries only read it.
tni_register const registered_wstring[] = {
    {wstring_ns, "at", native(&strings::at)},
    {wstring_ns, "assign", native(&strings::assign)},
    {wstring_ns, "append", native(&strings::append)},
    {wstring_ns, "insert", native(&strings::insert)},
    {wstring_ns, "erase", native(&strings::erase)},
    {wstring_ns, "replace", native(&strings::replace)},
    {wstring_ns, "substr", native(&strings::substr)},
    {wstring_ns, "find", native(&strings::find)},
    {wstring_ns, "rfind", native(&strings::rfind)},
    {wstring_ns, "cut", native(&strings::cut)},
    {wstring_ns, "empty", native(&strings::empty)},
    {wstring_ns, "clear", native(&strings::clear)},
    {wstring_ns, "size", native(&strings::size, callable::types::property)},
    {wstring_ns, "tolower", native(&strings::tolower)},
    {wstring_ns, "toupper", native(&strings::toupper)},
    {wstring_ns, "to_number", native(&strings::to_number)},
    {wstring_ns, "split", native(&strings::split)},
};

// Regular expressions have no type object: the root table offers two builder functions for them
// instead.
std::shared_ptr<tn::name_space> const wregex_ns = make_sub_namespace(tni_root_namespace_instance, "wregex");
tni_register const registered_wregex[] = {
    {wregex_ns, "match", native(&wide_ops::search)},
    {wregex_ns, "search", native(&wide_ops::search)},
    {wregex_ns, "replace", native(&wide_ops::replace)},
};

// Members of match results, taken from the same wchar_t instance of regex_ops as the functions
// that build and search.
std::shared_ptr<tn::name_space> const wsmatch_ns = make_sub_namespace(tni_root_namespace_instance, "wsmatch");
tni_register const registered_wsmatch[] = {
    {wsmatch_ns, "ready", native(&wide_ops::ready)},   {wsmatch_ns, "empty", native(&wide_ops::empty)},
    {wsmatch_ns, "size", native(&wide_ops::size)},     {wsmatch_ns, "length", native(&wide_ops::length)},
    {wsmatch_ns, "position", native(&wide_ops::position)}, {wsmatch_ns, "str", native(&wide_ops::str)},
    {wsmatch_ns, "prefix", native(&wide_ops::prefix)}, {wsmatch_ns, "suffix", native(&wide_ops::suffix)},
};

// These entries go into the root namespace itself, next to the sub-namespaces made above.
tni_register const registered_root[] = {
    {tni_root_namespace_instance, "wstring", type_object<std::wstring>(&make_wstring)},
    {tni_root_namespace_instance, "build_wregex", native(&wide_ops::build)},
    {tni_root_namespace_instance, "build_optimize_wregex", native(&wide_ops::build_optimize)},
};
}  // namespace tn_unicode

/*
 * Declares the native functions that the module's tables bind to script names, one namespace for
 * wide characters and one for wide strings. In the second, a non-const first parameter marks a
 * function that edits the caller's string, and a const one a function that only reads it.
 */
#pragma once
// The functions of the wchar and wstring_type namespaces. Positions and
// counts saturate: a real is truncated, NaN is 0, and a negative number
// stands for one beyond every end.
#include <string>

#include "unicode_kinds.hpp"
#include "value/numeric.hpp"

namespace tni_root_namespace::wchar {
bool isalnum(wchar_t c);
bool isalpha(wchar_t c);
bool islower(wchar_t c);
bool isupper(wchar_t c);
bool isdigit(wchar_t c);
bool iscntrl(wchar_t c);
bool isgraph(wchar_t c);
bool isspace(wchar_t c);
bool isblank(wchar_t c);
bool isprint(wchar_t c);
bool ispunct(wchar_t c);
wchar_t tolower(wchar_t c);
wchar_t toupper(wchar_t c);
wchar_t from_char(char c);
// Raises a script error for a negative number.
wchar_t from_unicode(tn::numeric const& code);
std::wstring to_wstring(wchar_t c);
}  // namespace tni_root_namespace::wchar

namespace tni_root_namespace::wstring_type {
// Raises an error unless pos is below the length, as assign does.
wchar_t at(std::wstring const& s, tn::numeric const& pos);
std::wstring assign(std::wstring& s, tn::numeric const& pos, char c);
std::wstring append(std::wstring& s, std::wstring const& t);
// Accepts pos up to and including the length, like erase, replace and substr; beyond it an error
// is raised.
std::wstring insert(std::wstring& s, tn::numeric const& pos, std::wstring const& t);
std::wstring erase(std::wstring& s, tn::numeric const& pos, tn::numeric const& count);
std::wstring replace(std::wstring& s, tn::numeric const& pos, tn::numeric const& count, std::wstring const& t);
std::wstring substr(std::wstring const& s, tn::numeric const& pos, tn::numeric const& count);
// Gives -1 when nothing is found, as rfind does.
tn::numeric find(std::wstring const& s, std::wstring const& t, tn::numeric const& pos);
tn::numeric rfind(std::wstring const& s, std::wstring const& t, tn::numeric const& pos);
std::wstring cut(std::wstring& s, tn::numeric const& count);
bool empty(std::wstring const& s);
void clear(std::wstring& s);
tn::numeric size(std::wstring const& s);
std::wstring tolower(std::wstring const& s);
std::wstring toupper(std::wstring const& s);
tn::numeric to_number(std::wstring const& s, tn_unicode::charset_ptr const& set);
// Only char and wchar_t elements of separators can match.
tn_impl::array_type split(std::wstring const& s, tn_impl::array_type const& separators);
}  // namespace tni_root_namespace::wstring_type

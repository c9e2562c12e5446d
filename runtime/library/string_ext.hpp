#pragma once
// The member namespace of string values. Members taking the string by
// mutable reference (or as a receiver, when they may run script code first)
// change it in place and return a copy of the result.
#include <deque>
#include <string>

#include "binding/receiver.hpp"
#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn_impl::string_tn_ext {
void init();

using self = receiver<std::string>;

std::string& assign(std::string& s, tn::numeric const& pos, char c);
std::string& append(self s, any const& value);
std::string& insert(self s, tn::numeric const& pos, any const& value);
std::string& erase(std::string& s, tn::numeric const& pos, tn::numeric const& count);
std::string& replace(self s, tn::numeric const& pos, tn::numeric const& count, any const& value);
std::string substr(std::string const& s, tn::numeric const& pos, tn::numeric const& len);
tn::numeric find(std::string const& s, std::string const& text, tn::numeric const& pos);
tn::numeric rfind(std::string const& s, std::string const& text, tn::numeric const& pos);
std::string& cut(std::string& s, tn::numeric const& count);
bool empty(std::string const& s);
void clear(std::string& s);
tn::numeric size(std::string const& s);
std::string tolower(std::string const& s);
std::string toupper(std::string const& s);
tn::numeric to_number(std::string const& s);
std::deque<any> split(std::string const& s, std::deque<any> const& separators);
std::string trim(std::string const& s);
}  // namespace tn_impl::string_tn_ext

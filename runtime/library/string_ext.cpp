/*
 * Implements the members of string values and registers them through init. Positions and counts
 * arrive as script numbers and mostly pass through text::to_position, where a negative number
 * becomes a huge unsigned one: as a position it fails the range check, as a count it reaches to
 * the end of the string. Members that turn an arbitrary value into text may run script code on the
 * way, so they take a receiver and fetch the string again through current() before changing it.
 * The others work directly on the reference they are given.
 */
#include "library/string_ext.hpp"

#include <array>

#include "compiler/tables.hpp"
#include "library/extensions.hpp"
#include "library/string_ops.hpp"
#include "value/callout.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"

namespace tn_impl::string_tn_ext {
namespace {
// A search that finds nothing ends in npos, which scripts see as -1.
tn::numeric position_result(std::size_t position) {
    return position == std::string::npos ? tn::numeric(-1) : tn::numeric(static_cast<long long>(position));
}
}  // namespace

// A position equal to the length is refused here, unlike in insert and erase, because there must
// be a character to overwrite: in "abc" the last valid position is 2.
std::string& assign(std::string& s, tn::numeric const& pos, char c) {
    std::size_t const at = text::to_position(pos);
    if (at >= s.size()) text::throw_out_of_range();
    s[at] = c;
    return s;
}

// The text of a value that may run script code ("to_string") is made before
// the string is changed: the script code may assign to the string's
// variable, so the string is looked up again after it.
std::string& append(self s, any const& value) {
    // A value that cannot run script code leaves the string where it is, so the text goes straight
    // in without a second lookup.
    if (!may_call_out(value)) {
        text::append_text(s.object, value);
        return s.object;
    }
    std::string const text = text::text_of(value);
    std::string& target = s.current();
    target += text;
    return target;
}

std::string& insert(self s, tn::numeric const& pos, any const& value) {
    std::size_t const at = text::to_position(pos);
    text::check_position(s.object, at);
    std::string const text = text::text_of(value);
    std::string& target = s.current();
    // The position was checked against the string as it was before the text was made, and the
    // script code may have shortened it since. With position 5 and a string cut from 5 characters
    // to 2 meanwhile, the first check passes and this one raises.
    if (at > target.size()) throw_changed_during_call();
    target.insert(at, text);
    return target;
}

// The count is not checked, since std::string::erase stops at the end: on "abcdef", position 4
// with count 10 or -1 removes "ef". A position equal to the length removes nothing.
std::string& erase(std::string& s, tn::numeric const& pos, tn::numeric const& count) {
    std::size_t const at = text::to_position(pos);
    text::check_position(s, at);
    s.erase(at, text::to_position(count));
    return s;
}

// Position and count are both read before the text is made, so a bad number raises before any
// script code runs. Only the position needs a second check afterwards, because
// std::string::replace limits the length to what the target still holds.
std::string& replace(self s, tn::numeric const& pos, tn::numeric const& count, any const& value) {
    std::size_t const at = text::to_position(pos);
    std::size_t const length = text::to_position(count);
    text::check_position(s.object, at);
    std::string const text = text::text_of(value);
    std::string& target = s.current();
    if (at > target.size()) throw_changed_during_call();
    target.replace(at, length, text);
    return target;
}

// A length of -1 gives the rest of the string, and a position equal to the length gives an empty
// one.
std::string substr(std::string const& s, tn::numeric const& pos, tn::numeric const& len) {
    std::size_t const at = text::to_position(pos);
    text::check_position(s, at);
    return s.substr(at, text::to_position(len));
}

// No range check is needed: a start beyond the end, which includes every negative one, simply
// finds nothing and gives -1.
tn::numeric find(std::string const& s, std::string const& text, tn::numeric const& pos) {
    return position_result(s.find(text, text::to_position(pos)));
}

// The position is the last place where a match may begin, so -1 searches the whole string. For
// "abc" in "abcabc", position 2 gives 0 and position -1 gives 3.
tn::numeric rfind(std::string const& s, std::string const& text, tn::numeric const& pos) {
    return position_result(s.rfind(text, text::to_position(pos)));
}

// A count at or above the length empties the string; a negative one is
// refused before anything changes.
std::string& cut(std::string& s, tn::numeric const& count) {
    long long const wanted = count.to_integer();
    if (wanted < 0) throw tn::lang_error("Out of range.");
    // The comparison comes first because the unsigned subtraction would wrap for a count above the
    // length. "hello" cut by 2 keeps 3 characters; cut by 9 it becomes empty.
    s.resize(static_cast<unsigned long long>(wanted) >= s.size() ? 0 : s.size() - static_cast<std::size_t>(wanted));
    return s;
}

bool empty(std::string const& s) { return s.empty(); }

void clear(std::string& s) { s.clear(); }

tn::numeric size(std::string const& s) { return tn::numeric(static_cast<long long>(s.size())); }

std::string tolower(std::string const& s) { return text::to_lower(s); }

std::string toupper(std::string const& s) { return text::to_upper(s); }

tn::numeric to_number(std::string const& s) { return tn::parse_number(s); }

// Runs of separators and separators at either end give no empty pieces.
std::deque<any> split(std::string const& s, std::deque<any> const& separators) {
    // One flag per byte value, so each character is tested once however many separators there are.
    // The casts to unsigned char keep bytes from 0x80 up from becoming negative indexes.
    std::array<bool, 256> is_separator{};
    for (any const& separator : separators) is_separator[static_cast<unsigned char>(separator.const_val<char>())] = true;
    std::deque<any> pieces;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the end of the string closes the
    // final piece. In "a,,b" split at commas, index 1 gives "a", index 2 gives nothing because
    // start is already 2, and index 4, the end, gives "b".
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && !is_separator[static_cast<unsigned char>(s[i])]) continue;
        if (i > start) pieces.emplace_back(s.substr(start, i - start));
        start = i + 1;
    }
    return pieces;
}

std::string trim(std::string const& s) { return std::string(text::trim(s)); }

void init() {
    using kind = tn::callable::types;
    add_native(string_ext, "assign", &assign, kind::request_fold);
    add_native(string_ext, "append", &append, kind::request_fold);
    add_native(string_ext, "insert", &insert, kind::request_fold);
    add_native(string_ext, "erase", &erase, kind::request_fold);
    add_native(string_ext, "replace", &replace, kind::request_fold);
    add_native(string_ext, "substr", &substr, kind::request_fold);
    add_native(string_ext, "find", &find, kind::request_fold);
    add_native(string_ext, "rfind", &rfind, kind::request_fold);
    add_native(string_ext, "cut", &cut, kind::request_fold);
    add_native(string_ext, "empty", &empty, kind::request_fold);
    add_native(string_ext, "clear", &clear, kind::request_fold);
    add_native(string_ext, "size", &size, kind::property);
    add_native(string_ext, "tolower", &tolower, kind::request_fold);
    // Both spellings of each case member are bound to the same function.
    add_native(string_ext, "to_lower", &tolower, kind::request_fold);
    add_native(string_ext, "toupper", &toupper, kind::request_fold);
    add_native(string_ext, "to_upper", &toupper, kind::request_fold);
    add_native(string_ext, "to_number", &to_number, kind::request_fold);
    add_native(string_ext, "split", &split, kind::request_fold);
    add_native(string_ext, "trim", &trim, kind::request_fold);
}
}  // namespace tn_impl::string_tn_ext

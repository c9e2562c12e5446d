/*
 * Implements the script functions on wide characters and wide strings. Character tests and case
 * mappings go through the fixed-locale helpers of wide_ctype, so the process locale does not
 * affect them. String functions first turn a script number into an unsigned position, then either
 * check it against the length or leave it to the standard string to clamp. Functions that edit a
 * string change it in place and, apart from clear, also return a copy of the new contents.
 */
#include "wide_functions.hpp"

#include <cwctype>

#include "compiler/tables.hpp"
#include "library/string_ops.hpp"
#include "value/error.hpp"
#include "wide_ctype.hpp"

namespace tni_root_namespace::wchar {
using tn_unicode::classify;

// classify supplies the locale and turns the C library's nonzero int into true. The other tests
// work the same way, except isdigit, which compares codes itself.
bool isalnum(wchar_t c) { return classify(&iswalnum_l, c); }
bool isalpha(wchar_t c) { return classify(&iswalpha_l, c); }
bool islower(wchar_t c) { return classify(&iswlower_l, c); }
bool isupper(wchar_t c) { return classify(&iswupper_l, c); }
// Only the ten ASCII digits, in every locale.
bool isdigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool iscntrl(wchar_t c) { return classify(&iswcntrl_l, c); }
bool isgraph(wchar_t c) { return classify(&iswgraph_l, c); }
bool isspace(wchar_t c) { return classify(&iswspace_l, c); }
bool isblank(wchar_t c) { return classify(&iswblank_l, c); }
bool isprint(wchar_t c) { return classify(&iswprint_l, c); }
bool ispunct(wchar_t c) { return classify(&iswpunct_l, c); }
wchar_t tolower(wchar_t c) { return tn_unicode::to_lower(c); }
wchar_t toupper(wchar_t c) { return tn_unicode::to_upper(c); }

// The cast through signed char gives the same code whether plain char is signed or not: byte 0xE9
// becomes -23, not 233. assign and separates read a char by the same rule, so their results agree
// with this one.
wchar_t from_char(char c) { return static_cast<signed char>(c); }

// The low 32 bits of a number that is not negative.
wchar_t from_unicode(tn::numeric const& code) {
    // Only the low half survives the casts below: 4294967361, which is 2^32 + 65, gives 65, the
    // letter A.
    long long const value = code.to_integer();
    // Tested before the unsigned cast, which would turn -1 into 0xFFFFFFFF.
    if (value < 0) throw tn::lang_error("Out of range.");
    return static_cast<wchar_t>(static_cast<std::uint32_t>(value));
}

std::wstring to_wstring(wchar_t c) { return std::wstring(1, c); }
}  // namespace tni_root_namespace::wchar

namespace tni_root_namespace::wstring_type {
namespace {
// A negative number wraps to a huge unsigned one, -1 to npos itself. As a position it fails the
// range checks below; as a count it reaches to the end of the string.
std::size_t position(tn::numeric const& number) noexcept {
    return static_cast<std::size_t>(tn::saturating_integer(number));
}

// A position at most the length (an insertion at the end, an empty removal).
std::size_t checked_position(std::wstring const& s, tn::numeric const& pos) {
    std::size_t const at = position(pos);
    // The length itself passes: for "abc", 3 is accepted and 4 is refused.
    if (at > s.size()) tn_impl::text::throw_out_of_range();
    return at;
}

// A position of a character.
std::size_t character_position(std::wstring const& s, tn::numeric const& pos) {
    std::size_t const at = position(pos);
    // Here the length is refused as well, so an empty string has no valid position.
    if (at >= s.size()) tn_impl::text::throw_out_of_range();
    return at;
}

// Scripts see -1 for no match, a value no real position can have.
tn::numeric found(std::size_t at) {
    return at == std::wstring::npos ? tn::numeric(-1) : tn::numeric(static_cast<long long>(at));
}

// Maps one code to one code into a new string, so the length stays the same and the source is
// untouched.
template <typename Map>
std::wstring mapped(std::wstring const& s, Map map) {
    std::wstring out(s.size(), L'\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = map(s[i]);
    return out;
}

// Whether a separator element stands for the character: a char by its byte
// read as signed, a wide character by its code; nothing else ever does.
bool separates(tn_impl::any const& separator, wchar_t c) {
    if (separator.type() == typeid(char)) return c == static_cast<signed char>(separator.const_val<char>());
    if (separator.type() == typeid(wchar_t)) return c == separator.const_val<wchar_t>();
    return false;
}
}  // namespace

// operator[] does no range check of its own, so character_position has to come first.
wchar_t at(std::wstring const& s, tn::numeric const& pos) { return s[character_position(s, pos)]; }

std::wstring assign(std::wstring& s, tn::numeric const& pos, char c) {
    s[character_position(s, pos)] = static_cast<signed char>(c);
    return s;
}

// append returns a reference to s; the return by value copies it, so the caller gets a separate
// string.
std::wstring append(std::wstring& s, std::wstring const& t) { return s.append(t); }

std::wstring insert(std::wstring& s, tn::numeric const& pos, std::wstring const& t) {
    return s.insert(checked_position(s, pos), t);
}

// The count is clamped to what remains: erasing from 1 with count -1 leaves "a" of "abcd".
std::wstring erase(std::wstring& s, tn::numeric const& pos, tn::numeric const& count) {
    return s.erase(checked_position(s, pos), position(count));
}

// With a count of 0 this is an insertion, and at the length it appends.
std::wstring replace(std::wstring& s, tn::numeric const& pos, tn::numeric const& count, std::wstring const& t) {
    return s.replace(checked_position(s, pos), position(count), t);
}

std::wstring substr(std::wstring const& s, tn::numeric const& pos, tn::numeric const& count) {
    return s.substr(checked_position(s, pos), position(count));
}

// The start is not checked: one past the end finds nothing and gives -1 instead of an error.
tn::numeric find(std::wstring const& s, std::wstring const& t, tn::numeric const& pos) {
    return found(s.find(t, position(pos)));
}

// pos is the last place a match may start. In "abcabc", "bc" is found at 1 with pos 3, and at 4
// with pos -1.
tn::numeric rfind(std::wstring const& s, std::wstring const& t, tn::numeric const& pos) {
    return found(s.rfind(t, position(pos)));
}

// As for strings: a count at or above the length empties the string, a
// negative one is refused before anything changes.
std::wstring cut(std::wstring& s, tn::numeric const& count) {
    long long const wanted = tn::saturating_integer(count);
    if (wanted < 0) throw tn::lang_error("Out of range.");
    // Compared before subtracting, as the unsigned difference would wrap. "hello" cut by 2 leaves
    // "hel"; cut by 9 it is empty.
    s.resize(static_cast<unsigned long long>(wanted) >= s.size() ? 0 : s.size() - static_cast<std::size_t>(wanted));
    return s;
}

bool empty(std::wstring const& s) { return s.empty(); }
void clear(std::wstring& s) { s.clear(); }
tn::numeric size(std::wstring const& s) { return tn::numeric(static_cast<long long>(s.size())); }

std::wstring tolower(std::wstring const& s) { return mapped(s, &tn_unicode::to_lower); }
std::wstring toupper(std::wstring const& s) { return mapped(s, &tn_unicode::to_upper); }

// Parses the text after encoding it with the given set, whose handle must not be null.
tn::numeric to_number(std::wstring const& s, tn_unicode::charset_ptr const& set) {
    return tn::parse_number(set->wide2local(s));
}

// Runs of separators, and those at either end, give no empty pieces: "a,,b," split at a comma
// gives "a" and "b". With no separators a string that is not empty comes back whole.
tn_impl::array_type split(std::wstring const& s, tn_impl::array_type const& separators) {
    tn_impl::array_type pieces;
    std::wstring piece;
    for (wchar_t c : s) {
        bool separator = false;
        for (tn_impl::any const& element : separators) {
            if (separates(element, c)) {
                separator = true;
                break;
            }
        }
        if (!separator) {
            piece.push_back(c);
        } else if (!piece.empty()) {
            pieces.push_back(tn_impl::any(piece));
            piece.clear();
        }
    }
    // The last piece has no separator after it to store it in the loop.
    if (!piece.empty()) pieces.push_back(tn_impl::any(piece));
    return pieces;
}
}  // namespace tni_root_namespace::wstring_type

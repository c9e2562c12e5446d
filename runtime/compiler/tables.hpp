#pragma once
// The language's fixed vocabulary: operator and keyword codes, the tables
// that map source text to them, escape letters, operator characters and
// precedence levels. The tables are built once when the runtime loads and are
// only read afterwards, so every compiler shares them without locking.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "value/error.hpp"
#include "value/numeric.hpp"
#include "value/phmap.hpp"

namespace tn {
class token_base;

// Operator codes held by token_signal. The numbers are fixed: the scanner,
// the parser, the rewriter and the evaluator all dispatch on them.
enum class signal_types : std::int32_t {
    endline = 0,        // ";"
    add = 1,            // "+"
    add_assign = 2,     // "+="
    sub = 3,            // "-"
    sub_assign = 4,     // "-="
    mul = 5,            // "*"
    mul_assign = 6,     // "*="
    div = 7,            // "/"
    div_assign = 8,     // "/="
    mod = 9,            // "%"
    mod_assign = 10,    // "%="
    pow = 11,           // "^"
    pow_assign = 12,    // "^="
    comma = 13,         // ","
    dot = 14,           // "."
    less = 15,          // "<"
    greater = 16,       // ">"
    assign = 17,        // "="
    link_assign = 18,   // ":="
    equal = 19,         // "=="
    less_equal = 20,    // "<="
    greater_equal = 21, // ">="
    not_equal = 22,     // "!="
    logic_and = 23,     // "&&", "and"
    logic_or = 24,      // "||", "or"
    logic_not = 25,     // "!", "not"
    inc = 26,           // "++"
    dec = 27,           // "--"
    pair = 28,          // ":"
    choice = 29,        // "?"
    small_open = 30,    // "("
    small_close = 31,   // ")"
    middle_open = 32,   // "["
    middle_close = 33,  // "]"
    large_open = 34,    // "{"
    large_close = 35,   // "}"
    empty_small = 36,   // "()"
    empty_middle = 37,  // "[]"
    empty_large = 38,   // "{}"
    call = 39,          // function call, made by the parser
    access = 40,        // element access, made by the parser
    typeid_op = 41,     // "typeid"
    address = 42,       // "&"
    new_op = 43,        // "new"
    gcnew_op = 44,      // "gcnew"
    arrow = 45,         // "->"
    lambda = 46,        // lambda arrow, made by the parser
    deref = 47,         // prefix "*", made by the rewriter
    minus = 48,         // prefix "-", made by the rewriter
    vardef = 49,        // name being defined
    varchk = 50,        // variable being declared
    varprt = 51,        // loop variable
    vargs = 52,         // "..."
    bind = 53,          // structured binding, made by the rewriter
    error = 54,         // "|", ".." : refused
};

// Keyword codes held by token_action. "struct" and "class" share one code.
enum class action_types : std::int32_t {
    import_ = 0,
    as = 1,
    package = 2,
    using_ = 3,
    namespace_ = 4,
    struct_ = 5,
    extends = 6,
    block = 7,
    end = 8,
    var = 9,
    link = 10,
    constant = 11,
    do_ = 12,
    if_ = 13,
    else_ = 14,
    switch_ = 15,
    case_ = 16,
    default_ = 17,
    while_ = 18,
    loop = 19,
    until = 20,
    for_ = 21,
    foreach = 22,
    in = 23,
    break_ = 24,
    continue_ = 25,
    function = 26,
    override_ = 27,
    return_ = 28,
    try_ = 29,
    catch_ = 30,
    throw_ = 31,
};

// The text a signal token prints for its code; empty outside 0 to 54.
std::string_view signal_text(signal_types code) noexcept;

[[noreturn]] void throw_undefined_mapping();

// A read-only lookup table.
template <typename Key, typename Value>
class mapping {
public:
    mapping(std::initializer_list<std::pair<Key const, Value>> items) : mMap(items) {}

    // The value under the key; an absent key is a compile error.
    Value const& match(Key const& key) const {
        auto found = mMap.find(key);
        if (found == mMap.end()) throw_undefined_mapping();
        return found->second;
    }
    // The value under the key, or null.
    Value const* find(Key const& key) const noexcept {
        auto found = mMap.find(key);
        return found == mMap.end() ? nullptr : &found->second;
    }

private:
    std::map<Key, Value> mMap;
};

// The tables themselves. compiler_type derives from this, so they are read
// as compiler_type::signal_map and so on.
struct language_tables {
    // Operator source text -> code ("|" and ".." map to the refused code).
    static mapping<std::string, signal_types> const signal_map;
    // Keyword -> code; keywords are contextual, the grammar matcher reads this.
    static mapping<std::string, action_types> const action_map;
    // Reserved word -> a factory making the token that stands for it.
    static mapping<std::string, std::function<token_base*()>> const reserved_map;
    // Letter after a backslash in a literal -> the character it stands for.
    static mapping<char32_t, char32_t> const escape_map;
    // The characters that form operators.
    static phmap::flat_hash_set<char32_t> const signals;
    // Operator precedence; higher binds tighter.
    static mapping<signal_types, int> const signal_level_map;
    // The assignments: a chain of them groups to the right.
    static phmap::flat_hash_set<signal_types> const signal_left_associative;
};

// The number a literal denotes: an integer without ".", else a floating
// value; the longest valid prefix counts. A text that does not convert raises
// tn::lang_error "Wrong literal format.".
numeric parse_number(std::string const& text);
}  // namespace tn

/*
 * Holds the fixed tables that drive the scanner and the expression parser, with two helpers for
 * operator texts and number literals. The scanner finds operator characters through signals, cuts
 * their runs with signal_map, and looks up words in reserved_map and escapes in escape_map. The
 * parser then places the resulting operators in a tree by signal_level_map and
 * signal_left_associative. The tables depend on each other: a new operator may need an entry in
 * several of them.
 */
#include "compiler/tables.hpp"

#include <array>
#include <exception>

#include "compiler/token.hpp"
#include "value/callable.hpp"
#include "value/pointer.hpp"

namespace tn {
void throw_undefined_mapping() { throw compile_error("Undefined Mapping."); }

// The code's numeric value is the index, so the texts must stay in the order of the enumeration.
// Different codes can share a text, such as * at 5 and 47, so a text does not lead back to one
// code. A code past the end gives an empty view.
std::string_view signal_text(signal_types code) noexcept {
    static constexpr std::array<std::string_view, 55> texts = {
        "[endline]", "+",  "+=",     "-",        "-=",       "*",        "*=",      "/",        "/=",
        "%",         "%=", "^",      "^=",       ",",        ".",        "<",       ">",        "=",
        ":=",        "==", "<=",     ">=",       "!=",       "&&",       "||",      "!",        "++",
        "--",        ":",  "?",      "(",        ")",        "[",        "]",       "{",        "}",
        "()",        "[]", "{}",     "[call]",   "[access]", "typeid",   "&",       "new",      "gcnew",
        "->",        "[lambda]", "*", "-",       "[vardef]", "[varchk]", "[varprt]", "[vargs]", "=",
        "[error]",
    };
    auto index = static_cast<std::size_t>(code);
    return index < texts.size() ? texts[index] : std::string_view();
}

numeric parse_number(std::string const& text) {
    try {
        // A dot alone decides the type: 42 is read as a long long in base 10, 42.0 as a long
        // double. A whole number too large for long long, such as 99999999999999999999, is an
        // error and is not turned into a floating value.
        if (text.find('.') == std::string::npos) return numeric(std::stoll(text));
        return numeric(std::stold(text));
    } catch (std::exception const&) {
        throw lang_error("Wrong literal format.");
    }
}

// The tables are defined in the order in which they are built.

phmap::flat_hash_map<char, char> const token_value::escape_char = {
    {'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},  {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'},
    {'\v', 'v'}, {'\\', '\\'}, {'\'', '\''}, {'"', '"'}, {'?', '?'},
};

using S = signal_types;

// The entries for | and .. carry the error code but must stay: split_operators grows a piece by
// one character at a time and reaches || and ... only through them. A sign has one code wherever
// it stands, so the minus of -1 is also sub.
mapping<std::string, signal_types> const language_tables::signal_map = {
    {";", S::endline},        {"+", S::add},           {"+=", S::add_assign},      {"-", S::sub},
    {"-=", S::sub_assign},    {"*", S::mul},           {"*=", S::mul_assign},      {"/", S::div},
    {"/=", S::div_assign},    {"%", S::mod},           {"%=", S::mod_assign},      {"^", S::pow},
    {"^=", S::pow_assign},    {">", S::greater},       {"<", S::less},             {"=", S::assign},
    {":=", S::link_assign},   {"&", S::address},       {"|", S::error},            {"&&", S::logic_and},
    {"||", S::logic_or},      {"!", S::logic_not},     {"==", S::equal},           {"!=", S::not_equal},
    {">=", S::greater_equal}, {"<=", S::less_equal},   {"(", S::small_open},       {")", S::small_close},
    {"[", S::middle_open},    {"]", S::middle_close},  {"{", S::large_open},       {"}", S::large_close},
    {",", S::comma},          {".", S::dot},           {"()", S::empty_small},     {"[]", S::empty_middle},
    {"{}", S::empty_large},   {"++", S::inc},          {"--", S::dec},             {":", S::pair},
    {"?", S::choice},         {"->", S::arrow},        {"..", S::error},           {"...", S::vargs},
};

// The words struct and class give the same action, so later steps cannot tell them apart by it.
mapping<std::string, action_types> const language_tables::action_map = {
    {"import", action_types::import_},     {"as", action_types::as},
    {"package", action_types::package},    {"using", action_types::using_},
    {"namespace", action_types::namespace_}, {"struct", action_types::struct_},
    {"class", action_types::struct_},      {"extends", action_types::extends},
    {"block", action_types::block},        {"end", action_types::end},
    {"var", action_types::var},            {"link", action_types::link},
    {"constant", action_types::constant},  {"do", action_types::do_},
    {"if", action_types::if_},             {"else", action_types::else_},
    {"switch", action_types::switch_},     {"case", action_types::case_},
    {"default", action_types::default_},   {"while", action_types::while_},
    {"loop", action_types::loop},          {"until", action_types::until},
    {"for", action_types::for_},           {"foreach", action_types::foreach},
    {"in", action_types::in},              {"break", action_types::break_},
    {"continue", action_types::continue_}, {"function", action_types::function},
    {"override", action_types::override_}, {"return", action_types::return_},
    {"try", action_types::try_},           {"catch", action_types::catch_},
    {"throw", action_types::throw_},
};

namespace {
// A shared token would not do, because set_line_num writes the line number into the token itself.
std::function<token_base*()> make_signal(signal_types code) {
    return [code]() -> token_base* { return new token_signal(code); };
}
}  // namespace

// Each call makes a fresh token. The values are built directly, not through
// a compiler's constant pool; only null's value stays writable.
mapping<std::string, std::function<token_base*()>> const language_tables::reserved_map = {
    {"and", make_signal(S::logic_and)},
    {"or", make_signal(S::logic_or)},
    {"not", make_signal(S::logic_not)},
    {"typeid", make_signal(S::typeid_op)},
    {"new", make_signal(S::new_op)},
    {"gcnew", make_signal(S::gcnew_op)},
    {"local", [] { return static_cast<token_base*>(new token_value(
                       tn_impl::any::make_constant<constant_values>(constant_values::local))); }},
    {"global", [] { return static_cast<token_base*>(new token_value(
                        tn_impl::any::make_constant<constant_values>(constant_values::global))); }},
    {"null", [] { return static_cast<token_base*>(new token_value(tn_impl::any::make_protect<pointer>(null_pointer))); }},
    {"true", [] { return static_cast<token_base*>(new token_value(tn_impl::any::make_constant<bool>(true))); }},
    {"false", [] { return static_cast<token_base*>(new token_value(tn_impl::any::make_constant<bool>(false))); }},
};

// The key is the character after the backslash, the value the character it stands for: the digit 0
// gives the zero character.
mapping<char32_t, char32_t> const language_tables::escape_map = {
    {U'a', U'\a'},   {U'b', U'\b'}, {U'f', U'\f'}, {U'n', U'\n'}, {U'r', U'\r'},   {U't', U'\t'},
    {U'v', U'\v'},   {U'\\', U'\\'}, {U'\'', U'\''}, {U'"', U'"'}, {U'0', U'\0'},
};

// Each character here must also be a key of signal_map on its own, since split_operators starts
// every piece with a single character.
phmap::flat_hash_set<char32_t> const language_tables::signals = {
    U'+', U'-', U'*', U'/', U'%', U'^', U',', U'.', U'>', U'<', U'=', U'&',
    U'|', U'!', U'(', U')', U'[', U']', U'{', U'}', U':', U'?', U';',
};

// A higher level binds tighter. In a+b*c, * (11) does not climb past + (10) and takes only b; in
// a*b+c, + climbs past * and takes a*b as its left operand. Since % stands above *, a*b%c is
// a*(b%c). The markers at 20 bind to the name right after them, so in a declaration with = the
// marked name becomes the left side of the assignment.
mapping<signal_types, int> const language_tables::signal_level_map = {
    {S::comma, 0},
    {S::assign, 1},       {S::link_assign, 1}, {S::add_assign, 1},    {S::sub_assign, 1},
    {S::mul_assign, 1},   {S::div_assign, 1},  {S::mod_assign, 1},    {S::pow_assign, 1},
    {S::lambda, 2},
    {S::choice, 3},
    {S::pair, 4},
    {S::logic_or, 6},
    {S::logic_and, 7},
    {S::logic_not, 8},
    {S::less, 9},         {S::greater, 9},     {S::equal, 9},
    {S::less_equal, 9},   {S::greater_equal, 9}, {S::not_equal, 9},
    {S::add, 10},         {S::sub, 10},
    {S::mul, 11},         {S::div, 11},
    {S::mod, 12},         {S::pow, 12},
    {S::inc, 13},         {S::dec, 13},        {S::address, 13},
    {S::typeid_op, 14},   {S::new_op, 14},     {S::gcnew_op, 14},
    {S::dot, 15},         {S::arrow, 15},      {S::call, 15},
    {S::empty_middle, 15}, {S::access, 15},
    {S::vardef, 20},      {S::varchk, 20},     {S::varprt, 20},       {S::vargs, 20},
};

// Members of this set group to the right in build_tree, which stops climbing at an operator of
// equal level found here: a=b=c becomes a=(b=c). Operators outside it are climbed past, so a-b-c
// becomes (a-b)-c. The set holds all operators of level 1, so a chain that mixes = and += groups
// the same way throughout.
phmap::flat_hash_set<signal_types> const language_tables::signal_left_associative = {
    S::assign,     S::link_assign, S::add_assign, S::sub_assign,
    S::mul_assign, S::div_assign,  S::mod_assign, S::pow_assign,
};
}  // namespace tn

/*
 * Registers the functions of the character namespace, taking classification and case mapping from
 * the text helpers and adding two code conversions that undo each other over 0 to 255.
 */
#include "library/char_ext.hpp"

#include <cctype>

#include "library/extensions.hpp"
#include "library/string_ops.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"

namespace tn_impl::char_tn_ext {
// Going through unsigned char keeps the code in 0 to 255 even where char is signed: byte 0xE9
// gives 233, not -23.
tn::numeric to_ascii(char c) { return tn::numeric(static_cast<unsigned char>(c)); }

char from_ascii(tn::numeric const& code) {
    // The unsigned cast lets one comparison reject both ends: -1 becomes 18446744073709551615 and
    // fails the test just as 256 does.
    auto const value = static_cast<unsigned long long>(code.to_integer());
    if (value > 255) throw tn::lang_error("Out of range.");
    return static_cast<char>(value);
}

void init() {
    using kind = tn::callable::types;
    add_native(char_ext, "isalnum", &text::in_class<::isalnum>, kind::request_fold);
    add_native(char_ext, "isalpha", &text::in_class<::isalpha>, kind::request_fold);
    add_native(char_ext, "islower", &text::in_class<::islower>, kind::request_fold);
    add_native(char_ext, "isupper", &text::in_class<::isupper>, kind::request_fold);
    add_native(char_ext, "isdigit", &text::in_class<::isdigit>, kind::request_fold);
    add_native(char_ext, "iscntrl", &text::in_class<::iscntrl>, kind::request_fold);
    add_native(char_ext, "isgraph", &text::in_class<::isgraph>, kind::request_fold);
    add_native(char_ext, "isspace", &text::in_class<::isspace>, kind::request_fold);
    add_native(char_ext, "isblank", &text::in_class<::isblank>, kind::request_fold);
    add_native(char_ext, "isprint", &text::in_class<::isprint>, kind::request_fold);
    add_native(char_ext, "ispunct", &text::in_class<::ispunct>, kind::request_fold);
    // The cast fixes the char(char) signature, which selects that overload when the address is
    // taken.
    add_native(char_ext, "tolower", static_cast<char (*)(char)>(&text::to_lower), kind::request_fold);
    add_native(char_ext, "toupper", static_cast<char (*)(char)>(&text::to_upper), kind::request_fold);
    add_native(char_ext, "to_ascii", &to_ascii, kind::request_fold);
    add_native(char_ext, "from_ascii", &from_ascii, kind::request_fold);
}
}  // namespace tn_impl::char_tn_ext

#pragma once
// Classification and case mapping of wide characters in the "C" locale,
// whatever locale the process has set: codes up to 0x7F by the default
// table, others by the C library's wide functions.
#include <cwctype>

namespace tn_unicode {
using wide_class = int (*)(wint_t, locale_t);

bool classify(wide_class test, wchar_t c) noexcept;
wchar_t to_lower(wchar_t c) noexcept;
wchar_t to_upper(wchar_t c) noexcept;
// A letter or a digit of the default table, or "_".
bool is_word(wchar_t c) noexcept;
}  // namespace tn_unicode

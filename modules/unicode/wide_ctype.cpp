#include "wide_ctype.hpp"

#include <clocale>

namespace tn_unicode {
namespace {
locale_t c_locale() noexcept {
    static locale_t const locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}
// wint_t is unsigned: a negative code is a large one and belongs to no class.
wint_t as_wint(wchar_t c) noexcept { return static_cast<wint_t>(static_cast<unsigned int>(c)); }
}  // namespace

bool classify(wide_class test, wchar_t c) noexcept { return test(as_wint(c), c_locale()) != 0; }
wchar_t to_lower(wchar_t c) noexcept { return static_cast<wchar_t>(towlower_l(as_wint(c), c_locale())); }
wchar_t to_upper(wchar_t c) noexcept { return static_cast<wchar_t>(towupper_l(as_wint(c), c_locale())); }
bool is_word(wchar_t c) noexcept { return c == L'_' || classify(&iswalnum_l, c); }
}  // namespace tn_unicode

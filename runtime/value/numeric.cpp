#include "value/numeric.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
using uint_type = unsigned long long;
constexpr numeric::float_type kTwo63 = 9223372036854775808.0L;
}  // namespace

numeric::int_type float_to_integer(numeric::float_type value) {
    // Finite and within [-2^63, 2^63) after truncation.
    if (!(value > -kTwo63 - 1) || !(value < kTwo63)) throw qel::error("E000M");
    return static_cast<numeric::int_type>(value);
}

numeric::int_type saturating_integer(numeric const& value) noexcept {
    if (value.is_integer()) return value.raw_integer();
    numeric::float_type const f = value.as_float();
    if (f != f) return 0;
    if (!(f < kTwo63)) return std::numeric_limits<numeric::int_type>::max();
    if (!(f > -kTwo63 - 1)) return std::numeric_limits<numeric::int_type>::min();
    return static_cast<numeric::int_type>(f);
}

double nearest_double(numeric::float_type value) noexcept {
    double const narrowed = static_cast<double>(value);
    // Beyond the double's range the narrowed value is already the infinity.
    if (!std::isfinite(narrowed) || narrowed == value) return narrowed;
    // Every decimal that reads back as the value lies within half a long
    // double's step of it, so on the value's side of any point halfway
    // between two doubles, unless the value is that point itself: only then
    // does narrowing break a tie that the decimal does not have.
    double const neighbour = std::nextafter(narrowed, value > narrowed ? HUGE_VAL : -HUGE_VAL);
    if ((static_cast<numeric::float_type>(narrowed) + neighbour) / 2 != value) return narrowed;
    char text[64];
    char const* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    // A decimal of up to 19 significant digits comes back from the long
    // double it was read as as its shortest decimal, on its side of the
    // halfway point. A real whose shortest decimal is longer stands for no
    // such decimal but for itself (2^70 + 2^17, the sum of two reals): it is
    // the halfway point, and goes to the even double as narrowing does.
    constexpr long held_digits = 19;
    char const* const exponent = std::find(static_cast<char const*>(text), end, 'e');
    if (std::count_if(static_cast<char const*>(text), exponent, [](char c) { return c >= '0' && c <= '9'; }) > held_digits) return narrowed;
    double nearest = narrowed;
    std::from_chars(text, end, nearest, std::chars_format::scientific);
    return nearest;
}

numeric::int_type numeric::to_integer() const { return is_integer() ? int_value() : float_to_integer(float_value()); }

std::string numeric::to_string() const {
    if (is_integer()) return std::to_string(int_value());
    std::stringstream stream;
    stream.precision(current_process->output_precision);
    stream << float_value();
    std::string word;
    stream >> word;
    return word;
}

// A floating value that is not an integer hashes by its representation: the
// bit pattern of a 64-bit double, or in the 80-bit x87 format the 64-bit
// significand XOR the 16-bit sign-and-exponent field (the library's own long
// double hash differs).
static std::size_t float_bits_hash(numeric::float_type value) noexcept {
    if constexpr (LDBL_MANT_DIG == 64) {
        std::uint64_t significand;
        std::uint16_t sign_exponent;
        std::memcpy(&significand, &value, sizeof significand);
        std::memcpy(&sign_exponent, reinterpret_cast<unsigned char const*>(&value) + 8, sizeof sign_exponent);
        return significand ^ sign_exponent;
    } else if constexpr (sizeof(numeric::float_type) == sizeof(std::uint64_t)) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else {
        return std::hash<numeric::float_type>()(value);
    }
}

std::size_t numeric::hash() const noexcept {
    if (is_integer()) return static_cast<std::size_t>(int_value());
    // A value equal to an integer hashes as that integer (0.0 and -0.0 as 0),
    // so that equal numbers are one key.
    float_type const value = float_value();
    if (value >= -kTwo63 && value < kTwo63) {
        int_type const whole = static_cast<int_type>(value);
        if (static_cast<float_type>(whole) == value) return static_cast<std::size_t>(whole);
    }
    return float_bits_hash(value);
}

numeric operator/(numeric const& a, numeric const& b) noexcept {
    if (a.is_integer() && b.is_integer()) {
        numeric::int_type const x = a.int_value(), y = b.int_value();
        if (y != 0 && !(y == -1 && x == INT64_MIN) && x % y == 0) return numeric(x / y);
    }
    return numeric(a.as_float() / b.as_float());
}

numeric operator%(numeric const& a, numeric const& b) noexcept { return numeric(std::fmod(a.as_float(), b.as_float())); }

numeric pow(numeric const& a, numeric const& b) noexcept { return numeric(std::pow(a.as_float(), b.as_float())); }

numeric numeric::operator-() const noexcept {
    if (is_integer()) return numeric(static_cast<int_type>(uint_type(0) - uint_type(int_value())));
    return numeric(-float_value());
}
}  // namespace tn

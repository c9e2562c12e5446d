#pragma once
// The script number: a 64-bit integer or a long double, with a flag that says
// which. Integer arithmetic stays integer where the language says so.
#include <cstdint>
#include <string>
#include <type_traits>

namespace tn {
class numeric {
public:
    using int_type = long long;
    using float_type = long double;

    constexpr numeric() noexcept : mInt(0), mIsInt(true) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    constexpr numeric(T value) noexcept : mInt(static_cast<int_type>(value)), mIsInt(true) {}
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    constexpr numeric(T value) noexcept : mFloat(static_cast<float_type>(value)), mIsInt(false) {}

    constexpr bool is_integer() const noexcept { return mIsInt; }
    constexpr bool is_float() const noexcept { return !mIsInt; }
    // The integer as stored; only meaningful when is_integer().
    constexpr int_type raw_integer() const noexcept { return mInt; }
    // The value as a floating number, converting an integer.
    constexpr float_type as_float() const noexcept { return mIsInt ? static_cast<float_type>(mInt) : mFloat; }

    // The value as an integer: integers as they are, floating values truncated
    // toward zero. NaN, infinities and values outside the 64-bit range have no
    // integer form and raise qel::error "E000M".
    int_type to_integer() const;
    // Converts in place to the integer form (truncating) or to the floating form.
    void to_integer_form() { *this = numeric(to_integer()); }
    void to_float_form() noexcept { *this = numeric(as_float()); }

    std::string to_string() const;
    std::size_t hash() const noexcept;

    friend numeric operator+(numeric const& a, numeric const& b) noexcept;
    friend numeric operator-(numeric const& a, numeric const& b) noexcept;
    friend numeric operator*(numeric const& a, numeric const& b) noexcept;
    // Two integers give an integer only when the division is exact; a zero
    // divisor and INT64_MIN / -1 follow the floating rule.
    friend numeric operator/(numeric const& a, numeric const& b) noexcept;
    // Floating remainder, always floating.
    friend numeric operator%(numeric const& a, numeric const& b) noexcept;
    numeric operator-() const noexcept;
    // Power, always floating.
    friend numeric pow(numeric const& a, numeric const& b) noexcept;

    friend bool operator==(numeric const& a, numeric const& b) noexcept;
    friend bool operator!=(numeric const& a, numeric const& b) noexcept { return !(a == b); }
    friend bool operator<(numeric const& a, numeric const& b) noexcept;
    friend bool operator>(numeric const& a, numeric const& b) noexcept { return b < a; }
    friend bool operator<=(numeric const& a, numeric const& b) noexcept;
    friend bool operator>=(numeric const& a, numeric const& b) noexcept { return b <= a; }

private:
    union {
        int_type mInt;
        float_type mFloat;
    };
    bool mIsInt;
};

// Converts a floating value to a 64-bit integer, truncating toward zero;
// raises qel::error "E000M" when it has no integer form.
numeric::int_type float_to_integer(numeric::float_type value);

// The position rule of the regex and wide-string members: integers as they
// are, floating values truncated toward zero and clamped to the 64-bit range,
// NaN as 0. Never raises.
numeric::int_type saturating_integer(numeric const& value) noexcept;
}  // namespace tn

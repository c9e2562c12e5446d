#pragma once
// The script number: a 64-bit integer or a long double, with a flag that says
// which. Integer arithmetic stays integer where the language says so.
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace tn {
class numeric {
public:
    using int_type = long long;
    using float_type = long double;

    constexpr numeric() noexcept : mBytes{}, mIsInt(true) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    numeric(T value) noexcept : mIsInt(true) {
        set_int(static_cast<int_type>(value));
    }
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    numeric(T value) noexcept : mIsInt(false) {
        set_float(static_cast<float_type>(value));
    }

    bool is_integer() const noexcept { return mIsInt; }
    bool is_float() const noexcept { return !mIsInt; }
    // The integer as stored; only meaningful when is_integer().
    int_type raw_integer() const noexcept { return int_value(); }
    // The value as a floating number, converting an integer.
    float_type as_float() const noexcept { return mIsInt ? static_cast<float_type>(int_value()) : float_value(); }

    // The value as an integer: integers as they are, floating values truncated
    // toward zero. NaN, infinities and values outside the 64-bit range have no
    // integer form and raise qel::error "E000M".
    int_type to_integer() const;
    // Converts in place to the integer form (truncating) or to the floating form.
    void to_integer_form() { *this = numeric(to_integer()); }
    void to_float_form() noexcept { *this = numeric(as_float()); }

    std::string to_string() const;
    std::size_t hash() const noexcept;

    // Integers wrap; the commonest operators are inline.
    friend numeric operator+(numeric const& a, numeric const& b) noexcept {
        if (a.mIsInt && b.mIsInt) return numeric(static_cast<int_type>(wrap(a.int_value()) + wrap(b.int_value())));
        return numeric(a.as_float() + b.as_float());
    }
    friend numeric operator-(numeric const& a, numeric const& b) noexcept {
        if (a.mIsInt && b.mIsInt) return numeric(static_cast<int_type>(wrap(a.int_value()) - wrap(b.int_value())));
        return numeric(a.as_float() - b.as_float());
    }
    friend numeric operator*(numeric const& a, numeric const& b) noexcept {
        if (a.mIsInt && b.mIsInt) return numeric(static_cast<int_type>(wrap(a.int_value()) * wrap(b.int_value())));
        return numeric(a.as_float() * b.as_float());
    }
    // Two integers give an integer only when the division is exact; a zero
    // divisor and INT64_MIN / -1 follow the floating rule.
    friend numeric operator/(numeric const& a, numeric const& b) noexcept;
    // Floating remainder, always floating.
    friend numeric operator%(numeric const& a, numeric const& b) noexcept;
    numeric operator-() const noexcept;
    // Power, always floating.
    friend numeric pow(numeric const& a, numeric const& b) noexcept;

    friend bool operator==(numeric const& a, numeric const& b) noexcept {
        if (a.mIsInt && b.mIsInt) return a.int_value() == b.int_value();
        return a.as_float() == b.as_float();
    }
    friend bool operator!=(numeric const& a, numeric const& b) noexcept { return !(a == b); }
    friend bool operator<(numeric const& a, numeric const& b) noexcept {
        if (a.mIsInt && b.mIsInt) return a.int_value() < b.int_value();
        return a.as_float() < b.as_float();
    }
    friend bool operator>(numeric const& a, numeric const& b) noexcept { return b < a; }
    friend bool operator<=(numeric const& a, numeric const& b) noexcept {
        if (a.mIsInt && b.mIsInt) return a.int_value() <= b.int_value();
        return a.as_float() <= b.as_float();
    }
    friend bool operator>=(numeric const& a, numeric const& b) noexcept { return b <= a; }

private:
    // The bytes that carry a floating value: ten in the x87 format, whose
    // long double has six more of padding.
    static constexpr std::size_t float_bytes = LDBL_MANT_DIG == 64 ? 10 : sizeof(float_type);
    static_assert(float_bytes >= sizeof(int_type) && float_bytes <= sizeof(float_type));

    static unsigned long long wrap(int_type value) noexcept { return static_cast<unsigned long long>(value); }
    int_type int_value() const noexcept {
        int_type value;
        std::memcpy(&value, mBytes, sizeof value);
        return value;
    }
    float_type float_value() const noexcept {
        float_type value;
        std::memcpy(&value, mBytes, float_bytes);
        return value;
    }
    void set_int(int_type value) noexcept { std::memcpy(mBytes, &value, sizeof value); }
    void set_float(float_type value) noexcept { std::memcpy(mBytes, &value, float_bytes); }

    // The integer or the floating value, unaligned: a number takes 11 bytes
    // and packs tightly into the holder of a script value.
    unsigned char mBytes[float_bytes];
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

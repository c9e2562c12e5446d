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

    constexpr numeric() noexcept : mBytes{} { mBytes[flag_at] = 1; }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    numeric(T value) noexcept {
        set_int(static_cast<int_type>(value));
    }
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    numeric(T value) noexcept {
        set_float(static_cast<float_type>(value));
    }

    bool is_integer() const noexcept { return mBytes[flag_at] != 0; }
    bool is_float() const noexcept { return mBytes[flag_at] == 0; }
    // The integer as stored; only meaningful when is_integer().
    int_type raw_integer() const noexcept { return int_value(); }
    // The value as a floating number, converting an integer.
    float_type as_float() const noexcept { return is_integer() ? static_cast<float_type>(int_value()) : float_value(); }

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
        if (a.is_integer() && b.is_integer()) return numeric(static_cast<int_type>(wrap(a.int_value()) + wrap(b.int_value())));
        return numeric(a.as_float() + b.as_float());
    }
    friend numeric operator-(numeric const& a, numeric const& b) noexcept {
        if (a.is_integer() && b.is_integer()) return numeric(static_cast<int_type>(wrap(a.int_value()) - wrap(b.int_value())));
        return numeric(a.as_float() - b.as_float());
    }
    friend numeric operator*(numeric const& a, numeric const& b) noexcept {
        if (a.is_integer() && b.is_integer()) return numeric(static_cast<int_type>(wrap(a.int_value()) * wrap(b.int_value())));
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
        if (a.is_integer() && b.is_integer()) return a.int_value() == b.int_value();
        return a.as_float() == b.as_float();
    }
    friend bool operator!=(numeric const& a, numeric const& b) noexcept { return !(a == b); }
    friend bool operator<(numeric const& a, numeric const& b) noexcept {
        if (a.is_integer() && b.is_integer()) return a.int_value() < b.int_value();
        return a.as_float() < b.as_float();
    }
    friend bool operator>(numeric const& a, numeric const& b) noexcept { return b < a; }
    friend bool operator<=(numeric const& a, numeric const& b) noexcept {
        if (a.is_integer() && b.is_integer()) return a.int_value() <= b.int_value();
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
    // Each writes the whole number: the first eight bytes, then the rest in
    // one move.
    void set_int(int_type value) noexcept {
        unsigned char rest[size - sizeof value] = {};
        rest[flag_at - sizeof value] = 1;
        std::memcpy(mBytes, &value, sizeof value);
        std::memcpy(mBytes + sizeof value, rest, sizeof rest);
    }
    void set_float(float_type value) noexcept {
        unsigned char rest[size - sizeof(int_type)] = {};
        std::memcpy(rest, reinterpret_cast<unsigned char const*>(&value) + sizeof(int_type),
                    float_bytes - sizeof(int_type));
        std::memcpy(mBytes, &value, sizeof(int_type));
        std::memcpy(mBytes + sizeof(int_type), rest, sizeof rest);
    }

    // The integer or the floating value, unaligned, then the integer flag: a
    // number takes 12 bytes and packs tightly into the holder of a script
    // value. The last byte is unused. Written and copied as 8 and 4 bytes, a
    // number is read back at once; 11 bytes would be copied by overlapping
    // moves, after which every read of the integer waits for both.
    static constexpr std::size_t flag_at = float_bytes;
    static constexpr std::size_t size = (float_bytes + 1 + 3) / 4 * 4;
    unsigned char mBytes[size];
};

// Converts a floating value to a 64-bit integer, truncating toward zero;
// raises qel::error "E000M" when it has no integer form.
numeric::int_type float_to_integer(numeric::float_type value);

// The double nearest the decimal that a floating value stands for: the
// shortest decimal that reads back as the value, read as a double, when it
// has up to 19 significant digits. Narrowing the long double itself rounds
// twice, and can land on the other side of a double's rounding boundary than
// the decimal does (1e126 would become 1.0000000000000001e+126). A value
// whose shortest decimal is longer stands for itself: one exactly halfway
// between two doubles goes to the even one.
double nearest_double(numeric::float_type value) noexcept;

// The position rule of the regex and wide-string members: integers as they
// are, floating values truncated toward zero and clamped to the 64-bit range,
// NaN as 0. Never raises.
numeric::int_type saturating_integer(numeric const& value) noexcept;
}  // namespace tn

/*
 * Implements the math members on top of the standard library and the shared random engine, and
 * enters them into the math namespace. Elementary functions convert their argument to the floating
 * type, so they raise no error of their own for arguments outside a function's domain and pass on
 * the NaN or infinity the standard function gives. Minimum, maximum and random integers work on
 * whole 64-bit integers, without a detour through floating values. init() fills the constants and
 * the functions.
 */
#include "library/math_ext.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "library/extensions.hpp"
#include "library/library_ext.hpp"
#include "library/random_engine.hpp"

namespace tn_impl::math_tn_ext {
namespace {
using real = tn::numeric::float_type;
using limits = std::numeric_limits<real>;

// A function of the floating type as a member: an integer argument is
// converted first, the result is always floating.
template <real (*F)(real)>
tn::numeric unary(tn::numeric const& x) {
    return tn::numeric(F(x.as_float()));
}

// One plain function per operation gives unary() an unambiguous address; the standard functions
// are overloaded, and portable code does not take their addresses.
real abs_of(real x) { return std::fabs(x); }
real ln_of(real x) { return std::log(x); }
real log10_of(real x) { return std::log10(x); }
real sin_of(real x) { return std::sin(x); }
real cos_of(real x) { return std::cos(x); }
real tan_of(real x) { return std::tan(x); }
real asin_of(real x) { return std::asin(x); }
real acos_of(real x) { return std::acos(x); }
real atan_of(real x) { return std::atan(x); }
real sqrt_of(real x) { return std::sqrt(x); }

// Change of base, with the base first: log(2, 8) is ln 8 / ln 2, which is 3 up to rounding. A base
// of 1 divides by zero.
tn::numeric log(tn::numeric const& base, tn::numeric const& x) {
    return tn::numeric(std::log(x.as_float()) / std::log(base.as_float()));
}

// The n-th root as a power: root(27, 3) is 27 to the power 1/3, about 3. A negative x with n = 3
// gives NaN, because pow() defines no fractional power of a negative number.
tn::numeric root(tn::numeric const& x, tn::numeric const& n) {
    return tn::numeric(std::pow(x.as_float(), 1 / n.as_float()));
}

tn::numeric pow(tn::numeric const& x, tn::numeric const& y) { return tn::numeric(std::pow(x.as_float(), y.as_float())); }

// The significant bits of a draw that one part of a candidate keeps.
std::uint64_t low_bits(std::uint32_t draw, unsigned bits) {
    // Shifting a 32-bit value by 32 is undefined, so a full-width part skips the mask. For 5 bits
    // the mask is 31.
    return bits >= 32 ? draw : draw & ((std::uint32_t(1) << bits) - 1);
}
}  // namespace

tn::numeric _min(tn::numeric const& a, tn::numeric const& b) {
    // Comparing the raw integers keeps large neighbours apart that a conversion to floating could
    // round together.
    if (a.is_integer() && b.is_integer()) return b.raw_integer() < a.raw_integer() ? b : a;
    real const x = a.as_float(), y = b.as_float();
    return tn::numeric(y < x ? y : x);
}

tn::numeric _max(tn::numeric const& a, tn::numeric const& b) {
    if (a.is_integer() && b.is_integer()) return a.raw_integer() < b.raw_integer() ? b : a;
    real const x = a.as_float(), y = b.as_float();
    return tn::numeric(x < y ? y : x);
}

tn::numeric rand(tn::numeric const& a, tn::numeric const& b) {
    real const low = a.as_float();
    real const span = b.as_float() - low;
    real const unit = qel::random::random_engine.with_draws([](auto draw) {
        // The first draw supplies the low 32 bits and the second the high 32. With r1 = 0 and r2 =
        // 2^31 the unit is 2^63 / 2^64 = 0.5, which between 10 and 20 gives 15.
        real const r1 = draw();
        real const r2 = draw();
        return std::fma(r2, 0x1p32L, r1) * 0x1p-64L;
    });
    return tn::numeric(std::fma(span, unit, low));
}

tn::numeric randint(tn::numeric const& a, tn::numeric const& b) {
    long long low = a.to_integer();
    long long high = b.to_integer();
    // Equal bounds return without using up a draw.
    if (low == high) return tn::numeric(low);
    if (high < low) std::swap(low, high);
    // Unsigned subtraction cannot overflow: -2 to 3 gives 6. The full span of 2^64 values wraps to
    // 0, which the lambda handles on its own.
    std::uint64_t const range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    std::uint64_t const offset = qel::random::random_engine.with_draws([range](auto draw) -> std::uint64_t {
        if (range == 0) {  // the whole 64-bit range
            std::uint64_t const r1 = draw();
            return (r1 << 32) + draw();
        }
        // The bits of range - 1, in parts of at most 32 bits each.
        unsigned const width = static_cast<unsigned>(std::bit_width(range - 1));
        // The width is split as evenly as possible, the smaller parts first: 33 bits make 2 parts,
        // of 16 and 17 bits. The range is at least 2 here, so neither width nor parts is zero.
        unsigned const parts = (width + 31) / 32;
        unsigned const small = width / parts;
        unsigned const small_parts = parts - width % parts;
        // Candidates outside the range are drawn again, since folding them back by a remainder
        // would favour some values. For a range of 6 the width is 3, so 6 and 7 are rejected. More
        // than half of the candidates always fit.
        for (;;) {
            std::uint64_t candidate = 0;
            for (unsigned part = 0; part < parts; ++part) {
                unsigned const bits = part < small_parts ? small : small + 1;
                candidate = (candidate << bits) + low_bits(draw(), bits);
            }
            if (candidate < range) return candidate;
        }
    });
    // The sum is taken modulo 2^64 and then read as signed, so a negative low bound works: -2 with
    // offset 5 gives 3.
    return tn::numeric(static_cast<long long>(static_cast<std::uint64_t>(low) + offset));
}

void init() {
    // For a floating type, limits::min() is the smallest positive normal value, not the most
    // negative one.
    add_constant(math_const_ext, "max", tn::numeric(limits::max()));
    add_constant(math_const_ext, "min", tn::numeric(limits::min()));
    add_constant(math_const_ext, "integer_max", tn::numeric(std::numeric_limits<long long>::max()));
    add_constant(math_const_ext, "integer_min", tn::numeric(std::numeric_limits<long long>::min()));
    add_constant(math_const_ext, "float_max", tn::numeric(limits::max()));
    add_constant(math_const_ext, "float_min", tn::numeric(limits::min()));
    add_constant(math_const_ext, "inf", tn::numeric(limits::infinity()));
    add_constant(math_const_ext, "nan", tn::numeric(limits::quiet_NaN()));
    add_constant(math_const_ext, "pi", tn::numeric(2 * std::asin(real(1))));
    add_constant(math_const_ext, "e", tn::numeric(std::numbers::e_v<real>));

    using kind = tn::callable::types;
    add_namespace(math_ext, "constants", math_const_ext);
    add_native(math_ext, "abs", &unary<abs_of>, kind::request_fold);
    add_native(math_ext, "ln", &unary<ln_of>, kind::request_fold);
    add_native(math_ext, "log10", &unary<log10_of>, kind::request_fold);
    add_native(math_ext, "log", &log, kind::request_fold);
    add_native(math_ext, "sin", &unary<sin_of>, kind::request_fold);
    add_native(math_ext, "cos", &unary<cos_of>, kind::request_fold);
    add_native(math_ext, "tan", &unary<tan_of>, kind::request_fold);
    add_native(math_ext, "asin", &unary<asin_of>, kind::request_fold);
    add_native(math_ext, "acos", &unary<acos_of>, kind::request_fold);
    add_native(math_ext, "atan", &unary<atan_of>, kind::request_fold);
    add_native(math_ext, "sqrt", &unary<sqrt_of>, kind::request_fold);
    add_native(math_ext, "root", &root, kind::request_fold);
    add_native(math_ext, "pow", &pow, kind::request_fold);
    add_native(math_ext, "min", &_min, kind::request_fold);
    add_native(math_ext, "max", &_max, kind::request_fold);
    // The two random functions are the only ones here whose result can differ for equal arguments,
    // and the only ones registered as normal.
    add_native(math_ext, "rand", &rand, kind::normal);
    add_native(math_ext, "randint", &randint, kind::normal);
}
}  // namespace tn_impl::math_tn_ext

// Number conversion, result wrapping and exception routing of a native call.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/register.hpp"
#include "binding_test_support.hpp"
#include "value/value.hpp"

namespace binding_test {
namespace {
using kind = tn::callable::types;
using tn::numeric;
using tn_impl::make_native;
using tn_impl::make_numeric_native;

// Wraps small C++ lambdas with make_native or make_numeric_native and calls them as script
// callables, to pin down what happens around a native call. On the way in, numbers are converted
// to the parameter's type or refused; on the way out, the C++ result becomes an any. Exceptions go
// to the callbacks held in tn::current_process, which either rethrow, as by default, or return and
// leave the call with a null result. The throwers table feeds both of those cases, so the two
// tests expect the same error texts.
TEST(CallFrame, NumericParametersConvert) {
    // Each lambda returns its parameter as text, so the table compares exactly what the native
    // side received.
    any const as_int = make_numeric_native([](int v) { return std::to_string(v); }, kind::normal);
    any const as_unsigned = make_numeric_native([](unsigned int v) { return std::to_string(v); }, kind::normal);
    any const as_long = make_numeric_native([](long v) { return std::to_string(v); }, kind::normal);
    any const as_double = make_numeric_native([](double v) { return std::to_string(v); }, kind::normal);
    // Equal to 2^32 + 1, so its low 32 bits are 1: the 32-bit parameters below receive 1 while
    // long keeps the whole value.
    numeric const two_32_plus_1 = numeric(4294967297LL);
    struct Case {
        // A reference to one of the bindings above, which must therefore outlive the table.
        any const& binding;
        any argument;
        std::string received;
    };
    // Fractions are cut toward zero (3.9 gives 3, -3.9 gives -3). A negative number wraps for
    // unsigned int, so -1 becomes 2^32 - 1 = 4294967295. For double, 2^53 + 1 has no exact form
    // and arrives as 2^53.
    Case cases[] = {
        {as_int, any(numeric(3.9)), "3"},
        {as_int, any(numeric(-3.9)), "-3"},
        {as_int, any(numeric(-1)), "-1"},
        {as_int, any(two_32_plus_1), "1"},
        {as_int, any(7), "7"},  // a native int passes unchanged
        {as_unsigned, any(numeric(3.9)), "3"},
        {as_unsigned, any(numeric(-1)), "4294967295"},
        {as_unsigned, any(two_32_plus_1), "1"},
        {as_unsigned, any(5u), "5"},
        {as_long, any(numeric(-1099511627776.75L)), "-1099511627776"},
        {as_long, any(two_32_plus_1), "4294967297"},
        {as_double, any(numeric(9007199254740993LL)), std::to_string(9007199254740992.0)},
        {as_double, any(numeric(0.25)), std::to_string(0.25)},
    };
    for (Case& c : cases) {
        std::vector<any> args{c.argument};
        EXPECT_EQ(call(c.binding, args).const_val<std::string>(), c.received) << c.argument.to_string();
    }
}

TEST(CallFrame, RealWithoutIntegerFormIsRefused) {
    // The bodies are empty, so an error can only come from converting the argument.
    any const as_int = make_numeric_native([](int) {}, kind::normal);
    any const as_unsigned = make_numeric_native([](unsigned int) {}, kind::normal);
    any const as_long = make_numeric_native([](long) {}, kind::normal);
    // 1e19 is finite but above the signed 64-bit maximum of about 9.22e18, so it is refused like
    // NaN and infinity rather than wrapped.
    long double const values[] = {std::numeric_limits<long double>::quiet_NaN(),
                                  std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity(), 1e19L, -1e19L};
    for (any const* binding : {&as_int, &as_unsigned, &as_long}) {
        for (long double v : values) {
            EXPECT_EQ(error_text([&] { call(*binding, {any(numeric(v))}); }), code_text("E000M")) << v;
        }
    }
}

TEST(CallFrame, ResultsBecomeValues) {
    numeric shared_number(1);
    // Protected and also held by the container, so it stands for a value that a call must hand
    // back without altering it.
    any element = any::make_protect<std::string>("kept");
    std::vector<any> container{element};
    struct Case {
        char const* label;
        any binding;
        std::string type_name;
        std::string text;
    };
    // With make_native a plain int stays "int", while make_numeric_native turns the same -5 into
    // tn::numeric. A function without a result yields a null tn::pointer.
    Case cases[] = {
        {"no result", make_native([] {}, kind::normal), demangled(typeid(tn::pointer)), "null"},
        {"string", make_native([] { return std::string("fresh"); }, kind::normal), "tn::string", "fresh"},
        {"boolean", make_native([] { return true; }, kind::normal), "tn::boolean", "true"},
        {"plain int", make_native([] { return -5; }, kind::normal), "int", "-5"},
        {"plain unsigned long", make_native([] { return 7ul; }, kind::normal), "unsigned long", "7"},
        {"numeric int", make_numeric_native([] { return -5; }, kind::normal), "tn::numeric", "-5"},
        {"numeric unsigned int", make_numeric_native([] { return 4294967295u; }, kind::normal), "tn::numeric",
         "4294967295"},
        {"numeric unsigned long", make_numeric_native([] { return 1ul << 40; }, kind::normal), "tn::numeric",
         "1099511627776"},
        {"numeric double", make_numeric_native([] { return 0.5; }, kind::normal), "tn::numeric", "0.5"},
        {"numeric by mutable reference",
         make_native([&shared_number]() -> numeric& { return shared_number; }, kind::normal), "tn::numeric", "1"},
    };
    for (Case& c : cases) {
        any result = call(c.binding, {});
        EXPECT_EQ(result.get_type_name(), c.type_name) << c.label;
        EXPECT_EQ(result.to_string(), c.text) << c.label;
        // A fresh result leaves the call as an ordinary movable temporary.
        EXPECT_EQ(result.protect_level(), 0) << c.label;
        EXPECT_TRUE(result.is_rvalue()) << c.label;
    }

    // A count beyond the signed range keeps its magnitude.
    any huge = call(make_numeric_native([] { return ~0ul; }, kind::normal), {});
    // ~0ul is 2^64 - 1 with a 64-bit long; passing through a signed integer would turn it into -1.
    EXPECT_EQ(huge.const_val<numeric>(), numeric(18446744073709551615.0L));

    // A reference result is copied, never aliased.
    any copied = call(make_native([&shared_number]() -> numeric& { return shared_number; }, kind::normal), {});
    // Changing the source after the call shows that the result has its own storage: it still reads
    // 1.
    shared_number = numeric(2);
    EXPECT_EQ(copied.const_val<numeric>(), numeric(1));

    // A value held elsewhere comes back itself, unchanged.
    any same = call(make_native([&container] { return container[0]; }, kind::normal), {});
    // The same proxy comes back with its protection level of 1 and no movable mark, so the caller
    // cannot take over the container's element as a temporary.
    EXPECT_EQ(same.get_proxy(), element.get_proxy());
    EXPECT_EQ(same.protect_level(), 1);
    EXPECT_FALSE(same.is_rvalue());

    // An any returned empty stays empty; it is not turned into the null pointer that a void
    // function gives.
    EXPECT_FALSE(call(make_native([] { return any(); }, kind::normal), {}).usable());
}

struct Thrower {
    char const* label;
    any binding;
    // Text expected both from error_text and from returning_callbacks, which put the same "lang: "
    // prefix on script exceptions.
    std::string error;
};

// Builds new bindings on each call. Rows 0 and 1 are also picked by index below, so their order
// matters. The last row is called without its bool argument and fails before its body runs, yet
// takes the same route as an exception from the body.
std::vector<Thrower> throwers() {
    return {
        {"script exception", make_native([] { throw tn::lang_error("boom"); }, kind::normal), "lang: boom"},
        {"standard exception", make_native([] { throw std::out_of_range("far"); }, kind::normal), "far"},
        {"runtime error", make_native([] { throw tn::runtime_error("bad"); }, kind::normal), runtime_text("bad")},
        {"anything else", make_native([] { throw 42; }, kind::normal),
         tn::fatal_error("TNI:Unrecognized exception.").what()},
        {"frame error", make_native([](bool) {}, kind::normal),
         runtime_text("Wrong size of the arguments. Expected 1, provided 0")},
    };
}

TEST(CallFrame, DefaultCallbacksRethrow) {
    for (Thrower& t : throwers()) {
        // No callbacks are installed here, so the error must travel out of the call to be caught
        // by error_text.
        EXPECT_EQ(error_text([&] { call(t.binding, {}); }), t.error) << t.label;
    }
    // Standard errors leave as the forwarded kind, script exceptions as themselves.
    EXPECT_THROW(call(throwers()[1].binding, {}), tn::forward_exception);
    EXPECT_THROW(call(throwers()[0].binding, {}), tn::lang_error);
}

TEST(CallFrame, ReturningCallbackYieldsNull) {
    // Must stay alive for the whole loop, since its destructor puts the previous callbacks back.
    returning_callbacks const callbacks;
    for (Thrower& t : throwers()) {
        any result = call(t.binding, {});
        // The recorded text is not cleared between rows, but each row expects a different one, so
        // a leftover from the row before would not match.
        EXPECT_EQ(returning_callbacks::last_error(), t.error) << t.label;
        // Stops the test on a wrong type, because the next line reads the value as tn::pointer.
        ASSERT_EQ(result.type(), typeid(tn::pointer)) << t.label;
        EXPECT_TRUE(result.const_val<tn::pointer>().is_null()) << t.label;
        EXPECT_EQ(result.protect_level(), 0) << t.label;
        // Differs from the null of a void function that succeeds, which does carry the movable
        // mark.
        EXPECT_FALSE(result.is_rvalue()) << t.label;
    }
}

TEST(CallFrame, CopiesOfABindingAreIndependent) {
    tn_impl::tni first = tn_impl::make_tni([](std::string const& s) { return s + "?"; });
    tn_impl::tni second = first;
    { tn_impl::tni discarded = first; }
    // By now a third copy has been made and destroyed, and both remaining ones must still work.
    // They share this vector, so the first call must also leave "ok" in place for the second.
    std::vector<any> args{any("ok")};
    EXPECT_EQ(second(args).const_val<std::string>(), "ok?");
    EXPECT_EQ(first(args).const_val<std::string>(), "ok?");
    EXPECT_EQ(first.get_holder().argument_count(), 1u);
}
}  // namespace
}  // namespace binding_test

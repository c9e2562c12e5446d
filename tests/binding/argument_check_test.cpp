// Argument count and type checks of the call frame, and their messages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binding/argument_error.hpp"
#include "binding/register.hpp"
#include "binding_test_support.hpp"
#include "value/value.hpp"

namespace binding_test {
// A native class of a module whose script values hold a shared pointer to it.
struct widget {
    int count = 0;
    // Not const while get is, so one constant widget can show both a refused and an accepted
    // member call.
    void bump() { ++count; }
    int get() const { return count; }
};
}  // namespace binding_test

template <>
struct tn_impl::kind_traits<std::shared_ptr<binding_test::widget>>
    : tn_impl::handle_traits<binding_test::widget> {
    static constexpr char const* script_name = "test::widget";
};
// In the make_numeric_native form, this pairing lets a widget& parameter accept a value that holds
// a shared pointer to a widget, and makes a refusal name test::widget as the compatible type.
template <>
struct tn_impl::tni_shared_pair<binding_test::widget> : std::true_type {};

namespace binding_test {
namespace {
using kind = tn::callable::types;
using tn::numeric;
using tn_impl::make_native;
using tn_impl::make_numeric_native;

// Builds the whole message, since the tests compare for equality and not for a part. Positions
// count from 1.
std::string invalid(int position, std::string const& expected, std::string const& provided) {
    return runtime_text("Invalid Argument. At " + std::to_string(position) + ". Expected " + expected +
                        ", provided " + provided);
}
// The compatible type is folded into the expected one: 1, "int", "tn::numeric", "tn::string" gives
// "Expected int, compatible with tn::numeric, provided tn::string".
std::string invalid(int position, std::string const& expected, std::string const& compatible,
                    std::string const& provided) {
    return invalid(position, expected + ", compatible with " + compatible, provided);
}

// Each row calls a native with arguments it must refuse and compares the full text. The two
// wrappers differ on purpose: under make_native an int parameter refuses a number outright, while
// under make_numeric_native a number is compatible and only other kinds are refused.
TEST(ArgumentCheck, CountAndTypeMessages) {
    struct Case {
        char const* label;
        any binding;
        std::vector<any> args;
        std::string expected;
    };
    // The native names are computed because their spelling depends on the standard library and
    // compiler. A string taken by value is reported as tn::string, but one taken by reference
    // under this native name.
    std::string const string_name = demangled(typeid(std::string));
    std::string const widget_name = demangled(typeid(widget));
    auto const nothing = kind::normal;
    Case cases[] = {
        {"no parameters, one argument", make_native([] {}, nothing), {any(numeric(1))},
         runtime_text("Wrong size of the arguments. Expected 0, provided 1")},
        // The count is checked before any argument is looked at.
        {"two parameters, three arguments", make_native([](bool, bool) {}, nothing),
         {any(numeric(1)), any(), any()}, runtime_text("Wrong size of the arguments. Expected 2, provided 3")},
        {"bool by value", make_native([](bool) {}, nothing), {any(numeric(1))},
         invalid(1, "tn::boolean", "tn::numeric")},
        {"string by value", make_native([](std::string) {}, nothing), {any(numeric(1))},
         invalid(1, "tn::string", "tn::numeric")},
        {"string by reference", make_native([](std::string const&) {}, nothing), {any(numeric(1))},
         invalid(1, string_name, "tn::numeric")},
        {"numeric by mutable reference", make_native([](numeric&) {}, nothing), {any("text")},
         invalid(1, "tn::numeric", "tn::string")},
        {"plain unsigned int", make_native([](unsigned int) {}, nothing), {any(numeric(1))},
         invalid(1, "tn::iostream::openmode", "tn::numeric")},
        {"plain int", make_native([](int) {}, nothing), {any(numeric(1))}, invalid(1, "int", "tn::numeric")},
        {"callable by reference", make_native([](tn::callable const&) {}, nothing), {any(numeric(1))},
         invalid(1, "tn::callable", "tn::numeric")},
        {"type identity by reference", make_native([](tn::type_id const&) {}, nothing), {any(true)},
         invalid(1, "tn::type_id", "tn::boolean")},
        {"empty value at position 2", make_native([](std::string const&, widget const&) {}, nothing),
         {any("text"), any()}, invalid(2, widget_name, "void")},
        {"numeric int", make_numeric_native([](int) {}, nothing), {any("text")},
         invalid(1, "int", "tn::numeric", "tn::string")},
        {"numeric unsigned int", make_numeric_native([](unsigned int) {}, nothing), {any(true)},
         invalid(1, "tn::iostream::openmode", "tn::numeric", "tn::boolean")},
        {"numeric long", make_numeric_native([](long) {}, nothing), {any("text")},
         invalid(1, "long", "tn::numeric", "tn::string")},
        {"numeric double at position 2", make_numeric_native([](std::string const&, double) {}, nothing),
         {any("text"), any()}, invalid(2, "double", "tn::numeric", "void")},
        {"numeric form keeps other types plain", make_numeric_native([](bool) {}, nothing), {any(numeric(1))},
         invalid(1, "tn::boolean", "tn::numeric")},
        {"shared-pointer pair", make_numeric_native([](widget&) {}, nothing), {any("text")},
         invalid(1, widget_name, "test::widget", "tn::string")},
        {"shared pointer to nothing", make_numeric_native([](widget&) {}, nothing),
         {any(std::shared_ptr<widget>())},
         runtime_text("Type Conversion Failed. At 1. Expected " + widget_name + ", provided test::widget")},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the label is what tells the failing rows
    // apart.
    for (Case& c : cases) {
        EXPECT_EQ(error_text([&] { call(c.binding, c.args); }), c.expected) << c.label;
    }
}

// Both arguments have the wrong type, so the message shows which check came first: it must name
// position 1, and the second argument must not replace or extend it.
TEST(ArgumentCheck, FirstFailingArgumentStopsTheCall) {
    int calls = 0;
    any binding = make_native([&calls](bool, std::string const&) { ++calls; }, kind::normal);
    EXPECT_EQ(error_text([&] { call(binding, {any(numeric(1)), any(numeric(2))}); }),
              invalid(1, "tn::boolean", "tn::numeric"));
    // The lambda counts its runs through the captured reference; zero shows that the refusal came
    // before the body was entered.
    EXPECT_EQ(calls, 0);
}

TEST(ArgumentCheck, MutableReferenceRefusesConstants) {
    any append = make_native([](std::string& s) { s += "!"; }, kind::normal);
    std::vector<any> args{any::make_constant<std::string>("fixed")};
    EXPECT_EQ(error_text([&] { call(append, args); }), code_text("E000K"));
    // The refusal must come before the append: a native that had run would have left "fixed!"
    // here.
    EXPECT_EQ(args[0].const_val<std::string>(), "fixed");

    // A protected value is not constant: the native changes the caller's value.
    args = {any::make_protect<std::string>("open")};
    call(append, args);
    EXPECT_EQ(args[0].const_val<std::string>(), "open!");
}

TEST(ArgumentCheck, MemberFunctionsTakeTheirObjectFirst) {
    any bump = make_numeric_native(&widget::bump, kind::normal);
    any get = make_numeric_native(&widget::get, kind::normal);
    // The callable's function is unwrapped to the tni it holds; target gives null for any other
    // stored type, so this line relies on make_numeric_native storing exactly that. bump declares
    // no parameters, so the count of 1 is the object itself.
    EXPECT_EQ(bump.const_val<tn::callable>().get_function().target<tn_impl::tni>()->get_holder().argument_count(),
              1u);

    std::vector<any> constant{any::make_constant<widget>()};
    EXPECT_EQ(error_text([&] { call(bump, constant); }), code_text("E000K"));
    // The const member is accepted on the same constant. Reading 0 also shows that the refused
    // bump changed nothing, and the int result arrives as a numeric.
    EXPECT_EQ(call(get, constant).const_val<numeric>(), numeric(0));

    // Through the shared pointer the object itself is reached.
    auto shared = std::make_shared<widget>();
    std::vector<any> args{any(shared)};
    call(bump, args);
    // Read through the test's own pointer, so the count is 1 only if bump worked on the shared
    // widget and not on a copy of it.
    EXPECT_EQ(shared->count, 1);
}

TEST(ArgumentCheck, AnyParameterTakesEveryValueItself) {
    any replace = make_native([](any& value) { value = any(numeric(5)); }, kind::normal);
    any same = make_native([](any const& value) { return value; }, kind::normal);
    // An empty value, a constant and a plain number: kinds that a typed parameter would refuse in
    // one case or another all pass through an any parameter.
    for (any value : {any(), any::make_constant<std::string>("fixed"), any(numeric(1))}) {
        std::vector<any> args{value};
        // Equal proxies show that the same value came back, not an equal copy. This has to be
        // compared before replace runs, which gives args[0] another value.
        EXPECT_EQ(call(same, args).get_proxy(), value.get_proxy());
        call(replace, args);
        // Even the constant gives way, because the native assigns to the caller's handle and does
        // not write into the constant's text.
        EXPECT_EQ(args[0].const_val<numeric>(), numeric(5));
    }
}
// Texts for the system and counts: the refusal is a script exception, which
// a script's try catches, and nothing is cut or wrapped.
std::string lang_text(std::function<void()> const& action) {
    // Only a lang_error is turned into text. An exception of an unrelated type leaves this helper
    // and fails the test, and an action that returns normally yields the marker "not refused".
    try {
        action();
    } catch (tn::lang_error const& error) {
        return error.what();
    }
    return "not refused";
}

TEST(ArgumentCheck, SystemTextAndCounts) {
    // The explicit length of 9 (five characters, the NUL, three more) keeps the tail; built from
    // the literal alone, the string would end at "x.bin" and hold no NUL to refuse.
    std::string const with_nul("x.bin\0xyz", 9);
    EXPECT_EQ(lang_text([&] { tn_impl::system_text(with_nul, 3); }),
              "Invalid Argument. At 3. Expected text without a NUL byte");
    std::string const plain = "plain";
    // Compares addresses: accepted text comes back as the very same string, without a copy.
    EXPECT_EQ(&tn_impl::system_text(plain, 1), &plain);

    struct row {
        numeric count;
        std::size_t largest;
        std::string expected;
    };
    // The largest value of std::size_t, so that these rows meet no limit set by the caller.
    std::size_t const unlimited = static_cast<std::size_t>(-1);
    // The rows sit on the edges. -0.5 truncates to 0 and passes, -1.5 truncates to -1 and does
    // not; 10 passes a limit of 10 and 11 fails it; 0 passes even a limit of 0. The last row has
    // no caller's limit and is still refused: 2^62 times the 64 passed below is 2^68, more than a
    // 64-bit size can hold.
    row const rows[] = {
        {numeric(-1), unlimited, "Invalid Argument. At 2. Expected a count of 0 or more"},
        {numeric(-0.5), unlimited, "not refused"},  // truncated toward zero first
        {numeric(-1.5), unlimited, "Invalid Argument. At 2. Expected a count of 0 or more"},
        {numeric(0), 0, "not refused"},
        {numeric(11), 10, "Invalid Argument. At 2. Expected a count up to 10"},
        {numeric(10), 10, "not refused"},
        {numeric(1LL << 62), unlimited, "Invalid Argument. At 2. Expected a count that fits in memory"},
    };
    // The 2 is the argument position that the expected messages repeat. The count is printed on a
    // mismatch, as the rows carry no label.
    for (auto const& r : rows)
        EXPECT_EQ(lang_text([&] { tn_impl::checked_count(r.count, 2, 64, r.largest); }), r.expected)
            << r.count.to_string();
    // An accepted count is truncated as well, not rounded: 7.9 gives 7, not 8.
    EXPECT_EQ(tn_impl::checked_count(numeric(7.9), 1, 1), 7u);
}
}  // namespace
}  // namespace binding_test

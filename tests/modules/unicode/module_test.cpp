// The unicode module as a host loads it: the root names, constant wide
// strings refused by every changing member, and the argument checks that
// name the module's own types.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "instance/process_context.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"
#include "value/type.hpp"

namespace {
using tn_impl::any;

// Loaded once and never closed, as the host keeps modules.
tn::name_space& imported(char const* path) {
    // This function does not remember earlier calls: each one fills a new name space. The
    // fixture's statics are what keep it to one call per module.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(dlerror());
    auto const entry =
        reinterpret_cast<void (*)(tn::name_space*, tn::process_context*)>(dlsym(handle, "__TN_EXTENSION_MAIN__"));
    // The name space is never deleted, which lets the fixture hold plain references to it until
    // the process ends.
    auto* target = new tn::name_space;
    entry(target, &tn::this_process);
    return *target;
}

any member(tn::name_space const& ns, char const* name) { return ns.get_domain().get_var(name); }
// The returned reference stays valid after the temporary is gone, because the variable in ns keeps
// its own share of the nested name space.
tn::name_space const& sub(tn::name_space const& ns, char const* name) {
    return *member(ns, name).const_val<std::shared_ptr<tn::name_space>>();
}
any call(any const& function, std::vector<any> args) { return function.const_val<tn::callable>().call(args); }

std::string error_text(std::function<void()> const& action) {
    try {
        action();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

// Both modules live in one process, so a value built by one can be handed to a function of the
// other. Each is loaded on first use, and narrow() is needed just by the test that mixes the two.
class UnicodeModule : public ::testing::Test {
protected:
    static tn::name_space& root() {
        static tn::name_space& ns = imported(TN_UNICODE_MODULE_PATH);
        return ns;
    }
    static tn::name_space& narrow() {
        static tn::name_space& ns = imported(TN_REGEX_MODULE_PATH);
        return ns;
    }
    // Wide strings are made the way a script would make them: the ascii type's constructor gives a
    // converter, and local2wide takes that converter with the narrow text.
    any wide(char const* text) {
        any const set = sub(root(), "codecvt").get_domain().get_var("ascii").const_val<tn::type_t>().constructor();
        return call(member(sub(root(), "codecvt"), "local2wide"), {set, any(text)});
    }
};

TEST_F(UnicodeModule, ImportGivesTheEightRootNames) {
    // Collecting into a set makes the order of the entries irrelevant, while a missing or an
    // additional name still fails the comparison.
    std::set<std::string> names;
    for (auto const& entry : root().get_domain().entries()) names.insert(entry.first);
    EXPECT_EQ(names, (std::set<std::string>{"codecvt", "wchar", "wstring_type", "wregex", "wsmatch", "wstring",
                                             "build_wregex", "build_optimize_wregex"}));
}

TEST_F(UnicodeModule, ConstantWideStringRefusesEveryChange) {
    tn::name_space const& members = sub(root(), "wstring_type");
    // The rows hold copies of this one value, and copies share the held string. A change that
    // slipped through in any row would therefore be seen by the final check.
    any frozen = wide("abc");
    frozen.constant();
    any const one(tn::numeric(1));
    any const letter('x');
    // The argument lists are complete for each member, so the expected answer is the refusal of a
    // constant and not a complaint about the count.
    struct row {
        char const* name;
        std::vector<any> args;
    } const cases[] = {
        {"append", {frozen, wide("d")}},       {"assign", {frozen, one, letter}},
        {"insert", {frozen, one, wide("d")}},  {"erase", {frozen, one, one}},
        {"replace", {frozen, one, one, wide("d")}}, {"cut", {frozen, one}},
        {"clear", {frozen}},
    };
    std::string const refused = qel::error("E000K").what();
    for (auto const& c : cases) EXPECT_EQ(error_text([&] { call(member(members, c.name), c.args); }), refused) << c.name;
    // An error alone would not prove that nothing happened first; the text must also be unchanged
    // after all seven calls.
    EXPECT_EQ(frozen.const_val<std::wstring>(), L"abc");
}

TEST_F(UnicodeModule, ArgumentChecksNameTheModulesTypes) {
    // The regexes are built before the table because the rows' lambdas capture them by reference
    // and run later, in the loop.
    any const narrow_re = call(member(narrow(), "build"), {any("a")});
    any const wide_re = call(member(root(), "build_wregex"), {wide("a")});
    auto invalid = [](int at, std::string const& expected, char const* provided) {
        return std::string(tn::runtime_error("Invalid Argument. At " + std::to_string(at) + ". Expected " + expected +
                                             ", provided " + provided)
                               .what());
    };
    // Expected regex types appear under their demangled C++ names, but a provided wide regex
    // appears as "unicode::wregex" with the quotes being part of the text. For isalnum the quoted
    // form is on the expected side.
    std::string const wregex_name = tn_impl::cxx_demangle(typeid(std::wregex).name());
    // Rows carry a whole action and not a name with arguments, since they call into different name
    // spaces and different modules.
    struct row {
        char const* name;
        std::function<void()> action;
        std::string expected;
    } const cases[] = {
        {"isalnum of a char", [&] { call(member(sub(root(), "wchar"), "isalnum"), {any('a')}); },
         invalid(1, "\"unicode::wchar\"", "tn::char")},
        {"isalnum of a number", [&] { call(member(sub(root(), "wchar"), "isalnum"), {any(tn::numeric(97))}); },
         invalid(1, "\"unicode::wchar\"", "tn::numeric")},
        {"a narrow regex for a wide one", [&] { call(member(sub(root(), "wregex"), "match"), {narrow_re, wide("a")}); },
         invalid(1, wregex_name, "tn::regex")},
        {"a wide regex for a narrow one", [&] { call(member(narrow(), "match"), {wide_re, any("a")}); },
         invalid(1, tn_impl::cxx_demangle(typeid(std::regex).name()), "\"unicode::wregex\"")},
    };
    // The loop runs while the regexes and the table are still in scope, which the captured
    // references depend on.
    for (auto const& c : cases) EXPECT_EQ(error_text(c.action), c.expected) << c.name;
}
}  // namespace

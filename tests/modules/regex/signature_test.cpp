// The regex module as a host loads it: every bound function's argument count
// and argument types, a constant regular expression, and what the two value
// types refuse.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "instance/process_context.hpp"
#include "match_result.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"

namespace {
using tn_impl::any;

// Loaded once and never closed, as the host keeps modules.
tn::name_space& imported() {
    // The static's initialiser runs on the first call and later calls return the same pointer, so
    // the tests share one filled name space. If the lambda throws, the static stays uninitialised
    // and the next call tries the load again.
    static tn::name_space* const ns = [] {
        // RTLD_NOW resolves the module's undefined functions during the load, so a missing one
        // fails here with the loader's text and not in the middle of a test. RTLD_LOCAL keeps the
        // module's symbols out of the lookup for libraries loaded later.
        void* handle = dlopen(TN_REGEX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(dlerror());
        // The symbol arrives as a plain void*, so the cast alone fixes the signature; it has to
        // agree with the entry point the module defines.
        auto const entry = reinterpret_cast<void (*)(tn::name_space*, tn::process_context*)>(
            dlsym(handle, "__TN_EXTENSION_MAIN__"));
        auto* target = new tn::name_space;
        entry(target, &tn::this_process);
        return target;
    }();
    return *ns;
}

any member(tn::name_space const& ns, char const* name) { return ns.get_domain().get_var(name); }
// The arguments are taken by value because a callable receives a mutable vector; whatever it does
// to the vector stays in this copy.
any call(any const& function, std::vector<any> args) { return function.const_val<tn::callable>().call(args); }

// An action that does not throw yields "no error", so a missing exception shows up as an ordinary
// text mismatch in EXPECT_EQ.
std::string error_text(std::function<void()> const& action) {
    try {
        action();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

std::string demangled(std::type_info const& type) { return tn_impl::cxx_demangle(type.name()); }
// Expected texts pass through the same error class that the module throws, so anything the class
// adds to a message is on both sides of the comparison.
std::string runtime_text(std::string const& message) { return tn::runtime_error(message).what(); }
std::string wrong_size(int expected, int provided) {
    return runtime_text("Wrong size of the arguments. Expected " + std::to_string(expected) + ", provided " +
                        std::to_string(provided));
}
// Positions count from 1: a number given as the third argument of replace is reported at 3.
std::string invalid(int at, std::string const& expected, char const* provided) {
    return runtime_text("Invalid Argument. At " + std::to_string(at) + ". Expected " + expected + ", provided " +
                        provided);
}

// The members initialise in declaration order, which matters here: root comes first, and found
// needs re. Each test gets a new fixture and so a fresh regex and result, while the module behind
// root stays the same.
class RegexModule : public ::testing::Test {
protected:
    tn::name_space& root = imported();
    // The lookup returns a temporary, but the reference outlives it because the variable in root
    // still holds the shared pointer.
    tn::name_space const& result_ns = *member(root, "result").const_val<std::shared_ptr<tn::name_space>>();
    // Searching "xab" with this pattern finds "ab" at offset 1, with both groups taking part.
    any re = call(member(root, "build"), {any("(a)(b)?")});
    any found = call(member(root, "search"), {re, any("xab")});
};

TEST_F(RegexModule, ArgumentCountsAndTypes) {
    // The expected side of a type error is the demangled C++ name, while the provided side is the
    // name the value reports, such as tn::regex.
    std::string const regex_name = demangled(typeid(std::regex));
    std::string const result_name = demangled(typeid(tn_regex::basic_match<char>));
    std::string const string_name = demangled(typeid(std::string));
    std::string const number_name = demangled(typeid(tn::numeric));
    any const number(tn::numeric(1));
    any const text("a");
    // Functions reached through the regex value's own extension take the regex as their first
    // argument, so match with just the regex counts as 1 of 2.
    tn::name_space const& regex_members = *re.get_ext();

    // Each row breaks one thing: either the count is wrong, or the count is right and one argument
    // has the wrong type. That leaves a single possible message per row.
    struct row {
        char const* name;
        any function;
        std::vector<any> args;
        std::string expected;
    } const cases[] = {
        {"build without a pattern", member(root, "build"), {}, wrong_size(1, 0)},
        {"build of a number", member(root, "build"), {number}, invalid(1, string_name, "tn::numeric")},
        {"build_optimize of a number", member(root, "build_optimize"), {number}, invalid(1, string_name, "tn::numeric")},
        {"match member without a text", member(regex_members, "match"), {re}, wrong_size(2, 1)},
        {"match of a string", member(root, "match"), {text, text}, invalid(1, regex_name, "tn::string")},
        {"search of a result", member(root, "search"), {found, text}, invalid(1, regex_name, "tn::regex::result")},
        {"search for a number", member(regex_members, "search"), {re, number}, invalid(2, string_name, "tn::numeric")},
        {"replace without a format", member(root, "replace"), {re, text}, wrong_size(3, 2)},
        {"replace with a number", member(regex_members, "replace"), {re, text, number}, invalid(3, string_name, "tn::numeric")},
        {"ready of a regex", member(result_ns, "ready"), {re}, invalid(1, result_name, "tn::regex")},
        {"empty with an index", member(result_ns, "empty"), {found, number}, wrong_size(1, 2)},
        {"size without a result", member(result_ns, "size"), {}, wrong_size(1, 0)},
        {"length without an index", member(result_ns, "length"), {found}, wrong_size(2, 1)},
        {"position of a string index", member(result_ns, "position"), {found, text}, invalid(2, number_name, "tn::string")},
        {"str of a regex", member(result_ns, "str"), {re, number}, invalid(1, result_name, "tn::regex")},
        {"prefix of a string", member(result_ns, "prefix"), {text}, invalid(1, result_name, "tn::string")},
        {"suffix with an index", member(result_ns, "suffix"), {found, number}, wrong_size(1, 2)},
    };
    for (auto const& c : cases) EXPECT_EQ(error_text([&] { call(c.function, c.args); }), c.expected) << c.name;
}

TEST_F(RegexModule, ConstantRegexIsRefusedByEveryMatchingFunction) {
    any constant = call(member(root, "build"), {any("a")});
    constant.constant();
    std::string const refused = qel::error("E000K").what();
    for (char const* name : {"match", "search"})
        EXPECT_EQ(error_text([&] { call(member(root, name), {constant, any("a")}); }), refused) << name;
    // Replace stands outside the loop because it takes three arguments; called with two it would
    // report the wrong count and never show the refusal.
    EXPECT_EQ(error_text([&] { call(member(root, "replace"), {constant, any("a"), any("b")}); }), refused);
}

TEST_F(RegexModule, ValuesAreNeitherHashableNorIntegers) {
    // The regex and the search result go through the same two checks, and the type name in the
    // failure message tells which one broke.
    for (any const& value : {re, found}) {
        EXPECT_EQ(error_text([&] { value.hash(); }), qel::error("E000F").what()) << value.get_type_name();
        EXPECT_EQ(error_text([&] { value.to_integer(); }), qel::error("E000M").what()) << value.get_type_name();
    }
}
}  // namespace

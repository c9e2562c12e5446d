// Calls from native code into callables and bound methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/invoke.hpp"
#include "binding/register.hpp"
#include "binding_test_support.hpp"
#include "value/value.hpp"

namespace binding_test {
namespace {
using tn::numeric;

// Records the arguments it receives and returns the first.
struct recorder {
    std::vector<any>* seen;
    any operator()(std::vector<any>& args) const {
        *seen = args;
        return args.empty() ? any() : args[0];
    }
};

TEST(Invoke, PassesArgumentsInOrder) {
    std::vector<any> seen;
    any function = any::make_protect<tn::callable>(recorder{&seen});
    any first(numeric(1));
    any second("two");
    any result = tn::invoke(function, first, std::move(second));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].get_proxy(), first.get_proxy());  // arguments are shared
    EXPECT_EQ(seen[1].const_val<std::string>(), "two");
    // Even a temporary: it goes with the caller's expression, not inside the callout.
    EXPECT_TRUE(second.usable());
    EXPECT_EQ(result.get_proxy(), first.get_proxy());
    // At the caller's own level, temporaries are moved in.
    seen.clear();
    tn::invoke_in_place(function, first, std::move(second));
    EXPECT_FALSE(second.usable());
}

TEST(Invoke, BoundMethodPassesItsObjectFirst) {
    std::vector<any> seen;
    any object("self");
    any method = any::make_protect<tn::object_method>(object, any::make_protect<tn::callable>(recorder{&seen}));
    tn::invoke(method, any(numeric(1)), any(numeric(2)));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].get_proxy(), object.get_proxy());
    EXPECT_EQ(seen[1].const_val<numeric>(), numeric(1));
    EXPECT_EQ(seen[2].const_val<numeric>(), numeric(2));
}

TEST(Invoke, NativeBindingsCheckTheirOwnArguments) {
    any less = tn_impl::make_native([](numeric const& a, numeric const& b) { return a < b; },
                                    tn::callable::types::request_fold);
    EXPECT_TRUE(tn::invoke(less, any(numeric(1)), any(numeric(2))).const_val<bool>());
    EXPECT_EQ(error_text([&] { tn::invoke(less, any(numeric(1))); }),
              runtime_text("Wrong size of the arguments. Expected 2, provided 1"));
}

TEST(Invoke, NestedCallsHaveTheirOwnArgumentsReleasedOnReturn) {
    // Each level calls the next before reading its own arguments again.
    any function;
    std::vector<std::size_t> sizes;
    function = any::make_protect<tn::callable>([&](std::vector<any>& args) -> any {
        long long const depth = args[0].const_val<numeric>().raw_integer();
        if (depth < 3) tn::invoke(function, any(numeric(depth + 1)), any("x"), any("y"));
        sizes.push_back(args.size());
        return args[0];
    });
    any argument(numeric(0));
    tn::invoke(function, argument);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 3, 1}));
    EXPECT_EQ(argument.refcount(), 1u);
    // A vector given back is empty for the next call.
    std::vector<any> seen;
    any record = any::make_protect<tn::callable>(recorder{&seen});
    tn::invoke(record, any(numeric(1)), any(numeric(2)));
    tn::invoke(record);
    EXPECT_TRUE(seen.empty());
}

TEST(Invoke, RefusesNonCallables) {
    for (any value : {any(numeric(1)), any(), any("text")}) {
        EXPECT_EQ(error_text([&] { tn::invoke(value, any(numeric(1))); }),
                  runtime_text("Invoke non-callable object."))
            << value.get_type_name();
    }
}
}  // namespace
}  // namespace binding_test

// Registration into namespaces and the module side of the ABI check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "binding/register.hpp"
#include "binding_test_support.hpp"
#include "value/value.hpp"

namespace binding_test {
namespace {
using tn::numeric;
using tni_namespace_impl::tni_register;

TEST(Register, LaterRegistrationWins) {
    auto ns = std::make_shared<tn::name_space>();
    // Constructing a tni_register does the registration. The second object uses the same key, so
    // the domain keeps one entry, which now reads 2.
    tni_register const first(ns, "name", any(numeric(1)));
    tni_register const second(ns, "name", any(numeric(2)));
    EXPECT_EQ(ns->get_domain().size(), 1u);
    EXPECT_EQ(ns->get_domain().get_var("name").const_val<numeric>(), numeric(2));
}

TEST(Register, SubNamespaceFilledAfterRegistration) {
    auto root = std::make_shared<tn::name_space>();
    auto sub = tni_namespace_impl::make_sub_namespace(root, "sub");
    // "f" is added after root already lists sub. Both root entries hold a shared pointer to one
    // namespace, so the late name is visible through either.
    tni_register const late(sub, "f", tn_impl::make_native([] { return 1; }, tn::callable::types::normal));
    // The same namespace under a second name.
    tni_register const alias(root, "alias", tn::make_namespace(sub));

    for (char const* name : {"sub", "alias"}) {
        auto const& seen = root->get_domain().get_var(name).const_val<std::shared_ptr<tn::name_space>>();
        EXPECT_EQ(seen, sub) << name;
        EXPECT_TRUE(seen->get_domain().exist("f")) << name;
    }
}

TEST(Register, CopyNamesSharesTheValues) {
    tn::name_space source;
    source.get_domain().add_var("a", any(numeric(1)));
    source.get_domain().add_var("b", any("two"));
    tn::name_space target;
    target.get_domain().add_var("b", any("old"));
    target.get_domain().add_var("kept", any(true));

    // "b" exists on both sides, so the source's value replaces "old", while "kept" has no
    // counterpart and stays. Equal proxies show that the value itself is shared, which equal
    // contents would not prove.
    tni_namespace_impl::copy_names(source, target);
    for (char const* name : {"a", "b"})
        EXPECT_EQ(target.get_domain().get_var(name).get_proxy(), source.get_domain().get_var(name).get_proxy());
    EXPECT_TRUE(target.get_domain().get_var("kept").const_val<bool>());
    EXPECT_EQ(source.get_domain().size(), 2u);
}

TEST(Register, AbiCompatibilityByFirstFourDigits) {
    using tni_namespace_impl::abi_compatible;
    struct Case {
        int number;
        bool compatible;
    };
    // The four leading digits must be 2510: 2510999 passes, 251102 starts with 2511 and fails. 251
    // is too short, and a negative number does not match.
    Case const cases[] = {{251002, true},  {251099, true},   {2510, true},   {25100, true},
                          {2510999, true}, {251102, false},  {250902, false}, {251, false},
                          {0, false},      {-251002, false}, {2147483647, false}};
    for (Case const& c : cases) EXPECT_EQ(abi_compatible(c.number), c.compatible) << c.number;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. Its
    // sign survives the cut to four digits.
    EXPECT_EQ(tni_namespace_impl::abi_leading_digits(-2147483647 - 1), -2147);
}
}  // namespace
}  // namespace binding_test

// The structure type tables: what a chain of definitions records, that a
// refused definition records nothing, and what a new compiler forgets; and
// how a copy of a derived instance shares its inherited members.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../instance/instance_test_support.hpp"
#include "interpreter/struct_builder.hpp"
#include "interpreter/structure.hpp"

namespace {
using instance_test::context_holder;
using tn_impl::any;

// The tables in an ordered form.
struct tables {
    std::map<std::size_t, std::set<std::size_t>> descendants;
    std::map<std::size_t, std::size_t> parents;
    bool operator==(tables const&) const = default;
};

tables snapshot() {
    tables result;
    for (auto const& [ancestor, ids] : tn::type_id::inherit_map)
        result.descendants[ancestor] = std::set<std::size_t>(ids.begin(), ids.end());
    for (auto const& [id, parent] : tn::struct_builder::mParentMap) result.parents[id] = parent;
    return result;
}

std::size_t structure_id(context_holder& holder, std::string const& type) {
    return tn::eval(holder.context, type).const_val<tn::type_t>().id.structure_id();
}

TEST(StructureInheritance, ThreeLevelsAndARefusedCycle) {
    context_holder holder;
    // The second round asks X to extend Y, then Y to extend X.
    auto const [output, error] = holder.run(
        "struct A\nend\nstruct B extends A\nend\nstruct C extends B\nend\n"
        "var first = A\nvar second = A\nvar round = 0\nwhile round < 2\n"
        " struct X extends first\n end\n struct Y extends second\n end\n"
        " first = Y\n second = X\n round += 1\nend\n");
    EXPECT_TRUE(error.ends_with("Runtime Error: Can not inherit itself.\n>\tstruct Y extends second\n")) << error;
    std::size_t const a = structure_id(holder, "A"), b = structure_id(holder, "B"), c = structure_id(holder, "C");
    // X and Y lived in the loop's scope; the variables keep their types.
    std::size_t const x = structure_id(holder, "second"), y = structure_id(holder, "first");
    EXPECT_EQ((std::vector<std::size_t>{a, b, c, x, y}), (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    // Every ancestor lists every descendant; each type records its direct
    // parent only; the refused definition left no trace.
    tables const expected{{{a, {b, c, x, y}}, {b, {c}}, {y, {x}}}, {{b, a}, {c, b}, {x, y}, {y, a}}};
    EXPECT_EQ(snapshot(), expected);

    // A new compiler forgets every structure type and counts from 1 again.
    context_holder fresh;
    EXPECT_EQ(snapshot(), tables{});
    ASSERT_EQ(fresh.run("struct E\nend\n").second, "no error");
    EXPECT_EQ(structure_id(fresh, "E"), 1U);
}

TEST(StructureInheritance, CopyFollowsTheCopiedParent) {
    context_holder holder;
    auto const [output, error] = holder.run(
        "struct A\n var shared = {1}\n var own = 1\nend\n"
        "struct B extends A\n var mine = {2}\nend\n"
        "var original = new B\nvar copied = original\n");
    ASSERT_EQ(error, "no error");
    tn::structure const& copy = tn::eval(holder.context, "copied").const_val<tn::structure>();
    tn::domain_type& members = copy.members();
    any const& parent = members.get_var("parent");
    EXPECT_TRUE(parent.is_protect());
    tn::domain_type& parent_members = parent.const_val<tn::structure>().members();
    // Inherited members are the copied parent's values; the parent is a copy.
    EXPECT_EQ(members.get_var("shared").get_proxy(), parent_members.get_var("shared").get_proxy());
    tn::structure const& source = tn::eval(holder.context, "original").const_val<tn::structure>();
    EXPECT_NE(members.get_var("shared").get_proxy(), source.members().get_var("shared").get_proxy());
    EXPECT_NE(members.get_var("mine").get_proxy(), source.members().get_var("mine").get_proxy());
}
}  // namespace

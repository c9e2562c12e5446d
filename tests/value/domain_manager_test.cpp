/*
 * Checks how names are bound and found in a stack of domains, with declarations recorded in a
 * parallel stack of record sets. Most cases build a Scopes, bind names, open or close domains and
 * then look names up both by string and by var_id. A var_id remembers where a lookup found its
 * name, so many cases reuse one across changes of depth to show that a remembered place is dropped
 * once it no longer applies. Domains and record sets are pushed and popped separately, and
 * compile-time lookup needs the two in step. Failures are compared by their message.
 */
#include "value/domain_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "interpreter/struct_builder.hpp"
#include "value/numeric.hpp"
#include "value/stack.hpp"
#include "value/type.hpp"

namespace {

using tn::domain_manager;
using tn::var_id;
using tn_impl::any;

// The bound values are mostly distinct strings, so the text tells which binding a lookup reached.
// The value must hold a std::string.
std::string text(any const& value) { return value.const_val<std::string>(); }

// Runs the action and returns the message of the exception it throws. An empty result means that
// nothing was thrown, which callers use as the sign of success.
std::string error_text(auto&& action) {
    try {
        action();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "";
}

std::string const undefined_x = "Runtime Error: Use of undefined variable \"x\".";

// A manager with the instance's active-stack slot beside it.
struct Scopes {
    // Null selects the manager's own main stack. The manager keeps the address of this member and
    // reads it again later, so a copied Scopes would have a manager that still follows the slot of
    // the first one.
    domain_manager::domain_stack* slot = nullptr;
    domain_manager manager{&slot, 64};
};

TEST(StackType, PushPopAndOrder) {
    tn::stack_type<std::string> stack;
    EXPECT_TRUE(stack.empty());
    stack.push("bottom");
    // The arguments go to the element's constructor, so this builds std::string(3, 'x'), which is
    // "xxx".
    stack.push(3, 'x');
    EXPECT_EQ(stack.top(), "xxx");
    EXPECT_EQ(stack[0], "bottom");
    // Iteration runs from the bottom to the top, the same direction as indexing, where 0 is the
    // bottom.
    EXPECT_EQ(std::vector<std::string>(stack.begin(), stack.end()), (std::vector<std::string>{"bottom", "xxx"}));
    stack.pop();
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.top(), "bottom");
}

TEST(StackType, RoomForSixtyFourAndTopDownDestruction) {
    std::vector<int> destroyed;
    struct Tracked {
        std::vector<int>* log;
        int id;
        Tracked(std::vector<int>* l, int i) : log(l), id(i) {}
        // A moved-from object gives up its log, so if the stack moves its elements, the ids are
        // not recorded for the emptied sources.
        Tracked(Tracked&& o) noexcept : log(o.log), id(o.id) { o.log = nullptr; }
        ~Tracked() {
            if (log != nullptr) log->push_back(id);
        }
    };
    {
        tn::stack_type<Tracked> stack;
        // Keeps the address of the first element. If any of the 63 further pushes moved the
        // storage, the comparison after the loop would see a different address.
        Tracked const* bottom = &stack.push(&destroyed, 0);
        for (int i = 1; i < 64; ++i) stack.push(&destroyed, i);
        EXPECT_EQ(&stack[0], bottom);  // no reallocation within the reserved room
        // From here on the log receives just what leaving the block destroys.
        destroyed.clear();
    }
    ASSERT_EQ(destroyed.size(), 64u);
    // The top goes first: destroyed[0] is 63 and destroyed[63] is 0.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(destroyed[i], 63 - i);
}

// A new manager already has its global domain and the matching record set, so names can be bound
// without add_domain. The lookup by string, by var_id and in the innermost domain report an
// unknown name alike.
TEST(DomainManager, FreshManagerHasOneScopeAndNoNames) {
    Scopes s;
    EXPECT_EQ(s.manager.main_stack().size(), 1u);
    EXPECT_EQ(s.manager.record_sets().size(), 1u);
    EXPECT_EQ(error_text([&] { s.manager.get_var("x"); }), undefined_x);
    EXPECT_EQ(error_text([&] { s.manager.get_var(var_id("x")); }), undefined_x);
    EXPECT_EQ(error_text([&] { s.manager.get_var_current(var_id("x")); }), undefined_x);
}

TEST(DomainManager, DefinitionRulesInTheInnermostDomain) {
    Scopes s;
    std::string const refused = "Runtime Error: Target domain exist variable \"x\".";
    std::string name = "x";
    s.manager.add_var(name, "1");
    EXPECT_EQ(error_text([&] { s.manager.add_var("x", "2"); }), refused);
    EXPECT_EQ(error_text([&] { s.manager.add_var_no_return(name, "2"); }), refused);
    // The temporary var_id has no remembered place, so the existing x goes unnoticed and its value
    // is replaced by "2". Compare the refusal below, where the var_id has been looked up first.
    EXPECT_EQ(error_text([&] { s.manager.add_var_no_return(var_id("x"), "2"); }), "");  // not cached here yet
    var_id cached("x");
    s.manager.get_var(cached);
    EXPECT_EQ(error_text([&] { s.manager.add_var_no_return(cached, "3"); }), refused);
    EXPECT_EQ(text(s.manager.get_var("x")), "2");

    // The third argument permits replacing a name that is already bound in the domain.
    s.manager.add_var("x", "override", true);
    EXPECT_EQ(text(s.manager.get_var("x")), "override");
    // After reentry the names of the domain may be defined again, as in the next pass of a loop
    // body. Neither of the two definitions below is refused, though both bind x, and the later one
    // wins.
    s.manager.reenter_domain();
    s.manager.add_var_no_return(cached, "loop");
    s.manager.add_var("x", "loop again");
    EXPECT_EQ(text(s.manager.get_var(cached)), "loop again");
}

TEST(DomainManager, GlobalDefinitionsIgnoreScopesAndReentry) {
    Scopes s;
    s.manager.add_domain();
    // The definition goes to the bottom domain although another one is open above it.
    s.manager.add_var_global("glob", "g");
    EXPECT_FALSE(s.manager.current_domain().exist("glob"));
    EXPECT_TRUE(s.manager.global_domain().exist("glob"));
    s.manager.remove_domain();
    // Reentry lifts the refusal for ordinary definitions in the domain, but a global definition of
    // an existing name is still refused.
    s.manager.reenter_domain();
    EXPECT_EQ(error_text([&] { s.manager.add_var_global("glob", "again"); }),
              "Runtime Error: Target domain exist variable \"glob\".");
    EXPECT_EQ(text(s.manager.get_var("glob")), "g");
}

TEST(DomainManager, InnerScopeShadowsUntilRemoved) {
    Scopes s;
    var_id ref("x");
    any inner("inner");
    s.manager.add_var("x", "outer");
    EXPECT_EQ(text(s.manager.get_var(ref)), "outer");
    s.manager.add_domain();
    s.manager.add_var("x", inner);
    EXPECT_EQ(text(s.manager.get_var("x")), "inner");
    // ref was last resolved to the outer x. The new inner binding must take precedence over that
    // remembered place.
    EXPECT_EQ(text(s.manager.get_var(ref)), "inner");
    EXPECT_EQ(text(s.manager.get_var_current(ref)), "inner");
    // The two owners are the local variable and the binding. The lookups through ref added no
    // owner, so a remembered place does not keep a value alive.
    EXPECT_EQ(inner.refcount(), 2u);
    s.manager.remove_domain();
    // Closing the domain releases its values at once, leaving the local variable as the sole
    // owner.
    EXPECT_EQ(inner.refcount(), 1u);
    EXPECT_EQ(text(s.manager.get_var("x")), "outer");
    EXPECT_EQ(text(s.manager.get_var(ref)), "outer");

    // The innermost domain only.
    s.manager.add_domain();
    // ref has just been resolved to the outer x, yet this lookup must not fall back to it, because
    // the innermost domain is empty.
    EXPECT_EQ(error_text([&] { s.manager.get_var_current(ref); }), undefined_x);
}

TEST(DomainManager, AlternativeStackIsSearchedFirst) {
    Scopes s;
    s.manager.add_var("x", "main x");
    s.manager.add_var("only_main", "main");
    var_id x("x"), onlyMain("only_main");
    EXPECT_EQ(text(s.manager.get_var(x)), "main x");

    domain_manager::domain_stack fiber;
    // Gives the fiber stack a domain of its own for add_var to define into.
    fiber.push();
    // From here definitions go to the top of the fiber stack. Lookups search it first and then
    // fall back to the main stack, which is how only_main is still found.
    s.slot = &fiber;
    s.manager.add_var("x", "fiber x");
    EXPECT_TRUE(fiber.top().exist("x"));
    EXPECT_EQ(text(s.manager.get_var(x)), "fiber x");
    EXPECT_EQ(text(s.manager.get_var("x")), "fiber x");
    EXPECT_EQ(text(s.manager.get_var(onlyMain)), "main");
    EXPECT_EQ(text(s.manager.get_var("only_main")), "main");

    // Switching back and forth checks that x, resolved on one stack, is resolved anew once the
    // other is active, although the var_id is the same.
    s.slot = nullptr;
    EXPECT_EQ(text(s.manager.get_var(x)), "main x");
    s.slot = &fiber;
    EXPECT_EQ(text(s.manager.get_var(x)), "fiber x");
}

TEST(DomainManager, CachedReferencesSurviveGrowthOfTheStack) {
    Scopes s;
    std::vector<var_id> refs;
    // Spreads v0 to v39 over 40 domains, one name in each, with v0 in the global one. The loop
    // ends with 41 domains open.
    for (int level = 0; level < 40; ++level) {
        std::string const name = "v" + std::to_string(level);
        s.manager.add_var(name, any(tn::numeric(level)));
        refs.emplace_back(name);
        s.manager.add_domain();
    }
    // Each reference now remembers a place in the storage as it is before the growth.
    for (auto const& ref : refs) s.manager.get_var(ref);
    auto const* globalBefore = &s.manager.global_domain();

    for (int level = 40; level < 150; ++level) s.manager.add_domain();
    // Without a reallocation the lookups below would prove nothing, so the case stops here. The
    // old pointer is compared and not followed.
    ASSERT_NE(&s.manager.global_domain(), globalBefore);  // the stack did reallocate

    for (int level = 0; level < 40; ++level)
        EXPECT_EQ(s.manager.get_var(refs[level]).const_val<tn::numeric>().to_integer(), level);

    // Back down to the scopes of the first part: the values are still found.
    for (int level = 40; level < 150; ++level) s.manager.remove_domain();
    for (int level = 0; level < 40; ++level)
        EXPECT_EQ(s.manager.get_var(refs[level]).const_val<tn::numeric>().to_integer(), level);
}

// Closed scopes are used again: a scope reopened at the same height is empty
// and new to every cached reference, and lookups that skip the scopes
// without the name still stop at the one that has it.
TEST(DomainManager, ReopenedScopesAreEmptyAndNew) {
    Scopes s;
    var_id x("x"), y("y");
    any first("first");
    s.manager.add_var("x", "global");
    s.manager.add_domain();
    s.manager.add_var("x", first);
    EXPECT_EQ(text(s.manager.get_var(x)), "first");
    s.manager.remove_domain();
    // A closed scope may be kept for reuse, but its values may not: the binding's share of first
    // is gone.
    EXPECT_EQ(first.refcount(), 1u);
    s.manager.add_domain();
    EXPECT_FALSE(s.manager.current_domain().exist("x"));
    // x was last found at this same height, in the scope since closed. The reopened one lacks the
    // name, so the lookup has to go down to the global x.
    EXPECT_EQ(text(s.manager.get_var(x)), "global");

    s.manager.add_var("y", "middle");
    // Puts 30 empty scopes above y, so finding y takes a long skip that must stop at the second
    // domain, and finding x one that must go on to the bottom.
    for (int level = 0; level < 30; ++level) s.manager.add_domain();
    EXPECT_EQ(text(s.manager.get_var(y)), "middle");
    EXPECT_EQ(text(s.manager.get_var(x)), "global");
    s.manager.add_var("x", "top");
    EXPECT_EQ(text(s.manager.get_var(var_id("x"))), "top");
}

// Lookups that skip the walk (the name in the innermost scope's layout, or
// in the bottom scope with no scope between that could bind it) find what
// the walk finds, as the depth of the stack changes under the reference.
TEST(DomainManager, ShortcutsFindWhatTheWalkFinds) {
    Scopes s;
    var_id x("x");
    s.manager.add_var("x", "global");
    s.manager.add_domain();
    // No scope above the global one binds x, so this may be answered from the bottom scope
    // directly. The same holds one level deeper below, until "middle" is bound there.
    EXPECT_EQ(text(s.manager.get_var(x)), "global");
    s.manager.add_domain();
    EXPECT_EQ(text(s.manager.get_var(x)), "global");
    s.manager.add_var("x", "middle");
    s.manager.add_domain();
    EXPECT_EQ(text(s.manager.get_var(x)), "middle");
    s.manager.remove_domain();
    // Of the four open scopes the upper two are now closed. The second of them held "middle", so
    // the global x shows again.
    s.manager.remove_domain();
    EXPECT_EQ(text(s.manager.get_var(x)), "global");

    // The same names at the same height: found again in the reopened scope,
    // and given up as soon as the scope is reopened without the name.
    for (char const* value : {"one", "two"}) {
        s.manager.add_domain();
        // The same var_id defines x and looks it up. In the second pass it still remembers the
        // first scope, and the definition must succeed and yield "two".
        s.manager.add_var(x, value);
        EXPECT_EQ(text(s.manager.get_var(x)), value);
        s.manager.remove_domain();
    }
    s.manager.add_domain();
    EXPECT_EQ(text(s.manager.get_var(x)), "global");
    s.manager.remove_domain();
}

// A name may be recorded once in each set. A new set on top allows the same name again, and
// clear_set forgets the names of the innermost set without removing the set.
TEST(DomainManager, DeclarationRecords) {
    Scopes s;
    s.manager.add_record("a");
    EXPECT_EQ(error_text([&] { s.manager.add_record("a"); }), "Runtime Error: Redefinition of variable \"a\".");
    s.manager.add_set();
    s.manager.add_record("a");
    s.manager.clear_set();
    s.manager.add_record("a");
    s.manager.remove_set();
    EXPECT_EQ(s.manager.record_sets().size(), 1u);
}

TEST(DomainManager, RecordsInStructureBodies) {
    Scopes s;
    s.manager.add_record("outer_only");
    s.manager.add_record("both");
    s.manager.add_set();
    // Marks the innermost set as the body of a structure. With true the name "parent" also counts
    // as recorded there, while with false, as used further below, it does not.
    s.manager.mark_set_as_struct(true);
    s.manager.add_record("member");
    s.manager.add_record("both");
    // A plain set on top of the structure's set. The query looks through it to the structure's
    // names, but "local", recorded in the plain set itself, is not one of them.
    s.manager.add_set();
    s.manager.add_record("local");

    struct Case {
        std::string name;
        bool expected;
    };
    // "both" is recorded outside and inside the structure, and the inner record decides.
    // "outer_only" lies below the structure's set and does not count.
    for (auto const& c : std::vector<Case>{
             {"member", true}, {"both", true}, {"parent", true}, {"outer_only", false}, {"local", false}, {"none", false}})
        EXPECT_EQ(s.manager.exist_record_in_struct(c.name), c.expected) << c.name;

    s.manager.remove_set();
    // The mark is itself a record with a reserved name, so marking the same set twice is reported
    // as a redefinition, whatever the argument.
    EXPECT_EQ(error_text([&] { s.manager.mark_set_as_struct(false); }),
              "Runtime Error: Redefinition of variable \"__PRAGMA_TN_STRUCT_DEFINITION__\".");

    // A name leaves with the set that records it; an outer record shows again.
    s.manager.add_set();
    s.manager.add_record("member");
    // The nearest record decides: "member" is now recorded in a plain set, which hides the
    // structure's record of the same name until clear_set drops it.
    EXPECT_FALSE(s.manager.exist_record_in_struct("member"));
    s.manager.clear_set();
    EXPECT_TRUE(s.manager.exist_record_in_struct("member"));
    s.manager.remove_set();
    // This removes the structure's set itself, so none of its names count any more, and "both" is
    // left with its plain outer record.
    s.manager.remove_set();
    for (std::string const name : {"member", "both", "parent"}) EXPECT_FALSE(s.manager.exist_record_in_struct(name)) << name;
    s.manager.add_set();
    s.manager.mark_set_as_struct(false);
    s.manager.add_record("both");
    EXPECT_TRUE(s.manager.exist_record_in_struct("both"));
    EXPECT_FALSE(s.manager.exist_record_in_struct("parent"));
}

// A value is usable at compile time just when the nearest declaration of the name has a value in
// the domain that belongs to its record set. In the other cases the result is an unusable value,
// not an exception.
TEST(DomainManager, CompileTimeLookup) {
    Scopes s;
    var_id x("x");
    EXPECT_FALSE(s.manager.get_var_optimizable(x).usable());  // nothing declares it

    s.manager.add_record("x");
    EXPECT_FALSE(s.manager.get_var_optimizable(x).usable());  // declared, no value yet
    any value("value");
    s.manager.add_var("x", value);
    // The same proxy shows that the bound value itself is returned, not a copy.
    EXPECT_EQ(s.manager.get_var_optimizable(x).get_proxy(), value.get_proxy());

    // Declared in an inner scope without a value: the outer value is hidden.
    s.manager.add_set();
    s.manager.add_domain();
    s.manager.add_record("x");
    EXPECT_FALSE(s.manager.get_var_optimizable(x).usable());

    // Record sets and domains out of step.
    s.manager.add_var("x", "inner");
    s.manager.add_domain();
    // Three domains now stand against two record sets, so a set can no longer be matched with its
    // domain and the lookup gives nothing. The add_set below restores the balance, and "inner" is
    // found.
    EXPECT_FALSE(s.manager.get_var_optimizable(x).usable());
    s.manager.add_set();
    EXPECT_EQ(text(s.manager.get_var_optimizable(x)), "inner");

    // The inner declaration gone, the outer value shows again.
    s.manager.remove_set();
    // Sets and domains are removed in pairs, which brings both stacks back to one entry before the
    // last lookup.
    s.manager.remove_domain();
    s.manager.remove_set();
    s.manager.remove_domain();
    EXPECT_EQ(s.manager.get_var_optimizable(x).get_proxy(), value.get_proxy());
}

TEST(DomainManager, BuiltInNamesAndTypes) {
    Scopes s;
    auto ext = std::make_shared<tn::name_space>();
    s.manager.add_buildin_var("answer", any(tn::numeric(42)));
    // A built-in type is registered with a function that makes its initial value, its native type
    // and, optionally, a member namespace. The number type below leaves the namespace out, and its
    // extension is then null.
    s.manager.add_buildin_type("string", [] { return any(std::string()); }, typeid(std::string), ext);
    s.manager.add_buildin_type("number", [] { return any(tn::numeric(0)); }, typeid(tn::numeric));
    EXPECT_EQ(error_text([&] { s.manager.add_buildin_var("answer", any()); }),
              "Runtime Error: Redefinition of variable \"answer\".");

    any& type = s.manager.get_var("string");
    // Built-in types and structures carry level 1, not the 0 of ordinary values.
    EXPECT_EQ(type.protect_level(), 1);
    EXPECT_EQ(type.const_val<tn::type_t>().extension, ext);
    EXPECT_EQ(type.const_val<tn::type_t>().id.native_type(), std::type_index(typeid(std::string)));
    // Native types have structure id 0. The structure registered below has id 3, so the id tells
    // the two sorts of type apart.
    EXPECT_EQ(type.const_val<tn::type_t>().id.structure_id(), 0u);
    EXPECT_EQ(s.manager.get_var("number").const_val<tn::type_t>().extension, nullptr);

    std::string name = "Point";
    s.manager.add_struct(name, tn::struct_builder(tn::type_id(typeid(int), 3)));
    any& structure = s.manager.get_var("Point");
    EXPECT_EQ(structure.protect_level(), 1);
    EXPECT_EQ(structure.const_val<tn::type_t>().id.structure_id(), 3u);
    EXPECT_EQ(structure.const_val<tn::type_t>().extension, nullptr);
}

TEST(DomainManager, ExportedNamespaceLeavesOutBuiltIns) {
    Scopes s;
    any shared("shared");
    s.manager.add_buildin_var("system", any(tn::numeric(1)));
    s.manager.add_buildin_type("char", [] { return any(); }, typeid(char));
    s.manager.add_var("mine", shared);
    s.manager.add_var("other", "other");
    s.manager.add_domain();
    s.manager.add_var("local", "local");

    // The export is taken from the global domain although another domain is open, and names
    // registered as built-in are left out. Of the five names bound here, "mine" and "other"
    // remain.
    auto ns = s.manager.get_namespace();
    auto const& exported = ns->get_domain();
    EXPECT_EQ(exported.size(), 2u);
    EXPECT_FALSE(exported.exist("system"));
    EXPECT_FALSE(exported.exist("char"));
    EXPECT_FALSE(exported.exist("local"));
    // The exported entry shares its value with the variable instead of holding a copy.
    EXPECT_EQ(exported.get_var("mine").get_proxy(), shared.get_proxy());
    EXPECT_EQ(text(exported.get_var("other")), "other");
}

TEST(DomainManager, ClearAllDataDropsEveryScope) {
    Scopes s;
    any value("v");
    s.manager.add_buildin_var("builtin", any(tn::numeric(1)));
    s.manager.add_var("x", value);
    s.manager.add_set();
    s.manager.add_domain();
    s.manager.add_var("y", value);
    // Unlike a new manager, a cleared one has no domain and no record set at all. The list of
    // built-in names survives, although their values are gone.
    s.manager.clear_all_data();

    EXPECT_TRUE(s.manager.main_stack().empty());
    EXPECT_TRUE(s.manager.record_sets().empty());
    EXPECT_TRUE(s.manager.buildin_names().contains("builtin"));
    EXPECT_EQ(value.refcount(), 1u);
    // With no domain left, the lookups must still report an undefined variable in the usual way
    // instead of reaching for a top that does not exist.
    EXPECT_EQ(error_text([&] { s.manager.get_var("x"); }), undefined_x);
    EXPECT_EQ(error_text([&] { s.manager.get_var(var_id("x")); }), undefined_x);
    EXPECT_FALSE(s.manager.get_var_optimizable(var_id("x")).usable());
    EXPECT_EQ(s.manager.get_namespace()->get_domain().size(), 0u);
}

// Binding a name as the last one (a namespace taking its statement's place)
// moves a name bound earlier past the others, also in a storage whose
// layout still holds a name once bound after them. References cached before,
// by slot in the global scope or by depth from a scope above it, reach the
// values where they now are.
TEST(DomainManager, AddVarLastMovesANameBoundEarlierPastTheOthers) {
    struct Case {
        char const* name;
        std::vector<std::string> order;
    };
    // Order lists the names by their slot after the call. Moving b from a, b, c leaves a in slot
    // 0, shifts c from 2 to 1 and puts b in 2, while d is new and takes slot 3.
    std::vector<Case> const cases = {
        {"d", {"a", "b", "c", "d"}},
        {"c", {"a", "b", "c"}},
        {"b", {"a", "c", "b"}},
        {"a", {"b", "c", "a"}},
    };
    for (bool const unbound_after : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (unbound_after ? " with an unbound name after" : ""));
            Scopes s;
            domain_manager& m = s.manager;
            if (unbound_after) {
                for (char const* name : {"a", "b", "c", "x"}) m.add_var(name, any(std::string(name)));
                // Clearing unbinds the values, but the layout still knows x behind c. Binding a, b
                // and c again then fills the same slots with an unbound name after them.
                m.global_domain().clear();
            }
            for (char const* name : {"a", "b", "c"}) m.add_var(name, any(std::string(name)));
            std::vector<var_id> by_slot{var_id("a"), var_id("b"), var_id("c")};
            // Copied before the first lookup, so the two groups of references remember their
            // places independently: by_slot from the global domain, by_depth from the domain added
            // above it.
            std::vector<var_id> by_depth = by_slot;
            for (var_id const& id : by_slot) m.get_var(id);
            m.add_domain();
            for (var_id const& id : by_depth) m.get_var(id);

            m.global_domain().add_var_last(c.name, any(std::string("moved")));
            for (std::size_t slot = 0; slot < c.order.size(); ++slot)
                EXPECT_EQ(m.global_domain().get_slot_id(c.order[slot]), slot);
            // Moving a name to the end must not bring the leftover x back to life in the layout
            // that still lists it.
            EXPECT_EQ(error_text([&] { m.get_var("x"); }), undefined_x);
            auto expect_values = [&](std::vector<var_id> const& ids) {
                for (var_id const& id : ids)
                    EXPECT_EQ(text(m.get_var(id)), id.get_id() == c.name ? "moved" : id.get_id());
            };
            // Each group is used again at the depth where it was resolved: by_depth with the extra
            // domain still open, by_slot after it is removed.
            expect_values(by_depth);
            m.remove_domain();
            expect_values(by_slot);
        }
    }
}

// A value that runs an action when it goes, as a structure's finalize does.
struct on_release {
    explicit on_release(std::function<void()> what) : action(std::move(what)) {}
    std::function<void()> action;
    // The declared destructor leaves the type without a move constructor, so moving an object
    // copies its action, and the action then runs once for each copy.
    ~on_release() {
        // Calling an empty std::function throws, and an exception leaving a destructor ends the
        // program.
        if (action) action();
    }
};

// Clearing at the end of a run: the innermost scope first, each scope's
// values last first while the names before them stay bound. What a going
// value stores in a slot not yet reached goes when the loop reaches it; a
// name already passed stays unbound, also for a reference cached before.
TEST(DomainManager, ClearAllDataReleasesLastFirstWhileEarlierNamesStayBound) {
    Scopes s;
    domain_manager& m = s.manager;
    std::vector<std::string> seen;
    // Returns the label followed by the names that resolve at that moment. A name counts as bound
    // when its lookup throws nothing.
    auto bound_names = [&m](std::string who) {
        for (char const* name : {"builtin", "a", "b", "c", "d", "x"}) {
            if (error_text([&] { m.get_var(name); }).empty()) who += std::string(" ") + name;
        }
        return who;
    };
    auto finalized = [&](std::string who, std::function<void()> more = {}) {
        // The action runs long after finalized has returned, so who and more are captured by
        // value. The references left in the capture are to locals of the test body, which outlive
        // the clearing.
        return any::make<on_release>([&, who, more] {
            seen.push_back(bound_names(who));
            if (more) more();
        });
    };
    var_id const cached_c("c");
    m.add_buildin_var("builtin", any(tn::numeric(1)));
    m.add_var("a", finalized("a", [&] {
        // A scope of the finalizer's own, above the global one.
        m.add_domain();
        // At this point c is already unbound. The domain opened above restores the depth at which
        // cached_c was resolved, so a stale remembered place would be used here if it were not
        // rejected.
        seen.push_back(error_text([&] { m.get_var(cached_c); }));
        m.remove_domain();
    }));
    m.add_var("b", any(tn::numeric(2)));
    m.add_var("c", finalized("c", [&] {
        seen.push_back("b is " + m.get_var("b").const_val<tn::numeric>().to_string());
        // Clearing has reached c, so b is still waiting for its turn. The value stored now
        // replaces the number 2 and is released when the loop comes to b.
        m.get_var("b") = finalized("stored in b");
        // d went before c, so its lookup throws before anything is assigned and the name cannot be
        // bound again this way.
        seen.push_back(error_text([&] { m.get_var("d") = any(tn::numeric(3)); }));
    }));
    m.add_var("d", finalized("d"));
    m.add_domain();
    m.add_var("x", finalized("x"));
    // Resolves c from one domain above the global one, which gives the finalizer of a a remembered
    // place to be tested against.
    m.get_var(cached_c);

    m.clear_all_data();
    // No line lists the name of its own value: when "d" runs, d is already unbound while a, b and
    // c still resolve. The value stored in b reports between c and a, which shows that the loop
    // released the new content of the slot.
    std::vector<std::string> const expected{"x builtin a b c d",
                                            "d builtin a b c",
                                            "c builtin a b",
                                            "b is 2",
                                            "Runtime Error: Use of undefined variable \"d\".",
                                            "stored in b builtin a",
                                            "a builtin",
                                            "Runtime Error: Use of undefined variable \"c\"."};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(m.main_stack().empty());
    EXPECT_TRUE(m.record_sets().empty());
}

}  // namespace

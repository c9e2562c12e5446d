// Value states: empty, ordinary, protected and constant, each marked as a
// movable temporary or not, and the operations that move between them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "value_test_support.hpp"

namespace {
using namespace value_test;

// The numeric values matter: tests compare these enumerators directly with what protect_level()
// returns and with plain integers in the case tables.
enum level { ordinary_level = 0, protected_level = 1, constant_level = 2 };

// A number value at the given level, optionally marked as a movable temporary.
any number_at(level lv, tn::numeric n = 7, bool marked = false) {
    // Each level has its own factory, so a constant starts out constant and protect() or
    // constant() is not needed to set up a case.
    any value = lv == ordinary_level ? any::make<tn::numeric>(n)
                : lv == protected_level ? any::make_protect<tn::numeric>(n)
                                   : any::make_constant<tn::numeric>(n);
    // Runs for false as well, so the mark is set explicitly either way and does not depend on what
    // the factory left.
    value.mark_as_rvalue(marked);
    return value;
}

// An empty value must answer queries about itself without throwing, yet refuse typed access with
// an error. Operations that would change its state must leave it empty.
TEST(ValueState, EmptyValueAnswersForItself) {
    any empty;
    EXPECT_EQ(empty.type(), typeid(void));
    EXPECT_EQ(empty.to_string(), "Null");
    EXPECT_EQ(empty.get_type_name(), "void");
    EXPECT_EQ(empty.hash(), std::hash<void*>()(nullptr));
    EXPECT_TRUE(empty == any());
    // Empty differs from the number zero, and the comparison is tried both ways round because
    // either operand could be the one that decides.
    EXPECT_FALSE(empty == num(0));
    EXPECT_FALSE(num(0) == empty);
    EXPECT_EQ(thrown_text([&] { empty.get_ext(); }), runtime_text("Type doesn't have extension field."));

    // The lambdas capture the local value by reference and run only in the loop below, while it is
    // still alive. Every entry expects E0006, the same code a wrong type gives on a filled value.
    const std::vector<std::pair<char const*, std::function<void()>>> typed_access = {
        {"const_val<numeric>", [&] { (void)empty.const_val<tn::numeric>(); }},
        {"val<numeric>", [&] { (void)empty.val<tn::numeric>(); }},
        {"const_val<string>", [&] { (void)empty.const_val<std::string>(); }},
        {"val<array>", [&] { (void)empty.val<array_type>(); }},
    };
    for (auto const& [name, access] : typed_access) EXPECT_EQ(thrown_text(access), qel_text("E0006")) << name;

    // There is no expectation around these four calls because an escaping exception would already
    // fail the test. They must be harmless on an empty value.
    empty.protect();
    empty.constant();
    empty.clone();
    empty.detach();
    EXPECT_FALSE(empty.usable());
    // Copying, either cast or a move attempt on an empty value must give another empty value
    // rather than an error.
    for (any result : {tn::copy(empty), tn::lvalue(empty), tn::rvalue(empty), tn::try_move(empty)})
        EXPECT_FALSE(result.usable());
}

// Each row applies one operation to a fresh value and checks the error, the resulting level and
// the stored number. Levels only rise here: protecting a constant fails with E000G and leaves it
// at 2, while protecting twice is accepted.
TEST(ValueState, ProtectLevelsAndTypedAccess) {
    struct Case {
        level start;
        char const* operation;
        std::function<void(any&)> apply;
        std::string error;  // "no error" when the operation succeeds
        int level_after;
        // Shows whether a write took effect: 9 after a successful write, 7 when the operation
        // failed or did not write.
        tn::numeric value_after;
    };
    auto protect = [](any& v) { v.protect(); };
    auto make_constant = [](any& v) { v.constant(); };
    // Assigns through the reference that val returns, so on a constant the exception comes before
    // the assignment and the 7 survives.
    auto write = [](any& v) { v.val<tn::numeric>() = 9; };
    auto read = [](any& v) { (void)v.const_val<tn::numeric>(); };
    auto write_wrong_type = [](any& v) { (void)v.val<std::string>(); };
    const std::vector<Case> cases = {
        {ordinary_level, "protect", protect, "no error", 1, 7},
        {protected_level, "protect", protect, "no error", 1, 7},
        {constant_level, "protect", protect, qel_text("E000G"), 2, 7},
        {ordinary_level, "constant", make_constant, "no error", 2, 7},
        {protected_level, "constant", make_constant, "no error", 2, 7},
        {ordinary_level, "val", write, "no error", 0, 9},
        {protected_level, "val", write, "no error", 1, 9},
        {constant_level, "val", write, qel_text("E000K"), 2, 7},
        {constant_level, "const_val", read, "no error", 2, 7},
        // The type is checked before the level.
        {constant_level, "val of another type", write_wrong_type, qel_text("E0006"), 2, 7},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " at level " + std::to_string(c.start));
        // Built anew for each row, so a raised level or written number cannot leak into the next
        // case.
        any value = number_at(c.start);
        EXPECT_EQ(thrown_text([&] { c.apply(value); }), c.error);
        EXPECT_EQ(value.protect_level(), c.level_after);
        // Reads with const_val because val would throw E000K on the rows that end up constant.
        EXPECT_EQ(value.const_val<tn::numeric>(), c.value_after);
    }
}

// Copying a handle shares one proxy, so a write through either is seen by both. After clone() the
// cloned handle has its own proxy, and later writes stay separate.
TEST(ValueState, HandlesShareChangesUntilClone) {
    for (level lv : {ordinary_level, protected_level, constant_level}) {
        SCOPED_TRACE(lv);
        // Starts ordinary at every level because the write through the second handle would throw
        // on a constant. The requested level is applied only after that write.
        any first = number_at(ordinary_level);
        any second = first;
        second.val<tn::numeric>() = 8;
        EXPECT_EQ(first.const_val<tn::numeric>(), tn::numeric(8));

        if (lv == protected_level) first.protect();
        if (lv == constant_level) first.constant();
        // Detaches only the second handle. It gets an ordinary copy whatever the level was, while
        // the first keeps its level and its count falls from 2 to 1.
        second.clone();
        EXPECT_NE(first.get_proxy(), second.get_proxy());
        EXPECT_EQ(second.protect_level(), 0);
        EXPECT_EQ(second.refcount(), 1u);
        EXPECT_EQ(first.protect_level(), lv);
        EXPECT_EQ(first.refcount(), 1u);

        // Works even when the first handle is constant, since the clone is at level 0. The first
        // still reads 8 while the second reads 3.
        second.val<tn::numeric>() = 3;
        EXPECT_EQ(first.const_val<tn::numeric>(), tn::numeric(8));
        EXPECT_EQ(second.const_val<tn::numeric>(), tn::numeric(3));
    }
}

// A raw swap exchanges the contents inside the two proxies, so other handles see the change. A
// plain swap exchanges only which proxy each handle refers to.
TEST(ValueState, Swap) {
    struct Case {
        char const* name;
        any first, second;
        bool raw;
        std::string error;
        bool holders_exchanged;  // seen through every handle of both proxies
    };
    // Raw swap fails with E000J if the first value is marked or either one is protected or
    // constant; a mark on the second alone is accepted. If either side is empty, a raw request
    // trades handles instead, so even a marked constant passes.
    const std::vector<Case> cases = {
        {"raw, ordinary values", number_at(ordinary_level, 1), number_at(ordinary_level, 2), true, "no error", true},
        {"raw, first marked", number_at(ordinary_level, 1, true), number_at(ordinary_level, 2), true, qel_text("E000J"), false},
        {"raw, only second marked", number_at(ordinary_level, 1), number_at(ordinary_level, 2, true), true, "no error", true},
        {"raw, first protected", number_at(protected_level, 1), number_at(ordinary_level, 2), true, qel_text("E000J"), false},
        {"raw, second protected", number_at(ordinary_level, 1), number_at(protected_level, 2), true, qel_text("E000J"), false},
        {"raw, first constant", number_at(constant_level, 1), number_at(ordinary_level, 2), true, qel_text("E000J"), false},
        {"raw, second constant", number_at(ordinary_level, 1), number_at(constant_level, 2), true, qel_text("E000J"), false},
        {"plain, protected and constant", number_at(protected_level, 1), number_at(constant_level, 2), false, "no error", false},
        {"raw, first empty", any(), number_at(constant_level, 2), true, "no error", false},
        {"raw, second empty", number_at(constant_level, 1, true), any(), true, "no error", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // These copies share proxies with the table entry, so a raw swap also changes what the
        // entry reads. That is harmless because each row has its own proxies and is visited once.
        any first = c.first, second = c.second;
        // The aliases stay on the original proxies, which lets the checks below tell exchanged
        // contents from exchanged handles.
        any const first_alias = first, second_alias = second;
        // Taken before the swap, since afterwards the aliases may already show the exchanged
        // contents.
        std::string const before_first = first.to_string(), before_second = second.to_string();

        EXPECT_EQ(thrown_text([&] { first.swap(second, c.raw); }), c.error);

        if (c.error != "no error") {
            // A refused swap must have no partial effect: the first handle stays on its proxy and
            // both texts are unchanged.
            EXPECT_EQ(first.get_proxy(), first_alias.get_proxy());
            EXPECT_EQ(first.to_string(), before_first);
            EXPECT_EQ(second.to_string(), before_second);
        } else if (c.holders_exchanged) {
            // In the first row the handle keeps its proxy, but the alias of 1 now reads 2 and the
            // alias of 2 reads 1.
            EXPECT_EQ(first.get_proxy(), first_alias.get_proxy());
            EXPECT_EQ(first_alias.to_string(), before_second);
            EXPECT_EQ(second_alias.to_string(), before_first);
        } else {
            // Only the two handles trade places; other handles keep their values.
            EXPECT_EQ(first.get_proxy(), second_alias.get_proxy());
            EXPECT_EQ(second.get_proxy(), first_alias.get_proxy());
            EXPECT_EQ(first_alias.to_string(), before_first);
            EXPECT_EQ(second_alias.to_string(), before_second);
        }
    }
}

// A raw swap or a duplicate taken in place leaves each value's content valid
// however long the other value lives, whatever kinds the two hold (numbers
// and booleans share one block with their proxy).
TEST(ValueState, ExchangedContentOutlivesTheOtherValue) {
    // Function pointers rather than stored values, so each call builds a new value whose lifetime
    // the test controls.
    auto const kinds = std::vector<std::pair<char const*, any (*)()>>{
        {"number", [] { return num(7); }},
        {"floating number", [] { return any(tn::numeric(2.5)); }},
        {"boolean", [] { return any(true); }},
        {"string", [] { return str("text"); }},
        {"array", [] { return array_of({num(1), str("a")}); }},
    };
    for (auto const& [first_kind, make_first] : kinds) {
        for (auto const& [second_kind, make_second] : kinds) {
            SCOPED_TRACE(std::string(first_kind) + " and " + second_kind);
            // Each ordered pair of kinds, equal kinds included, runs twice so that either side
            // gets to be the one destroyed first.
            for (bool drop_first : {true, false}) {
                any first = make_first(), second = make_second();
                std::string const first_text = first.to_string(), second_text = second.to_string();
                first.swap(second, true);
                // The contents have crossed over: if the first value is dropped, the survivor is
                // the second, and it must show the first one's text.
                any& kept = drop_first ? second : first;
                std::string const expected = drop_first ? first_text : second_text;
                (drop_first ? first : second) = any();
                any extra = make_first();  // may reuse the freed blocks
                EXPECT_EQ(kept.to_string(), expected);
            }
            any target = make_first();
            // Shares the target's proxy, so reading through it proves that the duplicate was
            // placed in that proxy and the target was not merely pointed elsewhere.
            any const alias = target;
            {
                // Lives only in this inner scope, so it is destroyed before the duplicate is read.
                any const source = make_second();
                target.take_duplicate(source);
            }
            any extra = make_second();
            // The source is gone by now, so the expected text comes from a newly made value of the
            // same kind.
            EXPECT_EQ(alias.to_string(), make_second().to_string());
        }
    }
}

// Checks whether each function shares the source's proxy or makes a new one, and what level and
// mark the result carries.
TEST(ValueState, CopyAndMoveFunctions) {
    struct Case {
        char const* name;
        std::function<any(any&)> apply;
        level start;
        bool marked;
        // Either 1 or 2; try_move gives different results depending on whether another handle
        // shares the proxy.
        int handles;
        bool same_proxy;  // the result shares the source's proxy
        int result_level;
        bool result_marked;
    };
    auto copy = [](any& v) { return tn::copy(v); };
    // copy_no_return changes the handle it is given, so it works on a local handle and that handle
    // is returned as the result.
    auto copy_in_place = [](any& v) {
        any own = v;
        tn::copy_no_return(own);
        return own;
    };
    auto lvalue = [](any& v) { return tn::lvalue(v); };
    auto rvalue = [](any& v) { return tn::rvalue(v); };
    auto try_move = [](any& v) { return tn::try_move(v); };
    // Copying an unmarked value gives a new proxy at level 0, while copying a marked one keeps the
    // proxy and level and clears the mark. With one handle, try_move turns a constant into a
    // marked ordinary value; with two, the level stays 2 and the result is unmarked.
    const std::vector<Case> cases = {
        {"copy of an ordinary value", copy, ordinary_level, false, 1, false, 0, false},
        {"copy of a constant", copy, constant_level, false, 1, false, 0, false},
        {"copy of a marked constant", copy, constant_level, true, 1, true, 2, false},
        {"copy of a marked protected value with two handles", copy, protected_level, true, 2, true, 1, false},
        {"copy_no_return of a marked value", copy_in_place, ordinary_level, true, 1, true, 0, false},
        {"copy_no_return of a constant", copy_in_place, constant_level, false, 1, false, 0, false},
        {"lvalue", lvalue, protected_level, true, 1, true, 1, false},
        {"rvalue", rvalue, constant_level, false, 2, true, 2, true},
        {"try_move with one handle", try_move, constant_level, false, 1, true, 0, true},
        {"try_move with two handles", try_move, constant_level, false, 2, true, 2, false},
        {"try_move of an ordinary value with two handles", try_move, ordinary_level, false, 2, true, 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        any source = number_at(c.start, 7, c.marked);
        // Declared outside the condition so that it keeps the second reference alive during the
        // call. For one-handle rows it stays empty and adds no reference.
        any second_handle;
        if (c.handles == 2) second_handle = source;
        // Recorded before the call, because the function receives the source by reference and
        // could change which proxy it refers to.
        auto const* proxy = source.get_proxy();

        any result = c.apply(source);

        EXPECT_EQ(result.get_proxy() == proxy, c.same_proxy);
        EXPECT_EQ(result.protect_level(), c.result_level);
        EXPECT_EQ(result.is_rvalue(), c.result_marked);
        EXPECT_EQ(result.const_val<tn::numeric>(), tn::numeric(7));
        if (!c.same_proxy) {
            // The source is left as it was.
            EXPECT_EQ(source.get_proxy(), proxy);
            EXPECT_EQ(source.protect_level(), c.start);
            EXPECT_EQ(result.refcount(), 1u);
        }
    }
}
}  // namespace

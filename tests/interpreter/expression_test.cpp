// The dispatch of the evaluator: names, literals, comma lists, array
// literals, choice, pairs, type operators, string literals and malformed
// trees.
#include <gtest/gtest.h>

#include <cctype>

#include "evaluator_support.hpp"

namespace {
using namespace evaluator_test;
using tn::expression_tree;

TEST_F(evaluator, NamesAndLists) {
    define("x", "1");
    EXPECT_EQ(show("x"), "int 1");
    // A name evaluates to the variable itself, so two evaluations give the same proxy. A copy per
    // lookup would still show the right value on the line above but would fail here.
    EXPECT_EQ(eval("x").get_proxy(), eval("x").get_proxy());
    EXPECT_EQ(show("nope"), "Runtime Error: Use of undefined variable \"nope\".");
    EXPECT_EQ(show("1, x, 3"), "int 3");
    // The list runs left to right and gives its last value: x becomes 2 first, so x + 1 is 3.
    // Evaluated in the other order it would give 2.
    EXPECT_EQ(show("(x = 2, x + 1)"), "int 3");
    EXPECT_EQ(show("...x"), "Runtime Error: Wrong declaration of variable argument list.");
    EXPECT_EQ(show("x..."), "Runtime Error: Wrong expanding position.");

    // The tree is built directly, without the fixture's compile(), so that one tree can be
    // evaluated twice with the flag as the only difference: false gives the last element, true
    // refuses the list.
    expression_tree list;
    compiler.build_expr(std::deque<char>{'1', ',', '2'}, list, tn::charset::utf8);
    EXPECT_EQ(describe(runtime.parse_expr(list.root(), false)), "int 2");
    try {
        runtime.parse_expr(list.root(), true);
        ADD_FAILURE() << "a comma list was allowed";
    } catch (tn::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Runtime Error: Do not allowed parallel list.");
    }
}

TEST_F(evaluator, ArrayLiterals) {
    define("a", "{2, 3}");
    define("x", "1");
    EXPECT_EQ(show("{}"), "{}");
    // An expansion splices the elements in place and may occur more than once: 1, then 2 and 3
    // from a, then 4, then 2 and 3 again, six elements in all.
    EXPECT_EQ(show("{1, a..., 4, a...}"), "{1, 2, 3, 4, 2, 3}");
    EXPECT_EQ(show("{x...}"), "Orvanta Error:E0006");
    // Elements are copies, and the literal is a fresh temporary.
    any const literal = eval("{x, a, a...}");
    EXPECT_TRUE(literal.is_rvalue());
    // Both sources change after the literal was built. The nested {2, 3} must stay as it was too,
    // so an array element is copied with its contents and not shared with a.
    eval("x = 5");
    eval("a[0] = 7");
    EXPECT_EQ(describe(literal), "{1, {2, 3}, 2, 3}");
}

TEST_F(evaluator, ChoiceAndPair) {
    int calls = 0;
    // The counter is captured by reference and stands in for a side effect: it stays 0 only if the
    // branch not chosen is never evaluated, which comparing results alone could not show.
    define_value("touch", native([&calls](std::vector<any>&) {
               ++calls;
               return any();
           }));
    define("x", "1");
    define("y", "2");
    EXPECT_EQ(show("true ? x : touch()"), "int 1");
    EXPECT_EQ(show("false ? touch() : y"), "int 2");
    EXPECT_EQ(calls, 0);
    // The condition has to be a boolean; the number 1 is not converted to true.
    EXPECT_EQ(show("1 ? x : y"), "Runtime Error: Unsupported operator operations(Choice).");
    // The chosen value itself: assigning to the choice assigns to it.
    EXPECT_EQ(run({"(true ? x : y) = 5", "x"}), "int 5");

    any const pair = eval("x : y");
    ASSERT_EQ(pair.type(), typeid(tn_impl::pair_type));
    // The pair holds a copy of x, so its first member has another proxy than the variable.
    EXPECT_NE(pair.const_val<tn_impl::pair_type>().first.get_proxy(), eval("x").get_proxy());
    EXPECT_EQ(describe(pair.const_val<tn_impl::pair_type>().second), "int 2");
    // A pair is refused as either operand of another pair, whichever way the parentheses group.
    EXPECT_EQ(show("(1 : 2) : 3"), "Runtime Error: Unsupported operator operations(Pair).");
    EXPECT_EQ(show("1 : (2 : 3)"), "Runtime Error: Unsupported operator operations(Pair).");
}

TEST_F(evaluator, TypeOperators) {
    define_value("empty_value", any());
    define_value("T", any::make_protect<tn::type_t>([] { return any(numeric(7)); }, typeid(numeric)));
    // Types are compared, not values: 1 and 2.5 are both numeric, although one is an integer and
    // the other a float.
    EXPECT_EQ(show("typeid 1 == typeid 2.5"), "true");
    EXPECT_EQ(show("typeid 1 == typeid \"1\""), "false");
    // Applied to a type value, typeid gives the type it describes, here numeric, and not the type
    // of the type object.
    EXPECT_EQ(show("typeid T == typeid 1"), "true");
    tn::type_id const& of_empty = eval("typeid empty_value").const_val<tn::type_id>();
    EXPECT_EQ(of_empty.native_type(), typeid(void));
    EXPECT_EQ(of_empty.structure_id(), 0U);
    EXPECT_EQ(show("new T"), "int 7");
    // gcnew yields a pointer, so the new value 7 is reached through a dereference, while new above
    // gives the value directly.
    EXPECT_EQ(show("*(gcnew T)"), "int 7");
    EXPECT_EQ(eval("gcnew T").type(), typeid(tn::pointer));
    EXPECT_EQ(show("new 1"), "Runtime Error: Unsupported operator operations(New).");
    EXPECT_EQ(show("gcnew 1"), "Runtime Error: Unsupported operator operations(GcNew).");
}

TEST_F(evaluator, StringLiterals) {
    // Starts at a value other than the expected 0, so the check below also fails if the handler
    // never ran.
    int seen_level = -1;
    std::size_t seen_count = 0;
    runtime.add_string_literal("up", tn::callable([&](std::vector<any>& args) {
        seen_level = args.at(0).protect_level();
        seen_count = args.size();
        std::string text = args.at(0).const_val<std::string>();
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char may hold.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return any(text);
    }));
    EXPECT_EQ(show("\"abc\"up"), "\"ABC\"");
    EXPECT_EQ(seen_level, 0);
    EXPECT_EQ(seen_count, 1U);
    EXPECT_EQ(show("\"abc\"down"), "Runtime Error: Undefined String Literal.");
    try {
        // The duplicate must be refused without replacing the first handler. This one returns the
        // empty value, so the "X" expected afterwards proves that the first is still in place.
        runtime.add_string_literal("up", tn::callable([](std::vector<any>&) { return any(); }));
        ADD_FAILURE() << "a second registration was accepted";
    } catch (tn::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Runtime Error: Duplicated String Literal.");
    }
    EXPECT_EQ(show("\"x\"up"), "\"X\"");
    EXPECT_EQ(describe(runtime.get_string_literal("q", "up")), "\"Q\"");
}

TEST_F(evaluator, MalformedTrees) {
    auto error_of = [this](expression_tree const& tree) {
        try {
            runtime.parse_expr(tree.root());
        } catch (std::exception const& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    expression_tree tree;
    EXPECT_EQ(error_of(tree), "Internal Error: The expression tree is not available.");
    // A comma with no operands under it, placed by hand as the root.
    tree.emplace_root_left(tree.root(), static_cast<tn::token_base*>(new tn::token_signal(tn::signal_types::comma)));
    EXPECT_EQ(error_of(tree), "Internal Error: Unrecognized expression.");
    expression_tree line;
    line.emplace_root_left(line.root(), static_cast<tn::token_base*>(new tn::token_endline(1)));
    EXPECT_EQ(error_of(line), "Internal Error: Unrecognized expression.");
}

TEST_F(evaluator, DeepNestingIsAnError) {
    // ((((1 + 1) + 1) + 1) ...) a million levels deep, built by hand.
    auto* plus = new tn::token_signal(tn::signal_types::add);
    auto* one = new tn::token_value(any(numeric(1)));
    expression_tree tree;
    tree.emplace_root_left(tree.root(), static_cast<tn::token_base*>(one));
    // Each pass makes the whole tree so far the left operand of a new plus and hangs a 1 on its
    // right: 1, then 1 + 1, then (1 + 1) + 1. The same two tokens serve every level, so only nodes
    // are added.
    for (int i = 0; i < 1000000; ++i) {
        auto root = tree.emplace_root_left(tree.root(), static_cast<tn::token_base*>(plus));
        tree.emplace_right_left(root, static_cast<tn::token_base*>(one));
    }
    try {
        runtime.parse_expr(tree.root());
        ADD_FAILURE() << "no overflow reported";
    } catch (tn::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Runtime Error: Stack overflow.");
    }
}

// Other operators nest as deep on either side: 1 * (1 * (1 * ...)),
// ((1 < 1) < 1) ..., 1 += (1 += ...), - (- (- ...)); as values and as
// conditions.
TEST_F(evaluator, DeepNestingOfEveryKindIsAnError) {
    using tn::signal_types;
    // Far deeper than any thread's stack allows at a few hundred bytes a level.
    int const depth = 250000;
    auto* one = new tn::token_value(any(numeric(1)));
    auto nested = [one](signal_types signal, bool on_left) {
        auto* operation = new tn::token_signal(signal);
        expression_tree tree;
        if (on_left) {
            tree.emplace_root_left(tree.root(), static_cast<tn::token_base*>(one));
            // The lambda can read depth without capturing it, because it is a const int
            // initialised with a constant.
            for (int i = 0; i < depth; ++i) {
                auto root = tree.emplace_root_left(tree.root(), static_cast<tn::token_base*>(operation));
                tree.emplace_right_left(root, static_cast<tn::token_base*>(one));
            }
        } else {
            auto node = tree.emplace_root_left(tree.root(), static_cast<tn::token_base*>(operation));
            // Here the tree grows downwards: the current operation gets 1 on its left and a new
            // operation on its right, which becomes the current one. With a depth of 2 and mul
            // this gives 1 * (1 * (1 * 1)).
            for (int i = 0; i < depth; ++i) {
                tree.emplace_left_left(node, static_cast<tn::token_base*>(one));
                node = tree.emplace_right_left(node, static_cast<tn::token_base*>(operation));
            }
            // The loop leaves the innermost operation without operands, so both are filled in
            // here.
            tree.emplace_left_left(node, static_cast<tn::token_base*>(one));
            tree.emplace_right_left(node, static_cast<tn::token_base*>(one));
        }
        return tree;
    };
    auto overflow = [](auto evaluate) {
        try {
            evaluate();
            return std::string("no overflow reported");
        } catch (tn::runtime_error const& error) {
            return std::string(error.what());
        }
    };
    // Each shape through the entries that have a path of their own for it.
    enum entry { value = 1, unused = 2, condition = 4 };
    struct shape {
        signal_types signal;
        bool on_left;
        int entries;
    };
    for (shape const& nesting : std::initializer_list<shape>{{signal_types::mul, false, value},
                                                             {signal_types::less, true, value | condition},
                                                             {signal_types::equal, false, condition},
                                                             {signal_types::add_assign, false, value | unused},
                                                             {signal_types::minus, false, value}}) {
        expression_tree const tree = nested(nesting.signal, nesting.on_left);
        int const kind = static_cast<int>(nesting.signal);
        // For add_assign the text also shows the order: assigning to the literal 1 is an error of
        // its own, yet the overflow on the way down the right operands must be what is reported.
        char const* const expected = "Runtime Error: Stack overflow.";
        if (nesting.entries & value) {
            EXPECT_EQ(overflow([&] { runtime.parse_expr(tree.root()); }), expected) << kind;
        }
        if (nesting.entries & unused) {
            EXPECT_EQ(overflow([&] { runtime.parse_unused(tree.root()); }), expected) << kind;
        }
        if (nesting.entries & condition) {
            EXPECT_EQ(overflow([&] { runtime.parse_condition(tree.root()); }), expected) << kind;
        }
    }
}
}  // namespace

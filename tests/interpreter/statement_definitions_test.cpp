// Variable definitions and using, as the var, link, constant and using
// statements carry them out, and their compile-time shape checks.
#include "statement_test_support.hpp"

namespace {
using namespace statement_test;

// Runs the interpreter's definition and checking routines directly on parsed trees, without
// building statements. The helpers parse source text, store the tree in the fixture, call one
// routine and turn its outcome into error text or "no error"; the tests then read the bound names
// back. Run-time definition binds names in the innermost scope, while the compile-time checks only
// judge the shape and can record the declared names. Tests that run a definition twice or look at
// a folded value work on the tree stored last, so a helper that stores another tree in between
// changes what they see.
class Definitions : public statement_fixture {
protected:
    any array(std::vector<any> items) { return any::make<tn_impl::array_type>(items.begin(), items.end()); }
    any number(long long value) { return any(tn::numeric(value)); }

    // parse_define_var over the tree of `source`; the error text or "no error".
    std::string define(char const* source, bool constant = false, bool link = false) {
        trees.push_back(tree(source));
        return thrown_text([&] { instance().parse_define_var(trees.back().root(), constant, link); });
    }
    // parse_define_var over the last tree again.
    std::string again(bool constant = false, bool link = false) {
        // Nothing is parsed here, so the second run meets the same nodes and the same folded value
        // as the first.
        return thrown_text([&] { instance().parse_define_var(trees.back().root(), constant, link); });
    }
    std::string check(char const* source, bool record, bool constant) {
        trees.push_back(tree(source));
        return thrown_text([&] { instance().check_define_var(trees.back().root(), record, constant); });
    }
    std::string eval_text(char const* source) { return describe(tn::eval(context, source)); }

    // Keeps the trees alive for the whole test, since tests compare addresses of values held in
    // them. Adding to the end of a deque leaves references to earlier elements valid.
    std::deque<expression_tree> trees;
};

TEST_F(Definitions, VarCopiesLinkSharesConstantBindsTheFoldedValue) {
    global("source", array({number(1), array({number(2)})}));
    EXPECT_EQ(define("copied = source"), "no error");
    EXPECT_EQ(define("linked = source", false, true), "no error");
    // Both writes come after the definitions, one at the top level and one in the nested array.
    // The copy shows neither, so it is deep, and the link shows both.
    tn::eval(context, "source[0] = 10");
    tn::eval(context, "source[1][0] = 20");
    EXPECT_EQ(eval_text("copied"), "{1, {2}}");
    EXPECT_EQ(eval_text("linked"), "{10, {20}}");

    EXPECT_EQ(define("fixed = 6 * 7", true), "no error");
    // The cast holds because 6 * 7 has already been folded into a single value token. Equal
    // addresses then prove that the constant binds that very value and not a copy of it.
    auto const* folded = static_cast<tn::token_value const*>(trees.back().root().right().data());
    EXPECT_EQ(&value_of("fixed").const_val<tn::numeric>(), &folded->get_value().const_val<tn::numeric>());
}

TEST_F(Definitions, OnlyAConstantReplacesANameOfTheInnermostScope) {
    // The same definition running again in the same scope clashes.
    EXPECT_EQ(define("name = 4"), "no error");
    EXPECT_EQ(again(), "Runtime Error: Target domain exist variable \"name\".");
    EXPECT_EQ(again(false, true), "Runtime Error: Target domain exist variable \"name\".");
    auto const* folded = static_cast<tn::token_value const*>(trees.back().root().right().data());
    // A plain definition copies even a literal, so its address differs from the token's until the
    // constant run below replaces the binding.
    EXPECT_NE(&value_of("name").const_val<tn::numeric>(), &folded->get_value().const_val<tn::numeric>());
    EXPECT_EQ(again(true), "no error");
    EXPECT_EQ(&value_of("name").const_val<tn::numeric>(), &folded->get_value().const_val<tn::numeric>());
}

TEST_F(Definitions, AListDefinesInOrderAndKeepsWhatWasDefinedBeforeAnError) {
    // The elements are handled left to right: first is bound, second fails, and third is never
    // reached.
    EXPECT_EQ(define("first = 1, second = missing, third = 3"),
              "Runtime Error: Use of undefined variable \"missing\".");
    EXPECT_EQ(show("first"), "1");
    EXPECT_EQ(show("third"), "Runtime Error: Use of undefined variable \"third\".");
    // Each name is bound before the next element is evaluated, so q can use p and becomes 2.
    EXPECT_EQ(define("p = 1, q = p + 1"), "no error");
    EXPECT_EQ(show("q"), "2");
}

TEST_F(Definitions, StructuredBindingsFollowNestedArrays) {
    global("nested", array({number(1), array({number(2), array({number(3)})})}));
    // The value is {1, {2, {3}}}, so a takes 1, b takes 2 and c takes the remaining array {3}.
    EXPECT_EQ(define("(a, (b, c)) = nested"), "no error");
    EXPECT_EQ(show("a") + " " + show("b") + " " + show("c"), "1 2 {3}");
    // Copies are made at the leaves only: c is a copy, l shares.
    EXPECT_EQ(define("(k, (m, l)) = nested", false, true), "no error");
    // The write reaches l through the shared inner array, while c was copied earlier and keeps 3.
    tn::eval(context, "nested[1][1][0] = 30");
    EXPECT_EQ(show("c") + " " + show("l"), "{3} {30}");

    struct Case {
        char const* source;
        char const* error;
        char const* unbound;
    };
    // The number of elements is compared before a name of that level is bound, which is why x1 and
    // y4 stay undefined.
    Case const cases[] = {
        {"(x1, y1) = {1, 2, 3}", "Runtime Error: Unmatched structured binding while variable definition.", "x1"},
        {"(x2, y2) = 5", "Runtime Error: Only support structured binding with array while variable definition.",
         "x2"},
        {"(x3, (y3, z3)) = {1, 2}",
         "Runtime Error: Only support structured binding with array while variable definition.", "y3"},
        {"(x4, (y4, z4)) = {1, {2}}", "Runtime Error: Unmatched structured binding while variable definition.", "y4"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(define(c.source), c.error);
        EXPECT_EQ(show(c.unbound), std::string("Runtime Error: Use of undefined variable \"") + c.unbound + "\".");
    }
    // The failure at the nested level comes after the outer names were bound.
    EXPECT_EQ(show("x3"), "1");
}

TEST_F(Definitions, RunTimeDefinitionsRefuseOtherShapes) {
    EXPECT_EQ(define("a + 1"), "Runtime Error: Wrong grammar for variable definition(6).");
    EXPECT_EQ(define("a"), "Runtime Error: Wrong grammar for variable definition(6).");
    // b is not defined, yet the error is about grammar: a constant's right side must already be a
    // folded value and is not looked up.
    EXPECT_EQ(define("a = b", true), "Runtime Error: Wrong grammar for constant variable definition(3).");
}

TEST_F(Definitions, CompileTimeChecksTestTheShape) {
    global("values", array({number(1), number(2)}));
    struct Case {
        char const* source;
        bool constant;
        char const* error;
    };
    // The number in the message tells which check refused the row: a left side that is no name
    // gives 2, and a bad element inside a structured binding gives 8. A constant also needs a
    // right side that is known before running, so values is refused where 6 * 7 or a literal array
    // would pass.
    Case const cases[] = {
        {"a = 1, (b, c) = values", false, "no error"},
        {"a = 1, b = 2", true, "no error"},
        {"(a, (b, c)) = {1, {2, 3}}", true, "no error"},
        {"a", false, "Runtime Error: Wrong grammar for variable definition(1)."},
        {"a = 1, b", false, "Runtime Error: Wrong grammar for variable definition(1)."},
        {"1 = 2", false, "Runtime Error: Wrong grammar for variable definition(2)."},
        {"a.b = 2", false, "Runtime Error: Wrong grammar for variable definition(2)."},
        {"a == 1", false, "Runtime Error: Wrong grammar for variable definition(5)."},
        {"a = values", true, "Runtime Error: Wrong grammar for constant variable definition(3)."},
        {"(a, b) = values", true, "Runtime Error: Wrong grammar for constant variable definition(4)."},
        {"(a, 1) = values", false, "Runtime Error: Wrong grammar for variable definition(8)."},
        {"(a, b + 1) = values", false, "Runtime Error: Wrong grammar for variable definition(8)."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(check(c.source, false, c.constant), c.error);
    }
}

TEST_F(Definitions, ChecksRecordDeclaredNamesOnlyWhenAsked) {
    // Looks in the innermost record set, the one the checks write to.
    auto recorded = [&](char const* name) { return storage().record_sets().back().contains(name); };
    // v is defined nowhere and the check still passes, so the right side is not evaluated. Nothing
    // is recorded either, which lets the next check declare the same names.
    EXPECT_EQ(check("r1 = 1, (r2, (r3)) = v", false, false), "no error");
    EXPECT_FALSE(recorded("r1"));
    EXPECT_EQ(check("r1 = 1, (r2, (r3, r4)) = v", true, false), "no error");
    EXPECT_TRUE(recorded("r1") && recorded("r2") && recorded("r3") && recorded("r4"));
    // The clash comes from the recorded name alone, as r1 was never bound to a value.
    EXPECT_EQ(check("r1 = 2", true, false), "Runtime Error: Redefinition of variable \"r1\".");

    // A declaration is a list of bare names, nested or not, with no assignment.
    trees.push_back(tree("d1, (d2, d3)"));
    EXPECT_EQ(thrown_text([&] { instance().check_declar_var(trees.back().root(), true); }), "no error");
    EXPECT_TRUE(recorded("d1") && recorded("d3"));
    trees.push_back(tree("d4 + 1"));
    EXPECT_EQ(thrown_text([&] { instance().check_declar_var(trees.back().root(), true); }),
              "Runtime Error: Wrong grammar for variable declaration.");
}

// Adds what using needs to the definition helpers: namespace values built in native code, and a
// call to parse_using on a tree stored with the others.
class Using : public Definitions {
protected:
    // A namespace value whose storage holds the given numbers.
    any space(std::vector<std::pair<char const*, long long>> names) {
        auto made = std::make_shared<tn::name_space>();
        for (auto const& [name, value] : names) made->get_domain().add_var(name, number(value));
        return tn::make_namespace(made);
    }
    std::string use(char const* source, bool override) {
        trees.push_back(tree(source));
        return thrown_text([&] { instance().parse_using(trees.back().root(), override); });
    }
};

TEST_F(Using, BindsEveryNameOfTheNamespaceSharingItsValue) {
    any const ns = space({{"u1", 1}, {"u2", 2}});
    global("ns", ns);
    EXPECT_EQ(use("ns", false), "no error");
    auto const& storage_of_ns = ns.const_val<std::shared_ptr<tn::name_space>>()->get_domain();
    // Equal addresses show that using shares the namespace's value instead of copying it.
    EXPECT_EQ(&value_of("u2").const_val<tn::numeric>(), &storage_of_ns.get_var("u2").const_val<tn::numeric>());
    // The first name met (in the storage's order) clashes.
    EXPECT_EQ(use("ns", false).rfind("Runtime Error: Target domain exist variable \"u", 0), 0U);
    // With override set, the names bound by the first call are replaced without an error.
    EXPECT_EQ(use("ns", true), "no error");
}

TEST_F(Using, TheElementsOfAListNeverOverride) {
    global("first", space({{"shared", 1}}));
    global("second", space({{"shared", 2}}));
    // The override argument is true, yet the second namespace still clashes on shared, and the
    // value from the first one stays bound.
    EXPECT_EQ(use("first, second", true), "Runtime Error: Target domain exist variable \"shared\".");
    EXPECT_EQ(show("shared"), "1");
}

TEST_F(Using, OnlyNamespacesCanBeUsed) {
    global("plain", number(1));
    EXPECT_EQ(use("plain", false), "Runtime Error: Only support involve namespace.");
    // In a list each element is checked as a namespace, so the parentheses don't change the error.
    EXPECT_EQ(use("(plain, plain)", false), "Runtime Error: Only support involve namespace.");
}
}  // namespace

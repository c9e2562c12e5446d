// The expression rewriter (trim_expr) and the constant folder (opt_expr),
// seen through the trees the compiler's expression entry builds in a
// context with a program instance.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.hpp"
#include "front_end_support.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "value/value.hpp"

namespace {
using front_end_test::thrown_text;
using tn::expression_tree;
using tn::token_base;
using tn::token_types;
using tn_impl::any;

// Declared ahead because list_shape and shape call each other for nested lists.
std::string shape(expression_tree::iterator node);

// Writes the trees of a list token between braces after its head, so two trees a and b under
// "args" give args{a, b}. An empty list gives args{}.
std::string list_shape(char const* head, tn::tree_list const& trees) {
    std::string text = head;
    text += '{';
    for (std::size_t i = 0; i < trees.size(); ++i) text += (i ? ", " : "") + shape(trees[i].root());
    return text + '}';
}

// A value as "v:" and its text (strings quoted); signals by their text, with
// neg, deref and bind for the operators the rewriter makes. A value token or
// a list shows no children: what stays below them is never evaluated.
std::string shape(expression_tree::iterator node) {
    // Two kinds of absence are kept apart: a position with no node prints as a dot, a node that
    // holds no token as an underscore. The expected trees below depend on the difference.
    if (!node.usable()) return "·";
    token_base const* token = node.data();
    if (token == nullptr) return "_";
    std::string text;
    switch (token->get_type()) {
        case token_types::value: {
            any const& value = static_cast<tn::token_value const*>(token)->get_value();
            // Quotes keep the string "1" distinct from the number 1, which to_string alone would
            // print alike.
            if (value.type() == typeid(std::string)) return "v:\"" + value.const_val<std::string>() + '"';
            return "v:" + value.to_string();
        }
        case token_types::parallel: return list_shape("list", static_cast<tn::token_parallel const*>(token)->get_list());
        case token_types::id: text = static_cast<tn::token_id const*>(token)->get_name(); break;
        case token_types::literal: text = "lit"; break;
        case token_types::arglist: text = list_shape("args", static_cast<tn::token_arglist const*>(token)->get_list()); break;
        case token_types::array: text = list_shape("array", static_cast<tn::token_array const*>(token)->get_list()); break;
        case token_types::expand:
            // An expansion carries a tree of its own besides its ordinary children, so x... prints
            // its operand twice: expand{x}(x, _).
            text = "expand{" + shape(static_cast<tn::token_expand const*>(token)->get_tree().root()) + "}";
            break;
        case token_types::signal: {
            // Unary and binary forms have separate signals after rewriting. Naming them here lets
            // a test tell neg(_, x) from -(a, x).
            auto const signal = static_cast<tn::token_signal const*>(token)->get_signal();
            text = signal == tn::signal_types::minus    ? "neg"
                   : signal == tn::signal_types::deref  ? "deref"
                   : signal == tn::signal_types::bind   ? "bind"
                                                        : std::string(tn::signal_text(signal));
            break;
        }
        default: text = "?";
    }
    // Children appear as soon as one side exists, so a leaf stays a bare name and a missing side
    // is still marked.
    if (node.left().usable() || node.right().usable()) text += "(" + shape(node.left()) + ", " + shape(node.right()) + ")";
    return text;
}

// Wraps a C++ function as a protected callable, which makes it a constant to the folder. The kind
// then decides whether a call to it may be evaluated while compiling.
any native(std::function<any(std::vector<any>&)> function, tn::callable::types kind) {
    return any::make_protect<tn::callable>(tn::callable::function_type(std::move(function)), kind);
}

// Gives each test its own context and keeps each tree it builds. The usual path is to declare
// names, call tree_of and compare the text, then, where the token itself matters, look at
// trees.back().
class Optimizer : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the context and the trees are both still alive
    // during collection.
    ~Optimizer() override { tn::collect_garbage(context); }

    tn::compiler_type& compiler() { return *context->compiler; }
    tn::domain_manager& storage() { return context->instance->storage; }

    std::string tree_of(std::string_view text) {
        // The tree is stored before it is built and stays stored if building throws. After
        // error_of, trees.back() may therefore be an incomplete tree. A deque also keeps earlier
        // trees in place as more are added.
        trees.emplace_back();
        compiler().build_expr(front_end_test::chars(text), trees.back(), tn::charset::utf8);
        return shape(trees.back().root());
    }
    std::string error_of(std::string_view text) { return thrown_text([&] { tree_of(text); }); }

    // A name declared in the scope being compiled and bound to `value`, as a
    // constant line or an import binds it.
    void declare(std::string const& name, any const& value) {
        // Both steps are needed: the record declares the name in the current set, and the variable
        // gives the folder a value to read. Whether the name folds then depends on the value being
        // protected.
        storage().add_record(name);
        storage().add_var(name, value);
    }

    std::shared_ptr<tn::context_type> context = tn::create_context({});
    std::deque<expression_tree> trees;
};

TEST_F(Optimizer, TheRewriterNormalisesShapes) {
    // With folding on, the last case would come out as v:7 and hide the shape under test.
    compiler().disable_optimizer = true;
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // Parentheses matter in the list cases. (a, b) = arr binds a whole list, while a, b = arr is a
    // list whose second element is an assignment. A chain a, b, c becomes one flat list, but a
    // parenthesised (b, c) remains a list inside the outer one.
    Case const cases[] = {
        {"-x", "neg(_, x)"},
        {"a - x", "-(a, x)"},
        {"*p", "deref(_, p)"},
        {"a * p", "*(a, p)"},
        {"-x - y", "-(neg(_, x), y)"},
        {"(a, b) = arr", "bind(list{a, b}, arr)"},
        {"a, b = arr", "list{a, =(b, arr)}"},
        {"a, (b, c)", "list{a, list{b, c}}"},
        {"a, b, c", "list{a, b, c}"},
        {"(a + b) * c", "*(+(a, b), c)"},
        {"f(x...)", "[call](f, args{expand{x}(x, _)})"},
        {"1 + 2 * 3", "+(v:1, *(v:2, v:3))"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }
}

TEST_F(Optimizer, TheRewriterRefusesMalformedOperators) {
    struct Case {
        std::string_view source;
        std::string_view error;
    };
    // The cases fall into four groups: prefix operators given a left operand, member access whose
    // right side is not a name, a choice without its second branch, and lambda parameters that
    // repeat, follow a variadic, are not names or reuse self.
    Case const cases[] = {
        {"a & b", "Compile Error: Wrong grammar for addr expression."},
        {"a ! b", "Compile Error: Wrong grammar for not expression."},
        {"a new b", "Compile Error: Wrong grammar for new expression."},
        {"a typeid b", "Compile Error: Wrong grammar for typeid expression."},
        {"a gcnew b", "Compile Error: Wrong grammar for gcnew expression."},
        {"x.1", "Compile Error: Wrong grammar for dot expression."},
        {"p->1", "Compile Error: Wrong grammar for arrow expression."},
        {"c ? a", "Compile Error: Wrong grammar for choice expression."},
        {"[](a, a) -> a", "Compile Error: Redefinition of function argument."},
        {"[](a, ...b) -> b", "Compile Error: Redefinition of function argument(Multi-define of vargs)."},
        {"[](a + 1) -> a", "Compile Error: Unexpected element in function argument list."},
        {"[](self) -> self", "Runtime Error: Overwrite the default argument \"self\"."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(error_of(c.source), c.error);
    }
    // The last cases throw from within a lambda's parameters. The flag must be down again
    // afterwards, or the same compiler would treat the next expression as parameters.
    EXPECT_FALSE(compiler().trimming_lambda_params);
}

TEST_F(Optimizer, BareMembersOfAStructureBodyBecomeAccessesOnThis) {
    compiler().disable_optimizer = true;
    // The record set of a structure body declaring x, then a function body.
    storage().add_set();
    storage().mark_set_as_struct(false);
    storage().add_record("x");
    storage().add_set();
    // x is rewritten to an access on this, while y, declared nowhere, is left as a plain name.
    EXPECT_EQ(tree_of("x + y"), "+(.(this(x, ·), x), y)");
    EXPECT_EQ(error_of("[](x) -> 1"), "Compile Error: Symbol collision with structure member \"x\".");
    // A name declared in the scope being compiled stays as it is.
    storage().add_record("x");
    // The nearer record now wins, so the same source gives a plain x.
    EXPECT_EQ(tree_of("x + y"), "+(x, y)");
    // Undoes both add_set calls, the function body's first and then the structure's.
    storage().remove_set();
    storage().remove_set();
}

TEST_F(Optimizer, FindIdRefSkipsArgumentAndParallelLists) {
    struct Case {
        std::string_view source;
        bool found;
    };
    // The search enters operators, array literals and parentheses, but not call arguments, so
    // f(self) does not count as a reference even though the name is written there.
    Case const cases[] = {{"a + self", true}, {"{1, self}", true}, {"(self)", true},
                          {"f(self)", false}, {"g + h", false}};
    compiler().disable_optimizer = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        // Called for its side effect: the returned text is dropped and the next line searches the
        // stored tree.
        tree_of(c.source);
        EXPECT_EQ(tn::compiler_type::find_id_ref(trees.back().root(), "self"), c.found);
    }
}

TEST_F(Optimizer, ConstantSubtreesFoldIntoPooledValues) {
    // k is protected and so foldable. "ordinary" below is declared the same way but unprotected,
    // and an expression that reads it must wait for run time.
    declare("k", any::make_protect<tn::numeric>(5));
    storage().add_record("ordinary");
    storage().add_var("ordinary", any(tn::numeric(1)));
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // Folding works upwards from the leaves: 2 * 3 gives 6, then 1 + 6 gives 7. A constant
    // condition drops the other branch entirely. Where the operator itself must stay, constant
    // operands may still be replaced, as in ordinary = k, though new keeps its operand as the name
    // k.
    Case const cases[] = {
        {"1 + 2 * 3", "v:7"},
        {"k + 1", "v:6"},
        {"-k", "v:-5"},
        {"ordinary + 1", "+(ordinary, v:1)"},
        {"true ? a : b", "a"},
        {"false ? a : b + 1", "+(b, v:1)"},
        {"\"a\" + k", "v:\"a5\""},
        {"new k", "new(_, k)"},
        {"gcnew k", "gcnew(_, v:5)"},
        {"ordinary = k", "=(ordinary, v:5)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }
    // A constant condition of the wrong type is reported while compiling, unlike the failed
    // additions in FailuresAreLeftForRunTime, which are left in the tree.
    EXPECT_EQ(error_of("1 ? a : b"), "Compile Error: Choice condition must be boolean.");
    // Every folded value is protected and held by the constant pool.
    tree_of("2 + 2");
    // The cast is unchecked and holds because 2 + 2 folds to a value token. The folding has to
    // come immediately before, since the test looks at the pool's last entry.
    any const& folded = static_cast<tn::token_value const*>(trees.back().root().data())->get_value();
    EXPECT_EQ(folded.protect_level(), 1);
    EXPECT_TRUE(compiler().constant_pool.back().compare(folded));
}

TEST_F(Optimizer, OperatorsThatWriteAreNeverFolded) {
    any const constant = any::make_protect<tn::numeric>(5);
    declare("c", constant);
    declare("items", any::make_protect<tn_impl::array_type>(tn_impl::array_type{any::make_protect<tn::numeric>(1)}));
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // The operand is replaced by its constant but the operator node stays, so the write is
    // attempted at run time. For items[0]++ the access folds to 1 first, and the increment remains
    // around it.
    Case const cases[] = {
        {"c++", "++(v:5, _)"},        {"--c", "--(_, v:5)"},      {"c += 1", "+=(v:5, v:1)"},
        {"c ^= 2", "^=(v:5, v:2)"},   {"c = 1", "=(v:5, v:1)"},   {"c := 1", ":=(v:5, v:1)"},
        {"items[0]++", "++(v:1, _)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }
    // Building the trees must not have carried out the writes: an increment applied while folding
    // would leave 6 here, or 2 in the array.
    EXPECT_EQ(constant.const_val<tn::numeric>().to_string(), "5");
    EXPECT_EQ(tn::eval(context, "items[0]").to_string(), "1");
}

TEST_F(Optimizer, ACompiledConstantIsNotChangedByAnIncrement) {
    std::istringstream source("constant c = 1\nc++\n");
    context->file_path = "case.tn";
    context->instance->compile(source);
    EXPECT_EQ(tn::eval(context, "c").to_string(), "1");
    EXPECT_EQ(thrown_text([&] { context->instance->interpret(); }),
              "File \"case.tn\", line 2: Orvanta Error:E000K\n>\tc++\n");
    EXPECT_EQ(tn::eval(context, "c").to_string(), "1");
}

// Each program writes below the first level of a literal, by one path, in a
// function called twice, and records what it read in `seen`. Folded, the
// literal is constant at every depth and the write fails as one at the first
// level does; unfolded, each evaluation builds a fresh literal.
TEST(OptimizerLiterals, NoPathWritesBelowTheFirstLevelOfAFoldedLiteral) {
    struct Case {
        char const* path;
        char const* body;  // defines f
        char const* error;
        char const* unfolded;
    };
    // With folding off, f runs twice and starts from a fresh literal each time: {{1}} plus 1 gives
    // 2 in both calls, so seen is {2, 2}. A literal shared between calls would give {2, 3}. The
    // member case reports E000K because it fails in a push_back call, where the others expect
    // E000J.
    Case const cases[] = {
        {"parameter", "function g(p)\n    p[0][0] += 1\n    seen.push_back(p[0][0])\nend\nfunction f()\n    g({{1}})\nend\n",
         "E000J", "{2, 2}"},
        {"expansion", "function g(p)\n    p[0] += 1\n    seen.push_back(p[0])\nend\nfunction f()\n    g({{1}}...)\nend\n",
         "E000J", "{2, 2}"},
        {"foreach", "function f()\n    foreach x in {{5}}\n        x[0] += 1\n        seen.push_back(x[0])\n    end\nend\n",
         "E000J", "{6, 6}"},
        {"link", "function f()\n    link x = {{7}}\n    x[0][0] += 1\n    seen.push_back(x[0][0])\nend\n", "E000J",
         "{8, 8}"},
        {"pointer", "function f()\n    var q = &{{7}}\n    (*q)[0][0] += 1\n    seen.push_back((*q)[0][0])\nend\n",
         "E000J", "{8, 8}"},
        {"swap", "function f()\n    var t = {0}\n    swap(t, {{1}}[0])\n    seen.push_back({{1}}[0])\nend\n", "E000J",
         "{{1}, {1}}"},
        {"member", "function f()\n    var e = {{1}}[0]\n    {{1}}[0].push_back(2)\n    seen.push_back({{1}})\nend\n",
         "E000K", "{{{1}}, {{1}}}"},
        {"pair", "function f()\n    var q = {0} : {{2}}\n    ({0} : {{2}}).second[0][0] += 1\n    seen.push_back(1)\nend\n",
         "E000J", "{1, 1}"},
        {"hash_map value",
         "function f()\n    link m = {1 : {5}}.to_hash_map()\n    m[1][0] += 1\n    seen.push_back(m[1][0])\nend\n",
         "E000J", "{6, 6}"},
        {"hash_set element",
         "function f()\n    foreach x in {1}.to_hash_set()\n        x += 1\n        seen.push_back(x)\n    end\nend\n",
         "E000J", "{2, 2}"},
        {"list", "function f()\n    link l = {{1}}.to_list()\n    l.front[0] += 1\n    seen.push_back(l.front[0])\nend\n",
         "E000J", "{2, 2}"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        for (bool const fold : {true, false}) {
            SCOPED_TRACE(fold ? "folded" : "unfolded");
            // A new context per run keeps the constant pool and seen from carrying over between
            // the folded and unfolded passes.
            std::shared_ptr<tn::context_type> context = tn::create_context({});
            // Has to be set before compile, because folding happens there and not in interpret.
            context->compiler->disable_optimizer = !fold;
            context->file_path = "case.tn";
            // seen comes first so that f can refer to it, then the body defines f, and the two
            // calls follow.
            std::istringstream source(std::string("var seen = {}\n") + c.body + "f()\nf()\n");
            context->instance->compile(source);
            std::string const raised = thrown_text([&] { context->instance->interpret(); });
            if (fold) {
                // The raised text also carries the file and line, so the code is searched for
                // instead of comparing the whole message.
                EXPECT_NE(raised.find(std::string("Orvanta Error:") + c.error), std::string::npos) << raised;
                // In each body the failing write stands before the push_back into seen, so an
                // empty array shows that execution stopped at the write.
                EXPECT_EQ(tn::eval(context, "seen").to_string(), "{}");
            } else {
                EXPECT_EQ(raised, "no error");
                EXPECT_EQ(tn::eval(context, "seen").to_string(), c.unfolded);
            }
            // This test has no fixture, so each context is collected by hand, as the fixture's
            // destructor does for the others.
            tn::collect_garbage(context);
        }
    }
}

TEST_F(Optimizer, FailuresAreLeftForRunTime) {
    declare("k", any::make_protect<tn::numeric>(5));
    // Adding a number and a string fails, yet tree_of does not throw: the folder gives up and
    // leaves the addition with its two constants.
    EXPECT_EQ(tree_of("1 + \"a\""), "+(v:1, v:\"a\")");
    EXPECT_EQ(tree_of("\"text\"nosuch"), "lit");
    // Evaluating the same tree is what raises the error for the unknown suffix.
    EXPECT_EQ(thrown_text([&] { context->instance->parse_expr(trees.back().root()); }),
              "Runtime Error: Undefined String Literal.");
    // Once the suffix has a handler, the literal folds: the handler gets "text" as its first
    // argument and returns "text!".
    context->instance->add_string_literal(
        "up", tn::callable([](std::vector<any>& args) { return any(args.at(0).const_val<std::string>() + "!"); }));
    EXPECT_EQ(tree_of("\"text\"up"), "v:\"text!\"");
}

TEST_F(Optimizer, PureCallsWithConstantArgumentsFold) {
    using kind = tn::callable::types;
    // Adds up its arguments from 0, so an expansion shows in the total: pure(10, duo...) is 10 + 1
    // + 2 = 13.
    auto sum = [](std::vector<any>& args) {
        tn::numeric total(0);
        for (any const& arg : args) total = total + arg.const_val<tn::numeric>();
        return any(total);
    };
    // The same function is declared under two kinds, so any difference between pure(1, 2) and
    // plain(1, 2) comes from the kind alone.
    declare("pure", native(sum, kind::request_fold));
    declare("plain", native(sum, kind::normal));
    // An exception thrown while folding must not escape the compiler; the call is kept for run
    // time instead.
    declare("throws", native([](std::vector<any>&) -> any { throw tn::runtime_error("no"); }, kind::request_fold));
    declare("duo", any::make_protect<tn_impl::array_type>(
                        tn_impl::array_type{any::make_protect<tn::numeric>(1), any::make_protect<tn::numeric>(2)}));
    storage().add_record("x");
    storage().add_var("x", any(tn::numeric(1)));
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // Even where the call stays, its parts are folded: the function name has become a value and
    // constant arguments appear as v:. A single unprotected argument such as x is enough to keep
    // the call.
    Case const cases[] = {
        {"pure(1, 2)", "v:3"},
        {"pure(10, duo...)", "v:13"},
        {"pure(1, x)", "[call](v:[tn::function], args{v:1, x})"},
        {"plain(1, 2)", "[call](v:[tn::function], args{v:1, v:2})"},
        {"throws(1)", "[call](v:[tn::function], args{v:1})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }
}

TEST_F(Optimizer, ArraysOfConstantsFoldWithExpansionsSpliced) {
    declare("duo", any::make_protect<tn_impl::array_type>(
                        tn_impl::array_type{any::make_protect<tn::numeric>(1), any::make_protect<tn::numeric>(2)}));
    storage().add_record("x");
    storage().add_var("x", any(tn::numeric(1)));
    EXPECT_EQ(tree_of("{1, 2, 3}"), "v:{1, 2, 3}");
    any const& folded = static_cast<tn::token_value const*>(trees.back().root().data())->get_value();
    EXPECT_EQ(folded.protect_level(), 1);
    // Protecting the array alone would still let its elements be changed, so each is checked too.
    for (any const& element : folded.const_val<tn_impl::array_type>()) EXPECT_EQ(element.protect_level(), 1);
    // The elements of duo are placed directly in the new array; inserting duo as one element would
    // give {0, {1, 2}}.
    EXPECT_EQ(tree_of("{0, duo...}"), "v:{0, 1, 2}");
    // Nested literals and pairs hold their parts as copies would be held:
    // the elements of the outermost array pooled, everything below them not.
    EXPECT_EQ(tree_of("{\"a\" : {{1}, \"b\" : {2}}}"), "v:{a : {{1}, b : {2}}}");
    // The literal is an array holding one pair. Its second part, inner, is the array of {1} and
    // the pair for "b", and deepest is the {2} inside that pair. Protection is expected on the
    // outer pair but not on the parts below.
    any const& nested = static_cast<tn::token_value const*>(trees.back().root().data())->get_value();
    any const& pair = nested.const_val<tn_impl::array_type>().front();
    EXPECT_EQ(pair.protect_level(), 1);
    any const& inner = pair.const_val<tn_impl::pair_type>().second;
    EXPECT_EQ(inner.protect_level(), 0);
    EXPECT_FALSE(inner.is_rvalue());
    for (any const& element : inner.const_val<tn_impl::array_type>()) EXPECT_EQ(element.protect_level(), 0);
    auto const& deepest = inner.const_val<tn_impl::array_type>().back().const_val<tn_impl::pair_type>().second;
    EXPECT_EQ(deepest.protect_level(), 0);
    // Looks for the very same value by its proxy. Comparing contents could match an equal constant
    // pooled for another expression.
    auto pooled = [&](any const& part) {
        for (any const& entry : compiler().constant_pool)
            if (entry.get_proxy() == part.get_proxy()) return true;
        return false;
    };
    EXPECT_TRUE(pooled(pair));
    EXPECT_FALSE(pooled(inner));
    EXPECT_FALSE(pooled(deepest));
    // One unprotected element keeps the array node, though its constant element is still a value.
    EXPECT_EQ(tree_of("{1, x}"), "array{v:1, x}");
}

TEST_F(Optimizer, MemberAccessFoldsOnlyToProtectedMembers) {
    auto space = std::make_shared<tn::name_space>();
    space->get_domain().add_var("fixed", any::make_protect<tn::numeric>(3));
    // Unprotected, so its value may change before the program runs and must be read then.
    space->get_domain().add_var("loose", any(tn::numeric(4)));
    declare("ns", tn::make_namespace(space));
    EXPECT_EQ(tree_of("ns.fixed"), "v:3");
    // The access stays but its left side has folded to the namespace value. Two prefixes are
    // compared because the printed text of that value is not the point here.
    EXPECT_EQ(tree_of("ns.loose").substr(0, 2), ".(");
    EXPECT_EQ(tree_of("ns.loose").substr(2, 2), "v:");
    // A failing access leaves the access and its left operand as they were,
    // however folding the operand had changed it (a parenthesised operand
    // has folded on its own before).
    declare("k", any::make_protect<tn::numeric>(5));
    declare("duo", any::make_protect<tn_impl::array_type>(
                        tn_impl::array_type{any::make_protect<tn::numeric>(1), any::make_protect<tn::numeric>(2)}));
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // A failed step restores the whole chain on its left. ns.fixed alone would become 3, but 3 has
    // no member "missing", so the names return. The failure also carries outwards to .other. The
    // sum k + 1 in parentheses was folded separately before, so it remains 6.
    Case const cases[] = {
        {"ns.missing", ".(ns, missing)"},
        {"ns.fixed.missing", ".(.(ns, fixed), missing)"},
        {"duo[0].missing", ".([access](duo, v:0), missing)"},
        {"duo[0].missing.other", ".(.([access](duo, v:0), missing), other)"},
        {"ns.fixed.loose", ".(.(ns, fixed), loose)"},
        {"(k + 1).missing", ".(v:6, missing)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }

    // A namespace the compiler made for folding: its bare name is not
    // folded but its members are.
    space->set_made_by_compiler();
    EXPECT_EQ(tree_of("ns"), "ns");
    EXPECT_EQ(tree_of("ns.fixed"), "v:3");
}

TEST_F(Optimizer, NothingFoldsWhileSwitchedOff) {
    declare("k", any::make_protect<tn::numeric>(5));
    // The 1 still shows as v:1 because it is a value token straight from the source, not the
    // result of folding.
    compiler().disable_optimizer = true;
    EXPECT_EQ(tree_of("k + 1"), "+(k, v:1)");
    // Switched back on so that the next check depends on parsing_function_params alone; either
    // flag by itself must stop the folding.
    compiler().disable_optimizer = false;
    compiler().parsing_function_params = true;
    EXPECT_EQ(tree_of("k + 1"), "+(k, v:1)");
    compiler().parsing_function_params = false;
}
}  // namespace

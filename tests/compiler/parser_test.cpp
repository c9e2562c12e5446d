/*
 * Feeds short source lines through the compiler's front-end steps and compares the resulting token
 * lists and trees with compact text. A line is scanned, its keywords are replaced, its brackets
 * are grouped, and kill_brackets rewrites the groups into signals and holders. From there
 * split_token with build_tree gives an untrimmed tree, gen_tree a trimmed one, and kill_expr folds
 * the expression runs of a whole line. The steps change the token list in place, so they must run
 * in that order, each time on a fresh list. The printers are mutually recursive, because a token
 * may hold trees and a tree node holds a token.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.hpp"
#include "front_end_support.hpp"

namespace {
using front_end_test::thrown_text;
using tn::expression_tree;
using tn::token_base;
using tn::token_line;
using tn::token_types;

// Declared ahead because the printers form a cycle: shape prints its node with token_shape, which
// goes back to shape for the trees inside a token.
std::string shape(expression_tree::iterator node);

std::string tree_list_shape(tn::tree_list const& trees) {
    std::string text;
    // The separator depends on the text gathered so far, so the first tree gets none. An empty
    // list gives an empty string, which is why f() prints as args{}.
    for (expression_tree const& tree : trees) text += (text.empty() ? "" : ", ") + shape(tree.root());
    return text;
}

// A short text of one token: operators by their dump text, identifiers by
// name, values by their dump value text, and the tree holders with their trees.
std::string token_shape(token_base const* token) {
    // The casts below are unchecked, so each case must name the class that belongs to its type
    // value. Types without a case go to the shared renderer, which prints no nested trees.
    switch (token->get_type()) {
        case token_types::signal: return std::string(tn::signal_text(static_cast<tn::token_signal const*>(token)->get_signal()));
        case token_types::expr: return "expr{" + shape(static_cast<tn::token_expr const*>(token)->get_tree().root()) + "}";
        case token_types::arglist: return "args{" + tree_list_shape(static_cast<tn::token_arglist const*>(token)->get_list()) + "}";
        case token_types::array: return "array{" + tree_list_shape(static_cast<tn::token_array const*>(token)->get_list()) + "}";
        case token_types::parallel: return "list{" + tree_list_shape(static_cast<tn::token_parallel const*>(token)->get_list()) + "}";
        // Only the name is printed here. The operands of the node are added by shape, so the
        // parameter ...args comes out as ...args(_, args).
        case token_types::vargs: return "..." + static_cast<tn::token_vargs const*>(token)->get_id();
        case token_types::expand: return "expand{" + shape(static_cast<tn::token_expand const*>(token)->get_tree().root()) + "}";
        default: return front_end_test::render_token(token);
    }
}

// A tree as op(left, right); an absent operand is "_". A parallel list
// shows its trees; the operands it was made of stay below it unshown.
std::string shape(expression_tree::iterator node) {
    if (!node.usable()) return "<none>";
    if (node.data() == nullptr) return "_";
    std::string text = token_shape(node.data());
    // Returning before the children are looked at keeps the comma operands out of the text: (a, b)
    // prints as list{a, b} and not as the list followed by its old operands.
    if (node.data()->get_type() == token_types::parallel) return text;
    if (node.left().usable() || node.right().usable())
        text += "(" + shape(node.left()) + ", " + shape(node.right()) + ")";
    return text;
}

// Every token is dereferenced, so the list must hold no null. The operand lists of split_token can
// hold nulls, and SplitMarksAbsentOperands therefore prints them with its own loop.
std::string line_shape(token_line const& tokens) {
    std::string text;
    for (token_base const* token : tokens) text += (text.empty() ? "" : " ") + token_shape(token);
    return text;
}

struct parser_fixture : front_end_test::compiler_fixture {
    // Set before a test body runs, so the expected trees keep operators on literals as written,
    // for example 2^3*4 as *(^(2, 3), 4).
    parser_fixture() { compiler.disable_optimizer = true; }

    // The tokens of a line as the parser receives them: scanned, every word
    // that is a keyword made a keyword token (as the grammar matcher does for
    // the keywords of its pattern), and bracketed runs grouped.
    token_line grouped(std::string_view text) {
        token_line tokens = scan(text);
        // The loop variable is a reference to the pointer, so assigning it replaces the token
        // inside the list. A plain copy would leave the identifiers unchanged.
        for (token_base*& token : tokens) {
            if (token->get_type() != token_types::id) continue;
            auto const* word = static_cast<tn::token_id const*>(token);
            // The lookup result is dereferenced only when it is not null. A word missing from the
            // map stays an identifier.
            if (auto const* action = tn::compiler_type::action_map.find(word->get_name()))
                token = new tn::token_action(*action);
        }
        // Grouping comes after the keyword pass, because that pass walks one flat list and would
        // not enter the lists nested inside bracket tokens.
        tn::compiler_type::process_brackets(tokens);
        return tokens;
    }

    // The line number goes to kill_brackets only. Scanning is not given it, so tokens that come
    // from the scanner keep their own number.
    token_line rewritten(std::string_view text, std::size_t line = 1) {
        token_line tokens = grouped(text);
        compiler.kill_brackets(tokens, line);
        return tokens;
    }

    // The untrimmed precedence tree of one expression.
    std::string tree_of(std::string_view text) {
        // gen_tree is bypassed here, so the outer tree stays untrimmed and (a + b) * c still shows
        // expr{+(a, b)}. Trees inside argument lists were already built and trimmed by
        // kill_brackets.
        token_line run = rewritten(text);
        token_line operators;
        token_line operands;
        // Both lists are outputs. For a+b*c they become + * and a b c: with binary operators there
        // is one operand more than there are operators, and build_tree relies on that fit.
        tn::compiler_type::split_token(run, operators, operands);
        expression_tree tree;
        compiler.build_tree(tree, operators, operands);
        return shape(tree.root());
    }
};

// Googletest creates a new object for each test, so compiler state is not carried from one test to
// another. The cases inside one test do share the same compiler.
struct ExpressionParser : ::testing::Test, parser_fixture {};

TEST_F(ExpressionParser, PrecedenceAndGrouping) {
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // Some levels differ from C: % binds tighter than *, so 2*3%4 is *(2, %(3, 4)), and == binds
    // tighter than !, so !a==b negates the comparison. In a+-b the operators are + - and the
    // operands a _ b. The first operator takes a and the absent operand, then - takes that result
    // and b. Parentheses avoid this, since (-b) reaches the tree as one operand.
    std::vector<Case> const cases = {
        {"a+b*c", "+(a, *(b, c))"},
        {"a*b+c", "+(*(a, b), c)"},
        {"a-b-c", "-(-(a, b), c)"},
        {"a=b=c", "=(a, =(b, c))"},
        {"x+=y=2", "+=(x, =(y, 2))"},
        // A chain of assignments groups to the right whatever its length.
        {"a=b=c=d", "=(a, =(b, =(c, d)))"},
        {"a=b+=c:=d", "=(a, +=(b, :=(c, d)))"},
        {"a=b+c=d", "=(a, =(+(b, c), d))"},
        {"2^3*4", "*(^(2, 3), 4)"},
        {"2*3%4", "*(2, %(3, 4))"},
        {"a||b&&c", "||(a, &&(b, c))"},
        {"a<b==c", "==(<(a, b), c)"},
        {"a?b:c", "?(a, :(b, c))"},
        {"a.b.c", ".(.(a, b), c)"},
        {"a,b,c", ",(,(a, b), c)"},
        // Prefix operators leave an absent operand on their left.
        {"-a", "-(_, a)"},
        {"!a==b", "!(_, ==(a, b))"},
        {"not a and b", "&&(!(_, a), b)"},
        {"a&&!b", "&&(a, !(_, b))"},
        {"a=-b", "=(a, -(_, b))"},
        {"a*(-b)", "*(a, expr{-(_, b)})"},
        {"a+(-b)", "+(a, expr{-(_, b)})"},
        // A prefix operator that does not bind tighter than the binary one
        // before it takes the whole left part as its left operand.
        {"a+-b", "-(+(a, _), b)"},
        {"a*-b", "-(*(a, _), b)"},
        {"x++", "++(x, _)"},
    };
    for (Case const& c : cases) {
        // Names the source text in a failure message, which would otherwise show only the two
        // differing trees.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }
}

TEST_F(ExpressionParser, CallsAccessesLambdasAndGroups) {
    struct Case {
        std::string_view source;
        std::string_view tokens;  // after kill_brackets
        std::string_view tree;
    };
    // A call or an index becomes an ordinary binary operator once its signal stands between the
    // callee and the holder. That is why f(1)(2) nests to the left like a-b-c. A bracket with
    // nothing before it, as the second argument of g, gets an absent left operand instead. An
    // arrow turns into [lambda] only after a capture list and parameters; p->q keeps its plain
    // signal.
    std::vector<Case> const cases = {
        {"f(x, y)", "f [call] args{x, y}", "[call](f, args{x, y})"},
        {"f()", "f [call] args{}", "[call](f, args{})"},
        {"f(1)(2)", "f [call] args{1} [call] args{2}", "[call]([call](f, args{1}), args{2})"},
        {"f(a+b*c)", "f [call] args{+(a, *(b, c))}", "[call](f, args{+(a, *(b, c))})"},
        // Trees built here are trimmed: a parenthesised index is merged.
        {"g(h(1), [2])", "g [call] args{[call](h, args{1}), [access](_, 2)}",
         "[call](g, args{[call](h, args{1}), [access](_, 2)})"},
        {"a[i]", "a [access] expr{i}", "[access](a, expr{i})"},
        {"a[1][2]", "a [access] expr{1} [access] expr{2}", "[access]([access](a, expr{1}), expr{2})"},
        {"a.b(1)[2]", "a . b [call] args{1} [access] expr{2}", "[access]([call](.(a, b), args{1}), expr{2})"},
        {"x = {1, y}", "x = array{1, y}", "=(x, array{1, y})"},
        {"x = {}", "x = array{}", "=(x, array{})"},
        {"[](x) -> x + 1", "[] args{x} [lambda] x + 1", "[lambda]([](_, args{x}), +(x, 1))"},
        {"[]() -> 1", "[] args{} [lambda] 1", "[lambda]([](_, args{}), 1)"},
        {"[](...args) -> args", "[] args{...args(_, args)} [lambda] args",
         "[lambda]([](_, args{...args(_, args)}), args)"},
        {"f(a...)", "f [call] args{expand{a}(a, _)}", "[call](f, args{expand{a}(a, _)})"},
        {"p->q", "p -> q", "->(p, q)"},
        {"(a, b) = c", "(a, b) = c", "=(expr{list{a, b}}, c)"},
        {"(g)(2)", "(g) [call] args{2}", "[call](expr{g}, args{2})"},
        {"(a + b) * c", "(a + b) * c", "*(expr{+(a, b)}, c)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        // The source is scanned afresh here and again inside tree_of, because a token list that
        // has been through kill_brackets is already changed and cannot be used for a second run.
        EXPECT_EQ(line_shape(rewritten(c.source)), c.tokens);
        EXPECT_EQ(tree_of(c.source), c.tree);
    }
}

TEST_F(ExpressionParser, DeclarationMarkers) {
    struct Case {
        std::string_view source;
        std::string_view tokens;
    };
    // A marker is a signal placed before the declared name. Commas at the top level start a new
    // name, so b in the var line gets its own marker, while the comma between 1 and 2 is already
    // inside args and starts none. With import a as b only b is marked. Parameters of a function
    // and the names after return get no marker.
    std::vector<Case> const cases = {
        {"import a, b", "@0 [vardef] a , [vardef] b"},
        {"import a as b", "@0 a @1 [vardef] b"},
        {"var a = f(1, 2), b = 3", "@9 [varchk] a = f [call] args{1, 2} , [varchk] b = 3"},
        {"constant c = 1, d = 2", "@11 [varchk] c = 1 , [varchk] d = 2"},
        {"for i = 0", "@21 [varprt] i = 0"},
        {"foreach x in xs", "@22 [varprt] x @23 xs"},
        {"namespace n", "@4 [vardef] n"},
        {"class S extends T", "@5 [vardef] S @6 T"},
        {"catch e", "@30 [vardef] e"},
        {"function f(a, b)", "@26 [vardef] f [call] args{a, b}"},
        {"function f()", "@26 [vardef] f [call] args{}"},
        {"return (a, b)", "@28 (a, b)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(line_shape(rewritten(c.source)), c.tokens);
    }
}

TEST_F(ExpressionParser, LinesBecomeKeywordsAndExpressions) {
    struct Case {
        std::string_view source;
        std::string_view line;
    };
    // The top-level comma of the var line ends up as one list token holding two assignment trees.
    // A line with only a keyword, such as end, has no run to fold and therefore gets no expr
    // token.
    std::vector<Case> const cases = {
        // The expressions are trimmed: a declaration marker's node takes the
        // name it marks (keeping its operands below), groups are merged.
        {"var a = f(1, 2), b = 3", "@9 expr{list{=(a(_, a), [call](f, args{1, 2})), =(b(_, b), 3)}} $4"},
        {"function f(a, b)", "@26 expr{[call](f(_, f), args{a, b})} $4"},
        {"foreach x in xs", "@22 expr{x(_, x)} @23 expr{xs} $4"},
        {"a = b", "expr{=(a, b)} $4"},
        {"(a)", "expr{a} $4"},
        {"end", "@8 $4"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        token_line line = grouped(c.source);
        // The end token is added after grouping and before the rewriting steps, so both see a
        // complete line. It stays outside the folded expression and prints as $4.
        line.push_back(new tn::token_endline(4));
        compiler.kill_brackets(line, 4);
        compiler.kill_expr(line);
        EXPECT_EQ(line_shape(line), c.line);
    }
}

TEST_F(ExpressionParser, SingleTokenRuns) {
    struct Case {
        std::string_view source;
        std::string_view tree;
    };
    // Trimming removes a group that holds one expression, so ((a)) loses both layers. A group with
    // commas becomes a list, and an inner list is kept as one element instead of being flattened
    // into the outer one.
    std::vector<Case> const cases = {
        {"x", "x"},
        {"{1, 2}", "array{1, 2}"},
        {"(a, b)", "list{a, b}"},
        {"(a, (b, c))", "list{a, list{b, c}}"},
        {"((a))", "a"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        token_line run = rewritten(c.source);
        expression_tree tree;
        // The tree is the output and comes first. It is built from tokens that have already been
        // through kill_brackets.
        compiler.gen_tree(tree, run);
        EXPECT_EQ(shape(tree.root()), c.tree);
    }
}

TEST_F(ExpressionParser, TreeDumpOfACallAndAnIndex) {
    token_line run = rewritten("f(x)[1]");
    expression_tree tree;
    compiler.gen_tree(tree, run);
    std::ostringstream out;
    // This checks the compiler's own dump format, not the short text of shape. The index appears
    // directly as a value because gen_tree merged the group around it.
    tn::compiler_type::dump_expr(tree.root(), out);
    EXPECT_EQ(out.str(),
              "< Tree Node = < Signal = \"[access]\" >"
              " Left Leaf = < Tree Node = < Signal = \"[call]\" >"
              " Left Leaf = < Tree Node = < ID = \"f\" > >"
              " Right Leaf = < Tree Node = < ArgumentList = {< ChildExpression: < Tree Node = < ID = \"x\" > > >} > > >"
              " Right Leaf = < Tree Node = < Value = 1> > >");
}

TEST_F(ExpressionParser, MarkersCarryTheirLineNumbers) {
    token_line tokens = rewritten("var a = [](x) -> f(x)[0]", 7);
    std::vector<std::string> seen;
    // Only the top level is searched. The signals of the lambda body are found because the body is
    // still a plain run at this stage, not yet folded into a tree.
    for (token_base const* token : tokens)
        if (token->get_type() == token_types::signal)
            seen.push_back(token_shape(token) + "@" + std::to_string(token->get_line_num()));
    EXPECT_EQ(seen, (std::vector<std::string>{"[varchk]@1", "=@1", "[]@1", "[lambda]@7", "[call]@1", "[access]@1"}));
}

TEST_F(ExpressionParser, MalformedExpressionsFail) {
    struct Case {
        std::string_view source;
        std::string_view error;
    };
    // Empty parentheses are accepted only directly after something callable: f() passes, but the
    // second pair in f()() counts as standalone. An index takes exactly one expression, so a[1, 2]
    // fails where f(1, 2) would not. The last two cases show that an error in a nested argument or
    // index reaches the caller with the same text.
    std::vector<Case> const cases = {
        {"()", "Compile Error: Do not allow standalone empty small parentheses."},
        {"f()()", "Compile Error: Do not allow standalone empty small parentheses."},
        {"a + ()", "Compile Error: Do not allow standalone empty small parentheses."},
        {"f()(2)", "Compile Error: Unexpected grammar when building expression tree."},
        {"1(2)", "Compile Error: Unexpected grammar when building expression tree."},
        {"a b", "Compile Error: Unexpected grammar when building expression tree."},
        {"a[1, 2]", "Compile Error: There are no more elements in middle bracket."},
        {"f(a b)", "Compile Error: Unexpected grammar when building expression tree."},
        {"f(x)[g(1 2)]", "Compile Error: Unexpected grammar when building expression tree."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        // The whole chain runs inside the lambda, so the expected text fixes the error and not the
        // step that raises it.
        EXPECT_EQ(thrown_text([&] {
                      token_line line = grouped(c.source);
                      line.push_back(new tn::token_endline(1));
                      compiler.kill_brackets(line, 1);
                      compiler.kill_expr(line);
                  }),
                  c.error);
    }
}

TEST_F(ExpressionParser, RunsThatAreNoExpression) {
    token_line empty;
    expression_tree tree;
    EXPECT_EQ(thrown_text([&] { compiler.gen_tree(tree, empty); }),
              "Compile Error: Unexpected grammar when building expression tree.");

    // The word if has become a keyword token in grouped, which no expression may contain. The run
    // goes straight to gen_tree, as it has no brackets to rewrite.
    token_line with_keyword = grouped("a + if");
    EXPECT_EQ(thrown_text([&] { compiler.gen_tree(tree, with_keyword); }), "Compile Error: Wrong format of expression.");

    // An operator list that does not fit the operands.
    token_line operators = {new tn::token_signal(tn::signal_types::add)};
    // One binary operator needs two operands and gets one. An absent operand would have to be
    // present as a null entry to count.
    token_line operands = {new tn::token_id("a")};
    EXPECT_EQ(thrown_text([&] { compiler.build_tree(tree, operators, operands); }),
              "Compile Error: Unexpected grammar when building expression tree.");
}

TEST_F(ExpressionParser, SplitMarksAbsentOperands) {
    struct Case {
        std::string_view source;
        std::string_view operators;
        std::string_view operands;
    };
    // Where two operators meet, a null is put between them, so a + - b gives two operators and
    // three operands. Two neighbouring operands are not rejected here: a b yields no operator and
    // two operands, and the mismatch is reported only when a tree is built.
    std::vector<Case> const cases = {
        {"a + b", "+", "a b"},
        {"- a", "-", "_ a"},
        {"a ++", "++", "a _"},
        {"a + - b", "+ -", "a _ b"},
        {"a b", "", "a b"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        token_line run = scan(c.source);
        token_line operators;
        token_line operands;
        tn::compiler_type::split_token(run, operators, operands);
        std::string operand_text;
        for (token_base const* token : operands)
            operand_text += (operand_text.empty() ? "" : " ") + (token ? token_shape(token) : std::string("_"));
        EXPECT_EQ(line_shape(operators), c.operators);
        EXPECT_EQ(operand_text, c.operands);
    }
}

TEST_F(ExpressionParser, LevelLookups) {
    using tn::compiler_type;
    using tn::signal_types;
    // A higher level binds tighter. Comma at 0 therefore separates whole assignments, and the
    // marker at 20 takes its name before a call does, which gives [call](f(_, f), args{a, b}) for
    // a function line.
    EXPECT_EQ(compiler_type::get_signal_level(new tn::token_signal(signal_types::comma)), 0);
    EXPECT_EQ(compiler_type::get_signal_level(new tn::token_signal(signal_types::vardef)), 20);
    EXPECT_TRUE(compiler_type::is_left_associative(new tn::token_signal(signal_types::pow_assign)));
    EXPECT_FALSE(compiler_type::is_left_associative(new tn::token_signal(signal_types::pow)));

    struct Case {
        token_base* token;
        std::string_view error;
    };
    // These cover three stages of the lookup: no token, a token that is not a signal, and a signal
    // that has no level.
    std::vector<Case> const cases = {
        {nullptr, "Compile Error: Get the level of null token."},
        {new tn::token_id("a"), "Compile Error: Get the level of non-signal token."},
        {new tn::token_signal(signal_types::small_open), "Compile Error: Undefined Mapping."},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(thrown_text([&] { compiler_type::get_signal_level(c.token); }), c.error);
        // Associativity is checked for the first two cases only. The null comparison must stand
        // first, because the type is read through the pointer.
        if (c.token == nullptr || c.token->get_type() != token_types::signal) {
            EXPECT_EQ(thrown_text([&] { compiler_type::is_left_associative(c.token); }), c.error);
        }
    }
    // An operator without a level inside a run fails the same way.
    token_line operators = {new tn::token_signal(signal_types::add), new tn::token_signal(signal_types::bind)};
    // Three operands fit the two operators, so the count is right and the missing level of the
    // second operator is what makes the build fail.
    token_line operands = {new tn::token_id("a"), new tn::token_id("b"), new tn::token_id("c")};
    expression_tree tree;
    EXPECT_EQ(thrown_text([&] { compiler.build_tree(tree, operators, operands); }), "Compile Error: Undefined Mapping.");
}

TEST_F(ExpressionParser, FunctionParameterFlagIsClearedAfterTheList) {
    // The error leaves the parameter list halfway, so the flag has to be cleared on that path too.
    // If it stayed set, the same compiler would treat the next line as being inside a parameter
    // list.
    EXPECT_EQ(thrown_text([&] { rewritten("function f(a b)"); }),
              "Compile Error: Unexpected grammar when building expression tree.");
    EXPECT_FALSE(compiler.parsing_function_params);
    rewritten("function f(a, b)");
    EXPECT_FALSE(compiler.parsing_function_params);
}

// Runs the action on a thread with a 1 MiB stack.
void run_with_small_stack(std::function<void()> action) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // expects, and the action travels through the void pointer. The action must catch its own
    // exceptions, as one leaving the thread function would end the process.
    auto body = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &action), 0);
    // The thread holds the address of the parameter action, so this function must not return
    // before the thread is done. Joining also makes results written by the action visible to the
    // caller.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(ExpressionParser, DeepNestingRaisesStackOverflow) {
    // f((((...x...)))) grouped by hand, deeper than the stack allows.
    token_base* inner = new tn::token_id("x");
    // Each pass wraps the previous token in a bracket list with one element of one token, giving
    // 20000 levels. The loop itself uses no deep stack, so the depth is met first by the recursion
    // in kill_brackets.
    for (int depth = 0; depth < 20000; ++depth)
        inner = new tn::token_sblist(tn::token_bracket_list::element_list{token_line{inner}});
    token_line line = {new tn::token_id("f"), inner};
    std::string result;
    // The text is caught on the small thread and stored in result, which is read only after the
    // join. The overflow must arrive as an exception; a real one would end the test program.
    run_with_small_stack([&] { result = thrown_text([&] { compiler.kill_brackets(line, 1); }); });
    EXPECT_EQ(result, "Runtime Error: Stack overflow.");
}
}  // namespace

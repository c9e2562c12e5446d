// The text form of tokens and expression trees, as program dumps print it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front_end_support.hpp"
#include "value/pointer.hpp"

namespace {
using namespace tn;
using tn_impl::any;

// Returns the text and, when the caller passes a pointer, stores the result of dump() there. That
// result tells whether the token is complete, which decides if a tree dump goes on to the
// operands.
std::string dumped(token_base const& token, bool* complete = nullptr) {
    std::ostringstream out;
    bool const result = token.dump(out);
    if (complete != nullptr) *complete = result;
    return out.str();
}

std::string tree_text(expression_tree const& tree) {
    std::ostringstream out;
    compiler_type::dump_expr(tree.root(), out);
    return out.str();
}

// x + y, built by hand.
expression_tree sum_tree() {
    expression_tree tree;
    // In an empty tree root() is an empty position, and this call accepts it. The returned
    // iterator is then the place to hang both operands.
    auto root = tree.emplace_root_left(tree.root(), new token_signal(signal_types::add));
    tree.emplace_left_left(root, new token_id("x"));
    tree.emplace_right_left(root, new token_id("y"));
    return tree;
}

TEST(TokenDump, EveryKindWritesItsTextAndTellsWhetherItIsComplete) {
    // One filled and one empty tree, so that the list tokens below show both forms of a child in
    // one text.
    tree_list two;
    two.push_back(sum_tree());
    two.emplace_back();
    struct Case {
        token_base* token;
        // The number that get_type() must return. The cases run through 1 to 15 in order.
        int kind;
        std::string text;
        bool complete;
    };
    // The text of sum_tree(). The signal is incomplete, so its two leaves follow it, while each
    // identifier is complete and ends its node.
    std::string const sum = "< Tree Node = < Signal = \"+\" > Left Leaf = < Tree Node = < ID = \"x\" > >"
                            " Right Leaf = < Tree Node = < ID = \"y\" > > >";
    // A literal writes its text raw, so the line break in "a\nb" appears as a real one, unlike in
    // the value tokens tested further down. Brackets, actions, signals and ends of line are the
    // incomplete kinds here.
    std::vector<Case> const cases = {
        {new token_endline(7), 1, "< Endline >", false},
        {new token_action(action_types::if_), 2, "< Action >", false},
        {new token_signal(signal_types::link_assign), 3, "< Signal = \":=\" >", false},
        {new token_id("name"), 4, "< ID = \"name\" >", true},
        {new token_vargs("rest"), 5, "< Variable Arguments List, ID = \"rest\" >", true},
        {new token_expand(sum_tree()), 6, "< ExpandExpression = " + sum + " >", true},
        {new token_value(any(numeric(42))), 7, "< Value = 42>", true},
        {new token_literal("a\nb", "sfx"), 8, "< Literal = \"a\nb\"sfx >", true},
        {new token_sblist(token_bracket_list::element_list()), 9, "< Small Bracket >", false},
        {new token_mblist(token_bracket_list::element_list()), 10, "< Middle Bracket >", false},
        {new token_lblist(token_bracket_list::element_list()), 11, "< Large Bracket >", false},
        {new token_expr(sum_tree()), 12, "< ChildExpression = " + sum + " >", true},
        {new token_arglist(two), 13,
         "< ArgumentList = {< ChildExpression: " + sum + " >< ChildExpression: < Empty Expression > >} >", true},
        {new token_array(), 14, "< ArrayList = {} >", true},
        {new token_parallel(two), 15,
         "< ParallelList = {< ChildExpression: " + sum + " >< ChildExpression: < Empty Expression > >} >", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        bool complete = false;
        EXPECT_EQ(c.token->get_type(), c.kind);
        // Only the end-of-line token was given a line, 7. The others report the default, 1.
        EXPECT_EQ(c.token->get_line_num(), c.kind == 1 ? 7u : 1u);
        EXPECT_EQ(dumped(*c.token, &complete), c.text);
        EXPECT_EQ(complete, c.complete);
    }
}

// The text does not identify the code: 3 and 48 both give "-", 5 and 47 give "*", 17 and 53 give
// "=". Codes 55 and -1 give an empty text and do not throw.
TEST(TokenDump, SignalTextsByCode) {
    struct Case {
        int code;
        std::string text;
    };
    std::vector<Case> const cases = {
        {0, "[endline]"}, {3, "-"},        {48, "-"},       {5, "*"},      {47, "*"},       {17, "="},
        {53, "="},        {23, "&&"},      {36, "()"},      {39, "[call]"}, {40, "[access]"}, {41, "typeid"},
        {46, "[lambda]"}, {49, "[vardef]"}, {52, "[vargs]"}, {55, ""},      {-1, ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(signal_text(static_cast<signal_types>(c.code)), c.text) << c.code;
    }
    EXPECT_EQ(dumped(token_signal(signal_types::bind)), "< Signal = \"=\" >");
}

TEST(TokenDump, ValueTextsEscapeStringsAndCharacters) {
    struct Case {
        any value;
        std::string text;
    };
    // Strings are written in double quotes, characters in single quotes, numbers and booleans
    // bare. The string with a zero character needs explicit lengths, since a plain literal would
    // end at the zero. The zero is written unescaped, which makes the expected text 16 characters
    // long. A null pointer writes "null", an empty value "Null".
    std::vector<Case> const cases = {
        {any(std::string()), "< Value = \"\">"},
        {any(std::string("a\"b\\c\n\t?")), "< Value = \"a\\\"b\\\\c\\n\\t\\?\">"},
        {any(std::string("x\0y", 3)), std::string("< Value = \"x\0y\">", 16)},
        {any(std::string("\a\b\f\r\v'")), "< Value = \"\\a\\b\\f\\r\\v\\'\">"},
        {any('\n'), "< Value = '\\n'>"},
        {any('q'), "< Value = 'q'>"},
        {any(numeric(1.5)), "< Value = 1.5>"},
        {any(true), "< Value = true>"},
        {any::make<pointer>(null_pointer), "< Value = null>"},
        {any(), "< Value = Null>"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(dumped(token_value(c.value)), c.text);
    }
}

TEST(TreeDump, WritesOperandsOnlyUnderIncompleteNodes) {
    // -a: a prefix operator with an absent left operand.
    expression_tree negation;
    auto minus = negation.emplace_root_left(negation.root(), new token_signal(signal_types::sub));
    // This makes a node that has no token, which is written as "< >". It differs from having no
    // node on that side, as in the postfix case below.
    negation.emplace_left_left(minus, static_cast<token_base*>(nullptr));
    negation.emplace_right_left(minus, new token_id("a"));
    EXPECT_EQ(tree_text(negation),
              "< Tree Node = < Signal = \"-\" > Left Leaf = < > Right Leaf = < Tree Node = < ID = \"a\" > > >");

    // An operator without a right child writes no right leaf.
    expression_tree postfix;
    auto inc = postfix.emplace_root_left(postfix.root(), new token_signal(signal_types::inc));
    postfix.emplace_left_left(inc, new token_id("i"));
    EXPECT_EQ(tree_text(postfix), "< Tree Node = < Signal = \"++\" > Left Leaf = < Tree Node = < ID = \"i\" > > >");

    // A complete token hides the node's subtrees.
    expression_tree leaf;
    auto id = leaf.emplace_root_left(leaf.root(), new token_id("v"));
    // A complete token ends the writing of its node, so this child exists in the tree but must not
    // appear in the text.
    leaf.emplace_left_left(id, new token_id("hidden"));
    EXPECT_EQ(tree_text(leaf), "< Tree Node = < ID = \"v\" > >");

    EXPECT_EQ(tree_text(expression_tree()), "< Empty Expression >");
}

TEST(TokenRegistry, TokensEnterOnAllocationAndLeaveWhenDeleted) {
    token_base* token = new token_id("registered");
    EXPECT_TRUE(token_base::gc.contains(token));
    delete token;
    EXPECT_FALSE(token_base::gc.contains(token));

    // If a constructor throws, the new expression releases the storage again. The registry must
    // then hold no entry for it, or a later collection would delete an object that never existed.
    std::size_t const before = token_base::gc.size();
    EXPECT_EQ(front_end_test::thrown_text([] { new token_signal(signal_types::error); }),
              "Compile Error: Unknown signal.");
    EXPECT_EQ(token_base::gc.size(), before);
}

// Counts destructor calls in a static member, so the count is shared by the tests that use it and
// each must reset it first.
struct counted {
    ~counted() { ++destroyed; }
    static inline int destroyed = 0;
};

TEST(GarbageCollector, CollectDestroysEveryMemberAndEmpties) {
    counted::destroyed = 0;
    {
        garbage_collector<counted> registry;
        registry.insert(new counted);
        registry.insert(new counted);
        registry.collect();
        EXPECT_EQ(registry.size(), 0u);
        EXPECT_EQ(counted::destroyed, 2);
        // A second collection finds an empty registry. The count staying at 2 shows that no member
        // is destroyed twice.
        registry.collect();
        EXPECT_EQ(counted::destroyed, 2);
        registry.insert(new counted);
    }  // the destructor collects what is left
    EXPECT_EQ(counted::destroyed, 3);
}
// The address space the process maps now, in bytes (0 when unknown).
std::size_t mapped_bytes() {
    // The file is read word by word. After the word "VmSize:" comes the size in KiB, so "VmSize:
    // 5000 kB" gives 5120000 bytes. If the file cannot be opened, the loop does not run and the
    // result is 0.
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        std::size_t kib = 0;
        if (field == "VmSize:" && status >> kib) return kib * 1024;
    }
    return 0;
}

TEST(GarbageCollector, CollectsWithNoMemoryLeft) {
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so the code below does not run under the sanitizer.
    GTEST_SKIP() << "the address sanitizer maps more than any cap allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer maps more than any cap allows";
#endif
#endif
    // A child fills a registry, caps its address space at what it maps, and
    // collects: a run that ran out of memory ends so.
    constexpr int members = 1 << 19;
    // The limit applies to a whole process, so it is set in a child and the other tests keep their
    // memory.
    pid_t const child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        counted::destroyed = 0;
        auto* registry = new garbage_collector<counted>;
        for (int i = 0; i < members; ++i) registry->insert(new counted);
        // Reading the current limits first keeps the hard limit as it is. Only the soft one is
        // lowered.
        rlimit cap{};
        getrlimit(RLIMIT_AS, &cap);
        // Measured after the registry is filled, so the memory of the members is already counted
        // and only 1 MiB remains for new mappings.
        cap.rlim_cur = mapped_bytes() + (std::size_t{1} << 20);
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(2);
        registry->collect();
        // The exit codes are 0 for success, 1 for wrong counts and 2 when the cap could not be
        // set. _exit leaves without running exit handlers or flushing output buffers inherited
        // from the parent.
        _exit(counted::destroyed == members && registry->size() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exception that nobody catches aborts the child, which shows here as an end by signal and
    // not as an exit code. WEXITSTATUS below has a meaning only after this check.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
}  // namespace

// Expression tree operations: node placement, copies that share tokens, and
// refusal of empty positions.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "front_end_support.hpp"

namespace {
using namespace tn;
using tn_impl::any;
using iterator = expression_tree::iterator;
using node = expression_tree::tree_node;

// The tests do not delete these tokens, and several trees may point to the same one.
token_base* id(std::string const& name) { return new token_id(name); }

// A compact shape: name(left, right), "_" for a node without a token,
// children left out when both are absent. Also checks every parent link.
std::string shape(node const* n, node const* parent = nullptr) {
    if (n == nullptr) return "-";
    EXPECT_EQ(n->parent, parent);
    std::string text = n->data == nullptr ? "_" : static_cast<token_id const*>(n->data)->get_name();
    if (n->left != nullptr || n->right != nullptr) {
        text += '(';
        text += shape(n->left, n);
        text += ',';
        text += shape(n->right, n);
        text += ')';
    }
    return text;
}
// The root is checked against a null parent, the default of the second parameter.
std::string shape(expression_tree const& tree) { return shape(tree.root().get()); }

// a(b(d, -), c)
expression_tree sample() {
    expression_tree tree;
    auto a = tree.emplace_root_left(tree.root(), id("a"));
    auto b = tree.emplace_left_left(a, id("b"));
    tree.emplace_right_left(a, id("c"));
    tree.emplace_left_left(b, id("d"));
    return tree;
}

TEST(Tree, PlacementOperations) {
    struct Case {
        std::string name;
        std::function<void(expression_tree&)> change;
        std::string result;
    };
    // Emplacing never loses nodes: what stood at the position moves below the new node, on the
    // side named by the last word. So emplace_right_left turns c into n(c,-) and
    // emplace_right_right into n(-,c). Reserving does lose nodes: the chosen child takes the place
    // of the node, and the node and its other child go. Reserving the left of the root leaves
    // b(d,-) and drops a and c.
    std::vector<Case> const cases = {
        {"root of an empty tree", [](expression_tree& t) { t = expression_tree(); t.emplace_root_left(t.root(), id("n")); }, "n"},
        {"new root over the root", [](expression_tree& t) { t.emplace_root_left(t.root(), id("n")); }, "n(a(b(d,-),c),-)"},
        {"in the place of a right child", [](expression_tree& t) { t.emplace_root_left(t.root().right(), id("n")); },
         "a(b(d,-),n(c,-))"},
        {"in the place of a left child", [](expression_tree& t) { t.emplace_root_left(t.root().left(), id("n")); },
         "a(n(b(d,-),-),c)"},
        {"left leaf", [](expression_tree& t) { t.emplace_left_left(t.root().right(), id("n")); }, "a(b(d,-),c(n,-))"},
        {"left over a left child", [](expression_tree& t) { t.emplace_left_left(t.root(), id("n")); }, "a(n(b(d,-),-),c)"},
        {"right child taking the old one left", [](expression_tree& t) { t.emplace_right_left(t.root(), id("n")); },
         "a(b(d,-),n(c,-))"},
        {"right child taking the old one right", [](expression_tree& t) { t.emplace_right_right(t.root(), id("n")); },
         "a(b(d,-),n(-,c))"},
        {"reserve the left of the root", [](expression_tree& t) { t.reserve_left(t.root()); }, "b(d,-)"},
        {"reserve the right of the root", [](expression_tree& t) { t.reserve_right(t.root()); }, "c"},
        {"reserve the left of an inner node", [](expression_tree& t) { t.reserve_left(t.root().left()); }, "a(d,c)"},
        {"erase left", [](expression_tree& t) { t.erase_left(t.root()); }, "a(-,c)"},
        {"erase right", [](expression_tree& t) { t.erase_right(t.root()); }, "a(b(d,-),-)"},
        {"emplace a root, then reserve the old root's left",
         [](expression_tree& t) {
             // The iterator is taken before the new root is placed and still refers to a
             // afterwards, since a is moved under n and not copied. Reserving its left then
             // changes n(a(b(d,-),c),-) into n(b(d,-),-).
             iterator old = t.root();
             t.emplace_root_left(old, id("n"));
             t.reserve_left(old);
         },
         "n(b(d,-),-)"},
        {"a node without a token", [](expression_tree& t) { t.emplace_left_left(t.root().right(), nullptr); },
         "a(b(d,-),c(_,-))"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, so no change carries over to the next one.
        expression_tree tree = sample();
        c.change(tree);
        EXPECT_EQ(shape(tree), c.result);
    }
}

TEST(Tree, EmplaceReturnsTheNewNodeAndAcceptsDerivedTokens) {
    expression_tree tree;
    auto* value = new token_value(any(numeric(1)));
    iterator root = tree.emplace_root_left(tree.root(), value);
    EXPECT_EQ(root.data(), value);
    auto* name = new token_id("x");
    EXPECT_EQ(tree.emplace_left_left(root, name).data(), name);
    // data() returns a reference to the token pointer, so assigning to it changes the node in the
    // tree. The earlier token is no longer in the tree, but the node and its children stay.
    root.data() = name;  // a token replaced in place
    EXPECT_EQ(tree.root().data(), name);
}

TEST(Tree, CopiesShareTokensButNotNodes) {
    expression_tree original = sample();
    expression_tree copied(original);
    // Built from an iterator, the new tree holds a copy of that node and everything below it.
    expression_tree subtree(original.root().left());
    EXPECT_EQ(shape(copied), shape(original));
    EXPECT_EQ(shape(subtree), "b(d,-)");
    EXPECT_NE(copied.root().get(), original.root().get());
    EXPECT_EQ(copied.root().data(), original.root().data());

    // Erasing in the copy must leave the original whole, which it would not if they had nodes in
    // common.
    copied.erase_left(copied.root());
    EXPECT_EQ(shape(original), "a(b(d,-),c)");

    expression_tree assigned;
    assigned = original;
    expression_tree& same = assigned;
    assigned = same;  // self-assignment, through a reference so compilers do not flag it
    EXPECT_EQ(shape(assigned), "a(b(d,-),c)");
    // A move takes the nodes over and leaves the source empty, ready to be tested with empty().
    expression_tree moved(std::move(assigned));
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(shape(moved), "a(b(d,-),c)");
}

// The target node takes the token and children of the other root, and its own children are
// dropped: "gone" is missing from the result. The source is only read, so one tree can be merged
// several times.
TEST(Tree, MergeCopiesTheOtherRootIntoANode) {
    expression_tree other = sample();
    expression_tree tree;
    auto root = tree.emplace_root_left(tree.root(), id("r"));
    auto left = tree.emplace_left_left(root, id("old"));
    tree.emplace_left_left(left, id("gone"));
    auto right = tree.emplace_right_left(root, id("x"));

    tree.merge(left, other);
    tree.merge(right, other);
    EXPECT_EQ(shape(tree), "r(a(b(d,-),c),a(b(d,-),c))");
    EXPECT_EQ(shape(other), "a(b(d,-),c)");
    // The two merged copies have separate nodes, but each node still points to the same token as
    // in the source.
    EXPECT_NE(tree.root().left().left().get(), tree.root().right().left().get());
    EXPECT_EQ(tree.root().left().left().data(), other.root().left().data());

    // A tree merged into one of its own nodes.
    expression_tree self = sample();
    self.merge(self.root().left(), self);
    EXPECT_EQ(shape(self), "a(a(b(d,-),c),c)");
}

TEST(Tree, GraftTakesTheOtherRootsNodes) {
    expression_tree other = sample();
    // Remembered so that the check below can tell nodes that were moved from nodes that were
    // copied.
    node const* moved = other.root().left().get();
    expression_tree tree;
    auto root = tree.emplace_root_left(tree.root(), id("r"));
    tree.emplace_left_left(tree.emplace_left_left(root, id("old")), id("gone"));
    // Unlike merge, this empties the source. The old subtree at the position, "old" with "gone"
    // below it, is replaced.
    tree.graft(root.left(), std::move(other));
    EXPECT_EQ(shape(tree), "r(a(b(d,-),c),-)");
    EXPECT_EQ(tree.root().left().left().get(), moved);
    EXPECT_TRUE(other.empty());
    // The grafted part must link back to its new parent, while the root of the whole tree still
    // has no usable parent.
    EXPECT_EQ(root.left().parent(), root);
    EXPECT_FALSE(root.parent().usable());
}

// Erasing and reserving that hand the nodes over, undone newest first,
// leave the tree as it was; what is not undone is freed by destroy.
TEST(Tree, HandedOverNodesGoBackWhereTheyWere) {
    struct Case {
        std::string name;
        // Changes the tree and returns the function that undoes the change. The undo holds raw
        // node pointers, so it may be run only once and only on the tree that the nodes came from.
        std::function<std::function<void(expression_tree&)>(expression_tree&)> change;
        std::string changed;
    };
    using undo = std::function<void(expression_tree&)>;
    std::vector<Case> const cases = {
        {"detach left", [](expression_tree& t) -> undo {
             // The detached nodes now belong to the caller, who must attach them again or pass
             // them to destroy().
             node* held = t.detach_left(t.root());
             return [held](expression_tree& u) { u.attach_left(u.root(), held); };
         }, "a(-,c)"},
        {"detach right", [](expression_tree& t) -> undo {
             node* held = t.detach_right(t.root());
             return [held](expression_tree& u) { u.attach_right(u.root(), held); };
         }, "a(b(d,-),-)"},
        {"lift the root keeping its left", [](expression_tree& t) -> undo {
             // With true the left child takes the place of the node. The node handed over keeps
             // its right subtree, so c comes back together with a.
             node* held = t.lift(t.root(), true);
             // The second argument is the child that took the place of the lifted node, here the
             // new root b. The node goes back above it.
             return [held](expression_tree& u) { u.unlift(held, u.root(), true); };
         }, "b(d,-)"},
        {"lift an inner node keeping its left", [](expression_tree& t) -> undo {
             // Taken before the lift, because d is the node that will stand in the place of b and
             // the undo needs to find it.
             iterator kept = t.root().left().left();
             node* held = t.lift(t.root().left(), true);
             return [held, kept](expression_tree& u) { u.unlift(held, kept, true); };
         }, "a(d,c)"},
        {"lift the root keeping its left, then the new root", [](expression_tree& t) -> undo {
             iterator b = t.root().left();
             iterator d = b.left();
             node* first = t.lift(t.root(), true);
             node* second = t.lift(b, true);
             return [first, second, b, d](expression_tree& u) {
                 // The order matters: the tree is d alone, then b(d,-), then a(b(d,-),c). The
                 // first lift can be undone only when b is the root again, as it was right after
                 // that lift.
                 u.unlift(second, d, true);
                 u.unlift(first, b, true);
             };
         }, "d"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        expression_tree tree = sample();
        undo back = c.change(tree);
        EXPECT_EQ(shape(tree), c.changed);
        back(tree);
        EXPECT_EQ(shape(tree), "a(b(d,-),c)");
    }
    expression_tree tree = sample();
    // With false the right child stays, leaving c. The lifted a still holds b and d, and since no
    // undo will take them back they must be freed here.
    expression_tree::destroy(tree.lift(tree.root(), false));
    EXPECT_EQ(shape(tree), "c");
}

TEST(Tree, EmptyPositionsAreRefusedAndChangeNothing) {
    expression_tree tree = sample();
    // A default iterator refers to no node. The leaf below is a real node without children, so
    // reserving either side of it would put nothing in its place.
    iterator empty;
    iterator leaf = tree.root().right();
    // The actions only capture references and run in the loop below, all on the same tree. A
    // refused call that had changed something would therefore show in the final shape.
    std::vector<std::pair<std::string, std::function<void()>>> const cases = {
        {"data", [&] { empty.data(); }},
        {"const data", [&] { static_cast<iterator const&>(empty).data(); }},
        {"left", [&] { empty.left(); }},
        {"right", [&] { empty.right(); }},
        {"emplace_root_left off the root", [&] { tree.emplace_root_left(empty, id("n")); }},
        {"emplace_left_left", [&] { tree.emplace_left_left(empty, id("n")); }},
        {"emplace_right_left", [&] { tree.emplace_right_left(empty, id("n")); }},
        {"emplace_right_right", [&] { tree.emplace_right_right(empty, id("n")); }},
        {"reserve_left", [&] { tree.reserve_left(empty); }},
        {"reserve_right", [&] { tree.reserve_right(empty); }},
        {"erase_left", [&] { tree.erase_left(empty); }},
        {"erase_right", [&] { tree.erase_right(empty); }},
        {"merge into nothing", [&] { tree.merge(empty, sample()); }},
        {"merge an empty tree", [&] { tree.merge(tree.root(), expression_tree()); }},
        {"reserve a missing left child", [&] { tree.reserve_left(leaf); }},
        {"reserve a missing right child", [&] { tree.reserve_right(leaf); }},
    };
    for (auto const& [name, action] : cases) {
        EXPECT_EQ(front_end_test::thrown_text(action), "Orvanta Error:E000E") << name;
    }
    EXPECT_EQ(shape(tree), "a(b(d,-),c)");
}

// Runs the action on a thread with a 1 MiB stack.
void run_with_small_stack(std::function<void()> action) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    // A lambda without captures converts to the function pointer that pthread_create expects, so
    // the action travels through the void pointer.
    auto body = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &action), 0);
    // The thread uses the action by address, so it has to finish before this function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(Tree, DeepTreesAreFreedAndRefusedCopiesDoNotCrash) {
    expression_tree tree;
    token_base* shared = id("deep");
    iterator at = tree.emplace_root_left(tree.root(), shared);
    // Builds a chain of 200001 nodes to the left. They share one token, so only the nodes take
    // memory, and the loop keeps the building itself from recursing.
    for (int i = 0; i < 200000; ++i) at = tree.emplace_left_left(at, shared);
    // Copying recurses: a tree this deep reports the stack, and the part
    // already copied is freed again.
    std::string result;
    // A stack of 1 MiB gives about 5 bytes for each of the 200001 levels, so a recursive copy
    // cannot fit. The error is caught on the thread and only its text is passed out. The tree
    // itself is freed at the end of the test, outside the small stack.
    run_with_small_stack([&] { result = front_end_test::thrown_text([&] { expression_tree copy(tree); }); });
    EXPECT_EQ(result, "Runtime Error: Stack overflow.");
}

TEST(ExpressionValue, HolderCopiesNodesSharesTokensAndComparesByIdentity) {
    any value = any::make<expression_tree>(sample());
    EXPECT_EQ(value.get_type_name(), "tn::expression");
    EXPECT_EQ(value.to_string(), "[tn::expression]");

    any duplicate = value;
    // After clone() the duplicate has a tree of its own, with equal shape and the same tokens but
    // different nodes.
    duplicate.clone();
    auto const& a = value.const_val<expression_tree>();
    auto const& b = duplicate.const_val<expression_tree>();
    EXPECT_EQ(shape(b), "a(b(d,-),c)");
    EXPECT_NE(a.root().get(), b.root().get());
    EXPECT_EQ(a.root().data(), b.root().data());

    EXPECT_TRUE(value == value);
    // Equality asks whether it is the same tree, not whether the shapes agree, so a clone is
    // unequal to its source. Hashing is refused, which means such a value cannot serve as a key
    // that needs a hash.
    EXPECT_FALSE(value == duplicate);
    EXPECT_EQ(front_end_test::thrown_text([&] { value.hash(); }), "Orvanta Error:E000F");
}
}  // namespace

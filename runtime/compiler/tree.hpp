#pragma once
// A binary tree whose nodes hold one data item each; the compiler's
// expression trees are tree_type<token_base*>. The tree owns its nodes, never
// what the items point at: copying a tree copies every node and shares the
// tokens. An iterator is a plain node handle; an empty one holds no node.
#include <utility>

#include "value/error.hpp"
#include "value/stack_guard.hpp"

namespace tn {
template <typename T>
class tree_type {
public:
    struct tree_node {
        tree_node* parent;
        tree_node* left;
        tree_node* right;
        T data;
    };

    class iterator {
    public:
        iterator() noexcept = default;
        explicit iterator(tree_node* node) noexcept : mNode(node) {}

        T& data() { return checked()->data; }
        T const& data() const { return checked()->data; }
        // The children; empty when the child is absent.
        iterator left() const { return iterator(checked()->left); }
        iterator right() const { return iterator(checked()->right); }
        // The parent; empty at the root.
        iterator parent() const { return iterator(checked()->parent); }

        bool usable() const noexcept { return mNode != nullptr; }
        tree_node* get() const noexcept { return mNode; }
        bool operator==(iterator const& other) const noexcept = default;

    private:
        friend class tree_type;
        tree_node* checked() const {
            if (mNode == nullptr) throw_empty_position();
            return mNode;
        }

        tree_node* mNode = nullptr;
    };

    tree_type() noexcept = default;
    tree_type(tree_type const& other) : mRoot(copy(other.mRoot, nullptr)) {}
    tree_type(tree_type&& other) noexcept : mRoot(std::exchange(other.mRoot, nullptr)) {}
    // A copy of the subtree at `it` (an empty tree for an empty iterator).
    explicit tree_type(iterator it) : mRoot(copy(it.mNode, nullptr)) {}
    ~tree_type() { destroy(mRoot); }

    tree_type& operator=(tree_type const& other) {
        if (this != &other) {
            tree_node* fresh = copy(other.mRoot, nullptr);
            destroy(mRoot);
            mRoot = fresh;
        }
        return *this;
    }
    tree_type& operator=(tree_type&& other) noexcept {
        if (this != &other) {
            destroy(mRoot);
            mRoot = std::exchange(other.mRoot, nullptr);
        }
        return *this;
    }

    iterator root() const noexcept { return iterator(mRoot); }
    bool empty() const noexcept { return mRoot == nullptr; }
    void clear() noexcept {
        destroy(mRoot);
        mRoot = nullptr;
    }

    // A new node takes the place of `it`, with `it` as its left child. For the
    // root (the empty root of an empty tree included) it becomes the new root.
    template <typename U>
    iterator emplace_root_left(iterator it, U&& item) {
        tree_node* old = it.mNode;
        if (old != mRoot && old == nullptr) throw_empty_position();
        tree_node* parent = old != nullptr ? old->parent : nullptr;
        auto* node = new tree_node{parent, old, nullptr, std::forward<U>(item)};
        replace_child(parent, old, node);
        if (old != nullptr) old->parent = node;
        return iterator(node);
    }

    // A new left child of `it`; the old left subtree hangs on its left.
    template <typename U>
    iterator emplace_left_left(iterator it, U&& item) {
        tree_node* at = it.checked();
        auto* node = new tree_node{at, at->left, nullptr, std::forward<U>(item)};
        if (at->left != nullptr) at->left->parent = node;
        at->left = node;
        return iterator(node);
    }

    // A new right child of `it`; the old right subtree hangs on its left.
    template <typename U>
    iterator emplace_right_left(iterator it, U&& item) {
        tree_node* at = it.checked();
        auto* node = new tree_node{at, at->right, nullptr, std::forward<U>(item)};
        if (at->right != nullptr) at->right->parent = node;
        at->right = node;
        return iterator(node);
    }

    // A new right child of `it`; the old right subtree hangs on its right.
    template <typename U>
    iterator emplace_right_right(iterator it, U&& item) {
        tree_node* at = it.checked();
        auto* node = new tree_node{at, nullptr, at->right, std::forward<U>(item)};
        if (at->right != nullptr) at->right->parent = node;
        at->right = node;
        return iterator(node);
    }

    // The left subtree of `it` takes its place; `it` and its right subtree
    // are freed. A node without a left child is refused like an empty one.
    iterator reserve_left(iterator it) { return reserve(it, true); }
    iterator reserve_right(iterator it) { return reserve(it, false); }

    iterator erase_left(iterator it) {
        tree_node* at = it.checked();
        destroy(std::exchange(at->left, nullptr));
        return it;
    }
    iterator erase_right(iterator it) {
        tree_node* at = it.checked();
        destroy(std::exchange(at->right, nullptr));
        return it;
    }

    // erase_left and erase_right that hand the subtree over instead of
    // freeing it; attach_left and attach_right put it back where `it` has
    // no child. A handed-over subtree is freed with destroy.
    tree_node* detach_left(iterator it) { return detach(it.checked()->left); }
    tree_node* detach_right(iterator it) { return detach(it.checked()->right); }
    void attach_left(iterator it, tree_node* subtree) noexcept { attach(it.mNode, it.mNode->left, subtree); }
    void attach_right(iterator it, tree_node* subtree) noexcept { attach(it.mNode, it.mNode->right, subtree); }

    // reserve_left and reserve_right that hand `it` (without the kept child,
    // with the other) over instead of freeing it; unlift puts it back in the
    // place of the kept child, which becomes its child again.
    tree_node* lift(iterator it, bool keep_left) {
        tree_node* at = it.checked();
        tree_node*& slot = keep_left ? at->left : at->right;
        tree_node* kept = slot;
        if (kept == nullptr) throw_empty_position();
        slot = nullptr;
        kept->parent = at->parent;
        replace_child(at->parent, at, kept);
        at->parent = nullptr;
        return at;
    }
    void unlift(tree_node* lifted, iterator kept, bool keep_left) noexcept {
        tree_node* node = kept.mNode;
        lifted->parent = node->parent;
        replace_child(node->parent, node, lifted);
        (keep_left ? lifted->left : lifted->right) = node;
        node->parent = lifted;
    }

    // `it` takes the item of the root of `other` and copies of that root's
    // subtrees in place of its own. `other` may contain `it`; it is left
    // unchanged. An empty `other` is refused and nothing changes.
    iterator merge(iterator it, tree_type const& other) {
        tree_node* at = it.checked();
        tree_node* source = other.mRoot;
        if (source == nullptr) throw_empty_position();
        T item = source->data;
        tree_node* left = copy(source->left, at);
        tree_node* right;
        try {
            right = copy(source->right, at);
        } catch (...) {
            destroy(left);
            throw;
        }
        destroy(at->left);
        destroy(at->right);
        at->left = left;
        at->right = right;
        at->data = std::move(item);
        return it;
    }

    // merge that takes the nodes of `other` instead of copying them, and
    // leaves `other` empty. `other` must not contain `it`.
    iterator graft(iterator it, tree_type&& other) {
        tree_node* at = it.checked();
        tree_node* source = other.mRoot;
        if (source == nullptr) throw_empty_position();
        other.mRoot = nullptr;
        destroy(at->left);
        destroy(at->right);
        at->left = source->left;
        at->right = source->right;
        if (at->left != nullptr) at->left->parent = at;
        if (at->right != nullptr) at->right->parent = at;
        at->data = std::move(source->data);
        source->left = nullptr;
        source->right = nullptr;
        destroy(source);
        return it;
    }

    // A copy of the subtree at `node` whose root has the given parent.
    static tree_node* copy(tree_node const* node, tree_node* parent) {
        if (node == nullptr) return nullptr;
        auto* root = new tree_node{parent, nullptr, nullptr, node->data};
        try {
            copy_children(node, root);
        } catch (...) {
            destroy(root);
            throw;
        }
        return root;
    }

    // Frees the node and both subtrees. Iterative (right rotations), so a
    // tree of any depth goes without recursion and without allocation.
    static void destroy(tree_node* node) noexcept {
        while (node != nullptr) {
            if (tree_node* left = node->left) {
                node->left = left->right;
                left->right = node;
                node = left;
            } else {
                tree_node* right = node->right;
                delete node;
                node = right;
            }
        }
    }

private:
    [[noreturn]] static void throw_empty_position() { throw qel::error("E000E"); }

    static tree_node* detach(tree_node*& child) noexcept {
        tree_node* node = std::exchange(child, nullptr);
        if (node != nullptr) node->parent = nullptr;
        return node;
    }
    static void attach(tree_node* parent, tree_node*& child, tree_node* subtree) noexcept {
        child = subtree;
        if (subtree != nullptr) subtree->parent = parent;
    }

    // Puts `to` where `from` hangs under `parent`, or at the root.
    void replace_child(tree_node* parent, tree_node* from, tree_node* to) noexcept {
        if (parent == nullptr)
            mRoot = to;
        else if (parent->left == from)
            parent->left = to;
        else
            parent->right = to;
    }

    // Every new node is linked in at once, so a copy that fails part way is
    // a whole tree that the caller frees.
    static void copy_children(tree_node const* from, tree_node* to) {
        tn_impl::check_native_stack();
        if (from->left != nullptr) {
            to->left = new tree_node{to, nullptr, nullptr, from->left->data};
            copy_children(from->left, to->left);
        }
        if (from->right != nullptr) {
            to->right = new tree_node{to, nullptr, nullptr, from->right->data};
            copy_children(from->right, to->right);
        }
    }

    iterator reserve(iterator it, bool keep_left) {
        tree_node* at = it.checked();
        tree_node* kept = keep_left ? at->left : at->right;
        if (kept == nullptr) throw_empty_position();
        (keep_left ? at->left : at->right) = nullptr;
        kept->parent = at->parent;
        replace_child(at->parent, at, kept);
        destroy(at);
        return iterator(kept);
    }

    tree_node* mRoot = nullptr;
};
}  // namespace tn

#pragma once
// Tokens: what the scanner makes of source text and what expression trees
// hold. Every token is allocated through token_base's own operator new and so
// enters the process-wide registry token_base::gc, which owns it; lines,
// bracket lists and trees only point at tokens, and one token may be pointed
// at from several places.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>

#include "compiler/expression_value.hpp"
#include "compiler/tables.hpp"
#include "compiler/tree.hpp"
#include "instance/garbage_collector.hpp"
#include "value/any.hpp"
#include "value/domain.hpp"

namespace tn {
// The kind numbers get_type returns; fixed, code dispatches on them.
struct token_types {
    enum kind : int {
        endline = 1,
        action = 2,
        signal = 3,
        id = 4,
        vargs = 5,
        expand = 6,
        value = 7,
        literal = 8,
        sblist = 9,
        mblist = 10,
        lblist = 11,
        expr = 12,
        arglist = 13,
        array = 14,
        parallel = 15,
    };
};

class token_base {
public:
    explicit token_base(token_types::kind kind) noexcept : mKind(kind) {}
    token_base(token_base const&) = default;
    token_base& operator=(token_base const&) = default;
    virtual ~token_base() = default;

    // The kind is stored, so the evaluator's dispatch reads one byte.
    int get_type() const noexcept { return mKind; }
    virtual std::size_t get_line_num() const { return mLineNum; }
    // Writes the token's text. True when the text is complete, so the tree
    // text of a node holding it leaves out the node's subtrees.
    virtual bool dump(std::ostream& out) const = 0;

    void set_line_num(std::size_t line) noexcept { mLineNum = line; }

    // Set on the root token of the tree of a group or of an array element
    // once it is built: the rewriter (settled_trim) and the folder of whole
    // trees (settled_fold) have been through the subtree at the root, and
    // going through it again, as every enclosing level would, changes only
    // what is never evaluated (see compiler_type::settled).
    static constexpr std::uint8_t settled_trim = 1;
    static constexpr std::uint8_t settled_fold = 2;
    void settle(std::uint8_t how) noexcept { mSettled |= how; }
    bool is_settled(std::uint8_t how) const noexcept { return (mSettled & how) != 0; }

    // Allocation registers the token in gc; deleting it takes it out again.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    static garbage_collector<token_base> gc;

private:
    std::size_t mLineNum = 1;
    std::uint8_t mKind;
    std::uint8_t mSettled = 0;
};

using token_line = std::deque<token_base*>;
using expression_tree = tree_type<token_base*>;
using tree_list = std::deque<expression_tree>;

class token_endline final : public token_base {
public:
    token_endline() noexcept : token_base(token_types::endline) {}
    explicit token_endline(std::size_t line) noexcept : token_base(token_types::endline) { set_line_num(line); }
    bool dump(std::ostream& out) const override;
};

class token_action final : public token_base {
public:
    explicit token_action(action_types action) noexcept : token_base(token_types::action), mAction(action) {}
    bool dump(std::ostream& out) const override;
    action_types get_action() const noexcept { return mAction; }

private:
    action_types mAction;
};

class token_signal final : public token_base {
public:
    // The refused code (error, from "|" and "..") raises compile_error "Unknown signal.".
    explicit token_signal(signal_types signal);
    bool dump(std::ostream& out) const override;
    signal_types get_signal() const noexcept { return mSignal; }

private:
    signal_types mSignal;
};

class token_id final : public token_base {
public:
    explicit token_id(std::string const& name) : token_base(token_types::id), mId(name) {}
    bool dump(std::ostream& out) const override;
    // The compiled reference; its lookup cache is updated through a const reference.
    var_id const& get_id() const noexcept { return mId; }
    std::string const& get_name() const noexcept { return mId.get_id(); }

private:
    var_id mId;
};

class token_vargs final : public token_base {
public:
    explicit token_vargs(std::string name) : token_base(token_types::vargs), mName(std::move(name)) {}
    bool dump(std::ostream& out) const override;
    std::string const& get_id() const noexcept { return mName; }

private:
    std::string mName;
};

// Kinds that own one expression tree.
class token_tree_holder : public token_base {
public:
    token_tree_holder(token_types::kind kind, expression_tree tree) : token_base(kind), mTree(std::move(tree)) {}
    expression_tree& get_tree() noexcept { return mTree; }
    expression_tree const& get_tree() const noexcept { return mTree; }

private:
    expression_tree mTree;
};

class token_expand final : public token_tree_holder {
public:
    explicit token_expand(expression_tree tree) : token_tree_holder(token_types::expand, std::move(tree)) {}
    bool dump(std::ostream& out) const override;
};

class token_expr final : public token_tree_holder {
public:
    explicit token_expr(expression_tree tree) : token_tree_holder(token_types::expr, std::move(tree)) {}
    token_expr() : token_expr(expression_tree()) {}
    bool dump(std::ostream& out) const override;

    // Whether a copy of a tree that holds this token was made: the rewriter
    // moves the tree into the only place that holds the token, and copies it
    // into each of several.
    bool is_shared() const noexcept { return mShared; }
    void mark_shared() noexcept { mShared = true; }

private:
    bool mShared = false;
};

class token_value final : public token_base {
public:
    explicit token_value(tn_impl::any value) noexcept : token_base(token_types::value), mValue(std::move(value)) {}
    bool dump(std::ostream& out) const override;
    tn_impl::any& get_value() noexcept { return mValue; }
    tn_impl::any const& get_value() const noexcept { return mValue; }

    // Character -> the letter dump writes after a backslash for it.
    static phmap::flat_hash_map<char, char> const escape_char;

private:
    tn_impl::any mValue;
};

class token_literal final : public token_base {
public:
    token_literal(std::string literal, std::string suffix)
        : token_base(token_types::literal), mLiteral(std::move(literal)), mSuffix(std::move(suffix)) {}
    bool dump(std::ostream& out) const override;
    std::string const& get_literal() const noexcept { return mLiteral; }
    std::string const& get_suffix() const noexcept { return mSuffix; }
    void set_suffix(std::string suffix) { mSuffix = std::move(suffix); }

private:
    std::string mLiteral;
    std::string mSuffix;
};

// Kinds that hold the comma-separated runs of one outermost bracket pair.
class token_bracket_list : public token_base {
public:
    using element_list = std::deque<token_line>;
    token_bracket_list(token_types::kind kind, element_list elements)
        : token_base(kind), mElements(std::move(elements)) {}
    element_list& get_list() noexcept { return mElements; }
    element_list const& get_list() const noexcept { return mElements; }

private:
    element_list mElements;
};

class token_sblist final : public token_bracket_list {
public:
    explicit token_sblist(element_list elements) : token_bracket_list(token_types::sblist, std::move(elements)) {}
    bool dump(std::ostream& out) const override;
};

class token_mblist final : public token_bracket_list {
public:
    explicit token_mblist(element_list elements) : token_bracket_list(token_types::mblist, std::move(elements)) {}
    bool dump(std::ostream& out) const override;
};

class token_lblist final : public token_bracket_list {
public:
    explicit token_lblist(element_list elements) : token_bracket_list(token_types::lblist, std::move(elements)) {}
    bool dump(std::ostream& out) const override;
};

// Kinds that hold one tree per argument, element or parallel expression.
class token_tree_list : public token_base {
public:
    token_tree_list(token_types::kind kind, tree_list trees) : token_base(kind), mTrees(std::move(trees)) {}
    tree_list& get_list() noexcept { return mTrees; }
    tree_list const& get_list() const noexcept { return mTrees; }

protected:
    void dump_list(std::ostream& out) const;

private:
    tree_list mTrees;
};

// The argument trees of a call (or a lambda's parameters), complete when the
// list is made; a call reads the count and whether any argument is an
// expansion ("a...") from what was recorded then.
class token_arglist final : public token_tree_list {
public:
    explicit token_arglist(tree_list trees);
    token_arglist() : token_arglist(tree_list()) {}
    bool dump(std::ostream& out) const override;

    // The list never changes once made.
    tree_list const& get_list() const noexcept { return token_tree_list::get_list(); }
    std::size_t size() const noexcept { return mSize; }
    bool has_expansion() const noexcept { return mHasExpansion; }

private:
    std::size_t mSize;
    bool mHasExpansion;
};

class token_array final : public token_tree_list {
public:
    explicit token_array(tree_list trees) : token_tree_list(token_types::array, std::move(trees)) {}
    token_array() : token_array(tree_list()) {}
    bool dump(std::ostream& out) const override;
};

class token_parallel final : public token_tree_list {
public:
    explicit token_parallel(tree_list trees) : token_tree_list(token_types::parallel, std::move(trees)) {}
    bool dump(std::ostream& out) const override;
};

// The text of the subtree at `it` (compiler_type::dump_expr).
void dump_expression(expression_tree::iterator it, std::ostream& out);
}  // namespace tn

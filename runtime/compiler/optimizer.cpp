// The constant folder: every subtree whose value is known at compile time
// becomes one pooled value token. Values are computed by the evaluator
// itself, so a folded value is the one run time would compute; an
// evaluation that fails while folding is dropped and the subtree is left
// for run time, where it fails again.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binding/tni.hpp"
#include "compiler/compiler.hpp"
#include "compiler/tree_nodes.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"
#include "value/stack_guard.hpp"

namespace tn {
namespace {
using iterator = expression_tree::iterator;
using optm_type = compiler_type::optm_type;
using array_type = std::deque<tn_impl::any>;
// Arrays handed to a pair, with where they sat in the constant pool.
using handed_values = std::vector<std::pair<tn_impl::any, compiler_type::pooled_value>>;

tn_impl::any const& value_at(iterator node) { return static_cast<token_value*>(node.data())->get_value(); }

// A value whose text is its own: making it runs no script code.
bool has_plain_text(tn_impl::any const& value) {
    return value.holds<std::string>() || value.holds<numeric>() || value.holds<char>() || value.holds<bool>();
}

// Runs the action; a failure (a standard or a script exception) is dropped.
template <typename Action>
bool attempt(Action&& action) {
    try {
        action();
        return true;
    } catch (std::exception const&) {
    } catch (lang_error const&) {
    }
    return false;
}

// Operators that write to an operand. They are never evaluated while
// folding: their operands may be pooled values, protected but not yet
// constant, which the write would change for good.
bool writes_operand(signal_types signal) {
    switch (signal) {
        case signal_types::add_assign:
        case signal_types::sub_assign:
        case signal_types::mul_assign:
        case signal_types::div_assign:
        case signal_types::mod_assign:
        case signal_types::pow_assign:
        case signal_types::assign:
        case signal_types::link_assign:
        case signal_types::inc:
        case signal_types::dec:
        case signal_types::bind: return true;
        default: return false;
    }
}

// A namespace value the tree may read a constant through but must not keep:
// one the compiler made from a namespace body, which the run never sees, or
// one a namespace statement made when it ran (an imported package's), which
// its name alone must hold when the run ends.
bool is_namespace_read_through(tn_impl::any const& value) {
    if (value.type() != typeid(std::shared_ptr<name_space>)) return false;
    auto const& space = value.const_val<std::shared_ptr<name_space>>();
    return space != nullptr && (space->made_by_run() || space->made_by_compiler());
}

// Folds a tree's own nodes: what the folder does for array, expansion and
// parallel-list elements.
class folder {
public:
    folder(compiler_type& compiler, instance_type& instance) noexcept : mCompiler(compiler), mInstance(instance) {}

    void fold(expression_tree& tree, iterator node, optm_type mode);

private:
    using tree_node = expression_tree::tree_node;
    // A change to the tree while the left operand of a dot folds, so that it
    // can be undone if the dot does not fold. Erased and lifted nodes are
    // held here, not freed, until no dot can undo them.
    struct change {
        enum class kind : std::uint8_t { data, erased_left, erased_right, lifted_left, lifted_right };
        kind what;
        tree_node* node;
        token_base* data;
        tree_node* held;
    };

    // Gives the node a new token; erases or lifts (keeps one child in the
    // place of) a node, as expression_tree does, logged while a dot's left
    // operand folds.
    void set(iterator node, token_base* token);
    void erase_children(expression_tree& tree, iterator node);
    iterator lift(expression_tree& tree, iterator node, bool keep_left);
    // Undoes the changes logged from `mark` on, newest first, or only lets
    // go of them; either way they leave the log.
    void undo(expression_tree& tree, std::size_t mark) noexcept;
    void forget(std::size_t mark) noexcept;
    // The trees that tokens hold (elements, expansions) fold on their own: a
    // dot of the enclosing tree does not undo what they fold.
    template <typename Action>
    void in_own_tree(Action&& action) {
        std::size_t const dots = std::exchange(mDots, 0);
        action();
        mDots = dots;
    }

    bool enabled() const noexcept { return !mCompiler.disable_optimizer && !mCompiler.parsing_function_params; }
    // A whole element tree again: trimmed, then folded unless folding is off.
    // An array literal is left to fold_array, which trims each of its
    // elements: trimming it here too would walk nested literals once for
    // every level they are nested in.
    void refold(expression_tree& tree, optm_type mode) {
        if (!enabled() || !holds(tree.root(), token_types::array))
            mCompiler.trim_expr(tree, tree.root(), compiler_type::trim_type::whole);
        if (enabled()) fold(tree, tree.root(), mode);
    }
    static bool constant_root(expression_tree const& tree) {
        return tree.root().usable() && (tree.root().data() == nullptr || holds(tree.root(), token_types::value));
    }
    tn_impl::any evaluate(iterator node) { return mInstance.parse_expr(node, false); }

    void fold_identifier(iterator node, optm_type mode);
    void fold_dot(expression_tree& tree, iterator node, optm_type mode);
    void fold_choice(expression_tree& tree, iterator node, optm_type mode);
    void fold_call(expression_tree& tree, iterator node, optm_type mode);
    void fold_array(iterator node, optm_type mode);
    compiler_type::pooled_value const* pooled_parts(iterator node) const;
    void unpool_elements(tn_impl::any const& value);
    bool take_folded(iterator element, array_type& values, std::vector<std::size_t>& slots);
    handed_values hand_to_pair(iterator node);
    void return_to_pool(handed_values& handed);
    void fold_sum(expression_tree& tree, iterator node, optm_type mode);
    void fold_generic(expression_tree& tree, iterator node, optm_type mode);
    void fold_operator(expression_tree& tree, iterator node);

    compiler_type& mCompiler;
    instance_type& mInstance;
    std::vector<change> mLog;
    // The dots of the tree being folded whose left operand is folding.
    std::size_t mDots = 0;

public:
    folder(folder const&) = delete;
    folder& operator=(folder const&) = delete;
    ~folder() { forget(0); }
};

void folder::set(iterator node, token_base* token) {
    if (mDots != 0) mLog.push_back({change::kind::data, node.get(), node.data(), nullptr});
    node.data() = token;
}

void folder::erase_children(expression_tree& tree, iterator node) {
    if (mDots == 0) {
        tree.erase_left(node);
        tree.erase_right(node);
        return;
    }
    mLog.reserve(mLog.size() + 2);
    mLog.push_back({change::kind::erased_left, node.get(), nullptr, tree.detach_left(node)});
    mLog.push_back({change::kind::erased_right, node.get(), nullptr, tree.detach_right(node)});
}

iterator folder::lift(expression_tree& tree, iterator node, bool keep_left) {
    if (mDots == 0) return keep_left ? tree.reserve_left(node) : tree.reserve_right(node);
    iterator const kept = keep_left ? node.left() : node.right();
    mLog.reserve(mLog.size() + 1);
    auto const what = keep_left ? change::kind::lifted_left : change::kind::lifted_right;
    mLog.push_back({what, kept.get(), nullptr, tree.lift(node, keep_left)});
    return kept;
}

void folder::undo(expression_tree& tree, std::size_t mark) noexcept {
    while (mLog.size() > mark) {
        change const& last = mLog.back();
        iterator const node(last.node);
        switch (last.what) {
            case change::kind::data: node.get()->data = last.data; break;
            case change::kind::erased_left: tree.attach_left(node, last.held); break;
            case change::kind::erased_right: tree.attach_right(node, last.held); break;
            case change::kind::lifted_left: tree.unlift(last.held, node, true); break;
            case change::kind::lifted_right: tree.unlift(last.held, node, false); break;
        }
        mLog.pop_back();
    }
}

void folder::forget(std::size_t mark) noexcept {
    while (mLog.size() > mark) {
        expression_tree::destroy(mLog.back().held);
        mLog.pop_back();
    }
}

void folder::fold(expression_tree& tree, iterator node, optm_type mode) {
    token_base* token = token_of(node);
    if (token == nullptr) return;
    if (mode == optm_type::whole && mCompiler.settled(token, token_base::settled_fold)) return;
    tn_impl::check_native_stack();
    switch (token->get_type()) {
        case token_types::id: fold_identifier(node, mode); return;
        case token_types::expand: {
            expression_tree& own = static_cast<token_expand*>(token)->get_tree();
            in_own_tree([&] { fold(own, own.root(), mode); });
            return;
        }
        case token_types::literal: {
            auto const* literal = static_cast<token_literal const*>(token);
            attempt([&] {
                set(node, mCompiler.new_value(mInstance.get_string_literal(literal->get_literal(), literal->get_suffix())));
            });
            return;
        }
        case token_types::array: fold_array(node, mode); return;
        case token_types::parallel:
            in_own_tree([&] {
                for (expression_tree& element : static_cast<token_parallel*>(token)->get_list()) refold(element, mode);
            });
            return;
        case token_types::signal: break;
        default: fold_generic(tree, node, mode); return;
    }

    switch (static_cast<token_signal const*>(token)->get_signal()) {
        case signal_types::dot: fold_dot(tree, node, mode); return;
        case signal_types::assign:
            if (token_of(node.left()) == nullptr || token_of(node.right()) == nullptr)
                throw compile_error("Wrong grammar for assign expression.");
            fold(tree, node.left(), mode);
            fold(tree, node.right(), mode);
            return;
        case signal_types::choice: fold_choice(tree, node, mode); return;
        case signal_types::call: fold_call(tree, node, mode); return;
        case signal_types::add: fold_sum(tree, node, mode); return;
        case signal_types::new_op:
            if (token_of(node.left()) != nullptr) throw compile_error("Wrong grammar for new expression.");
            return;
        case signal_types::gcnew_op:
            if (token_of(node.left()) != nullptr) throw compile_error("Wrong grammar for gcnew expression.");
            fold(tree, node.right(), mode);
            return;
        case signal_types::arrow:
            if (token_of(node.left()) == nullptr || !holds(node.right(), token_types::id))
                throw compile_error("Wrong grammar for arrow expression.");
            fold(tree, node.left(), mode);
            return;
        default: fold_generic(tree, node, mode); return;
    }
}

void folder::fold_identifier(iterator node, optm_type mode) {
    auto const* id = static_cast<token_id const*>(node.data());
    tn_impl::any value = mInstance.storage.get_var_optimizable(id->get_id());
    if (!value.usable() || value.protect_level() < 1) return;
    if (mode == optm_type::whole && is_namespace_read_through(value)) return;
    set(node, mCompiler.new_value(value));
}

// A dot whose member cannot be read from its folded left operand leaves the
// operand as it was: what folding it changed is undone (a copy of the operand
// to go back to would cost the square of the length of a chain of calls).
// A namespace whose body is being compiled holds only what is known before
// the run (constants, imports, nested namespaces), and one a namespace
// statement made must not outlive its name: either may stand for the left
// operand of a dot only while a constant is read through it, and is never
// left in the tree, so a dot that does not fold through it is undone, and
// one that would yield such a namespace folds only as the left operand of
// another dot.
void folder::fold_dot(expression_tree& tree, iterator node, optm_type mode) {
    std::size_t const mark = mLog.size();
    ++mDots;
    fold(tree, node.left(), optm_type::dot_left);
    --mDots;
    if (!holds(node.right(), token_types::id)) throw compile_error("Wrong grammar for dot expression.");
    bool keep = true;
    token_value* through = nullptr;
    if (holds(node.left(), token_types::value)) {
        bool folded = false;
        bool const read_through = is_namespace_read_through(value_at(node.left()));
        if (read_through) through = static_cast<token_value*>(node.left().data());
        keep = attempt([&] {
            tn_impl::any member = mInstance.parse_dot(value_at(node.left()), node.right().data());
            if (!member.usable() || member.protect_level() < 1) return;
            if (mode == optm_type::whole && is_namespace_read_through(member)) return;
            set(node, mCompiler.new_value(member));
            folded = true;
        });
        if (!folded && read_through) keep = false;
    }
    if (!keep)
        undo(tree, mark);
    else if (mDots == 0)
        forget(mark);
    // Out of the tree either way; the token itself lives until the program
    // is collected, so it lets go of the namespace now.
    if (through != nullptr) through->get_value() = tn_impl::any();
}

void folder::fold_choice(expression_tree& tree, iterator node, optm_type mode) {
    if (!holds_signal(node.right(), signal_types::pair)) throw compile_error("Wrong grammar for choice expression.");
    fold(tree, node.left(), mode);
    iterator branches = node.right();
    fold(tree, branches.left(), mode);
    fold(tree, branches.right(), mode);
    if (!holds(node.left(), token_types::value)) return;
    tn_impl::any const& condition = value_at(node.left());
    if (condition.type() != typeid(bool)) throw compile_error("Choice condition must be boolean.");
    bool const chosen = condition.const_val<bool>();
    iterator pair = lift(tree, node, false);
    lift(tree, pair, chosen);
}

void folder::fold_call(expression_tree& tree, iterator node, optm_type mode) {
    fold(tree, node.left(), mode);
    fold(tree, node.right(), mode);
    if (token_of(node.left()) == nullptr || !holds(node.right(), token_types::arglist))
        throw compile_error("Wrong syntax for function call.");
    if (!holds(node.left(), token_types::value)) return;

    tn_impl::any const& callee = value_at(node.left());
    tn_impl::any object;
    bool bound = false;
    tn_impl::any function_value = callee;
    if (callee.type() == typeid(object_method)) {
        object_method const& method = callee.const_val<object_method>();
        if (!method.is_constant) return;
        object = method.bound_object(callee);
        function_value = method.callable;
        bound = true;
    }
    if (function_value.type() != typeid(callable)) return;
    callable const& function = function_value.const_val<callable>();
    if (!bound && function.kind() != callable::types::request_fold) return;
    // A native that changes an argument would change a pooled literal for
    // good and skip the write error a constant raises at run time.
    if (tn_impl::writes_arguments(function.get_function())) return;

    tree_list const& arguments = static_cast<token_arglist*>(node.right().data())->get_list();
    for (expression_tree const& argument : arguments) {
        iterator root = argument.root();
        if (holds(root, token_types::expand)) root = static_cast<token_expand*>(root.data())->get_tree().root();
        if (!compiler_type::optimizable(root)) return;
    }
    attempt([&] {
        std::vector<tn_impl::any> values;
        values.reserve(arguments.size() + (bound ? 1 : 0));
        if (bound) values.push_back(object);
        for (expression_tree const& argument : arguments) {
            iterator root = argument.root();
            if (holds(root, token_types::expand)) {
                tn_impl::any const expanded = evaluate(static_cast<token_expand*>(root.data())->get_tree().root());
                for (tn_impl::any const& element : expanded.const_val<array_type>()) values.push_back(lvalue(element));
            } else {
                values.push_back(lvalue(evaluate(root)));
            }
        }
        set(node, mCompiler.new_value(function.call(values)));
    });
}

void folder::fold_array(iterator node, optm_type mode) {
    tree_list& elements = static_cast<token_array*>(node.data())->get_list();
    // The tree that stands for each element: an expansion's own tree, else the element.
    auto target = [](expression_tree& element) -> expression_tree& {
        if (holds(element.root(), token_types::expand))
            return static_cast<token_expand*>(element.root().data())->get_tree();
        return element;
    };
    in_own_tree([&] {
        for (expression_tree& element : elements) refold(target(element), mode);
    });
    for (expression_tree& element : elements)
        if (!constant_root(target(element))) return;
    attempt([&] {
        array_type values;
        // The pool entry of each value, once it has one.
        std::vector<std::size_t> slots;
        for (expression_tree& element : elements) {
            if (holds(element.root(), token_types::expand)) {
                tn_impl::any const expanded = evaluate(target(element).root());
                for (tn_impl::any const& item : expanded.const_val<array_type>()) values.push_back(copy(item));
            } else if (!take_folded(element.root(), values, slots)) {
                values.push_back(copy(evaluate(element.root())));
            }
        }
        std::vector<tn_impl::any>& pool = mCompiler.constant_pool;
        slots.resize(values.size(), compiler_type::pooled_value::none);
        bool whole = true;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (slots[i] != compiler_type::pooled_value::none) continue;
            std::size_t const before = pool.size();
            mCompiler.add_to_pool(values[i]);
            if (pool.size() == before) whole = false;
            slots[i] = before;
        }
        tn_impl::any const array = tn_impl::any::make<array_type>(std::move(values));
        std::size_t const self = pool.size();
        set(node, mCompiler.new_value(array));
        if (whole) mCompiler.pooled_values.insert_or_assign(array.get_proxy(), compiler_type::pooled_value{std::move(slots), self});
    });
}

// A value fold_array or a pair made and pooled, when nothing but its token
// and the pool holds it and the pool still holds its parts where they were
// put; null otherwise.
compiler_type::pooled_value const* folder::pooled_parts(iterator node) const {
    if (!holds(node, token_types::value)) return nullptr;
    tn_impl::any const& value = value_at(node);
    if (value.refcount() != 2) return nullptr;
    auto found = mCompiler.pooled_values.find(value.get_proxy());
    if (found == mCompiler.pooled_values.end()) return nullptr;
    compiler_type::pooled_value const& parts = found->second;
    std::vector<tn_impl::any> const& pool = mCompiler.constant_pool;
    auto in_pool = [&](tn_impl::any const& part, std::size_t slot) {
        return slot < pool.size() && pool[slot].get_proxy() == part.get_proxy();
    };
    if (!in_pool(value, parts.self)) return nullptr;
    if (value.holds<array_type>()) {
        array_type const& items = value.const_val<array_type>();
        if (parts.elements.size() != items.size() ||
            !std::equal(items.begin(), items.end(), parts.elements.begin(), in_pool))
            return nullptr;
    } else if (!parts.elements.empty()) {
        return nullptr;
    }
    return &parts;
}

// The elements of a pooled array leave the pool unprotected, as the elements
// of a copy of it are (a pair's parts are such copies already), until the end
// of the compile makes them constant through the enclosing value; the value
// is no longer known as pooled.
void folder::unpool_elements(tn_impl::any const& value) {
    auto found = mCompiler.pooled_values.find(value.get_proxy());
    std::vector<tn_impl::any>& pool = mCompiler.constant_pool;
    if (value.holds<array_type>()) {
        array_type const& items = value.const_val<array_type>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].make_movable();
            items[i].mark_as_rvalue(false);
            pool[found->second.elements[i]] = tn_impl::any();
        }
    }
    mCompiler.pooled_values.erase(found);
}

// A nested literal's array or pair, which the folder made and pooled, is
// taken over as the element a copy of it would be (a copy at every level
// costs the square of the depth).
bool folder::take_folded(iterator element, array_type& values, std::vector<std::size_t>& slots) {
    compiler_type::pooled_value const* parts = pooled_parts(element);
    if (parts == nullptr) return false;
    std::size_t const self = parts->self;
    tn_impl::any const& value = value_at(element);
    unpool_elements(value);
    slots.resize(values.size(), compiler_type::pooled_value::none);
    slots.push_back(self);
    values.push_back(value);
    return true;
}

// A pair copies its operands. A folded array operand leaves the pool for good
// and is marked as a temporary, so the pair's copy takes it as it is instead
// of copying every level below it; the pair then holds it as it would hold
// the copy. Not for operands the pair refuses. The operands that were handed
// over, which go back to the pool if the pair is not made.
handed_values folder::hand_to_pair(iterator node) {
    handed_values handed;
    for (iterator operand : {node.left(), node.right()})
        if (holds(operand, token_types::value) && value_at(operand).holds<tn_impl::pair_type>()) return handed;
    for (iterator operand : {node.left(), node.right()}) {
        compiler_type::pooled_value const* parts = pooled_parts(operand);
        if (parts == nullptr || !value_at(operand).holds<array_type>()) continue;
        tn_impl::any const& value = value_at(operand);
        handed.emplace_back(value, *parts);
        mCompiler.constant_pool[parts->self] = tn_impl::any();
        unpool_elements(value);
        value.make_movable();
    }
    return handed;
}

// Undoes hand_to_pair.
void folder::return_to_pool(handed_values& handed) {
    std::vector<tn_impl::any>& pool = mCompiler.constant_pool;
    for (auto& [value, parts] : handed) {
        array_type const& items = value.const_val<array_type>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            tn_impl::any item = items[i];
            item.protect();
            pool[parts.elements[i]] = std::move(item);
        }
        value.mark_as_rvalue(false);
        value.protect();
        pool[parts.self] = value;
        mCompiler.pooled_values.insert_or_assign(value.get_proxy(), std::move(parts));
    }
}

// A chain of "+" leaning left (a + b + c + ...), walked from its innermost
// node out without recursion. Where a string is joined with strings,
// numbers, characters and booleans, their text goes into one buffer that
// becomes one value where the run of them ends: a value at every step would
// keep every partial string, the square of the chain's length. Anything else
// folds as it would alone.
void folder::fold_sum(expression_tree& tree, iterator node, optm_type mode) {
    std::vector<iterator> chain{node};
    for (iterator left = node.left(); holds_signal(left, signal_types::add); left = left.left()) {
        if (mode == optm_type::whole && mCompiler.settled(left.data(), token_base::settled_fold)) break;
        chain.push_back(left);
    }
    fold(tree, chain.back().left(), mode);
    std::string joined;
    // The outermost node whose value is `joined`, not yet made; empty when none.
    iterator joined_at;
    auto make_joined = [&] {
        erase_children(tree, joined_at);
        set(joined_at, mCompiler.new_value(tn_impl::any::make<std::string>(std::move(joined))));
        joined.clear();
        joined_at = iterator();
    };
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        iterator const current = *step;
        fold(tree, current.right(), mode);
        iterator const left = current.left();
        iterator const right = current.right();
        bool const plain = holds(right, token_types::value) && has_plain_text(value_at(right));
        bool const joins = joined_at.usable() && joined_at == left;
        if (plain && (joins || (holds(left, token_types::value) && value_at(left).holds<std::string>()))) {
            if (!joins) joined = value_at(left).const_val<std::string>();
            runtime_type::append_operand(joined, value_at(right));
            joined_at = current;
            continue;
        }
        if (joined_at.usable()) make_joined();
        fold_operator(tree, current);
    }
    if (joined_at.usable()) make_joined();
}

void folder::fold_generic(expression_tree& tree, iterator node, optm_type mode) {
    fold(tree, node.left(), mode);
    fold(tree, node.right(), mode);
    fold_operator(tree, node);
}

// The node's own operator, once its operands are folded.
void folder::fold_operator(expression_tree& tree, iterator node) {
    token_base const* token = node.data();
    if (token->get_type() == token_types::signal && writes_operand(static_cast<token_signal const*>(token)->get_signal()))
        return;
    iterator const left = node.left();
    iterator const right = node.right();
    if (!left.usable() || !right.usable()) return;
    if (left.data() != nullptr && !holds(left, token_types::value)) return;
    if (right.data() != nullptr && !holds(right, token_types::value)) return;
    bool const pair = holds_signal(node, signal_types::pair);
    handed_values handed = pair ? hand_to_pair(node) : handed_values();
    bool const folded = attempt([&] {
        std::size_t const self = mCompiler.constant_pool.size();
        token_value* folded = mCompiler.new_value(evaluate(node));
        if (pair && mCompiler.constant_pool.size() != self)
            mCompiler.pooled_values.insert_or_assign(folded->get_value().get_proxy(), compiler_type::pooled_value{{}, self});
        erase_children(tree, node);
        set(node, folded);
    });
    if (!folded) return_to_pool(handed);
}
}  // namespace

bool compiler_type::optimizable(iterator const& node) {
    if (!node.usable()) return false;
    token_base const* token = node.data();
    return token == nullptr || token->get_type() == token_types::value;
}

void compiler_type::opt_expr(expression_tree& tree, iterator node, optm_type mode) {
    // Without a program instance there is nothing to evaluate with.
    if (context == nullptr || context->instance == nullptr) return;
    folder(*this, *context->instance).fold(tree, node, mode);
}
}  // namespace tn

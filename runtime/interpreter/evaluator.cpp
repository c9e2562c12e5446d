// Evaluation of one expression tree: the dispatch over token kinds and
// operator codes, array literals, comma lists, string literals, the logical
// operators that evaluate their own operands, the choice and structured
// binding.
#include <functional>
#include <utility>
#include <vector>

#include "interpreter/operand.hpp"
#include "interpreter/operands.hpp"
#include "interpreter/runtime.hpp"
#include "interpreter/structure.hpp"
#include "value/callout.hpp"
#include "value/error.hpp"
#include "value/stack_guard.hpp"

namespace tn_impl {
void throw_unsupported(char const* operation) {
    throw tn::runtime_error(std::string("Unsupported operator operations(") + operation + ").");
}

void throw_unrecognized() { throw tn::internal_error("Unrecognized expression."); }
}  // namespace tn_impl

namespace tn {
using tn_impl::any;
using tn_impl::array_type;
using tn_impl::held;
using tn_impl::is_member_access;
using namespace tn_impl::arithmetic;

namespace {
// A new value handed back as a movable temporary.
any temporary(any value) noexcept {
    value.mark_as_rvalue(true);
    return value;
}

// The number of a temporary that nothing but the evaluation holds: an
// arithmetic result may go there instead of into a new value.
numeric* spare_number(any const& value) noexcept {
    if (value.refcount() != 1 || !value.is_rvalue() || value.protect_level() != 0) return nullptr;
    return const_cast<numeric*>(held<numeric>(value));
}

// The operators below stay out of line: inlined into the evaluator's big
// switch they would leave the name lookups they read operands with out of
// line instead.

// An arithmetic operator: between two numbers `apply` gives the result, which
// a spare temporary operand takes; otherwise `Operation` decides.
template <any (runtime_type::*Operation)(any const&, any const&), typename Apply>
[[gnu::noinline]] any evaluate_arithmetic(runtime_type& runtime, runtime_type::iterator it, Apply apply) {
    any const* in_lhs;
    any const* in_rhs;
    if (operands_in_place(runtime, it, in_lhs, in_rhs)) {
        numeric const* a = held<numeric>(*in_lhs);
        numeric const* b = held<numeric>(*in_rhs);
        if (a != nullptr && b != nullptr) return temporary(any(apply(*a, *b)));
        // Held: the operation may run a script, which may move the slots.
        any const lhs = *in_lhs;
        any const rhs = *in_rhs;
        return temporary((runtime.*Operation)(lhs, rhs));
    }
    tn_impl::check_native_stack();
    any lhs = read_operand(runtime, it.left());
    any rhs = read_operand(runtime, it.right());
    numeric const* a = held<numeric>(lhs);
    numeric const* b = held<numeric>(rhs);
    if (a == nullptr || b == nullptr) return temporary((runtime.*Operation)(lhs, rhs));
    numeric const result = apply(*a, *b);
    if (numeric* spare = spare_number(lhs)) {
        *spare = result;
        return lhs;
    }
    if (numeric* spare = spare_number(rhs)) {
        *spare = result;
        return rhs;
    }
    return temporary(any(result));
}

// The member "b" of "a.b" where a is a name or a literal value holding a
// structure: the slot that member access would share; null for any other
// left side, which member access then judges.
any* structure_member(runtime_type& runtime, runtime_type::iterator it) {
    if (!is_member_access(it)) return nullptr;
    token_base const* const object = operand_token(it.left());
    token_base const* const member = operand_token(it.right());
    if (!readable_in_place(object) || member == nullptr || member->get_type() != token_types::id) return nullptr;
    any const& value = read_in_place(runtime, object);
    if (held<structure>(value) == nullptr) return nullptr;
    return &value.val<structure>().get_var(static_cast<token_id const*>(member)->get_id());
}

// A compound assignment: a number named on the left, or a structure's
// number member ("this.x" in a member function), takes the result of `apply`
// in place when the right operand is a number read in place; otherwise
// `Operation` decides.
template <any (runtime_type::*Operation)(any, any const&), typename Apply>
[[gnu::noinline]] any evaluate_compound(runtime_type& runtime, runtime_type::iterator it, bool result_used, Apply apply) {
    any const* in_lhs;
    any const* in_rhs;
    if (operands_in_place(runtime, it, in_lhs, in_rhs)) {
        if (numeric* target = tn_impl::assignable<numeric>(*in_lhs)) {
            if (numeric const* number = held<numeric>(*in_rhs)) {
                *target = apply(*target, *number);
                return result_used ? *in_lhs : any();
            }
        }
        any const rhs = *in_rhs;
        return (runtime.*Operation)(*in_lhs, rhs);
    }
    tn_impl::check_native_stack();
    token_base const* const right = operand_token(it.right());
    if (readable_in_place(right)) {
        if (any* member = structure_member(runtime, it.left())) {
            numeric* const target = tn_impl::assignable<numeric>(*member);
            numeric const* const number = held<numeric>(read_in_place(runtime, right));
            if (target != nullptr && number != nullptr) {
                *target = apply(*target, *number);
                return result_used ? *member : any();
            }
        }
    }
    any lhs = read_operand(runtime, it.left());
    any rhs = read_operand(runtime, it.right());
    return (runtime.*Operation)(std::move(lhs), rhs);
}

// +=, -=, *=, /=, %= or ^=; the empty value when the result is not used.
any evaluate_compound(runtime_type& runtime, runtime_type::iterator it, signal_types signal, bool result_used) {
    using S = signal_types;
    switch (signal) {
        case S::add_assign: return evaluate_compound<&runtime_type::parse_addasi>(runtime, it, result_used, add_numbers);
        case S::sub_assign: return evaluate_compound<&runtime_type::parse_subasi>(runtime, it, result_used, sub_numbers);
        case S::mul_assign: return evaluate_compound<&runtime_type::parse_mulasi>(runtime, it, result_used, mul_numbers);
        case S::div_assign: return evaluate_compound<&runtime_type::parse_divasi>(runtime, it, result_used, div_numbers);
        case S::mod_assign: return evaluate_compound<&runtime_type::parse_modasi>(runtime, it, result_used, mod_numbers);
        case S::pow_assign: return evaluate_compound<&runtime_type::parse_powasi>(runtime, it, result_used, pow_numbers);
        default: tn_impl::throw_unrecognized();
    }
}

bool is_compound_assignment(signal_types signal) noexcept {
    using S = signal_types;
    return signal == S::add_assign || signal == S::sub_assign || signal == S::mul_assign ||
           signal == S::div_assign || signal == S::mod_assign || signal == S::pow_assign;
}

// A comparison: two numbers read in place are compared at once; anything
// else goes through `Test` with both operands held (equality may run a
// script).
template <bool (runtime_type::*Test)(any const&, any const&), typename Compare>
[[gnu::noinline]] bool evaluate_comparison(runtime_type& runtime, runtime_type::iterator it, Compare compare_numbers) {
    any const* in_lhs;
    any const* in_rhs;
    if (operands_in_place(runtime, it, in_lhs, in_rhs)) {
        numeric const* a = held<numeric>(*in_lhs);
        numeric const* b = held<numeric>(*in_rhs);
        if (a != nullptr && b != nullptr) return compare_numbers(*a, *b);
        any const lhs = *in_lhs;
        any const rhs = *in_rhs;
        return (runtime.*Test)(lhs, rhs);
    }
    tn_impl::check_native_stack();
    any const lhs = read_operand(runtime, it.left());
    any const rhs = read_operand(runtime, it.right());
    return (runtime.*Test)(lhs, rhs);
}

// A comparison's outcome as a new boolean value.
template <bool (runtime_type::*Test)(any const&, any const&), typename Compare>
[[gnu::noinline]] any comparison_value(runtime_type& runtime, runtime_type::iterator it, Compare compare_numbers) {
    return temporary(any(evaluate_comparison<Test>(runtime, it, compare_numbers)));
}

// "a.b": the member of the object.
[[gnu::noinline]] any evaluate_dot(runtime_type& runtime, runtime_type::iterator it) {
    tn_impl::check_native_stack();
    any const object = read_operand(runtime, it.left());
    return runtime.parse_dot(object, it.right().data());
}

// "a[i]": an array element at a name's or literal's index in range is
// handed out from where it is kept; anything else goes through indexing with
// both operands held (a hash map's lookup may run a script).
[[gnu::noinline]] any evaluate_access(runtime_type& runtime, runtime_type::iterator it) {
    any const* in_container;
    any const* in_index;
    if (operands_in_place(runtime, it, in_container, in_index)) {
        if (any const* element = tn_impl::element_in_place(*in_container, *in_index)) return *element;
        any const container = *in_container;
        any const index = *in_index;
        return runtime.parse_access(container, index);
    }
    tn_impl::check_native_stack();
    any const container = read_operand(runtime, it.left());
    any const index = read_operand(runtime, it.right());
    return runtime.parse_access(container, index);
}

// The target of "a = b" where a is a name or an array element reached in
// place (evaluate_access); null for any other left side.
any* target_in_place(runtime_type& runtime, runtime_type::iterator left) {
    token_base const* const token = operand_token(left);
    if (token == nullptr) return nullptr;
    if (token->get_type() == token_types::id)
        return &runtime.storage.get_var(static_cast<token_id const*>(token)->get_id());
    if (token->get_type() != token_types::signal ||
        static_cast<token_signal const*>(token)->get_signal() != signal_types::access)
        return nullptr;
    any const* container;
    any const* index;
    if (!operands_in_place(runtime, left, container, index)) return nullptr;
    return tn_impl::element_in_place(*container, *index);
}

// "a = b": with a name or a literal value on the right and a target reached
// in place, a number, boolean or character is written in place; otherwise
// the left side is read first, then the right one, and assigned.
[[gnu::noinline]] any evaluate_assign(runtime_type& runtime, runtime_type::iterator it) {
    token_base const* const right = operand_token(it.right());
    if (readable_in_place(right)) {
        if (any* target = target_in_place(runtime, it.left())) {
            // A slot, not a handle of this evaluation's own: a temporary
            // kept there goes the general way.
            any const& value = read_in_place(runtime, right);
            if (!value.is_rvalue() && tn_impl::assign_in_place(*target, value)) return *target;
            any lhs = *target;
            any const rhs = value;
            return runtime.parse_asi(std::move(lhs), rhs);
        }
    }
    tn_impl::check_native_stack();
    any lhs = read_operand(runtime, it.left());
    any rhs = read_operand(runtime, it.right());
    return runtime.parse_asi(std::move(lhs), rhs);
}

// "a && b" (`all`) or "a || b" as a condition: the right side is read only
// when the left one does not decide.
[[gnu::noinline]] bool both_conditions(runtime_type& runtime, runtime_type::iterator it, bool all) {
    tn_impl::check_native_stack();
    if (runtime.parse_condition(it.left()) != all) return !all;
    return runtime.parse_condition(it.right());
}

// "!a" as a condition.
[[gnu::noinline]] bool negated_condition(runtime_type& runtime, runtime_type::iterator it) {
    tn_impl::check_native_stack();
    return !runtime.evaluate_condition(it.right(), "Not");
}

// A condition read from the value of its tree: a boolean, else "E0006", or
// "Unsupported operator operations(<refused>)." when `refused` names one.
[[gnu::noinline]] bool condition_value(runtime_type& runtime, runtime_type::iterator it, char const* refused) {
    any const value = runtime.parse_expr(it);
    if (refused == nullptr) return value.const_val<bool>();
    bool const* flag = held<bool>(value);
    if (flag == nullptr) tn_impl::throw_unsupported(refused);
    return *flag;
}
}  // namespace

runtime_type::runtime_type(std::size_t stack_size) : storage(&fiber_stack, stack_size), current_stack(&fiber_stack) {}

runtime_type::runtime_type(domain_stack*& slot, std::size_t stack_size)
    : storage(&slot, stack_size), current_stack(&slot) {}

any runtime_type::parse_expr(iterator it, bool no_parallel) {
    if (!it.usable()) throw internal_error("The expression tree is not available.");
    token_base* const token = it.data();
    if (token == nullptr) return {};
    if (token->get_type() == token_types::signal) return parse_signal(it, *static_cast<token_signal const*>(token));
    tn_impl::check_native_stack();
    switch (token->get_type()) {
        case token_types::id: return storage.get_var(static_cast<token_id const*>(token)->get_id());
        case token_types::value: return static_cast<token_value const*>(token)->get_value();
        case token_types::expr: return parse_expr(static_cast<token_expr const*>(token)->get_tree().root());
        case token_types::literal: {
            auto const* literal = static_cast<token_literal const*>(token);
            return get_string_literal(literal->get_literal(), literal->get_suffix());
        }
        case token_types::array: return temporary(parse_array(*static_cast<token_array const*>(token)));
        case token_types::parallel: return parse_parallel(*static_cast<token_parallel const*>(token), no_parallel);
        case token_types::vargs: throw runtime_error("Wrong declaration of variable argument list.");
        case token_types::expand: throw runtime_error("Wrong expanding position.");
        default: tn_impl::throw_unrecognized();
    }
}

void runtime_type::parse_unused(iterator it) {
    token_base* const token = it.usable() ? it.data() : nullptr;
    if (token == nullptr || token->get_type() != token_types::signal) {
        parse_expr(it);
        return;
    }
    tn_impl::check_native_stack();
    auto const& operation = *static_cast<token_signal const*>(token);
    signal_types const signal = operation.get_signal();
    if (signal == signal_types::inc || signal == signal_types::dec) {
        bool const increment = signal == signal_types::inc;
        // A name or a literal value on one side, nothing on the other, is
        // read in place.
        iterator const left = it.left();
        iterator const right = it.right();
        if (left.usable() && right.usable()) {
            token_base const* const before = left.get()->data;
            token_base const* const after = right.get()->data;
            if (before == nullptr && readable_in_place(after)) {
                step_unused(any(), read_in_place(*this, after), increment);
                return;
            }
            if (after == nullptr && readable_in_place(before)) {
                step_unused(read_in_place(*this, before), any(), increment);
                return;
            }
        }
        any lhs = read_operand(*this, it.left());
        any rhs = read_operand(*this, it.right());
        step_unused(lhs, rhs, increment);
        return;
    }
    if (is_compound_assignment(signal)) {
        evaluate_compound(*this, it, signal, false);
        return;
    }
    if (signal == signal_types::call)
        parse_call(it, false);
    else
        parse_signal(it, operation);
}

any runtime_type::parse_signal(iterator it, token_signal const& signal) {
    using S = signal_types;
    // The common operators go straight on to a helper of their own: this
    // function holds nothing, so it needs no frame. The helpers check the
    // native stack before they evaluate an operand that may nest.
    switch (signal.get_signal()) {
        case S::add: return evaluate_arithmetic<&runtime_type::parse_add>(*this, it, add_numbers);
        case S::sub: return evaluate_arithmetic<&runtime_type::parse_sub>(*this, it, sub_numbers);
        case S::mul: return evaluate_arithmetic<&runtime_type::parse_mul>(*this, it, mul_numbers);
        case S::div: return evaluate_arithmetic<&runtime_type::parse_div>(*this, it, div_numbers);
        case S::mod: return evaluate_arithmetic<&runtime_type::parse_mod>(*this, it, mod_numbers);
        case S::pow: return evaluate_arithmetic<&runtime_type::parse_pow>(*this, it, pow_numbers);
        case S::add_assign:
        case S::sub_assign:
        case S::mul_assign:
        case S::div_assign:
        case S::mod_assign:
        case S::pow_assign: return evaluate_compound(*this, it, signal.get_signal(), true);
        case S::less: return comparison_value<&runtime_type::test_und>(*this, it, std::less<>());
        case S::greater: return comparison_value<&runtime_type::test_abo>(*this, it, std::greater<>());
        case S::less_equal: return comparison_value<&runtime_type::test_ueq>(*this, it, std::less_equal<>());
        case S::greater_equal: return comparison_value<&runtime_type::test_aeq>(*this, it, std::greater_equal<>());
        case S::equal: return comparison_value<&runtime_type::test_equ>(*this, it, std::equal_to<>());
        case S::not_equal: return comparison_value<&runtime_type::test_neq>(*this, it, std::not_equal_to<>());
        case S::dot: return evaluate_dot(*this, it);
        case S::access: return evaluate_access(*this, it);
        case S::assign: return evaluate_assign(*this, it);
        case S::call: return parse_call(it, true);
        default: return parse_other_signal(it, signal);
    }
}

any runtime_type::parse_other_signal(iterator it, token_signal const& signal) {
    tn_impl::check_native_stack();
    using S = signal_types;
    using binary = any (runtime_type::*)(any const&, any const&);
    // Left operand first, then the right one.
    auto both = [this, it](binary op) {
        any lhs = read_operand(*this, it.left());
        any rhs = read_operand(*this, it.right());
        return (this->*op)(lhs, rhs);
    };
    auto right = [this, it] { return read_operand(*this, it.right()); };

    switch (signal.get_signal()) {
        case S::pair: return temporary(both(&runtime_type::parse_pair));
        case S::inc: return both(&runtime_type::parse_inc);
        case S::dec: return both(&runtime_type::parse_dec);
        case S::link_assign: {
            any value = right();
            return parse_lnkasi(it.left(), value);
        }
        case S::logic_and: return temporary(parse_and(it.left(), it.right()));
        case S::logic_or: return temporary(parse_or(it.left(), it.right()));
        case S::logic_not: return temporary(any(!evaluate_condition(it.right(), "Not")));
        case S::choice: {
            iterator const branches = it.right();  // the ":" node
            return parse_expr(evaluate_condition(it.left(), "Choice") ? branches.left() : branches.right());
        }
        case S::arrow: {
            any pointer = read_operand(*this, it.left());
            return parse_arrow(pointer, it.right().data());
        }
        case S::typeid_op: return temporary(parse_typeid(right()));
        case S::address: return temporary(parse_addr(right()));
        case S::new_op: return temporary(parse_new(right()));
        case S::gcnew_op: return temporary(parse_gcnew(right()));
        case S::deref: return parse_escape(right());
        case S::minus: return temporary(parse_minus(right()));
        case S::bind: {
            token_base* const list = it.left().data();
            any value = right();
            return parse_bind(list, value);
        }
        default: tn_impl::throw_unrecognized();
    }
}

any runtime_type::parse_array(token_array const& array) {
    array_type elements;
    for (expression_tree const& tree : array.get_list()) {
        if (token_expand const* expansion = tn_impl::expansion_at(tree)) {
            any const source = parse_expr(expansion->get_tree().root());
            // Copying an element may run script code that changes the
            // source or gives it another value, so the array is looked at
            // again for every element.
            for (std::size_t i = 0;; ++i) {
                if (i != 0 && !source.holds<array_type>()) tn_impl::throw_changed_during_call();
                array_type const& items = source.const_val<array_type>();
                if (i >= items.size()) break;
                elements.push_back(copy(items[i]));
            }
        } else {
            elements.push_back(copy(parse_expr(tree.root())));
        }
    }
    return any::make<array_type>(std::move(elements));
}

any runtime_type::parse_parallel(token_parallel const& list, bool no_parallel) {
    if (no_parallel) throw runtime_error("Do not allowed parallel list.");
    any last;
    for (expression_tree const& tree : list.get_list()) last = parse_expr(tree.root());
    return last;
}

void runtime_type::add_string_literal(std::string const& suffix, callable const& function) {
    if (!string_literals.try_emplace(suffix, function).second) throw runtime_error("Duplicated String Literal.");
}

any runtime_type::get_string_literal(std::string const& text, std::string const& suffix) {
    auto found = string_literals.find(suffix);
    if (found == string_literals.end()) throw runtime_error("Undefined String Literal.");
    // A copy: the function may register literals itself, which moves the
    // map's entries.
    callable const function = found->second;
    std::vector<any> arguments;
    arguments.push_back(any::make<std::string>(text));
    return function.call(arguments);
}

any runtime_type::parse_and(iterator lhs, iterator rhs) {
    return any(parse_condition(lhs) && parse_condition(rhs));
}

any runtime_type::parse_or(iterator lhs, iterator rhs) {
    return any(parse_condition(lhs) || parse_condition(rhs));
}

bool runtime_type::parse_condition(iterator it) { return evaluate_condition(it, nullptr); }

bool runtime_type::evaluate_condition(iterator it, char const* refused) {
    // Like parse_signal, this holds nothing: each case goes on to a helper.
    token_base const* const token = operand_token(it);
    if (token != nullptr && token->get_type() == token_types::signal) {
        using S = signal_types;
        switch (static_cast<token_signal const*>(token)->get_signal()) {
            case S::less: return evaluate_comparison<&runtime_type::test_und>(*this, it, std::less<>());
            case S::greater: return evaluate_comparison<&runtime_type::test_abo>(*this, it, std::greater<>());
            case S::less_equal: return evaluate_comparison<&runtime_type::test_ueq>(*this, it, std::less_equal<>());
            case S::greater_equal:
                return evaluate_comparison<&runtime_type::test_aeq>(*this, it, std::greater_equal<>());
            case S::equal: return evaluate_comparison<&runtime_type::test_equ>(*this, it, std::equal_to<>());
            case S::not_equal: return evaluate_comparison<&runtime_type::test_neq>(*this, it, std::not_equal_to<>());
            case S::logic_and: return both_conditions(*this, it, true);
            case S::logic_or: return both_conditions(*this, it, false);
            case S::logic_not: return negated_condition(*this, it);
            default: break;
        }
    }
    return condition_value(*this, it, refused);
}

any runtime_type::parse_bind(token_base* list, any const& rhs) {
    if (list == nullptr || list->get_type() != token_types::parallel) tn_impl::throw_unrecognized();
    bind_list(*static_cast<token_parallel const*>(list), rhs);
    return rhs;
}

void runtime_type::bind_list(token_parallel const& list, any const& rhs) {
    tn_impl::check_native_stack();
    array_type const* elements = held<array_type>(rhs);
    if (elements == nullptr) throw runtime_error("Only support structured binding with array.");
    tree_list const& entries = list.get_list();
    if (elements->size() != entries.size()) throw runtime_error("Unmatched structured binding.");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An earlier assignment may have changed the array (it may be one of
        // the targets), so it is looked at again for every entry.
        elements = held<array_type>(rhs);
        if (elements == nullptr || i >= elements->size()) throw runtime_error("Unmatched structured binding.");
        any const element = (*elements)[i];
        iterator const root = entries[i].root();
        token_base const* const token = root.usable() ? root.data() : nullptr;
        if (token != nullptr && token->get_type() == token_types::parallel)
            bind_list(*static_cast<token_parallel const*>(token), element);
        else
            parse_asi(parse_expr(root), element);
    }
}
}  // namespace tn

#pragma once
// The expression evaluator, and the part of a program instance it needs: the
// variable storage, the top-level statement list, the slot through which a
// running fiber installs its scope stack, and the return, break and continue
// flags.
//
// parse_expr walks one expression tree; every operator has one parse_*
// operation that receives its evaluated operands. Operators that make a new
// value hand it back marked as a movable temporary, so an assignment takes it
// over without a copy; operators that yield an existing value (names,
// assignments, dereference, member access, indexing, calls) return a new
// handle to that value's proxy, so writing through it reaches the original.
//
// Sources: evaluator.cpp (dispatch, literals, logical operators, binding),
// operators.cpp (arithmetic, comparison, assignment, pointers, types),
// access.cpp (member access, indexing, calls).
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "compiler/token.hpp"
#include "value/any.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"
#include "value/domain_manager.hpp"
#include "value/phmap.hpp"
#include "value/stack.hpp"

namespace tn {
class statement_base;

class runtime_type {
public:
    using iterator = expression_tree::iterator;
    using domain_stack = domain_manager::domain_stack;

    // A top-level instance: its storage consults this instance's own fiber
    // stack slot.
    explicit runtime_type(std::size_t stack_size);
    // A sub-context's instance: its storage consults the parent's slot, so a
    // package sees the fiber its parent runs.
    runtime_type(domain_stack*& slot, std::size_t stack_size);
    runtime_type(runtime_type const&) = delete;
    runtime_type& operator=(runtime_type const&) = delete;

    // ---- Fields ----

    // String-literal functions by suffix.
    phmap::flat_hash_map<std::string, callable> string_literals;
    domain_manager storage;
    // The top-level statements in program order.
    std::vector<statement_base*> statements;
    // The scope stack of the fiber or asynchronous function running in this
    // instance; null when none.
    domain_stack* fiber_stack = nullptr;
    // The slot in use: &fiber_stack, or the parent instance's slot.
    domain_stack** current_stack;
    bool return_flag = false;
    bool break_flag = false;
    bool continue_flag = false;

    // ---- Evaluation ----

    // Evaluates the tree below `it`. With `no_parallel` a comma list at the
    // top is refused ("Do not allowed parallel list.").
    tn_impl::any parse_expr(iterator it, bool no_parallel = false);
    // Evaluates a tree whose value nobody reads (an expression statement): a
    // native function called at its top makes no result value, nor does an
    // increment or decrement.
    void parse_unused(iterator it);
    // Evaluates a condition ("E0006" unless it gives a boolean). A
    // comparison or logical operator at its top makes no boolean value.
    bool parse_condition(iterator it);
    // A condition whose non-boolean value raises "Unsupported operator
    // operations(<refused>)." instead of "E0006".
    bool evaluate_condition(iterator it, char const* refused);
    // Evaluates the operator node at `it`, whose token is `signal`.
    tn_impl::any parse_signal(iterator it, token_signal const& signal);

    // ---- String literals ----

    void add_string_literal(std::string const& suffix, callable const& function);
    // Calls the function registered for the suffix with the text as a new string.
    tn_impl::any get_string_literal(std::string const& text, std::string const& suffix);

    // ---- Binary operators ----

    tn_impl::any parse_add(tn_impl::any const& lhs, tn_impl::any const& rhs);
    // What `+` appends to a string for a usable right operand: its text.
    static void append_operand(std::string& text, tn_impl::any const& rhs);
    tn_impl::any parse_sub(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_mul(tn_impl::any const& lhs, tn_impl::any const& rhs);
    // A zero divisor and INT64_MIN / -1 follow the floating rule.
    tn_impl::any parse_div(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_mod(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_pow(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_und(tn_impl::any const& lhs, tn_impl::any const& rhs);  // <
    tn_impl::any parse_abo(tn_impl::any const& lhs, tn_impl::any const& rhs);  // >
    tn_impl::any parse_ueq(tn_impl::any const& lhs, tn_impl::any const& rhs);  // <=
    tn_impl::any parse_aeq(tn_impl::any const& lhs, tn_impl::any const& rhs);  // >=
    tn_impl::any parse_equ(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_neq(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_pair(tn_impl::any const& lhs, tn_impl::any const& rhs);
    // The comparisons' outcomes, without a value.
    bool test_und(tn_impl::any const& lhs, tn_impl::any const& rhs);
    bool test_abo(tn_impl::any const& lhs, tn_impl::any const& rhs);
    bool test_ueq(tn_impl::any const& lhs, tn_impl::any const& rhs);
    bool test_aeq(tn_impl::any const& lhs, tn_impl::any const& rhs);
    bool test_equ(tn_impl::any const& lhs, tn_impl::any const& rhs);
    bool test_neq(tn_impl::any const& lhs, tn_impl::any const& rhs);
    // Exactly one operand is present: on the left a postfix operator (the
    // result is the old number), on the right a prefix one (the new number).
    tn_impl::any parse_inc(tn_impl::any const& lhs, tn_impl::any const& rhs);
    tn_impl::any parse_dec(tn_impl::any const& lhs, tn_impl::any const& rhs);
    // ++ or -- whose result nobody reads.
    void step_unused(tn_impl::any const& lhs, tn_impl::any const& rhs, bool increment);

    // ---- Assignments ----
    // The left value's holder is exchanged with the new content: every
    // handle of the left value sees it. Refused ("E000J") for a movable
    // temporary or a protected or constant left value. parse_asi's right
    // side is a handle of the caller's own, never a slot itself.

    tn_impl::any parse_asi(tn_impl::any lhs, tn_impl::any const& rhs);
    tn_impl::any parse_addasi(tn_impl::any lhs, tn_impl::any const& rhs);
    tn_impl::any parse_subasi(tn_impl::any lhs, tn_impl::any const& rhs);
    tn_impl::any parse_mulasi(tn_impl::any lhs, tn_impl::any const& rhs);
    tn_impl::any parse_divasi(tn_impl::any lhs, tn_impl::any const& rhs);
    tn_impl::any parse_modasi(tn_impl::any lhs, tn_impl::any const& rhs);
    tn_impl::any parse_powasi(tn_impl::any lhs, tn_impl::any const& rhs);
    // ":=": the slot shares the value; nothing is copied.
    tn_impl::any parse_lnkasi(tn_impl::any& slot, tn_impl::any const& value);
    // ":=" with the left tree resolved to a slot: a name, an element or a member.
    tn_impl::any parse_lnkasi(iterator lhs, tn_impl::any const& value);

    // ---- Unary operators ----

    tn_impl::any parse_minus(tn_impl::any const& operand);
    tn_impl::any parse_escape(tn_impl::any const& operand);  // prefix *
    tn_impl::any parse_addr(tn_impl::any const& operand);
    tn_impl::any parse_typeid(tn_impl::any const& operand);
    tn_impl::any parse_new(tn_impl::any const& operand);
    tn_impl::any parse_gcnew(tn_impl::any const& operand);

    // ---- Operators that evaluate their own operands ----

    tn_impl::any parse_and(iterator lhs, iterator rhs);
    tn_impl::any parse_or(iterator lhs, iterator rhs);
    // Assigns the elements of an array to the entries of a comma list.
    tn_impl::any parse_bind(token_base* list, tn_impl::any const& rhs);

    // ---- Member access, indexing and calls ----

    tn_impl::any parse_dot(tn_impl::any const& object, token_base* member);
    // The member's slot itself, for ":=".
    tn_impl::any& parse_dot_lhs(tn_impl::any const& object, token_base* member);
    tn_impl::any parse_arrow(tn_impl::any const& pointer, token_base* member);
    tn_impl::any parse_access(tn_impl::any const& container, tn_impl::any const& index);
    // The element's slot itself, for ":=".
    tn_impl::any& parse_access_lhs(tn_impl::any const& container, tn_impl::any const& index);
    // The call at `it` ("f(x)" or "a.f(x)"): the callee, the arguments left
    // to right, then the call. With `result_used` false a native callee makes
    // no result value, and the call yields the empty value.
    tn_impl::any parse_call(iterator it, bool result_used);
    // The call of a callee's value with the argument list token.
    tn_impl::any parse_fcall(tn_impl::any const& callee, token_base* arguments, bool result_used = true);
    // A call whose callee is a member access ("a.f(x)"): what member access
    // and parse_fcall do together, without a bound method value for a
    // member function.
    tn_impl::any parse_member_call(iterator callee, token_base* arguments, bool result_used = true);

private:
    // The operators that parse_signal does not hand to a helper of their own.
    tn_impl::any parse_other_signal(iterator it, token_signal const& signal);
    tn_impl::any parse_array(token_array const& array);
    tn_impl::any parse_parallel(token_parallel const& list, bool no_parallel);
    void bind_list(token_parallel const& list, tn_impl::any const& rhs);
    tn_impl::any& scope_slot(tn_impl::any const& tag, var_id const& id);
};
}  // namespace tn

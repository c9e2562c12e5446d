// The operators over evaluated operands: arithmetic, comparison, equality,
// increments, pairs, assignments and links, pointers and type operators.
#include <string>
#include <typeindex>
#include <utility>

#include "interpreter/operands.hpp"
#include "interpreter/runtime.hpp"
#include "interpreter/structure.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"
#include "value/type.hpp"

namespace tn {
using tn_impl::any;
using tn_impl::assignable;
using tn_impl::held;
using tn_impl::pair_type;
using namespace tn_impl::arithmetic;

namespace {
// Two numbers combined by `op`; anything else is refused with `name`.
template <typename Op>
any arithmetic(any const& lhs, any const& rhs, char const* name, Op op) {
    numeric const* a = held<numeric>(lhs);
    numeric const* b = held<numeric>(rhs);
    // A null from held covers an empty value and a wrong type alike, and nothing is converted: a
    // number and a string are refused. throw_unsupported does not return, so both pointers are
    // valid below.
    if (a == nullptr || b == nullptr) tn_impl::throw_unsupported(name);
    return any(op(*a, *b));
}

// Two numbers, or two strings (byte order), compared by `op`.
template <typename Op>
bool comparison(any const& lhs, any const& rhs, char const* name, Op op) {
    if (numeric const* a = held<numeric>(lhs)) {
        if (numeric const* b = held<numeric>(rhs)) return op(*a, *b);
    } else if (std::string const* a = held<std::string>(lhs)) {
        // std::string orders by unsigned bytes, a proper prefix first.
        if (std::string const* b = held<std::string>(rhs)) return op(*a, *b);
    }
    // Mixed pairs end here as well: with a number on the left and a string on the right, the first
    // branch is entered but falls through.
    tn_impl::throw_unsupported(name);
}

// ++ and --: the number of the present operand, which changes in place.
numeric& step_target(any const& lhs, any const& rhs, char const* name) {
    // Exactly one operand must be present. For x++ the left one is, for ++x the right one; both or
    // neither is refused.
    bool const postfix = lhs.usable();
    if (postfix == rhs.usable()) tn_impl::throw_unsupported(name);
    return (postfix ? lhs : rhs).val<numeric>();
}

any step(any const& lhs, any const& rhs, numeric delta, char const* name) {
    numeric& number = step_target(lhs, rhs, name);
    // Copied before the change, because the postfix form yields it: with x at 5, x++ gives 5 and
    // ++x gives 6, and x is 6 after both.
    numeric const old = number;
    number = number + delta;
    return any(lhs.usable() ? old : number);
}

// The left value takes the new content; the old content leaves with `content`.
any store(any lhs, any content) {
    // lhs is a second handle on the caller's value, and the exchange is seen through all its
    // handles, so the change outlasts this local parameter.
    lhs.swap(content, true);
    return lhs;
}

// A compound assignment: the operation's result, computed before the left
// value changes, is stored through it.
template <any (runtime_type::*Operation)(any const&, any const&)>
any store_result(runtime_type& runtime, any lhs, any const& rhs) {
    // If the operation throws, the left value has not been touched yet.
    any result = (runtime.*Operation)(lhs, rhs);
    return store(std::move(lhs), std::move(result));
}

// A compound assignment between two numbers writes the left number in place;
// anything else goes through the operation and a holder exchange.
template <any (runtime_type::*Operation)(any const&, any const&), typename Op>
any compound(runtime_type& runtime, any lhs, any const& rhs, Op op) {
    // assignable gives null for a temporary or a protected left value, which then takes the longer
    // path below. In x += x both pointers meet the same number; op finishes its result before the
    // write, so 2 becomes 4.
    if (numeric* target = assignable<numeric>(lhs)) {
        if (numeric const* number = held<numeric>(rhs)) {
            *target = op(*target, *number);
            return lhs;
        }
    }
    return store_result<Operation>(runtime, std::move(lhs), rhs);
}

// The type value held by an operand of new or gcnew.
type_t const& constructible(any const& operand, char const* name) {
    type_t const* type = held<type_t>(operand);
    if (type == nullptr) tn_impl::throw_unsupported(name);
    return *type;
}
}  // namespace

void runtime_type::append_operand(std::string& text, any const& rhs) {
    if (std::string const* tail = held<std::string>(rhs))
        text.append(*tail);
    else
        text.append(rhs.to_string());
}

// The left operand decides: "a" + 1 joins text, with the right side turned into a string, while 1
// + "a" goes to the arithmetic branch and is refused.
any runtime_type::parse_add(any const& lhs, any const& rhs) {
    if (std::string const* text = held<std::string>(lhs)) {
        if (!rhs.usable()) tn_impl::throw_unsupported("Add");
        std::string joined;
        if (std::string const* tail = held<std::string>(rhs)) joined.reserve(text->size() + tail->size());
        joined.append(*text);
        append_operand(joined, rhs);
        return any::make<std::string>(std::move(joined));
    }
    return arithmetic(lhs, rhs, "Add", add_numbers);
}

any runtime_type::parse_sub(any const& lhs, any const& rhs) {
    return arithmetic(lhs, rhs, "Sub", sub_numbers);
}

any runtime_type::parse_mul(any const& lhs, any const& rhs) {
    return arithmetic(lhs, rhs, "Mul", mul_numbers);
}

any runtime_type::parse_div(any const& lhs, any const& rhs) {
    return arithmetic(lhs, rhs, "Div", div_numbers);
}

any runtime_type::parse_mod(any const& lhs, any const& rhs) {
    return arithmetic(lhs, rhs, "Mod", mod_numbers);
}

any runtime_type::parse_pow(any const& lhs, any const& rhs) {
    return arithmetic(lhs, rhs, "Pow", pow_numbers);
}

bool runtime_type::test_und(any const& lhs, any const& rhs) {
    return comparison(lhs, rhs, "Und", [](auto const& a, auto const& b) { return a < b; });
}

bool runtime_type::test_abo(any const& lhs, any const& rhs) {
    return comparison(lhs, rhs, "Abo", [](auto const& a, auto const& b) { return a > b; });
}

bool runtime_type::test_ueq(any const& lhs, any const& rhs) {
    return comparison(lhs, rhs, "Ueq", [](auto const& a, auto const& b) { return a <= b; });
}

bool runtime_type::test_aeq(any const& lhs, any const& rhs) {
    return comparison(lhs, rhs, "Aeq", [](auto const& a, auto const& b) { return a >= b; });
}

// Two empty values are equal; an empty value equals nothing else.
bool runtime_type::test_equ(any const& lhs, any const& rhs) { return lhs.compare(rhs); }

bool runtime_type::test_neq(any const& lhs, any const& rhs) { return !lhs.compare(rhs); }

// These forms box the bool of their test_ counterpart as a script value; a caller that only
// branches on it can use the test_ form and skip that.
any runtime_type::parse_und(any const& lhs, any const& rhs) { return any(test_und(lhs, rhs)); }
any runtime_type::parse_abo(any const& lhs, any const& rhs) { return any(test_abo(lhs, rhs)); }
any runtime_type::parse_ueq(any const& lhs, any const& rhs) { return any(test_ueq(lhs, rhs)); }
any runtime_type::parse_aeq(any const& lhs, any const& rhs) { return any(test_aeq(lhs, rhs)); }
any runtime_type::parse_equ(any const& lhs, any const& rhs) { return any(test_equ(lhs, rhs)); }
any runtime_type::parse_neq(any const& lhs, any const& rhs) { return any(test_neq(lhs, rhs)); }

any runtime_type::parse_pair(any const& lhs, any const& rhs) {
    // Pairs do not nest, on either side. Both parts are copied, so that a later change to an
    // operand does not reach into the pair.
    if (held<pair_type>(lhs) != nullptr || held<pair_type>(rhs) != nullptr) tn_impl::throw_unsupported("Pair");
    return any::make<pair_type>(copy(lhs), copy(rhs));
}

any runtime_type::parse_inc(any const& lhs, any const& rhs) { return step(lhs, rhs, numeric(1), "Inc"); }

any runtime_type::parse_dec(any const& lhs, any const& rhs) { return step(lhs, rhs, numeric(-1), "Dec"); }

void runtime_type::step_unused(any const& lhs, any const& rhs, bool increment) {
    // The same change as in step, but without copying the old number or creating a result.
    numeric& number = step_target(lhs, rhs, increment ? "Inc" : "Dec");
    number = number + numeric(increment ? 1 : -1);
}

any runtime_type::parse_asi(any lhs, any const& rhs) {
    // Numbers, booleans and characters are written straight into the left value, also when its
    // kind changes, as from 1 to true. Other content, and scalars the helper turns down, is copied
    // and exchanged, so the two sides stay independent.
    if (tn_impl::assign_in_place(lhs, rhs)) return lhs;
    return store(std::move(lhs), copy(rhs));
}

any runtime_type::parse_addasi(any lhs, any const& rhs) {
    // Growing the left string itself avoids rebuilding it on each step of a loop. Only string with
    // string qualifies: s += 1 goes on to compound, where s is no number, so parse_add builds a
    // new text and store puts it in place.
    if (std::string* text = assignable<std::string>(lhs)) {
        if (std::string const* tail = held<std::string>(rhs)) {
            text->append(*tail);
            return lhs;
        }
    }
    return compound<&runtime_type::parse_add>(*this, std::move(lhs), rhs, add_numbers);
}

any runtime_type::parse_subasi(any lhs, any const& rhs) {
    return compound<&runtime_type::parse_sub>(*this, std::move(lhs), rhs, sub_numbers);
}

any runtime_type::parse_mulasi(any lhs, any const& rhs) {
    return compound<&runtime_type::parse_mul>(*this, std::move(lhs), rhs, mul_numbers);
}

any runtime_type::parse_divasi(any lhs, any const& rhs) {
    return compound<&runtime_type::parse_div>(*this, std::move(lhs), rhs, div_numbers);
}

any runtime_type::parse_modasi(any lhs, any const& rhs) {
    return compound<&runtime_type::parse_mod>(*this, std::move(lhs), rhs, mod_numbers);
}

any runtime_type::parse_powasi(any lhs, any const& rhs) {
    return compound<&runtime_type::parse_pow>(*this, std::move(lhs), rhs, pow_numbers);
}

any runtime_type::parse_lnkasi(any& slot, any const& value) {
    // Replaces the handle in the slot, where parse_asi changes the content behind it; therefore
    // the slot comes by reference. Equal proxies mean the two are linked already.
    if (slot.get_proxy() != value.get_proxy()) slot = value;
    return value;
}

// The right side arrives evaluated, so it runs before the container and index expressions on the
// left.
any runtime_type::parse_lnkasi(iterator lhs, any const& value) {
    token_base const* const token = lhs.usable() ? lhs.data() : nullptr;
    if (token != nullptr && token->get_type() == token_types::id)
        return parse_lnkasi(storage.get_var(static_cast<token_id const*>(token)->get_id()), value);
    if (token != nullptr && token->get_type() == token_types::signal) {
        // The container is held here, so the slot stays valid while it is linked.
        switch (static_cast<token_signal const*>(token)->get_signal()) {
            case signal_types::access: {
                any container = parse_expr(lhs.left());
                any index = parse_expr(lhs.right());
                return parse_lnkasi(parse_access_lhs(container, index), value);
            }
            case signal_types::dot: {
                any object = parse_expr(lhs.left());
                // The right node is handed over as a token, not evaluated: it names the member.
                return parse_lnkasi(parse_dot_lhs(object, lhs.right().data()), value);
            }
            default: break;
        }
    }
    // Also the end for an absent node, a literal and the result of another operator, such as a +
    // b.
    throw runtime_error("Unexpected left operand in link assign expression.");
}

any runtime_type::parse_minus(any const& operand) {
    numeric const* number = held<numeric>(operand);
    if (number == nullptr) tn_impl::throw_unsupported("Minus");
    return any(-*number);
}

any runtime_type::parse_addr(any const& operand) { return any::make<pointer>(operand); }

any runtime_type::parse_escape(any const& operand) {
    pointer const* target = held<pointer>(operand);
    if (target == nullptr) tn_impl::throw_unsupported("Escape");
    // Checked first, so target is asked only of a pointer that points somewhere.
    if (target->is_null()) throw runtime_error("Escape from null pointer.");
    return target->target();
}

any runtime_type::parse_typeid(any const& operand) {
    // The order matters: a type value reports the type it describes, and a structure its own type
    // id, where the C++ type would be the same for every structure. Only the rest fall back to the
    // C++ type.
    if (type_t const* type = held<type_t>(operand)) return any::make<type_id>(type->id);
    if (structure const* instance = held<structure>(operand)) return any::make<type_id>(instance->get_type_id());
    return any::make<type_id>(std::type_index(operand.type()));
}

any runtime_type::parse_new(any const& operand) { return constructible(operand, "New").constructor(); }

any runtime_type::parse_gcnew(any const& operand) {
    // Unlike parse_new, which yields the constructed value itself, this wraps it in a pointer.
    return any::make<pointer>(constructible(operand, "GcNew").constructor());
}
}  // namespace tn

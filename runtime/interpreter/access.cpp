// Member access (".", "->"), indexing and calls, with the assignable forms of
// member access and indexing that ":=" links through. Member names resolve
// through the slot and storage identity cached in the member token.
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "binding/call_arguments.hpp"
#include "binding/invoke.hpp"
#include "binding/tni.hpp"
#include "interpreter/function.hpp"
#include "interpreter/operand.hpp"
#include "interpreter/operands.hpp"
#include "interpreter/runtime.hpp"
#include "interpreter/structure.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"
#include "value/stack_guard.hpp"
#include "value/type.hpp"

namespace tn {
using tn_impl::any;
using tn_impl::array_type;
using tn_impl::hash_map_type;
using tn_impl::held;
using tn_impl::is_member_access;

any& type_t::get_var(var_id const& id) const {
    if (extension == nullptr) throw runtime_error("Type doesn't have extension field.");
    return extension->get_domain().get_var_no_check(id);
}

any& structure::get_var(var_id const& id) {
    if (any* slot = mMembers->find(id)) return *slot;
    throw runtime_error("Struct \"" + mName + "\" have no member called \"" + id.get_id() + "\".");
}

namespace {
var_id const& member_name(token_base const* member) {
    if (member == nullptr || member->get_type() != token_types::id) tn_impl::throw_unrecognized();
    return static_cast<token_id const*>(member)->get_id();
}

[[noreturn]] void throw_member_lvalue() { throw runtime_error("Can not visit member function as lvalue."); }

[[noreturn]] void throw_out_of_range() { throw runtime_error("Out of range."); }

// The index as an integer: a floating index truncated toward zero; NaN,
// infinities and values beyond 64 bits raise "E000M".
long long index_value(any const& index) {
    numeric const* number = held<numeric>(index);
    if (number == nullptr) throw runtime_error("Index must be a numeric.");
    return number->to_integer();
}

// The position of a negative index counted from the end of `size` elements.
std::size_t from_end(long long index, std::size_t size) {
    // The magnitude without negating the index, which may be the smallest integer.
    unsigned long long const back = 0ULL - static_cast<unsigned long long>(index);
    if (back > size) throw_out_of_range();
    return size - static_cast<std::size_t>(back);
}

// Extends the array to `position` + 1 elements, every new one sharing one new 0.
any& extend(array_type& elements, std::size_t position) {
    elements.resize(position + 1, any(numeric(0)));
    return elements[position];
}

// The value under a key of a hash map; a missing key is inserted first, as a
// copy of the key with a new 0.
any& map_entry(hash_map_type& map, any const& key) {
    auto found = map.find(key);
    if (found != map.end()) return found->second;
    return map.emplace(copy(key), any(numeric(0))).first->second;
}

// Whether the member namespace of the object's type has the member; the
// cache answers without hashing when it was filled from that namespace.
bool in_member_namespace(any const& object, var_id const& id) {
    domain_type const& members = object.get_ext()->get_domain();
    return members.exist(id);
}

// A hash map's member access by the string key of the member's name; the
// map is read-only or writable as the caller has it.
template <typename Map>
auto& map_member(Map& map, std::string const& name) {
    auto found = map.find(any(name));
    if (found == map.end()) throw runtime_error("Key \"" + name + "\" does not exist.");
    return found->second;
}
}  // namespace

any& runtime_type::scope_slot(any const& tag, var_id const& id) {
    switch (tag.const_val<constant_values>()) {
        case constant_values::local: return storage.get_var_current(id);
        case constant_values::global: return storage.global_domain().get_var_no_check(id);
        default: throw runtime_error("Unknown scope tag.");
    }
}

any runtime_type::parse_dot(any const& object, token_base* member) {
    var_id const& id = member_name(member);
    if (held<constant_values>(object) != nullptr) return scope_slot(object, id);
    if (held<std::shared_ptr<name_space>>(object) != nullptr)
        return object.val<std::shared_ptr<name_space>>()->get_domain().get_var_no_check(id);
    if (type_t const* type = held<type_t>(object)) return type->get_var(id);
    if (held<structure>(object) != nullptr) {
        any const& found = object.val<structure>().get_var(id);
        callable const* function = held<callable>(found);
        if (function != nullptr && function->kind() == callable::types::member_fn)
            return any::make_protect<object_method>(object, found, false);
        return found;
    }
    // A hash map member that its namespace lacks is a key: looked up at
    // once rather than after the namespace lookup has failed.
    if (held<hash_map_type>(object) != nullptr && !in_member_namespace(object, id))
        return map_member(object.const_val<hash_map_type>(), id.get_id());
    try {
        any const& found = object.get_ext()->get_domain().get_var_no_check(id);
        callable const* function = held<callable>(found);
        if (function == nullptr) return found;
        switch (function->kind()) {
            case callable::types::property: {
                std::vector<any> arguments{object};
                return function->call(arguments);
            }
            case callable::types::force_regular:
                throw runtime_error("Cannot call regular function as member function.");
            default:
                return any::make_protect<object_method>(object, found,
                                                        function->kind() == callable::types::request_fold);
        }
    } catch (...) {
        if (held<hash_map_type>(object) == nullptr) throw;
    }
    return map_member(object.const_val<hash_map_type>(), id.get_id());
}

any& runtime_type::parse_dot_lhs(any const& object, token_base* member) {
    var_id const& id = member_name(member);
    if (held<constant_values>(object) != nullptr) return scope_slot(object, id);
    if (held<std::shared_ptr<name_space>>(object) != nullptr)
        return object.val<std::shared_ptr<name_space>>()->get_domain().get_var_no_check(id);
    if (type_t const* type = held<type_t>(object)) return type->get_var(id);
    if (held<structure>(object) != nullptr) {
        any& found = object.val<structure>().get_var(id);
        callable const* function = held<callable>(found);
        if (function != nullptr && function->kind() == callable::types::member_fn) throw_member_lvalue();
        return found;
    }
    if (held<hash_map_type>(object) != nullptr && !in_member_namespace(object, id))
        return map_member(object.val<hash_map_type>(), id.get_id());
    try {
        any& found = object.get_ext()->get_domain().get_var_no_check(id);
        if (held<callable>(found) != nullptr) throw_member_lvalue();
        return found;
    } catch (...) {
        if (held<hash_map_type>(object) == nullptr) throw;
    }
    return map_member(object.val<hash_map_type>(), id.get_id());
}

any runtime_type::parse_arrow(any const& pointer_value, token_base* member) {
    pointer const* target = held<pointer>(pointer_value);
    if (target == nullptr) tn_impl::throw_unsupported("Arraw");
    any const object = target->target();
    return parse_dot(object, member);
}

any runtime_type::parse_access(any const& container, any const& index) {
    if (array_type const* elements = held<array_type>(container)) {
        long long const at = index_value(index);
        std::size_t const size = elements->size();
        if (at < 0) return (*elements)[from_end(at, size)];
        auto const position = static_cast<std::size_t>(at);
        if (position < size) return (*elements)[position];
        return extend(container.val<array_type>(), position);
    }
    if (hash_map_type const* map = held<hash_map_type>(container)) {
        auto found = map->find(index);
        if (found != map->end()) return found->second;
        return map_entry(container.val<hash_map_type>(), index);
    }
    if (std::string const* text = held<std::string>(container)) {
        long long const at = index_value(index);
        std::size_t const position = at < 0 ? from_end(at, text->size()) : static_cast<std::size_t>(at);
        if (position >= text->size()) throw_out_of_range();
        return any::make_constant<char>((*text)[position]);
    }
    throw runtime_error("Access non-array or string object.");
}

any& runtime_type::parse_access_lhs(any const& container, any const& index) {
    if (held<array_type>(container) != nullptr) {
        array_type& elements = container.val<array_type>();
        long long const at = index_value(index);
        if (at < 0) return elements[from_end(at, elements.size())];
        auto const position = static_cast<std::size_t>(at);
        if (position < elements.size()) return elements[position];
        return extend(elements, position);
    }
    if (held<hash_map_type>(container) != nullptr) return map_entry(container.val<hash_map_type>(), index);
    if (held<std::string>(container) != nullptr) throw runtime_error("Access string object as lvalue.");
    throw runtime_error("Access non-array or string object.");
}

namespace {
token_arglist const& argument_list(token_base* arguments) {
    if (arguments == nullptr || arguments->get_type() != token_types::arglist) tn_impl::throw_unrecognized();
    return *static_cast<token_arglist const*>(arguments);
}

// Evaluates the argument trees into `argv`, after what it holds; an
// expansion ("a...") adds the elements of its array.
void push_expanded_arguments(runtime_type& runtime, std::vector<any>& argv, token_arglist const& arguments) {
    for (expression_tree const& tree : arguments.get_list()) {
        if (token_expand const* expansion = tn_impl::expansion_at(tree)) {
            any const source = runtime.parse_expr(expansion->get_tree().root());
            for (any const& element : source.const_val<array_type>()) argv.push_back(lvalue(element));
        } else {
            argv.push_back(read_operand(runtime, tree.root()));
            argv.back().mark_as_rvalue(false);
        }
    }
}

[[gnu::always_inline]] inline void push_arguments(runtime_type& runtime, std::vector<any>& argv,
                                                  token_arglist const& arguments) {
    if (arguments.has_expansion()) [[unlikely]] {
        push_expanded_arguments(runtime, argv, arguments);
        return;
    }
    for (expression_tree const& tree : arguments.get_list()) {
        runtime_type::iterator const root = tree.root();
        token_base const* const token = operand_token(root);
        // Each argument is put straight into the vector.
        if (readable_in_place(token)) {
            argv.emplace_back(read_in_place(runtime, token)).mark_as_rvalue(false);
        } else if (token != nullptr && token->get_type() == token_types::signal) {
            argv.emplace_back(runtime.parse_signal(root, *static_cast<token_signal const*>(token)))
                .mark_as_rvalue(false);
        } else {
            argv.emplace_back(runtime.parse_expr(root)).mark_as_rvalue(false);
        }
    }
}

// The call of a callable: a script function and a native binding are called
// directly, not through the function object; a native whose result nobody
// reads makes none.
[[gnu::always_inline]] inline any call_function(callable const& function, std::vector<any>& argv,
                                                bool result_used) {
    if (tn::function const* script = function.script()) return script->call(argv, result_used);
    if (tn_impl::tni const* native = function.native()) {
        if (result_used) return (*native)(argv);
        native->run(argv);
        return {};
    }
    return function.call(argv);
}

// The callable that a call of `callee` runs. Looked at after the arguments:
// evaluating them may have given the callee's value new content.
[[gnu::always_inline]] inline callable const& resolved_callee(any const& callee) {
    tn_impl::any::baseHolder const* holder = callee.get_holder();
    if (holder != nullptr && holder->holds<callable>()) [[likely]]
        return static_cast<tn_impl::any::holder<callable> const*>(holder)->mDat;
    return *tn_impl::resolve_invoke_target(callee).function;
}

// The call of the callee's value with the arguments; a bound method passes
// its object first.
[[gnu::always_inline]] inline any call_value(runtime_type& runtime, any const& callee, token_arglist const& arguments,
                                             bool result_used) {
    tn_impl::any::baseHolder const* holder = callee.get_holder();
    bool is_method = false;
    if (holder == nullptr || !holder->holds<callable>()) [[unlikely]] {
        is_method = holder != nullptr && holder->holds<object_method>();
        if (!is_method) tn_impl::throw_unsupported("Fcall");
    }
    tn_impl::call_arguments call(arguments.size() + (is_method ? 1 : 0));
    std::vector<any>& argv = call.get();
    if (is_method) [[unlikely]]
        argv.push_back(callee.const_val<object_method>().bound_object(callee));
    push_arguments(runtime, argv, arguments);
    return call_function(resolved_callee(callee), argv, result_used);
}

// The member function that member access would bind to the object (a
// script object's own or one of a native value's type), or null when member
// access does anything else with the member (namespaces, types, scope tags,
// hash map keys, properties, plain values). Raises what member access raises
// for a missing member.
any const* bound_member(any const& object, var_id const& id) {
    tn_impl::any::baseHolder const* holder = object.get_holder();
    if (holder == nullptr || holder->holds<constant_values>() || holder->holds<std::shared_ptr<name_space>>() ||
        holder->holds<type_t>())
        return nullptr;
    if (holder->holds<structure>()) {
        any const& found = object.val<structure>().get_var(id);
        callable const* function = held<callable>(found);
        return function != nullptr && function->kind() == callable::types::member_fn ? &found : nullptr;
    }
    if (holder->holds<hash_map_type>() && !in_member_namespace(object, id)) return nullptr;
    any const& found = object.get_ext()->get_domain().get_var_no_check(id);
    callable const* function = held<callable>(found);
    if (function == nullptr) return nullptr;
    callable::types const kind = function->kind();
    return kind == callable::types::normal || kind == callable::types::request_fold ? &found : nullptr;
}
}  // namespace

any runtime_type::parse_call(iterator it, bool result_used) {
    tn_impl::check_native_stack();
    iterator const callee = it.left();
    token_base* const arguments = it.right().data();
    if (is_member_access(callee)) return parse_member_call(callee, arguments, result_used);
    any const function = read_operand(*this, callee);
    return call_value(*this, function, argument_list(arguments), result_used);
}

any runtime_type::parse_fcall(any const& callee, token_base* arguments, bool result_used) {
    return call_value(*this, callee, argument_list(arguments), result_used);
}

any runtime_type::parse_member_call(iterator callee, token_base* arguments, bool result_used) {
    any object = read_operand(*this, callee.left());
    token_base* const member = callee.right().data();
    any const* const found = bound_member(object, member_name(member));
    if (found == nullptr) return parse_fcall(parse_dot(object, member), arguments, result_used);
    // The call a bound method value would make, without making one; the
    // object and the member keep the handles the bound method would hold.
    any const method = *found;
    token_arglist const& list = argument_list(arguments);
    tn_impl::call_arguments call(list.size() + 1);
    std::vector<any>& argv = call.get();
    argv.push_back(std::move(object));
    push_arguments(*this, argv, list);
    return call_function(method.const_val<callable>(), argv, result_used);
}
}  // namespace tn

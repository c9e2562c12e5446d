#pragma once
// Native code that runs script code on a container it walks or changes: a
// structure's "duplicate" (a copy), "to_string" (printing), "equal" (==,
// remove, unique) or "finalize" (a copy or an overwrite dropping the last
// handle), a comparator. The script code may change the container, drop it,
// or give the value that holds it another container (an assignment exchanges
// holders, and the native object it had goes). One rule holds for all of it:
//
// - Before calling out, the native takes what it needs: handles of the
//   elements still to walk (walk_taken below), a copy of what it will store,
//   of the separator it will write, of the iterator it will use.
// - After calling out, it reads nothing it held a native reference to: it
//   looks the container up again through the script value that holds it
//   (held_now, receiver::current), then the position or key in it. Where it
//   cannot complete (the value holds no such container any more, the
//   position is gone), it raises throw_changed_during_call's script
//   exception, which `try` catches.
// - A change computed from what it took (a sort's order, the elements a
//   remove picks) is made only if the container is still the one it took;
//   otherwise the container stays as the script code left it. A value being
//   inserted is never lost: where the container still has the key, the new
//   value is what it holds.
//
// Numbers, strings, booleans and characters run no script code: a walk over
// them reads the container directly, and takes handles only from the first
// element that may call out.
//
// Below the container rule, one rule keeps every native reference valid,
// whatever the script code frees:
//
// - A native operation that calls out (tn::invoke, a sort's comparator
//   calls, a walk below) is a level of value/held_back.hpp: a holder made
//   before the operation began that loses its last proxy while it runs (an
//   assignment exchanged it out, its last handle went) waits until the
//   operation is done, so a reference into a structure's members, a pair's
//   halves or a container's holder stays valid across the calls. What its
//   own callouts make, the operation keeps only through handles: one call
//   may drop what an earlier one made, and it goes then. What the native code
//   must still look up again is what script code changes in place: a
//   container's length and storage, a value's kind (held_now above).
// - A store releases last: an assignment (any::operator=, clone, a scope's
//   rebinding) puts the new value in place before it releases the old one,
//   and touches nothing after, since the release may run a finalizer that
//   frees the slot, its container or its scope's storage.
#include <utility>
#include <vector>

#include "value/any.hpp"
#include "value/held_back.hpp"

namespace tn_impl {
// Whether the value holds nothing that runs script code: a number, string,
// boolean or character, or nothing at all.
inline bool runs_no_script(any const& value) noexcept {
    any::baseHolder const* const holder = value.get_holder();
    return holder == nullptr || holder->is_scalar();
}

// Whether copying, printing, comparing or dropping the value may run script
// code: anything but a number, string, boolean, character or null, or a
// pair of those (one level: a pair of pairs counts as one that may).
inline bool may_call_out(any const& value) noexcept {
    any::baseHolder const* const holder = value.get_holder();
    if (holder == nullptr || holder->is_scalar()) return false;
    if (holder->tag() != kind_tag<pair_type>) return true;
    pair_type const& pair = static_cast<any::holder<pair_type> const*>(holder)->mDat;
    return !runs_no_script(pair.first) || !runs_no_script(pair.second);
}

// A hash map's entry: either part.
inline bool may_call_out(std::pair<any, any> const& entry) noexcept {
    return may_call_out(entry.first) || may_call_out(entry.second);
}

// The script exception of a member that cannot complete because script code
// it ran changed or replaced its container.
[[noreturn]] void throw_changed_during_call();

// The T the value holds now, for a native that ran script code since it
// read the value: raises throw_changed_during_call's exception when the value
// holds no T any more, or only a constant one.
template <typename T>
T& held_now(any const& value) {
    if (!value.holds<T>() || value.is_constant()) throw_changed_during_call();
    return value.val<T>();
}

// Calls visit(element) for each element in order while it returns true;
// gives false when visit stopped the walk. From the first element that may
// call out, the walk goes over handles of the remaining elements taken then,
// so that visit may run script code that changes or frees the container,
// and is one native operation with a safe point after each element: visit
// keeps what it makes through handles.
template <typename Elements, typename Visit>
bool walk_taken(Elements const& elements, Visit&& visit) {
    auto const end = elements.end();
    for (auto at = elements.begin(); at != end; ++at) {
        if (may_call_out(*at)) {
            std::vector<typename Elements::value_type> const rest(at, end);
            callout_scope level;
            for (auto const& element : rest) {
                if (!visit(element)) return false;
                level.safe_point();
            }
            return true;
        }
        if (!visit(*at)) return false;
    }
    return true;
}
}  // namespace tn_impl

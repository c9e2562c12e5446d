#pragma once
// The member namespaces of arrays, lists, hash maps, hash sets and pairs,
// and of the array and list iterators.
#include "interpreter/structure.hpp"
#include "value/any.hpp"

namespace tn_impl {
namespace array_tn_ext {
// Fills the array and array iterator namespaces.
void init();
}
namespace list_tn_ext {
// Fills the list and list iterator namespaces.
void init();
}
namespace pair_tn_ext {
void init();
}
namespace hash_set_tn_ext {
void init();
}
namespace hash_map_tn_ext {
void init();
}

// Whether the container may take the argument's value over instead of a
// copy: nothing but the argument holds it (a temporary that is not marked
// movable: tn::copy takes those over itself), and copying it would show
// nothing. A structure's copy runs its "duplicate" and drops the original
// through its "finalize": a stored structure is always a copy.
inline bool held_by_argument_alone(any const& argument) noexcept {
    return argument.refcount() == 1 && !argument.is_rvalue() && !argument.holds<tn::structure>();
}

// The argument's value taken over as an ordinary value of the container's
// own; detaching it still makes its elements its own.
inline any adopt(any const& argument) {
    any stored = argument;
    stored.make_movable();
    stored.mark_as_rvalue(false);
    stored.detach();
    return stored;
}

// The copy a container keeps of a call argument: a value that nothing but
// the argument holds is taken over instead of cloned.
inline any stored_copy(any const& argument) {
    return held_by_argument_alone(argument) ? adopt(argument) : tn::copy(argument);
}

// Stores a copy of the value under the key, in the map that map_value holds
// once the copy is made: an absent key gets a copy of the key; under a
// present key the stored value takes the new content in place (a raw swap),
// so every reference to it sees the new value. A protected or constant
// stored value is refused with "E000J" and left as it was.
void insert_or_assign(any const& map_value, any const& key, any const& value);
}  // namespace tn_impl

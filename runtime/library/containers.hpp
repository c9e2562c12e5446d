#pragma once
// The member namespaces of arrays, lists, hash maps, hash sets and pairs,
// and of the array and list iterators.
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

// The copy a container keeps of a call argument: an ordinary value of its
// own. A value that nothing but the argument holds (a temporary) is taken
// over instead of cloned; detaching it still makes its elements its own.
inline any stored_copy(any const& argument) {
    if (argument.refcount() != 1 || argument.is_rvalue()) return tn::copy(argument);
    any stored = argument;
    stored.make_movable();
    stored.mark_as_rvalue(false);
    stored.detach();
    return stored;
}

// Stores a copy of the value under the key: an absent key gets a copy of the
// key; under a present key the stored value takes the new content in place
// (a raw swap), so every reference to it sees the new value. A protected or
// constant stored value is refused with "E000J" and left as it was.
void insert_or_assign(hash_map_type& map, any const& key, any const& value);
}  // namespace tn_impl

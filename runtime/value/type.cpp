/*
 * Decides when two type identities match and when one derives from another, then hands those
 * answers to script type values through their holder operations. Derivation rests on the shared
 * map of descendants, so it sees only what has been put there before the question is asked. Plain
 * native types bypass the map.
 */
#include "value/type.hpp"

#include <string>

namespace tn {
phmap::flat_hash_map<std::size_t, phmap::flat_hash_set<std::size_t>> type_id::inherit_map;

bool type_id::compare(type_id const& other) const noexcept {
    if (this == &other) return true;
    // Not symmetric: id 0 against id 7 of one native type matches, while 7 against 0 does not.
    if (struct_id != 0) return struct_id == other.struct_id;
    return type_idx == other.type_idx;
}

bool type_id::is_a(type_id const& other) const {
    if (this == &other) return true;
    if (struct_id != 0 && other.struct_id != 0) {
        // A structure type is itself as well as each of its ancestors; the
        // map's sets hold only the descendants.
        if (struct_id == other.struct_id) return true;
        // If 3 derives from 2 and 2 from 1, the set under 1 holds 2 and 3, so one lookup suffices.
        auto found = inherit_map.find(other.struct_id);
        return found != inherit_map.end() && found->second.contains(struct_id);
    }
    return type_idx == other.type_idx;
}

std::string type_id::to_string() const {
    std::string text = tn_impl::cxx_demangle(type_idx.name());
    if (struct_id != 0) {
        text += '_';
        text += std::to_string(struct_id);
    }
    return text;
}

bool is_a(type_id const& a, type_id const& b) { return a.is_a(b); }
}  // namespace tn

namespace tn_impl {
bool kind_traits<tn::type_id>::equal(void const* self, void const* other, tn::type_id const& a,
                                     tn::type_id const& b) {
    return self == other || a.compare(b);
}

std::string kind_traits<tn::type_id>::to_string(tn::type_id const& id) { return id.to_string(); }

std::size_t kind_traits<tn::type_id>::hash(tn::type_id const& id) {
    // Plain types hash by native type, which is also what compare decides on for them, so equal
    // ones hash alike.
    if (id.structure_id() != 0) throw_not_hashable();
    return id.native_type().hash_code();
}
}  // namespace tn_impl

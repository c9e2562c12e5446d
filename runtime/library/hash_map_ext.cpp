// Members of hash maps, and the insert-or-assign rule of every map insertion
// of the library.
#include "binding/receiver.hpp"
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "value/callout.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
void insert_or_assign(any const& map_value, any const& key, any const& value) {
    if (!may_call_out(value)) {
        // One lookup: the copies are made once the key is known to be absent,
        // when the index already holds the key too.
        hash_map_type& map = map_value.val<hash_map_type>();
        bool const adopt_key = held_by_argument_alone(key);
        auto [entry, inserted] = map.insert_with(key, [&] {
            return std::pair<any, any>(adopt_key ? adopt(key) : tn::copy(key), stored_copy(value));
        });
        if (!inserted) {
            any replacement = stored_copy(value);
            entry->second.swap(replacement, true);
        }
        return;
    }
    // The copy may run script code that changes the map or what holds the
    // key: the key is taken and the value copied before the map is read. A
    // key (a hashable value) copies without running script code.
    bool const adopt_key = held_by_argument_alone(key);
    any const taken_key = key;
    any stored = stored_copy(value);
    hash_map_type& map = held_now<hash_map_type>(map_value);
    auto [entry, inserted] = map.insert_with(taken_key, [&] {
        return std::pair<any, any>(adopt_key ? adopt(taken_key) : tn::copy(taken_key), std::move(stored));
    });
    if (!inserted) entry->second.swap(stored, true);
}

namespace hash_map_tn_ext {
namespace {
using self = receiver<hash_map_type>;

bool empty(hash_map_type const& map) { return map.empty(); }
tn::numeric size(hash_map_type const& map) { return tn::numeric(static_cast<long long>(map.size())); }
void clear(hash_map_type& map) { map.clear(); }
void insert(self map, any const& key, any const& value) { insert_or_assign(map.value, key, value); }
void erase(hash_map_type& map, any const& key) { map.erase(key); }

// An absent key raises std::out_of_range "phmap at(): lookup non-existent key".
any at(hash_map_type& map, any const& key) { return map.at(key); }

bool exist(hash_map_type& map, any const& key) { return map.contains(key); }

any keys(hash_map_type const& map) {
    any result = any::make<array_type>();
    array_type& keys = result.val<array_type>();
    walk_taken(map, [&keys](std::pair<any, any> const& entry) {
        keys.push_back(tn::copy(entry.first));
        return true;
    });
    return result;
}

any values(hash_map_type const& map) {
    any result = any::make<array_type>();
    array_type& values = result.val<array_type>();
    walk_taken(map, [&values](std::pair<any, any> const& entry) {
        values.push_back(tn::copy(entry.second));
        return true;
    });
    return result;
}
}  // namespace

void init() {
    using kind = tn::callable::types;
    add_native(hash_map_ext, "empty", &empty, kind::request_fold);
    add_native(hash_map_ext, "size", &size, kind::property);
    add_native(hash_map_ext, "clear", &clear, kind::request_fold);
    add_native(hash_map_ext, "insert", &insert, kind::request_fold);
    add_native(hash_map_ext, "erase", &erase, kind::request_fold);
    add_native(hash_map_ext, "at", &at, kind::request_fold);
    add_native(hash_map_ext, "exist", &exist, kind::request_fold);
    add_native(hash_map_ext, "keys", &keys, kind::request_fold);
    add_native(hash_map_ext, "values", &values, kind::request_fold);
}
}  // namespace hash_map_tn_ext
}  // namespace tn_impl

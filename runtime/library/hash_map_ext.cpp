// Members of hash maps, and the insert-or-assign rule of every map insertion
// of the library.
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
namespace {
// Whether copying the value reads nothing but the value: a number, string,
// boolean or character, never a container that could hold the map.
bool is_plain(any const& value) noexcept {
    return value.holds<tn::numeric>() || value.holds<std::string>() || value.holds<bool>() || value.holds<char>();
}
}  // namespace

void insert_or_assign(hash_map_type& map, any const& key, any const& value) {
    if (is_plain(value)) {
        // One lookup: the copies are made once the key is known to be absent,
        // when the index already holds the key too.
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
    // Copying any other value may read the map (a container that holds it),
    // so it is copied before the map changes.
    auto found = map.find(key);
    if (found == map.end()) {
        any stored_key = stored_copy(key);
        map.emplace(std::move(stored_key), stored_copy(value));
        return;
    }
    any replacement = stored_copy(value);
    found->second.swap(replacement, true);
}

namespace hash_map_tn_ext {
namespace {
bool empty(hash_map_type const& map) { return map.empty(); }
tn::numeric size(hash_map_type const& map) { return tn::numeric(static_cast<long long>(map.size())); }
void clear(hash_map_type& map) { map.clear(); }
void insert(hash_map_type& map, any const& key, any const& value) { insert_or_assign(map, key, value); }
void erase(hash_map_type& map, any const& key) { map.erase(key); }

// An absent key raises std::out_of_range "phmap at(): lookup non-existent key".
any at(hash_map_type& map, any const& key) { return map.at(key); }

bool exist(hash_map_type& map, any const& key) { return map.contains(key); }

any keys(hash_map_type const& map) {
    any result = any::make<array_type>();
    array_type& keys = result.val<array_type>();
    for (auto const& entry : map) keys.push_back(tn::copy(entry.first));
    return result;
}

any values(hash_map_type const& map) {
    any result = any::make<array_type>();
    array_type& values = result.val<array_type>();
    for (auto const& entry : map) values.push_back(tn::copy(entry.second));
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

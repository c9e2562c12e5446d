#pragma once

// The flat hash containers of the runtime, under the names the code uses,
// backed by Abseil's Swiss tables. Template parameters: key, (mapped,) hash,
// equality, allocator.

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <functional>
#include <memory>
#include <utility>

namespace phmap {

template <class T>
using Hash = absl::Hash<T>;

template <class T>
using EqualTo = std::equal_to<T>;

template <class K, class V, class HashFn = Hash<K>, class Eq = EqualTo<K>,
          class Alloc = std::allocator<std::pair<const K, V>>>
using flat_hash_map = absl::flat_hash_map<K, V, HashFn, Eq, Alloc>;

template <class T, class HashFn = Hash<T>, class Eq = EqualTo<T>, class Alloc = std::allocator<T>>
using flat_hash_set = absl::flat_hash_set<T, HashFn, Eq, Alloc>;

} // namespace phmap

// Members of hash sets. The three set operations are called through the type
// value with both sets; their results share the elements of their operands.
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"

namespace tn_impl::hash_set_tn_ext {
namespace {
bool empty(hash_set_type const& set) { return set.empty(); }
tn::numeric size(hash_set_type const& set) { return tn::numeric(static_cast<long long>(set.size())); }
void clear(hash_set_type& set) { set.clear(); }

void insert(hash_set_type& set, any const& value) {
    // The copy is made once the element is known to be absent, when the
    // index already holds it too.
    bool const adopt_value = held_by_argument_alone(value);
    set.insert_with(value, [&] { return adopt_value ? adopt(value) : tn::copy(value); });
}

void erase(hash_set_type& set, any const& value) { set.erase(value); }
bool exist(hash_set_type& set, any const& value) { return set.contains(value); }

// The elements of a for which keep() holds, then those of b for which
// take_from_b() holds.
template <typename Keep, typename TakeFromB>
any combine(hash_set_type const& a, hash_set_type const& b, Keep keep, TakeFromB take_from_b) {
    any result = any::make<hash_set_type>();
    hash_set_type& set = result.val<hash_set_type>();
    for (any const& element : a)
        if (keep(element)) set.insert(element);
    for (any const& element : b)
        if (take_from_b(element) && !set.contains(element)) set.insert(element);
    return result;
}

any intersect(hash_set_type const& a, hash_set_type const& b) {
    return combine(a, b, [&b](any const& e) { return b.contains(e); }, [](any const&) { return false; });
}

any merge(hash_set_type const& a, hash_set_type const& b) {
    return combine(a, b, [](any const&) { return true; }, [](any const&) { return true; });
}

any subtract(hash_set_type const& a, hash_set_type const& b) {
    return combine(a, b, [&b](any const& e) { return !b.contains(e); }, [](any const&) { return false; });
}
}  // namespace

void init() {
    using kind = tn::callable::types;
    add_native(hash_set_ext, "empty", &empty, kind::request_fold);
    add_native(hash_set_ext, "size", &size, kind::property);
    add_native(hash_set_ext, "clear", &clear, kind::request_fold);
    add_native(hash_set_ext, "insert", &insert, kind::request_fold);
    add_native(hash_set_ext, "erase", &erase, kind::request_fold);
    add_native(hash_set_ext, "exist", &exist, kind::request_fold);
    add_native(hash_set_ext, "intersect", &intersect, kind::force_regular);
    add_native(hash_set_ext, "merge", &merge, kind::force_regular);
    add_native(hash_set_ext, "subtract", &subtract, kind::force_regular);
}
}  // namespace tn_impl::hash_set_tn_ext

/*
 * Walks each root depth first over a stack of handles: a popped value is marked, then a container
 * not yet walked pushes what it holds.
 */
#include "value/deep_constant.hpp"

#include "value/phmap.hpp"

namespace tn_impl {
void make_deeply_constant(std::vector<any> const& values) {
    // An explicit stack: literals nest thousands deep.
    std::vector<any> pending;
    phmap::flat_hash_set<any::proxy const*> walked;
    auto hold = [&pending](any const& element) {
        // Unusable elements are skipped, since the loop reads the holder without a null check.
        if (element.usable()) pending.push_back(element);
    };
    for (any const& root : values) {
        hold(root);
        while (!pending.empty()) {
            // Moved out to a handle of its own, as the pushes below may reallocate the stack.
            any value = std::move(pending.back());
            pending.pop_back();
            value.constant();
            value.mark_as_rvalue(false);
            // Scalars end here without entering the set. A list holding itself is inserted, pushes
            // itself, then fails the second insert, which ends the loop.
            if (value.get_holder()->is_scalar() || !walked.insert(value.get_proxy()).second) continue;
            if (value.holds<array_type>()) {
                for (any const& element : value.const_val<array_type>()) hold(element);
            } else if (value.holds<list_type>()) {
                for (any const& element : value.const_val<list_type>()) hold(element);
            } else if (value.holds<pair_type>()) {
                hold(value.const_val<pair_type>().first);
                hold(value.const_val<pair_type>().second);
            } else if (value.holds<hash_map_type>()) {
                for (auto const& [key, mapped] : value.const_val<hash_map_type>()) {
                    hold(key);
                    hold(mapped);
                }
            } else if (value.holds<hash_set_type>()) {
                for (any const& element : value.const_val<hash_set_type>()) hold(element);
            }
        }
    }
}
}  // namespace tn_impl

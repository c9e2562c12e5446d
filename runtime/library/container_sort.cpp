#include "library/container_sort.hpp"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/invoke.hpp"
#include "value/held_back.hpp"

namespace tn_impl {
namespace {
// The comparator's calls, one after another, in one argument vector and at
// one callout level: the sort keeps only handles, so what one call makes and
// a later one drops goes at once.
class comparator_calls {
public:
    explicit comparator_calls(any const& comparator) : mComparator(comparator), mCall(3) {}

    // Whether a comes before b.
    bool comes_before(any const& a, any const& b) {
        std::vector<any>& argv = mCall.get();
        argv.clear();
        tn::callable const* function;
        if (mComparator.holds<tn::callable>()) {
            function = &mComparator.const_val<tn::callable>();
        } else {
            invoke_target const target = resolve_invoke_target(mComparator);
            if (target.object != nullptr) argv.push_back(*target.object);
            function = target.function;
        }
        argv.push_back(a);
        argv.push_back(b);
        bool const before = function->call(argv).const_val<bool>();
        mLevel.safe_point();
        return before;
    }

private:
    any const& mComparator;
    call_arguments mCall;
    callout_scope mLevel;
};

// Bottom-up merge sort. Each merge reads only the two runs it merges, so an
// inconsistent comparator can disorder the result but never leave the range;
// taking from the right run only when it comes strictly first keeps it stable.
void merge_sort(std::vector<any>& items, any const& comparator) {
    comparator_calls calls(comparator);
    std::size_t const n = items.size();
    std::vector<any> merged(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t low = 0; low < n; low += 2 * width) {
            std::size_t const middle = std::min(low + width, n);
            std::size_t const high = std::min(low + 2 * width, n);
            std::size_t left = low, right = middle, out = low;
            while (left < middle && right < high) {
                if (calls.comes_before(items[right], items[left]))
                    merged[out++] = std::move(items[right++]);
                else
                    merged[out++] = std::move(items[left++]);
            }
            while (left < middle) merged[out++] = std::move(items[left++]);
            while (right < high) merged[out++] = std::move(items[right++]);
        }
        items.swap(merged);
    }
}

bool same_handles(any const& a, any const& b) noexcept { return a.get_proxy() == b.get_proxy(); }
}  // namespace

template <typename Sequence>
void script_sort(any const& container, any const& comparator) {
    std::vector<any> items;
    {
        Sequence const& elements = container.const_val<Sequence>();
        if (elements.size() < 2) return;
        items.assign(elements.begin(), elements.end());
    }
    std::vector<any> const original = items;
    merge_sort(items, comparator);

    // The comparator may have changed the container, or given its value
    // another one (a raw swap): the elements are looked up afresh.
    if (container.type() != typeid(Sequence)) return;
    Sequence& elements = container.val<Sequence>();
    if (!std::equal(elements.begin(), elements.end(), original.begin(), original.end(), same_handles)) return;
    std::move(items.begin(), items.end(), elements.begin());
    if constexpr (std::is_same_v<Sequence, list_type>) elements.changed();
}

template void script_sort<array_type>(any const&, any const&);
template void script_sort<list_type>(any const&, any const&);
}  // namespace tn_impl

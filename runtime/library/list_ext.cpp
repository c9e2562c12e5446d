// Members of lists and of list iterators.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "binding/receiver.hpp"
#include "library/container_sort.hpp"
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "value/callout.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"
#include "value/handles.hpp"
#include "value/held_back.hpp"
#include "value/numeric.hpp"

namespace tn_impl::list_tn_ext {
namespace {
using self = receiver<list_type>;

any front(list_type const& list) {
    if (list.empty()) throw tn::lang_error("Call front() on empty list.");
    return list.front();
}

any back(list_type const& list) {
    if (list.empty()) throw tn::lang_error("Call back() on empty list.");
    return list.back();
}

list_iterator begin(self list) { return list_iterator(list.value, list.object.cbegin()); }
list_iterator end(self list) { return list_iterator(list.value, list.object.cend()); }
bool empty(list_type const& list) { return list.empty(); }
tn::numeric size(list_type const& list) { return tn::numeric(static_cast<long long>(list.size())); }
// The elements leave the list before they go: what their finalizers do to
// the list (refill it, drop it) meets an empty list, not one half cleared.
void clear(list_type& list) {
    std::list<any> removed;
    removed.swap(list);
    list.changed();
}

// The copy is made first: its "duplicate" may change the list or the
// iterator's variable, so the position is checked again after it.
list_iterator insert(self list, list_iterator& position, any const& value) {
    list_iterator const where = position;
    where.position_in(list.object);
    bool const calls_out = may_call_out(value);
    any stored = stored_copy(value);
    list_type& elements = list.after(calls_out);
    if (!where.belongs_to(elements)) throw_changed_during_call();
    list_iterator::position_type const inserted = elements.insert(where.position_in(elements), std::move(stored));
    elements.changed();
    return list_iterator(list.value, inserted);
}

list_iterator erase(self list, list_iterator& position) {
    list_iterator::position_type const where = position.position_in(list.object);
    if (where == list.object.cend()) throw_invalid_iterator();
    // The element goes once the list is whole again.
    any const removed = *where;
    list_iterator::position_type const following = list.object.erase(where);
    list.object.changed();
    return list_iterator(list.value, following);
}

void push_front(self list, any const& value) {
    bool const calls_out = may_call_out(value);
    any stored = stored_copy(value);
    list_type& elements = list.after(calls_out);
    elements.push_front(std::move(stored));
    elements.changed();
}

void push_back(self list, any const& value) {
    bool const calls_out = may_call_out(value);
    any stored = stored_copy(value);
    list_type& elements = list.after(calls_out);
    elements.push_back(std::move(stored));
    elements.changed();
}

any pop_front(list_type& list) {
    any removed = front(list);
    list.pop_front();
    list.changed();
    return removed;
}

any pop_back(list_type& list) {
    any removed = back(list);
    list.pop_back();
    list.changed();
    return removed;
}

// What remove and unique take out, last taken first; it goes once the list
// is whole again.
using removed_nodes = std::list<any>;

// Takes out the nodes from `from` on that pick() marks, where the equality
// tests pick() makes may run script code: it tests handles of those elements
// taken first, and takes the marked nodes out only if the list is still the
// one it took (otherwise it stays as the script code left it). The marks made
// before a test fails are taken out too. The tests are one native operation,
// and pick() gives it a safe point after each (value/held_back.hpp).
template <typename Pick>
void remove_taken(self list, list_type::iterator from, removed_nodes& removed, Pick pick) {
    std::uint64_t const version = list.object.version();
    std::vector<any> const taken(from, list.object.end());
    std::vector<bool> marked(taken.size());
    auto const take_out = [&] {
        if (!list.value.holds<list_type>() || list.value.is_constant()) return;
        list_type& elements = list.current();
        if (elements.version() != version) return;
        for (bool const out : marked) {
            auto const next = std::next(from);
            if (out) removed.splice(removed.begin(), elements, from);
            from = next;
        }
    };
    callout_scope level;
    try {
        pick(taken, marked, level);
    } catch (...) {
        take_out();
        throw;
    }
    take_out();
}

void remove(self list, any value) {
    list_type& elements = list.object;
    // Counted as a change even when an equality test fails part-way.
    elements.changed();
    // An element equal to a number, string, boolean or character is one:
    // nothing runs script code.
    if (!may_call_out(value)) {
        elements.remove_if([&value](any const& element) { return element == value; });
        return;
    }
    removed_nodes removed;
    remove_taken(list, elements.begin(), removed,
                 [&value](std::vector<any> const& taken, std::vector<bool>& marked, callout_scope& level) {
                     for (std::size_t i = 0; i < taken.size(); ++i) {
                         marked[i] = taken[i] == value;
                         level.safe_point();
                     }
                 });
}

void reverse(list_type& list) {
    list.reverse();
    list.changed();
}

// Each element is compared by the last one kept before it.
void unique(self list) {
    list_type& elements = list.object;
    elements.changed();
    removed_nodes removed;
    if (elements.empty()) return;
    auto kept = elements.begin();
    for (auto next = std::next(kept); next != elements.end(); next = std::next(kept)) {
        if (may_call_out(*kept)) {
            remove_taken(list, kept, removed,
                         [](std::vector<any> const& taken, std::vector<bool>& marked, callout_scope& level) {
                             std::size_t last = 0;
                             for (std::size_t i = 1; i < taken.size(); ++i) {
                                 if (taken[last] == taken[i])
                                     marked[i] = true;
                                 else
                                     last = i;
                                 level.safe_point();
                             }
                         });
            return;
        }
        if (*kept == *next)
            removed.splice(removed.begin(), elements, next);
        else
            kept = next;
    }
}
void sort(self list, any comparator) { script_sort<list_type>(list.value, comparator); }

list_iterator next(list_iterator& iterator) {
    list_iterator const before = iterator;
    iterator.next();
    return before;
}

list_iterator prev(list_iterator& iterator) {
    list_iterator const before = iterator;
    iterator.prev();
    return before;
}

any data(list_iterator& iterator) { return iterator.data(); }
}  // namespace

void init() {
    using kind = tn::callable::types;
    add_native(list_iterator_ext, "next", &next, kind::request_fold);
    add_native(list_iterator_ext, "prev", &prev, kind::request_fold);
    add_native(list_iterator_ext, "data", &data, kind::property);

    add_namespace(list_ext, "iterator", list_iterator_ext);
    add_native(list_ext, "front", &front, kind::property);
    add_native(list_ext, "back", &back, kind::property);
    add_native(list_ext, "begin", &begin, kind::property);
    add_native(list_ext, "end", &end, kind::property);
    add_native(list_ext, "empty", &empty, kind::request_fold);
    add_native(list_ext, "size", &size, kind::property);
    add_native(list_ext, "clear", &clear, kind::request_fold);
    add_native(list_ext, "insert", &insert, kind::request_fold);
    add_native(list_ext, "erase", &erase, kind::request_fold);
    add_native(list_ext, "push_front", &push_front, kind::request_fold);
    add_native(list_ext, "pop_front", &pop_front, kind::request_fold);
    add_native(list_ext, "push_back", &push_back, kind::request_fold);
    add_native(list_ext, "pop_back", &pop_back, kind::request_fold);
    add_native(list_ext, "remove", &remove, kind::request_fold);
    add_native(list_ext, "reverse", &reverse, kind::request_fold);
    add_native(list_ext, "unique", &unique, kind::request_fold);
    add_native(list_ext, "sort", &sort, kind::request_fold);
}
}  // namespace tn_impl::list_tn_ext

// Members of lists and of list iterators.
#include <list>
#include <utility>

#include "binding/receiver.hpp"
#include "library/container_sort.hpp"
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"
#include "value/handles.hpp"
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

list_iterator insert(self list, list_iterator& position, any const& value) {
    list_iterator::position_type const where = position.position_in(list.object);
    any stored = stored_copy(value);
    list_iterator::position_type const inserted = list.object.insert(where, std::move(stored));
    list.object.changed();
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

void push_front(list_type& list, any const& value) {
    list.push_front(stored_copy(value));
    list.changed();
}

void push_back(list_type& list, any const& value) {
    list.push_back(stored_copy(value));
    list.changed();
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

void remove(list_type& list, any value) {
    // Counted as a change even when an equality test fails part-way.
    list.changed();
    list.remove_if([&value](any const& element) { return element == value; });
}

void reverse(list_type& list) {
    list.reverse();
    list.changed();
}

void unique(list_type& list) {
    list.changed();
    list.unique();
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

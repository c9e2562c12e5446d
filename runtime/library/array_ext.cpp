// Members of arrays and of array iterators.
#include <stdexcept>
#include <string>
#include <utility>

#include "binding/receiver.hpp"
#include "library/container_sort.hpp"
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "value/callout.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"
#include "value/handles.hpp"
#include "value/numeric.hpp"

namespace tn_impl::array_tn_ext {
namespace {
using self = receiver<array_type>;

// Positions run from 0 to size - 1: with three elements, both 3 and -1 raise out_of_range. The
// range is tested as integers before the cast to an unsigned index.
any at(array_type const& array, tn::numeric const& index) {
    long long const position = index.to_integer();
    if (position < 0 || static_cast<unsigned long long>(position) >= array.size()) throw std::out_of_range("deque");
    return array[static_cast<std::size_t>(position)];
}

// Reading the front of an empty deque is undefined, so emptiness becomes a script error first.
// pop_front relies on this check too.
any front(array_type const& array) {
    if (array.empty()) throw tn::lang_error("Call front() on empty array.");
    return array.front();
}

any back(array_type const& array) {
    if (array.empty()) throw tn::lang_error("Call back() on empty array.");
    return array.back();
}

// An iterator pairs the array value with an index. begin is index 0 and end is the size, one past
// the last element, so both hold the same index when the array is empty.
array_iterator begin(self array) { return array_iterator(array.value, 0); }
array_iterator end(self array) { return array_iterator(array.value, array.object.size()); }
bool empty(array_type const& array) { return array.empty(); }
tn::numeric size(array_type const& array) { return tn::numeric(static_cast<long long>(array.size())); }

// The elements leave the array before they go: what their finalizers do to
// the array (refill it, drop it) meets an empty array, not one half cleared.
void clear(array_type& array) {
    array_type removed;
    removed.swap(array);
}

// The copy is made first: its "duplicate" may change the array or the
// iterator's variable, so the position is checked again after it.
array_iterator insert(self array, array_iterator& position, any const& value) {
    // A private copy of the iterator, because the script can reassign its variable during the copy
    // of the value. It is checked against the array at once, so a bad position fails before any
    // script code runs.
    array_iterator const where = position;
    where.position_in(array.object);
    bool const calls_out = may_call_out(value);
    any stored = stored_copy(value);
    array_type& elements = array.after(calls_out);
    if (!where.belongs_to(elements)) throw_changed_during_call();
    // The new element goes in front of the one at this index: inserting x at index 1 of [a, b]
    // gives [a, x, b]. The returned iterator has the same index and so stands on x.
    std::size_t const index = where.index();
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(index), std::move(stored));
    return array_iterator(array.value, index);
}

array_iterator erase(self array, array_iterator& position) {
    std::size_t const index = position.position_in(array.object);
    // The end position names no element, so an index equal to the size is refused here; moving
    // from it would read past the array.
    if (index >= array.object.size()) throw_invalid_iterator();
    // The element goes once the array is whole again.
    any const removed = std::move(array.object[index]);
    array.object.erase(array.object.begin() + static_cast<std::ptrdiff_t>(index));
    // The same index now names the element that followed: erasing index 1 of [a, b, c] returns an
    // iterator on c. Erasing the last element returns the end position.
    return array_iterator(array.value, index);
}

// The value is copied before the elements are fetched through after, since the copy may run a
// script "duplicate" that changes this array. push_back keeps the same order.
void push_front(self array, any const& value) {
    bool const calls_out = may_call_out(value);
    any stored = stored_copy(value);
    array.after(calls_out).push_front(std::move(stored));
}

void push_back(self array, any const& value) {
    bool const calls_out = may_call_out(value);
    any stored = stored_copy(value);
    array.after(calls_out).push_back(std::move(stored));
}

// front raises on an empty array, so the deque is not popped when it has nothing to give. The
// value is held in a local before its slot is destroyed.
any pop_front(array_type& array) {
    any removed = front(array);
    array.pop_front();
    return removed;
}

any pop_back(array_type& array) {
    any removed = back(array);
    array.pop_back();
    return removed;
}

void sort(self array, any comparator) { script_sort<array_type>(array.value, comparator); }

any to_hash_set(array_type const& array) {
    any result = any::make<hash_set_type>();
    hash_set_type& set = result.val<hash_set_type>();
    walk_taken(array, [&set](any const& element) {
        // Membership is tested before copying, so a repeated element costs no copy and runs no
        // "duplicate": [1, 2, 1] gives a set of 1 and 2.
        if (!set.contains(element)) set.insert(tn::copy(element));
        return true;
    });
    return result;
}

// Null for an element that is not a pair. The pointer leads into the element itself, so it may be
// used only while that element lives.
pair_type const* as_pair(any const& element) {
    return element.type() == typeid(pair_type) ? &element.const_val<pair_type>() : nullptr;
}

any to_hash_map(array_type const& array) {
    any result = any::make<hash_map_type>();
    walk_taken(array, [&result](any const& element) {
        pair_type const* entry = as_pair(element);
        // One element that is not a pair fails the whole conversion; the entries gathered so far
        // are dropped with the local result.
        if (entry == nullptr) throw tn::lang_error("Wrong syntax for hash map.");
        insert_or_assign(result, entry->first, entry->second);
        return true;
    });
    return result;
}

// A pair supplies its own key, and any other element is stored under its position in the array.
any enumerate(array_type const& array) {
    any result = any::make<hash_map_type>();
    long long index = 0;
    walk_taken(array, [&result, &index](any const& element) {
        if (pair_type const* entry = as_pair(element))
            insert_or_assign(result, entry->first, entry->second);
        else
            insert_or_assign(result, any(tn::numeric(index)), element);
        // Pairs advance the index too, so the keys stay true array positions: "a", a pair of 7 and
        // "x", then "b" give the keys 0, 7 and 2.
        ++index;
        return true;
    });
    return result;
}

any to_list(array_type const& array) {
    // The list is built from the whole range in one step, in array order.
    any result = any::make<list_type>(array.begin(), array.end());
    result.detach();
    return result;
}

// The separator is taken first: an element's "to_string" may assign to its
// variable.
std::string join(array_type const& array, std::string const& separator) {
    std::string const between = separator;
    std::string text;
    bool first = true;
    walk_taken(array, [&](any const& element) {
        // The separator goes before each element but the first, so none trails: 1, 2, 3 joined
        // with "-" give "1-2-3". An empty array gives an empty text, and a single element no
        // separator.
        if (!first) text += between;
        first = false;
        // A string is appended directly, without a temporary copy; other values go through
        // to_string, which may run script code.
        if (element.type() == typeid(std::string))
            text += element.const_val<std::string>();
        else
            text += element.to_string();
        return true;
    });
    return text;
}

// Moves the caller's iterator but returns where it stood before: from index 0 the result is at 0
// and the variable at 1. prev does the same one step back.
array_iterator next(array_iterator& iterator) {
    array_iterator const before = iterator;
    iterator.advance(1);
    return before;
}

array_iterator prev(array_iterator& iterator) {
    array_iterator const before = iterator;
    iterator.advance(-1);
    return before;
}

// Unlike next, this returns the iterator after the move: from index 1 with a count of 3, both the
// result and the variable are at 4. A negative count moves back.
array_iterator next_n(array_iterator& iterator, tn::numeric const& count) {
    iterator.advance(count.to_integer());
    return iterator;
}

array_iterator prev_n(array_iterator& iterator, tn::numeric const& count) {
    long long const n = count.to_integer();
    // No array is long enough to move back past the smallest integer's magnitude.
    if (n == std::numeric_limits<long long>::min()) throw_invalid_iterator();
    // The negation cannot overflow now that the smallest integer is refused. A negative count
    // moves forward: -2 advances by 2.
    iterator.advance(-n);
    return iterator;
}

any data(array_iterator& iterator) { return iterator.data(); }
}  // namespace

// Binds the functions above to their script names. The iterator's members go into a table of their
// own, which the array's table then holds as "iterator".
void init() {
    using kind = tn::callable::types;
    add_native(array_iterator_ext, "next", &next, kind::request_fold);
    add_native(array_iterator_ext, "next_n", &next_n, kind::request_fold);
    add_native(array_iterator_ext, "prev", &prev, kind::request_fold);
    add_native(array_iterator_ext, "prev_n", &prev_n, kind::request_fold);
    add_native(array_iterator_ext, "data", &data, kind::property);

    add_namespace(array_ext, "iterator", array_iterator_ext);
    add_native(array_ext, "at", &at, kind::request_fold);
    add_native(array_ext, "front", &front, kind::property);
    add_native(array_ext, "back", &back, kind::property);
    add_native(array_ext, "begin", &begin, kind::property);
    add_native(array_ext, "end", &end, kind::property);
    add_native(array_ext, "empty", &empty, kind::request_fold);
    add_native(array_ext, "size", &size, kind::property);
    add_native(array_ext, "clear", &clear, kind::request_fold);
    add_native(array_ext, "insert", &insert, kind::request_fold);
    add_native(array_ext, "erase", &erase, kind::request_fold);
    add_native(array_ext, "push_front", &push_front, kind::request_fold);
    add_native(array_ext, "pop_front", &pop_front, kind::request_fold);
    add_native(array_ext, "push_back", &push_back, kind::request_fold);
    add_native(array_ext, "pop_back", &pop_back, kind::request_fold);
    add_native(array_ext, "sort", &sort, kind::request_fold);
    add_native(array_ext, "to_hash_set", &to_hash_set, kind::request_fold);
    add_native(array_ext, "to_hash_map", &to_hash_map, kind::request_fold);
    add_native(array_ext, "enumerate", &enumerate, kind::request_fold);
    add_native(array_ext, "to_list", &to_list, kind::request_fold);
    add_native(array_ext, "join", &join, kind::request_fold);
}
}  // namespace tn_impl::array_tn_ext

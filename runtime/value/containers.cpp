// Holder operations of the containers: array, list, hash_map, hash_set and
// pair. Printing, comparing and detaching recurse into the elements, so each
// step checks the native stack: a container that contains itself ends in
// "Stack overflow." instead of a crash. Printing and comparing may run
// script code that changes the containers (see value/callout.hpp); detaching
// works on a fresh copy that no script code can reach.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "value/any.hpp"
#include "value/callout.hpp"
#include "value/ext.hpp"
#include "value/held_back.hpp"
#include "value/stack_guard.hpp"

namespace tn_impl {
namespace {
void append_element(std::string& text, any const& element) { text += element.to_string(); }

void append_element(std::string& text, std::pair<any, any> const& entry) {
    text += entry.first.to_string();
    text += " : ";
    text += entry.second.to_string();
}

// "<opening>}" when empty, else "<opening>" + element texts joined by ", " + "}".
template <typename Container>
std::string print_elements(char const* opening, Container const& elements) {
    std::string text = opening;
    if (elements.empty()) return text += '}';
    check_native_stack();
    walk_taken(elements, [&text](auto const& element) {
        append_element(text, element);
        text += ", ";
        return true;
    });
    text.resize(text.size() - 2);
    return text += '}';
}

// Element by element, each compared by the element of `a`; from the first
// that may call out, over handles of both rests taken then.
template <typename Sequence>
bool equal_sequences(Sequence const& a, Sequence const& b) {
    if (a.size() != b.size()) return false;
    check_native_stack();
    // Until an element may call out, nothing changes either sequence.
    auto const end = a.end();
    auto y = b.begin();
    for (auto x = a.begin(); x != end; ++x, ++y) {
        if (may_call_out(*x)) {
            std::vector<any> const rest_a(x, end), rest_b(y, b.end());
            callout_scope level;
            for (std::size_t i = 0; i < rest_a.size(); ++i) {
                if (rest_a[i] != rest_b[i]) return false;
                level.safe_point();
            }
            return true;
        }
        if (*x != *y) return false;
    }
    return true;
}

// The maps' values under the keys of `a`, from `from` on, each compared by
// the value of `b`, over handles taken before the first comparison: a key
// missing from `b` makes the maps differ once the values before it compared
// equal.
bool equal_mapped_taken(hash_map_type::const_iterator from, hash_map_type const& a, hash_map_type const& b) {
    std::vector<std::pair<any, any>> taken;
    bool missing = false;
    for (auto at = from; at != a.end(); ++at) {
        auto found = b.find(at->first);
        if (found == b.end()) {
            missing = true;
            break;
        }
        taken.emplace_back(found->second, at->second);
    }
    callout_scope level;
    for (auto const& [theirs, mine] : taken) {
        if (theirs != mine) return false;
        level.safe_point();
    }
    return !missing;
}

// Makes one element independent as tn::copy_no_return does. The copy is made
// beside the element and put in place only once complete, so a failure deep
// inside (a container that contains itself) leaves the element as it was.
void detach_element(any& element) {
    any copy = element;
    tn::copy_no_return(copy);
    element = std::move(copy);
}

// Each element of the fresh copy `elements` made independent, as one native
// operation from the first that may call out, with a safe point after each:
// the copies are kept through the container's handles.
template <typename Elements, typename Element>
void detach_each(Elements& elements, Element&& element_of) {
    check_native_stack();
    auto at = elements.begin();
    auto const end = elements.end();
    for (; at != end && !may_call_out(element_of(*at)); ++at) detach_element(element_of(*at));
    if (at == end) return;
    callout_scope level;
    for (; at != end; ++at) {
        detach_element(element_of(*at));
        level.safe_point();
    }
}

template <typename Sequence>
void detach_sequence(Sequence& elements) {
    detach_each(elements, [](any& element) -> any& { return element; });
}
}  // namespace

bool kind_traits<array_type>::equal(void const*, void const*, array_type const& a, array_type const& b) {
    return equal_sequences(a, b);
}
std::string kind_traits<array_type>::to_string(array_type const& value) { return print_elements("{", value); }
void kind_traits<array_type>::detach(array_type& value) { detach_sequence(value); }
ext_ptr const& kind_traits<array_type>::ext() { return array_ext; }

bool kind_traits<list_type>::equal(void const*, void const*, list_type const& a, list_type const& b) {
    return equal_sequences(a, b);
}
std::string kind_traits<list_type>::to_string(list_type const& value) { return print_elements("list => {", value); }
void kind_traits<list_type>::detach(list_type& value) { detach_sequence(value); }
ext_ptr const& kind_traits<list_type>::ext() { return list_ext; }

// Each thread takes a block of 2^40 versions at a time, so making a list
// costs no atomic operation.
std::uint64_t new_list_version() noexcept {
    static std::atomic<std::uint64_t> blocks{0};
    constexpr std::uint64_t block_size = std::uint64_t{1} << 40;
    thread_local std::uint64_t next = 0, block_end = 0;
    if (next == block_end) {
        next = blocks.fetch_add(1, std::memory_order_relaxed) * block_size + 1;
        block_end = next - 1 + block_size;
    }
    return next++;
}

bool kind_traits<hash_map_type>::equal(void const*, void const*, hash_map_type const& a, hash_map_type const& b) {
    if (a.size() != b.size()) return false;
    check_native_stack();
    for (auto at = a.begin(); at != a.end(); ++at) {
        auto found = b.find(at->first);
        if (found == b.end()) return false;
        if (may_call_out(found->second)) return equal_mapped_taken(at, a, b);
        if (found->second != at->second) return false;
    }
    return true;
}
std::string kind_traits<hash_map_type>::to_string(hash_map_type const& value) {
    return print_elements("tn::hash_map => {", value);
}
// Keys stay shared: only the mapped values become independent.
void kind_traits<hash_map_type>::detach(hash_map_type& value) {
    detach_each(value, [](auto& entry) -> any& { return entry.second; });
}
ext_ptr const& kind_traits<hash_map_type>::ext() { return hash_map_ext; }

bool kind_traits<hash_set_type>::equal(void const*, void const*, hash_set_type const& a, hash_set_type const& b) {
    if (a.size() != b.size()) return false;
    for (any const& element : a)
        if (!b.contains(element)) return false;
    return true;
}
std::string kind_traits<hash_set_type>::to_string(hash_set_type const& value) {
    return print_elements("tn::hash_set => {", value);
}
ext_ptr const& kind_traits<hash_set_type>::ext() { return hash_set_ext; }

bool kind_traits<pair_type>::equal(void const*, void const*, pair_type const& a, pair_type const& b) {
    check_native_stack();
    if (!may_call_out(a.first)) return a.first == b.first && a.second == b.second;
    pair_type const taken_a = a, taken_b = b;
    return taken_a.first == taken_b.first && taken_a.second == taken_b.second;
}
std::string kind_traits<pair_type>::to_string(pair_type const& value) {
    check_native_stack();
    pair_type const taken = value;
    std::string text = taken.first.to_string();
    text += " : ";
    text += taken.second.to_string();
    return text;
}
void kind_traits<pair_type>::detach(pair_type& value) {
    check_native_stack();
    detach_element(value.first);
    detach_element(value.second);
}
ext_ptr const& kind_traits<pair_type>::ext() { return pair_ext; }
}  // namespace tn_impl

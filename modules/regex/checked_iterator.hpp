#pragma once
// A pointer into a text that checks the stack each time the matcher reads a
// character through it or compares it with another position. The matcher
// reads before it recurses for the next character, and every path it tries
// without reading (empty alternatives, repeats of nothing, assertions) ends
// in a comparison, so these checks bound its recursion on the deep stack and
// are the points where a run can be stopped.
#include <compare>
#include <cstddef>
#include <iterator>

#include "deep_stack.hpp"

namespace tn_regex {
template <typename Ch>
class checked_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Ch;
    using difference_type = std::ptrdiff_t;
    using pointer = Ch const*;
    using reference = Ch const&;

    checked_iterator() = default;
    checked_iterator(Ch const* at, stack_limit* limit) noexcept : mAt(at), mLimit(limit) {}

    Ch const* base() const noexcept { return mAt; }

    reference operator*() const {
        mLimit->check();
        return *mAt;
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    checked_iterator& operator++() noexcept { return ++mAt, *this; }
    checked_iterator& operator--() noexcept { return --mAt, *this; }
    checked_iterator operator++(int) noexcept { return {mAt++, mLimit}; }
    checked_iterator operator--(int) noexcept { return {mAt--, mLimit}; }
    checked_iterator& operator+=(difference_type n) noexcept { return mAt += n, *this; }
    checked_iterator& operator-=(difference_type n) noexcept { return mAt -= n, *this; }
    friend checked_iterator operator+(checked_iterator i, difference_type n) noexcept { return i += n; }
    friend checked_iterator operator+(difference_type n, checked_iterator i) noexcept { return i += n; }
    friend checked_iterator operator-(checked_iterator i, difference_type n) noexcept { return i -= n; }
    friend difference_type operator-(checked_iterator const& a, checked_iterator const& b) noexcept {
        return a.mAt - b.mAt;
    }
    friend bool operator==(checked_iterator const& a, checked_iterator const& b) {
        // A default iterator (an unmatched group's) has no limit.
        if (a.mLimit != nullptr) a.mLimit->check();
        return a.mAt == b.mAt;
    }
    friend auto operator<=>(checked_iterator const& a, checked_iterator const& b) noexcept { return a.mAt <=> b.mAt; }

private:
    Ch const* mAt = nullptr;
    stack_limit* mLimit = nullptr;
};
}  // namespace tn_regex

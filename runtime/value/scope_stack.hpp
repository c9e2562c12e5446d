#pragma once
// The scopes of one domain stack, innermost last. A closed scope keeps its
// storage (index and slots with their capacity) and serves the next scope
// opened at its height under a new identity, so entering a block or a call
// does not allocate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "value/domain.hpp"

namespace tn {
class scope_stack {
public:
    using iterator = std::vector<domain_type>::iterator;
    using const_iterator = std::vector<domain_type>::const_iterator;

    scope_stack() { mData.reserve(64); }
    scope_stack(scope_stack const&) = delete;
    scope_stack(scope_stack&& other) noexcept : mData(std::move(other.mData)), mSize(other.mSize) { other.mSize = 0; }
    scope_stack& operator=(scope_stack const&) = delete;
    scope_stack& operator=(scope_stack&&) = delete;
    // Values go innermost scope first, as when the scopes close one by one.
    ~scope_stack() {
        while (mSize != 0) pop();
    }

    // Names are bound only in the top scope (and the bottom one, the global
    // scope): the scopes below a new top keep their names while it is open,
    // so its filter of them stays true.
    domain_type& push() {
        if (mSize == mData.size()) mData.emplace_back();
        std::uint64_t below = 0;
        if (mSize >= 2) below = mData[mSize - 1].own_filter() | mData[mSize - 1].filter_below();
        domain_type& scope = mData[mSize++];
        scope.set_filter_below(below);
        return scope;
    }
    // The scope stays on the stack while its values go: a finalizer run by
    // them opens its scopes above it, never in its storage.
    // Those scopes may outgrow the stack's storage and move it, so the scope
    // is looked up again by its position.
    void pop() {
        clear_top();
        --mSize;
    }
    // Empties the top scope; it stays the top.
    void clear_top() noexcept {
        std::size_t const pos = mSize - 1;
        domain_type::release_values([this, pos]() -> domain_type& { return mData[pos]; });
    }
    domain_type& top() { return mData[mSize - 1]; }
    domain_type const& top() const { return mData[mSize - 1]; }
    std::size_t size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }
    // Position counted from the bottom.
    domain_type& operator[](std::size_t pos) { return mData[pos]; }
    domain_type const& operator[](std::size_t pos) const { return mData[pos]; }
    void reserve(std::size_t count) { mData.reserve(count); }

    iterator begin() noexcept { return mData.begin(); }
    iterator end() noexcept { return mData.begin() + static_cast<std::ptrdiff_t>(mSize); }
    const_iterator begin() const noexcept { return mData.begin(); }
    const_iterator end() const noexcept { return mData.begin() + static_cast<std::ptrdiff_t>(mSize); }

private:
    std::vector<domain_type> mData;
    std::size_t mSize = 0;
};
}  // namespace tn

#pragma once
// The display names of the running script functions, innermost last. A
// popped entry keeps its text's buffer for the next call at that depth, so
// pushing a name does not allocate once the stack has been that deep.
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tn {
class name_stack {
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    void push_back(std::string const& name) {
        if (mSize == mNames.size())
            mNames.push_back(name);
        else
            mNames[mSize].assign(name);
        ++mSize;
    }
    void pop_back() noexcept { --mSize; }
    void clear() noexcept { mSize = 0; }
    void reserve(std::size_t count) { mNames.reserve(count); }
    void swap(name_stack& other) noexcept {
        mNames.swap(other.mNames);
        std::swap(mSize, other.mSize);
    }

    bool empty() const noexcept { return mSize == 0; }
    std::size_t size() const noexcept { return mSize; }
    std::string const& operator[](std::size_t pos) const { return mNames[pos]; }
    const_iterator begin() const noexcept { return mNames.begin(); }
    const_iterator end() const noexcept { return mNames.begin() + static_cast<std::ptrdiff_t>(mSize); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

private:
    std::vector<std::string> mNames;
    std::size_t mSize = 0;
};
}  // namespace tn

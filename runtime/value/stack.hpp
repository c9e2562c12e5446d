#pragma once
// A stack kept in a vector, bottom first, with room for 64 elements reserved
// up front. It grows without a limit; elements move when it reallocates.
#include <cstddef>
#include <utility>
#include <vector>

namespace tn {
template <typename T>
class stack_type {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    stack_type() { mData.reserve(64); }
    stack_type(stack_type const&) = delete;
    stack_type(stack_type&& other) noexcept = default;
    stack_type& operator=(stack_type const&) = delete;
    stack_type& operator=(stack_type&&) = delete;
    ~stack_type() {
        while (!mData.empty()) mData.pop_back();
    }

    template <typename... Args>
    T& push(Args&&... args) {
        return mData.emplace_back(std::forward<Args>(args)...);
    }
    void pop() { mData.pop_back(); }
    T& top() { return mData.back(); }
    T const& top() const { return mData.back(); }
    std::size_t size() const noexcept { return mData.size(); }
    bool empty() const noexcept { return mData.empty(); }
    // Position counted from the bottom.
    T& operator[](std::size_t pos) { return mData[pos]; }
    T const& operator[](std::size_t pos) const { return mData[pos]; }
    void reserve(std::size_t count) { mData.reserve(count); }
    // Exchanges the contents of two stacks without moving any element.
    void swap(stack_type& other) noexcept { mData.swap(other.mData); }

    iterator begin() noexcept { return mData.begin(); }
    iterator end() noexcept { return mData.end(); }
    const_iterator begin() const noexcept { return mData.begin(); }
    const_iterator end() const noexcept { return mData.end(); }

private:
    std::vector<T> mData;
};
}  // namespace tn

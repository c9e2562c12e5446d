#pragma once
// The script list: a std::list of values that counts its changes, so that an
// iterator can tell in O(1) whether the node it holds is still the list's.
// Every version is new to the whole process: a list that takes another's
// place (a copy, a move, a raw swap of holders) never carries a version an
// iterator of the old one saw.
#include <cstdint>
#include <list>
#include <utility>

namespace tn_impl {
class any;

// A version no list has had before.
std::uint64_t new_list_version() noexcept;

class list_type : public std::list<any> {
    using base = std::list<any>;

public:
    using base::base;
    list_type() = default;
    list_type(base const& elements) : base(elements) {}
    list_type(base&& elements) noexcept : base(std::move(elements)) {}
    list_type(list_type const& other) : base(other) {}
    list_type(list_type&& other) noexcept : base(std::move(other)) { other.changed(); }
    list_type& operator=(list_type const& other) {
        base::operator=(other);
        changed();
        return *this;
    }
    list_type& operator=(list_type&& other) noexcept {
        base::operator=(std::move(other));
        changed();
        other.changed();
        return *this;
    }

    // Called after every change of the list's nodes or order.
    void changed() noexcept { mVersion = new_list_version(); }
    std::uint64_t version() const noexcept { return mVersion; }

private:
    std::uint64_t mVersion = new_list_version();
};
}  // namespace tn_impl

#pragma once
// Native objects handed to scripts: iterators into arrays and lists, and
// directory entries. An iterator keeps its container alive and checks every
// use, raising tn::runtime_error "Invalid iterator." instead of touching an
// element that is not there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "value/any.hpp"

namespace tn_impl {
// A position in an array value, from 0 (the first element) to its size (past
// the last). The position is an index, so changes to the array never leave it
// dangling. The iterator remembers the array's length when it was made: once
// the array has grown or shrunk, the iterator is invalid.
class array_iterator {
public:
    // Refuses a container that holds no array and an index past its end.
    array_iterator(any container, std::size_t index);

    any const& container() const noexcept { return mContainer; }
    std::size_t index() const noexcept { return mIndex; }
    // The array the container holds now; refused when its length changed.
    array_type const& elements() const;
    bool at_end() const { return mIndex >= elements().size(); }
    // The index as a position of the given array, which must be this
    // iterator's own; for inserting and erasing there.
    std::size_t position_in(array_type const& array) const;
    // Whether the iterator is still a position of the given array: its value
    // holds that array, which has kept its length.
    bool belongs_to(array_type const& array) const;
    // The element the iterator designates; refused at the end.
    any const& data() const;
    // Moves by n elements (back when negative), staying between the first
    // position and the end; a refused move leaves the iterator where it was.
    void advance(long long n);

    // The same container value and the same position.
    bool operator==(array_iterator const& other) const noexcept {
        return mContainer.get_proxy() == other.mContainer.get_proxy() && mIndex == other.mIndex;
    }

private:
    any mContainer;
    std::size_t mIndex;
    std::size_t mLength;
};

// A node of a list value, or its end. The iterator remembers the list's
// version: once the list has changed (an element added, removed or moved),
// or the container holds another list, the iterator is invalid, which is
// known without walking the list.
class list_iterator {
public:
    using position_type = list_type::const_iterator;

    // Refuses a container that holds no list; the position must come from
    // the list as it is now.
    list_iterator(any container, position_type position);

    any const& container() const noexcept { return mContainer; }
    // The list the container holds now.
    list_type const& elements() const;
    // Whether the position is still one of the list's (its end included).
    bool valid() const noexcept;
    // The checked position in the given list, which must be this iterator's
    // own; for inserting and erasing there.
    position_type position_in(list_type const& list) const;
    // Whether the iterator is still a position of the given list.
    bool belongs_to(list_type const& list) const;
    // The element the iterator designates; refused at the end.
    any const& data() const;
    // One node forward / back; refused past the end or before the first node.
    void next();
    void prev();

    // The same container value and the same node. Compares positions only,
    // never reaches the nodes.
    bool operator==(list_iterator const& other) const noexcept {
        return mContainer.get_proxy() == other.mContainer.get_proxy() && mPosition == other.mPosition;
    }

private:
    position_type checked_position() const;

    any mContainer;
    position_type mPosition;
    std::uint64_t mVersion;
};

[[noreturn]] void throw_invalid_iterator();

namespace path_tn_ext {
// One directory entry.
struct path_info {
    // The name is read up to its terminating zero.
    path_info(char const* name_buffer, unsigned char type) : name(name_buffer), type(type) {}

    std::string name;
    unsigned char type;  // the directory entry type code
};
}  // namespace path_tn_ext
}  // namespace tn_impl

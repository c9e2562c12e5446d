#pragma once
// Native objects handed to scripts: iterators into arrays and lists, and
// directory entries. An iterator keeps its container alive and checks every
// use, raising tn::runtime_error "Invalid iterator." instead of touching an
// element that is not there.
#include <cstddef>
#include <string>

#include "value/any.hpp"

namespace tn_impl {
// A position in an array value, from 0 (the first element) to its size (past
// the last). The position is an index, so changes to the array never leave it
// dangling; it only has to stay within the array's current size.
class array_iterator {
public:
    // Refuses a container that holds no array and an index past its end.
    array_iterator(any container, std::size_t index);

    any const& container() const noexcept { return mContainer; }
    std::size_t index() const noexcept { return mIndex; }
    // The array the container holds now.
    array_type const& elements() const;
    bool at_end() const { return mIndex >= elements().size(); }
    // The index as a position of the given array, which must be this
    // iterator's own; for inserting and erasing there.
    std::size_t position_in(array_type const& array) const;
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
};

// A node of a list value, or its end. The node is checked to still belong to
// the list the container holds before every use, which walks the list up to
// the node: erasing it, clearing or replacing the list makes the iterator
// invalid rather than dangling.
class list_iterator {
public:
    using position_type = list_type::const_iterator;

    // Refuses a container that holds no list; the position must come from that list.
    list_iterator(any container, position_type position);

    any const& container() const noexcept { return mContainer; }
    // The list the container holds now.
    list_type const& elements() const;
    // Whether the position is still one of the list's (its end included).
    bool valid() const;
    // The checked position in the given list, which must be this iterator's
    // own; for inserting and erasing there.
    position_type position_in(list_type const& list) const;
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

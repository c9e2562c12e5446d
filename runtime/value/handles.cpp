/*
 * Implements the iterator values a script can hold, along with the text forms and member
 * namespaces of several built-in kinds. An iterator keeps its container together with a mark taken
 * at construction, the length for an array and the version for a list. Reads and moves compare
 * that mark with the container's present state first and throw a runtime_error on a mismatch,
 * whereas belongs_to() and valid() answer false.
 */
#include "value/handles.hpp"

#include <cstdio>
#include <ctime>
#include <sstream>

#include "value/ext.hpp"

namespace tn_impl {
void throw_invalid_iterator() { throw tn::runtime_error("Invalid iterator."); }

array_iterator::array_iterator(any container, std::size_t index)
    : mContainer(std::move(container)), mIndex(index), mLength(0) {
    if (mContainer.type() != typeid(array_type)) throw_invalid_iterator();
    mLength = mContainer.const_val<array_type>().size();
    // An index equal to the length is accepted as the end position; data() refuses to read there.
    if (mIndex > mLength) throw_invalid_iterator();
}

array_type const& array_iterator::elements() const {
    // The container value may have been given another holder since (raw swap).
    if (mContainer.type() != typeid(array_type)) throw_invalid_iterator();
    array_type const& array = mContainer.const_val<array_type>();
    // Only the length is compared, so replacing an element in place keeps the iterator usable.
    if (array.size() != mLength) throw_invalid_iterator();
    return array;
}

std::size_t array_iterator::position_in(array_type const& array) const {
    // Identity is decided by address: an equal array stored elsewhere is refused.
    if (&elements() != &array || mIndex > array.size()) throw_invalid_iterator();
    return mIndex;
}

bool array_iterator::belongs_to(array_type const& array) const {
    // The holder test must come first, since const_val may be asked only for the type actually
    // held.
    return mContainer.holds<array_type>() && &mContainer.const_val<array_type>() == &array &&
           array.size() == mLength && mIndex <= mLength;
}

any const& array_iterator::data() const {
    array_type const& array = elements();
    if (mIndex >= array.size()) throw_invalid_iterator();
    return array[mIndex];
}

void array_iterator::advance(long long n) {
    std::size_t size = elements().size();
    if (mIndex > size) throw_invalid_iterator();
    if (n >= 0) {
        // Comparing with the remaining distance avoids a sum that could wrap. With size 5 and
        // index 3, n = 2 reaches the end and n = 3 throws, leaving mIndex as it was.
        if (static_cast<unsigned long long>(n) > size - mIndex) throw_invalid_iterator();
        mIndex += static_cast<std::size_t>(n);
    } else {
        // The magnitude without negating n, which may be the smallest integer.
        unsigned long long back = static_cast<unsigned long long>(-(n + 1)) + 1;
        // For n = -3 the line above yields 2 + 1 = 3, so index 3 moves to 0 and index 2 throws.
        if (back > mIndex) throw_invalid_iterator();
        mIndex -= static_cast<std::size_t>(back);
    }
}

// elements() reads mContainer, so that member has to be initialized before mVersion. The position
// is stored unchecked and must come from this very list.
list_iterator::list_iterator(any container, position_type position)
    : mContainer(std::move(container)), mPosition(position), mVersion(elements().version()) {}

list_type const& list_iterator::elements() const {
    if (mContainer.type() != typeid(list_type)) throw_invalid_iterator();
    return mContainer.const_val<list_type>();
}

bool list_iterator::valid() const noexcept {
    return mContainer.type() == typeid(list_type) && mContainer.const_val<list_type>().version() == mVersion;
}

list_iterator::position_type list_iterator::checked_position() const {
    // The version is tested before the position is touched, because a changed list may have
    // removed the node it refers to.
    if (!valid()) throw_invalid_iterator();
    return mPosition;
}

list_iterator::position_type list_iterator::position_in(list_type const& list) const {
    if (&elements() != &list) throw_invalid_iterator();
    return checked_position();
}

bool list_iterator::belongs_to(list_type const& list) const {
    return valid() && &mContainer.const_val<list_type>() == &list;
}

any const& list_iterator::data() const {
    position_type position = checked_position();
    if (position == elements().end()) throw_invalid_iterator();
    return *position;
}

void list_iterator::next() {
    position_type position = checked_position();
    // Stepping from the last element to the end is allowed, stepping past the end is not. In an
    // empty list begin equals end, so both next() and prev() throw.
    if (position == elements().end()) throw_invalid_iterator();
    mPosition = std::next(position);
}

void list_iterator::prev() {
    position_type position = checked_position();
    if (position == elements().begin()) throw_invalid_iterator();
    mPosition = std::prev(position);
}

// The whole content, wherever the read and write positions are.
std::string kind_traits<std::shared_ptr<std::stringstream>>::to_string(
    std::shared_ptr<std::stringstream> const& buffer) {
    // A null buffer gives empty text instead of being dereferenced.
    return buffer != nullptr ? buffer->str() : std::string();
}

std::string kind_traits<std::tm>::to_string(std::tm const& time) {
    // The reentrant form: scripts also run on worker threads.
    char text[26];
    if (asctime_r(&time, text) != nullptr) return text;
    // Fields the C library refuses to fit in its 26 characters (a year past
    // 9999): the same layout, unabridged.
    static char const days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static char const months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char wide[96];
    std::snprintf(wide, sizeof wide, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld\n",
                  time.tm_wday >= 0 && time.tm_wday < 7 ? days[time.tm_wday] : "???",
                  time.tm_mon >= 0 && time.tm_mon < 12 ? months[time.tm_mon] : "???", time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec, 1900LL + time.tm_year);
    return wide;
}

// The ext() functions return the global pointer itself by reference, so members added to that
// namespace later are seen through it.
ext_ptr const& kind_traits<std::shared_ptr<tn::context_type>>::ext() { return context_ext; }
ext_ptr const& kind_traits<std::shared_ptr<tn::fiber_type>>::ext() { return fiber_ext; }
ext_ptr const& kind_traits<std::shared_ptr<std::istream>>::ext() { return istream_ext; }
ext_ptr const& kind_traits<std::shared_ptr<std::ostream>>::ext() { return ostream_ext; }
ext_ptr const& kind_traits<std::shared_ptr<std::stringstream>>::ext() { return charbuff_ext; }
ext_ptr const& kind_traits<array_iterator>::ext() { return array_iterator_ext; }
ext_ptr const& kind_traits<list_iterator>::ext() { return list_iterator_ext; }
ext_ptr const& kind_traits<std::tm>::ext() { return time_ext; }
ext_ptr const& kind_traits<tn::lang_error>::ext() { return except_ext; }
ext_ptr const& kind_traits<path_tn_ext::path_info>::ext() { return path_info_ext; }
}  // namespace tn_impl

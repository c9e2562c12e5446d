/*
 * Selects at compile time what a value's holder does for its native type. A kind_traits
 * specialization derives from default_traits, or from handle_traits for shared pointers, and hides
 * by name the static functions it replaces; nothing here is virtual. Where a default needs the
 * script name, it goes back through kind_traits<T>, so it sees the derived choice. A type with no
 * specialization can still be held: it compares and prints by the defaults, and refuses integer
 * conversion, member lookup and, unless it is an enum, hashing.
 */
#pragma once
// The table of value kinds: for every native type the runtime holds in a
// value, its script type name, member namespace and holder operations.
// Included at the end of value/any.hpp so that every holder sees its kind.
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <ios>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "value/list_type.hpp"
#include "value/ordered_table.hpp"

namespace tn {
// Declarations are enough here: the traits take these types by reference or through shared_ptr.
// Code that instantiates a default needing typeid or an operator must see the full class first.
class name_space;
class context_type;
class fiber_type;
class numeric;
class pointer;
class range_type;
class callable;
class object_method;
class type_t;
class type_id;
class lang_error;
class structure;
// The fixed underlying type makes the enum complete here, so the default hash can cast it without
// seeing its enumerators.
enum class constant_values : int;
}  // namespace tn

// Must come before any use of the hash containers below with any as key. It is not noexcept, since
// hashing a value can be refused with an exception.
template <>
struct std::hash<tn_impl::any> {
    std::size_t operator()(tn_impl::any const& value) const { return value.hash(); }
};

namespace tn_impl {
using array_type = std::deque<any>;
// Hash maps and hash sets iterate in the order their keys were first inserted.
using hash_map_type = insertion_ordered_map<any, any>;
using hash_set_type = insertion_ordered_set<any>;
using pair_type = std::pair<any, any>;
// Declared rather than included: value/handles.hpp itself includes value/any.hpp, which ends with
// this header.
class array_iterator;
class list_iterator;

// Tags of the kinds that member access, indexing and calls test (the first
// ones are in value/any.hpp).
template <>
inline constexpr std::uint8_t kind_tag<tn::object_method> = 6;
// Tags must stay distinct, here and against those in value/any.hpp: a test of the tag alone would
// take two kinds with one number for each other.
template <>
inline constexpr std::uint8_t kind_tag<array_type> = 7;
template <>
inline constexpr std::uint8_t kind_tag<hash_map_type> = 8;
template <>
inline constexpr std::uint8_t kind_tag<tn::structure> = 9;
template <>
inline constexpr std::uint8_t kind_tag<tn::type_t> = 10;
// The tag belongs to the shared handle, the form in which a namespace is held, not to
// tn::name_space itself.
template <>
inline constexpr std::uint8_t kind_tag<std::shared_ptr<tn::name_space>> = 11;
template <>
inline constexpr std::uint8_t kind_tag<tn::constant_values> = 12;
template <>
inline constexpr std::uint8_t kind_tag<tn::pointer> = 13;
template <>
inline constexpr std::uint8_t kind_tag<pair_type> = 14;

namespace path_tn_ext {
struct path_info;
}

// Hash of a mangled type name: h = 5381, then h = (h * 33) ^ c per character.
constexpr std::uint64_t hash_gen(char const* name) {
    // For "i" the one step gives 5381 * 33 = 177573, then 177573 ^ 105 = 177612. An empty name
    // gives 5381, and long names wrap modulo 2^64. The cast to unsigned char keeps bytes above 127
    // from being sign-extended into the upper bits where char is signed.
    std::uint64_t h = 5381;
    for (; *name != '\0'; ++name) h = (h * 33) ^ static_cast<unsigned char>(*name);
    return h;
}

template <typename T>
struct hash_gen_base {
    // Kept once per type, so hashing an enum value costs an addition instead of a walk over the
    // name.
    inline static std::uint64_t const base_code = hash_gen(typeid(T).name());
};

// The second form is chosen only when == compiles on two const operands; otherwise substitution
// fails quietly and this one stands. The answer is fixed at the first instantiation, so the
// operator must be declared before that.
template <typename T, typename = void>
struct has_equality : std::false_type {};
template <typename T>
struct has_equality<T, std::void_t<decltype(std::declval<T const&>() == std::declval<T const&>())>>
    : std::true_type {};

// Being noreturn, these can end a function that has a result type, as the defaults below do,
// without a dummy return value.
[[noreturn]] void throw_no_integer();
[[noreturn]] void throw_not_hashable();
[[noreturn]] void throw_no_extension(char const* type_name);

// The default holder operations; a kind derives from it and replaces what it
// supports.
template <typename T>
struct default_traits {
    static constexpr char const* script_name = nullptr;

    // Reads the name through kind_traits<T>, because script_name alone would be the null of this
    // base. For bool it gives "tn::boolean"; for int, which sets no name, it gives the
    // implementation's typeid name.
    static char const* type_name() {
        char const* name = kind_traits<T>::script_name;
        return name != nullptr ? name : typeid(T).name();
    }
    // Equality by the type's own operator where it has one, else identity of
    // the holders.
    static bool equal(void const* self, void const* other, T const& a, T const& b) {
        // The branch not taken is discarded, so a type without == still compiles. Two path_info
        // holders with the same name and type are therefore unequal, while one holder equals
        // itself.
        if constexpr (has_equality<T>::value)
            return a == b;
        else
            return self == other;
    }
    static long long to_integer(T const&) { throw_no_integer(); }
    // The text shows the kind and nothing of the value, so all values of a kind that keeps this
    // default print alike.
    static std::string to_string(T const&) {
        std::string text = "[";
        text += cxx_demangle(kind_traits<T>::type_name());
        text += ']';
        return text;
    }
    static std::size_t hash(T const& value) {
        // Adding the type's code keeps equal numbers of different enums apart: the enumerator 2
        // hashes to base_code + 2. Any other type is refused only when a hash is asked for, so it
        // can be held but not hashed as a key.
        if constexpr (std::is_enum_v<T>)
            return hash_gen_base<T>::base_code + static_cast<std::uint64_t>(value);
        else
            throw_not_hashable();
    }
    // The array, list, map and pair kinds replace this; the hash set keeps it, so detaching a set
    // does nothing.
    static void detach(T&) {}
    static std::shared_ptr<tn::name_space> const& ext() { throw_no_extension(kind_traits<T>::type_name()); }
};

// Specializations must be declared before their kind is first used, or this fallback would already
// have been chosen for it.
template <typename T, typename>
struct kind_traits : default_traits<T> {};

using ext_ptr = std::shared_ptr<tn::name_space>;

// Handles to runtime objects: equal when they share the object, hashed by address.
template <typename T>
struct handle_traits : default_traits<std::shared_ptr<T>> {
    // Agrees with the shared_ptr == that the default equality picks, since both look at the stored
    // pointer: equal handles hash alike, two null ones included. Changing the object does not
    // change its hash.
    static std::size_t hash(std::shared_ptr<T> const& p) { return std::hash<T*>()(p.get()); }
};

template <>
struct kind_traits<tn::numeric> : default_traits<tn::numeric> {
    static constexpr char const* script_name = "tn::numeric";
    static long long to_integer(tn::numeric const&);
    static std::string to_string(tn::numeric const&);
    // Must give the same result for numbers that compare equal, or a hash map would miss a key
    // that is there.
    static std::size_t hash(tn::numeric const&);
    static ext_ptr const& ext();
};

// Has no ext of its own, so asking a boolean for its member namespace raises the default's error.
template <>
struct kind_traits<bool> : default_traits<bool> {
    static constexpr char const* script_name = "tn::boolean";
    static long long to_integer(bool v) { return v ? 1 : 0; }
    static std::string to_string(bool v) { return v ? "true" : "false"; }
    static std::size_t hash(bool v) { return v ? 1 : 0; }
};

template <>
struct kind_traits<char> : default_traits<char> {
    static constexpr char const* script_name = "tn::char";
    // Going through signed char gives the same number whether plain char is signed or not: the
    // byte 0xE9 becomes -23. The hash widens in the same way.
    static long long to_integer(char c) { return static_cast<signed char>(c); }
    static std::string to_string(char c) { return std::string(1, c); }
    static std::size_t hash(char c) { return static_cast<std::size_t>(static_cast<long long>(static_cast<signed char>(c))); }
    static ext_ptr const& ext();
};

template <>
struct kind_traits<std::string> : default_traits<std::string> {
    static constexpr char const* script_name = "tn::string";
    static long long to_integer(std::string const&);
    static std::string to_string(std::string const& s) { return s; }
    static std::size_t hash(std::string const& s) { return std::hash<std::string>()(s); }
    static ext_ptr const& ext();
};

template <>
struct kind_traits<tn::pointer> : default_traits<tn::pointer> {
    static constexpr char const* script_name = "tn::pointer";
    // Equality is replaced but hash is not, so a pointer is refused where a hash is needed.
    static bool equal(void const*, void const*, tn::pointer const&, tn::pointer const&);
    static std::string to_string(tn::pointer const&);
};

// Like the list, map, set and pair below, it replaces equality and text but not hash: none of
// these containers can be hashed as a key.
template <>
struct kind_traits<array_type> : default_traits<array_type> {
    static constexpr char const* script_name = "tn::array";
    static bool equal(void const*, void const*, array_type const&, array_type const&);
    static std::string to_string(array_type const&);
    static void detach(array_type&);
    static ext_ptr const& ext();
};

template <>
struct kind_traits<list_type> : default_traits<list_type> {
    static constexpr char const* script_name = "tn::list";
    static bool equal(void const*, void const*, list_type const&, list_type const&);
    static std::string to_string(list_type const&);
    static void detach(list_type&);
    static ext_ptr const& ext();
};

template <>
struct kind_traits<hash_map_type> : default_traits<hash_map_type> {
    static constexpr char const* script_name = "tn::hash_map";
    static bool equal(void const*, void const*, hash_map_type const&, hash_map_type const&);
    static std::string to_string(hash_map_type const&);
    static void detach(hash_map_type&);
    static ext_ptr const& ext();
};

template <>
struct kind_traits<hash_set_type> : default_traits<hash_set_type> {
    static constexpr char const* script_name = "tn::hash_set";
    static bool equal(void const*, void const*, hash_set_type const&, hash_set_type const&);
    static std::string to_string(hash_set_type const&);
    static ext_ptr const& ext();
};

template <>
struct kind_traits<pair_type> : default_traits<pair_type> {
    static constexpr char const* script_name = "tn::pair";
    static bool equal(void const*, void const*, pair_type const&, pair_type const&);
    static std::string to_string(pair_type const&);
    static void detach(pair_type&);
    static ext_ptr const& ext();
};

template <>
struct kind_traits<tn::range_type> : default_traits<tn::range_type> {
    static constexpr char const* script_name = "tn::range";
    // Identity even if range_type has an == of its own, which the default would have picked: two
    // ranges in separate holders are unequal.
    static bool equal(void const* self, void const* other, tn::range_type const&, tn::range_type const&) {
        return self == other;
    }
    static std::string to_string(tn::range_type const&);
};

template <>
struct kind_traits<tn::callable> : default_traits<tn::callable> {
    static constexpr char const* script_name = "tn::function";
};

template <>
struct kind_traits<tn::type_t> : default_traits<tn::type_t> {
    static constexpr char const* script_name = "tn::type";
};

// Equality and hash are replaced together and have to agree. With no script name, type_name falls
// back to typeid.
template <>
struct kind_traits<tn::type_id> : default_traits<tn::type_id> {
    static bool equal(void const*, void const*, tn::type_id const&, tn::type_id const&);
    static std::string to_string(tn::type_id const&);
    static std::size_t hash(tn::type_id const&);
};

template <>
struct kind_traits<tn::lang_error> : default_traits<tn::lang_error> {
    static constexpr char const* script_name = "tn::exception";
    static ext_ptr const& ext();
};

template <>
struct kind_traits<std::shared_ptr<tn::name_space>> : handle_traits<tn::name_space> {
    static constexpr char const* script_name = "tn::namespace";
};

template <>
struct kind_traits<std::shared_ptr<tn::context_type>> : handle_traits<tn::context_type> {
    static constexpr char const* script_name = "tn::context";
    static ext_ptr const& ext();
};

template <>
struct kind_traits<std::shared_ptr<tn::fiber_type>> : handle_traits<tn::fiber_type> {
    static constexpr char const* script_name = "tn::fiber";
    static ext_ptr const& ext();
};

template <>
struct kind_traits<std::shared_ptr<std::istream>> : handle_traits<std::istream> {
    static constexpr char const* script_name = "tn::istream";
    static ext_ptr const& ext();
};

template <>
struct kind_traits<std::shared_ptr<std::ostream>> : handle_traits<std::ostream> {
    static constexpr char const* script_name = "tn::ostream";
    static ext_ptr const& ext();
};

// A kind follows the exact held type: this handle is not of the istream or ostream kind, although
// a stringstream derives from both.
template <>
struct kind_traits<std::shared_ptr<std::stringstream>> : handle_traits<std::stringstream> {
    static constexpr char const* script_name = "tn::char_buff";
    static std::string to_string(std::shared_ptr<std::stringstream> const&);
    static ext_ptr const& ext();
};

// Equality comes from the iterator's own ==, which compares container and index without checking
// validity, so comparing an outdated iterator raises nothing.
template <>
struct kind_traits<array_iterator> : default_traits<array_iterator> {
    static constexpr char const* script_name = "tn::array::iterator";
    static ext_ptr const& ext();
};

template <>
struct kind_traits<list_iterator> : default_traits<list_iterator> {
    static constexpr char const* script_name = "tn::list::iterator";
    static ext_ptr const& ext();
};

// std::tm has no ==, so two holders with the same date and time are unequal.
template <>
struct kind_traits<std::tm> : default_traits<std::tm> {
    static constexpr char const* script_name = "tn::time_type";
    static std::string to_string(std::tm const&);
    static ext_ptr const& ext();
};

template <>
struct kind_traits<path_tn_ext::path_info> : default_traits<path_tn_ext::path_info> {
    static constexpr char const* script_name = "tn::system::path_info";
    static ext_ptr const& ext();
};

// Plain native integers that library functions hand out as they are.
template <>
struct kind_traits<int> : default_traits<int> {
    static long long to_integer(int v) { return v; }
    static std::string to_string(int v) { return std::to_string(v); }
    static std::size_t hash(int v) { return static_cast<std::size_t>(static_cast<long long>(v)); }
};

template <>
struct kind_traits<unsigned long> : default_traits<unsigned long> {
    // Values above the long long range come out negative, so the largest 64-bit one gives -1; the
    // text and the hash keep the unsigned value.
    static long long to_integer(unsigned long v) { return static_cast<long long>(v); }
    static std::string to_string(unsigned long v) { return std::to_string(v); }
    static std::size_t hash(unsigned long v) { return v; }
};

// The name goes with the C++ type: every unsigned int put in a value shows as an open mode,
// whatever it counts.
template <>
struct kind_traits<unsigned int> : default_traits<unsigned int> {
    static constexpr char const* script_name = "tn::iostream::openmode";
    static long long to_integer(unsigned int v) { return v; }
    static std::string to_string(unsigned int v) { return std::to_string(v); }
    static std::size_t hash(unsigned int v) { return v; }
};

template <>
struct kind_traits<std::ios_base::seekdir> : default_traits<std::ios_base::seekdir> {
    static constexpr char const* script_name = "tn::iostream::seekdir";
    static long long to_integer(std::ios_base::seekdir v) { return static_cast<int>(v); }
    static std::string to_string(std::ios_base::seekdir v) { return std::to_string(static_cast<int>(v)); }
};
}  // namespace tn_impl

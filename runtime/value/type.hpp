#pragma once
// Type values and type identities. A type identity names a native type and,
// for a script structure type, the structure's number.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "value/any.hpp"
#include "value/phmap.hpp"

namespace tn {
class name_space;
class var_id;

class type_id {
public:
    // Ancestor structure id -> every structure id deriving from it, directly or
    // through intermediate parents. Filled by the structure builder, emptied
    // whenever a compiler is created.
    static phmap::flat_hash_map<std::size_t, phmap::flat_hash_set<std::size_t>> inherit_map;

    explicit type_id(std::type_index const& native, std::size_t structure = 0) noexcept
        : type_idx(native), struct_id(structure) {}

    // The identity rule: a structure identity matches the same structure id;
    // otherwise the native types decide. Only this side's structure id counts.
    bool compare(type_id const& other) const noexcept;
    // Whether this type is the other or derives from it.
    bool is_a(type_id const& other) const;

    std::type_index const& native_type() const noexcept { return type_idx; }
    std::size_t structure_id() const noexcept { return struct_id; }

    // The demangled native name, with "_" and the structure id for a structure type.
    std::string to_string() const;

private:
    std::type_index type_idx;
    std::size_t struct_id;
};

bool is_a(type_id const& a, type_id const& b);

class type_t {
public:
    using constructor_type = std::function<tn_impl::any()>;

    type_t(constructor_type const& ctor, std::type_index const& native) : constructor(ctor), id(native) {}
    type_t(constructor_type const& ctor, std::type_index const& native, std::shared_ptr<name_space> const& ext)
        : constructor(ctor), extension(ext), id(native) {}
    // A script structure type: its builder and its identity.
    type_t(constructor_type const& ctor, type_id const& identity) : constructor(ctor), id(identity) {}

    // The slot of a member of the type's member namespace, through the
    // reference's cache; a type without one raises "Type doesn't have
    // extension field.". Defined with member access (interpreter/access.cpp).
    tn_impl::any& get_var(var_id const& id) const;

    constructor_type constructor;
    std::shared_ptr<name_space> extension;
    type_id id;
};
}  // namespace tn

#pragma once
// An instance of a script structure type: a named, typed set of members in
// a storage of its own. Five member names mean something to the runtime:
// "initialize" runs after construction, "duplicate" after a copy,
// "finalize" before destruction, "equal" decides equality and "to_string"
// gives the text form. A derived instance holds its parent instance as the
// member "parent" and shares the inherited members' values with it.
//
// A view is a second structure object over the members of an instance, made
// only to pass the instance to its own special members: it never finalizes
// and never consults "equal".
#include <memory>
#include <string>

#include "value/any.hpp"
#include "value/domain.hpp"
#include "value/type.hpp"

namespace tn {
class structure {
public:
    // A new instance whose members are a copy of the given storage (the
    // values are shared); runs "initialize" with a view of it.
    structure(type_id const& id, std::string name, domain_type const& members);
    // A view of the instance (what making a value from a structure pointer
    // gives); runs nothing.
    explicit structure(structure const* instance);
    // A copy of an instance: the parent is copied first (its "duplicate"
    // runs first), inherited members follow the copied parent, the others
    // are copied; then "duplicate" runs with views of the copy and the
    // original.
    structure(structure const& other);
    structure& operator=(structure const&) = delete;
    // Runs "finalize" for an instance (not a view), unless a quiet_release
    // is active. An error it raises is written to standard error and dropped.
    ~structure();

    // Different structure types are never equal; otherwise "equal" decides
    // when this is an instance that has it, else every member except
    // "parent" must compare equal.
    bool operator==(structure const& other) const;

    // The result of "to_string" when it is a function, else
    // "[tn::structure_<name>]".
    std::string to_string() const;

    // The slot of a member through the reference's cache; a missing member
    // raises "Struct \"<name>\" have no member called \"<member>\".".
    tn_impl::any& get_var(var_id const& id);

    std::string const& name() const noexcept { return mName; }
    domain_type& members() const noexcept { return *mMembers; }
    type_id const& get_type_id() const noexcept { return mTypeId; }
    bool is_view() const noexcept { return mIsView; }

private:
    // The member's value when the members have the name, else null.
    tn_impl::any const* find_member(std::string const& name) const;
    tn_impl::any view() const;

    bool mIsView = false;
    std::string mName;
    std::shared_ptr<domain_type> mMembers;
    type_id mTypeId;
};
}  // namespace tn

namespace tn_impl {
template <>
struct kind_traits<tn::structure> : default_traits<tn::structure> {
    static constexpr char const* script_name = "tn::structure";
    static bool equal(void const*, void const*, tn::structure const& a, tn::structure const& b) { return a == b; }
    static std::string to_string(tn::structure const& value) { return value.to_string(); }
};
}  // namespace tn_impl

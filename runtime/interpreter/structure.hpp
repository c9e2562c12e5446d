#pragma once
// An instance of a script structure type: a named, typed set of members in
// a storage of its own. Only what member access and typeid need is here;
// the structure runtime completes it (the special members "initialize",
// "duplicate", "finalize", "equal" and "to_string", and the parent link).
#include <memory>
#include <string>

#include "value/any.hpp"
#include "value/domain.hpp"
#include "value/type.hpp"

namespace tn {
class structure {
public:
    // A new instance whose members are a copy of the given storage (the
    // values are shared).
    structure(type_id const& id, std::string name, domain_type const& members)
        : mName(std::move(name)), mMembers(std::make_shared<domain_type>(members)), mTypeId(id) {}
    // An independent copy: every member is copied.
    structure(structure const& other)
        : mName(other.mName), mMembers(std::make_shared<domain_type>()), mTypeId(other.mTypeId) {
        domain_type const& source = *other.mMembers;
        for (auto const& [member, slot] : source) mMembers->add_var(member, copy(source.get_slot(slot)));
    }
    structure& operator=(structure const&) = delete;

    // The slot of a member through the reference's cache; a missing member
    // raises "Struct \"<name>\" have no member called \"<member>\".".
    tn_impl::any& get_var(var_id const& id);

    std::string const& name() const noexcept { return mName; }
    domain_type& members() const noexcept { return *mMembers; }
    type_id const& get_type_id() const noexcept { return mTypeId; }
    bool is_view() const noexcept { return mIsView; }

private:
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
    static bool equal(void const* self, void const* other, tn::structure const&, tn::structure const&) {
        return self == other;
    }
    static std::string to_string(tn::structure const& value) { return "[tn::structure_" + value.name() + "]"; }
};
}  // namespace tn_impl

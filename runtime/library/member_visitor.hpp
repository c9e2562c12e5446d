#pragma once
// The member visitor: a value that reads and writes through two function
// objects. tn::make_member_visitor makes the reader of one data member of a
// native structure, to be registered as a property.
#include <functional>
#include <utility>

#include "library/library_ext.hpp"
#include "value/any.hpp"

namespace tn_impl {
class member_visitor {
public:
    using getter_type = std::function<any()>;
    using setter_type = std::function<void(any const&)>;

    member_visitor(getter_type getter, setter_type setter)
        : mGetter(std::move(getter)), mSetter(std::move(setter)) {}

    // An empty function object raises std::bad_function_call.
    any get() const { return mGetter(); }
    void set(any const& value) const { mSetter(value); }

private:
    getter_type mGetter;
    setter_type mSetter;
};

template <>
struct kind_traits<member_visitor> : default_traits<member_visitor> {
    static ext_ptr const& ext() { return member_visitor_ext; }
};

namespace member_visitor_tn_ext {
void init();
}
}  // namespace tn_impl

namespace tn {
// Reads the data member of a structure given by const reference; a value
// member comes back as the member's own value (a new reference), not a copy.
template <typename S, typename M>
auto make_member_visitor(M S::*member) {
    return [member](S const& object) -> M { return object.*member; };
}
}  // namespace tn

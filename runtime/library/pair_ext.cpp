// Members of pairs: four fields, read as properties.
#include "library/containers.hpp"
#include "library/extensions.hpp"
#include "library/member_visitor.hpp"
#include "value/ext.hpp"

namespace tn_impl::pair_tn_ext {
// Each pair of names reads one data member: "first" and "key" share one, "second" and "value" the
// other. The reader takes the pair by const reference, so these properties do not assign to its
// fields.
void init() {
    using kind = tn::callable::types;
    add_native(pair_ext, "first", tn::make_member_visitor(&pair_type::first), kind::property);
    add_native(pair_ext, "key", tn::make_member_visitor(&pair_type::first), kind::property);
    add_native(pair_ext, "second", tn::make_member_visitor(&pair_type::second), kind::property);
    add_native(pair_ext, "value", tn::make_member_visitor(&pair_type::second), kind::property);
}
}  // namespace tn_impl::pair_tn_ext

/*
 * Registers the visitor's reader and writer as native members, so that scripts can reach the two
 * stored function objects.
 */
#include "library/member_visitor.hpp"

#include "library/extensions.hpp"

namespace tn_impl::member_visitor_tn_ext {
void init() {
    using kind = tn::callable::types;
    add_native(member_visitor_ext, "get", &member_visitor::get, kind::request_fold);
    add_native(member_visitor_ext, "set", &member_visitor::set, kind::request_fold);
}
}  // namespace tn_impl::member_visitor_tn_ext

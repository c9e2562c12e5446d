#pragma once
// Expression trees as script values (the runtime library's expression
// builder hands them to scripts). A value holding a tree duplicates it with
// the tree's copy constructor, which copies every node from the root and
// shares the tokens, and frees its nodes with the tree's destructor; the
// tokens stay, they belong to token_base::gc.
//
// Every file that makes or reads such a value must see this specialisation
// before the holder is instantiated; compiler/token.hpp includes this header,
// so including the token header is enough.
#include "compiler/tree.hpp"
#include "value/any.hpp"

namespace tn {
class token_base;
}

namespace tn_impl {
template <>
struct kind_traits<tn::tree_type<tn::token_base*>> : default_traits<tn::tree_type<tn::token_base*>> {
    static constexpr char const* script_name = "tn::expression";
    // Two expression values are equal only when they are the same value.
    static bool equal(void const* self, void const* other, tn::tree_type<tn::token_base*> const&,
                      tn::tree_type<tn::token_base*> const&) {
        return self == other;
    }
};
}  // namespace tn_impl

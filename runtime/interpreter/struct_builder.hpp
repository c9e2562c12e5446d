#pragma once
// The constructor function of a script structure type. Only what the scope
// manager needs is here; the interpreter completes it.
#include "value/any.hpp"
#include "value/type.hpp"

namespace tn {
class struct_builder {
public:
    explicit struct_builder(type_id const& id) : mTypeId(id) {}

    // Builds a new instance of the structure.
    tn_impl::any operator()() { return {}; }

    type_id mTypeId;
};
}  // namespace tn

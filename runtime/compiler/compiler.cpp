/*
 * Resets the process-wide structure tables for a new compiler and fills its constant pool. Values
 * enter the pool one at a time while compiling, and make_pool_constant later acts on the whole
 * pool at once.
 */
#include "compiler/compiler.hpp"

#include "interpreter/struct_builder.hpp"
#include "value/deep_constant.hpp"
#include "value/type.hpp"

namespace tn {
compiler_type::compiler_type(std::shared_ptr<context_type> context) : context(std::move(context)) {
    for (auto& [ancestor, descendants] : type_id::inherit_map) descendants.clear();
    type_id::inherit_map.clear();
    struct_builder::mParentMap.clear();
    struct_builder::mCount = 0;
}

void compiler_type::add_to_pool(tn_impl::any const& value) {
    // An unusable value is pooled as an empty entry and gets no protection. A value with a nonzero
    // protect level adds no entry.
    if (!value.usable()) {
        constant_pool.emplace_back();
    } else if (value.protect_level() == 0) {
        constant_pool.push_back(value);
        tn_impl::any& pooled = constant_pool.back();
        pooled.protect();
        pooled.mark_as_rvalue(false);
    }
}

void compiler_type::make_pool_constant() { tn_impl::make_deeply_constant(constant_pool); }

token_value* compiler_type::new_value(tn_impl::any const& value) {
    add_to_pool(value);
    return new token_value(value);
}
}  // namespace tn

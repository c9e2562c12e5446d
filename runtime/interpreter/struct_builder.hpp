#pragma once
// The constructor function of one script structure type, held by the type
// value that a structure definition binds. Calling it builds an instance:
// the parent instance first (its members become the new instance's, and it
// is bound as "parent"), then the body's definitions, then "initialize".
//
// The definition (context, name, parent expression, body) never changes, so
// copies of a builder share it, and a build in progress keeps it even when
// the script drops the type value meanwhile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "compiler/token.hpp"
#include "interpreter/statement_base.hpp"
#include "value/any.hpp"
#include "value/phmap.hpp"
#include "value/type.hpp"

namespace tn {
class context_type;

class struct_builder {
public:
    // Each derived structure type's direct parent, by structure id.
    static phmap::flat_hash_map<std::size_t, std::size_t> mParentMap;
    // The last structure id given out; ids start at 1.
    static std::uint64_t mCount;

    // The parent tree is empty when the structure extends nothing.
    explicit struct_builder(type_id const& id, std::shared_ptr<context_type> context = nullptr,
                            std::string name = {}, expression_tree parent = {}, statement_list body = {});

    // Records the inheritance of a structure with a parent in the type
    // tables: "Target is not a type." for a parent that is no type value,
    // "Can not inherit itself." for the type itself or a type that derives
    // from it, "Target is not a struct." for a built-in type. A refusal
    // leaves the tables as they were.
    void do_inherit();

    // Builds one instance.
    tn_impl::any operator()();

    type_id mTypeId;

private:
    struct definition {
        std::shared_ptr<context_type> context;
        std::string name;
        expression_tree parent;
        statement_list body;
    };

    std::shared_ptr<definition const> mDefinition;
};
}  // namespace tn

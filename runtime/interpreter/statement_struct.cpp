/*
 * Construction gives a structure type its id and its builder; each run then records the
 * inheritance and binds the builder under the name.
 */
#include "interpreter/statement_struct.hpp"

#include <ostream>
#include <typeindex>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "interpreter/structure.hpp"

namespace tn {
namespace {
// The increment comes first, so ids start at 1 and 0 can mark a type that is no structure.
type_id next_structure_type() { return type_id(std::type_index(typeid(structure)), ++struct_builder::mCount); }
}  // namespace

statement_struct::statement_struct(std::string name, expression_tree parent, statement_list body,
                                   std::shared_ptr<context_type> context, token_base const* token)
    : statement_base(context, token),
      mName(std::move(name)),
      mBuilder(next_structure_type(), std::move(context), mName, parent, body),
      mParent(std::move(parent)),
      mBody(std::move(body)) {}

void statement_struct::run_impl() {
    debugger_step();
    // Inheritance comes first: when the parent is refused, the error leaves before the name is
    // bound.
    mBuilder.do_inherit();
    instance().storage.add_struct(mName, mBuilder);
}

void statement_struct::dump(std::ostream& out) const {
    out << "< BeginStruct: ID = \"" << mName << "\"";
    if (!mParent.empty()) dump_tree_line(out, ", Parent = ", mParent, "");
    out << " >\n";
    dump_body(out, mBody);
    out << "< EndStruct >\n";
}
}  // namespace tn

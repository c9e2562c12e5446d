/*
 * Runs and dumps the one-line statements. Those with a tree pass it to the runtime instance, and
 * var and constant lines share parse_define_var, told apart by its two flags. An import has no
 * tree: it follows each binding's member path from the namespace it holds and binds the value at
 * the end.
 */
#include "interpreter/statement_expression.hpp"

#include <iostream>
#include <memory>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"

namespace tn {
void statement_expression::run_impl() {
    debugger_step();
    instance().parse_unused(mTree.root());
}

void statement_expression::repl_run_impl() {
    // Uses parse_expr where run_impl uses parse_unused, because the value is needed for printing.
    tn_impl::any const value = instance().parse_expr(mTree.root(), false);
    std::cout << "Result: " << value.to_string() << std::endl;
}

void statement_expression::dump(std::ostream& out) const { dump_tree_line(out, "< Expression: ", mTree, " >\n"); }

void statement_import::run_impl() {
    domain_manager& storage = instance().storage;
    for (binding const& each : mBindings) {
        // With no members the loop is skipped and the namespace itself is bound. With members "a",
        // "b", the first pass moves value to a, and the second checks that a is a namespace before
        // moving to b. The check precedes each step, so the last value may be of any type.
        tn_impl::any const* value = &each.space;
        for (std::string const& member : each.members) {
            if (value->type() != typeid(std::shared_ptr<name_space>))
                throw runtime_error("Access non-namespace object.");
            value = &value->const_val<std::shared_ptr<name_space>>()->get_domain().get_var(member);
        }
        // Held apart from its slot: rebinding the name may run script code.
        tn_impl::any const found = *value;
        storage.add_var_no_return(each.name, found, true);
    }
}

void statement_import::dump(std::ostream& out) const {
    for (binding const& each : mBindings) out << "< Import: Name = \"" << each.name << "\" >\n";
}

void statement_involve::run_impl() {
    debugger_step();
    instance().parse_using(mTree.root(), mOverride);
}

void statement_involve::dump(std::ostream& out) const { dump_tree_line(out, "< Using: ", mTree, " >\n"); }

void statement_var::run_impl() {
    debugger_step();
    instance().parse_define_var(mTree.root(), false, mLink);
}

void statement_var::dump(std::ostream& out) const {
    dump_tree_line(out, "< Var: ", mTree, mLink ? ", type = link >\n" : " >\n");
}

void statement_constant::run_impl() {
    debugger_step();
    instance().parse_define_var(mTree.root(), true, false);
}

void statement_constant::dump(std::ostream& out) const { dump_tree_line(out, "< Constant: ", mTree, " >\n"); }
}  // namespace tn

/*
 * Keeps the breakpoints in one list, beside a map from function names to the id of the entry that
 * answers for each name. Line breakpoints are matched by comparing numbers and drive the step hook
 * through their count, while function breakpoints work through a flag on the function itself. A
 * named entry starts as text, takes the function as its target in resolve_function and turns back
 * into text in reset, so the map has to outlive the run.
 */
#include "breakpoints.hpp"

#include <iostream>

#include "debugger_state.hpp"
#include "interpreter/function.hpp"
#include "interpreter/statement_base.hpp"
#include "source_line.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"

namespace {
using tn_impl::any;

// Entries hold only values that add_function or resolve_function checked.
tn::function& function_of(any const& value) { return *tn::script_function_of(value); }

// The line a listing shows for a function: its definition's source line.
std::size_t definition_line(tn::function const& function) {
    tn::statement_base const* statement = function.declaration;
    if (statement == nullptr) return 0;
    auto const located = tn_dbg::locate(*statement);
    // The statement's own number stands in when the source line cannot be located.
    return located ? located->line : statement->get_line_num();
}
}  // namespace

std::size_t breakpoint_recorder::m_id = 0;
breakpoint_recorder breakpoints;

std::size_t breakpoint_recorder::add_line(unsigned long line) {
    // The count must be raised before the refresh, which reads it through has_any_line to decide
    // whether the hook is wanted.
    mEntries.push_front(entry{++m_id, breakpoint_target(line)});
    ++mLineCount;
    tn_dbg::refresh_step_hook();
    return m_id;
}

std::size_t breakpoint_recorder::add_pending(std::string const& name) {
    mEntries.push_front(entry{++m_id, breakpoint_target(name)});
    // try_emplace leaves a known name alone: with `f` added as 4 and again as 5, the map still
    // says 4, so resolve_function binds entry 4.
    mNames.try_emplace(name, name_state{m_id, true});
    return m_id;
}

std::size_t breakpoint_recorder::add_function(any value) {
    // A bound method is reduced to its callable first, so the checks below and the stored target
    // deal with the function alone.
    if (value.type() == typeid(tn::object_method)) value = any(value.const_val<tn::object_method>().callable);
    if (value.type() != typeid(tn::callable))
        throw tn::runtime_error("Debugger just can break at specific line or function.");
    tn::function* function = tn::script_function_of(value);
    if (function == nullptr) throw tn::runtime_error("Debugger can not break at TNI function.");
    function->breakpoint = true;
    // The definition line is taken now, while the declaration can still be read; list prints the
    // stored number later.
    mEntries.push_front(entry{++m_id, breakpoint_target(value), definition_line(*function)});
    return m_id;
}

bool breakpoint_recorder::has_line(unsigned long line) const {
    // The type is tested before get, which raises for a target of another kind.
    for (entry const& at : mEntries)
        if (at.target.holds<unsigned long>() && at.target.get<unsigned long>() == line) return true;
    return false;
}

void breakpoint_recorder::list() const {
    std::cout << "ID\tBreakpoint\n\n";
    for (entry const& at : mEntries) {
        std::cout << at.id << '\t';
        if (at.target.holds<unsigned long>())
            std::cout << "line " << at.target.get<unsigned long>();
        else if (at.target.holds<std::string>())
            std::cout << '"' << at.target.get<std::string>() << "\"(pending)";
        else
            std::cout << "line " << at.line << ", " << function_of(at.target.get<any>()).display_name();
        std::cout << '\n';
    }
}

void breakpoint_recorder::remove(std::size_t id) {
    mEntries.remove_if([this, id](entry const& at) {
        if (at.id != id) return false;
        if (at.target.holds<unsigned long>())
            --mLineCount;
        else if (at.target.holds<any>())
            function_of(at.target.get<any>()).breakpoint = false;
        else if (at.target.holds<std::string>())
            mNames.erase(at.target.get<std::string>());
        return true;
    });
    // A resolved entry no longer holds its name as text, so the name is found by id. Without this,
    // a later definition of that name would be flagged again.
    for (auto at = mNames.begin(); at != mNames.end(); ++at) {
        if (at->second.id == id) {
            mNames.erase(at);
            break;
        }
    }
    tn_dbg::refresh_step_hook();
}

void breakpoint_recorder::resolve_function(std::string const& name, any const& value) {
    auto const found = mNames.find(name);
    if (found == mNames.end()) return;
    tn::function* function = tn::script_function_of(value);
    if (function == nullptr) return;
    // The flag is set before the pending test, so a name defined again during the run marks the
    // new function too, although the entry keeps its first one.
    function->breakpoint = true;
    if (!found->second.pending) return;
    if (entry* target = find(found->second.id)) {
        target->target.replace(value);
        target->line = definition_line(*function);
        found->second.pending = false;
    }
}

void breakpoint_recorder::reset() {
    for (auto& [name, state] : mNames) {
        state.pending = true;
        // Putting the name back also destroys the function value the entry held from the run.
        if (entry* target = find(state.id)) target->target.replace(name);
    }
}

breakpoint_recorder::entry* breakpoint_recorder::find(std::size_t id) {
    for (entry& at : mEntries)
        if (at.id == id) return &at;
    return nullptr;
}

void reset_status() {
    // Going through set_stepping refreshes the hook as well; it stays wanted if line breakpoints
    // remain.
    tn_dbg::set_stepping(false);
    tn_dbg::current_level = 0;
    tn_dbg::step_into_function = false;
    breakpoints.reset();
}

// Structure instances: construction with "initialize", copies with
// "duplicate", "finalize" on destruction, equality and the text form.
#include "interpreter/structure.hpp"

#include <exception>
#include <iostream>

#include "binding/invoke.hpp"
#include "instance/quiet_release.hpp"
#include "instance/run_end.hpp"
#include "interpreter/operands.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"
#include "value/held_back.hpp"
#include "value/release.hpp"
#include "value/stack_guard.hpp"

namespace tn {
using tn_impl::any;
using tn_impl::held;

namespace {
std::string const parent_name = "parent";

// A destructor lets nothing escape: what "finalize" raised goes to standard
// error and is dropped, except what ends the run (instance/run_end.hpp).
void report_finalize_error(char const* text) {
    std::string_view const message(text);
    std::cerr << message;
    if (message.empty() || message.back() != '\n') std::cerr << '\n';
    std::cerr.flush();
}
}  // namespace

structure::structure(type_id const& id, std::string name, domain_type const& members)
    : mName(std::move(name)), mMembers(std::make_shared<domain_type>(members)), mTypeId(id) {
    if (any const* initialize = find_member("initialize")) invoke(any(*initialize), view());
}

structure::structure(structure const* instance)
    : mIsView(true), mName(instance->mName), mMembers(instance->mMembers), mTypeId(instance->mTypeId) {}

structure::structure(structure const& other)
    : mName(other.mName), mMembers(std::make_shared<domain_type>()), mTypeId(other.mTypeId) {
    tn_impl::check_native_stack();
    domain_type const& source = *other.mMembers;
    domain_type& target = *mMembers;
    if (any const* old_parent = other.find_member(parent_name)) {
        any parent = copy(*old_parent);
        parent.protect();
        target.add_var(parent_name, parent);
        structure const* copied = held<structure>(parent);
        structure const* original = held<structure>(*old_parent);
        if (copied != nullptr && original != nullptr) {
            // Copies below run script code (duplicate), which may change
            // any storage: each value is held while it is copied.
            for (auto const& [name, inherited] : copied->members().entries()) {
                // The copied parent's own "parent" is the grandparent, not ours.
                if (name == parent_name || !source.exist(name)) continue;
                any const value = source.get_var(name);
                any const* before = original->find_member(name);
                bool const shared = before != nullptr && before->get_proxy() == value.get_proxy();
                target.add_var(name, shared ? inherited : copy(value));
            }
        }
    }
    for (auto const& [name, value] : source.entries()) {
        if (!target.exist(name)) target.add_var(name, copy(value));
    }
    if (any const* duplicate = find_member("duplicate")) invoke(any(*duplicate), view(), other.view());
}

structure::~structure() {
    if (mIsView || quiet_release::active()) return;
    any const* finalize = find_member("finalize");
    if (finalize == nullptr) return;
    // What finalize drops goes as it drops it; the members go after it.
    tn_impl::finalizer_release const own_values;
    tn_impl::finalizer_scope const running;
    try {
        invoke_in_place(any(*finalize), view());
    } catch (std::exception const& error) {
        // An exit or an interrupt is no failure: it ends the run as soon as
        // something can.
        if (ends_run(error.what()))
            defer_run_end(std::current_exception());
        else
            report_finalize_error(error.what());
    } catch (lang_error const& error) {
        report_finalize_error((std::string("Uncaught exception: ") + error.what()).c_str());
    } catch (...) {
        report_finalize_error("Unknown exception.");
    }
}

bool structure::operator==(structure const& other) const {
    if (this != &other && mTypeId.structure_id() != other.mTypeId.structure_id()) return false;
    if (!mIsView) {
        if (any const* equal = find_member("equal")) return invoke(any(*equal), view(), other.view()).const_val<bool>();
    }
    // A structure that holds itself must not compare for ever.
    tn_impl::check_native_stack();
    for (auto const& [name, mine] : mMembers->entries()) {
        if (name == parent_name) continue;
        any const theirs = other.mMembers->get_var(name);
        if (mine.usable() != theirs.usable()) return false;
        if (mine.usable() && !mine.compare(theirs)) return false;
    }
    return true;
}

std::string structure::to_string() const {
    any const* member = find_member("to_string");
    if (member == nullptr || held<callable>(*member) == nullptr) return "[tn::structure_" + mName + "]";
    any const text = invoke(any(*member), view());
    return text.usable() ? text.to_string() : "Null";
}

any const* structure::find_member(std::string const& name) const {
    return mMembers->exist(name) ? &mMembers->get_var(name) : nullptr;
}

any structure::view() const { return any::make<structure>(this); }
}  // namespace tn

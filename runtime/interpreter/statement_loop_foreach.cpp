// foreach: one walker per iterable kind. The body may change the container
// it walks, even replace it by assigning to its variable, so a walker never
// reads the container's storage between passes: it walks a snapshot taken at
// entry (the element handles, which keep the elements alive and shared, so a
// write through the loop variable still reaches the container).
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_loop.hpp"
#include "interpreter/statement_loop_frame.hpp"
#include "value/error.hpp"
#include "value/range.hpp"

namespace tn {
namespace {
// Runs the loop over what `walk` yields: `walk` calls its argument with each
// element's value to bind, in order, and stops when it returns false.
template <typename Walk>
void run_foreach(context_type const& context, var_id const& name, statement_list const& body, Walk&& walk) {
    runtime_type& runtime = *context.instance;
    enter_loop(runtime);
    scope_guard scope(context);
    walk([&](tn_impl::any const& element) {
        poll_interrupt();
        runtime.storage.add_var_no_return(name, element);
        if (!run_pass(body, runtime)) return false;
        end_pass(runtime);
        return true;
    });
}

// Lists, arrays and hash sets: each element's own value, walked over a
// snapshot of the handles.
template <typename Container>
void walk_elements(std::shared_ptr<context_type> const& context, var_id const& name, tn_impl::any const& target,
                   statement_list const& body) {
    Container const& container = target.const_val<Container>();
    if (container.empty()) return;
    std::vector<tn_impl::any> const elements(container.begin(), container.end());
    run_foreach(*context, name, body, [&elements](auto&& pass) {
        for (tn_impl::any const& element : elements)
            if (!pass(element)) return;
    });
}
}  // namespace

// One instance per iterable kind: the held type and what the loop variable
// is bound to on each pass.
template <typename Container, typename Element>
void foreach_helper(std::shared_ptr<context_type> const& context, var_id const& name, tn_impl::any const& target,
                    statement_list const& body);

// Each character, as a new char value.
template <>
void foreach_helper<std::string, char>(std::shared_ptr<context_type> const& context, var_id const& name,
                                       tn_impl::any const& target, statement_list const& body) {
    std::string const& original = target.const_val<std::string>();
    if (original.empty()) return;
    std::string const text = original;
    run_foreach(*context, name, body, [&text](auto&& pass) {
        for (char c : text)
            if (!pass(tn_impl::any(c))) return;
    });
}

template <>
void foreach_helper<tn_impl::list_type, tn_impl::any>(std::shared_ptr<context_type> const& context,
                                                      var_id const& name, tn_impl::any const& target,
                                                      statement_list const& body) {
    walk_elements<tn_impl::list_type>(context, name, target, body);
}

template <>
void foreach_helper<tn_impl::array_type, tn_impl::any>(std::shared_ptr<context_type> const& context,
                                                       var_id const& name, tn_impl::any const& target,
                                                       statement_list const& body) {
    walk_elements<tn_impl::array_type>(context, name, target, body);
}

template <>
void foreach_helper<tn_impl::hash_set_type, tn_impl::any>(std::shared_ptr<context_type> const& context,
                                                          var_id const& name, tn_impl::any const& target,
                                                          statement_list const& body) {
    walk_elements<tn_impl::hash_set_type>(context, name, target, body);
}

// Each entry as a new pair that shares the entry's key and value.
template <>
void foreach_helper<tn_impl::hash_map_type, tn_impl::pair_type>(std::shared_ptr<context_type> const& context,
                                                                var_id const& name, tn_impl::any const& target,
                                                                statement_list const& body) {
    tn_impl::hash_map_type const& map = target.const_val<tn_impl::hash_map_type>();
    if (map.empty()) return;
    std::vector<tn_impl::pair_type> const entries(map.begin(), map.end());
    run_foreach(*context, name, body, [&entries](auto&& pass) {
        for (tn_impl::pair_type const& entry : entries)
            if (!pass(tn_impl::any::make<tn_impl::pair_type>(entry.first, entry.second))) return;
    });
}

// Each number from begin while it stays below end, as a new number value.
// As when a range is printed: a step that does not move towards end gives no
// pass, nor does one too small to move begin (a floating step), and the walk
// ends where the next number would not move or wraps (an integer sum past
// the 64-bit range).
template <>
void foreach_helper<range_type, numeric>(std::shared_ptr<context_type> const& context, var_id const& name,
                                         tn_impl::any const& target, statement_list const& body) {
    range_type const range = target.const_val<range_type>();
    if (range.begin == range.end) return;
    run_foreach(*context, name, body, [&range](auto&& pass) {
        if (range.step <= numeric(0) || range.begin + range.step == range.begin) return;
        for (numeric current = range.begin; current < range.end;) {
            if (!pass(tn_impl::any(current))) return;
            numeric const next = current + range.step;
            if (next <= current) return;
            current = next;
        }
    });
}

void statement_foreach::run_impl() {
    debugger_step();
    tn_impl::any const target = instance().parse_expr(mTarget.root(), false);
    std::type_info const& type = target.type();
    if (type == typeid(std::string))
        foreach_helper<std::string, char>(context, mName, target, mBody);
    else if (type == typeid(tn_impl::list_type))
        foreach_helper<tn_impl::list_type, tn_impl::any>(context, mName, target, mBody);
    else if (type == typeid(tn_impl::array_type))
        foreach_helper<tn_impl::array_type, tn_impl::any>(context, mName, target, mBody);
    else if (type == typeid(tn_impl::hash_set_type))
        foreach_helper<tn_impl::hash_set_type, tn_impl::any>(context, mName, target, mBody);
    else if (type == typeid(tn_impl::hash_map_type))
        foreach_helper<tn_impl::hash_map_type, tn_impl::pair_type>(context, mName, target, mBody);
    else if (type == typeid(range_type))
        foreach_helper<range_type, numeric>(context, mName, target, mBody);
    else
        throw runtime_error("Unsupported type(foreach)");
}

void statement_foreach::dump(std::ostream& out) const {
    out << "< BeginForEach >\n< IteratorID = \"" << mName.get_id() << "\", TargetValue = ";
    dump_expression(mTarget.root(), out);
    out << " >\n< Body >\n";
    dump_body(out, mBody);
    out << "< EndForEach >\n";
}
}  // namespace tn

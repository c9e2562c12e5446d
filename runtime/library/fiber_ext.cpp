/*
 * Lets scripts turn a script function and its arguments into a coroutine, then query and drive it.
 * The create call resolves its first argument to a script function, packs a copy of it with the
 * arguments into a fiber_function, and hands that body to tn::fiber::create together with the
 * function's own context. State queries read the fiber behind the handle, while resume and yield
 * are bound straight from tn::fiber.
 */
#include "library/fiber_ext.hpp"

#include "instance/context.hpp"
#include "instance/fiber.hpp"
#include "instance/instance.hpp"
#include "interpreter/function.hpp"
#include "interpreter/operands.hpp"
#include "library/extensions.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"
#include "value/pointer.hpp"

namespace tn_impl::fiber_tn_ext {
namespace {
using handle = std::shared_ptr<tn::fiber_type>;
using kind = tn::callable::types;
}  // namespace

any fiber_function::operator()() {
    if (!pending) throw tn::lang_error("Asynchronous functions are not reentrant.");
    // Cleared before the call, so a second entry throws even while the function is still running
    // or after it has failed.
    pending = false;
    tn::instance_type& instance = *function->get_context()->instance;
    any result;
    try {
        result = (*function)(args);
    } catch (...) {
        // Both ways out release the arguments and clear the instance's context; on this one it
        // happens before the error travels on.
        args.clear();
        instance.clear_context();
        throw;
    }
    args.clear();
    instance.clear_context();
    return result;
}

any create(std::vector<any>& args) {
    if (args.empty()) throw tn::lang_error("Empty arguments. Expected: fiber.create(function, arguments...)");
    any const& first = args.front();
    fiber_function body;
    any const* target = &first;
    if (tn::object_method const* method = held<tn::object_method>(first)) {
        target = &method->callable;
        // The bound object becomes the first argument: create(method, 1) runs the method's
        // callable with the object and 1.
        body.args.push_back(method->bound_object(first));
    } else if (held<tn::callable>(first) == nullptr) {
        return any::make<tn::pointer>(tn::null_pointer);
    }
    tn::function const* script = tn::script_function_of(*target);
    if (script == nullptr) throw tn::lang_error("Only can create coroutine from tarnic function.");
    body.function = std::make_shared<tn::function const>(*script);
    // Skips the function itself; the empty check above keeps begin() + 1 valid.
    body.args.insert(body.args.end(), args.begin() + 1, args.end());
    std::shared_ptr<tn::context_type> const& context = script->get_context();
    return any::make<handle>(tn::fiber::create(context, std::move(body)));
}

any return_value(handle const& fiber) { return fiber->return_value(); }
bool is_running(handle const& fiber) { return fiber->get_state() == tn::fiber_state::running; }
bool is_suspended(handle const& fiber) { return fiber->get_state() == tn::fiber_state::suspended; }
bool is_finished(handle const& fiber) { return fiber->get_state() == tn::fiber_state::finished; }

void init() {
    // Registered directly on the argument vector, because the number of arguments varies.
    add_member(fiber_ext, "create", any::make_protect<tn::callable>(&create, kind::normal));
    add_native(fiber_ext, "return_value", &return_value, kind::normal);
    add_native(fiber_ext, "is_running", &is_running, kind::normal);
    add_native(fiber_ext, "is_suspended", &is_suspended, kind::normal);
    add_native(fiber_ext, "is_finished", &is_finished, kind::normal);
    add_native(fiber_ext, "resume", &tn::fiber::resume, kind::normal);
    add_native(fiber_ext, "yield", &tn::fiber::yield, kind::normal);
}
}  // namespace tn_impl::fiber_tn_ext

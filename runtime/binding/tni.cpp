#include "binding/tni.hpp"

#include <exception>

#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace tn_impl {
namespace {
// Runs the action; an exception goes to the current process context's
// callbacks, and false tells that a callback returned.
template <typename Action>
bool translated(Action&& action) {
    try {
        action();
        return true;
    } catch (tn::lang_error const& error) {
        tn::current_process->lang_exception_callback(error);
    } catch (std::exception const& error) {
        tn::current_process->std_exception_callback(error);
    } catch (...) {
        tn::fatal_error const error("TNI:Unrecognized exception.");
        tn::current_process->std_exception_callback(error);
    }
    return false;
}
}  // namespace

any tni::operator()(std::vector<any>& args) const {
    any result;
    if (translated([&] { result = mHolder->call(args); })) {
        // The only handle: the result may be taken over by the next copy.
        if (result.refcount() == 1) result.make_movable();
        return result;
    }
    return make_null_result();
}

void tni::run(std::vector<any>& args) const {
    translated([&] { mHolder->run(args); });
}
}  // namespace tn_impl

#include "binding/tni.hpp"

#include <exception>

#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace tn_impl {
any tni::operator()(std::vector<any>& args) const {
    try {
        return tn::try_move(mHolder->call(args));
    } catch (tn::lang_error const& error) {
        tn::current_process->lang_exception_callback(error);
    } catch (std::exception const& error) {
        tn::current_process->std_exception_callback(error);
    } catch (...) {
        tn::fatal_error const error("TNI:Unrecognized exception.");
        tn::current_process->std_exception_callback(error);
    }
    return make_null_result();
}
}  // namespace tn_impl

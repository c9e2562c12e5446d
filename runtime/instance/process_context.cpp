#include "instance/process_context.hpp"

namespace tn {
void process_context::std_defalt_exception_handler(std::exception const& error) {
    throw forward_exception(error.what());
}

void process_context::tn_defalt_exception_handler(lang_error const& error) { throw lang_error(error); }
}  // namespace tn

namespace tn {
process_context this_process;
process_context* current_process = &this_process;
}  // namespace tn

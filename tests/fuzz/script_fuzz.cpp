// Compiles and runs an arbitrary script in a fresh context, within a step,
// time and allocation budget.
#include <exception>
#include <sstream>
#include <string>

#include "instance/instance.hpp"
#include "script_hooks.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    tn_fuzz::setup_process();
    std::string const text(reinterpret_cast<char const*>(data), size);
    tn_fuzz::leak_scope const leaks(text);
    std::istringstream source(text);
    tn_fuzz::fresh_context context;
    {
        tn_fuzz::budget::spending const budget(20000, std::chrono::milliseconds(500));
        try {
            context.get()->instance->compile(source);
            context.get()->instance->interpret();
        } catch (std::exception const&) {
        } catch (tn::lang_error const&) {
        }
    }
    tn::process_context::cleanup_context();
    return 0;
}

// Compiles and runs an arbitrary script in a fresh context, within a step,
// time and allocation budget that the end of the run (its globals'
// finalizers) spends as well.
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
        tn_fuzz::run_part([&] {
            context.get()->instance->compile(source);
            context.get()->instance->interpret();
        });
        tn_fuzz::run_part([&] { context.end_run(); });
    }
    tn::process_context::cleanup_context();
    return 0;
}

// A small host for the script fixtures: compiles and runs one script file
// with the runtime's own API, the way the debugger's run command does.
// Usage: tn_test_host [--optimizer-off] SCRIPT [ARGUMENTS...]
// --optimizer-off compiles as the debugger does after "optimizer off".
// The script's directory is put in front of the default import path. An
// uncaught error's text goes to standard error and the status is -1.
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>

#include "compiler/compiler.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/paths.hpp"
#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace {
int fail(char const* text, std::shared_ptr<tn::context_type>& context) {
    std::cout.flush();
    std::cerr << text << '\n';
    tn::collect_garbage(context);
    return -1;
}
}  // namespace

int main(int argc, char** argv) {
    bool const optimizer_off = argc >= 2 && std::string_view(argv[1]) == "--optimizer-off";
    if (optimizer_off) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::cerr << "usage: tn_test_host [--optimizer-off] SCRIPT [ARGUMENTS...]\n";
        return 2;
    }
    std::string const script = tn::process_path(argv[1]);
    tn::current_process->import_path = tn::get_import_path();
    tn::prepend_import_path(script, tn::current_process);

    std::shared_ptr<tn::context_type> context;
    try {
        context = tn::create_context(tn::parse_cmd_args(argc - 1, argv + 1));
        context->compiler->disable_optimizer = optimizer_off;
        context->instance->compile(script);
        context->instance->interpret();
    } catch (std::exception const& error) {
        return fail(error.what(), context);
    } catch (tn::lang_error const& error) {
        return fail(error.what(), context);
    }
    std::cout.flush();
    tn::collect_garbage(context);
    return 0;
}

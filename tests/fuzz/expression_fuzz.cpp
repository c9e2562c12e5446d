// Builds and evaluates one arbitrary expression text in a fresh context.
// Script functions the expression defines and calls share a step budget.
#include <deque>

#include "compiler/compiler.hpp"
#include "instance/instance.hpp"
#include "script_hooks.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    tn_fuzz::setup_process();
    tn_fuzz::leak_scope const leaks(std::string_view(reinterpret_cast<char const*>(data), size));
    std::deque<char> const chars(data, data + size);
    tn_fuzz::fresh_context context;
    tn_fuzz::budget::spending const budget(20000, std::chrono::milliseconds(500));
    tn_fuzz::run_part([&] {
        tn::expression_tree tree;
        context.get()->compiler->build_expr(chars, tree, tn::charset::utf8);
        if (!tree.empty()) {
            tn_impl::any const value = context.get()->instance->parse_expr(tree.root(), false);
            (void)value.to_string();
        }
    });
    tn_fuzz::run_part([&] { context.end_run(); });
    return 0;
}

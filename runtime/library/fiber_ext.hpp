#pragma once
// The fiber namespace (the global "fiber"), also the member namespace of
// fiber values: scripts make coroutines of script functions and drive them.
#include <memory>
#include <vector>

#include "value/any.hpp"

namespace tn {
class fiber_type;
class function;
}  // namespace tn

namespace tn_impl::fiber_tn_ext {
// What a fiber made by create runs, once: the script function with the
// arguments given to create. The body keeps its own copy of the function,
// so the value the script passed may go away before the first resume.
struct fiber_function {
    std::shared_ptr<tn::function const> function;
    std::vector<any> args;
    bool pending = true;

    any operator()();
};

// Adds create, return_value, is_running, is_suspended, is_finished, resume
// and yield.
void init();

// fiber.create(function, arguments...): a new fiber value in state ready, or
// null when the first argument is neither a callable nor a bound method.
any create(std::vector<any>& args);
any return_value(std::shared_ptr<tn::fiber_type> const& fiber);
bool is_running(std::shared_ptr<tn::fiber_type> const& fiber);
bool is_suspended(std::shared_ptr<tn::fiber_type> const& fiber);
bool is_finished(std::shared_ptr<tn::fiber_type> const& fiber);
}  // namespace tn_impl::fiber_tn_ext

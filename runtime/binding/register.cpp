#include "binding/register.hpp"

#include <algorithm>
#include <string>

#include "instance/process_context.hpp"
#include "library/extensions.hpp"
#include "value/block_pool.hpp"
#include "value/held_back.hpp"

namespace tni_namespace_impl {
void tni_register::add(std::shared_ptr<tn::name_space> const& target, char const* name, tn_impl::any const& value) {
    target->get_domain().add_var(std::string(name), value);
}

std::shared_ptr<tn::name_space> make_sub_namespace(std::shared_ptr<tn::name_space> const& parent, char const* name) {
    auto ns = std::make_shared<tn::name_space>();
    parent->get_domain().add_var(std::string(name), tn::make_namespace(ns));
    return ns;
}

void copy_names(tn::name_space const& source, tn::name_space& target) {
    tn::domain_type const& from = source.get_domain();
    tn::domain_type& to = target.get_domain();
    from.for_each_in_order([&to](std::string const& name, tn_impl::any const& value) { to.add_var(name, value); });
}

void enter_host(tn::process_context* host_process) {
    // What this copy makes is stamped with the host's callout count, and
    // what it holds back waits on the host's levels.
    tn_impl::callout_count = host_process->callout_count;
    tn_impl::host_held_back = host_process->held_back;
    tn_impl::init_extensions();
    tn::current_process = host_process;
    // Blocks of values made here are freed by the host and the other modules
    // as well: every copy takes them from the host's pools.
    tn_impl::block_pools_in_use.store(host_process->block_pools, std::memory_order_release);
    // The host's worker threads may run this module's code: they raise this
    // copy's counter too, and enter the host's context in this copy.
    auto& counters = *host_process->thread_counters;
    if (std::find(counters.begin(), counters.end(), &tn::global_thread_counter) == counters.end())
        counters.push_back(&tn::global_thread_counter);
    auto& entries = *host_process->thread_entries;
    if (std::find(entries.begin(), entries.end(), &tn::process_context::enter_on_this_thread) == entries.end())
        entries.push_back(&tn::process_context::enter_on_this_thread);
}
}  // namespace tni_namespace_impl

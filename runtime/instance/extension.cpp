/*
 * Loads a module in a fixed order: open the library and register its handle, compare ABI numbers,
 * then let the main entry fill this namespace. Each step throws on failure, so a module's main
 * entry runs only after its number was accepted.
 */
#include "instance/extension.hpp"

#include "binding/register.hpp"
#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace tn {
garbage_collector<qel::dll> extension::gc;

namespace {
using abi_function = int (*)();
using main_function = void (*)(name_space*, process_context*);

qel::dll* open_library(std::string const& path) {
    auto* library = new qel::dll;
    try {
        library->open(path);
        // Registration follows a successful open; if either throws, the handle is deleted here.
        // Once registered, the registry owns it, and later failures leave it there.
        extension::gc.insert(library);
    } catch (...) {
        delete library;
        throw;
    }
    return library;
}
}  // namespace

extension::extension(std::string const& path) {
    qel::dll const* const library = open_library(path);

    auto const abi = reinterpret_cast<abi_function>(library->get_symbol(dll_resources::dll_compatible_check));
    // Without the symbol there is no number to report, hence "unknown".
    if (abi == nullptr)
        throw runtime_error("Incompatible Tarnic Extension.(Target: unknown, Current: " +
                            std::to_string(tni_namespace_impl::abi_version) + ")");
    int const number = abi();
    if (!tni_namespace_impl::abi_compatible(number))
        throw runtime_error("Incompatible Tarnic Extension.(Target: " + std::to_string(number) +
                            ", Current: " + std::to_string(tni_namespace_impl::abi_version) + ")");

    auto const main = reinterpret_cast<main_function>(library->get_symbol(dll_resources::dll_main_entrance));
    if (main == nullptr) throw runtime_error("Broken Tarnic Extension.");
    main(this, current_process);
}
}  // namespace tn

#pragma once
// The entry points of an extension module. Include this header in exactly one
// source file of the module: it defines the three functions there, so they
// are part of the module itself and its version script can export them.
#include "binding/module_root.hpp"
#include "binding/register.hpp"
#include "instance/process_context.hpp"
#include "value/api.hpp"
#include "value/domain.hpp"

extern "C" TN_API int __TN_ABI_COMPATIBLE__() { return tni_namespace_impl::abi_version; }

extern "C" TN_API void __TN_EXTENSION_MAIN__(tn::name_space* target, tn::process_context* host_process) {
    tni_namespace_impl::enter_host(host_process);
    tni_namespace_impl::copy_names(*tni_root_namespace_instance, *target);
}

// Copies the names alone, leaving this module's process pointer as it is.
TN_API void tn_extension_main(tn::name_space* target) {
    tni_namespace_impl::copy_names(*tni_root_namespace_instance, *target);
}

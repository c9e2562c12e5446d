#pragma once
// The root of an extension module's script namespaces. Every source file of a
// module that registers natives includes this header before its registration
// objects, so the root exists before the first of them runs. Its contents are
// what the module's entry point hands to the host.
#include <memory>

#include "binding/register.hpp"
#include "value/domain.hpp"

inline std::shared_ptr<tn::name_space> const tni_root_namespace_instance = std::make_shared<tn::name_space>();

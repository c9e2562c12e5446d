#pragma once
// The namespace of a loaded extension module. Loading opens the module file,
// checks its ABI number against this runtime's and calls its main entry,
// which fills the namespace and points the module at the host's process
// context. The library handle lives only in the registry extension::gc.
#include <string>

#include "instance/dll.hpp"
#include "instance/garbage_collector.hpp"
#include "value/domain.hpp"

namespace tn {
struct dll_resources {
    static constexpr char const* dll_compatible_check = "__TN_ABI_COMPATIBLE__";
    static constexpr char const* dll_main_entrance = "__TN_EXTENSION_MAIN__";
};

class extension : public name_space {
public:
    // Loads the module at `path`. A file the loader refuses raises
    // std::logic_error with its text; a module without a compatible ABI
    // number raises "Incompatible Tarnic Extension.(Target: <its number>,
    // Current: 251002)"; one without a main entry "Broken Tarnic Extension.".
    // The library stays loaded whatever happens after it opened.
    explicit extension(std::string const& path);

    // The handles of every module opened in the process; collecting frees
    // the handle objects without closing their libraries.
    static garbage_collector<qel::dll> gc;
};
}  // namespace tn

/*
 * Wraps the platform loader: open drops the held library first, so a failed open leaves the handle
 * empty and get_symbol then throws.
 */
#include "instance/dll.hpp"

#include <dlfcn.h>

#include <stdexcept>

namespace qel {
void dll::open(std::string const& path) {
    if (mHandle != nullptr) {
        dlclose(mHandle);
        mHandle = nullptr;
    }
    // Clears any older error, so the test below sees only this call's.
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_LAZY);
    if (char const* error = dlerror()) throw std::logic_error(error);
    mHandle = handle;
}

void* dll::get_symbol(char const* name) const {
    if (mHandle == nullptr) throw std::logic_error("Used an unopened file.");
    dlerror();
    return dlsym(mHandle, name);
}
}  // namespace qel

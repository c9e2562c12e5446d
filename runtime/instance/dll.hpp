#pragma once
// A handle on a shared library opened with the platform loader. Deleting a
// handle object never closes its library: a loaded extension module stays
// loaded until the process ends, so values made by its code stay usable.
#include <string>

namespace qel {
class dll {
public:
    dll() noexcept = default;
    dll(dll const&) = delete;
    dll& operator=(dll const&) = delete;

    // Closes the library held so far, then opens the file with lazy symbol
    // binding; a failure raises std::logic_error with the loader's text.
    void open(std::string const& path);
    // The address of a symbol, or null when the library lacks it. A handle
    // without a library raises std::logic_error "Used an unopened file.".
    void* get_symbol(char const* name) const;

private:
    void* mHandle = nullptr;
};
}  // namespace qel

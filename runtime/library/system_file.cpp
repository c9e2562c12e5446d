// The file namespace: single files.
#include <sys/stat.h>

#include "binding/argument_error.hpp"
#include "library/extensions.hpp"
#include "library/file_system.hpp"
#include "library/system.hpp"

namespace tn_impl::file_tn_ext {
namespace {
// stat follows symbolic links, so a link is answered for by its target. The fields of status mean
// something only when this returns true.
bool file_status(std::string const& path, struct stat& status) { return ::stat(system_text(path, 1).c_str(), &status) == 0; }
}  // namespace

// The time of the last status change, not of creation: a chmod moves it too. Whole seconds since
// the epoch; a failed stat gives 0, which a file stamped at the epoch itself would also give.
tn::numeric ctime(std::string const& path) {
    struct stat status {};
    return tn::numeric(file_status(path, status) ? static_cast<long long>(status.st_ctime) : 0LL);
}

tn::numeric mtime(std::string const& path) {
    struct stat status {};
    return tn::numeric(file_status(path, status) ? static_cast<long long>(status.st_mtime) : 0LL);
}

void init() {
    using kind = tn::callable::types;
    add_native(file_ext, "copy", &file_system::copy, kind::normal);
    add_native(file_ext, "rename", &file_system::move, kind::normal);
    add_native(file_ext, "remove", &file_system::remove, kind::normal);
    add_native(file_ext, "exist", &file_system::exist, kind::normal);
    // Inside this namespace the plain name finds the function above, which hides the C library's
    // ctime.
    add_native(file_ext, "ctime", &ctime, kind::normal);
    add_native(file_ext, "mtime", &mtime, kind::normal);
    add_native(file_ext, "can_read", &file_system::can_read, kind::normal);
    add_native(file_ext, "can_write", &file_system::can_write, kind::normal);
    add_native(file_ext, "can_execute", &file_system::can_execute, kind::normal);
}
}  // namespace tn_impl::file_tn_ext

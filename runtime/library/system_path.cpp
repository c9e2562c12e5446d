// The path namespace: directories, listings and their entries.
#include <dirent.h>

#include <memory>

#include "binding/argument_error.hpp"
#include "library/extensions.hpp"
#include "library/file_system.hpp"
#include "library/system.hpp"
#include "value/error.hpp"

namespace tn_impl::path_tn_ext {
std::string name(path_info const& entry) { return entry.name; }
// The type the directory entry itself carries, to be compared with the constants of path_type_ext:
// a symbolic link reads as lnk, whatever it points to.
int type(path_info const& entry) { return entry.type; }

// Lists one level only, in the order readdir yields, which is not sorted. The entries "." and ".."
// are kept where the file system reports them, so a script that recurses must skip them.
array_type scan(std::string const& path) {
    // The owner closes the directory on every way out, also when adding an entry throws; for a
    // null handle it does not call closedir.
    std::unique_ptr<DIR, int (*)(DIR*)> const directory(::opendir(system_text(path, 1).c_str()), &::closedir);
    // Any failure of opendir ends here, such as a path that names a regular file.
    if (directory == nullptr) throw tn::lang_error("Path does not exist.");
    array_type entries;
    while (dirent const* entry = ::readdir(directory.get()))
        entries.push_back(any::make<path_info>(entry->d_name, entry->d_type));
    return entries;
}

void init() {
    using kind = tn::callable::types;
    add_namespace(path_ext, "type", path_type_ext);
    add_namespace(path_ext, "info", path_info_ext);
    add_constant(path_ext, "separator", '/');
    add_constant(path_ext, "delimiter", ':');
    add_native(path_ext, "scan", &scan, kind::normal);
    add_native(path_ext, "copy", &file_system::copy, kind::normal);
    add_native(path_ext, "rename", &file_system::move, kind::normal);
    add_native(path_ext, "remove", &file_system::remove, kind::normal);
    // Bound to the same function as is_directory, unlike the exist of the file namespace.
    add_native(path_ext, "exist", &file_system::is_dir, kind::normal);
    add_native(path_ext, "is_file", &file_system::is_file, kind::normal);
    add_native(path_ext, "is_directory", &file_system::is_dir, kind::normal);
    add_native(path_ext, "mkdir", &file_system::mkdir, kind::normal);
    add_native(path_ext, "mkdir_p", &file_system::mkdir_p, kind::normal);
    add_native(path_ext, "chmod", &file_system::chmod, kind::normal);
    add_native(path_ext, "chmod_r", &file_system::chmod_r, kind::normal);

    // The braces make each constant a plain int, the type that the info property returns. Some
    // file systems report unknown for every entry, so a script must be ready for it.
    add_constant(path_type_ext, "unknown", int{DT_UNKNOWN});
    add_constant(path_type_ext, "fifo", int{DT_FIFO});
    add_constant(path_type_ext, "sock", int{DT_SOCK});
    add_constant(path_type_ext, "chr", int{DT_CHR});
    add_constant(path_type_ext, "dir", int{DT_DIR});
    add_constant(path_type_ext, "blk", int{DT_BLK});
    add_constant(path_type_ext, "reg", int{DT_REG});
    add_constant(path_type_ext, "lnk", int{DT_LNK});

    add_native(path_info_ext, "name", &name, kind::property);
    add_native(path_info_ext, "type", &type, kind::property);
}
}  // namespace tn_impl::path_tn_ext

#pragma once
// Paths, files and directories. Paths go to the operating system unchanged,
// except where a function says otherwise. Every function reports failure
// through its result; only get_current_dir throws.
#include <optional>
#include <string>
#include <vector>

#include "value/phmap.hpp"

namespace tn_impl::file_system {
// The file begins with the magic number of an executable or loadable module
// (ELF or Mach-O).
bool is_exe(std::string const& path);
bool can_read(std::string const& path);
bool can_write(std::string const& path);
bool can_execute(std::string const& path);
// Non-empty and beginning with '/'.
bool is_absolute_path(std::string const& path);
// The current working directory; raises tn::runtime_error when the system
// cannot give it.
std::string get_current_dir();
// The path opens for reading.
bool exist(std::string const& path);
bool is_file(std::string const& path);
bool is_dir(std::string const& path);
// Copies a readable file's bytes to another file, created or truncated; the
// destination is touched only once the source is known to be a readable
// file other than the destination itself. False on any read or write error.
bool copy(std::string const& from, std::string const& to);
bool move(std::string const& from, std::string const& to);
// A file or an empty directory.
bool remove(std::string const& path);
// One directory, mode 0755, backslashes read as slashes.
bool mkdir(std::string path);
// Every missing directory along the path.
bool mkdir_p(std::string const& path);
// Permission bits from octal digits or a nine-letter rwx pattern; a mode
// text that is neither changes nothing and gives false.
bool chmod(std::string const& path, std::string const& mode);
// The mode applied to each prefix of the path in turn, stopping at the first
// failure.
bool chmod_r(std::string const& path, std::string const& mode);
}  // namespace tn_impl::file_system

namespace tn_system_impl {
// The non-empty runs of characters between separators.
std::vector<std::string> split(std::string const& text, phmap::flat_hash_set<char> const& separators);
// Permission bits from octal digits (at most 07777) or from a pattern such
// as rwxr-x--- (each position its own letter or '-'); nothing for other text.
std::optional<unsigned int> parse_mode(std::string const& text);
// Creates each directory of the chain of parts that is not one yet; stops
// with false at the first that cannot be made.
bool mkdir_dirs(std::vector<std::string> const& parts, bool absolute);
}  // namespace tn_system_impl

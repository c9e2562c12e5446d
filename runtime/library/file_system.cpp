// Tests on paths, renaming, removal, single directories and the current
// directory.
#include "library/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "binding/argument_error.hpp"
#include "value/error.hpp"

// A path holding a NUL byte is refused, never cut; its position is that of
// the script functions these are bound to.
namespace tn_impl::file_system {
namespace {
bool stat_mode(std::string const& path, mode_t& mode) {
    struct stat status {};
    if (::stat(system_text(path, 1).c_str(), &status) != 0) return false;
    mode = status.st_mode;
    return true;
}

// The first four bytes of a file in little-endian order.
bool executable_magic(std::uint32_t magic) {
    switch (magic) {
    case 0x464C457Fu:  // ELF: 7F 'E' 'L' 'F'
    case 0xFEEDFACEu:  // Mach-O 32-bit
    case 0xFEEDFACFu:  // Mach-O 64-bit
    case 0xCEFAEDFEu:  // Mach-O 32-bit, other byte order
    case 0xCFFAEDFEu:  // Mach-O 64-bit, other byte order
        return true;
    default:
        return false;
    }
}
}  // namespace

bool is_exe(std::string const& path) {
    int const fd = ::open(system_text(path, 1).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char bytes[4];
    ssize_t const got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof bytes)) return false;
    std::uint32_t const magic = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    return executable_magic(magic);
}

bool can_read(std::string const& path) { return ::access(system_text(path, 1).c_str(), R_OK) == 0; }
bool can_write(std::string const& path) { return ::access(system_text(path, 1).c_str(), W_OK) == 0; }
bool can_execute(std::string const& path) { return ::access(system_text(path, 1).c_str(), X_OK) == 0; }

bool is_absolute_path(std::string const& path) { return !path.empty() && path.front() == '/'; }

std::string get_current_dir() {
    // Grows the buffer until the path fits, however deep the directory.
    std::string buffer(1024, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        switch (errno) {
        case ERANGE:
            buffer.assign(buffer.size() * 2, '\0');
            break;
        case ENOMEM:
            throw tn::runtime_error("Out of memory");
        case EACCES:
            throw tn::runtime_error("Permission denied");
        default:
            throw tn::runtime_error("Unrecognised errno: " + std::to_string(errno));
        }
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool exist(std::string const& path) { return std::ifstream(system_text(path, 1)).is_open(); }

bool is_file(std::string const& path) {
    mode_t mode = 0;
    return stat_mode(path, mode) && S_ISREG(mode);
}

bool is_dir(std::string const& path) {
    mode_t mode = 0;
    return stat_mode(path, mode) && S_ISDIR(mode);
}

bool move(std::string const& from, std::string const& to) { return ::rename(system_text(from, 1).c_str(), system_text(to, 2).c_str()) == 0; }

bool remove(std::string const& path) { return ::remove(system_text(path, 1).c_str()) == 0; }

bool mkdir(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return ::mkdir(system_text(path, 1).c_str(), 0755) == 0;
}
}  // namespace tn_impl::file_system

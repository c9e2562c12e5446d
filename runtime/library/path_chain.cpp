// Paths taken apart into their pieces: chains of directories and permission
// changes along a path.
#include <sys/stat.h>

#include "binding/argument_error.hpp"
#include "library/file_system.hpp"

namespace tn_system_impl {
namespace {
// The backslash separates pieces on every platform, so it cannot be part of a name here.
phmap::flat_hash_set<char> const path_separators = {'/', '\\'};

bool starts_absolute(std::string const& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

std::optional<unsigned int> parse_octal(std::string const& text) {
    unsigned int mode = 0;
    for (char c : text) {
        if (c < '0' || c > '7') return std::nullopt;
        mode = mode * 8 + static_cast<unsigned int>(c - '0');
        // Checking after each digit rejects values above 07777 and also keeps a long text from
        // overflowing. "755" passes through 7 and 61 to 493, which is 0755.
        if (mode > 07777) return std::nullopt;
    }
    return mode;
}

// Positions 0 to 8 stand for owner, group and others, read, write, execute.
std::optional<unsigned int> parse_pattern(std::string const& text) {
    static char const letters[] = "rwx";
    unsigned int mode = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (text[i] == letters[i % 3])
            mode |= 0400u >> i;
        else if (text[i] != '-')
            return std::nullopt;
    }
    return mode;
}
}  // namespace

// Runs of separators and those at either end give no empty pieces: "/a//b/" becomes "a" and "b".
// The leading slash is lost, so callers ask starts_absolute() as well.
std::vector<std::string> split(std::string const& text, phmap::flat_hash_set<char> const& separators) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (!separators.contains(c)) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value; clearing it makes the next piece start
            // empty.
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

std::optional<unsigned int> parse_mode(std::string const& text) {
    // A leading digit settles the form: a text that then fails as octal is not tried as a pattern.
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') return parse_octal(text);
    if (text.size() == 9) return parse_pattern(text);
    return std::nullopt;
}

bool mkdir_dirs(std::vector<std::string> const& parts, bool absolute) {
    std::string path = absolute ? "/" : "";
    for (std::string const& part : parts) {
        path += part;
        path += '/';
        struct stat status {};
        // A directory that exists already is passed over. If the name belongs to something else,
        // mkdir() fails and ends the walk; directories made before that stay.
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
        if (::mkdir(path.c_str(), 0755) != 0) return false;
    }
    return true;
}
}  // namespace tn_system_impl

namespace tn_impl::file_system {
bool mkdir_p(std::string const& path) {
    system_text(path, 1);
    return tn_system_impl::mkdir_dirs(tn_system_impl::split(path, tn_system_impl::path_separators),
                                      tn_system_impl::starts_absolute(path));
}

bool chmod(std::string const& path, std::string const& mode) {
    system_text(path, 1);
    std::optional<unsigned int> const bits = tn_system_impl::parse_mode(mode);
    return bits.has_value() && ::chmod(path.c_str(), *bits) == 0;
}

// Changes each directory along the path, not what lies below it: "a/b/c" changes "a/", "a/b/" and
// "a/b/c/" in that order. The first failure stops the walk, and earlier changes stay.
bool chmod_r(std::string const& path, std::string const& mode) {
    system_text(path, 1);
    std::optional<unsigned int> const bits = tn_system_impl::parse_mode(mode);
    if (!bits.has_value()) return false;
    std::string prefix = tn_system_impl::starts_absolute(path) ? "/" : "";
    for (std::string const& part : tn_system_impl::split(path, tn_system_impl::path_separators)) {
        prefix += part;
        prefix += '/';
        if (::chmod(prefix.c_str(), *bits) != 0) return false;
    }
    return true;
}
}  // namespace tn_impl::file_system

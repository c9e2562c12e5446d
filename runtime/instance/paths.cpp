/*
 * Works out where the runtime finds its installation and its imports, asking the environment
 * before the password database, and wraps the command line for scripts. The installation root
 * feeds the default import path, and a script's directory can then be put in front of the path
 * held by a process context.
 */
#include "instance/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "instance/process_context.hpp"
#include "library/file_system.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
char const* const bundle_root = "/Applications/Tarnic.app/Contents/MacOS/tarnic";

std::string home_directory() {
    long const hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // getpwuid_r returns its error code instead of setting errno. ERANGE means the buffer was too
    // small for the entry's strings, so it doubles and the lookup runs again.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found != nullptr && found->pw_dir != nullptr) return found->pw_dir;
    char const* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

}  // namespace

std::string process_path(std::string const& path) {
    std::size_t const first = path.find('"');
    if (first == std::string::npos) return path;
    std::size_t const last = path.rfind('"');
    if (first == last) throw fatal_error("argument syntax error.");
    // In a"b c"d the quotes are at 1 and 5, so the 3 characters from position 2 give b c.
    return path.substr(first + 1, last - first - 1);
}

std::string get_sdk_path() {
    // A variable that is set but empty still counts, and makes the root an empty string.
    if (char const* root = std::getenv("TARNIC_HOME")) return process_path(root);
    return process_path(home_directory() + "/.tarnic");
}

std::string get_import_path() {
    std::string const base = get_sdk_path() + "/imports:" + bundle_root + "/imports";
    if (char const* extra = std::getenv("TN_IMPORT_PATH")) return process_path(std::string(extra) + ":" + base);
    return process_path(base);
}

void prepend_import_path(std::string const& script_path, process_context* context) {
    if (script_path.empty()) return;
    if (!tn_impl::file_system::is_absolute_path(script_path)) {
        prepend_import_path(tn_impl::file_system::get_current_dir() + "/" + script_path, context);
        return;
    }
    std::size_t const slash = script_path.rfind('/');
    // For /srv/app/main.tn the last slash is at 8, which leaves /srv/app. For /main.tn it is at 0,
    // where the cut would leave nothing, so the root is named outright.
    std::string const directory = slash == 0 ? std::string("/") : script_path.substr(0, slash);
    context->import_path = directory + ":" + context->import_path;
}

std::deque<tn_impl::any> parse_cmd_args(int count, char** arguments) {
    std::deque<tn_impl::any> result;
    for (int i = 0; i < count; ++i) result.push_back(tn_impl::any::make_constant<std::string>(arguments[i]));
    return result;
}
}  // namespace tn

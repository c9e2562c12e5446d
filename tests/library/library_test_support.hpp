#pragma once
// Helpers shared by the library tests: members of the filled namespaces,
// calls as the interpreter makes them, error texts and a scratch directory.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "library/extensions.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"
#include "value/error.hpp"

namespace library_test {
using tn_impl::any;
using tn_impl::ext_ptr;
using kind = tn::callable::types;

inline any const& member(ext_ptr const& ns, std::string const& name) {
    tn_impl::init_extensions();
    return ns->get_domain().get_var(name);
}

inline any call(ext_ptr const& ns, std::string const& name, std::vector<any> args = {}) {
    return member(ns, name).const_val<tn::callable>().call(args);
}

// The text of what the action throws; a script exception's text is
// prefixed "lang: ".
template <typename F>
std::string error_text(F&& action) {
    try {
        action();
    } catch (tn::lang_error const& e) {
        return std::string("lang: ") + e.what();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

inline std::string runtime_text(std::string const& message) { return tn::runtime_error(message).what(); }

// The binding layer's errors for a wrong argument count and a wrong argument type.
inline std::string wrong_size(std::size_t expected, std::size_t provided) {
    return runtime_text("Wrong size of the arguments. Expected " + std::to_string(expected) + ", provided " +
                        std::to_string(provided));
}

inline std::string invalid_argument(std::size_t position, std::string const& expected, std::string const& provided) {
    return runtime_text("Invalid Argument. At " + std::to_string(position) + ". Expected " + expected +
                        ", provided " + provided);
}
inline std::string demangled(std::type_info const& type) { return tn_impl::cxx_demangle(type.name()); }

inline std::string read_file(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(std::string const& path, std::string const& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A fresh directory, removed with its content afterwards.
class scratch_dir {
public:
    scratch_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tn_library_XXXXXX").string();
        mPath = ::mkdtemp(pattern.data());
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    scratch_dir(scratch_dir const&) = delete;
    scratch_dir& operator=(scratch_dir const&) = delete;

    std::string const& path() const { return mPath; }
    std::string operator/(std::string const& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Runs the check in a child process and gives its exit status (-1 when it
// did not exit normally); for checks that change process-wide state.
inline int in_child(std::function<int()> const& check) {
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid == 0) ::_exit(check());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace library_test

// The system namespace: standard streams, shell commands, the environment,
// orderly exit and facts about the build.
#include <cstdlib>
#include <iostream>

#include "binding/argument_error.hpp"
#include "instance/process_context.hpp"
#include "library/extensions.hpp"
#include "library/platform.hpp"
#include "library/streams.hpp"
#include "library/system.hpp"
#include "value/error.hpp"

namespace tn_impl::system_tn_ext {
// Blocks the calling thread until the command ends. The status is not decoded: on Linux a command
// that exits with 3 gives 768, the exit code being held in the second byte.
tn::numeric run(std::string const& command) { return tn::numeric(std::system(system_text(command, 1).c_str())); }

// Only an unset variable raises; one set to empty text gives an empty string. The return copies
// the characters, so the result does not depend on the environment's own storage.
std::string getenv(std::string const& name) {
    char const* value = std::getenv(system_text(name, 1).c_str());
    if (value == nullptr) throw tn::lang_error("Environment variable \"" + name + "\" is not exist.");
    return value;
}

void exit(tn::numeric const& code) {
    // The code modulo 2^32, as a signed 32-bit value.
    int exit_code = static_cast<int>(code.to_integer());
    // The event gets the address of a local variable, valid only until this function returns, so a
    // handler must copy the code if it needs it later.
    tn::current_process->on_process_exit.touch(&exit_code);
}

void init() {
    console_tn_ext::init();
    file_tn_ext::init();
    path_tn_ext::init();

    using kind = tn::callable::types;
    add_namespace(system_ext, "console", console_ext);
    add_namespace(system_ext, "file", file_ext);
    add_namespace(system_ext, "path", path_ext);
    // The four standard streams belong to the C++ library. Their pointers have no owner count, so
    // dropping the last script value never deletes the stream, which an ordinary shared_ptr would
    // try to do. For the same reason a weak_ptr made from one is expired at once.
    add_member(system_ext, "in", any::make_protect<istream_ptr>(unowned_stream<std::istream>(std::cin)));
    add_member(system_ext, "out", any::make_protect<ostream_ptr>(unowned_stream<std::ostream>(std::cout)));
    add_member(system_ext, "err", any::make_protect<ostream_ptr>(unowned_stream<std::ostream>(std::cerr)));
    add_member(system_ext, "log", any::make_protect<ostream_ptr>(unowned_stream<std::ostream>(std::clog)));
    add_native(system_ext, "run", &run, kind::normal);
    add_native(system_ext, "getenv", &getenv, kind::normal);
    add_native(system_ext, "exit", &exit, kind::normal);
    // The names are turned into std::string so that scripts get ordinary string values with the
    // string members.
    add_constant(system_ext, "os_name", std::string(platform::os_name()));
    add_constant(system_ext, "arch_name", std::string(platform::arch_name()));
    add_constant(system_ext, "compiler_name", std::string(platform::compiler_name()));
    add_native(system_ext, "is_platform_windows", &platform::is_platform_win32, kind::normal);
    add_native(system_ext, "is_platform_linux", &platform::is_platform_linux, kind::normal);
    add_native(system_ext, "is_platform_darwin", &platform::is_platform_darwin, kind::normal);
    add_native(system_ext, "is_platform_unix", &platform::is_platform_unix, kind::normal);
}
}  // namespace tn_impl::system_tn_ext

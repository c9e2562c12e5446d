#pragma once
// The system namespace and its nested console, file and path namespaces:
// the script-facing forms of the terminal and file-system functions.
#include <string>

#include "value/any.hpp"
#include "value/handles.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
namespace console_tn_ext {
void init();
tn::numeric terminal_width();
tn::numeric terminal_height();
void gotoxy(tn::numeric const& x, tn::numeric const& y);
void echo(bool on);
void cursor(bool show);
void clrscr();
char getch();
bool kbhit();
}  // namespace console_tn_ext

namespace file_tn_ext {
void init();
// Seconds since the epoch of the last status change / modification; 0 when
// the file cannot be queried.
tn::numeric ctime(std::string const& path);
tn::numeric mtime(std::string const& path);
}  // namespace file_tn_ext

namespace path_tn_ext {
void init();
std::string name(path_info const& entry);
int type(path_info const& entry);
// The entries of a directory as the listing gives them, "." and ".."
// included; raises tn::lang_error "Path does not exist." when it cannot be
// opened.
array_type scan(std::string const& path);
}  // namespace path_tn_ext

namespace system_tn_ext {
// Fills console, file and path, then the system namespace itself.
void init();
// The command processor's raw status (on POSIX the wait status).
tn::numeric run(std::string const& command);
// Raises tn::lang_error when the variable is not set.
std::string getenv(std::string const& name);
// Fires the current process context's exit event with the code.
void exit(tn::numeric const& code);
}  // namespace system_tn_ext
}  // namespace tn_impl

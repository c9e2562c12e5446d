// The console namespace: the terminal functions as scripts call them.
#include "library/conio.hpp"
#include "library/extensions.hpp"
#include "library/system.hpp"

namespace tn_impl::console_tn_ext {
tn::numeric terminal_width() { return tn::numeric(conio::terminal_width()); }
tn::numeric terminal_height() { return tn::numeric(conio::terminal_height()); }

// Each number becomes an int modulo 2^32.
void gotoxy(tn::numeric const& x, tn::numeric const& y) {
    // Fractions are dropped by to_integer before the narrowing, and large numbers wrap: 4294967301
    // becomes 5.
    conio::gotoxy(static_cast<int>(x.to_integer()), static_cast<int>(y.to_integer()));
}

void echo(bool on) { conio::echo(on); }
void cursor(bool show) { conio::cursor(show); }
void clrscr() { conio::clrscr(); }
// Only the low eight bits of the result reach the script, as a character value rather than a
// number.
char getch() { return static_cast<char>(conio::getch()); }
bool kbhit() { return conio::kbhit(); }

// All entries are registered as normal, the kind runtime_ext.cpp also gives to calls that the
// compiler must not run ahead of time: these read or change the live terminal.
void init() {
    using kind = tn::callable::types;
    add_native(console_ext, "terminal_width", &terminal_width, kind::normal);
    add_native(console_ext, "terminal_height", &terminal_height, kind::normal);
    add_native(console_ext, "gotoxy", &gotoxy, kind::normal);
    add_native(console_ext, "echo", &echo, kind::normal);
    add_native(console_ext, "cursor", &cursor, kind::normal);
    add_native(console_ext, "clrscr", &clrscr, kind::normal);
    add_native(console_ext, "getch", &getch, kind::normal);
    add_native(console_ext, "kbhit", &kbhit, kind::normal);
}
}  // namespace tn_impl::console_tn_ext

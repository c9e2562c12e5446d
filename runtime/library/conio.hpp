#pragma once
// The terminal on standard input and standard output: window size, cursor,
// echo and single key presses. Output goes through printf, unflushed.
// Failures are not reported: a call on something that is no terminal does
// what it can and changes nothing else.

namespace tn_impl::conio {
// Columns of the window; 0 when standard input is no terminal.
int terminal_width();
// Rows of the window minus one; 0 when standard input is no terminal.
int terminal_height();
// Moves the cursor to the 0-based column x and row y.
void gotoxy(int x, int y);
void echo(bool on);
void cursor(bool show);
void clrscr();
// One character as getchar gives it (-1 at the end of input), read without
// waiting for a line end and without echo.
int getch();
// Whether a character can be read at once; nothing is consumed.
bool kbhit();
}  // namespace tn_impl::conio

#pragma once
// Standard input for the debugger and the scripts it runs. std::cin reads
// through a buffer over read(2) that, unlike the standard library's file
// buffer, does not wait on when a Ctrl+C arrives: the read ends as if input
// had ended, so the interrupt is seen at once. Clearing the stream's state
// makes it read on.
namespace tn_dbg {
// Puts the buffer under std::cin; once, before anything reads.
void install_terminal_input();
// One key for a confirmation: a character already read into the buffer
// (input piped ahead of the prompt), else the next key pressed.
int read_key();
}  // namespace tn_dbg

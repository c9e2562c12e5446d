#pragma once
// Runs tn_dbg as the user would: with a command line, commands on standard
// input (a pipe) or typed on a pseudo-terminal, in a scratch directory that
// holds the scripts of the test.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "test_time.hpp"

namespace tn_dbg_test {
// A fresh directory that lives as long as the object.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(scratch_dir const&) = delete;
    scratch_dir& operator=(scratch_dir const&) = delete;

    std::filesystem::path const& path() const { return mPath; }
    // Writes a file (a script, a symbol map) into the directory.
    void write(std::string const& name, std::string const& text) const;
    // The whole file; empty when there is none.
    std::string read(std::string const& name) const;
    bool exists(std::string const& name) const;

private:
    std::filesystem::path mPath;
};

// The status lines tn_dbg prints around a run (times read "up to Tms.").
inline constexpr char compiled[] =
    "Compiling...\n"
    "The compiler has exited normally, up to Tms.\n"
    "Launching new interpreter instance...\n";
inline constexpr char normal_end[] = "\nThe interpreter instance has exited normally with exit code 0, up to Tms.\n";
inline constexpr char failed[] =
    "\nFatal Error: An exception was detected, the interpreter instance will terminate immediately.\n"
    "The interpreter instance has exited unexpectedly, up to Tms.\n";

struct outcome {
    std::string out;
    std::string err;
    // The exit status, or -1000 - signal when a signal ended the program.
    int status;
    // The program's peak resident memory in KiB (runs through pipes only).
    long peak_kb = 0;
};

// Runs tn_dbg with the arguments in `dir`, standard input fed with `input`
// and then closed. Times in "up to Nms." read "up to Tms.".
outcome run_debugger(scratch_dir const& dir, std::vector<std::string> const& arguments, std::string const& input = "");

// Whether the runtime compiles and runs the script: tests of language
// features that are not there yet skip themselves.
bool language_runs(std::string const& script);

// tn_dbg on a pseudo-terminal: keys go in as typed, the screen comes back.
class terminal_session {
public:
    terminal_session(scratch_dir const& dir, std::vector<std::string> const& arguments);
    ~terminal_session();
    terminal_session(terminal_session const&) = delete;
    terminal_session& operator=(terminal_session const&) = delete;

    void type(std::string const& keys);
    // Reads until the screen since the last wait shows `text`; returns what
    // was read (empty when the text did not come within the time).
    std::string wait_for(std::string const& text, std::chrono::milliseconds limit = default_limit);
    // Waits for the program's end; the status as in `outcome`.
    int wait_exit(std::chrono::milliseconds limit = default_limit);
    // A limit that only a hung program reaches.
    static constexpr std::chrono::milliseconds default_limit = tn_test::scaled(std::chrono::seconds(30));

private:
    pid_t mChild = -1;
    int mMaster = -1;
    std::string mPending;
};

// The debugger's output with the run times made fixed.
std::string without_times(std::string text);
}  // namespace tn_dbg_test

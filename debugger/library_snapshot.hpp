#pragma once
// The library's shared state as a run found it. The library namespaces and
// the member namespaces of the value types are filled once per process and
// shared by every run, and a script can rebind their members (":=") or
// change the output precision; restoring the snapshot after a run gives the
// next run the library the first one had.
namespace tn_dbg {
// Takes the snapshot; once, after the library is filled.
void save_library_state();
// Puts every member back as the snapshot holds it.
void restore_library_state();
}  // namespace tn_dbg

#pragma once
// Where a statement stands in the source the user sees: its own file, line
// and text, or, when the running compiler holds a symbol map for the
// statement's file, the source file, line and text the map gives.
#include <cstddef>
#include <optional>
#include <string>

namespace tn {
class statement_base;
}

namespace tn_dbg {
struct source_line {
    std::string const* file;
    std::size_t line;
    std::string const* text;
};

// Nothing when the statement's file has a map that gives it no source line.
// Only while a script runs.
std::optional<source_line> locate(tn::statement_base const& statement);
}  // namespace tn_dbg

#include "source_line.hpp"

#include "compiler/compiler.hpp"
#include "debugger_state.hpp"
#include "instance/context.hpp"
#include "interpreter/statement_base.hpp"

namespace tn_dbg {
std::optional<source_line> locate(tn::statement_base const& statement) {
    std::string const& file = statement.get_file_path();
    auto const& maps = context->compiler->tsym_map;
    auto const found = maps.find(file);
    if (found == maps.end()) return source_line{&file, statement.get_line_num(), &statement.get_raw_code()};

    // Compiled line L is entry L - 1 of the map, source line v entry v - 1
    // of the stored lines: the last of each counts.
    tn::tsym_info const& map = found->second;
    std::size_t const compiled = statement.get_line_num();
    if (compiled == 0 || compiled > map.map.size()) return std::nullopt;
    std::size_t const line = map.map[compiled - 1];
    if (line == 0 || line > map.codes.size()) return std::nullopt;
    return source_line{&map.file, line, &map.codes[line - 1]};
}
}  // namespace tn_dbg

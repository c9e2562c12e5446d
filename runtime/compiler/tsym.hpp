#pragma once

// Symbol maps: they tie the lines of a compiled program back to the lines of
// the source file it was made from. A map file is a header line
//     #$tSYM/1.0(<source file>):<item>,<item>,...
// with one item per compiled line ("-" for none, else the source line counted
// from 0), followed by the source lines themselves.

#include "value/api.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn {

struct TN_API tsym_info {
    // Name of the source file, from the header.
    std::string file;
    // One entry per compiled line, counted from 1: 0 when the line has no
    // source line, else the source line counted from 1.
    std::vector<std::size_t> map;
    // The source lines without their line ends; source line v is codes[v - 1].
    std::vector<std::string> codes;
};

// Reads a symbol map from the whole text of a map file. Returns nothing when
// the text has no valid header. A line-map item that is not "-" and does not
// start with a number raises std::invalid_argument; one too large for 64 bits
// std::out_of_range.
TN_API std::optional<tsym_info> parse_tsym(std::string_view text);

// Reads the symbol map in the named file: nothing when the file cannot be
// opened or has no valid header; bad items raise as parse_tsym does.
TN_API std::optional<tsym_info> read_tsym(std::string const& tsym_file);

} // namespace tn

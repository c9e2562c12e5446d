#include "compiler/tsym.hpp"

#include "compiler/compiler.hpp"

#include <fstream>
#include <iterator>
#include <utility>

namespace tn {

namespace {

constexpr std::string_view header_prefix = "#$tSYM/1.0(";

struct tsym_header {
    std::string_view file;
    std::string_view line_map;
};

// Matches the header line as a whole against
//     ^#\$tSYM/1\.0\(([^\)]*)\):(.*)$
// by hand: the regular expression engine of the standard library recurses
// once per character and overflows the stack on the header of a long program.
// The file name ends at the first ")"; the line map, like ".", may hold no
// line terminator.
std::optional<tsym_header> match_header(std::string_view line)
{
    if (!line.starts_with(header_prefix))
        return std::nullopt;
    std::string_view rest = line.substr(header_prefix.size());
    std::size_t close = rest.find(')');
    if (close == std::string_view::npos || rest.substr(close, 2) != "):")
        return std::nullopt;
    std::string_view line_map = rest.substr(close + 2);
    if (line_map.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    return tsym_header{rest.substr(0, close), line_map};
}

void append_item(std::vector<std::size_t>& map, std::string const& item)
{
    if (item.empty())
        return;
    if (item == "-")
        map.push_back(0);
    else
        map.push_back(std::stoull(item, nullptr, 10) + 1);
}

std::vector<std::size_t> parse_line_map(std::string_view text)
{
    std::vector<std::size_t> map;
    std::string item;
    for (char c : text) {
        if (c == ',') {
            append_item(map, item);
            item.clear();
        }
        else {
            item += c;
        }
    }
    append_item(map, item);
    return map;
}

} // namespace

std::optional<tsym_info> parse_tsym(std::string_view text)
{
    std::optional<std::string> header;
    std::vector<std::string> codes;
    // A line that is not empty becomes the header while none was found; empty
    // lines before the header are dropped, every line after it is kept.
    auto take_line = [&](std::string&& line) {
        if (header)
            codes.push_back(std::move(line));
        else if (!line.empty())
            header = std::move(line);
    };

    std::string line;
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        take_line(std::move(line));
        line.clear();
    }
    // The last line has no line feed: a carriage return ending the file is
    // dropped, and an empty remainder is no line. A header written without a
    // final line feed still counts as the header.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!line.empty())
        take_line(std::move(line));

    if (!header)
        return std::nullopt;
    std::optional<tsym_header> parts = match_header(*header);
    if (!parts)
        return std::nullopt;
    return tsym_info{std::string(parts->file), parse_line_map(parts->line_map), std::move(codes)};
}

std::optional<tsym_info> read_tsym(std::string const& tsym_file)
{
    std::ifstream in(tsym_file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parse_tsym(text);
}

void compiler_type::import_tsym(std::string const& path, std::string const& tsym_file)
{
    std::optional<tsym_info> info = read_tsym(tsym_file);
    if (info)
        tsym_map.try_emplace(path, std::move(*info));
}

} // namespace tn

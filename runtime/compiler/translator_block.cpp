// Translation of one outermost block. The open blocks are a stack of frames,
// each collecting the statements of its body; an end line hands the
// innermost frame's statements to its block's method. Nesting depth costs
// frames on the heap, never native stack.
#include <cstddef>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "compiler/method_support.hpp"
#include "compiler/translator.hpp"
#include "instance/context.hpp"
#include "interpreter/statement_base.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
using block_lines = translator_type::block_lines;

bool is_end(method_base const* method) { return method->get_target_type() == statement_types::end; }

// For every header line the index of the line that closes its block.
std::vector<std::size_t> closing_lines(block_lines const& lines) {
    std::vector<std::size_t> closing(lines.size(), 0);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        method_base const* method = lines[i].method;
        if (method->get_type() == method_types::block_start) {
            open.push_back(i);
        } else if (is_end(method)) {
            if (open.empty()) throw internal_error("Unbalanced block lines.");
            closing[open.back()] = i;
            open.pop_back();
        }
    }
    if (!open.empty() || lines.empty() || closing.front() + 1 != lines.size())
        throw internal_error("Unbalanced block lines.");
    return closing;
}

// An open block: the index of its header line and its body's statements.
struct frame {
    std::size_t header;
    statement_list body;
};
}  // namespace

statement_base* translator_type::translate_block(std::shared_ptr<context_type> const& context,
                                                 block_lines const& lines) {
    std::vector<std::size_t> const closing = closing_lines(lines);
    std::vector<frame> frames;
    statement_base* result = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto const& [line, method] = lines[i];
        // The line an error is located at: a header's, or the header's of the
        // block an end line closes.
        std::size_t located = i;
        try {
            if (method->get_type() == method_types::block_start) {
                static_cast<method_end const*>(lines[closing[i]].method)->check_block(method);
                method->check_header(context, line);
                frames.push_back({i, {}});
                continue;
            }
            statement_base* statement = nullptr;
            if (is_end(method)) {
                frame closed = std::move(frames.back());
                frames.pop_back();
                located = closed.header;
                block_line const& header = lines[closed.header];
                statement = static_cast<method_end*>(method)->translate_end(header.method, context, header.line,
                                                                          std::move(closed.body), line);
                if (frames.empty()) {
                    result = statement;
                    break;
                }
            } else {
                statement = method->translate(context, line);
            }
            if (statement != nullptr) frames.back().body.push_back(statement);
        } catch (exception const&) {
            throw;
        } catch (std::exception const& error) {
            if (located == 0) throw;
            std::size_t const line_num = lines[located].line.back()->get_line_num();
            throw exception(line_num, context->file_path, method_support::source_line(*context, line_num),
                            error.what());
        }
    }
    return result;
}
}  // namespace tn

#pragma once
// The grammar table: one token pattern per statement rule with the grammar
// method that builds its statement. Keywords are contextual: while token
// lines are built, match_grammar turns the identifiers at the keyword places
// of every rule that fits a run into that rule's keyword tokens. A finished
// line is matched to the one rule of the same shape (match), and translate
// runs the grammar methods over a program's lines, collecting the lines of
// each outermost block up to its end line; translate_block then builds the
// block's statements in one pass.
#include <deque>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "compiler/token.hpp"
#include "value/phmap.hpp"

namespace tn {
class context_type;
class method_base;
class statement_base;
using statement_list = std::vector<statement_base*>;

class translator_type {
public:
    // A pattern (keyword tokens, expression tokens, an end-of-line token
    // last) and its method, in registration order.
    using grammar_type = std::pair<token_line, method_base*>;
    // A list: moving it allocates nothing, so a table of them grows safely.
    using statement_queue = std::list<statement_base*>;
    // A line of a block with the method of its rule.
    struct block_line {
        token_line line;
        method_base* method;
    };
    using block_lines = std::vector<block_line>;

    void add_method(token_line const& pattern, method_base* method);

    // Rewrites one run of a line (without its end-of-line token) in place:
    // every rule whose keyword skeleton fits puts its own keyword tokens
    // where the run has identifiers spelling those keywords.
    void match_grammar(std::shared_ptr<context_type> const& context, token_line& tokens) const;

    // The method of the one rule whose pattern has the line's shape.
    method_base* match(token_line const& line) const;

    // Translates whole lines, appending their statements to `output`. The raw
    // pass (a file's own lines) first builds each line's expressions and runs
    // the compile-time steps: preprocessing, and a compile-time scope for
    // every block. Every standard error is located at the line being handled,
    // an outermost block's at its header line. The lines are taken over.
    void translate(std::shared_ptr<context_type> const& context, std::deque<token_line> lines,
                   statement_list& output, bool raw);

    // The statement (or null) of one outermost block whose lines were
    // preprocessed already: its header line first, its end line last. One
    // pass without recursion, in the order a block's translation needs: its
    // header checks, its body's statements, then its own statement, so a
    // block of any depth costs memory and time in proportion to its lines.
    // An error is located at its line (one of closing a nested block at that
    // block's header line); those of the outermost block itself are left to
    // the caller.
    static statement_base* translate_block(std::shared_ptr<context_type> const& context, block_lines const& lines);

    // The statements `method` has preprocessed but not yet handed out in the
    // compilation in progress. Each raw pass is a compilation of its own, so a
    // package compiled while a line is preprocessed never takes (or leaves)
    // statements of the importing file; a failed compilation's leftovers go
    // with it.
    statement_queue& pending(method_base const* method);

    std::list<std::shared_ptr<grammar_type>> grammars;

private:
    class compilation_scope;

    using pending_table = phmap::flat_hash_map<method_base const*, statement_queue>;
    // One table per compilation in progress, innermost last; the first serves
    // lines handed to methods outside any raw pass (the line interpreter).
    std::deque<pending_table> mPending{1};
};
}  // namespace tn

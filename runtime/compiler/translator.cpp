/*
 * Turns tokenised lines into statements by comparing them with registered grammar patterns.
 * match_grammar works on a run of tokens and swaps identifiers for keyword tokens where a
 * pattern's keywords fit; match then recognises keywords only in that swapped form and picks the
 * one method for a finished line. translate drives the methods: a line outside any block yields
 * its statement at once, while the lines of a block are collected until its outermost end and
 * translated together. A raw pass also builds expressions, runs the preprocess and postprocess
 * hooks and keeps storage domains in step with open blocks.
 */
#include "compiler/translator.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "compiler/method_support.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "interpreter/statement_base.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
// The keyword code an identifier spells, or null.
action_types const* keyword_of(token_base const* token) {
    if (token->get_type() != token_types::id) return nullptr;
    return language_tables::action_map.find(static_cast<token_id const*>(token)->get_name());
}

bool is_action(token_base const* token, action_types action) {
    return token->get_type() == token_types::action &&
           static_cast<token_action const*>(token)->get_action() == action;
}

// Whether the pattern's keyword skeleton fits the run. Collects the places
// where an identifier spells the keyword the pattern expects; `rewrite` is
// false when nothing of the run is to be replaced.
bool fits(token_line const& pattern, token_line const& run,
          std::vector<std::pair<std::size_t, token_action*>>& places, bool& rewrite) {
    // i is the position in the run, and in_expression says that an expr was passed since the last
    // keyword. With pattern if_, expr and the identifiers "if x", the first is recorded and i
    // becomes 1; the final test 1 < 2 succeeds. A lone "if" fails it, because a trailing
    // expression needs at least one token.
    std::size_t i = 0;
    bool in_expression = false;
    rewrite = false;
    for (token_base* expected : pattern) {
        int const kind = expected->get_type();
        if (kind == token_types::expr) {
            in_expression = true;
            continue;
        }
        if (kind != token_types::action) continue;
        auto* keyword = static_cast<token_action*>(expected);
        action_types const action = keyword->get_action();
        if (in_expression) {
            // An expression runs up to the keyword, and may be empty.
            for (;; ++i) {
                if (i == run.size()) return false;
                action_types const* spelled = keyword_of(run[i]);
                // Any keyword token already in place also ends the expression, even when it is not
                // the one expected; the checks below then decide.
                if ((spelled != nullptr && *spelled == action) || run[i]->get_type() == token_types::action) break;
            }
        } else if (i == run.size()) {
            // The run ended where a keyword was due, with no expression before it. It still fits,
            // and rewrite keeps what the earlier keywords decided.
            return true;
        }
        token_base* token = run[i];
        if (action_types const* spelled = keyword_of(token)) {
            // An identifier spelling a different keyword rules the pattern out, even if earlier
            // places were collected.
            if (*spelled != action) return false;
            places.emplace_back(i, keyword);
            rewrite = true;
        } else if (!is_action(token, action)) {
            // The token is not the expected keyword, so comparison stops here and the pattern fits
            // only if this is the run's last token. A plain identifier also cancels the
            // replacements collected so far.
            if (token->get_type() == token_types::id) rewrite = false;
            return i + 1 == run.size();
        }
        in_expression = false;
        ++i;
    }
    return in_expression ? i < run.size() : i == run.size();
}

// Pattern and line tokens match when both are absent, or both present of
// one kind and, for keywords, of one action.
bool same_shape(token_base const* expected, token_base const* token) {
    // Only the kind and the action are compared, so two signal tokens with different operator
    // codes have the same shape.
    if (expected == nullptr || token == nullptr) return expected == token;
    if (expected->get_type() != token->get_type()) return false;
    return expected->get_type() != token_types::action ||
           static_cast<token_action const*>(expected)->get_action() ==
               static_cast<token_action const*>(token)->get_action();
}

}  // namespace

// Opens the pending table of one raw pass and drops it when the pass ends.
class translator_type::compilation_scope {
public:
    // Raw passes may nest: each adds its table at the back, where pending looks, and the
    // destructor uncovers the previous one even when an exception ends the pass. Growing a deque
    // at its end leaves references to the other tables valid.
    explicit compilation_scope(std::deque<pending_table>& tables) : mTables(tables) { mTables.emplace_back(); }
    compilation_scope(compilation_scope const&) = delete;
    compilation_scope& operator=(compilation_scope const&) = delete;
    ~compilation_scope() { mTables.pop_back(); }

private:
    std::deque<pending_table>& mTables;
};

void translator_type::add_method(token_line const& pattern, method_base* method) {
    // Registration order is the order in which match_grammar tries the patterns. It does not
    // affect match, which rejects a line that fits two.
    grammars.push_back(std::make_shared<grammar_type>(pattern, method));
}

void translator_type::match_grammar(std::shared_ptr<context_type> const&, token_line& tokens) const {
    std::vector<std::pair<std::size_t, token_action*>> places;
    for (auto const& grammar : grammars) {
        // fits only appends, and may fail after recording some places, so the list is emptied for
        // each grammar and applied only once the whole pattern has fitted.
        places.clear();
        bool rewrite = false;
        if (!fits(grammar->first, tokens, places, rewrite) || !rewrite) continue;
        // The token put in is the pattern's own object, shared by the lines that use it, so it
        // does not carry the line number of the identifier it replaces. Later grammars in the loop
        // see the changed run.
        for (auto const& [index, keyword] : places) tokens[index] = keyword;
    }
}

method_base* translator_type::match(token_line const& line) const {
    if (line.size() < 2) throw compile_error("Empty input when matching grammar.");
    method_base* found = nullptr;
    for (auto const& grammar : grammars) {
        token_line const& pattern = grammar->first;
        if (pattern.size() != line.size() || !same_shape(pattern.front(), line.front())) continue;
        bool fits = true;
        // The last token is left out of the comparison; for a line of four tokens, positions 0, 1
        // and 2 decide.
        for (std::size_t i = 1; fits && i + 1 < line.size(); ++i) fits = same_shape(pattern[i], line[i]);
        if (!fits) continue;
        // The search goes on after a hit so that a second fitting pattern is reported instead of
        // the first silently winning.
        if (found != nullptr) throw compile_error("Ambiguous grammar.");
        found = grammar->second;
    }
    if (found == nullptr) throw compile_error("Unknown grammar.");
    return found;
}

translator_type::statement_queue& translator_type::pending(method_base const* method) {
    // Needs an open raw pass: without one mPending may be empty, and back() on an empty deque is
    // undefined.
    return mPending.back()[method];
}

void translator_type::translate(std::shared_ptr<context_type> const& context, std::deque<token_line> lines,
                                statement_list& output, bool raw) {
    std::optional<compilation_scope> compilation;
    if (raw) compilation.emplace(mPending);
    compiler_type& compiler = *context->compiler;

    // One entry per open block, innermost last. collected holds the lines of the outermost block,
    // its start and end included.
    std::vector<method_base*> open_blocks;
    open_blocks.reserve(64);
    block_lines collected;
    std::size_t block_line = 0;

    for (token_line& line : lines) {
        token_line copy = std::move(line);
        // The number comes from the last token and is read before build_expressions may alter the
        // line. A line must therefore hold at least one token.
        std::size_t const line_num = copy.back()->get_line_num();
        // Errors of a closed outermost block are located at its first line.
        std::size_t error_line = line_num;
        try {
            if (raw) compiler.build_expressions(copy, line_num);
            method_base* const method = match(copy);
            switch (method->get_type()) {
                case method_types::single_line: {
                    bool const is_end = method->get_target_type() == statement_types::end;
                    if (open_blocks.empty()) {
                        if (is_end) throw compile_error("Hanging end statement.");
                        if (raw) method->preprocess(context, copy);
                        // A null result means that the line contributes no statement.
                        if (statement_base* statement = method->translate(context, copy))
                            output.push_back(statement);
                        break;
                    }
                    if (is_end) {
                        if (raw) {
                            domain_manager& storage = context->instance->storage;
                            storage.remove_set();
                            // The domain is moved out before remove_domain discards it, so the
                            // method that opened the block can still receive it in postprocess.
                            // That method is the last entry of open_blocks, hence the pop comes
                            // afterwards.
                            domain_type const domain(std::move(storage.current_domain()));
                            storage.remove_domain();
                            open_blocks.back()->postprocess(context, domain);
                        }
                        open_blocks.pop_back();
                    } else if (raw) {
                        method->preprocess(context, copy);
                    }
                    collected.push_back({std::move(copy), method});
                    if (!open_blocks.empty()) break;
                    error_line = block_line;
                    block_lines block = std::move(collected);
                    // A moved-from container has an unspecified content, so it is cleared before
                    // the next block collects into it.
                    collected.clear();
                    if (statement_base* statement = translate_block(context, block)) output.push_back(statement);
                    break;
                }
                case method_types::block_start:
                    if (open_blocks.empty()) block_line = line_num;
                    open_blocks.push_back(method);
                    if (raw) {
                        domain_manager& storage = context->instance->storage;
                        // The domain and set are opened before preprocess runs, so what the method
                        // registers there belongs to the block; the matching end removes them in
                        // reverse order.
                        storage.add_domain();
                        storage.add_set();
                        method->preprocess(context, copy);
                    }
                    collected.push_back({std::move(copy), method});
                    break;
                // Run for its effects alone: the result is dropped and the line is not collected,
                // even inside an open block.
                case method_types::translate_once: method->translate(context, copy); break;
                default: throw compile_error("Null type of grammar.");
            }
        } catch (exception const&) {
            // Caught first so that an exception of this type keeps the location it already has;
            // the handler below gives other standard exceptions a line, file and source text.
            throw;
        } catch (std::exception const& error) {
            throw exception(error_line, context->file_path, method_support::source_line(*context, error_line), error.what());
        }
    }
    // Blocks still open here have left their lines in collected, with no statement produced for
    // them.
    if (!open_blocks.empty()) throw compile_error("Lack of the \"end\" signal.");
}
}  // namespace tn

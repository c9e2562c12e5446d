// Token lines: the line splitter, bracket grouping and the whole-file entry.
#include <optional>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"

namespace tn {
namespace {
enum class bracket { round, square, curly };

struct bracket_signal {
    bracket kind;
    bool opening;
};

// The type test comes before the cast, since only signal tokens may be read as token_signal.
// Signals that are not one of the six brackets, such as a comma, give nullopt just like ordinary
// tokens.
std::optional<bracket_signal> as_bracket(token_base const* token) {
    if (token->get_type() != token_types::signal) return std::nullopt;
    switch (static_cast<token_signal const*>(token)->get_signal()) {
        case signal_types::small_open: return bracket_signal{bracket::round, true};
        case signal_types::small_close: return bracket_signal{bracket::round, false};
        case signal_types::middle_open: return bracket_signal{bracket::square, true};
        case signal_types::middle_close: return bracket_signal{bracket::square, false};
        case signal_types::large_open: return bracket_signal{bracket::curly, true};
        case signal_types::large_close: return bracket_signal{bracket::curly, false};
        default: return std::nullopt;
    }
}

bool is_signal(token_base const* token, signal_types code) {
    return token->get_type() == token_types::signal && static_cast<token_signal const*>(token)->get_signal() == code;
}

token_signal* opening_signal(bracket kind) {
    switch (kind) {
        case bracket::round: return new token_signal(signal_types::small_open);
        case bracket::square: return new token_signal(signal_types::middle_open);
        default: return new token_signal(signal_types::large_open);
    }
}

// The pair becomes a single signal, so the grouping pass sees an ordinary token and never opens a
// list for it.
token_signal* empty_pair_signal(bracket kind) {
    switch (kind) {
        case bracket::round: return new token_signal(signal_types::empty_small);
        case bracket::square: return new token_signal(signal_types::empty_middle);
        default: return new token_signal(signal_types::empty_large);
    }
}

// The elements are moved into the new token, so the caller's list must not be used afterwards.
token_base* bracket_list(bracket kind, token_bracket_list::element_list elements) {
    switch (kind) {
        case bracket::round: return new token_sblist(std::move(elements));
        case bracket::square: return new token_mblist(std::move(elements));
        default: return new token_lblist(std::move(elements));
    }
}

// Pops the innermost open bracket for a closing one of the given kind.
void close_bracket(std::vector<bracket>& open, bracket kind) {
    if (open.empty()) throw compile_error("Parentheses do not match.");
    // The message names the kind of the closing bracket that was met, not of the one left open:
    // "(]" reports the Middle Bracket.
    if (open.back() != kind) {
        switch (kind) {
            case bracket::round: throw compile_error("The parentheses type does not match.(Request Small Bracket)");
            case bracket::square: throw compile_error("The parentheses type does not match.(Request Middle Bracket)");
            case bracket::curly: throw compile_error("The parentheses type does not match.(Request Large Bracket)");
        }
    }
    open.pop_back();
}

// Besides whole token lines, this guards each element of a bracket list, so "(a,)" and "(,a)"
// raise this error too.
void require_tokens(token_line const& tokens) {
    if (tokens.empty()) throw compile_error("Received empty token buffer.");
}
}  // namespace

// Stops at split lines. Brackets and expressions are still flat here, unlike in build_line, which
// goes on to build_expressions.
void compiler_type::build_ast(std::deque<char> const& chars, std::deque<token_line>& lines, charset set) {
    token_line tokens;
    translate_into_tokens(chars, tokens, set);
    process_token_buff(tokens, lines);
}

void compiler_type::build_line(std::deque<char> const& chars, std::deque<token_line>& lines, std::size_t line_num,
                               charset set) {
    token_line tokens;
    process_char_buff(chars, tokens, set);
    tokens.push_back(new token_endline(line_num));
    // The deque may already hold earlier lines. Remembering its size keeps them from being
    // rewritten a second time.
    std::size_t const first = lines.size();
    process_token_buff(tokens, lines);
    for (std::size_t i = first; i < lines.size(); ++i) build_expressions(lines[i], lines[i].back()->get_line_num());
}

// The line must not be empty, because its first token is read before any check. Lines from
// process_token_buff hold at least two tokens.
void compiler_type::build_expressions(token_line& line, std::size_t line_num) {
    // The names of an import line are never folded: a name bound earlier (by
    // another import, say) would otherwise arrive as the value it stands for
    // instead of the package name the line asks for.
    token_base const* first = line.front();
    bool const import_line = first->get_type() == token_types::action &&
                             static_cast<token_action const*>(first)->get_action() == action_types::import_;
    // The "or" keeps folding off when the caller had already turned it off. The old value is put
    // back on both the normal and the throwing path, so one bad line cannot change how later lines
    // are folded.
    bool const saved = std::exchange(disable_optimizer, disable_optimizer || import_line);
    try {
        process_brackets(line);
        kill_brackets(line, line_num);
        kill_expr(line);
    } catch (...) {
        disable_optimizer = saved;
        throw;
    }
    disable_optimizer = saved;
}

// The text is one expression, so no grammar matching or line splitting takes place, and
// kill_brackets gets the fixed line number 1. Text that yields no tokens raises an error in
// process_brackets.
void compiler_type::build_expr(std::deque<char> const& chars, expression_tree& tree, charset set) {
    token_line tokens;
    process_char_buff(chars, tokens, set);
    process_brackets(tokens);
    kill_brackets(tokens, 1);
    gen_tree(tree, tokens);
}

void compiler_type::build_expr_as_written(std::deque<char> const& chars, expression_tree& tree, charset set) {
    bool const saved = std::exchange(disable_optimizer, true);
    try {
        build_expr(chars, tree, set);
    } catch (...) {
        disable_optimizer = saved;
        throw;
    }
    disable_optimizer = saved;
}

void compiler_type::process_token_buff(token_line& tokens, std::deque<token_line>& lines) {
    // The swap empties `tokens`, which is then refilled with the rewritten stream. The caller's
    // list and the split lines thus share the same token pointers.
    token_line input;
    input.swap(tokens);
    token_line run;
    for (token_base* token : input) {
        // A ";" arrives as a signal. Turning it into a real end-of-line token with its own line
        // number lets both loops treat it like the end of a physical line.
        if (is_signal(token, signal_types::endline)) token = new token_endline(token->get_line_num());
        int const kind = token->get_type();
        if (kind != token_types::action && kind != token_types::endline) {
            run.push_back(token);
            continue;
        }
        // A run is the stretch of tokens between keywords or line ends. match_grammar gets it
        // before it is copied out, so changes made to the run reach the stream.
        if (!run.empty()) {
            translator.match_grammar(context, run);
            tokens.insert(tokens.end(), run.begin(), run.end());
            run.clear();
        }
        tokens.push_back(token);
    }
    // The entry points always end the stream with an end-of-line token.
    if (!run.empty()) throw internal_error("Token stream does not end with an end of line.");

    token_line line;
    for (token_base* token : tokens) {
        line.push_back(token);
        if (token->get_type() != token_types::endline) continue;
        // A lone end-of-line token is an empty statement and is dropped: "a;;b" gives two lines,
        // not three. The clear afterwards also puts the moved-from line back into a known empty
        // state.
        if (line.size() >= 2) lines.push_back(std::move(line));
        line.clear();
    }
}

// An opening bracket is held back until the next token shows whether its pair is empty. For
// "f(())" the first "(" is written when the second arrives, the second meets ")" and becomes "()",
// and the last ")" is written as it is.
void compiler_type::process_empty_brackets(token_line& tokens) {
    require_tokens(tokens);
    token_line result;
    std::vector<bracket> open;
    std::optional<bracket> held;  // an opening bracket not written yet
    for (token_base* token : tokens) {
        auto const signal = as_bracket(token);
        if (signal && signal->opening) {
            if (held) result.push_back(opening_signal(*held));
            open.push_back(signal->kind);
            held = signal->kind;
            continue;
        }
        if (signal) {
            // The kind is checked before anything is written, so a held bracket is known to match
            // and "(]" cannot turn into an empty pair.
            close_bracket(open, signal->kind);
            if (held) {
                result.push_back(empty_pair_signal(signal->kind));
                held.reset();
            } else {
                result.push_back(token);
            }
            continue;
        }
        if (held) {
            result.push_back(opening_signal(*held));
            held.reset();
        }
        result.push_back(token);
    }
    if (!open.empty()) throw compile_error("Parentheses do not match.");
    tokens = std::move(result);
}

void compiler_type::process_brackets(token_line& tokens) {
    require_tokens(tokens);
    // This has to come first: end_element refuses an empty element, so a plain "()" would
    // otherwise raise an error.
    process_empty_brackets(tokens);
    // The open pairs, innermost last, each with the elements it has so far
    // and the one being collected. One pass: nesting costs no native stack
    // and every token is handled once.
    struct open_pair {
        bracket kind;
        token_line element;
        token_bracket_list::element_list elements;
    };
    std::vector<open_pair> open;
    std::vector<bracket> kinds;
    token_line result;
    // Runs at a comma and at a closing bracket, so the last element needs no comma after it.
    auto end_element = [](open_pair& pair) {
        require_tokens(pair.element);
        pair.elements.push_back(std::move(pair.element));
        pair.element.clear();
    };
    // For "f(a, b[1])" the "]" turns 1 into a square list that joins b in the open element. The
    // ")" then makes a round list of two elements, and the result is f followed by that list. A
    // comma outside all brackets stays an ordinary token.
    for (token_base* token : tokens) {
        auto const signal = as_bracket(token);
        if (signal && signal->opening) {
            open.push_back({signal->kind, {}, {}});
            kinds.push_back(signal->kind);
        } else if (signal) {
            // `kinds` mirrors `open` entry for entry. This call throws when nothing is open, so
            // the back() below has an entry to return.
            close_bracket(kinds, signal->kind);
            open_pair& pair = open.back();
            end_element(pair);
            token_base* list = bracket_list(signal->kind, std::move(pair.elements));
            // The pop must come before the push, so that back() is the enclosing pair. It also
            // ends the life of `pair`, whose elements have already been moved out.
            open.pop_back();
            (open.empty() ? result : open.back().element).push_back(list);
        } else if (!open.empty() && is_signal(token, signal_types::comma)) {
            end_element(open.back());
        } else {
            (open.empty() ? result : open.back().element).push_back(token);
        }
    }
    if (!open.empty()) throw compile_error("Parentheses do not match.");
    tokens = std::move(result);
}
}  // namespace tn

#pragma once
// Helpers for the front-end tests: a compiler with its context, and a short
// text form of token streams and lines that shows bracket lists with their
// elements.
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "compiler/compiler.hpp"
#include "instance/context.hpp"
#include "value/value.hpp"

namespace front_end_test {
using tn::token_base;
using tn::token_line;

inline std::deque<char> chars(std::string_view text) { return std::deque<char>(text.begin(), text.end()); }

// The text of whatever an action throws, or "no error". A standard exception
// gives its what(), a script exception "lang: " and its message.
template <typename Action>
std::string thrown_text(Action&& action) {
    try {
        action();
    } catch (tn::lang_error const& error) {
        return std::string("lang: ") + error.what();
    } catch (std::exception const& error) {
        return error.what();
    }
    return "no error";
}

// Token texts joined by blanks: an identifier is its name, a signal its
// text, a value its dump value text ("1", "\"s\"", "'c'"), an end of line
// "$" and its line number, a keyword "@" and its code, a literal
// lit(text|suffix), and a bracket list its elements inside its brackets.
inline std::string render(token_line const& tokens);

inline std::string render_token(token_base const* token) {
    std::ostringstream out;
    switch (token->get_type()) {
        case tn::token_types::endline: out << '$' << token->get_line_num(); break;
        case tn::token_types::action:
            out << '@' << static_cast<int>(static_cast<tn::token_action const*>(token)->get_action());
            break;
        case tn::token_types::signal:
            out << tn::signal_text(static_cast<tn::token_signal const*>(token)->get_signal());
            break;
        case tn::token_types::id: out << static_cast<tn::token_id const*>(token)->get_name(); break;
        case tn::token_types::value: {
            std::ostringstream dumped;
            token->dump(dumped);
            std::string text = dumped.str();  // "< Value = X>"
            out << text.substr(10, text.size() - 11);
            break;
        }
        case tn::token_types::literal: {
            auto const* literal = static_cast<tn::token_literal const*>(token);
            out << "lit(" << literal->get_literal() << '|' << literal->get_suffix() << ')';
            break;
        }
        case tn::token_types::sblist:
        case tn::token_types::mblist:
        case tn::token_types::lblist: {
            static constexpr std::string_view brackets[] = {"()", "[]", "{}"};
            std::string_view pair = brackets[token->get_type() - tn::token_types::sblist];
            out << pair[0];
            bool first = true;
            for (token_line const& element : static_cast<tn::token_bracket_list const*>(token)->get_list()) {
                out << (first ? "" : ", ") << render(element);
                first = false;
            }
            out << pair[1];
            break;
        }
        default: token->dump(out);
    }
    return out.str();
}

inline std::string render(token_line const& tokens) {
    std::string text;
    for (token_base const* token : tokens) {
        if (!text.empty()) text += ' ';
        text += render_token(token);
    }
    return text;
}

inline std::string render(std::deque<token_line> const& lines) {
    std::string text;
    for (token_line const& line : lines) {
        if (!text.empty()) text += " | ";
        text += render(line);
    }
    return text;
}

// A compiler working in a fresh context whose file path is "test.tn".
struct compiler_fixture {
    std::shared_ptr<tn::context_type> context = std::make_shared<tn::context_type>();
    tn::compiler_type compiler{context};

    compiler_fixture() { context->file_path = "test.tn"; }

    token_line scan(std::string_view text, tn::charset set = tn::charset::utf8) {
        token_line tokens;
        compiler.process_char_buff(chars(text), tokens, set);
        return tokens;
    }
    std::string scanned(std::string_view text, tn::charset set = tn::charset::utf8) {
        return render(scan(text, set));
    }
    token_line preprocess(std::string_view text, tn::charset set = tn::charset::utf8) {
        token_line tokens;
        compiler.translate_into_tokens(chars(text), tokens, set);
        return tokens;
    }
};
}  // namespace front_end_test

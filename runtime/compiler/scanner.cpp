// The scanner: the characters of one line or one expression to tokens, in
// one pass over their wide-character form.
#include <cctype>
#include <string>

#include "compiler/compiler.hpp"

namespace tn {
namespace {
// The range test comes first because std::isspace is undefined for values that do not fit an
// unsigned char.
bool is_space(char32_t c) { return c <= 0x7F && std::isspace(static_cast<int>(c)) != 0; }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_signal(char32_t c) { return language_tables::signals.contains(c); }

// A state machine over one text. Outside literals mMode says what kind of run mText is gathering;
// inside one, mInChar or mInString overrides the mode. Literals open only in start mode, where
// mText is empty, so the literal's text never mixes with a run.
class scanner {
public:
    scanner(compiler_type& compiler, codecvt::charset const& converter, token_line& tokens)
        : mCompiler(compiler), mConverter(converter), mTokens(tokens) {}

    void scan(std::u32string const& text) {
        std::size_t const size = text.size();
        std::size_t i = 0;
        while (i < size) {
            char32_t const c = text[i];
            // Tested before the comment sign, so a # inside a literal is ordinary text.
            if (mInChar || mInString) {
                read_literal_char(c, i + 1 < size ? &text[i + 1] : nullptr);
                ++i;
                continue;
            }
            if (c == U'#') break;  // the rest of the line is a comment
            // A character that ends a run is read up to three times. At the + of a+b, identifier
            // mode makes the token a and returns to start, start switches to op, and op takes the
            // character.
            if (step(c)) ++i;
        }
        if (mInChar) throw compile_error("Lack of the '.");
        if (mInString) throw compile_error("Lack of the \".");
        if (!mText.empty()) finish_run();
    }

private:
    enum class mode { start, op, identifier, number, suffix };

    // One character outside literals; false when the same character is to
    // be read again in the new mode.
    bool step(char32_t c) {
        switch (mMode) {
            case mode::start:
                if (c == U'\'') {
                    mInChar = true;
                } else if (c == U'"') {
                    mInString = true;
                } else if (is_space(c)) {
                } else if (is_signal(c)) {
                    // The character is left unread so that the new mode takes it through the same
                    // push_back as the rest of the run.
                    mMode = mode::op;
                    return false;
                } else if (is_digit(c)) {
                    mMode = mode::number;
                    return false;
                } else if (mConverter.is_identifier(c)) {
                    mMode = mode::identifier;
                    return false;
                } else {
                    throw compile_error("Uknown character: " + mConverter.wide2local(std::u32string(1, c)));
                }
                return true;
            case mode::op:
                if (is_signal(c)) break;
                return restart();
            case mode::identifier:
            case mode::suffix:
                if (mConverter.is_identifier(c)) break;
                return restart();
            case mode::number:
                // A dot joins only a run that a digit has begun: 3.5 is one number, while .5 gives
                // the operator . and the number 5.
                if (is_digit(c) || c == U'.') break;
                return restart();
        }
        mText.push_back(c);
        return true;
    }

    bool restart() {
        finish_run();
        mMode = mode::start;
        return false;
    }

    // Makes the token(s) of the accumulated run of the current mode.
    void finish_run() {
        switch (mMode) {
            case mode::op: split_operators(); break;
            case mode::identifier: make_word(); break;
            case mode::number: make_number(); break;
            // The literal token is already in mTokens; close_string put it there before the suffix
            // was read.
            case mode::suffix: mLiteral->set_suffix(local_text()); break;
            case mode::start: break;
        }
        mText.clear();
    }

    void read_literal_char(char32_t c, char32_t const* next) {
        // Comes before the quote tests, so an escaped quote is added to the text instead of
        // closing the literal.
        if (mEscape) {
            mText.push_back(compiler_type::escape_map.match(c));
            mEscape = false;
        } else if (c == U'\\') {
            mEscape = true;
        } else if (mInChar && c == U'\'') {
            close_char();
        } else if (mInString && c == U'"') {
            close_string(next);
        } else {
            mText.push_back(c);
        }
    }

    void close_char() {
        if (mText.empty()) throw compile_error("Do not allow empty character.");
        // Escapes are already resolved here, so a backslash and an n count as one character.
        if (mText.size() > 1) throw compile_error("Char must be a single character.");
        if (mText[0] > 127) throw compile_error("Do not support unicode character. Please using string instead.");
        mTokens.push_back(mCompiler.new_value(tn_impl::any(static_cast<char>(mText[0]))));
        mText.clear();
        mInChar = false;
    }

    // A string directly followed by an identifier character is a literal
    // whose suffix names the function that converts it.
    void close_string(char32_t const* next) {
        if (next != nullptr && mConverter.is_identifier(*next)) {
            // The token goes in with an empty suffix, and suffix mode fills it in when its run
            // ends. Clearing mText below keeps the string's own text out of that suffix.
            mLiteral = new token_literal(local_text(), std::string());
            mTokens.push_back(mLiteral);
            mMode = mode::suffix;
        } else {
            mTokens.push_back(mCompiler.new_value(tn_impl::any(local_text())));
        }
        mText.clear();
        mInString = false;
    }

    void make_word() {
        std::string word = local_text();
        // Reserved words here are operators and constants written as words: and gives the same
        // signal code as &&.
        if (auto const* factory = compiler_type::reserved_map.find(word))
            mTokens.push_back((*factory)());
        else
            mTokens.push_back(new token_id(word));
    }

    void make_number() {
        numeric number;
        try {
            number = parse_number(local_text());
        } catch (lang_error const& error) {
            // A literal that does not convert is an error of the source line.
            throw compile_error(error.what());
        }
        mTokens.push_back(mCompiler.new_value(tn_impl::any(number)));
    }

    // Cuts a run of operator characters greedily from the left: a character
    // joins the piece while the longer piece is still an operator.
    void split_operators() {
        std::string const run = local_text();
        std::string piece;
        for (char c : run) {
            piece.push_back(c);
            // Growing by one character at a time works only if every prefix of an operator is
            // itself in signal_map. The run :=- grows to := and fails with the minus, so := is
            // emitted and - starts the next piece. A lone character must be in the map too, or an
            // empty piece would be emitted.
            if (compiler_type::signal_map.find(piece) != nullptr) continue;
            piece.pop_back();
            emit_signal(piece);
            piece.assign(1, c);
        }
        emit_signal(piece);
    }

    void emit_signal(std::string const& piece) {
        mTokens.push_back(new token_signal(compiler_type::signal_map.match(piece)));
    }

    std::string local_text() const { return mConverter.wide2local(mText); }

    compiler_type& mCompiler;
    codecvt::charset const& mConverter;
    token_line& mTokens;
    mode mMode = mode::start;
    bool mInChar = false;
    bool mInString = false;
    bool mEscape = false;
    std::u32string mText;
    // Set by close_string and used only in suffix mode; the scanner does not delete it.
    token_literal* mLiteral = nullptr;
};
}  // namespace

void compiler_type::process_char_buff(std::deque<char> const& chars, token_line& tokens, charset set) {
    if (chars.empty()) throw compile_error("Received empty character buffer.");
    codecvt::charset const& converter = codecvt::converter_for(set);
    // Each call has a scanner of its own, so a literal left open is an error at the end of this
    // text and cannot continue in the next. Converting first makes a multi-byte character one
    // element for the scanner.
    scanner(*this, converter, tokens).scan(converter.local2wide(chars));
}
}  // namespace tn

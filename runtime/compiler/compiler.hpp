#pragma once
// The compiler of one context (shared by its sub-contexts): the compile-time
// state and the front end's operations, from source characters to token
// lines. The language tables are process-wide statics inherited from
// language_tables (compiler_type::signal_map and so on).
//
// Sections: compile-time state; constant values; source input (lexer.cpp,
// preprocessor.cpp, scanner.cpp); dumps. Later stages (parser, rewriter and
// folder, translation) add their members in sections of their own.
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "compiler/charset.hpp"
#include "compiler/tables.hpp"
#include "compiler/token.hpp"
#include "compiler/translator.hpp"
#include "compiler/tsym.hpp"
#include "value/any.hpp"

namespace tn {
class context_type;

class compiler_type : public language_tables {
public:
    class preprocessor;

    // Creating a compiler forgets the structure types of every earlier one:
    // the process-wide inheritance table is emptied.
    explicit compiler_type(std::shared_ptr<context_type> context);
    compiler_type(compiler_type const&) = delete;
    compiler_type& operator=(compiler_type const&) = delete;

    // ---- Compile-time state ----

    // Values that became value tokens at compile time; they are protected
    // while pooled and made constant when a compile ends.
    std::vector<tn_impl::any> constant_pool;
    // True only while the parameters of a lambda are trimmed.
    bool trimming_lambda_params = false;
    // Set while the parameter list of a function definition becomes trees:
    // those trees are trimmed but never folded.
    bool parsing_function_params = false;
    // The context the compiler works in (swapped by package imports).
    std::shared_ptr<context_type> context;
    // The grammar table.
    translator_type translator;
    // Import results by key (directory + "/" + name, or the path of a source
    // import); shared by a context and its sub-contexts.
    phmap::flat_hash_map<std::string, std::shared_ptr<name_space>> import_cache;
    // The sub-contexts made under this compiler for imports. Each holds itself
    // through its instance, so collecting the top-level context releases them.
    std::vector<std::weak_ptr<context_type>> subcontexts;
    // The files imports ran to the end, in the order their runs ended (a
    // package's own imports before it), each with the namespace it gave.
    struct finished_import {
        std::weak_ptr<context_type> context;
        std::shared_ptr<name_space> names;
    };
    std::vector<finished_import> finished_imports;
    // The keys whose import is running: meeting one again is an import cycle.
    phmap::flat_hash_set<std::string> imports_running;
    // Symbol maps by program path.
    phmap::flat_hash_map<std::string, tsym_info> tsym_map;
    // When true, expression trees are not folded.
    bool disable_optimizer = false;
    // When true, an expression line whose tree is one constant makes no
    // statement; the line interpreter clears it.
    bool skip_constant_expressions = true;

    // ---- Constant values ----

    // The only way a compile-time value becomes a value token: an ordinary
    // value (or the empty value) enters the constant pool and is protected;
    // an already protected value is taken as it is.
    token_value* new_value(tn_impl::any const& value);
    // The pool step of new_value alone, for values that need no token.
    void add_to_pool(tn_impl::any const& value);
    // When a compile ends: every pooled value becomes constant, together with
    // all the values it holds, so no part of a literal can be changed.
    void make_pool_constant();
    // Where an array or a pair the folder made sits in the constant pool,
    // with the elements of an array, so an enclosing literal or pair can
    // take the value over instead of copying it. A pair has no elements here.
    struct pooled_value {
        static constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::vector<std::size_t> elements;
        std::size_t self;
    };
    phmap::flat_hash_map<tn_impl::any::proxy const*, pooled_value> pooled_values;

    // ---- Source input ----

    // A whole file: preprocessing, then line splitting. Appends token lines.
    void build_ast(std::deque<char> const& chars, std::deque<token_line>& lines, charset set);
    // One interactive line (no preprocessor): appends its statements, each
    // with its brackets rewritten and its expressions built; the line's end
    // carries `line_num`.
    void build_line(std::deque<char> const& chars, std::deque<token_line>& lines, std::size_t line_num,
                    charset set);
    // Groups one token line's brackets and turns the runs between its
    // keywords into expression trees (never folded on an import line).
    void build_expressions(token_line& line, std::size_t line_num);
    // One expression text into `tree`.
    void build_expr(std::deque<char> const& chars, expression_tree& tree, charset set);
    // The same, never folded: for a tree evaluated later, or in scopes other
    // than those the compiler knows (a fiber's, a call's at a stop).
    void build_expr_as_written(std::deque<char> const& chars, expression_tree& tree, charset set);
    // Runs the preprocessor over a whole text; appends the tokens of every
    // code line and their end-of-line tokens. Records each physical line in
    // the context's file_buff.
    void translate_into_tokens(std::deque<char> const& chars, token_line& tokens, charset set);
    // The scanner: appends the tokens of the characters.
    void process_char_buff(std::deque<char> const& chars, token_line& tokens, charset set);
    // The line splitter: cuts the stream at end-of-line tokens and ";",
    // puts grammar keywords in place, and appends the non-empty lines.
    // `tokens` holds all tokens of the lines afterwards.
    void process_token_buff(token_line& tokens, std::deque<token_line>& lines);
    // Groups every outermost bracket pair into one bracket-list token, in place.
    static void process_brackets(token_line& tokens);
    // The pre-pass of process_brackets: an empty pair becomes one "()",
    // "[]" or "{}" signal, and the pairs are checked.
    static void process_empty_brackets(token_line& tokens);

    // ---- Expression parser (parser.cpp) ----

    // Rewrites one line (or one bracketed run) in place: bracket lists become
    // argument lists, indices, arrays and lambda parameter lists, and marker
    // operators go in for calls, accesses, lambdas (carrying `line`) and the
    // names a declaration introduces.
    void kill_brackets(token_line& tokens, std::size_t line);
    // Rewrites one line in place: every run between keywords, or between a
    // keyword and the end of line, becomes one expression token.
    void kill_expr(token_line& tokens);
    // Replaces `tree` by the tree of the run `tokens`, trimmed and, unless
    // folding is off, folded. The run is not changed.
    void gen_tree(expression_tree& tree, token_line& tokens);
    // A group's expression token over the tree of its run (gen_tree).
    token_expr* gen_group(token_line& tokens);
    // Marks the root of a tree gen_tree has built as settled.
    void settle(expression_tree const& tree) const noexcept;
    // Appends the run's operators and operands to the two deques, with an
    // absent operand (null) where an operator has none.
    static void split_token(token_line& tokens, token_line& operators, token_line& operands);
    // Replaces `tree` by the untrimmed tree of the operators by precedence;
    // parenthesised groups among the operands become expression tokens.
    void build_tree(expression_tree& tree, token_line& operators, token_line& operands);
    // The precedence level of an operator token; higher binds tighter.
    static int get_signal_level(token_base* token);
    // Whether the operator is an assignment: a chain of them groups to the right.
    static bool is_left_associative(token_base* token);

    // ---- Expression rewriter and constant folder ----

    // How a subtree is trimmed: as a whole tree; as an operand of ","; as a
    // declared name or a lambda body.
    enum class trim_type : int { whole = 0, comma_operand = 1, no_member_rewrite = 2 };
    // How a subtree is folded: as a whole tree; as the left operand of ".".
    enum class optm_type : int { whole = 0, dot_left = 1 };

    // Checks and normalises the subtree at `node` in place.
    void trim_expr(expression_tree& tree, expression_tree::iterator node, trim_type mode);
    // Replaces what is known at compile time in the subtree at `node` by value tokens.
    void opt_expr(expression_tree& tree, expression_tree::iterator node, optm_type mode);
    // Whether the node is a constant for the folder: no token, or a value token.
    static bool optimizable(expression_tree::iterator const& node);
    // Whether the subtree names `name`, argument and parallel lists not searched.
    static bool find_id_ref(expression_tree::iterator node, std::string const& name);
    // Refuses (compile_error) a name that the member rewrite turned into this.name.
    static void try_fix_this_deduction(expression_tree::iterator node);
    // Whether the rewriter or the folder may pass over the subtree at a node
    // holding the token: it is settled, and "this" does not name a member
    // (each pass rewrites the "this" of every member rewrite once more).
    bool settled(token_base const* token, std::uint8_t how) const;

    // ---- Symbol maps (tsym.cpp) ----

    // Reads the symbol map in `tsym_file` and stores it under the program
    // `path`; a map already stored there stays. A file that cannot be opened
    // or has no valid header stores nothing; a bad line-map item raises the
    // standard conversion's error.
    void import_tsym(std::string const& path, std::string const& tsym_file);

    // ---- Dumps ----

    // The text of the expression subtree at `it`.
    static void dump_expr(expression_tree::iterator it, std::ostream& out) { dump_expression(it, out); }
};
}  // namespace tn

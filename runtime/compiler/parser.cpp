// The expression parser: bracket lists to argument lists, indices, arrays
// and lambda parameters (kill_brackets); the runs between keywords to
// expression tokens (kill_expr); one run to one tree by operator precedence
// (gen_tree, split_token, build_tree).
#include <iterator>
#include <utility>

#include "compiler/compiler.hpp"
#include "compiler/tree_nodes.hpp"
#include "value/stack_guard.hpp"

namespace tn {
namespace {
signal_types signal_of(token_base const* token) { return static_cast<token_signal const*>(token)->get_signal(); }

bool is_action(token_base const* token, action_types code) {
    return token->get_type() == token_types::action && static_cast<token_action const*>(token)->get_action() == code;
}

// Whether an "as" keyword follows on the line, before its end-of-line token.
bool as_follows(token_line::const_iterator it, token_line::const_iterator end) {
    for (; it != end && (*it)->get_type() != token_types::endline; ++it)
        if (is_action(*it, action_types::as)) return true;
    return false;
}

// The operator whose level is asked for.
token_signal const& signal_token(token_base* token) {
    if (token == nullptr) throw compile_error("Get the level of null token.");
    if (token->get_type() != token_types::signal) throw compile_error("Get the level of non-signal token.");
    return *static_cast<token_signal const*>(token);
}

// A parenthesised group as one expression token: its runs joined by ","
// signals and turned into one tree.
token_expr* group_expression(compiler_type& compiler, token_sblist const& group) {
    token_line joined;
    bool first = true;
    for (token_line const& run : group.get_list()) {
        if (!first) joined.push_back(new token_signal(signal_types::comma));
        joined.insert(joined.end(), run.begin(), run.end());
        first = false;
    }
    return compiler.gen_group(joined);
}

// Sets parsing_function_params while a function's parameter trees are built
// and clears it afterwards, also when building fails.
class function_params_scope {
public:
    function_params_scope(bool& flag, bool active) noexcept : mFlag(active ? &flag : nullptr) {
        if (mFlag != nullptr) *mFlag = true;
    }
    function_params_scope(function_params_scope const&) = delete;
    function_params_scope& operator=(function_params_scope const&) = delete;
    ~function_params_scope() {
        if (mFlag != nullptr) *mFlag = false;
    }

private:
    bool* mFlag;
};
}  // namespace

void compiler_type::kill_brackets(token_line& tokens, std::size_t line) {
    tn_impl::check_native_stack();
    token_line input = std::move(tokens);
    tokens.clear();

    // The previous token is one that a following "()" or round list calls.
    bool operand_before = false;
    // A "[]" was seen and its arrow has not come yet.
    bool lambda_pending = false;
    // The line imports names without renaming them.
    bool import_names = false;
    // The line declares variables or constants.
    bool variable_names = false;
    // The line defines a function whose parameter list has not come yet.
    bool function_params = false;

    auto push_marker = [&tokens](signal_types code) { tokens.push_back(new token_signal(code)); };
    // Every run of a bracket list is rewritten as a line of its own.
    auto rewrite_runs = [this, line](token_bracket_list::element_list& runs) {
        for (token_line& run : runs) kill_brackets(run, line);
    };
    // Every run rewritten, then turned into one tree. The trees of a function
    // definition's parameter list are not folded.
    auto trees_of = [this, &rewrite_runs](token_bracket_list::element_list& runs, bool function_parameters) {
        rewrite_runs(runs);
        function_params_scope scope(parsing_function_params, function_parameters);
        tree_list trees;
        for (token_line& run : runs) gen_tree(trees.emplace_back(), run);
        return trees;
    };

    for (auto it = input.cbegin(); it != input.cend(); ++it) {
        token_base* const token = *it;
        switch (token->get_type()) {
            case token_types::action:
                tokens.push_back(token);
                operand_before = false;
                switch (static_cast<token_action const*>(token)->get_action()) {
                    case action_types::import_:
                        if (!as_follows(std::next(it), input.cend())) {
                            push_marker(signal_types::vardef);
                            import_names = true;
                        }
                        break;
                    case action_types::as:
                    case action_types::namespace_:
                    case action_types::struct_:
                    case action_types::catch_: push_marker(signal_types::vardef); break;
                    case action_types::var:
                    case action_types::constant:
                        push_marker(signal_types::varchk);
                        variable_names = true;
                        break;
                    case action_types::for_:
                    case action_types::foreach: push_marker(signal_types::varprt); break;
                    case action_types::function:
                        push_marker(signal_types::vardef);
                        function_params = true;
                        break;
                    default: break;
                }
                break;

            case token_types::signal:
                switch (signal_of(token)) {
                    case signal_types::comma:
                        tokens.push_back(token);
                        if (import_names) {
                            push_marker(signal_types::vardef);
                        } else if (variable_names) {
                            push_marker(signal_types::varchk);
                        } else {
                            operand_before = false;
                            lambda_pending = false;
                        }
                        break;
                    case signal_types::empty_small:
                        if (!operand_before) throw compile_error("Do not allow standalone empty small parentheses.");
                        if (!lambda_pending) push_marker(signal_types::call);
                        tokens.push_back(new token_arglist());
                        operand_before = false;
                        break;
                    case signal_types::empty_middle:
                        tokens.push_back(token);
                        operand_before = true;
                        lambda_pending = true;
                        break;
                    case signal_types::empty_large:
                        tokens.push_back(new token_array());
                        operand_before = false;
                        break;
                    case signal_types::arrow:
                        if (lambda_pending) {
                            auto* lambda = new token_signal(signal_types::lambda);
                            lambda->set_line_num(line);
                            tokens.push_back(lambda);
                        } else {
                            tokens.push_back(token);
                        }
                        operand_before = false;
                        lambda_pending = false;
                        break;
                    default:
                        tokens.push_back(token);
                        operand_before = false;
                        lambda_pending = false;
                        break;
                }
                break;

            case token_types::id:
                tokens.push_back(token);
                operand_before = true;
                break;

            case token_types::value:
                tokens.push_back(token);
                operand_before = false;
                break;

            case token_types::sblist: {
                auto& runs = static_cast<token_sblist*>(token)->get_list();
                if (operand_before) {
                    tree_list trees = trees_of(runs, function_params);
                    if (!lambda_pending) push_marker(signal_types::call);
                    tokens.push_back(new token_arglist(std::move(trees)));
                    function_params = false;
                } else {
                    // A parenthesised group stays as it is.
                    rewrite_runs(runs);
                    tokens.push_back(token);
                }
                operand_before = true;
                break;
            }

            case token_types::mblist: {
                auto& runs = static_cast<token_mblist*>(token)->get_list();
                if (runs.size() != 1) throw compile_error("There are no more elements in middle bracket.");
                rewrite_runs(runs);
                token_expr* index = gen_group(runs.front());
                push_marker(signal_types::access);
                tokens.push_back(index);
                operand_before = true;
                break;
            }

            case token_types::lblist: {
                tree_list elements = trees_of(static_cast<token_lblist*>(token)->get_list(), false);
                for (expression_tree const& element : elements) settle(element);
                tokens.push_back(new token_array(std::move(elements)));
                operand_before = false;
                break;
            }

            default: tokens.push_back(token); break;
        }
    }
}

void compiler_type::kill_expr(token_line& tokens) {
    token_line input = std::move(tokens);
    tokens.clear();
    token_line run;
    auto close_run = [&] {
        if (run.empty()) return;
        expression_tree tree;
        gen_tree(tree, run);
        tokens.push_back(new token_expr(std::move(tree)));
        run.clear();
    };
    for (token_base* token : input) {
        int const type = token->get_type();
        if (type != token_types::action && type != token_types::endline) {
            run.push_back(token);
            continue;
        }
        close_run();
        tokens.push_back(token);
    }
    // A line ends with its end-of-line token; a run left after it would
    // otherwise be lost.
    close_run();
}

void compiler_type::gen_tree(expression_tree& tree, token_line& tokens) {
    tn_impl::check_native_stack();
    tree.clear();
    if (tokens.size() == 1) {
        token_base* only = tokens.front();
        if (only->get_type() == token_types::sblist) only = group_expression(*this, *static_cast<token_sblist const*>(only));
        tree.emplace_root_left(tree.root(), only);
    } else {
        token_line operators;
        token_line operands;
        split_token(tokens, operators, operands);
        build_tree(tree, operators, operands);
    }
    trim_expr(tree, tree.root(), trim_type::whole);
    if (!disable_optimizer && !parsing_function_params) opt_expr(tree, tree.root(), optm_type::whole);
}

token_expr* compiler_type::gen_group(token_line& tokens) {
    expression_tree tree;
    gen_tree(tree, tokens);
    settle(tree);
    return new token_expr(std::move(tree));
}

void compiler_type::settle(expression_tree const& tree) const noexcept {
    token_base* root = token_of(tree.root());
    if (root == nullptr) return;
    bool const folded = !disable_optimizer && !parsing_function_params;
    root->settle(folded ? token_base::settled_trim | token_base::settled_fold : token_base::settled_trim);
}

void compiler_type::split_token(token_line& tokens, token_line& operators, token_line& operands) {
    bool after_operand = false;
    for (token_base* token : tokens) {
        switch (token->get_type()) {
            case token_types::action: throw compile_error("Wrong format of expression.");
            case token_types::signal:
                if (!after_operand) operands.push_back(nullptr);
                operators.push_back(token);
                after_operand = false;
                break;
            default:
                operands.push_back(token);
                after_operand = true;
                break;
        }
    }
    if (!after_operand) operands.push_back(nullptr);
}

void compiler_type::build_tree(expression_tree& tree, token_line& operators, token_line& operands) {
    if (operators.empty() || operands.size() != operators.size() + 1)
        throw compile_error("Unexpected grammar when building expression tree.");
    for (token_base*& operand : operands)
        if (operand != nullptr && operand->get_type() == token_types::sblist)
            operand = group_expression(*this, *static_cast<token_sblist const*>(operand));

    tree.clear();
    expression_tree::iterator tail = tree.emplace_root_left(tree.root(), operators.front());
    tree.emplace_left_left(tail, operands.front());

    // Each further operator takes the place of the highest node of the right
    // spine that binds at least as tightly as it (the operand at the end, if
    // none), an assignment of its own level excepted when it is one itself,
    // so that a chain of assignments of any length groups to the right; the
    // node becomes its left operand. A prefix operator leaves an absent
    // operand that counts like any other. Down the spine the operators bind
    // ever tighter, so the place is found climbing from the spine's end, past
    // nodes that then leave the spine: a walk from the root at every operator
    // would cost the square of the length of a chain of assignments.
    for (std::size_t i = 1; i < operators.size(); ++i) {
        token_base* const op = operators[i];
        expression_tree::iterator node = tree.emplace_right_left(tail, operands[i]);
        int const level = get_signal_level(op);
        for (expression_tree::iterator above = node.parent(); above.usable(); above = above.parent()) {
            int const above_level = get_signal_level(above.data());
            if (!(level < above_level || (level == above_level && !is_left_associative(above.data())))) break;
            node = above;
        }
        tail = tree.emplace_root_left(node, op);
    }
    tree.emplace_right_left(tail, operands.back());
}

int compiler_type::get_signal_level(token_base* token) {
    return signal_level_map.match(signal_token(token).get_signal());
}

bool compiler_type::is_left_associative(token_base* token) {
    return signal_left_associative.contains(signal_token(token).get_signal());
}
}  // namespace tn

// The expression rewriter: checks the shape of every operator, normalises
// operators whose meaning depends on the shape, flattens comma chains into
// parallel lists, merges parenthesised groups, turns declaration markers into
// the names they mark, rewrites bare structure members into accesses on
// "this", and compiles lambdas on the spot.
#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"
#include "compiler/tree_nodes.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "interpreter/function_lambda.hpp"
#include "value/error.hpp"
#include "value/stack_guard.hpp"

namespace tn {
namespace {
using iterator = expression_tree::iterator;
using trim_type = compiler_type::trim_type;

// The program instance whose storage keeps the compile-time records; none
// when the compiler works without one (front-end use alone).
instance_type* instance_of(compiler_type const& compiler) {
    // Either link may be missing: a null context and a context whose instance pointer is empty
    // both give null, so callers test this one result before touching storage.
    return compiler.context != nullptr ? compiler.context->instance.get() : nullptr;
}

// Turns a bare member name x inside a structure body into this.x: a "."
// node over a "this" node (which keeps x's token as its left child, the mark
// try_fix_this_deduction looks for) and a node holding x's token.
// Whether a bare name is such a member where it is being compiled.
bool names_member(compiler_type const& compiler, std::string const& name) {
    instance_type* instance = instance_of(compiler);
    // With no instance there are no records to consult, so the answer is false and bare names stay
    // as written.
    if (instance == nullptr) return false;
    domain_manager const& storage = instance->storage;
    auto const& sets = storage.record_sets();
    // The last record set is asked first and hides the structure: if it contains x and the
    // structure has a member x too, x means the record and is not rewritten.
    if (!sets.empty() && sets.back().contains(name)) return false;
    return storage.exist_record_in_struct(name);
}

void rewrite_member(compiler_type& compiler, expression_tree& tree, iterator node) {
    // The cast needs node to hold a token_id; trim_expr calls this from its id case alone.
    if (!names_member(compiler, static_cast<token_id const*>(node.data())->get_name())) return;
    // The token is saved before the node's data is replaced. The same pointer then goes below
    // "this" and to the right of the dot, and try_fix_this_deduction compares those two pointers,
    // so a fresh token with an equal name in either place would break its test.
    token_base* member = node.data();
    node.data() = new token_signal(signal_types::dot);
    // Order matters: x's token goes in as the left child first, and the "this" node then takes
    // that place and pushes it one level down.
    tree.emplace_left_left(node, member);
    tree.emplace_left_left(node, new token_id("this"));
    tree.emplace_right_left(node, member);
}

// Clears trimming_lambda_params however the trim of the parameters ends.
class lambda_params_flag {
public:
    explicit lambda_params_flag(bool& flag) noexcept : mFlag(flag) { mFlag = true; }
    lambda_params_flag(lambda_params_flag const&) = delete;
    lambda_params_flag& operator=(lambda_params_flag const&) = delete;
    ~lambda_params_flag() { mFlag = false; }

private:
    // Held by reference, so the flag must outlive this guard.
    bool& mFlag;
};

// The parameter names of a lambda's argument list and whether it is variadic.
std::vector<std::string> lambda_parameters(tree_list const& arguments, bool& variadic) {
    std::vector<std::string> names;
    auto collected = [&names](std::string const& name) {
        for (std::string const& known : names)
            if (known == name) return true;
        return false;
    };
    for (expression_tree const& argument : arguments) {
        iterator root = argument.root();
        token_base* token = token_of(root);
        if (token == nullptr) throw internal_error("Null pointer accessed.");
        // Runs before the type test so that a parameter already rewritten to this.x is reported as
        // a collision with the member x, not as an unexpected element. Any other tree passes
        // through unchanged.
        compiler_type::try_fix_this_deduction(root);
        if (token->get_type() == token_types::id) {
            std::string const& name = static_cast<token_id const*>(token)->get_name();
            if (collected(name)) throw compile_error("Redefinition of function argument.");
            names.push_back(name);
        } else if (token->get_type() == token_types::vargs) {
            // A variadic parameter is accepted only while no name has been collected: (...rest)
            // gives the single name rest and sets variadic, while (a, ...rest) throws.
            if (!names.empty()) throw compile_error("Redefinition of function argument(Multi-define of vargs).");
            names.push_back(static_cast<token_vargs const*>(token)->get_id());
            variadic = true;
        } else {
            throw compile_error("Unexpected element in function argument list.");
        }
    }
    return names;
}

// The value of a lambda with the given parameters and body: a protected
// callable over a script function whose body returns the body tree (bound to
// itself when it uses "self").
tn_impl::any lambda_value(compiler_type& compiler, std::vector<std::string> const& parameters, bool variadic,
                          bool uses_self, iterator body, std::size_t line) {
    // When the function is not variadic and uses_self is set, trim_lambda has already put "self"
    // at the front of parameters.
    return make_lambda(compiler.context, parameters, variadic, uses_self, body, line);
}

// Marks the groups that the nodes of a copied subtree hold as held in more
// than one place (the trees their tokens hold are not copied with them).
void share_groups(iterator node) {
    token_base* token = token_of(node);
    if (token == nullptr) return;
    tn_impl::check_native_stack();
    // The mark steers trim_expr: an unshared group has its tree moved out, which would empty it
    // for a second holder, while a shared one is copied instead.
    if (token->get_type() == token_types::expr) static_cast<token_expr*>(token)->mark_shared();
    share_groups(node.left());
    share_groups(node.right());
}

// The operands of a "," become one parallel list, which the node takes.
void trim_parallel(compiler_type& compiler, expression_tree& tree, iterator node, trim_type mode);
// Checks a lambda and makes the node hold its value.
void trim_lambda(compiler_type& compiler, expression_tree& tree, iterator node, trim_type mode);
}  // namespace

bool compiler_type::find_id_ref(iterator node, std::string const& name) {
    // Searches depth first and stops at the first match. Groups and arrays keep their contents in
    // trees of their own, so those are entered through the token; the default case follows the
    // node's two children. An id is compared by name and its children are not visited, so the
    // token kept below a rewritten "this" is not looked at there.
    token_base* token = token_of(node);
    if (token == nullptr) return false;
    tn_impl::check_native_stack();
    switch (token->get_type()) {
        case token_types::id: return static_cast<token_id const*>(token)->get_name() == name;
        case token_types::expr: return find_id_ref(static_cast<token_expr*>(token)->get_tree().root(), name);
        case token_types::array:
            for (expression_tree const& element : static_cast<token_array*>(token)->get_list())
                if (find_id_ref(element.root(), name)) return true;
            return false;
        default: return find_id_ref(node.left(), name) || find_id_ref(node.right(), name);
    }
}

void compiler_type::try_fix_this_deduction(iterator node) {
    if (!holds_signal(node, signal_types::dot) || !holds(node.left(), token_types::id)) return;
    iterator self = node.left();
    if (static_cast<token_id const*>(self.data())->get_name() != "this") return;
    // Identity of the tokens, not equality of the names, tells a rewritten x from a this.x in the
    // source: where "this" has no left child, marked is null and the node is accepted.
    token_base* marked = token_of(self.left());
    if (marked == nullptr || marked != token_of(node.right())) return;
    throw compile_error("Symbol collision with structure member \"" +
                        static_cast<token_id const*>(marked)->get_name() + "\".");
}

bool compiler_type::settled(token_base const* token, std::uint8_t how) const {
    // A settled mark lets trim_expr skip a subtree, but it is not honoured where "this" itself
    // counts as a structure member, since bare names below may still have to become this.x there.
    // Without an instance the mark alone decides.
    return token->is_settled(how) && !names_member(*this, "this");
}

void compiler_type::trim_expr(expression_tree& tree, iterator node, trim_type mode) {
    token_base* token = token_of(node);
    // An empty node ends the recursion, so the cases below may trim an absent operand without
    // testing for it.
    if (token == nullptr) return;
    if (settled(token, token_base::settled_trim)) return;
    tn_impl::check_native_stack();
    auto trim_children = [&] {
        // Left goes before right, so a name that a vardef on the left records is already in
        // storage when the right operand is trimmed.
        trim_expr(tree, node.left(), mode);
        trim_expr(tree, node.right(), mode);
    };
    switch (token->get_type()) {
        case token_types::id:
            if (mode != trim_type::no_member_rewrite) rewrite_member(*this, tree, node);
            return;
        case token_types::expr: {
            // A group that is an operand of a comma stays closed here. In (a, b), c an opened
            // group would be a parallel list and be spliced into a, b, c; closed, it remains one
            // element of two, and trim_parallel opens it later inside that element's own tree.
            if (mode == trim_type::comma_operand) return;
            auto* group = static_cast<token_expr*>(token);
            expression_tree& own = group->get_tree();
            // The group's tree is trimmed in place first, so what is moved or copied into node
            // below is already in its final form.
            trim_expr(own, own.root(), mode);
            // Moved into its only place: a copy at every level of nesting
            // (a[a[...]]) costs the square of the depth.
            if (!group->is_shared()) {
                tree.graft(node, std::move(own));
                return;
            }
            // Another holder still needs this group, so its tree is copied. Groups left inside the
            // copy now have two holders as well and are marked for that reason.
            tree.merge(node, own);
            share_groups(node);
            return;
        }
        case token_types::array:
            for (expression_tree& element : static_cast<token_array*>(token)->get_list())
                trim_expr(element, element.root(), mode);
            return;
        case token_types::signal: break;
        default: trim_children(); return;
    }

    // Both flags are taken before any child is trimmed, so they describe the operands as parsed,
    // even if trimming later changes or empties a child.
    bool const left_present = token_of(node.left()) != nullptr;
    bool const right_present = token_of(node.right()) != nullptr;
    switch (static_cast<token_signal const*>(token)->get_signal()) {
        case signal_types::sub:
            // The missing left operand decides the meaning: -a becomes minus, while a - b stays
            // sub. The mul case below works the same way, with *a becoming deref.
            if (!left_present) node.data() = new token_signal(signal_types::minus);
            trim_children();
            return;
        case signal_types::mul:
            if (!left_present) node.data() = new token_signal(signal_types::deref);
            trim_children();
            return;
        case signal_types::comma: trim_parallel(*this, tree, node, mode); return;
        case signal_types::dot:
            // The right side is deliberately left untrimmed: in a.x the x belongs to a, and
            // trimming it inside a structure that also has a member x would turn it into this.x
            // and fail the id test.
            trim_expr(tree, node.left(), mode);
            if (!holds(node.right(), token_types::id)) throw compile_error("Wrong grammar for dot expression.");
            return;
        case signal_types::assign:
            if (!left_present || !right_present) throw compile_error("Wrong grammar for assign expression.");
            trim_children();
            // Tested after trimming, because a comma or a group such as (a, b) on the left turns
            // into a parallel list only then. So (a, b) = t becomes a bind, while a = t stays an
            // assign.
            if (holds(node.left(), token_types::parallel)) node.data() = new token_signal(signal_types::bind);
            return;
        case signal_types::logic_not:
            if (left_present) throw compile_error("Wrong grammar for not expression.");
            trim_children();
            return;
        case signal_types::choice: {
            // c ? a : b arrives as a choice with c on the left and a pair of a and b on the right.
            // The test precedes trimming, so a pair wrapped in parentheses is still a group at
            // this point and is rejected.
            if (!holds_signal(node.right(), signal_types::pair))
                throw compile_error("Wrong grammar for choice expression.");
            trim_expr(tree, node.left(), mode);
            iterator branches = node.right();
            trim_expr(tree, branches.left(), mode);
            trim_expr(tree, branches.right(), mode);
            return;
        }
        case signal_types::empty_middle:
            trim_children();
            // Valid only while trim_lambda is trimming a parameter list. The node then takes over
            // the arglist token, which is what trim_lambda expects to find on its left side.
            if (!trimming_lambda_params || token_of(node.left()) != nullptr || !holds(node.right(), token_types::arglist))
                throw compile_error("Wrong grammar for lambda expression.");
            node.data() = node.right().data();
            return;
        case signal_types::call:
            trim_children();
            // Looked at after trimming because the callee may vanish in it: a comma with no
            // operands leaves an empty node.
            if (token_of(node.left()) == nullptr || !holds(node.right(), token_types::arglist))
                throw compile_error("Wrong syntax for function call.");
            return;
        case signal_types::typeid_op:
            if (left_present) throw compile_error("Wrong grammar for typeid expression.");
            trim_children();
            return;
        case signal_types::address:
            if (left_present) throw compile_error("Wrong grammar for addr expression.");
            trim_children();
            return;
        case signal_types::new_op:
            if (left_present) throw compile_error("Wrong grammar for new expression.");
            trim_children();
            return;
        case signal_types::gcnew_op:
            if (left_present) throw compile_error("Wrong grammar for gcnew expression.");
            // The left side is known to be empty here, so trimming the right operand covers the
            // whole node.
            trim_expr(tree, node.right(), mode);
            return;
        case signal_types::arrow:
            if (!left_present || !holds(node.right(), token_types::id))
                throw compile_error("Wrong grammar for arrow expression.");
            // As with the dot, the member name on the right is checked but not trimmed, so it
            // cannot be rewritten into this.x.
            trim_expr(tree, node.left(), mode);
            return;
        case signal_types::lambda: trim_lambda(*this, tree, node, mode); return;
        case signal_types::vardef: {
            if (left_present) throw compile_error("Wrong grammar for variable declaration.");
            // Without this mode, declaring a variable x in a structure that has a member x would
            // rewrite the name to this.x, and the id test on the next line would fail.
            trim_expr(tree, node.right(), trim_type::no_member_rewrite);
            if (!holds(node.right(), token_types::id)) throw compile_error("Wrong grammar for variable declaration.");
            auto* name = static_cast<token_id*>(node.right().data());
            if (instance_type* instance = instance_of(*this)) instance->storage.add_record(name->get_name());
            // The declaration collapses into its name, so var x = 1 continues as an assign with
            // the plain id x on its left.
            node.data() = name;
            return;
        }
        case signal_types::varchk:
            if (left_present) throw compile_error("Wrong grammar for variable declaration.");
            trim_expr(tree, node.right(), trim_type::no_member_rewrite);
            // The operand's shape is not tested here; with an instance it goes to
            // check_declar_var. The node then takes the operand's token, as in the vardef case,
            // but no record is added at this point.
            if (instance_type* instance = instance_of(*this)) instance->check_declar_var(node.right(), true);
            node.data() = token_of(node.right());
            return;
        case signal_types::varprt:
            if (left_present) throw compile_error("Wrong grammar for variable declaration.");
            trim_expr(tree, node.right(), trim_type::no_member_rewrite);
            // Only unwraps the marker: this case neither adds a record nor checks the name.
            node.data() = token_of(node.right());
            return;
        case signal_types::vargs:
            if (left_present) {
                if (right_present) throw compile_error("Wrong grammar for vargs expression.");
                trim_expr(tree, node.left(), mode);
                // The side of the operand picks the meaning: a... expands a, and ...a declares a
                // variadic parameter named a. The expansion gets its own tree built from the left
                // child, which also stays in this tree, so its groups are marked as shared.
                node.data() = new token_expand(expression_tree(node.left()));
                share_groups(node.left());
            } else {
                if (!holds(node.right(), token_types::id)) throw compile_error("Wrong grammar for vargs expression.");
                // The name is taken from the untrimmed id, so a member of the same name does not
                // get in the way.
                node.data() = new token_vargs(static_cast<token_id const*>(node.right().data())->get_name());
            }
            return;
        default: trim_children(); return;
    }
}

namespace {
void trim_parallel(compiler_type& compiler, expression_tree& tree, iterator node, trim_type mode) {
    // First pass: nested commas collapse into lists while parenthesised operands stay closed. The
    // elements get the caller's mode in the second pass at the end.
    compiler.trim_expr(tree, node.left(), trim_type::comma_operand);
    compiler.trim_expr(tree, node.right(), trim_type::comma_operand);
    token_base* left = token_of(node.left());
    token_base* right = token_of(node.right());
    if (left == nullptr && right == nullptr) {
        // A comma with nothing on either side becomes an empty node; with one side present, the
        // list holds what that side supplies.
        node.data() = nullptr;
        return;
    }
    token_parallel* list;
    if (left == nullptr)
        list = new token_parallel(tree_list());
    else if (left->get_type() == token_types::parallel)
        list = static_cast<token_parallel*>(left);
    else
        list = new token_parallel(tree_list{expression_tree(node.left())});
    tree_list& trees = list->get_list();
    // Counts the leading elements that were already in a reused left list and were not copied now.
    // For a, b, c the left side is the list of a and b, so copied is 2 and only c is marked below;
    // for a, b it is 0 and both are.
    std::size_t const copied = left != nullptr && left->get_type() == token_types::parallel ? trees.size() : 0;
    if (right != nullptr && right->get_type() == token_types::parallel) {
        // Copied first: the right list may be the left one.
        tree_list const appended = static_cast<token_parallel*>(right)->get_list();
        trees.insert(trees.end(), appended.begin(), appended.end());
    } else if (right != nullptr) {
        trees.emplace_back(node.right());
    }
    for (std::size_t i = copied; i < trees.size(); ++i) share_groups(trees[i].root());
    // Each element is now the root of its own tree, so a group kept closed above can be opened
    // here without merging into its neighbours.
    for (expression_tree& element : trees) compiler.trim_expr(element, element.root(), mode);
    node.data() = list;
}

void trim_lambda(compiler_type& compiler, expression_tree& tree, iterator node, trim_type mode) {
    {
        // The inner scope ends the flag before the body is trimmed; otherwise an empty_middle
        // inside the body would pass as a parameter list.
        lambda_params_flag flag(compiler.trimming_lambda_params);
        compiler.trim_expr(tree, node.left(), mode);
    }
    // An id reached in this mode stays bare. The parameters were trimmed in the caller's mode
    // instead, which is how lambda_parameters can notice one that collides with a member.
    compiler.trim_expr(tree, node.right(), trim_type::no_member_rewrite);
    // Has to follow the trimming, since an empty_middle on the left turns into an arglist only
    // there.
    if (!holds(node.left(), token_types::arglist) || token_of(node.right()) == nullptr)
        throw compile_error("Wrong grammar for lambda expression.");

    bool variadic = false;
    std::vector<std::string> parameters =
        lambda_parameters(static_cast<token_arglist*>(node.left().data())->get_list(), variadic);
    bool const uses_self = compiler_type::find_id_ref(node.right(), "self");
    // A body that mentions self gets it as a hidden first parameter: for parameter n the list
    // becomes self, n. A variadic lambda keeps its list unchanged and only passes uses_self on.
    if (uses_self && !variadic) {
        for (std::string const& name : parameters)
            if (name == "self") throw runtime_error("Overwrite the default argument \"self\".");
        parameters.insert(parameters.begin(), "self");
    }
    // Built before the node is changed: it reads the body from the right child and the line number
    // from the lambda token, which the next statement replaces.
    tn_impl::any value =
        lambda_value(compiler, parameters, variadic, uses_self, node.right(), node.data()->get_line_num());
    node.data() = compiler.new_value(value);
    // The lambda holds its own copy of the body: an enclosing tree copied
    // later (nested lambdas) would otherwise copy every level below again.
    tree.erase_left(node);
    // Neither child may be erased before the value exists, because the parameter names and the
    // body are read from them.
    tree.erase_right(node);
}
}  // namespace
}  // namespace tn

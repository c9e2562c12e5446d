#pragma once
// Single-line statements over one expression or one definition: expression,
// import, using, var and link, constant.
#include <string>
#include <utility>
#include <vector>

#include "interpreter/statement_base.hpp"

namespace tn {
// Evaluates its tree and drops the result.
class statement_expression final : public statement_base {
public:
    statement_expression(expression_tree tree, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mTree(std::move(tree)) {}

    int get_type() const override { return statement_types::expression; }
    void run_impl() override;
    // Evaluates and writes "Result: " and the value's text to standard output.
    void repl_run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_tree() const noexcept { return mTree; }

private:
    expression_tree mTree;
};

// Binds the namespaces an import line resolved while it was compiled, or a
// member of one. The members of a path are looked up again when the
// statement runs: the statement holds only the package's namespace, so the
// package's values go with the package when a run ends.
class statement_import final : public statement_base {
public:
    struct binding {
        binding(std::string bound, tn_impl::any from, std::vector<std::string> path = {})
            : name(std::move(bound)), space(std::move(from)), members(std::move(path)) {}

        std::string name;
        tn_impl::any space;
        // The names of the path from `space` to the bound value, if any.
        std::vector<std::string> members;
    };
    using binding_list = std::vector<binding>;

    statement_import(binding_list bindings, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mBindings(std::move(bindings)) {}

    int get_type() const override { return statement_types::import_; }
    // Each binding in order, replacing an existing name in the innermost
    // domain.
    void run_impl() override;
    void dump(std::ostream& out) const override;

    binding_list const& get_bindings() const noexcept { return mBindings; }

private:
    binding_list mBindings;
};

// The using line: binds every name of a namespace (or of each of a list).
class statement_involve final : public statement_base {
public:
    statement_involve(bool override, expression_tree tree, std::shared_ptr<context_type> context,
                      token_base const* token)
        : statement_base(std::move(context), token), mOverride(override), mTree(std::move(tree)) {}

    int get_type() const override { return statement_types::involve; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    bool is_override() const noexcept { return mOverride; }
    expression_tree const& get_tree() const noexcept { return mTree; }

private:
    bool mOverride;
    expression_tree mTree;
};

// A var line (copies) or a link line (shares).
class statement_var final : public statement_base {
public:
    statement_var(expression_tree tree, bool link, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mTree(std::move(tree)), mLink(link) {}

    int get_type() const override { return statement_types::var; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_tree() const noexcept { return mTree; }
    bool is_link() const noexcept { return mLink; }

private:
    expression_tree mTree;
    bool mLink;
};

// A constant line: binds the folded values again, replacing the bindings
// made while the line was compiled.
class statement_constant final : public statement_base {
public:
    statement_constant(expression_tree tree, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mTree(std::move(tree)) {}

    int get_type() const override { return statement_types::var; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_tree() const noexcept { return mTree; }

private:
    expression_tree mTree;
};
}  // namespace tn

#pragma once
// Grammar methods that resolve names while their line is compiled: import,
// import with an alias, and using. Each binds what it resolved in the
// innermost compile-time scope, so later lines fold through it, and leaves
// a statement that binds the same names again when it runs. Preprocess
// builds the statement and translate hands it out, in line order, through
// the translator's per-compilation queue.
#include <string>
#include <vector>

#include "compiler/method.hpp"
#include "value/any.hpp"

namespace tn {
// import E: E is a name or a comma list of names of packages or modules.
class method_import final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// import E as E: the path is a package name or a dotted path into it; the
// alias is bound to the value the path names.
class method_import_as final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;

    // The value the path below `node` names: the namespace of an imported
    // package, or the member of one (a dot imports its left side first).
    // `space` receives the package's namespace and `members` the names of
    // the path after it.
    tn_impl::any get_namespace(std::shared_ptr<context_type> const& context, expression_tree::iterator node,
                               tn_impl::any& space, std::vector<std::string>& members);
};

// using E: when E folded to a namespace, its names are declared and bound at
// compile time and the statement may bind them again.
class method_involve final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};
}  // namespace tn

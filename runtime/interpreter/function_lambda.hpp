#pragma once
// The value of a lambda expression, built by the rewriter when it meets one.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "compiler/token.hpp"
#include "value/any.hpp"

namespace tn {
class context_type;

// A protected callable over a script function whose body is one return
// statement on `line` over a copy of the `body` tree. `parameters` already
// start with "self" when the body names it and the lambda is not variadic.
// A lambda that names "self" becomes a bound method whose object is that
// method value itself, so "self" in the body is the lambda's own value.
tn_impl::any make_lambda(std::shared_ptr<context_type> const& context, std::vector<std::string> const& parameters,
                         bool variadic, bool uses_self, expression_tree::iterator body, std::size_t line);
}  // namespace tn

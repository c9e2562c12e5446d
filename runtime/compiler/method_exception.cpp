/*
 * Turns try, catch and throw lines into statements. A catch line first resets the compile-time
 * scope in its preprocess step, then becomes a marker statement. When the block is complete, the
 * try grammar cuts its body at the first marker and builds one statement_try from the two halves.
 * A throw line only wraps its expression and touches no scope.
 */
#include "compiler/method_exception.hpp"

#include "compiler/method_support.hpp"
#include "interpreter/statement_exception.hpp"

namespace tn {
using namespace method_support;

int method_try::get_target_type() const { return statement_types::try_; }

statement_base* method_try::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                            statement_list body) {
    statement_list try_body;
    statement_list catch_body;
    std::string const* catch_name = nullptr;
    // For the body s1, catch e, s2, catch f, s3 the try list is s1, the handler list is s2, s3 and
    // the name is f. The markers go into neither list, and either list may end up empty.
    for (statement_base* statement : body) {
        if (statement->get_type() == statement_types::catch_) {
            // A later catch line renames; its statements join the handler.
            catch_name = &static_cast<statement_catch const*>(statement)->get_name();
        } else {
            (catch_name == nullptr ? try_body : catch_body).push_back(statement);
        }
    }
    if (catch_name == nullptr) throw compile_error("Wrong grammar for try statement, expect catch statement.");
    return new statement_try(*catch_name, std::move(try_body), std::move(catch_body), context, header_token(header));
}

int method_catch::get_target_type() const { return statement_types::catch_; }

namespace {
std::string const& catch_name(token_line const& line) {
    return identifier_name(required_root(line, 1), "Wrong grammar for catch statement, expect <id>");
}
}  // namespace

void method_catch::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    // The name is read first, so a malformed line throws before the scope is touched. The record
    // is added last, because clearing after it would drop it.
    std::string const& name = catch_name(line);
    domain_manager& storage = storage_of(context);
    storage.current_domain().clear();
    storage.clear_set();
    storage.add_record(name);
}

statement_base* method_catch::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_catch(catch_name(line), context, header_token(line));
}

int method_throw::get_target_type() const { return statement_types::throw_; }

statement_base* method_throw::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_throw(expression_at(line, 1), context, header_token(line));
}
}  // namespace tn

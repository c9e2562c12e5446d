/*
 * Supplies the default behaviour of grammar methods and the "end" statement. Optional hooks do
 * nothing by default, while the two translating ones raise internal_error, so a method used in a
 * role it does not override fails at once.
 */
#include "compiler/method.hpp"

#include <new>
#include <utility>

#include "interpreter/statement_base.hpp"
#include "value/error.hpp"

namespace tn {
garbage_collector<method_base> method_base::gc;

// Allocation and release both go through the collector, so the two operators must stay paired.
void* method_base::operator new(std::size_t size) { return gc.allocate(size); }

void method_base::operator delete(void* block) noexcept { gc.release(block); }

void method_base::preprocess(std::shared_ptr<context_type> const&, token_line const&) {}

statement_base* method_base::translate(std::shared_ptr<context_type> const&, token_line const&) {
    throw internal_error("Grammar method makes no single-line statement.");
}

void method_base::check_header(std::shared_ptr<context_type> const&, token_line const&) {}

statement_base* method_base::translate_block(std::shared_ptr<context_type> const&, token_line const&,
                                             statement_list) {
    throw internal_error("Grammar method opens no block.");
}

void method_base::postprocess(std::shared_ptr<context_type> const&, domain_type const&) {}

int method_end::get_target_type() const { return statement_types::end; }

// "end" makes no statement of its own here; callers must accept the null.
statement_base* method_end::translate(std::shared_ptr<context_type> const&, token_line const&) { return nullptr; }

void method_end::check_block(method_base const*) const {}

// The method that opened the block builds the statement from its header and the moved body. The
// tokens of the "end" line are ignored.
statement_base* method_end::translate_end(method_base* block, std::shared_ptr<context_type> const& context,
                                          token_line const& header, statement_list body, token_line const&) {
    return block->translate_block(context, header, std::move(body));
}
}  // namespace tn

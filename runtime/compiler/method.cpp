#include "compiler/method.hpp"

#include <new>

#include "interpreter/statement_base.hpp"

namespace tn {
garbage_collector<method_base> method_base::gc;

void* method_base::operator new(std::size_t size) { return gc.allocate(size); }

void method_base::operator delete(void* block) noexcept { gc.release(block); }

void method_base::preprocess(std::shared_ptr<context_type> const&, token_lines const&) {}

void method_base::postprocess(std::shared_ptr<context_type> const&, domain_type const&) {}

int method_end::get_target_type() const { return statement_types::end; }

statement_base* method_end::translate(std::shared_ptr<context_type> const&, token_lines const&) { return nullptr; }

statement_base* method_end::translate_end(method_base* block, std::shared_ptr<context_type> const& context,
                                          token_lines const& lines, token_line const&) {
    return block->translate(context, lines);
}
}  // namespace tn

#pragma once
// Grammar methods: the object behind one rule of the statement grammar. The
// translator hands a matched line to its rule's method: preprocess records
// what the compiler must know at compile time (declared names, imported
// namespaces, constants, namespaces) in the instance's storage, translate
// builds the statement the interpreter runs. A block's statement is built
// when its end line arrives, from its header line and the statements of its
// body, translated already (translator_type::translate_block).
//
// Every method is allocated through method_base's own operator new and so
// enters the process-wide registry method_base::gc, which owns it.
#include <cstddef>
#include <memory>
#include <vector>

#include "compiler/token.hpp"
#include "instance/garbage_collector.hpp"

namespace tn {
class context_type;
class domain_type;
class statement_base;
using statement_list = std::vector<statement_base*>;

// How the translator treats a method's line.
struct method_types {
    enum kind : int {
        null = 0,          // refused: "Null type of grammar."
        single_line = 1,   // preprocessed, then translated alone or with its block
        block_start = 2,   // opens a block closed by an end line
        translate_once = 3 // translated at once, even inside a block; the result is dropped
    };
};

class method_base {
public:
    method_base() noexcept = default;
    method_base(method_base const&) = delete;
    method_base& operator=(method_base const&) = delete;
    virtual ~method_base() = default;

    virtual int get_type() const = 0;
    // The statement kind the method builds (statement_types).
    virtual int get_target_type() const = 0;
    // Compile-time work for a line, in the raw pass.
    virtual void preprocess(std::shared_ptr<context_type> const& context, token_line const& line);
    // The statement of a single line, or null when the line makes none. Block
    // methods refuse.
    virtual statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line);
    // A block method's checks of its header line, made before the body is
    // translated.
    virtual void check_header(std::shared_ptr<context_type> const& context, token_line const& header);
    // A block method's statement, or null: its header line and its body's
    // statements. Other methods refuse.
    virtual statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                            statement_list body);
    // Receives a block's compile-time domain when its end line arrives.
    virtual void postprocess(std::shared_ptr<context_type> const& context, domain_type const& domain);

    // Allocation registers the method in gc; deleting it takes it out.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    static garbage_collector<method_base> gc;
};

// The end line: closes the innermost open block.
class method_end : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
    // Refuses a block this line cannot close; made when the block opens,
    // before its body is translated.
    virtual void check_block(method_base const* block) const;
    // The statement of the block that `end_line` closes: by default the block
    // method's translate_block.
    virtual statement_base* translate_end(method_base* block, std::shared_ptr<context_type> const& context,
                                          token_line const& header, statement_list body, token_line const& end_line);
};
}  // namespace tn

/*
 * Turns a source into a list of statements and runs it. Compiling reads the source into memory,
 * builds token lines, translates them into statements and then makes the pooled constants
 * constant; running walks the list and turns what a statement throws into errors for the caller.
 * The compiler is shared with sub-contexts, so a compile starts by emptying its constant pool.
 */
#include "instance/instance.hpp"

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>

#include "compiler/compiler.hpp"
#include "instance/context.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_runner.hpp"
#include "library/file_system.hpp"
#include "value/error.hpp"

namespace tn {
instance_type::instance_type(std::shared_ptr<context_type> context, std::size_t stack_size)
    : runtime_type(stack_size), context(std::move(context)) {}

instance_type::instance_type(std::shared_ptr<context_type> context, domain_stack*& slot, std::size_t stack_size)
    : runtime_type(slot, stack_size), context(std::move(context)) {}

instance_type::~instance_type() = default;

void instance_type::compile(std::string const& path) {
    // Set before the file is opened, so the context names this path even when the open fails.
    context->file_path = path;
    std::ifstream source(path, std::ios::in | std::ios::binary);
    // A directory opens like a file on some systems; it is no source either.
    if (!source.is_open() || tn_impl::file_system::is_dir(path))
        throw fatal_error(path + ": No such file or directory");
    compile(source);
}

void instance_type::compile(std::istream& source) {
    std::deque<char> const chars{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    compiler_type& compiler = *context->compiler;
    while (!compiler.constant_pool.empty()) compiler.constant_pool.pop_back();
    compiler.pooled_values.clear();

    std::deque<token_line> lines;
    compiler.build_ast(chars, lines, charset::utf8);
    compiler.translator.translate(compiler.context, std::move(lines), statements, true);
    storage.forget_compiled_namespaces();

    // Comes last so that it covers the values folded anywhere in the source; a translation that
    // throws never gets here.
    compiler.make_pool_constant();
}

void instance_type::interpret() {
    for (statement_base* statement : statements) {
        try {
            // Inside the try, so an error raised by the poll is reported like one from the
            // statement about to run.
            poll_interrupt();
            statement->run_impl();
            tn_impl::at_statement_end();
        } catch (lang_error const& error) {
            throw fatal_error(std::string("Uncaught exception: ") + error.what());
        } catch (exception const&) {
            // This one already carries its position, which the handler below would replace with
            // that of the current top-level statement.
            throw;
        } catch (std::exception const& error) {
            // A statement made without a context cannot be located.
            if (!statement->has_context()) throw;
            throw exception(statement->get_line_num(), statement->get_file_path(), statement->get_raw_code(),
                            error.what());
        }
    }
}

void instance_type::dump_ast(std::ostream& out) {
    process_context const& process = *current_process;
    out << "< Tarnic AST Dump >\n< BeginMetaData >\n< Version: " << process.version
        << " >\n< Standard Version: " << process.std_version.to_string() << " >\n< Import Path: \""
        << process.import_path << "\" >\n";
    out << "< Platform: Unix >\n< EndMetaData >\n";
    for (statement_base const* statement : statements) statement->dump(out);
    out.flush();
}

void instance_type::clear_context() {
    // A reference, so the null assigned at the end reaches every instance that reads this slot.
    // The stack object itself is emptied but not deleted.
    domain_stack*& slot = *current_stack;
    if (slot == nullptr) return;
    while (!slot->empty()) slot->pop();
    slot = nullptr;
}
}  // namespace tn

#pragma once
// What every statement shares: the context it was compiled in, its source
// line, the kind number, and allocation through the process-wide registry
// statement_base::gc, which owns every statement. A statement never deletes
// the statements it holds; collecting the registry frees them all at once.
//
// Statements do not change when they run, so one statement may run any
// number of times, also nested inside itself through recursion.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "compiler/token.hpp"
#include "instance/garbage_collector.hpp"
#ifdef TN_DEBUGGER_HOOKS
#include "interpreter/debugger_hooks.hpp"
#endif

namespace tn {
class context_type;
class instance_type;

// The kind numbers shared by statements (get_type) and grammar methods
// (their target kind). 3, 8, 9 and 25 are targets of grammar rules only.
struct statement_types {
    enum kind : int {
        expression = 1,
        import_ = 2,
        package = 3,
        involve = 4,
        block = 5,
        namespace_ = 6,
        var = 7,
        link = 8,
        constant = 9,
        if_ = 10,
        else_ = 11,
        switch_ = 12,
        case_ = 13,
        default_ = 14,
        while_ = 15,
        loop = 17,
        for_ = 18,
        foreach = 19,
        break_ = 20,
        continue_ = 21,
        struct_ = 22,
        function = 23,
        return_ = 24,
        end = 25,
        try_ = 26,
        catch_ = 27,
        throw_ = 28,
    };
};

class statement_base;
// A statement list in source order; it owns nothing.
using statement_list = std::vector<statement_base*>;

class statement_base {
public:
    // No context and line 1; only the else marker is made so.
    statement_base() noexcept = default;
    // The line is the line number of `line_token`.
    statement_base(std::shared_ptr<context_type> context, token_base const* line_token);
    statement_base(statement_base const&) = delete;
    statement_base& operator=(statement_base const&) = delete;
    virtual ~statement_base();

    virtual int get_type() const = 0;
    virtual void run_impl() = 0;
    // The line interpreter's entry.
    virtual void repl_run_impl() { run_impl(); }
    // The statement's lines of the program dump.
    virtual void dump(std::ostream& out) const;

    // The interrupt poll, then run_impl().
    void run();

    std::size_t get_line_num() const noexcept { return line_num; }
    bool has_context() const noexcept { return context != nullptr; }
    std::shared_ptr<context_type> const& get_context() const noexcept { return context; }
    // The context's file path and package name.
    std::string const& get_file_path() const;
    std::string const& get_package_name() const;
    // The source text of the statement's line. A line outside the context's
    // source buffer (line 0 included), or a statement without a context,
    // raises std::out_of_range "deque".
    std::string const& get_raw_code() const;

    // Allocation registers the statement in gc; deleting it takes it out.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    static garbage_collector<statement_base> gc;

protected:
    // The program instance of the statement's context.
    instance_type& instance() const;

    // The debugger build's first step of run_impl; nothing in the other build.
    void debugger_step() {
#ifdef TN_DEBUGGER_HOOKS
        if (tn_debugger_steps_wanted) tn_debugger_step_callback(this);
#endif
    }

    std::shared_ptr<context_type> context;
    std::size_t line_num = 1;
};
}  // namespace tn

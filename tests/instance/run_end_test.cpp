// The errors that end a run (an exit, an interrupt) under a host whose
// handlers throw them: raised inside a "finalize", they wait for the next
// poll outside it, in the context where they came and those it was forked
// from.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "instance/run_end.hpp"
#include "instance_test_support.hpp"

namespace instance_test {
namespace {
// Makes the context the current one while it lives.
class current_process_scope {
public:
    explicit current_process_scope(tn::process_context& context) : mSaved(tn::current_process) {
        tn::current_process = &context;
    }
    current_process_scope(current_process_scope const&) = delete;
    current_process_scope& operator=(current_process_scope const&) = delete;
    ~current_process_scope() { tn::current_process = mSaved; }

private:
    tn::process_context* mSaved;
};

// A finalize that asks for the end of the run halfway; the statements after
// the drop and after the request never run, and nothing reaches standard
// error.
TEST(RunEnd, AFinalizeThatEndsTheRunStopsAndTheRunEndsAtTheNextStatement) {
    std::string const script =
        "struct S\n"
        "    function finalize()\n"
        "        system.out.println(\"finalize\")\n"
        "        system.exit(3)\n"
        "        system.out.println(\"rest of finalize\")\n"
        "    end\n"
        "end\n"
        "var s = new S\n"
        "s = null\n"
        "system.out.println(\"next statement\")\n";
    struct Case {
        char const* word;
        // Installs the host's handlers on the context.
        void (*install)(tn::process_context&);
    };
    Case const cases[] = {
        {tn::exit_word,
         [](tn::process_context& process) {
             process.on_process_exit.add_listener([&process](void* code) -> bool {
                 process.exit_code = *static_cast<int*>(code);
                 throw tn::fatal_error(tn::exit_word);
             });
         }},
        // The interrupt comes while the finalize runs: its next statement
        // polls it.
        {tn::interrupt_word,
         [](tn::process_context& process) {
             process.on_process_exit.add_listener([&process](void*) {
                 process.sigint_pending.fetch_or(tn::interrupt_requested);
                 return true;
             });
             process.on_process_sigint.add_listener([](void*) -> bool { throw tn::fatal_error(tn::interrupt_word); });
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.word);
        tn::process_context process;
        current_process_scope const current(process);
        c.install(process);
        context_holder holder;
        testing::internal::CaptureStderr();
        auto const [out, error] = holder.run(script);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(out, "finalize\n");
        EXPECT_TRUE(tn::mentions(error.c_str(), c.word)) << error;
        EXPECT_EQ(process.sigint_pending.load(), 0);
    }
}

// What a worker defers waits in its fork and in every context the fork came
// from; each raises it once, an interrupt request beside it stays, and a
// host can forget it.
TEST(RunEnd, ADeferredEndWaitsInTheForkAndItsParents) {
    tn::process_context root;
    current_process_scope const at_root(root);
    std::unique_ptr<tn::process_context> const middle = tn::process_context::fork();
    current_process_scope const at_middle(*middle);
    std::unique_ptr<tn::process_context> const worker = tn::process_context::fork();
    root.sigint_pending.store(tn::interrupt_requested);
    {
        current_process_scope const at_worker(*worker);
        tn::defer_run_end(std::make_exception_ptr(tn::fatal_error(tn::exit_word)));
        // The first one deferred is the one raised.
        tn::defer_run_end(std::make_exception_ptr(tn::fatal_error(tn::interrupt_word)));
    }
    for (tn::process_context* context : {worker.get(), middle.get()}) {
        EXPECT_EQ(context->sigint_pending.load(), tn::run_end_deferred);
        std::string const raised = thrown_text([&] { tn::raise_deferred_run_end(*context); });
        EXPECT_TRUE(tn::mentions(raised.c_str(), tn::exit_word)) << raised;
        EXPECT_EQ(context->sigint_pending.load(), 0);
        EXPECT_EQ(thrown_text([&] { tn::raise_deferred_run_end(*context); }), "no error");
    }
    EXPECT_EQ(root.sigint_pending.load(), tn::interrupt_requested | tn::run_end_deferred);
    tn::drop_deferred_run_end(root);
    EXPECT_EQ(root.sigint_pending.load(), tn::interrupt_requested);
    EXPECT_EQ(thrown_text([&] { tn::raise_deferred_run_end(root); }), "no error");
}
}  // namespace
}  // namespace instance_test

// Many fibers awaiting natives at once, and the free lists around them.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/fiber.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "library/async_ext.hpp"
#include "value/callable.hpp"
#include "value/allocator.hpp"

namespace library_test {
namespace {
// Runs the script in a new context; what it printed.
std::string run_script(std::string const& source) {
    std::shared_ptr<tn::context_type> context = tn::create_context({});
    std::istringstream stream(source);
    testing::internal::CaptureStdout();
    try {
        context->instance->compile(stream);
        context->instance->interpret();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        tn::collect_garbage(context);
        throw;
    }
    tn::collect_garbage(context);
    return testing::internal::GetCapturedStdout();
}

// 100 fibers, each awaiting natives that make new values (from private
// copies of a container argument) in 20 rounds, all driven round-robin.
// Each fiber's results must match what the same calls give directly.
TEST(Async, HundredFibersAwaitingNativesThatAllocate) {
    std::string const printed = run_script(R"(function work(id)
    var got = ""
    var expected = ""
    for round = 0, round < 20, ++round
        var args = {id, round, "r" + to_string(round)}
        got = got + runtime.await(to_string, args) + runtime.await(runtime.exception, "e").what
        expected = expected + to_string(args) + "e"
    end
    return got == expected
end
var fibers = new hash_map
for id = 0, id < 100, ++id
    fibers[id] = fiber.create(work, id)
end
var running = true
while running
    running = false
    for id = 0, id < 100, ++id
        if !fibers[id].is_finished()
            fibers[id].resume()
            running = true
        end
    end
end
var matching = 0
for id = 0, id < 100, ++id
    if fibers[id].return_value()
        ++matching
    end
end
system.out.println(matching)
)");
    EXPECT_EQ(printed, "100\n");
    EXPECT_EQ(tn::global_thread_counter.load(), 0);
}
// What a listed runtime copy was told to enter on a worker thread.
std::atomic<tn::process_context*> entered_by_module{nullptr};

// While a worker of await runs, the counter of every runtime copy listed
// with the process (a loaded module's among them) is raised, and the worker
// has entered the awaiting thread's process context in every copy.
TEST(Async, WorkerRaisesEveryListedCounterAndEntersTheProcess) {
    tn::process_context local;
    tn::process_context* const saved = std::exchange(tn::current_process, &local);
    std::atomic<std::int64_t> module_counter{0};
    auto& counters = *tn::current_process->thread_counters;
    counters.push_back(&module_counter);
    auto& entries = *tn::current_process->thread_entries;
    entries.push_back([](tn::process_context* context) noexcept { entered_by_module = context; });
    tn::process_context* seen_by_worker = nullptr;
    std::promise<void> gate;
    std::shared_future<void> const opened = gate.get_future().share();
    tn::callable const blocking([opened, &seen_by_worker](std::vector<tn_impl::any>&) {
        seen_by_worker = tn::current_process;
        opened.wait();
        return tn_impl::any("done");
    });
    std::shared_ptr<tn::context_type> context = tn::create_context({});
    std::shared_ptr<tn::fiber_type> const waiter = tn::fiber::create(context, [&blocking] {
        std::vector<tn_impl::any> args{tn_impl::any::make<tn::callable>(blocking)};
        return tn_impl::runtime_tn_ext::await(args);
    });
    tn::fiber::resume(waiter);
    EXPECT_EQ(waiter->get_state(), tn::fiber_state::suspended);
    EXPECT_EQ(tn::global_thread_counter.load(), 1);
    EXPECT_EQ(module_counter.load(), 1);
    gate.set_value();
    while (waiter->get_state() != tn::fiber_state::finished) tn::fiber::resume(waiter);
    EXPECT_EQ(waiter->return_value().to_string(), "done");
    EXPECT_EQ(tn::global_thread_counter.load(), 0);
    EXPECT_EQ(module_counter.load(), 0);
    EXPECT_EQ(seen_by_worker, &local);
    EXPECT_EQ(entered_by_module.load(), &local);
    tn::collect_garbage(context);
    tn::current_process = saved;
}
}  // namespace
}  // namespace library_test

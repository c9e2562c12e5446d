// The runtime namespace's members where scripts cannot show them: errors that
// end a script, process state, and the errors that an import lets through.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/process_context.hpp"
#include "instance/run_end.hpp"
#include "library/runtime_ext.hpp"
#include "library_test_support.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

TEST(RuntimeNamespace, CalendarTimeErrors) {
    struct Case {
        char const* name;
        std::vector<any> args;
        std::string error;
    };
    Case const cases[] = {
        {"local_time", {any(tn::numeric(1)), any(tn::numeric(2))},
         runtime_text("Wrong size of the arguments. Expected 0 or 1, provided 2")},
        {"utc_time", {any(std::string("0"))}, qel::error("E0006").what()},
        {"utc_time", {any(tn::numeric(std::nan("")))}, qel::error("E000M").what()},
        // Seconds whose year std::tm cannot hold.
        {"utc_time", {any(tn::numeric(1000000000000000000LL))}, runtime_text("Time out of the calendar's range.")},
        {"local_time", {any(tn::numeric(-1000000000000000000LL))}, runtime_text("Time out of the calendar's range.")},
    };
    for (Case const& c : cases) EXPECT_EQ(error_text([&] { call(runtime_ext, c.name, c.args); }), c.error) << c.name;
}

TEST(RuntimeNamespace, ProcessStateAndVariadicCounts) {
    std::string const saved = tn::current_process->import_path;
    tn::current_process->import_path = "first:second";
    EXPECT_EQ(call(runtime_ext, "get_import_path").const_val<std::string>(), "first:second");
    tn::current_process->import_path = saved;
    EXPECT_EQ(member(runtime_ext, "std_version").const_val<tn::numeric>().to_integer(), 251001);
    EXPECT_TRUE(member(runtime_ext, "std_version").is_constant());
    // A native over the whole argument vector has no count to report.
    EXPECT_EQ(error_text([] { call(runtime_ext, "argument_count", {member(runtime_ext, "local_time")}); }),
              "lang: The function takes any number of arguments.");
}

TEST(RuntimeNamespace, UnixtimeLeavesTheValueAsItWas) {
    // 32 January, which mktime would carry into February in place.
    std::tm fields{};
    fields.tm_year = 70;
    fields.tm_mday = 32;
    any const time = any::make_constant<std::tm>(fields);
    std::string const before = time.to_string();
    std::tm february{};
    february.tm_year = 70;
    february.tm_mon = 1;
    february.tm_mday = 1;
    EXPECT_EQ(call(time_ext, "unixtime", {time}).const_val<tn::numeric>().to_integer(),
              static_cast<long long>(std::mktime(&february)));
    EXPECT_EQ(time.to_string(), before);
    EXPECT_EQ(call(time_ext, "mday", {time}).const_val<tn::numeric>().to_integer(), 32);
}

// A package that exits, under a host whose exit handler ends the run with a
// fatal error, as the debugger's does: the import does not swallow it. Any
// other failure of an import gives null. In a child process, since the
// handler stays installed.
TEST(RuntimeNamespace, ImportLetsTheRunEndingErrorsThrough) {
    scratch_dir dir;
    write_file(dir / "quits.tnp", "package quits\nsystem.exit(3)\n");
    write_file(dir / "broken.tnp", "package broken\nvar x = 1 + \"a\"\n");
    int const status = in_child([&] {
        tn::current_process->on_process_exit.add_listener([](void*) -> bool { throw tn::fatal_error(tn::exit_word); });
        std::shared_ptr<tn::context_type> holder = tn::create_context({});
        any const ctx = any(holder);
        any const path = any(dir.path());
        if (call(runtime_ext, "import", {ctx, path, any(std::string("broken"))}).type() != typeid(tn::pointer))
            return 1;
        if (call(runtime_ext, "source_import", {ctx, any(dir / "broken.tnp")}).type() != typeid(tn::pointer))
            return 2;
        std::string const ended = error_text([&] { call(runtime_ext, "import", {ctx, path, any(std::string("quits"))}); });
        if (!tn::mentions(ended.c_str(), tn::exit_word)) return 3;
        std::string const again = error_text([&] { call(context_ext, "source_import", {ctx, any(dir / "quits.tnp")}); });
        return tn::mentions(again.c_str(), tn::exit_word) ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}
}  // namespace
}  // namespace library_test

// Filling of the member namespaces: once only, in registration order, nested
// namespaces shared, later work's namespaces left empty.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library/member_visitor.hpp"
#include "library/platform.hpp"
#include "library_test_support.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

// Checks what init_extensions puts into the member namespaces: names and their order, the identity
// of the values, nested namespaces and constants, and then how char_buff and member_visitor behave
// in use. Tests read a namespace only after it is filled, either by calling init_extensions
// themselves or through member and call, which do so first. This table feeds the test of repeated
// filling. It stores addresses of the namespace variables, not copies, so it does not depend on
// whether those variables were initialised before it, and each is read only when a test runs.
std::vector<std::pair<char const*, ext_ptr const*>> const all_namespaces = {
    {"member_visitor", &member_visitor_ext}, {"except", &except_ext},
    {"array", &array_ext},                   {"array_iterator", &array_iterator_ext},
    {"number", &number_ext},                 {"char", &char_ext},
    {"math", &math_ext},                     {"math_const", &math_const_ext},
    {"list", &list_ext},                     {"list_iterator", &list_iterator_ext},
    {"hash_set", &hash_set_ext},             {"hash_map", &hash_map_ext},
    {"pair", &pair_ext},                     {"time", &time_ext},
    {"fiber", &fiber_ext},                   {"context", &context_ext},
    {"runtime", &runtime_ext},               {"string", &string_ext},
    {"iostream", &iostream_ext},             {"seekdir", &seekdir_ext},
    {"openmode", &openmode_ext},             {"charbuff", &charbuff_ext},
    {"istream", &istream_ext},               {"ostream", &ostream_ext},
    {"system", &system_ext},                 {"console", &console_ext},
    {"file", &file_ext},                     {"path", &path_ext},
    {"path_type", &path_type_ext},           {"path_info", &path_info_ext},
};

// Every (name, value identity) of a namespace in slot order.
std::vector<std::pair<std::string, any::proxy const*>> snapshot(ext_ptr const& ns) {
    // The proxy's address stands for the identity of a value, so two snapshots differ even when a
    // member was replaced by an equal one. The pointers do not own anything; they are meaningful
    // only while the namespace keeps its values.
    std::vector<std::pair<std::string, any::proxy const*>> entries;
    for (auto const& [name, value] : ns->get_domain().entries()) entries.emplace_back(name, value.get_proxy());
    return entries;
}

TEST(Registration, SecondCallChangesNothing) {
    // The count must be changed together with the table, so a row added or lost by accident is
    // noticed.
    ASSERT_EQ(all_namespaces.size(), 30u);
    // Another test in the same process may have filled the namespaces already. The comparison
    // holds either way, because the first snapshot is taken after this call and before the next.
    init_extensions();
    std::vector<std::vector<std::pair<std::string, any::proxy const*>>> before;
    for (auto const& [label, ns] : all_namespaces) before.push_back(snapshot(*ns));
    init_extensions();
    for (std::size_t i = 0; i < all_namespaces.size(); ++i)
        EXPECT_EQ(snapshot(*all_namespaces[i].second), before[i]) << all_namespaces[i].first;
}

TEST(Registration, MembersInRegistrationOrder) {
    init_extensions();
    struct Case {
        ext_ptr const& ns;
        std::vector<std::string> names;
    };
    // Names are compared position by position, so a new member has to be entered here at the place
    // where it is registered, not at the end or alphabetically. A member left out of this table
    // fails the test as well.
    Case const cases[] = {
        {member_visitor_ext, {"get", "set"}},
        {iostream_ext,
         {"istream", "ostream", "seekdir", "openmode", "char_buff", "fstream", "ifstream", "ofstream", "setprecision"}},
        {seekdir_ext, {"start", "finish", "present"}},
        {openmode_ext, {"in", "bin_in", "out", "bin_out", "app", "bin_app"}},
        {charbuff_ext, {"get_istream", "get_ostream", "get_string"}},
        {istream_ext,
         {"get", "peek", "unget", "getline", "tell", "seek", "seek_from", "good", "eof", "input", "ignore", "read"}},
        {ostream_ext, {"put", "tell", "seek", "seek_from", "flush", "good", "print", "println", "write"}},
        {system_ext,
         {"console", "file", "path", "in", "out", "err", "log", "run", "getenv", "exit", "os_name", "arch_name",
          "compiler_name", "is_platform_windows", "is_platform_linux", "is_platform_darwin", "is_platform_unix"}},
        {console_ext, {"terminal_width", "terminal_height", "gotoxy", "echo", "cursor", "clrscr", "getch", "kbhit"}},
        {file_ext, {"copy", "rename", "remove", "exist", "ctime", "mtime", "can_read", "can_write", "can_execute"}},
        {path_ext,
         {"type", "info", "separator", "delimiter", "scan", "copy", "rename", "remove", "exist", "is_file",
          "is_directory", "mkdir", "mkdir_p", "chmod", "chmod_r"}},
        {path_type_ext, {"unknown", "fifo", "sock", "chr", "dir", "blk", "reg", "lnk"}},
        {path_info_ext, {"name", "type"}},
        {except_ext, {"what"}},
        {runtime_ext,
         {"time_type", "std_version", "get_sdk_path", "get_import_path", "info", "time", "local_time", "utc_time",
          "delay", "exception", "hash", "build", "solve", "cmd_args", "import", "source_import", "argument_count",
          "add_literal", "get_current_dir", "wait_for", "wait_until", "await"}},
        {context_ext, {"build", "solve", "cmd_args", "import", "source_import", "add_literal", "link_var", "unlink_var"}},
        {time_ext, {"sec", "min", "hour", "wday", "mday", "yday", "mon", "year", "is_dst", "unixtime"}},
        {math_const_ext, {"max", "min", "integer_max", "integer_min", "float_max", "float_min", "inf", "nan", "pi", "e"}},
        {fiber_ext, {"create", "return_value", "is_running", "is_suspended", "is_finished", "resume", "yield"}},
        {array_iterator_ext, {"next", "next_n", "prev", "prev_n", "data"}},
        {array_ext,
         {"iterator", "at", "front", "back", "begin", "end", "empty", "size", "clear", "insert", "erase", "push_front",
          "pop_front", "push_back", "pop_back", "sort", "to_hash_set", "to_hash_map", "enumerate", "to_list", "join"}},
        {list_iterator_ext, {"next", "prev", "data"}},
        {list_ext,
         {"iterator", "front", "back", "begin", "end", "empty", "size", "clear", "insert", "erase", "push_front",
          "pop_front", "push_back", "pop_back", "remove", "reverse", "unique", "sort"}},
        {pair_ext, {"first", "key", "second", "value"}},
        {hash_set_ext, {"empty", "size", "clear", "insert", "erase", "exist", "intersect", "merge", "subtract"}},
        {hash_map_ext, {"empty", "size", "clear", "insert", "erase", "at", "exist", "keys", "values"}},
    };
    for (Case const& c : cases) {
        std::vector<std::string> names;
        for (auto const& [name, proxy] : snapshot(c.ns)) names.push_back(name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(Registration, NestedNamespacesShareTheObject) {
    struct Case {
        ext_ptr const& parent;
        char const* name;
        ext_ptr const& nested;
    };
    // No call to init_extensions is needed here: member makes it before looking up the parent, and
    // the nested variables are bound by reference and compared only after that.
    Case const cases[] = {
        {iostream_ext, "istream", istream_ext}, {iostream_ext, "ostream", ostream_ext},
        {iostream_ext, "seekdir", seekdir_ext}, {iostream_ext, "openmode", openmode_ext},
        {system_ext, "console", console_ext},   {system_ext, "file", file_ext},
        {system_ext, "path", path_ext},         {path_ext, "type", path_type_ext},
        {path_ext, "info", path_info_ext},      {runtime_ext, "time_type", time_ext},
        {array_ext, "iterator", array_iterator_ext}, {list_ext, "iterator", list_iterator_ext},
    };
    for (Case const& c : cases) {
        any const& value = member(c.parent, c.name);
        EXPECT_EQ(value.const_val<ext_ptr>(), c.nested) << c.name;
        // Registered entries carry protect level 1, whereas a value freshly built by a script type
        // carries 0, as CharBuffIsATypeValue shows.
        EXPECT_EQ(value.protect_level(), 1) << c.name;
    }
}

TEST(Registration, CharBuffIsATypeValue) {
    any const& type = member(iostream_ext, "char_buff");
    EXPECT_EQ(type.protect_level(), 1);
    tn::type_t const& t = type.const_val<tn::type_t>();
    EXPECT_EQ(t.extension, charbuff_ext);
    // The type is registered under the shared pointer, not under the stream itself, so copying
    // that pointer shares one buffer instead of duplicating its content.
    EXPECT_TRUE(t.id.compare(tn::type_id(typeid(std::shared_ptr<std::stringstream>))));
    any const made = t.constructor();
    // The type value is protected but what it constructs is not. The new value must also come with
    // its display name and namespace attached, since scripts find its methods through them.
    EXPECT_EQ(made.protect_level(), 0);
    EXPECT_EQ(made.get_type_name(), "tn::char_buff");
    EXPECT_EQ(made.get_ext(), charbuff_ext);
    // Each construction makes a buffer of its own.
    EXPECT_NE(made.const_val<std::shared_ptr<std::stringstream>>(),
              t.constructor().const_val<std::shared_ptr<std::stringstream>>());
}

TEST(Registration, BuildFacts) {
    struct Case {
        char const* name;
        bool expected;
    };
    // This loop shows only that the script members agree with the platform functions. If both were
    // wrong in the same way it would still pass, which is why the known answers for Linux and for
    // the processor are checked separately below.
    Case const tests[] = {
        {"is_platform_windows", platform::is_platform_win32()},
        {"is_platform_linux", platform::is_platform_linux()},
        {"is_platform_darwin", platform::is_platform_darwin()},
        {"is_platform_unix", platform::is_platform_unix()},
    };
    for (Case const& c : tests) {
        any const result = call(system_ext, c.name);
        EXPECT_EQ(result.const_val<bool>(), c.expected) << c.name;
    }
#if defined(__linux__)
    EXPECT_FALSE(platform::is_platform_win32());
    EXPECT_TRUE(platform::is_platform_linux());
    EXPECT_FALSE(platform::is_platform_darwin());
    EXPECT_TRUE(platform::is_platform_unix());
    EXPECT_EQ(member(system_ext, "os_name").const_val<std::string>(), "linux");
#endif
#if defined(__x86_64__)
    EXPECT_EQ(member(system_ext, "arch_name").const_val<std::string>(), "amd64");
#elif defined(__aarch64__)
    EXPECT_EQ(member(system_ext, "arch_name").const_val<std::string>(), "arm64");
#endif
    // The texts must be constant on every platform, so this stands outside the conditional blocks.
    // The compiler's name has no expected value here.
    for (char const* name : {"os_name", "arch_name", "compiler_name"}) EXPECT_TRUE(member(system_ext, name).is_constant());
}

TEST(MemberVisitor, GetAndSetGoThroughTheFunctions) {
    // Both functions capture this variable by reference, so the visitor is usable only while it is
    // in scope.
    any stored = any(tn::numeric(1));
    any const visitor = any::make<member_visitor>([&stored] { return stored; },
                                                  [&stored](any const& value) { stored = value; });
    EXPECT_EQ(visitor.get_ext(), member_visitor_ext);
    // Equal proxies prove that get hands out the stored value itself; a copy with the same content
    // would have a different proxy.
    EXPECT_EQ(call(member_visitor_ext, "get", {visitor}).get_proxy(), stored.get_proxy());
    any const replacement = any(std::string("two"));
    call(member_visitor_ext, "set", {visitor, replacement});
    // set replaces what the variable refers to: it now shares the replacement's proxy, and the
    // number 1 is not overwritten in place.
    EXPECT_EQ(stored.get_proxy(), replacement.get_proxy());

    // Both functions are empty, so get fails when it calls one. The expected text lacks the "lang:
    // " prefix that error_text gives to script exceptions, so std::bad_function_call must arrive
    // unconverted.
    any const empty = any::make<member_visitor>(member_visitor::getter_type(), member_visitor::setter_type());
    EXPECT_EQ(error_text([&] { call(member_visitor_ext, "get", {empty}); }),
              std::bad_function_call().what());
}

TEST(MemberVisitor, DataMemberReaderGivesTheMembersOwnValue) {
    struct record {
        any field;
        int count;
    };
    // The record is const, so the reader has to work on an object it may not modify.
    record const r{any(std::string("shared")), 3};
    // For a member of type any the reader must return that same value, recognised by its proxy. A
    // plain member such as count comes back in a form that compares directly with 3.
    EXPECT_EQ(tn::make_member_visitor(&record::field)(r).get_proxy(), r.field.get_proxy());
    EXPECT_EQ(tn::make_member_visitor(&record::count)(r), 3);
}
}  // namespace
}  // namespace library_test

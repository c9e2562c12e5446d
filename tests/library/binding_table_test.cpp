// The bound signatures of the stream, system, console, file and path
// functions: name, kind, argument count, the count message and the type
// message of a wrong first argument; then the further argument positions.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "library/member_visitor.hpp"
#include "library_test_support.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

// One expected signature. The count includes the object a member works on: seek_from has 3, for
// the stream, the direction and the offset. An empty first_expected turns the type test off,
// either because there is no argument or because any value is accepted.
struct row {
    // A reference, so building the table at static initialization only binds to the extension
    // pointer and does not read it. The pointer is read when a test runs, whatever order the
    // globals were initialized in.
    ext_ptr const& ns;
    char const* name;
    kind member_kind;
    std::size_t count;
    std::string first_expected;  // the name after "Expected" for argument 1
};

// These strings have to stand above the table: globals of one source file are initialized in the
// order of their definition, and the rows copy them. A type message gives this demangled name for
// an expected string, but calls a string that was passed "tn::string", so both spellings occur in
// the expectations below.
std::string const text = demangled(typeid(std::string));
std::string const in_stream = demangled(typeid(std::shared_ptr<std::istream>));
std::string const out_stream = demangled(typeid(std::shared_ptr<std::ostream>));
std::string const buffer = demangled(typeid(std::shared_ptr<std::stringstream>));
// Also serves as a switch: EveryRow compares first_expected with it to choose which wrong value to
// pass.
std::string const number = "tn::numeric";
std::string const entry = "tn_impl::path_tn_ext::path_info";
std::string const context = demangled(typeid(std::shared_ptr<tn::context_type>));
std::string const as_is = "";  // a value taken as it is: no type test

// A binding is covered only once it has a row here. Functions offered by both the runtime and the
// context extension need a row for each, since the two may differ: cmd_args is request_fold in the
// first and a property in the second.
std::vector<row> const rows = {
    {member_visitor_ext, "get", kind::request_fold, 1, demangled(typeid(member_visitor))},
    {member_visitor_ext, "set", kind::request_fold, 2, demangled(typeid(member_visitor))},
    {iostream_ext, "fstream", kind::normal, 2, text},
    {iostream_ext, "ifstream", kind::normal, 1, text},
    {iostream_ext, "ofstream", kind::normal, 1, text},
    {iostream_ext, "setprecision", kind::normal, 1, number},
    {charbuff_ext, "get_istream", kind::normal, 1, buffer},
    {charbuff_ext, "get_ostream", kind::normal, 1, buffer},
    {charbuff_ext, "get_string", kind::normal, 1, buffer},
    {istream_ext, "get", kind::normal, 1, in_stream},
    {istream_ext, "peek", kind::normal, 1, in_stream},
    {istream_ext, "unget", kind::normal, 1, in_stream},
    {istream_ext, "getline", kind::normal, 1, in_stream},
    {istream_ext, "tell", kind::normal, 1, in_stream},
    {istream_ext, "seek", kind::normal, 2, in_stream},
    {istream_ext, "seek_from", kind::normal, 3, in_stream},
    {istream_ext, "good", kind::normal, 1, in_stream},
    {istream_ext, "eof", kind::normal, 1, in_stream},
    {istream_ext, "input", kind::normal, 1, in_stream},
    {istream_ext, "ignore", kind::normal, 1, in_stream},
    {istream_ext, "read", kind::normal, 2, in_stream},
    {ostream_ext, "put", kind::normal, 2, out_stream},
    {ostream_ext, "tell", kind::normal, 1, out_stream},
    {ostream_ext, "seek", kind::normal, 2, out_stream},
    {ostream_ext, "seek_from", kind::normal, 3, out_stream},
    {ostream_ext, "flush", kind::normal, 1, out_stream},
    {ostream_ext, "good", kind::normal, 1, out_stream},
    {ostream_ext, "print", kind::normal, 2, out_stream},
    {ostream_ext, "println", kind::normal, 2, out_stream},
    {ostream_ext, "write", kind::normal, 2, out_stream},
    {system_ext, "run", kind::normal, 1, text},
    {system_ext, "getenv", kind::normal, 1, text},
    {system_ext, "exit", kind::normal, 1, number},
    {system_ext, "is_platform_windows", kind::normal, 0, ""},
    {system_ext, "is_platform_linux", kind::normal, 0, ""},
    {system_ext, "is_platform_darwin", kind::normal, 0, ""},
    {system_ext, "is_platform_unix", kind::normal, 0, ""},
    {console_ext, "terminal_width", kind::normal, 0, ""},
    {console_ext, "terminal_height", kind::normal, 0, ""},
    {console_ext, "gotoxy", kind::normal, 2, number},
    {console_ext, "echo", kind::normal, 1, "tn::boolean"},
    {console_ext, "cursor", kind::normal, 1, "tn::boolean"},
    {console_ext, "clrscr", kind::normal, 0, ""},
    {console_ext, "getch", kind::normal, 0, ""},
    {console_ext, "kbhit", kind::normal, 0, ""},
    {file_ext, "copy", kind::normal, 2, text},
    {file_ext, "rename", kind::normal, 2, text},
    {file_ext, "remove", kind::normal, 1, text},
    {file_ext, "exist", kind::normal, 1, text},
    {file_ext, "ctime", kind::normal, 1, text},
    {file_ext, "mtime", kind::normal, 1, text},
    {file_ext, "can_read", kind::normal, 1, text},
    {file_ext, "can_write", kind::normal, 1, text},
    {file_ext, "can_execute", kind::normal, 1, text},
    {path_ext, "scan", kind::normal, 1, text},
    {path_ext, "copy", kind::normal, 2, text},
    {path_ext, "rename", kind::normal, 2, text},
    {path_ext, "remove", kind::normal, 1, text},
    {path_ext, "exist", kind::normal, 1, text},
    {path_ext, "is_file", kind::normal, 1, text},
    {path_ext, "is_directory", kind::normal, 1, text},
    {path_ext, "mkdir", kind::normal, 1, "tn::string"},  // the one string taken by value
    {path_ext, "mkdir_p", kind::normal, 1, text},
    {path_ext, "chmod", kind::normal, 2, text},
    {path_ext, "chmod_r", kind::normal, 2, text},
    {path_info_ext, "name", kind::property, 1, entry},
    {path_info_ext, "type", kind::property, 1, entry},
    {runtime_ext, "get_sdk_path", kind::normal, 0, ""},
    {runtime_ext, "get_import_path", kind::request_fold, 0, ""},
    {runtime_ext, "info", kind::normal, 0, ""},
    {runtime_ext, "time", kind::normal, 0, ""},
    {runtime_ext, "delay", kind::normal, 1, number},
    {runtime_ext, "exception", kind::normal, 1, text},
    {runtime_ext, "hash", kind::request_fold, 1, as_is},
    {runtime_ext, "build", kind::normal, 2, context},
    {runtime_ext, "solve", kind::normal, 2, context},
    {runtime_ext, "cmd_args", kind::request_fold, 1, context},
    // Imports and literal registration change the program: never folded.
    {runtime_ext, "import", kind::normal, 3, context},
    {runtime_ext, "source_import", kind::normal, 2, context},
    {runtime_ext, "argument_count", kind::request_fold, 1, as_is},
    {runtime_ext, "add_literal", kind::normal, 3, context},
    {runtime_ext, "get_current_dir", kind::normal, 0, ""},
    {context_ext, "build", kind::normal, 2, context},
    {context_ext, "solve", kind::normal, 2, context},
    {context_ext, "cmd_args", kind::property, 1, context},
    {context_ext, "import", kind::normal, 3, context},
    {context_ext, "source_import", kind::normal, 2, context},
    {context_ext, "add_literal", kind::normal, 3, context},
    {context_ext, "link_var", kind::normal, 3, context},
    {context_ext, "unlink_var", kind::normal, 2, context},
    {time_ext, "sec", kind::property, 1, "tm"},
    {time_ext, "min", kind::property, 1, "tm"},
    {time_ext, "hour", kind::property, 1, "tm"},
    {time_ext, "wday", kind::property, 1, "tm"},
    {time_ext, "mday", kind::property, 1, "tm"},
    {time_ext, "yday", kind::property, 1, "tm"},
    {time_ext, "mon", kind::property, 1, "tm"},
    {time_ext, "year", kind::property, 1, "tm"},
    {time_ext, "is_dst", kind::property, 1, "tm"},
    {time_ext, "unixtime", kind::property, 1, "tm"},
    {except_ext, "what", kind::property, 1, demangled(typeid(tn::lang_error))},
};

// Each row is checked in two steps: first the properties of the bound callable without calling it,
// then two calls that must be refused, one for its argument count and one for the type of its
// first argument.
TEST(BindingTable, EveryRow) {
    for (row const& r : rows) {
        // Names the row in every failure message, as all rows share the same checks.
        SCOPED_TRACE(r.name);
        any const& function = member(r.ns, r.name);
        // An assertion rather than an expectation, because the value is read as a callable just
        // below. A failure ends the whole test, so later rows are then not checked.
        ASSERT_EQ(function.type(), typeid(tn::callable));
        EXPECT_EQ(function.protect_level(), 1);
        tn::callable const& callable = function.const_val<tn::callable>();
        EXPECT_EQ(callable.kind(), r.member_kind);
        // target() gives null when the callable wraps anything but a tni, and the next check
        // dereferences the result, hence the assertion in between.
        tn_impl::tni const* native = callable.get_function().target<tn_impl::tni>();
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->get_holder().argument_count(), r.count);

        // One argument too many, all of them empty values. For seek_from that is 4 instead of 3,
        // and the message must be about the count although the types are wrong too, so the count
        // is tested first. Rows without arguments are called with one.
        EXPECT_EQ(error_text([&] { call(r.ns, r.name, std::vector<any>(r.count + 1)); }),
                  wrong_size(r.count, r.count + 1));
        // This also protects the code below: every row with a count of 0 has an empty name here,
        // and args[0] would not exist for it.
        if (r.first_expected.empty()) continue;
        // A number where anything else is expected, a string where a number is.
        std::vector<any> args(r.count);
        // Only the first argument is filled in and the others stay empty. For gotoxy the call gets
        // the string "1" and an empty value, and the message must name argument 1, the first one
        // that does not fit.
        args[0] = r.first_expected == number ? any(std::string("1")) : any(tn::numeric(1));
        EXPECT_EQ(error_text([&] { call(r.ns, r.name, args); }),
                  invalid_argument(1, r.first_expected, args[0].get_type_name()));
    }
}

// The arguments before the tested position are valid, so that the check gets as far as the
// position the message names. The last case, file copy, has two wrong arguments and must report
// the first.
TEST(BindingTable, LaterPositionsAndConstantStreams) {
    // The pointer is converted to the base stream type before it is wrapped. The bound functions
    // expect exactly that type, and a pointer to the derived string stream would be a different
    // one.
    any const in = any(std::shared_ptr<std::istream>(std::make_shared<std::istringstream>("x")));
    any const out = any(std::shared_ptr<std::ostream>(std::make_shared<std::ostringstream>()));
    // A real direction, needed to get past argument 2 in the cases that test the offset in
    // argument 3.
    any const start = member(seekdir_ext, "start");
    // A plain int is not a tn::numeric: gotoxy must refuse it and report the type as "int".
    any const path_type = any(4);  // what an entry's type property gives
    struct Case {
        ext_ptr const& ns;
        char const* name;
        std::vector<any> args;
        std::string error;
    };
    Case const cases[] = {
        {iostream_ext, "fstream", {any(std::string("f")), any(tn::numeric(8))},
         invalid_argument(2, "tn::iostream::openmode", "tn::numeric")},
        {istream_ext, "seek_from", {in, any(tn::numeric(0)), any(tn::numeric(0))},
         invalid_argument(2, "tn::iostream::seekdir", "tn::numeric")},
        {istream_ext, "seek_from", {in, start, any(std::string("0"))},
         invalid_argument(3, "tn::numeric", "tn::string")},
        {ostream_ext, "seek_from", {out, any(tn::numeric(0)), any(tn::numeric(0))},
         invalid_argument(2, "tn::iostream::seekdir", "tn::numeric")},
        {ostream_ext, "seek_from", {out, start, any(std::string("0"))},
         invalid_argument(3, "tn::numeric", "tn::string")},
        {ostream_ext, "put", {out, any(std::string("a"))}, invalid_argument(2, "tn::char", "tn::string")},
        {console_ext, "gotoxy", {path_type, any(tn::numeric(0))}, invalid_argument(1, "tn::numeric", "int")},
        {file_ext, "copy", {any(tn::numeric(1)), any(tn::numeric(2))}, invalid_argument(1, text, "tn::numeric")},
    };
    for (Case const& c : cases) EXPECT_EQ(error_text([&] { call(c.ns, c.name, c.args); }), c.error) << c.name;

    // Only good and eof read a stream; everything else needs a writable one.
    any constant_in = any(std::shared_ptr<std::istream>(std::make_shared<std::istringstream>("x")));
    // Marks the value itself as constant; the stream behind it is as usable as before, which is
    // why good still gives true below.
    constant_in.constant();
    EXPECT_TRUE(call(istream_ext, "good", {constant_in}).const_val<bool>());
    // The one character has not been read, and a stream reports its end only after a read has run
    // into it.
    EXPECT_FALSE(call(istream_ext, "eof", {constant_in}).const_val<bool>());
    // The argument has the right type, so this is the error for a constant where a writable value
    // is needed, not a type message.
    EXPECT_EQ(error_text([&] { call(istream_ext, "get", {constant_in}); }), qel::error("E000K").what());
    any constant_out = any(std::shared_ptr<std::ostream>(std::make_shared<std::ostringstream>()));
    constant_out.constant();
    EXPECT_TRUE(call(ostream_ext, "good", {constant_out}).const_val<bool>());
    // Output streams follow the same rule: good accepts the constant that flush refuses.
    EXPECT_EQ(error_text([&] { call(ostream_ext, "flush", {constant_out}); }), qel::error("E000K").what());
}
// Covers functions that take a context first. The cases go through the stages of a call in turn: a
// wrong count, a wrong type, a constant where a writable value is needed, and errors raised by the
// native once its arguments were accepted.
TEST(BindingTable, ContextFunctionsLaterPositions) {
    std::shared_ptr<tn::context_type> holder = tn::create_context({});
    any const ctx = any(holder);
    any const name = any(std::string("x"));
    // Built through the binding itself, so the value has the very tree type that solve expects.
    // Once it is constant, only its constness can make solve refuse it.
    any constant_tree = call(runtime_ext, "build", {ctx, any(std::string("1"))});
    constant_tree.constant();
    struct Case {
        ext_ptr const& ns;
        char const* name;
        std::vector<any> args;
        std::string error;
    };
    // EveryRow passes one argument too many, while link_var with two arguments covers one too few.
    // With all three it passes the checks and fails inside the native, as no variable "x" is
    // defined in the new context. The same holds for unlink_var.
    Case const cases[] = {
        {runtime_ext, "solve", {ctx, name}, invalid_argument(2, "tn::tree_type<tn::token_base*>", "tn::string")},
        {runtime_ext, "solve", {ctx, constant_tree}, qel::error("E000K").what()},
        {context_ext, "add_literal", {ctx, name, any(tn::numeric(1))},
         invalid_argument(3, "tn::callable", "tn::numeric")},
        {context_ext, "link_var", {ctx, name}, wrong_size(3, 2)},
        {runtime_ext, "import", {ctx, name, any(tn::numeric(1))}, invalid_argument(3, text, "tn::numeric")},
        {context_ext, "link_var", {ctx, name, name}, runtime_text("Use of undefined variable \"x\".")},
        {context_ext, "unlink_var", {ctx, name}, runtime_text("Use of undefined variable \"x\".")},
        {runtime_ext, "hash", {constant_tree}, qel::error("E000F").what()},
        // Values taken as they are reach the native, the empty value included.
        {runtime_ext, "argument_count", {any()}, "lang: Not a function."},
    };
    // The function's name is added to a failure, since the cases share this one line.
    for (Case const& c : cases) EXPECT_EQ(error_text([&] { call(c.ns, c.name, c.args); }), c.error) << c.name;

    // The empty value is hashed like a null pointer instead of being refused.
    any const empty_hash = call(runtime_ext, "hash", {any()});
    // The result is the raw integer of std::hash, not a tn::numeric. The name "unsigned long"
    // holds where std::size_t is that type, as on 64-bit Linux and macOS, and the read below
    // relies on it too.
    EXPECT_EQ(empty_hash.get_type_name(), "unsigned long");
    EXPECT_EQ(empty_hash.const_val<unsigned long>(), std::hash<void*>()(nullptr));
    // The checks above are expectations, not assertions, so this collection is reached even when
    // one of them fails.
    tn::collect_garbage(holder);
}

}  // namespace
}  // namespace library_test

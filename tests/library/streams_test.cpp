// Stream values: the standard streams, file streams in every open mode,
// character buffers and their views, positions, and the reading and writing
// members.
#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "instance/process_context.hpp"
#include "library/streams.hpp"
#include "library_test_support.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;
using tn::numeric;

// Taking a std::string turns literals into strings first, so the value holds text and not a
// character pointer.
any text(std::string s) { return any(std::move(s)); }
any num(numeric n) { return any(n); }

// The member holds a type, and each call constructs another buffer from it, so tests do not share
// content.
any new_char_buff() { return member(iostream_ext, "char_buff").const_val<tn::type_t>().constructor(); }

// The pointer is converted to the base stream type before it is wrapped, because the reading
// members look for that type and not for a string stream.
any input_over(std::string const& content) {
    return any(std::shared_ptr<std::istream>(std::make_shared<std::istringstream>(content)));
}

std::string printed(any const& value) { return value.to_string(); }

TEST(Streams, StandardStreamsReferToTheProcessStreams) {
    struct Case {
        char const* name;
        // Untyped, so that input and output streams fit in one table.
        void const* stream;
        char const* type_name;
    };
    Case const cases[] = {
        {"in", &std::cin, "tn::istream"},
        {"out", &std::cout, "tn::ostream"},
        {"err", &std::cerr, "tn::ostream"},
        {"log", &std::clog, "tn::ostream"},
    };
    for (Case const& c : cases) {
        any const& value = member(system_ext, c.name);
        EXPECT_EQ(value.protect_level(), 1) << c.name;
        EXPECT_EQ(value.get_type_name(), c.type_name) << c.name;
        // Only the branch that matches the held type is evaluated. Both sides of the comparison
        // reach void from the same stream type, so equal addresses mean the same stream object.
        void const* held = value.type() == typeid(istream_ptr)
                               ? static_cast<void const*>(value.const_val<istream_ptr>().get())
                               : static_cast<void const*>(value.const_val<ostream_ptr>().get());
        EXPECT_EQ(held, c.stream) << c.name;
    }

    // Printing through system.out reaches std::cout; an empty value prints Null.
    std::ostringstream captured;
    // The original buffer has to be put back before captured is destroyed at the end of the test,
    // or std::cout would keep writing to a buffer that is gone.
    std::streambuf* const saved = std::cout.rdbuf(captured.rdbuf());
    call(ostream_ext, "println", {member(system_ext, "out"), any()});
    call(ostream_ext, "print", {member(system_ext, "out"), text("x")});
    std::cout.rdbuf(saved);
    EXPECT_EQ(captured.str(), "Null\nx");
}

TEST(Streams, OpenModeAndSeekDirectionValues) {
    struct Case {
        ext_ptr const& ns;
        char const* name;
        long long value;
        char const* type_name;
    };
    // Each binary mode is its plain mode plus 4: 8 becomes 12, 16 becomes 20 and 1 becomes 5.
    Case const cases[] = {
        {openmode_ext, "in", 8, "tn::iostream::openmode"},   {openmode_ext, "bin_in", 12, "tn::iostream::openmode"},
        {openmode_ext, "out", 16, "tn::iostream::openmode"}, {openmode_ext, "bin_out", 20, "tn::iostream::openmode"},
        {openmode_ext, "app", 1, "tn::iostream::openmode"},  {openmode_ext, "bin_app", 5, "tn::iostream::openmode"},
        {seekdir_ext, "start", 0, "tn::iostream::seekdir"},  {seekdir_ext, "finish", 2, "tn::iostream::seekdir"},
        {seekdir_ext, "present", 1, "tn::iostream::seekdir"},
    };
    for (Case const& c : cases) {
        any const& value = member(c.ns, c.name);
        EXPECT_TRUE(value.is_constant()) << c.name;
        EXPECT_EQ(value.get_type_name(), c.type_name) << c.name;
        EXPECT_EQ(value.to_integer(), c.value) << c.name;
    }
}

TEST(Streams, FilesInEveryOpenMode) {
    scratch_dir dir;
    struct Case {
        char const* mode;
        char const* before;  // nullptr: no file yet
        char const* after;
    };
    // Output modes write "new" into the file.
    Case const writes[] = {
        {"out", "old", "new"},    {"bin_out", "old", "new"}, {"app", "old", "oldnew"},
        {"bin_app", "old", "oldnew"}, {"out", nullptr, "new"}, {"app", nullptr, "new"},
    };
    int n = 0;
    for (Case const& c : writes) {
        // The counter gives each case its own file, so a mode that occurs twice does not find what
        // an earlier case wrote.
        std::string const path = dir / (std::to_string(n++) + ".out");
        // Without a file beforehand, the case checks that the mode creates one.
        if (c.before != nullptr) write_file(path, c.before);
        any stream = call(iostream_ext, "fstream", {text(path), member(openmode_ext, c.mode)});
        // The mode decides the type of the result: output modes give an output stream and input
        // modes an input stream. The members called next accept just the one kind.
        ASSERT_EQ(stream.get_type_name(), "tn::ostream") << c.mode;
        EXPECT_EQ(stream.protect_level(), 0);
        EXPECT_TRUE(call(ostream_ext, "good", {stream}).const_val<bool>());
        call(ostream_ext, "write", {stream, text("new")});
        // The text may still sit in the stream's buffer, so the file must be closed before it is
        // read back.
        stream = any();  // the last reference closes the file
        EXPECT_EQ(read_file(path), c.after) << c.mode;
    }

    std::string const lines = dir / "lines";
    write_file(lines, "first\nsecond");
    // The second line has no newline at its end and must still come back whole.
    for (char const* mode : {"in", "bin_in"}) {
        any const stream = call(iostream_ext, "fstream", {text(lines), member(openmode_ext, mode)});
        ASSERT_EQ(stream.get_type_name(), "tn::istream") << mode;
        EXPECT_EQ(call(istream_ext, "getline", {stream}).const_val<std::string>(), "first");
        EXPECT_EQ(call(istream_ext, "getline", {stream}).const_val<std::string>(), "second");
    }
    // Opening a file that does not exist raises no error; the failure shows in the state of the
    // stream.
    any const missing = call(iostream_ext, "fstream", {text(dir / "missing"), member(openmode_ext, "in")});
    EXPECT_FALSE(call(istream_ext, "good", {missing}).const_val<bool>());

    any const written = call(iostream_ext, "ofstream", {text(dir / "plain")});
    call(ostream_ext, "println", {written, num(42)});
    // The writing stream is still open and was not flushed by the test, so finding 42 here depends
    // on println flushing what it writes.
    any const reread = call(iostream_ext, "ifstream", {text(dir / "plain")});
    EXPECT_EQ(call(istream_ext, "input", {reread}).const_val<numeric>(), numeric(42));
}

TEST(Streams, ModeWithoutInOutOrAppIsRefused) {
    scratch_dir dir;
    // None of these values contains 1, 8 or 16, the bits of app, in and out. 4 is the binary bit
    // alone, which gives no direction.
    for (unsigned int mode : {0u, 2u, 4u, 32u}) {
        EXPECT_EQ(error_text([&] { call(iostream_ext, "fstream", {text(dir / "f"), any(mode)}); }),
                  "lang: Unsupported openmode.")
            << mode;
    }
    // The mode is refused before a file is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
}

TEST(Streams, CharBuffViewsShareTheBuffer) {
    any buffer = new_char_buff();
    any const out = call(charbuff_ext, "get_ostream", {buffer});
    any const in = call(charbuff_ext, "get_istream", {buffer});
    // The newline lets getline stop before the end of the content. Without it the first read would
    // set eof, and the same view could not read the later text.
    call(ostream_ext, "write", {out, text("abc\n")});
    EXPECT_EQ(call(charbuff_ext, "get_string", {buffer}).const_val<std::string>(), "abc\n");
    EXPECT_EQ(call(istream_ext, "getline", {in}).const_val<std::string>(), "abc");
    // The whole content, wherever the read position is.
    EXPECT_EQ(call(charbuff_ext, "get_string", {buffer}).const_val<std::string>(), "abc\n");

    // Views keep the buffer alive after its last buffer value is gone.
    buffer = any();
    call(ostream_ext, "print", {out, text("later")});
    // Reading goes on after the first line, at position 4, where the new text begins.
    EXPECT_EQ(call(istream_ext, "getline", {in}).const_val<std::string>(), "later");
}

TEST(Streams, SeekAndTell) {
    any const buffer = new_char_buff();
    any const out = call(charbuff_ext, "get_ostream", {buffer});
    any const in = call(charbuff_ext, "get_istream", {buffer});
    call(ostream_ext, "write", {out, text("hello world")});
    // A position prints without a decimal point, although tell returns a floating number, as
    // checked below.
    EXPECT_EQ(printed(call(ostream_ext, "tell", {out})), "11");

    // Character 6 of "hello world" is the w. Reading it moves the position to 7, so going back 2
    // from there lands on the space at 5.
    call(istream_ext, "seek", {in, num(6)});
    EXPECT_EQ(call(istream_ext, "tell", {in}).const_val<numeric>(), numeric(6.0));
    EXPECT_TRUE(call(istream_ext, "tell", {in}).const_val<numeric>().is_float());
    EXPECT_EQ(call(istream_ext, "get", {in}).const_val<char>(), 'w');
    call(istream_ext, "seek_from", {in, member(seekdir_ext, "present"), num(-2)});
    EXPECT_EQ(call(istream_ext, "get", {in}).const_val<char>(), ' ');
    // The length is 11, so 3 before the end is position 8. Reading exactly the 3 characters left
    // does not touch the end, and the next seek starts from a good stream.
    call(istream_ext, "seek_from", {in, member(seekdir_ext, "finish"), num(-3)});
    EXPECT_EQ(call(istream_ext, "read", {in, num(3)}).const_val<std::string>(), "rld");
    call(istream_ext, "seek_from", {in, member(seekdir_ext, "start"), num(2.9)});  // truncated to 2
    EXPECT_EQ(call(istream_ext, "get", {in}).const_val<char>(), 'l');

    // The write position is separate from the read position and is still at 11. Writing after a
    // seek overwrites and does not insert, so the length stays the same.
    call(ostream_ext, "seek", {out, num(0)});
    call(ostream_ext, "put", {out, any('J')});
    EXPECT_EQ(call(charbuff_ext, "get_string", {buffer}).const_val<std::string>(), "Jello world");
    // 11 less 5 is position 6, the w.
    call(ostream_ext, "seek_from", {out, member(seekdir_ext, "finish"), num(-5)});
    call(ostream_ext, "write", {out, text("W")});
    EXPECT_EQ(call(charbuff_ext, "get_string", {buffer}).const_val<std::string>(), "Jello World");

    // Seeking outside the stream fails the stream; tell then gives -1.
    call(istream_ext, "seek", {in, num(-1)});
    EXPECT_FALSE(call(istream_ext, "good", {in}).const_val<bool>());
    EXPECT_EQ(call(istream_ext, "tell", {in}).const_val<numeric>(), numeric(-1.0));
    call(ostream_ext, "seek", {out, num(-1)});
    EXPECT_FALSE(call(ostream_ext, "good", {out}).const_val<bool>());
    EXPECT_EQ(call(ostream_ext, "tell", {out}).const_val<numeric>(), numeric(-1.0));
}

TEST(Streams, InputReadsOneWordAsAValue) {
    any const in = input_over("true false 12 -7 3.5 1e3 12abc abc");
    // A number is read from the front of its word as far as its digits go, so 1e3 gives 1 and
    // 12abc gives 12. The rest of the word is dropped and does not turn up in the next read. A
    // word that does not start as a number stays text.
    std::vector<any> const expected = {any(true),          any(false),         num(12),
                                       num(-7),            num(3.5),           num(1),
                                       num(12),            text("abc")};
    for (any const& e : expected) {
        any const got = call(istream_ext, "input", {in});
        // Types are compared as well as values, so text that looks like a number would not pass
        // for one.
        EXPECT_EQ(got.get_type_name(), e.get_type_name()) << e.to_string();
        EXPECT_TRUE(got == e) << got.to_string() << " for " << e.to_string();
    }
    // With no word left, the result is an empty string and the stream fails; no error is raised.
    EXPECT_EQ(call(istream_ext, "input", {in}).const_val<std::string>(), "");
    EXPECT_TRUE(call(istream_ext, "eof", {in}).const_val<bool>());
    EXPECT_FALSE(call(istream_ext, "good", {in}).const_val<bool>());
    // 3.5 stays floating, 12 integer.
    any const numbers = input_over("3.5 12");
    EXPECT_TRUE(call(istream_ext, "input", {numbers}).const_val<numeric>().is_float());
    EXPECT_TRUE(call(istream_ext, "input", {numbers}).const_val<numeric>().is_integer());
}

TEST(Streams, CharactersAndLines) {
    any const in = input_over("ab\nlast");
    // peek leaves the character in place, so the get that follows returns it again.
    EXPECT_EQ(call(istream_ext, "peek", {in}).const_val<char>(), 'a');
    EXPECT_EQ(call(istream_ext, "get", {in}).const_val<char>(), 'a');
    call(istream_ext, "unget", {in});
    EXPECT_EQ(call(istream_ext, "get", {in}).const_val<char>(), 'a');
    // Drops the rest of the line along with its newline. Had only the b been skipped, the getline
    // below would return an empty line and not "last".
    call(istream_ext, "ignore", {in});
    // The last line ends exactly at the end of input: only eof is set.
    EXPECT_EQ(call(istream_ext, "getline", {in}).const_val<std::string>(), "last");
    EXPECT_TRUE(call(istream_ext, "eof", {in}).const_val<bool>());
    // Unlike the standard stream function of that name, good stays true when only eof is set. It
    // turns false once a read has failed, as the next getline shows.
    EXPECT_TRUE(call(istream_ext, "good", {in}).const_val<bool>());
    EXPECT_EQ(call(istream_ext, "getline", {in}).const_val<std::string>(), "");
    EXPECT_FALSE(call(istream_ext, "good", {in}).const_val<bool>());

    any const empty = input_over("");
    // The end of input comes back as character 0xFF, which could also be a real byte, so callers
    // need eof to tell them apart. The cast matters where char is signed.
    EXPECT_EQ(call(istream_ext, "get", {empty}).const_val<char>(), static_cast<char>(0xFF));
    EXPECT_TRUE(call(istream_ext, "eof", {empty}).const_val<bool>());
    EXPECT_FALSE(call(istream_ext, "good", {empty}).const_val<bool>());
}

TEST(Streams, ReadGivesWhatArrives) {
    any const in = input_over("hello");
    // A count of zero takes nothing and leaves the stream usable.
    EXPECT_EQ(call(istream_ext, "read", {in, num(0)}).const_val<std::string>(), "");
    EXPECT_EQ(call(istream_ext, "read", {in, num(3)}).const_val<std::string>(), "hel");
    // Only two characters are left, so a short result is returned while eof and failure are both
    // set.
    EXPECT_EQ(call(istream_ext, "read", {in, num(10)}).const_val<std::string>(), "lo");
    EXPECT_TRUE(call(istream_ext, "eof", {in}).const_val<bool>());
    EXPECT_FALSE(call(istream_ext, "good", {in}).const_val<bool>());

    // A count far beyond the input costs only what the input holds.
    std::string const long_text(200000, 'z');
    // 2^40 characters could hardly be reserved in advance, so the result has to grow with what is
    // actually read.
    EXPECT_EQ(call(istream_ext, "read", {input_over(long_text), num(1LL << 40)}).const_val<std::string>(),
              long_text);

    // A negative count is reported as one that is too large.
    EXPECT_EQ(error_text([&] { call(istream_ext, "read", {input_over("x"), num(-1)}); }),
              "The count to read exceeds the largest string.");
}

TEST(Streams, PrintingAndPrecision) {
    any const buffer = new_char_buff();
    any const out = call(charbuff_ext, "get_ostream", {buffer});
    call(ostream_ext, "put", {out, any('<')});
    call(ostream_ext, "print", {out, num(3.14159)});
    // Precision belongs to the current process and not to a stream, which is why no stream is
    // passed. The first number came out as 3.14159; this one becomes 3.14.
    call(iostream_ext, "setprecision", {num(3)});
    call(ostream_ext, "println", {out, num(3.14159)});
    // The setting outlasts this test, so a precision of 3 must not be left behind for the tests
    // that follow.
    call(iostream_ext, "setprecision", {num(8)});
    call(ostream_ext, "println", {out, any()});
    call(ostream_ext, "flush", {out});
    EXPECT_EQ(tn::current_process->output_precision, 8);
    EXPECT_EQ(call(charbuff_ext, "get_string", {buffer}).const_val<std::string>(), "<3.141593.14\nNull\n");
}
}  // namespace
}  // namespace library_test

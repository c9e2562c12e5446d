// Files, paths and directories through the file and path namespaces, and the
// helpers beneath them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/file_system.hpp"
#include "library_test_support.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;
namespace fs = tn_impl::file_system;

// Runs the script-facing file and path members, and the C++ functions beneath them, against real
// files. Most script calls go through call_bool, which finds a member by name, passes arguments
// wrapped by text and reads the result as a bool; direct fs:: calls cover the layer below. Tests
// that touch the disk build their own scratch_dir, so they share no files. The working directory
// is shared by the whole process: Directories and Chmod change it and must change it back, while
// the permission and deep-path tests change their state inside in_child.
any text(std::string s) { return any(std::move(s)); }

bool call_bool(ext_ptr const& ns, char const* name, std::vector<any> args) {
    return call(ns, name, std::move(args)).const_val<bool>();
}

// The mask drops the file type from st_mode and keeps the permission bits with set-user-ID,
// set-group-ID and sticky: a regular file's 0100644 gives 0644.
unsigned int mode_of(std::string const& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(FileSystem, FileAndPathTests) {
    scratch_dir dir;
    write_file(dir / "f", "x");
    ::mkdir((dir / "d").c_str(), 0755);
    struct Case {
        std::string path;
        bool file_exist, path_exist, is_file, is_directory;
    };
    // The two exist members differ on a regular file: file.exist accepts files and directories
    // alike, while path.exist accepts only the directory. The empty path counts as missing and
    // raises no error.
    Case const cases[] = {
        {dir / "f", true, false, true, false},
        {dir / "d", true, true, false, true},
        {dir / "missing", false, false, false, false},
        {"", false, false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(call_bool(file_ext, "exist", {text(c.path)}), c.file_exist);
        EXPECT_EQ(call_bool(path_ext, "exist", {text(c.path)}), c.path_exist);
        EXPECT_EQ(call_bool(path_ext, "is_file", {text(c.path)}), c.is_file);
        EXPECT_EQ(call_bool(path_ext, "is_directory", {text(c.path)}), c.is_directory);
    }
}

// mkdtemp makes the scratch directory with mode 0700, so it is opened to 0755 first. Without that,
// the child could not search the directory after switching user, and even exist would fail. Both
// files go to the user the child becomes, so their owner bits decide.
TEST(FileSystem, PermissionTestsAsAnOrdinaryUser) {
    scratch_dir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::string const none = dir / "none", all = dir / "all";
    write_file(none, "x");
    write_file(all, "x");
    ::chmod(none.c_str(), 0);
    ::chmod(all.c_str(), 0777);
    ::chown(none.c_str(), 65534, 65534);
    ::chown(all.c_str(), 65534, 65534);
    // Giving up root cannot be undone, hence the child process. The group goes first, because
    // setgid would be refused once the user is no longer root. The five checks give at most 5, so
    // 100 can only mean that the switch itself failed.
    int const failures = in_child([&] {
        // Root passes every permission check, so the checks run as nobody.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 100;
        int failed = 0;
        failed += fs::exist(none) ? 1 : 0;
        failed += fs::is_file(none) ? 0 : 1;
        // The conditional binds looser than ||, so a single granted right is enough to count as a
        // failure here. The matching check on the 0777 file needs all three rights.
        failed += fs::can_read(none) || fs::can_write(none) || fs::can_execute(none) ? 1 : 0;
        failed += fs::exist(all) ? 0 : 1;
        failed += fs::can_read(all) && fs::can_write(all) && fs::can_execute(all) ? 0 : 1;
        return failed;
    });
    EXPECT_EQ(failures, 0);
}

// The steps build on each other: directories made early are removed or renamed further down, so
// their order matters.
TEST(FileSystem, Directories) {
    scratch_dir dir;
    EXPECT_TRUE(call_bool(path_ext, "mkdir", {text(dir / "x")}));
    EXPECT_FALSE(call_bool(path_ext, "mkdir", {text(dir / "x")}));
    EXPECT_FALSE(call_bool(path_ext, "mkdir", {text(dir / "no/parent")}));
    // A backslash separates like a slash; the script's string is not changed.
    any const backslashed = text(dir / "x\\y");
    EXPECT_TRUE(call_bool(path_ext, "mkdir", {backslashed}));
    EXPECT_TRUE(fs::is_dir(dir / "x/y"));
    EXPECT_EQ(backslashed.const_val<std::string>(), dir / "x\\y");

    EXPECT_TRUE(call_bool(path_ext, "mkdir_p", {text(dir / "a/b/c")}));
    EXPECT_TRUE(fs::is_dir(dir / "a/b/c"));
    // The doubled slash, the backslash and the trailing slash still name a, b and c. That chain
    // exists already, which mkdir_p reports as success, whereas mkdir returns false for an
    // existing directory.
    EXPECT_TRUE(call_bool(path_ext, "mkdir_p", {text(dir / "a//b\\c/")}));
    ::mkdir((dir / "p").c_str(), 0755);
    // A regular file in the middle of the chain stops mkdir_p. The failure must leave both the
    // directory above it and the file's content as they were.
    write_file(dir / "p/q", "file");
    EXPECT_FALSE(call_bool(path_ext, "mkdir_p", {text(dir / "p/q/r")}));
    EXPECT_TRUE(fs::is_dir(dir / "p"));
    EXPECT_EQ(read_file(dir / "p/q"), "file");
    EXPECT_TRUE(fs::mkdir_p(""));

    // Relative chains start from the current directory.
    std::string const here = fs::get_current_dir();
    // An assertion, so that a failed chdir ends the test before r1/r2 is created in whatever
    // directory the process happens to be in.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_TRUE(fs::mkdir_p("r1/r2"));
    EXPECT_EQ(::chdir(here.c_str()), 0);
    EXPECT_TRUE(fs::is_dir(dir / "r1/r2"));

    EXPECT_FALSE(call_bool(path_ext, "remove", {text(dir / "a")}));  // not empty
    // Only the last directory of the path goes; a/b must survive, which the check of renamed/b
    // below relies on.
    EXPECT_TRUE(call_bool(path_ext, "remove", {text(dir / "a/b/c")}));
    EXPECT_TRUE(call_bool(file_ext, "remove", {text(dir / "p/q")}));
    EXPECT_FALSE(call_bool(file_ext, "remove", {text(dir / "p/q")}));

    EXPECT_TRUE(call_bool(path_ext, "rename", {text(dir / "a"), text(dir / "renamed")}));
    EXPECT_TRUE(fs::is_dir(dir / "renamed/b"));
    write_file(dir / "old", "content");
    EXPECT_TRUE(call_bool(file_ext, "rename", {text(dir / "old"), text(dir / "new")}));
    EXPECT_EQ(read_file(dir / "new"), "content");
    EXPECT_FALSE(call_bool(file_ext, "rename", {text(dir / "old"), text(dir / "other")}));
}

TEST(FileSystem, CopyGivesIdenticalFiles) {
    scratch_dir dir;
    // The sizes cover the empty file, both sides of 256 bytes and a long file. Since 7 and 256
    // share no factor, i * 7 cut to a byte takes all 256 values before repeating, so zero bytes
    // and line breaks are copied too.
    for (std::size_t size : {0, 256, 257, 200001}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7);
        write_file(dir / "src", content);
        // At size 0 these 42 old bytes are longer than the source, so a copy that overwrote
        // without truncating would leave a tail behind.
        write_file(dir / "dst", "longer previous content of the destination");
        EXPECT_TRUE(call_bool(file_ext, "copy", {text(dir / "src"), text(dir / "dst")})) << size;
        EXPECT_EQ(read_file(dir / "dst"), content) << size;
        EXPECT_TRUE(call_bool(path_ext, "copy", {text(dir / "src"), text(dir / "fresh")})) << size;
        EXPECT_EQ(read_file(dir / "fresh"), content) << size;
        // Removed so that each round creates the destination anew; dst covers the case where it
        // already exists.
        std::filesystem::remove(dir / "fresh");
    }
}

TEST(FileSystem, CopyNeverLosesData) {
    scratch_dir dir;
    std::string const original = "precious";
    write_file(dir / "src", original);
    ::mkdir((dir / "sub").c_str(), 0755);
    ::link((dir / "src").c_str(), (dir / "hard").c_str());
    ::symlink((dir / "src").c_str(), (dir / "soft").c_str());
    struct Case {
        char const* label;
        std::string from, to;
    };
    // In the last four rows both paths reach the same file, through its own name, a second hard
    // link or a symbolic link. Comparing path strings would catch only the first of them, and
    // opening the destination with truncation would empty the source before it was read.
    Case const cases[] = {
        {"missing source", dir / "missing", dir / "dst"},
        {"directory source", dir / "sub", dir / "dst"},
        {"onto itself", dir / "src", dir / "src"},
        {"onto a hard link of itself", dir / "src", dir / "hard"},
        {"onto a symbolic link to itself", dir / "src", dir / "soft"},
        {"from a link onto its target", dir / "soft", dir / "src"},
    };
    for (Case const& c : cases) {
        write_file(dir / "dst", "kept");
        EXPECT_FALSE(fs::copy(c.from, c.to)) << c.label;
        EXPECT_EQ(read_file(dir / "src"), original) << c.label;
        EXPECT_EQ(read_file(dir / "dst"), "kept") << c.label;
    }
    EXPECT_FALSE(fs::copy(dir / "src", dir / "no/such/dir"));
    EXPECT_FALSE(fs::copy(dir / "src", dir / "sub"));
    EXPECT_TRUE(fs::is_dir(dir / "sub"));
    // Every write fails on this device.
    if (fs::can_write("/dev/full")) {
        // This device opens normally and fails only when data is written, so copy has to report
        // errors from writing or flushing, not just from opening. The guard skips systems without
        // it.
        EXPECT_FALSE(fs::copy(dir / "src", "/dev/full"));
    }
}

TEST(FileSystem, StatusTimes) {
    scratch_dir dir;
    write_file(dir / "f", "x");
    struct stat status {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &status), 0);
    EXPECT_EQ(call(file_ext, "mtime", {text(dir / "f")}).const_val<tn::numeric>(), tn::numeric(status.st_mtime));
    EXPECT_EQ(call(file_ext, "ctime", {text(dir / "f")}).const_val<tn::numeric>(), tn::numeric(status.st_ctime));
    for (char const* name : {"mtime", "ctime"}) {
        // A missing file gives the number 0 instead of an error, and it must be an integer, not a
        // floating-point zero.
        tn::numeric const missing = call(file_ext, name, {text(dir / "missing")}).const_val<tn::numeric>();
        EXPECT_TRUE(missing.is_integer());
        EXPECT_EQ(missing, tn::numeric(0)) << name;
    }
}

TEST(FileSystem, ScanListsEntries) {
    scratch_dir dir;
    ::mkdir((dir / "empty").c_str(), 0755);
    ::mkdir((dir / "full").c_str(), 0755);
    ::mkdir((dir / "full/sub").c_str(), 0755);
    write_file(dir / "full/file", "x");
    ::symlink("file", (dir / "full/link").c_str());

    any const dir_type = member(path_type_ext, "dir");
    any const entries = call(path_ext, "scan", {text(dir / "empty")});
    ASSERT_EQ(entries.get_type_name(), "tn::array");
    // The order in which a directory lists its entries is unspecified, so names are collected in a
    // set before comparing.
    std::set<std::string> names;
    for (any const& entry : entries.const_val<array_type>()) {
        EXPECT_EQ(entry.get_ext(), path_info_ext);
        names.insert(call(path_info_ext, "name", {entry}).const_val<std::string>());
        any const type = call(path_info_ext, "type", {entry});
        EXPECT_EQ(type.get_type_name(), "int");
        EXPECT_TRUE(type == dir_type);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", ".."}));

    std::set<std::pair<std::string, int>> found;
    any const listing = call(path_ext, "scan", {text(dir / "full")});
    for (any const& entry : listing.const_val<array_type>())
        found.insert({call(path_info_ext, "name", {entry}).const_val<std::string>(),
                      call(path_info_ext, "type", {entry}).const_val<int>()});
    // Expected codes are read from the path_type namespace, so this test checks that scan agrees
    // with it; PathConstants pins the numbers. The link must come back as lnk, not as the reg of
    // the file it points to.
    auto const code = [](char const* name) { return member(path_type_ext, name).const_val<int>(); };
    EXPECT_EQ(found, (std::set<std::pair<std::string, int>>{
                         {".", code("dir")}, {"..", code("dir")}, {"sub", code("dir")},
                         {"file", code("reg")}, {"link", code("lnk")}}));

    for (std::string const& path : {dir / "full/file", dir / "missing"})
        EXPECT_EQ(error_text([&] { call(path_ext, "scan", {text(path)}); }), "lang: Path does not exist.");

    // Copied, not bound by reference, because the array that scan returns is a temporary. Even an
    // empty directory lists . and .., so front() has an element.
    any const entry = call(path_ext, "scan", {text(dir / "empty")}).const_val<array_type>().front();
    EXPECT_EQ(entry.to_string(), "[tn::system::path_info]");
    EXPECT_EQ(error_text([&] { entry.hash(); }), qel::error("E000F").what());
}

TEST(FileSystem, PathConstants) {
    struct Case {
        char const* name;
        int code;
    };
    // The codes equal the DT_ constants of dirent.h, so they are not consecutive.
    Case const types[] = {{"unknown", 0}, {"fifo", 1}, {"sock", 12}, {"chr", 2},
                          {"dir", 4},     {"blk", 6},  {"reg", 8},   {"lnk", 10}};
    for (Case const& c : types) {
        any const& value = member(path_type_ext, c.name);
        EXPECT_TRUE(value.is_constant()) << c.name;
        EXPECT_EQ(value.const_val<int>(), c.code) << c.name;
    }
    EXPECT_EQ(member(path_ext, "separator").const_val<char>(), '/');
    EXPECT_EQ(member(path_ext, "delimiter").const_val<char>(), ':');
    EXPECT_TRUE(member(path_ext, "separator").is_constant());
}

TEST(FileSystem, Chmod) {
    scratch_dir dir;
    std::string const f = dir / "f";
    write_file(f, "x");
    struct Case {
        char const* mode;
        unsigned int bits;
    };
    // Modes are octal digits or exactly nine letters: rwxr-x--- reads as 7, 5, 0. Nine dashes are
    // a valid mode of 0, unlike the empty string below, and 4755 also sets the set-user-ID bit.
    Case const valid[] = {{"755", 0755}, {"0644", 0644}, {"rwxr-x---", 0750}, {"---------", 0}, {"4755", 04755}};
    for (Case const& c : valid) {
        EXPECT_TRUE(call_bool(path_ext, "chmod", {text(f), text(c.mode)})) << c.mode;
        EXPECT_EQ(mode_of(f), c.bits) << c.mode;
    }
    ::chmod(f.c_str(), 0600);
    // Covers wrong length, upper case, letters out of place, digits beyond 7, a sign and a value
    // above 07777. The file starts at 0600, so a refused mode that was applied anyway would show.
    for (char const* mode : {"", "rw-", "RWXRWXRWX", "rwxrwxrwz", "xwrxwrxwr", "8", "75a", "-755", "77777"}) {
        EXPECT_FALSE(call_bool(path_ext, "chmod", {text(f), text(mode)})) << mode;
        EXPECT_EQ(mode_of(f), 0600u) << mode;
    }
    EXPECT_FALSE(call_bool(path_ext, "chmod", {text(dir / "missing"), text("755")}));

    // Each prefix in turn; the trailing slash makes a regular file refuse.
    ::mkdir((dir / "a").c_str(), 0700);
    ::mkdir((dir / "a/b").c_str(), 0700);
    write_file(dir / "a/b/f", "x");
    ::chmod((dir / "a/b/f").c_str(), 0600);
    std::string const here = fs::get_current_dir();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // The paths are relative because chmod_r changes every prefix; an absolute path would reach
    // for directories above the scratch directory. The first call asks for 755, so the 0750
    // checked below can only come from the third.
    bool const on_file = call_bool(path_ext, "chmod_r", {text("a/b/f"), text("755")});
    bool const invalid = call_bool(path_ext, "chmod_r", {text("a/b"), text("rw")});
    bool const on_dirs = call_bool(path_ext, "chmod_r", {text("a\\b"), text("rwxr-x---")});
    EXPECT_EQ(::chdir(here.c_str()), 0);
    EXPECT_FALSE(on_file);
    EXPECT_FALSE(invalid);
    EXPECT_TRUE(on_dirs);
    EXPECT_EQ(mode_of(dir / "a"), 0750u);
    EXPECT_EQ(mode_of(dir / "a/b"), 0750u);
    EXPECT_EQ(mode_of(dir / "a/b/f"), 0600u);
    EXPECT_TRUE(fs::chmod_r("", "755"));
}

TEST(FileSystem, SplitAndParseMode) {
    phmap::flat_hash_set<char> const separators = {'/', '\\'};
    struct Split {
        std::string text;
        std::vector<std::string> pieces;
    };
    // Leading, doubled and trailing separators produce no empty pieces, so a path made only of
    // slashes splits into nothing.
    Split const splits[] = {
        {"//a//b/", {"a", "b"}}, {"", {}}, {"///", {}}, {"a\\b", {"a", "b"}}, {"abc", {"abc"}},
    };
    for (Split const& s : splits) EXPECT_EQ(tn_system_impl::split(s.text, separators), s.pieces) << s.text;
    EXPECT_EQ(tn_system_impl::split("a/b", {}), std::vector<std::string>{"a/b"});

    struct Mode {
        std::string text;
        std::optional<unsigned int> bits;
    };
    // nullopt keeps an invalid text apart from the valid mode 0. 7777 is the largest mode
    // accepted.
    Mode const modes[] = {
        {"755", 0755},      {"rwxr-xr-x", 0755}, {"0644", 0644},      {"7777", 07777},
        {"", std::nullopt}, {"rw-", std::nullopt}, {"RWXRWXRWX", std::nullopt}, {"8", std::nullopt},
        {"17777", std::nullopt},
    };
    for (Mode const& m : modes) EXPECT_EQ(tn_system_impl::parse_mode(m.text), m.bits) << m.text;
}

TEST(FileSystem, ExecutableMagic) {
    scratch_dir dir;
    struct Case {
        char const* name;
        std::string content;
        bool executable;
    };
    // Contents with zero bytes are given an explicit length, since a string built from the bare
    // literal would stop at the first zero. The literal is split after \x7f because the E that
    // follows would otherwise be read as another hex digit. The fat header is refused; Java class
    // files begin with the same four bytes.
    Case const cases[] = {
        {"empty", "", false},
        {"three", "\x7f" "EL", false},
        {"text", "#!/bin/sh\necho\n", false},
        {"elf", std::string("\x7f" "ELF\x02\x01\x01\x00", 8), true},
        {"macho64", std::string("\xcf\xfa\xed\xfe\x07\x00\x00\x01", 8), true},
        {"macho32", std::string("\xce\xfa\xed\xfe", 4), true},
        {"macho64_swapped", std::string("\xfe\xed\xfa\xcf", 4), true},
        {"fat", std::string("\xca\xfe\xba\xbe\x00\x00\x00\x02", 8), false},
    };
    for (Case const& c : cases) {
        write_file(dir / c.name, c.content);
        EXPECT_EQ(fs::is_exe(dir / c.name), c.executable) << c.name;
    }
    EXPECT_FALSE(fs::is_exe(dir / "missing"));
    EXPECT_FALSE(fs::is_exe(dir.path()));
}

TEST(FileSystem, AbsolutePathsAndCurrentDirectory) {
    struct Case {
        char const* path;
        bool absolute;
    };
    // Only a leading slash makes a path absolute. A leading backslash does not, although split and
    // mkdir treat it as a separator.
    Case const cases[] = {{"", false}, {"a/b", false}, {"\\a", false}, {"/a", true}, {"/", true}};
    for (Case const& c : cases) EXPECT_EQ(fs::is_absolute_path(c.path), c.absolute) << c.path;

    EXPECT_EQ(fs::get_current_dir(), std::filesystem::current_path().string());

    // A directory whose path is longer than 1024 bytes.
    scratch_dir dir;
    std::string deep = dir.path();
    std::string const long_name(200, 'd');
    // Eight components of 201 bytes with their slash add 1608 bytes, while each name stays under
    // the usual limit of 255.
    for (int i = 0; i < 8; ++i) deep += "/" + long_name;
    ASSERT_TRUE(fs::mkdir_p(deep));
    // Exit status 2 means the directory could not be entered, 1 that the reported path was wrong.
    int const status = in_child([&] {
        if (::chdir(deep.c_str()) != 0) return 2;
        return fs::get_current_dir() == deep ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}
}  // namespace
}  // namespace library_test

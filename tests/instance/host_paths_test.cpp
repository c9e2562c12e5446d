// The host functions for the installation root, the import path and the
// command line.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "instance/paths.hpp"
#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace {
// Checks how quoted paths, environment variables and the command line become the installation
// root, the import path and script values. The tests change state that belongs to the whole
// process, so environment restores the variables, the working directory is put back by hand, and
// the change of user happens in a child process. Unless quotes cut the list down, this directory
// is the last entry of an import path built from the environment.
char const* const bundle_imports = "/Applications/Tarnic.app/Contents/MacOS/tarnic/imports";

// Sets or removes environment variables and restores them afterwards.
class environment {
public:
    environment() = default;
    environment(environment const&) = delete;
    environment& operator=(environment const&) = delete;
    ~environment() {
        // Goes backwards because one name may be set several times. TN_IMPORT_PATH is, and its
        // first saved value is the one from before the test, so it has to be applied last.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) apply(it->first, it->second);
    }

    void set(char const* name, std::optional<std::string> const& value) {
        char const* old = std::getenv(name);
        // The old value is copied before apply runs, since setenv may invalidate the pointer
        // getenv returned. An empty optional records that the variable was not set, which is
        // different from set to "".
        mSaved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(std::string const& name, std::optional<std::string> const& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// Gives either the resulting path or the error text, so one table can hold accepted and refused
// inputs side by side.
std::string processed(std::string const& path) {
    try {
        return tn::process_path(path);
    } catch (std::exception const& error) {
        return error.what();
    }
}

TEST(HostPaths, ProcessPath) {
    // The text between the first and the last quote is kept and the rest dropped: x"/in"side"y
    // gives /in"side, with the inner quote left in place. A single quote has no partner and is an
    // error, while a pair with nothing between gives an empty path.
    std::vector<std::pair<std::string, std::string>> const rows = {
        {"/a/b", "/a/b"},
        {"\"/a b\"", "/a b"},
        {"x\"/in\"side\"y", "/in\"side"},
        {"\"\"", ""},
        {"", ""},
        {"\"/a", "Fatal Error: argument syntax error."},
        {"/a\"", "Fatal Error: argument syntax error."},
    };
    for (auto const& [path, expected] : rows) EXPECT_EQ(processed(path), expected) << path;
}

TEST(HostPaths, PrependImportPath) {
    // A local process context takes the changes, so the import path of the running test process
    // stays as it was.
    tn::process_context context;
    tn::prepend_import_path("", &context);
    EXPECT_EQ(context.import_path, ".");
    tn::prepend_import_path("/home/u/x", &context);
    // The last component is dropped and its directory goes in front: /home/u/x puts /home/u before
    // the "." already there. For /x the directory is the root itself.
    EXPECT_EQ(context.import_path, "/home/u:.");
    context.import_path = ".";
    tn::prepend_import_path("/x", &context);
    EXPECT_EQ(context.import_path, "/:.");

    std::filesystem::path const saved = std::filesystem::current_path();
    // Canonical, because the temporary directory may be reached through a symbolic link, while the
    // working directory is reported with links resolved; the comparisons below would then fail.
    std::filesystem::path const work = std::filesystem::canonical(std::filesystem::temp_directory_path());
    std::filesystem::current_path(work);
    context.import_path = ".";
    // A relative path is resolved against the working directory. The test creates neither x nor
    // sub, so the result comes from the text of the path alone.
    tn::prepend_import_path("x", &context);
    EXPECT_EQ(context.import_path, work.string() + ":.");
    context.import_path = ".";
    tn::prepend_import_path("sub/x.tn", &context);
    EXPECT_EQ(context.import_path, work.string() + "/sub:.");
    std::filesystem::current_path(saved);
}

TEST(HostPaths, ImportPathFromTheEnvironment) {
    environment env;
    env.set("TARNIC_HOME", "/opt/t");
    // Removed explicitly, so that a value inherited from the shell running the tests can't enter
    // the expected list.
    env.set("TN_IMPORT_PATH", std::nullopt);
    EXPECT_EQ(tn::get_sdk_path(), "/opt/t");
    EXPECT_EQ(tn::get_import_path(), std::string("/opt/t/imports:") + bundle_imports);

    env.set("TN_IMPORT_PATH", "/extra:/more");
    EXPECT_EQ(tn::get_import_path(), std::string("/extra:/more:/opt/t/imports:") + bundle_imports);
    // Quotes cut the whole joined list down to the quoted text.
    env.set("TN_IMPORT_PATH", "\"/only\"ignored");
    EXPECT_EQ(tn::get_import_path(), "/only");
    env.set("TN_IMPORT_PATH", "\"/broken");
    EXPECT_THROW(tn::get_import_path(), tn::fatal_error);

    env.set("TARNIC_HOME", "\"/quoted home\"");
    EXPECT_EQ(tn::get_sdk_path(), "/quoted home");

    env.set("TARNIC_HOME", std::nullopt);
    env.set("TN_IMPORT_PATH", std::nullopt);
    passwd const* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // With TARNIC_HOME unset the root is expected below the home directory of the user's password
    // entry; the HOME variable isn't consulted for the expected value.
    std::string const home = std::string(entry->pw_dir) + "/.tarnic";
    EXPECT_EQ(tn::get_sdk_path(), home);
    EXPECT_EQ(tn::get_import_path(), home + "/imports:" + bundle_imports);
}

// In a child process that switched to a user without a password entry.
void sdk_path_without_passwd_entry(uid_t uid, char const* home, char const* expected) {
    unsetenv("TARNIC_HOME");
    if (home != nullptr)
        setenv("HOME", home, 1);
    else
        unsetenv("HOME");
    // The exit codes tell the outcomes apart: 2 when the user could not be switched, 1 for a wrong
    // path, 0 for a match. _Exit ends the child without running exit handlers or static
    // destructors inherited from the test program.
    if (setuid(uid) != 0) std::_Exit(2);
    std::_Exit(tn::get_sdk_path() == expected ? 0 : 1);
}

TEST(HostPathsDeathTest, UserWithoutPasswdEntry) {
    uid_t const uid = 64999;
    // Only root may switch to an arbitrary user id, and an id that has an entry would lead to that
    // entry's home directory instead of the fallback tested here.
    if (getuid() != 0 || getpwuid(uid) != nullptr) GTEST_SKIP() << "needs root and a user id without an entry";
    EXPECT_EXIT(sdk_path_without_passwd_entry(uid, "/h", "/h/.tarnic"), ::testing::ExitedWithCode(0), "");
    // With HOME missing as well, the home part is empty and the path starts at the root.
    EXPECT_EXIT(sdk_path_without_passwd_entry(uid, nullptr, "/.tarnic"), ::testing::ExitedWithCode(0), "");
}

TEST(HostPaths, CommandLineArguments) {
    char program[] = "tn_dbg";
    char first[] = "a b";
    char* arguments[] = {program, first};
    std::deque<tn_impl::any> const values = tn::parse_cmd_args(2, arguments);
    ASSERT_EQ(values.size(), 2U);
    EXPECT_EQ(values[0].const_val<std::string>(), "tn_dbg");
    EXPECT_EQ(values[1].const_val<std::string>(), "a b");
    EXPECT_TRUE(values[0].is_constant());
    // The count decides, not the array: with 0 the two strings behind the pointer are ignored.
    EXPECT_TRUE(tn::parse_cmd_args(0, arguments).empty());
}
}  // namespace

// Imports of script packages: the search along the path, the cache, and
// what a failed import leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compiler.hpp"
#include "instance_test_support.hpp"

namespace instance_test {
namespace {
// Writes small packages into temporary directories, imports them through an instance and reads
// their variables back to see which file was run. One helper puts the package line in front of a
// body, the other turns a variable of the resulting namespace into text. The tests cover the order
// of the search, what counts as the same cache key, the state after a failure, and imports nested
// in other imports.
std::string package(std::string const& name, std::string const& body) {
    return "package " + name + "\n" + body;
}

std::string value_of(std::shared_ptr<tn::name_space> const& ns, char const* name) {
    return ns->get_domain().get_var(name).to_string();
}

TEST(Import, EmptyEntriesOfThePathAreSearchedToo) {
    temp_dir dir;
    dir.write("p.tnp", package("p", "var from = \"dir\"\n"));
    context_holder holder;
    // Two empty entries stand before the directory and one after it; the search has to get past
    // the first two to find the package.
    EXPECT_EQ(value_of(holder.instance().import("::" + dir.path() + ":", "p"), "from"), "dir");
    EXPECT_EQ(thrown_text([&] { holder.instance().import("", "no_such_package_here"); }),
              tn::fatal_error("No such file or directory.").what());
}

TEST(Import, AnEarlierDirectoryWinsOverALaterCachedKey) {
    temp_dir first, second;
    first.write("p.tnp", package("p", "var from = \"first\"\n"));
    second.write("p.tnp", package("p", "var from = \"second\"\n"));
    context_holder holder;
    // The later directory is imported first so that its key is already cached. The second import
    // must still try the first directory before it may settle for that hit.
    auto const later = holder.instance().import(second.path(), "p");
    auto const earlier = holder.instance().import(first.path() + ":" + second.path(), "p");
    EXPECT_EQ(value_of(later, "from"), "second");
    EXPECT_EQ(value_of(earlier, "from"), "first");
}

TEST(Import, TwoSpellingsOfOneDirectoryAreTwoKeys) {
    temp_dir dir;
    dir.write("p.tnp", package("p", "system.out.println(\"p runs\")\n"));
    context_holder holder;
    testing::internal::CaptureStdout();
    auto const plain = holder.instance().import(dir.path(), "p");
    auto const again = holder.instance().import(dir.path(), "p");
    auto const slashed = holder.instance().import(dir.path() + "/", "p");
    // The body prints when the package runs, so two lines for three imports mean that the repeated
    // spelling came from the cache and the one with the trailing slash ran the file again.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "p runs\np runs\n");
    EXPECT_EQ(plain, again);
    EXPECT_NE(plain, slashed);
}

TEST(Import, AFailedImportIsNotCachedAndLeavesTheCompilerInItsContext) {
    temp_dir dir;
    // The file is found as p but declares itself as other, so the import fails on the name after
    // the search has succeeded.
    dir.write("p.tnp", package("other", ""));
    context_holder holder;
    tn::compiler_type& compiler = *holder.context->compiler;
    EXPECT_EQ(thrown_text([&] { holder.instance().import(dir.path(), "p"); }),
              tn::runtime_error("Package name is different from file name.").what());
    EXPECT_TRUE(compiler.import_cache.empty());

    // The same path is rewritten for each step. The last import can only give 1 if neither failure
    // left an entry under this key.
    dir.write("p.tnp", package("p", "var x = \n"));
    EXPECT_NE(thrown_text([&] { holder.instance().import(dir.path(), "p"); }), "no error");
    // One compiler serves the package and its importer, so after a syntax error inside the package
    // it has to point at the importing context again.
    EXPECT_EQ(compiler.context, holder.context);
    EXPECT_TRUE(compiler.import_cache.empty());

    dir.write("p.tnp", package("p", "var x = 1\n"));
    EXPECT_EQ(value_of(holder.instance().import(dir.path(), "p"), "x"), "1");
}

// A package compiled while a block's import line is preprocessed has import
// lines of its own; each line still receives the statement built for it.
TEST(Import, EveryImportLineGetsItsOwnStatement) {
    temp_dir dir;
    dir.write("inner.tnp", package("inner", "var word = \"inner\"\n"));
    // Importing outer brings in two more import lines, one of them inside a block, while the block
    // that imports outer is still being preprocessed.
    dir.write("outer.tnp", package("outer", "import inner\nblock\n  import inner as again\nend\n"));
    dir.write("first.tnp", package("first", ""));
    context_holder holder(dir.path());
    holder.compile("block\n  import first\n  import outer\n  import inner as last\nend\n");
    std::string const dump = holder.dump();
    // Cuts off the metadata and whatever else precedes the block. The third line of the block
    // shows its alias "last" and not the package name.
    std::string const block = dump.substr(dump.find("< BeginBlock >"));
    EXPECT_EQ(block,
              "< BeginBlock >\n"
              "< Import: Name = \"first\" >\n"
              "< Import: Name = \"outer\" >\n"
              "< Import: Name = \"last\" >\n"
              "< EndBlock >\n");
}
}  // namespace
}  // namespace instance_test

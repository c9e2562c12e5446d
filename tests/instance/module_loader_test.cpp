// Loading extension modules: the ABI check, the entry points, the handle
// registry and the import cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance/extension.hpp"
#include "instance_test_support.hpp"

namespace instance_test {
namespace {
// Imports prebuilt shared libraries and checks which are accepted, what the loader's handle
// registry and the import cache hold afterwards, and how a module is told apart from a script. The
// two text helpers build the expected messages from real error objects, so any prefix those add is
// part of the comparison. The registry is shared by all contexts, so the tests compare its size
// before and after an import instead of expecting a fixed count.
std::string runtime_text(std::string const& message) { return tn::runtime_error(message).what(); }

std::string incompatible(std::string const& target) {
    return runtime_text("Incompatible Tarnic Extension.(Target: " + target + ", Current: 251002)");
}

TEST(ModuleLoader, AcceptsModulesWhoseNumberSharesTheFirstFourDigits) {
    struct abi_case {
        char const* module;
        std::string expected;  // "no error" when accepted
    };
    // The current number starts with 2510, so 2510 and 25100000 pass whatever their length. 251100
    // starts with 2511, 251 is a digit short, and a module without the ABI function is reported as
    // "unknown".
    std::vector<abi_case> const cases = {
        {"abi_251002", "no error"},
        {"abi_2510", "no error"},
        {"abi_25100000", "no error"},
        {"abi_251100", incompatible("251100")},
        {"abi_251", incompatible("251")},
        {"abi_0", incompatible("0")},
        {"abi_none", incompatible("unknown")},
        {"abi_no_main", runtime_text("Broken Tarnic Extension.")},
    };
    for (abi_case const& c : cases) {
        // A new context for each module brings an empty import cache, so its size afterwards is 1
        // or 0 for this import alone.
        context_holder holder;
        std::size_t const handles = tn::extension::gc.size();
        // Stays null when the import throws, and a dynamic_cast of null is null, so the check
        // below holds for refused modules too.
        std::shared_ptr<tn::name_space> result;
        EXPECT_EQ(thrown_text([&] { result = holder.instance().import(TN_ABI_TEST_MODULE_DIR, c.module); }),
                  c.expected)
            << c.module;
        // The library stays loaded, accepted or not: its handle is registered.
        EXPECT_EQ(tn::extension::gc.size(), handles + 1) << c.module;
        bool const accepted = c.expected == "no error";
        EXPECT_EQ(dynamic_cast<tn::extension*>(result.get()) != nullptr, accepted) << c.module;
        // Only a successful import is cached.
        EXPECT_EQ(holder.context->compiler->import_cache.size(), accepted ? 1U : 0U) << c.module;
    }
}

TEST(ModuleLoader, MainEntryFillsTheNamespace) {
    context_holder holder;
    auto const ns = holder.instance().import(TN_TEST_MODULE_DIR, "binding_test_module");
    for (char const* name : {"precision", "fail", "make_values", "append", "text"})
        EXPECT_TRUE(ns->get_domain().exist(name)) << name;
    // A second import of the key is the cached namespace object.
    EXPECT_EQ(holder.instance().import(TN_TEST_MODULE_DIR, "binding_test_module"), ns);
}

TEST(ModuleLoader, AFileTheLoaderRefusesRegistersNoHandle) {
    temp_dir dir;
    // The file has a module's extension, so the search finds it and hands it to the system loader,
    // which can't open plain text.
    dir.write("broken.tne", "not a shared library");
    context_holder holder;
    std::size_t const handles = tn::extension::gc.size();
    try {
        holder.instance().import(dir.path(), "broken");
        ADD_FAILURE() << "no error";
    } catch (std::logic_error const& error) {
        // Only the file name is looked for, since the rest of the message comes from the system
        // loader and varies by platform.
        EXPECT_NE(std::string(error.what()).find("broken.tne"), std::string::npos) << error.what();
    }
    EXPECT_EQ(tn::extension::gc.size(), handles);
}

TEST(ModuleLoader, SourceImportTellsModulesFromScripts) {
    temp_dir dir;
    // The script has neither a package line nor the usual extension; source_import takes the path
    // of a file and not a list of directories to search.
    std::string const script = dir.write("helper.txt", "var answer = 42\n");
    context_holder holder;
    auto const module = holder.instance().source_import(std::string(TN_ABI_TEST_MODULE_DIR) + "/abi_2510.tne");
    EXPECT_NE(dynamic_cast<tn::extension*>(module.get()), nullptr);

    auto const names = holder.instance().source_import(script);
    EXPECT_EQ(dynamic_cast<tn::extension*>(names.get()), nullptr);
    EXPECT_EQ(names->get_domain().get_var("answer").to_string(), "42");
    // The same path again gives the same namespace object, so the script isn't run a second time.
    EXPECT_EQ(holder.instance().source_import(script), names);
}
}  // namespace
}  // namespace instance_test

// Loading an extension module built like the real ones: its exports, its
// entry points, and values and errors crossing between it and the host.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "binding/register.hpp"
#include "binding_test_support.hpp"
#include "instance/process_context.hpp"
#include "value/held_back.hpp"
#include "value/value.hpp"

namespace binding_test {
namespace {
using tn::numeric;

// The module stays loaded until the process ends, as the host keeps it.
struct test_module {
    using abi_function = int (*)();
    using main_function = void (*)(tn::name_space*, tn::process_context*);
    using names_function = void (*)(tn::name_space*);

    static test_module const& get() {
        static test_module const module;
        return module;
    }

    void* handle = nullptr;
    abi_function abi = nullptr;
    main_function main = nullptr;
    names_function names_only = nullptr;

private:
    test_module() {
        handle = dlopen(TN_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        abi = reinterpret_cast<abi_function>(dlsym(handle, "__TN_ABI_COMPATIBLE__"));
        main = reinterpret_cast<main_function>(dlsym(handle, "__TN_EXTENSION_MAIN__"));
        names_only = reinterpret_cast<names_function>(dlsym(handle, "_Z17tn_extension_mainPN2tn10name_spaceE"));
    }
};

class Module : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module.handle, nullptr) << dlerror();
        ASSERT_NE(module.abi, nullptr);
        ASSERT_NE(module.main, nullptr);
        ASSERT_NE(module.names_only, nullptr);
        host.output_precision = 13;
    }
    // The fixture's context ends with the test: point the module back at the
    // host's own.
    void TearDown() override {
        tn::name_space scratch;
        if (module.main != nullptr) module.main(&scratch, &tn::this_process);
    }

    any get(tn::name_space& ns, char const* name) { return ns.get_domain().get_var(name); }

    test_module const& module = test_module::get();
    tn::process_context host;
    tn::name_space target;
};

// The dynamic symbols a shared library defines.
std::set<std::string> exported_symbols(std::string const& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(("nm -D --defined-only '" + path + "'").c_str(), "r"), pclose);
    std::set<std::string> exported;
    if (nm == nullptr) return exported;
    char line[1024];
    while (std::fgets(line, sizeof line, nm.get()) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        exported.insert(text.substr(text.rfind(' ') + 1));
    }
    return exported;
}

// The test module and every extension module built in this tree.
std::vector<std::string> module_files() {
    std::vector<std::string> files{TN_TEST_MODULE_PATH};
    std::string const built = TN_EXTENSION_MODULE_FILES;
    for (std::size_t start = 0; start < built.size();) {
        std::size_t const end = std::min(built.find(':', start), built.size());
        files.push_back(built.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

TEST_F(Module, ExportsOnlyTheEntryPoints) {
    for (std::string const& file : module_files()) {
        EXPECT_EQ(exported_symbols(file), (std::set<std::string>{"__TN_ABI_COMPATIBLE__", "__TN_EXTENSION_MAIN__",
                                                                 "_Z17tn_extension_mainPN2tn10name_spaceE"}))
            << file;
    }
    // The runtime's globals stay the module's own.
    EXPECT_EQ(dlsym(module.handle, "_ZN2tn15current_processE"), nullptr);
}

// The host's await workers may run module code: the module's worker counter
// joins the host's list once, after the host's own.
TEST_F(Module, EntryListsTheModulesWorkerCounterWithTheHost) {
    module.main(&target, &host);
    module.main(&target, &host);
    ASSERT_EQ(host.thread_counters->size(), 2u);
    EXPECT_EQ(host.thread_counters->front(), &tn::global_thread_counter);
    EXPECT_NE(host.thread_counters->back(), &tn::global_thread_counter);
}

TEST_F(Module, AbiNumber) {
    EXPECT_EQ(module.abi(), 251002);
    EXPECT_TRUE(tni_namespace_impl::abi_compatible(module.abi()));
}

TEST_F(Module, ExtensionMainFillsTheHostNamespace) {
    target.get_domain().add_var("precision", any("old"));
    module.main(&target, &host);

    std::set<std::string> names;
    for (auto const& entry : target.get_domain().entries()) names.insert(entry.first);
    EXPECT_EQ(names, (std::set<std::string>{"precision", "fail", "make_values", "append", "text"}));

    // The module now works with the host's process context.
    EXPECT_EQ(call(get(target, "precision"), {}).const_val<numeric>(), numeric(13));

    auto const& text = get(target, "text").const_val<std::shared_ptr<tn::name_space>>();
    EXPECT_EQ(call(get(*text, "repeat"), {any("ab"), any(numeric(3.5))}).const_val<std::string>(), "ababab");

    // A second load hands out the very same values.
    tn::name_space again;
    module.main(&again, &host);
    for (auto const& entry : target.get_domain().entries())
        EXPECT_EQ(get(again, entry.first.c_str()).get_proxy(), get(target, entry.first.c_str()).get_proxy())
            << entry.first;
}

TEST_F(Module, NamesOnlyLeavesTheModulesProcess) {
    module.main(&target, &host);
    tn::name_space copied;
    module.names_only(&copied);
    EXPECT_EQ(get(copied, "precision").get_proxy(), get(target, "precision").get_proxy());
    EXPECT_EQ(call(get(copied, "precision"), {}).const_val<numeric>(), numeric(13));

    tn::process_context other;
    other.output_precision = 5;
    module.main(&copied, &other);
    module.names_only(&copied);
    EXPECT_EQ(call(get(target, "precision"), {}).const_val<numeric>(), numeric(5));
}

TEST_F(Module, ErrorsReachTheHostCallbacks) {
    module.main(&target, &host);
    any fail = get(target, "fail");

    EXPECT_THROW(call(fail, {any("boom")}), tn::lang_error);
    EXPECT_EQ(error_text([&] { call(fail, {any("boom")}); }), "lang: boom");
    EXPECT_THROW(call(fail, {}), tn::forward_exception);
    EXPECT_EQ(error_text([&] { call(fail, {}); }),
              runtime_text("Wrong size of the arguments. Expected 1, provided 0"));

    // The module calls the callbacks of the host's context.
    static std::string seen;
    host.lang_exception_callback = [](tn::lang_error const& e) { seen = e.what(); };
    any result = call(fail, {any("quiet")});
    EXPECT_EQ(seen, "quiet");
    EXPECT_TRUE(result.const_val<tn::pointer>().is_null());
}

TEST_F(Module, ValuesCrossBothWays) {
    module.main(&target, &host);

    any made = call(get(target, "make_values"), {});
    tn_impl::array_type const& items = made.const_val<tn_impl::array_type>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].const_val<numeric>(), numeric(1));
    EXPECT_EQ(items[1].const_val<std::string>(), "two");

    any mine = any::make<tn_impl::array_type>();
    call(get(target, "append"), {mine, any("host")});
    tn_impl::array_type const& appended = mine.const_val<tn_impl::array_type>();
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(appended[0].const_val<std::string>(), "host!");
    EXPECT_EQ(mine.to_string(), "{host!}");
}
// Values the module makes and the host frees: their blocks are reused, so
// the heap stays flat however many are made.
// The module stamps what it makes with the host's callout count: a value it
// makes inside a callout is the callout's own, and goes at once when dropped
// there instead of waiting for the callout's end.
TEST_F(Module, ValuesMadeInTheModuleAreStampedWithTheHostsCount) {
    module.main(&target, &host);
    auto const& text = get(target, "text").const_val<std::shared_ptr<tn::name_space>>();
    any const repeat = get(*text, "repeat");
    tn_impl::callout_scope const level;
    for (int i = 0; i < 3; ++i) {
        any const made = call(repeat, {any("ab"), any(numeric(2))});
        ASSERT_EQ(made.const_val<std::string>(), "abab");
    }
    EXPECT_EQ(tn_impl::held_back().count, 0u);
}

TEST_F(Module, BlocksOfValuesMadeInTheModuleAreReused) {
    module.main(&target, &host);
    auto const& text = get(target, "text").const_val<std::shared_ptr<tn::name_space>>();
    any const repeat = get(*text, "repeat");
    auto const heap_bytes = [] {
        struct mallinfo2 const info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    auto const make_and_drop = [&](int count) {
        for (int i = 0; i < count; ++i) {
            any kept = call(repeat, {any("ab"), any(numeric(1))});
            ASSERT_EQ(kept.const_val<std::string>(), "ab");
        }
    };
    make_and_drop(10'000);
    std::size_t const before = heap_bytes();
    // A block lost per value would be several megabytes.
    make_and_drop(200'000);
    EXPECT_LT(heap_bytes(), before + (std::size_t{1} << 20));
}
}  // namespace
}  // namespace binding_test

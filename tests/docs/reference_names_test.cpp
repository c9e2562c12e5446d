// The library reference (docs/library.md) and the module reference
// (docs/modules.md) name every name a script can reach: the built-in globals
// of a context, every member of their namespaces and member namespaces, and
// the same for each extension module as an import binds it. A name without
// an entry fails, and so does an entry that names nothing registered.
//
// An entry is a list item or a table row whose first text is a code span
// starting with the name: `math.sin(x)`, `string.size`, `regex.build`.
// Members of values are written with the namespace that holds them:
// `array.push_back(value)`, `regex.result.str(n)`.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"
#include "value/type.hpp"

namespace {
using tn_impl::any;
using ns_ptr = std::shared_ptr<tn::name_space>;

// The names of the entries of one reference file, in the order they appear.
std::vector<std::string> entries_of(std::string const& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    // A list marker or a table pipe, then a code span opening with a dotted
    // name.
    static std::regex const entry(R"(^\s*(?:[-*]\s+|\|\s*)`([A-Za-z_]\w*(?:\.[A-Za-z_]\w*)*))");
    std::vector<std::string> names;
    std::string line;
    std::smatch match;
    while (std::getline(file, line))
        if (std::regex_search(line, match, entry)) names.push_back(match[1]);
    return names;
}

// Every name reachable from a set of roots, each as its dotted path. A
// namespace reached twice (a second name for it) is listed under the first
// path only.
class name_walk {
public:
    std::set<std::string> names;

    void value(std::string const& path, any const& v) {
        names.insert(path);
        if (v.holds<ns_ptr>()) {
            members(path, v.const_val<ns_ptr>());
        } else if (v.holds<tn::type_t>()) {
            members(path, v.const_val<tn::type_t>().extension);
        }
    }

    // The members of the namespace a value of this kind carries, when no
    // name reaches it (the context value's members, for one). A kind
    // without members refuses the question.
    void value_members(std::string const& path, any const& v) {
        ns_ptr ext;
        try {
            ext = v.get_ext();
        } catch (std::exception const&) {
            return;
        }
        members(path, ext);
    }

    void members(std::string const& path, ns_ptr const& ns) {
        if (ns == nullptr || !mSeen.insert(ns.get()).second) return;
        // In registration order, so that of two names for one namespace the
        // first registered is the one listed.
        for (auto const& [name, member] : ns->get_domain().entries()) value(path + "." + name, member);
    }

private:
    std::set<tn::name_space const*> mSeen;
};

std::vector<std::string> split_path(std::string const& list) {
    std::vector<std::string> dirs;
    std::stringstream stream(list);
    for (std::string dir; std::getline(stream, dir, ':');)
        if (!dir.empty()) dirs.push_back(dir);
    return dirs;
}

class ReferenceNames : public ::testing::Test {
protected:
    void SetUp() override { context = tn::create_context({}); }
    void TearDown() override { tn::collect_garbage(context); }

    // The built-in globals of a new context and everything under them.
    std::set<std::string> runtime_names() {
        tn::domain_manager& storage = context->instance->storage;
        name_walk walk;
        std::set<std::string> const globals(storage.buildin_names().begin(), storage.buildin_names().end());
        for (std::string const& name : globals) walk.value(name, storage.get_var(name));
        // Second, so that a namespace a name reaches is listed under that name.
        for (std::string const& name : globals) walk.value_members(name, storage.get_var(name));
        return walk.names;
    }

    // Each module's names as `import NAME` binds them, and the members of the
    // values only a module function makes.
    std::set<std::string> module_names() {
        name_walk walk;
        for (char const* module : {"codec", "unicode", "process", "regex", "curl"}) {
            ns_ptr const root = import(module);
            if (root == nullptr) continue;
            walk.value(module, tn::make_namespace(root));
        }
        // Regular-expression values carry the matching functions of the
        // module's root under the same names.
        if (ns_ptr const regex = import("regex")) {
            any const build = regex->get_domain().get_var("build");
            std::vector<any> pattern{any("a")};
            walk.value_members("regex", build.const_val<tn::callable>().call(pattern));
        }
        return walk.names;
    }

    ns_ptr import(std::string const& module) {
        for (std::string const& dir : split_path(TN_MODULE_DIRS)) {
            ns_ptr ns;
            try {
                ns = context->instance->import(dir, module);
            } catch (std::exception const&) {
            }
            if (ns != nullptr) return ns;
        }
        ADD_FAILURE() << "module " << module << " not found in " << TN_MODULE_DIRS;
        return nullptr;
    }

    std::shared_ptr<tn::context_type> context;
};

// Names registered but without an entry, and entries whose first part is a
// registered root but which name nothing registered.
void expect_covered(std::set<std::string> const& registered, std::string const& file) {
    std::vector<std::string> const entries = entries_of(file);
    std::set<std::string> const documented(entries.begin(), entries.end());
    std::set<std::string> roots;
    for (std::string const& name : registered) roots.insert(name.substr(0, name.find('.')));

    std::string missing;
    for (std::string const& name : registered)
        if (documented.count(name) == 0) missing += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << file << " has no entry for:" << missing;

    std::string stale;
    for (std::string const& name : documented)
        if (roots.count(name.substr(0, name.find('.'))) != 0 && registered.count(name) == 0) stale += "\n  " + name;
    EXPECT_TRUE(stale.empty()) << file << " has entries for names nothing registers:" << stale;
}

TEST_F(ReferenceNames, EveryRuntimeNameHasAnEntryInTheLibraryReference) {
    std::set<std::string> const names = runtime_names();
    // The walk itself reaches the nested namespaces and the member namespaces.
    for (char const* sample : {"system.path.info.name", "iostream.char_buff.get_string", "array.iterator.next",
                               "runtime.time_type.year", "context.cmd_args", "string.size"})
        EXPECT_EQ(names.count(sample), 1u) << sample;
    expect_covered(names, TN_DOCS_DIR "/library.md");
}

TEST_F(ReferenceNames, EveryModuleNameHasAnEntryInTheModuleReference) {
    std::set<std::string> const names = module_names();
    for (char const* sample : {"codec.base64.url.encode", "codec.json.value.arr_get", "unicode.wsmatch.prefix",
                               "process.builder.merge_output", "process.process_type.wait", "regex.result.str",
                               "curl.session.perform", "curl.ssl_level.all"})
        EXPECT_EQ(names.count(sample), 1u) << sample;
    expect_covered(names, TN_DOCS_DIR "/modules.md");
}

TEST(ReferenceEntries, OnlyListItemsAndTableRowsOpeningWithACodeSpan) {
    std::string const path = ::testing::TempDir() + "/entries.md";
    std::ofstream(path) << "# `heading.not_entry`\n"
                           "- `math.sin(x)`: the sine\n"
                           "| `string.size` | number |\n"
                           "  * `a.b.c` nested item\n"
                           "text with `inline.name` is no entry\n"
                           "`bare.prose` starting a paragraph\n"
                           "| Member | `not.first` |\n";
    EXPECT_EQ(entries_of(path), (std::vector<std::string>{"math.sin", "string.size", "a.b.c"}));
}
}  // namespace

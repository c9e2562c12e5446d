// Imports: packages and extension modules found along an import path, and
// script or module files named by path. Every result is cached in the
// compiler under its key, so a context and its sub-contexts load each key
// once.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance/context.hpp"
#include "instance/extension.hpp"
#include "instance/instance.hpp"
#include "library/file_system.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
// The directory entries of an import path; empty entries are kept.
std::vector<std::string> split_path(std::string const& path) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t colon; (colon = path.find(':', start)) != std::string::npos; start = colon + 1)
        entries.push_back(path.substr(start, colon - start));
    entries.push_back(path.substr(start));
    return entries;
}

// The path names a file that opens for reading (a directory does not count).
bool readable_file(std::string const& path) {
    return std::ifstream(path, std::ios::in | std::ios::binary).is_open() && !tn_impl::file_system::is_dir(path);
}

// Marks a file as being imported for as long as its import runs; meeting it
// again meanwhile is an import cycle.
class running_import {
public:
    running_import(compiler_type& compiler, std::string const& file) : mRunning(compiler.imports_running), mFile(file) {
        if (!mRunning.insert(mFile).second) throw runtime_error("Circular import of \"" + mFile + "\".");
    }
    running_import(running_import const&) = delete;
    running_import& operator=(running_import const&) = delete;
    ~running_import() { mRunning.erase(mFile); }

private:
    phmap::flat_hash_set<std::string>& mRunning;
    std::string mFile;
};

// Points the compiler at another context while a file compiles there, and
// back at the original one afterwards, also when the compile fails.
class compiler_context_swap {
public:
    compiler_context_swap(compiler_type& compiler, std::shared_ptr<context_type> context)
        : mCompiler(compiler), mSaved(std::exchange(compiler.context, std::move(context))) {}
    compiler_context_swap(compiler_context_swap const&) = delete;
    compiler_context_swap& operator=(compiler_context_swap const&) = delete;
    ~compiler_context_swap() { mCompiler.context = std::move(mSaved); }

private:
    compiler_type& mCompiler;
    std::shared_ptr<context_type> mSaved;
};

// Sets the importing file's constant pool aside while a package compiles with
// the shared compiler, which starts a pool of its own: what the file folded
// before the import line still becomes constant when the file's compile ends.
class constant_pool_aside {
public:
    explicit constant_pool_aside(compiler_type& compiler)
        : mCompiler(compiler),
          mPool(std::move(compiler.constant_pool)),
          mPooledValues(std::move(compiler.pooled_values)) {
        compiler.constant_pool.clear();
        compiler.pooled_values.clear();
    }
    constant_pool_aside(constant_pool_aside const&) = delete;
    constant_pool_aside& operator=(constant_pool_aside const&) = delete;
    ~constant_pool_aside() {
        mCompiler.constant_pool = std::move(mPool);
        mCompiler.pooled_values = std::move(mPooledValues);
    }

private:
    compiler_type& mCompiler;
    std::vector<tn_impl::any> mPool;
    decltype(compiler_type::pooled_values) mPooledValues;
};

// An imported file compiles and runs on the main stack of its own instance,
// whichever flow imports it: the slot through which a running fiber or
// worker lends its scope stack to every instance of the program is empty
// meanwhile (a fiber that yields there keeps it so, fiber.cpp), and given
// back afterwards.
class own_stack_while_importing {
public:
    explicit own_stack_while_importing(runtime_type::domain_stack*& slot)
        : mSlot(slot), mLent(std::exchange(slot, nullptr)) {}
    own_stack_while_importing(own_stack_while_importing const&) = delete;
    own_stack_while_importing& operator=(own_stack_while_importing const&) = delete;
    ~own_stack_while_importing() { mSlot = mLent; }

private:
    runtime_type::domain_stack*& mSlot;
    runtime_type::domain_stack* mLent;
};

// The namespace of the globals of a file an import ran, values shared. The
// compiler keeps it with the file's context, for the end of the run.
std::shared_ptr<name_space> exported(compiler_type& compiler, std::shared_ptr<context_type> const& sub) {
    std::shared_ptr<name_space> names = sub->instance->storage.get_namespace();
    compiler.finished_imports.push_back({sub, names});
    return names;
}
}  // namespace

std::shared_ptr<context_type> instance_type::run_in_subcontext(std::string const& path, std::string const* tsym_file) {
    compiler_type& compiler = *context->compiler;
    running_import const running(compiler, path);
    // The slot every instance of the program reads, the new one's too.
    own_stack_while_importing const own_stack(*current_stack);
    std::shared_ptr<context_type> sub = create_subcontext(context);
    if (tsym_file != nullptr) compiler.import_tsym(path, *tsym_file);
    {
        compiler_context_swap const swap(compiler, sub);
        constant_pool_aside const aside(compiler);
        sub->instance->compile(path);
    }
    sub->instance->interpret();
    return sub;
}

std::shared_ptr<name_space> instance_type::import(std::string const& path, std::string const& name) {
    auto& cache = context->compiler->import_cache;
    for (std::string const& directory : split_path(path)) {
        std::string const key = directory + "/" + name;
        if (auto cached = cache.find(key); cached != cache.end()) return cached->second;

        std::string const package = key + ".tnp";
        if (readable_file(package)) {
            std::string const tsym_file = key + ".tsym";
            std::shared_ptr<context_type> const sub = run_in_subcontext(package, &tsym_file);
            if (sub->package_name.empty()) throw runtime_error("Target file is not a package.");
            if (sub->package_name != name) throw runtime_error("Package name is different from file name.");
            std::shared_ptr<name_space> result = exported(*context->compiler, sub);
            cache.emplace(key, result);
            return result;
        }
        std::string const module = key + ".tne";
        if (readable_file(module)) {
            std::shared_ptr<name_space> result = std::make_shared<extension>(module);
            cache.emplace(key, result);
            return result;
        }
    }
    throw fatal_error("No such file or directory.");
}

std::shared_ptr<name_space> instance_type::source_import(std::string const& path) {
    auto& cache = context->compiler->import_cache;
    if (auto cached = cache.find(path); cached != cache.end()) return cached->second;
    std::shared_ptr<name_space> result;
    if (tn_impl::file_system::is_exe(path))
        result = std::make_shared<extension>(path);
    else
        result = exported(*context->compiler, run_in_subcontext(path, nullptr));
    cache.emplace(path, result);
    return result;
}
}  // namespace tn

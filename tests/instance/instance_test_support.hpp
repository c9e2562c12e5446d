#pragma once
// Helpers for the program-instance tests: running a script text in a fresh
// context, and a temporary directory of package files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "value/error.hpp"

namespace instance_test {
// The text of whatever an action throws, or "no error".
template <typename Action>
std::string thrown_text(Action&& action) {
    try {
        action();
    } catch (tn::lang_error const& error) {
        return std::string("lang: ") + error.what();
    } catch (std::exception const& error) {
        return error.what();
    }
    return "no error";
}

// A located error's text.
inline std::string located(std::string const& file, std::size_t line, std::string const& code,
                           std::string const& message) {
    return tn::exception(line, file, code, message).what();
}

// A new top-level context, collected when the holder goes. The import path
// is the given one while the holder lives.
class context_holder {
public:
    explicit context_holder(std::string const& import_path = "")
        : mSavedPath(tn::current_process->import_path), context(tn::create_context({})) {
        tn::current_process->import_path = import_path;
    }
    context_holder(context_holder const&) = delete;
    context_holder& operator=(context_holder const&) = delete;
    ~context_holder() {
        tn::current_process->import_path = mSavedPath;
        tn::collect_garbage(context);
    }

    tn::instance_type& instance() { return *context->instance; }

    // Compiles the text as the file `path`.
    void compile(std::string const& source, std::string const& path = "case.tn") {
        context->file_path = path;
        std::istringstream stream(source);
        instance().compile(stream);
    }

    // Compiles and runs the text; what the script printed, then the error
    // text ("no error" when it ran through).
    std::pair<std::string, std::string> run(std::string const& source) {
        testing::internal::CaptureStdout();
        std::string const error = thrown_text([&] {
            compile(source);
            instance().interpret();
        });
        return {testing::internal::GetCapturedStdout(), error};
    }

    std::string dump() {
        std::ostringstream out;
        instance().dump_ast(out);
        return out.str();
    }

private:
    std::string mSavedPath;

public:
    std::shared_ptr<tn::context_type> context;
};

// A temporary directory, removed with everything in it when the holder goes.
class temp_dir {
public:
    temp_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tn_instance_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        mPath = pattern;
    }
    temp_dir(temp_dir const&) = delete;
    temp_dir& operator=(temp_dir const&) = delete;
    ~temp_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    std::string const& path() const noexcept { return mPath; }
    std::string file(std::string const& name) const { return mPath + "/" + name; }

    // Writes a file below the directory, creating its parent directories.
    std::string write(std::string const& name, std::string const& text) const {
        std::filesystem::path const target = file(name);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << text;
        return target.string();
    }

private:
    std::string mPath;
};
}  // namespace instance_test

#pragma once
// Helpers shared by the binding tests.
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "instance/process_context.hpp"
#include "value/any.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"

namespace binding_test {
using tn_impl::any;

// Calls a callable value with the argument vector, as the interpreter does.
inline any call(any const& function, std::vector<any>& args) { return function.const_val<tn::callable>().call(args); }
inline any call(any const& function, std::vector<any>&& args) { return call(function, args); }

// The text of what the action throws: a standard exception's or a script
// exception's what(), prefixed "lang: " for the latter.
template <typename F>
std::string error_text(F&& action) {
    try {
        action();
    } catch (tn::lang_error const& e) {
        return std::string("lang: ") + e.what();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

inline std::string runtime_text(std::string const& message) { return tn::runtime_error(message).what(); }
inline std::string code_text(char const* code) { return qel::error(code).what(); }
inline std::string demangled(std::type_info const& type) { return tn_impl::cxx_demangle(type.name()); }

// Installs callbacks that record the error and return, and restores the
// previous ones afterwards.
class returning_callbacks {
public:
    returning_callbacks()
        : mLang(tn::current_process->lang_exception_callback), mStd(tn::current_process->std_exception_callback) {
        last_error().clear();
        tn::current_process->lang_exception_callback = [](tn::lang_error const& e) {
            last_error() = std::string("lang: ") + e.what();
        };
        tn::current_process->std_exception_callback = [](std::exception const& e) { last_error() = e.what(); };
    }
    ~returning_callbacks() {
        tn::current_process->lang_exception_callback = mLang;
        tn::current_process->std_exception_callback = mStd;
    }
    returning_callbacks(returning_callbacks const&) = delete;
    returning_callbacks& operator=(returning_callbacks const&) = delete;

    static std::string& last_error() {
        static std::string text;
        return text;
    }

private:
    void (*mLang)(tn::lang_error const&);
    void (*mStd)(std::exception const&);
};
}  // namespace binding_test

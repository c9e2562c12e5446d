// Reads arbitrary text as JSON through the codec module's own json
// functions, then turns the value into script values and back: the value
// must come back equal. Integers above the 64-bit signed range become
// floating script numbers, and a whole number from 2^63 to 2^64 goes back
// out as an unsigned integer whether it came in as one or as a real, so a
// value holding either is only converted.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "json_value.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"

namespace {
using tn_impl::any;

struct json_functions {
    any from_string, to_var, from_var, to_string;
};

json_functions const& functions() {
    static json_functions const loaded = [] {
        auto const root = std::make_shared<tn::name_space>();
        tni_root_namespace::json::register_json(root);
        tn::domain_type const& json =
            root->get_domain().get_var("json").const_val<std::shared_ptr<tn::name_space>>()->get_domain();
        return json_functions{json.get_var("from_string"), json.get_var("to_var"), json.get_var("from_var"),
                              json.get_var("to_string")};
    }();
    return loaded;
}

any call(any const& function, any argument) {
    std::vector<any> args{std::move(argument)};
    return function.const_val<tn::callable>().call(args);
}

bool past_signed_range(Json::Value const& value) {
    if (value.type() == Json::uintValue) return true;
    if (value.type() == Json::realValue) {
        double const real = value.asDouble();
        return real >= 0x1p63 && real <= 0x1p64 && real == std::trunc(real);
    }
    if (!value.isArray() && !value.isObject()) return false;
    for (Json::Value const& element : value)
        if (past_signed_range(element)) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    json_functions const& json = functions();
    // A syntax error is a script exception, a nesting too deep for the reader
    // or the conversions an error that ends the script: outcomes, not faults.
    try {
        any const parsed = call(json.from_string, any(std::string(reinterpret_cast<char const*>(data), size)));
        Json::Value const& original = parsed.const_val<Json::Value>();
        (void)call(json.to_string, parsed);
        any const again = call(json.from_var, call(json.to_var, parsed));
        if (!past_signed_range(original) && !(again.const_val<Json::Value>() == original)) {
            std::fprintf(stderr, "json: value changed by to_var/from_var:\n%s\n%s\n",
                         call(json.to_string, parsed).const_val<std::string>().c_str(),
                         call(json.to_string, again).const_val<std::string>().c_str());
            std::abort();
        }
    } catch (tn::lang_error const&) {
    } catch (std::exception const&) {
    }
    return 0;
}

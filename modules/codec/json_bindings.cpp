// The json namespace and json.value, the member namespace of JSON values.
#include <json/reader.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bindings.hpp"
#include "binding/argument_error.hpp"
#include "binding/register.hpp"
#include "json_convert.hpp"
#include "json_value.hpp"
#include "json_writer.hpp"
#include "value/error.hpp"

namespace tni_root_namespace::json {
using tn_impl::any;
using Json::Value;

std::shared_ptr<tn::name_space> const& value_namespace() {
    static std::shared_ptr<tn::name_space> const ns = std::make_shared<tn::name_space>();
    return ns;
}

namespace {
template <typename... Args>
any make_value(Args&&... args) {
    return any::make<Value>(std::forward<Args>(args)...);
}

// Parses all of the text; a syntax error is a script exception with the
// reader's report.
any parse(std::string const& text) {
    any result = make_value();
    std::unique_ptr<Json::CharReader> const reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &result.val<Value>(), &errors))
        throw tn::lang_error(errors);
    return result;
}

any parse_stream(std::shared_ptr<std::istream>& stream) {
    any result = make_value();
    std::string errors;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), stream_of(stream), &result.val<Value>(), &errors))
        throw tn::lang_error(errors);
    return result;
}

void write_stream(Value const& value, std::shared_ptr<std::ostream>& stream) { write(value, stream_of(stream)); }

any member_names(Value const& value) {
    tn_impl::array_type names;
    for (std::string& name : value.getMemberNames()) names.push_back(any(std::move(name)));
    return any::make<tn_impl::array_type>(std::move(names));
}

// An element lives in a tree node: its key, the value and the node's links.
constexpr std::size_t element_bytes = sizeof(Value::ObjectValues::value_type) + 4 * sizeof(void*);
constexpr std::size_t most_elements = Value::maxUInt;

void resize(Value& array, tn::numeric const& count) {
    array.resize(static_cast<Value::ArrayIndex>(tn_impl::checked_count(count, 2, element_bytes, most_elements)));
}

// The library refuses a negative index with its own message. Every negative
// index reaches it as -1: narrowed to int, one below -2^31 would wrap onto
// an element.
constexpr int any_negative_index = -1;

// A slot past the end makes the array that long, as a resize would; a
// negative index is left to the JSON library, which refuses it.
void set_element(Value& array, tn::numeric const& index, Value const& element) {
    long long const slot = index.to_integer();
    // The element is copied before the target slot is made, so a value may
    // be stored into itself.
    Value copy(element);
    if (slot < 0)
        array[any_negative_index] = std::move(copy);
    else
        array[static_cast<Value::ArrayIndex>(tn_impl::checked_count(index, 2, element_bytes, most_elements - 1))] =
            std::move(copy);
}

// An index past every array reads as null, like any index past the end:
// it is lowered to the last index, which no array reaches, never wrapped.
Value get_element(Value const& array, tn::numeric const& index) {
    long long const slot = index.to_integer();
    if (slot < 0) return Value(array[any_negative_index]);
    return Value(array[static_cast<Value::ArrayIndex>(std::min<unsigned long long>(slot, most_elements))]);
}

void register_value_members(ns_ptr const& ns) {
    add_pure(ns, "make_null", [] { return make_value(); });
    add_pure(ns, "make_array", [] { return make_value(Json::arrayValue); });
    add_pure(ns, "make_object", [] { return make_value(Json::objectValue); });
    add_pure(ns, "make_int", [](int number) { return make_value(number); });
    add_pure(ns, "make_uint", [](unsigned int number) { return make_value(number); });
    add_pure(ns, "make_real", [](double number) { return make_value(number); });
    add_pure(ns, "make_string", [](std::string const& text) { return make_value(text); });
    add_pure(ns, "make_boolean", [](bool flag) { return make_value(flag); });
    add_pure(ns, "as_int", &Value::asInt);
    add_pure(ns, "as_uint", &Value::asUInt);
    add_pure(ns, "as_real", &as_real);
    add_pure(ns, "as_string", &Value::asString);
    add_pure(ns, "as_boolean", &Value::asBool);
    add_pure(ns, "is_int", &Value::isInt);
    add_pure(ns, "is_uint", &Value::isUInt);
    add_pure(ns, "is_real", &Value::isDouble);
    add_pure(ns, "is_null", &Value::isNull);
    add_pure(ns, "is_array", &Value::isArray);
    add_pure(ns, "is_object", &Value::isObject);
    add_pure(ns, "is_number", &Value::isNumeric);
    add_pure(ns, "is_string", &Value::isString);
    add_pure(ns, "is_boolean", &Value::isBool);
    add_pure(ns, "arr_size", &Value::size);
    add_pure(ns, "arr_empty", &Value::empty);
    // The members that change the value are never run while compiling.
    add_effect(ns, "arr_clear", &Value::clear);
    add_effect(ns, "arr_resize", &resize);
    add_effect(ns, "arr_append", [](Value& array, Value const& element) { return Value(array.append(element)); });
    add_pure(ns, "arr_get", &get_element);
    add_effect(ns, "arr_set", &set_element);
    add_pure(ns, "get_member", [](Value const& object, std::string const& name) { return Value(object[name]); });
    add_effect(ns, "set_member",
               [](Value& object, std::string const& name, Value const& member) { object[name] = Value(member); });
    add_pure(ns, "has_member", [](Value const& object, std::string const& name) { return object.isMember(name); });
    add_effect(ns, "remove_member", [](Value& object, std::string const& name) { object.removeMember(name); });
    add_pure(ns, "get_member_names", &member_names);
    add_effect(ns, "to_stream", &write_stream);
}
}  // namespace

void register_json(ns_ptr const& root) {
    ns_ptr const json = tni_namespace_impl::make_sub_namespace(root, "json");
    tn_impl::add_namespace(json, "value", value_namespace());
    register_value_members(value_namespace());
    add_pure(json, "from_string", &parse);
    add_effect(json, "from_stream", &parse_stream);
    add_pure(json, "from_var", static_cast<Value (*)(any const&)>(&from_var));
    add_pure(json, "to_string", static_cast<std::string (*)(Value const&)>(&write));
    add_pure(json, "to_var", static_cast<any (*)(Value const&)>(&to_var));
}
}  // namespace tni_root_namespace::json

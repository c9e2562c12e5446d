#include "json_writer.hpp"

#include <json/writer.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "compiler/text_codec.hpp"
#include "value/stack_guard.hpp"

namespace tni_root_namespace::json {
namespace {
using Json::Value;
using tn::codecvt::utf8_replace_invalid;

// A copy of the value whose strings and member names are valid UTF-8, or
// nothing when they are so already (the common case, which copies nothing).
std::optional<Value> repaired(Value const& value) {
    tn_impl::check_native_stack();
    switch (value.type()) {
        case Json::stringValue: {
            char const* begin = nullptr;
            char const* end = nullptr;
            value.getString(&begin, &end);
            std::optional<std::string> text = utf8_replace_invalid(std::string_view(begin, end - begin));
            if (!text) return std::nullopt;
            return Value(*text);
        }
        case Json::arrayValue: {
            std::optional<Value> copy;
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                std::optional<Value> element = repaired(value[i]);
                if (!element) continue;
                if (!copy) copy.emplace(value);
                (*copy)[i] = std::move(*element);
            }
            return copy;
        }
        case Json::objectValue: {
            // Names may change, so the copy is built member by member from
            // the first one that changes; two names that become the same
            // text are one member, the later one's.
            std::optional<Value> copy;
            for (auto member = value.begin(); member != value.end(); ++member) {
                std::string const name = member.name();
                std::optional<std::string> const valid_name = utf8_replace_invalid(name);
                std::optional<Value> element = repaired(*member);
                if (!copy && (valid_name || element)) {
                    copy.emplace(Json::objectValue);
                    for (auto before = value.begin(); before != member; ++before) (*copy)[before.name()] = *before;
                }
                if (copy) (*copy)[valid_name.value_or(name)] = element ? std::move(*element) : *member;
            }
            return copy;
        }
        default: return std::nullopt;
    }
}
}  // namespace

std::string write(Value const& value) {
    std::optional<Value> const valid = repaired(value);
    return Json::writeString(Json::StreamWriterBuilder(), valid ? *valid : value);
}

void write(Value const& value, std::ostream& stream) {
    std::optional<Value> const valid = repaired(value);
    std::unique_ptr<Json::StreamWriter> const writer(Json::StreamWriterBuilder().newStreamWriter());
    writer->write(valid ? *valid : value, &stream);
}
}  // namespace tni_root_namespace::json

#pragma once
// JSON text out. Strings and member names go to the JSON library's writer as
// valid UTF-8: each maximal invalid subsequence becomes one U+FFFD, so the
// writer neither drops nor invents a character around it.
#include <json/value.h>

#include <ostream>
#include <string>

namespace tni_root_namespace::json {
std::string write(Json::Value const& value);
void write(Json::Value const& value, std::ostream& stream);
}  // namespace tni_root_namespace::json

// Builds an arbitrary regular expression and matches it against an
// arbitrary subject: "pattern\nformat\nsubject" (see regex_driver.hpp).
#include "regex_kinds.hpp"
// regex_kinds.hpp first: the value types must be known before they are made.
#include "regex_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    tn_fuzz::run_regex(std::string(reinterpret_cast<char const*>(data), size));
    return 0;
}

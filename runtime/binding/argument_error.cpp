/*
 * Builds the messages for bad native arguments and checks texts and counts before they are used. A
 * wrong number of arguments, a wrong type or a failed conversion raises tn::runtime_error. A value
 * of the right type that cannot be used raises tn::lang_error through throw_unusable_argument,
 * which system_text and checked_count share.
 */
#include "binding/argument_error.hpp"

#include <unistd.h>

#include <algorithm>

#include "value/error.hpp"

namespace tn_impl {
void throw_wrong_size(std::size_t expected, std::size_t provided) {
    throw tn::runtime_error("Wrong size of the arguments. Expected " + std::to_string(expected) + ", provided " +
                            std::to_string(provided));
}

void throw_invalid_argument(std::size_t position, std::string const& expected, any const& provided) {
    throw tn::runtime_error("Invalid Argument. At " + std::to_string(position) + ". Expected " + expected +
                            ", provided " + provided.get_type_name());
}

void throw_invalid_argument(std::size_t position, std::string const& expected, std::string const& compatible,
                            any const& provided) {
    throw tn::runtime_error("Invalid Argument. At " + std::to_string(position) + ". Expected " + expected +
                            ", compatible with " + compatible + ", provided " + provided.get_type_name());
}

void throw_conversion_failed(std::size_t position, std::string const& expected, std::string const& provided) {
    throw tn::runtime_error("Type Conversion Failed. At " + std::to_string(position) + ". Expected " + expected +
                            ", provided " + provided);
}

void throw_unusable_argument(std::size_t position, std::string const& expected) {
    throw tn::lang_error("Invalid Argument. At " + std::to_string(position) + ". Expected " + expected);
}

// Returns the reference it was given, so the result lives only as long as the caller's string.
std::string const& system_text(std::string const& text, std::size_t position) {
    if (text.find('\0') != std::string::npos) throw_unusable_argument(position, "text without a NUL byte");
    return text;
}

namespace {
std::size_t memory_bytes() {
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const page = sysconf(_SC_PAGE_SIZE);
    // When the system does not report its memory, the largest size stands in, which leaves the
    // memory test in checked_count almost without effect.
    if (pages <= 0 || page <= 0) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page);
}
}  // namespace

std::size_t checked_count(tn::numeric const& count, std::size_t position, std::size_t each, std::size_t largest) {
    long long const wanted = count.to_integer();
    // Must come before the unsigned cast, which would make a negative count look huge and report
    // the wrong reason.
    if (wanted < 0) throw_unusable_argument(position, "a count of 0 or more");
    auto const asked = static_cast<unsigned long long>(wanted);
    if (asked > largest) throw_unusable_argument(position, "a count up to " + std::to_string(largest));
    // Dividing the memory avoids the overflow that asked * each could have, and the max avoids a
    // division by zero. With 16 GiB and 16-byte items, up to 1073741824 pass.
    if (asked > memory_bytes() / std::max<std::size_t>(each, 1))
        throw_unusable_argument(position, "a count that fits in memory");
    return static_cast<std::size_t>(asked);
}
}  // namespace tn_impl

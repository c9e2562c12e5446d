#include "binding/argument_error.hpp"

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
}  // namespace tn_impl

// The library namespaces of this runtime copy, empty until init_extensions.
#include "library/library_ext.hpp"

#include "value/domain.hpp"

namespace tn_impl {
// These objects are made during static initialization, so initializers in other source files
// cannot count on them. A nested namespace is a separate object that must be added to its parent,
// as the math init() does with math_const_ext.
ext_ptr member_visitor_ext = std::make_shared<tn::name_space>();
ext_ptr math_ext = std::make_shared<tn::name_space>();
ext_ptr math_const_ext = std::make_shared<tn::name_space>();
ext_ptr runtime_ext = std::make_shared<tn::name_space>();
ext_ptr iostream_ext = std::make_shared<tn::name_space>();
ext_ptr seekdir_ext = std::make_shared<tn::name_space>();
ext_ptr openmode_ext = std::make_shared<tn::name_space>();
ext_ptr system_ext = std::make_shared<tn::name_space>();
ext_ptr console_ext = std::make_shared<tn::name_space>();
ext_ptr file_ext = std::make_shared<tn::name_space>();
ext_ptr path_ext = std::make_shared<tn::name_space>();
ext_ptr path_type_ext = std::make_shared<tn::name_space>();
}  // namespace tn_impl

#pragma once
// The member namespaces of the library namespaces (iostream, system, runtime,
// math and their nested ones) and of the member-visitor type, one set per
// runtime copy. The value types' own namespaces are in value/ext.hpp.
#include "value/ext.hpp"

namespace tn_impl {
extern ext_ptr member_visitor_ext, math_ext, math_const_ext, runtime_ext, iostream_ext, seekdir_ext, openmode_ext,
    system_ext, console_ext, file_ext, path_ext, path_type_ext;
}  // namespace tn_impl

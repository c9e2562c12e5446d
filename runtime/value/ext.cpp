// The member namespaces of this runtime copy, empty until the library fills them.
#include "value/ext.hpp"

#include "value/domain.hpp"

namespace tn_impl {
// These globals are constructed from top to bottom, but their order relative to globals of other
// source files is not fixed, so the initializer of a global elsewhere must not read them.
// make_shared needs name_space to be complete here, while the header only declares it.
ext_ptr number_ext = std::make_shared<tn::name_space>();
ext_ptr char_ext = std::make_shared<tn::name_space>();
ext_ptr string_ext = std::make_shared<tn::name_space>();
ext_ptr array_ext = std::make_shared<tn::name_space>();
ext_ptr list_ext = std::make_shared<tn::name_space>();
ext_ptr hash_map_ext = std::make_shared<tn::name_space>();
ext_ptr hash_set_ext = std::make_shared<tn::name_space>();
ext_ptr pair_ext = std::make_shared<tn::name_space>();
ext_ptr context_ext = std::make_shared<tn::name_space>();
ext_ptr istream_ext = std::make_shared<tn::name_space>();
ext_ptr ostream_ext = std::make_shared<tn::name_space>();
// Serves values held as a shared std::stringstream; the plain stream pointers have istream_ext and
// ostream_ext.
ext_ptr charbuff_ext = std::make_shared<tn::name_space>();
ext_ptr array_iterator_ext = std::make_shared<tn::name_space>();
ext_ptr list_iterator_ext = std::make_shared<tn::name_space>();
ext_ptr fiber_ext = std::make_shared<tn::name_space>();
ext_ptr time_ext = std::make_shared<tn::name_space>();
ext_ptr except_ext = std::make_shared<tn::name_space>();
ext_ptr path_info_ext = std::make_shared<tn::name_space>();
}  // namespace tn_impl

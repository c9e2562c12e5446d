#pragma once
// Member namespaces of the built-in types, one set per runtime copy. They are
// made empty when the runtime copy starts and filled once by the library.
#include <memory>

namespace tn {
class name_space;
}

namespace tn_impl {
using ext_ptr = std::shared_ptr<tn::name_space>;

extern ext_ptr number_ext, char_ext, string_ext, array_ext, list_ext, hash_map_ext, hash_set_ext, pair_ext,
    context_ext, istream_ext, ostream_ext, charbuff_ext, array_iterator_ext, list_iterator_ext, fiber_ext, time_ext,
    except_ext, path_info_ext;
}  // namespace tn_impl

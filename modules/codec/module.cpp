// The codec module: its entry points and the filling of its root namespace
// (base32, base64, json, crc32, md5, sha1, sha256) when the library loads.
#include "binding/module_entry.hpp"
#include "bindings.hpp"

namespace {
bool const registered = [] {
    tni_root_namespace::register_base_codecs(tni_root_namespace_instance);
    tni_root_namespace::json::register_json(tni_root_namespace_instance);
    tni_root_namespace::register_digests(tni_root_namespace_instance);
    return true;
}();
}  // namespace

// The crc32, md5, sha1 and sha256 namespaces.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "bindings.hpp"
#include "binding/argument_error.hpp"
#include "binding/register.hpp"
#include "digest.hpp"

namespace tni_root_namespace {
template <typename Digest>
std::string hash_str_impl(std::string const& text) {
    return Digest()(text);
}

// The digest of a regular file's bytes, read 256 at a time. Anything else
// (a missing file, a directory, a device or pipe that may never end) and a
// file that fails while being read give ""; a path holding a NUL byte is
// refused.
template <typename Digest>
std::string hash_file_impl(std::string const& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(tn_impl::system_text(path, 1), error)) return "";
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) return "";
    Digest digest;
    char block[256];
    while (file) {
        file.read(block, sizeof block);
        digest.add(block, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad() || !file.eof()) return "";
    return digest.getHash();
}

namespace {
template <typename Digest>
void add_digest(ns_ptr const& root, char const* name) {
    ns_ptr const ns = tni_namespace_impl::make_sub_namespace(root, name);
    add_pure(ns, "hash_str", &hash_str_impl<Digest>);
    add_effect(ns, "hash_file", &hash_file_impl<Digest>);
}
}  // namespace

void register_digests(ns_ptr const& root) {
    add_digest<tn_codec::CRC32>(root, "crc32");
    add_digest<tn_codec::MD5>(root, "md5");
    add_digest<tn_codec::SHA1>(root, "sha1");
    add_digest<tn_codec::SHA256>(root, "sha256");
}
}  // namespace tni_root_namespace

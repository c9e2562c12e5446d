// The base32 and base64 namespaces.
#include <cstddef>
#include <memory>
#include <string>

#include "base_codec.hpp"
#include "bindings.hpp"
#include "binding/register.hpp"
#include "value/error.hpp"

namespace tni_root_namespace {
// Every byte the stream gives until its end or its first failure, encoded.
template <typename Codec>
std::string encode_stream_impl(std::shared_ptr<std::istream> const& stream) {
    // A null stream value raises here, before anything is read.
    std::istream& in = stream_of(stream);
    std::string bytes;
    char block[256];
    while (in.good()) {
        in.read(block, sizeof block);
        // The last read usually comes up short and sets the failure state, yet its bytes count:
        // 300 bytes arrive as 256 and then 44.
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    // The blocks are joined before encoding because 256 is a multiple of neither 3 nor 5; encoded
    // one by one, they would put partial groups in the middle of the text.
    return Codec::encode(bytes);
}

// Decodes the whole text before writing any of it; a stream that does not
// take the bytes is reported, not counted.
template <typename Codec>
unsigned long decode_stream_impl(std::string const& text, std::shared_ptr<std::ostream> const& stream) {
    std::ostream& out = stream_of(stream);
    // A decoding error leaves from here with the stream still untouched.
    std::string const bytes = Codec::decode(text);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw tn::lang_error("The stream refused the decoded bytes.");
    return bytes.size();
}

namespace {
// Each variant yields its own codec type, so the stream functions can be registered as plain
// function pointers that carry no variant at run time.
template <tn_codec::codec_variant const& Variant>
ns_ptr add_codec(ns_ptr const& parent, char const* name) {
    using codec = tn_codec::codec<Variant>;
    ns_ptr ns = tni_namespace_impl::make_sub_namespace(parent, name);
    add_pure(ns, "encode", [](std::string const& bytes) { return codec::encode(bytes); });
    add_pure(ns, "decode", [](std::string const& text) { return codec::decode(text); });
    add_effect(ns, "encode_stream", &encode_stream_impl<codec>);
    add_effect(ns, "decode_stream", &decode_stream_impl<codec>);
    return ns;
}
}  // namespace

void register_base_codecs(ns_ptr const& root) {
    ns_ptr const base32 = tni_namespace_impl::make_sub_namespace(root, "base32");
    ns_ptr const base32_standard = add_codec<tn_codec::base32_rfc4648>(base32, "rfc4648");
    // The same namespace pointer is added under a second name; no second set of functions is
    // built.
    tn_impl::add_namespace(base32, "standard", base32_standard);
    add_codec<tn_codec::base32_crockford>(base32, "crockford");
    add_codec<tn_codec::base32_hex>(base32, "hex");

    ns_ptr const base64 = tni_namespace_impl::make_sub_namespace(root, "base64");
    ns_ptr const base64_standard = add_codec<tn_codec::base64_rfc4648>(base64, "rfc4648");
    tn_impl::add_namespace(base64, "standard", base64_standard);
    add_codec<tn_codec::base64_url>(base64, "url");
    add_codec<tn_codec::base64_url_unpadded>(base64, "url_unpadded");
}
}  // namespace tni_root_namespace

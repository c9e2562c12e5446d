// Members of output stream values.
#include "library/extensions.hpp"
#include "library/streams.hpp"
#include "value/callout.hpp"

namespace tn_impl::ostream_tn_ext {
void put(ostream_ptr& stream, char c) { stream->put(c); }

// A failed stream reports -1; the result is floating in either case.
tn::numeric tell(ostream_ptr& stream) {
    if (stream->fail()) return tn::numeric(-1.0);
    return tn::numeric(static_cast<tn::numeric::float_type>(static_cast<std::streamoff>(stream->tellp())));
}

// A stream that has already failed is not moved.
void seek(ostream_ptr& stream, tn::numeric const& position) {
    stream->seekp(static_cast<std::streamoff>(position.to_integer()));
}

void seek_from(ostream_ptr& stream, std::ios_base::seekdir direction, tn::numeric const& offset) {
    stream->seekp(static_cast<std::streamoff>(offset.to_integer()), direction);
}

void flush(ostream_ptr& stream) { stream->flush(); }
// True as long as no earlier operation has failed; the end mark plays no part.
bool good(ostream_ptr const& stream) { return !stream->fail(); }

// A value whose text runs script code ("to_string") may drop the stream's
// value: the stream is taken and the text made before anything is written.
void print_text(ostream_ptr& stream, any const& value, char const* end) {
    // Without script code nothing can disturb the stream, so the value is written directly.
    if (!may_call_out(value)) {
        *stream << value << end << std::flush;
        return;
    }
    // This handle, not the caller's reference, is used after to_string(), because the script code
    // may have replaced or dropped the variable behind the reference.
    ostream_ptr const target = stream;
    // If making the text throws, nothing has been written yet.
    std::string const text = value.to_string();
    *target << text << end << std::flush;
}

// Both forms flush after each call, so the output is handed on at once.
void print(ostream_ptr& stream, any const& value) { print_text(stream, value, ""); }
void println(ostream_ptr& stream, any const& value) { print_text(stream, value, "\n"); }

// The length is passed along, so zero bytes inside the text are written too. Unlike print(), this
// does not flush.
void write(ostream_ptr& stream, std::string const& text) {
    stream->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void init() {
    using kind = tn::callable::types;
    add_native(ostream_ext, "put", &put, kind::normal);
    add_native(ostream_ext, "tell", &tell, kind::normal);
    add_native(ostream_ext, "seek", &seek, kind::normal);
    add_native(ostream_ext, "seek_from", &seek_from, kind::normal);
    add_native(ostream_ext, "flush", &flush, kind::normal);
    add_native(ostream_ext, "good", &good, kind::normal);
    add_native(ostream_ext, "print", &print, kind::normal);
    add_native(ostream_ext, "println", &println, kind::normal);
    add_native(ostream_ext, "write", &write, kind::normal);
}
}  // namespace tn_impl::ostream_tn_ext

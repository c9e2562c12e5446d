// Members of input stream values.
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "compiler/tables.hpp"
#include "library/extensions.hpp"
#include "library/streams.hpp"
#include "value/error.hpp"

namespace tn_impl::istream_tn_ext {
// At the end of input the stream's end value is narrowed to a char like a real byte, so a caller
// learns of the end from eof() or good().
char get(istream_ptr& stream) { return static_cast<char>(stream->get()); }
char peek(istream_ptr& stream) { return static_cast<char>(stream->peek()); }
void unget(istream_ptr& stream) { stream->unget(); }

// The newline is taken from the stream but left out of the result. A blank line and a read past
// the end both give an empty string; of the two, only the read past the end makes good() false.
std::string getline(istream_ptr& stream) {
    std::string line;
    std::getline(*stream, line);
    return line;
}

// A failed stream has no position: tellg() then gives -1, which comes back as a floating number.
tn::numeric tell(istream_ptr& stream) {
    return tn::numeric(static_cast<tn::numeric::float_type>(static_cast<std::streamoff>(stream->tellg())));
}

// seekg() clears the end mark first, so a stream that merely reached its end can be moved again;
// one that has failed stays where it is.
void seek(istream_ptr& stream, tn::numeric const& position) {
    stream->seekg(static_cast<std::streamoff>(position.to_integer()));
}

void seek_from(istream_ptr& stream, std::ios_base::seekdir direction, tn::numeric const& offset) {
    stream->seekg(static_cast<std::streamoff>(offset.to_integer()), direction);
}

// Unlike the standard good(), this stays true when only the end was reached, as after a last line
// without a newline.
bool good(istream_ptr const& stream) { return !stream->fail(); }
bool eof(istream_ptr const& stream) { return stream->eof(); }

any input(istream_ptr& stream) {
    std::string word;
    *stream >> word;
    if (word == "true") return any(true);
    if (word == "false") return any(false);
    // A word that is not a number is reported by exception, so the catch is the ordinary path for
    // text.
    try {
        return any(tn::parse_number(word));
    } catch (tn::lang_error const&) {
        return any(word);
    }
}

// The largest streamsize means no limit on the count: everything up to and including the next
// newline is dropped.
void ignore(istream_ptr& stream) { stream->ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

std::string read(istream_ptr& stream, tn::numeric const& count) {
    // A negative count lies beyond every size a string can have: the
    // standard length error, with a text that says what was refused.
    auto const wanted = static_cast<std::size_t>(count.to_integer());
    std::string bytes;
    if (wanted > bytes.max_size()) throw std::length_error("The count to read exceeds the largest string.");
    // The string grows with what arrives, so a large count costs no more
    // memory than the input holds.
    constexpr std::size_t block = 65536;
    std::size_t asked;
    // With a count of 100000 and 70000 bytes of input, the first pass asks for 65536 and the
    // second for 34464. The second gets 4464, fewer than asked, so the loop ends with 70000 bytes.
    do {
        std::size_t const start = bytes.size();
        asked = std::min(wanted - start, block);
        bytes.resize(start + asked);
        stream->read(bytes.data() + start, static_cast<std::streamsize>(asked));
        // Cuts off the zero bytes of the block that the stream did not fill.
        bytes.resize(start + static_cast<std::size_t>(stream->gcount()));
    } while (bytes.size() < wanted && static_cast<std::size_t>(stream->gcount()) == asked);
    return bytes;
}

void init() {
    using kind = tn::callable::types;
    add_native(istream_ext, "get", &get, kind::normal);
    add_native(istream_ext, "peek", &peek, kind::normal);
    add_native(istream_ext, "unget", &unget, kind::normal);
    add_native(istream_ext, "getline", &getline, kind::normal);
    add_native(istream_ext, "tell", &tell, kind::normal);
    add_native(istream_ext, "seek", &seek, kind::normal);
    add_native(istream_ext, "seek_from", &seek_from, kind::normal);
    add_native(istream_ext, "good", &good, kind::normal);
    add_native(istream_ext, "eof", &eof, kind::normal);
    add_native(istream_ext, "input", &input, kind::normal);
    add_native(istream_ext, "ignore", &ignore, kind::normal);
    add_native(istream_ext, "read", &read, kind::normal);
}
}  // namespace tn_impl::istream_tn_ext

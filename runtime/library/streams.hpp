#pragma once
// Stream values: input and output streams and character buffers, and the
// members of the iostream namespace and of the three stream types.
#include <ios>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
using istream_ptr = std::shared_ptr<std::istream>;
using ostream_ptr = std::shared_ptr<std::ostream>;
using charbuff_ptr = std::shared_ptr<std::stringstream>;

// A stream value's pointer to a stream it never destroys (a standard stream):
// it shares no ownership at all.
template <typename S>
std::shared_ptr<S> unowned_stream(S& stream) noexcept {
    return std::shared_ptr<S>(std::shared_ptr<S>(), &stream);
}

namespace iostream_tn_ext {
void init();
// A file stream for the open mode: input when it has the in bit, else output
// when it has the out or app bit; any other mode raises tn::lang_error
// "Unsupported openmode.". A file that does not open gives a failed stream.
any fstream(std::string const& path, unsigned int mode);
any ifstream(std::string const& path);
any ofstream(std::string const& path);
// Sets the significant digits of printed floating numbers for the process.
void setprecision(tn::numeric const& digits);
// Flushes every output file stream that is still open. The exit handler
// calls it: a script that exits does not destroy the values holding its
// streams, and their buffered output must not be lost.
void flush_file_streams() noexcept;
}  // namespace iostream_tn_ext

namespace charbuff_tn_ext {
void init();
// Views sharing ownership of the buffer, so they may outlive its value. They
// share its characters and positions but each has its own stream state.
istream_ptr get_istream(charbuff_ptr& buffer);
ostream_ptr get_ostream(charbuff_ptr& buffer);
std::string get_string(charbuff_ptr& buffer);
}  // namespace charbuff_tn_ext

namespace istream_tn_ext {
void init();
char get(istream_ptr& stream);
char peek(istream_ptr& stream);
void unget(istream_ptr& stream);
std::string getline(istream_ptr& stream);
// The read position as a floating number; -1 once the stream has failed.
tn::numeric tell(istream_ptr& stream);
void seek(istream_ptr& stream, tn::numeric const& position);
void seek_from(istream_ptr& stream, std::ios_base::seekdir direction, tn::numeric const& offset);
bool good(istream_ptr const& stream);
bool eof(istream_ptr const& stream);
// One word as a value: true, false, a number, or else the word as a string.
any input(istream_ptr& stream);
void ignore(istream_ptr& stream);
// Up to count bytes; a negative count raises std::length_error.
std::string read(istream_ptr& stream, tn::numeric const& count);
}  // namespace istream_tn_ext

namespace ostream_tn_ext {
void init();
void put(ostream_ptr& stream, char c);
// The write position as a floating number; -1 once the stream has failed.
tn::numeric tell(ostream_ptr& stream);
void seek(ostream_ptr& stream, tn::numeric const& position);
void seek_from(ostream_ptr& stream, std::ios_base::seekdir direction, tn::numeric const& offset);
void flush(ostream_ptr& stream);
bool good(ostream_ptr const& stream);
void print(ostream_ptr& stream, any const& value);
void println(ostream_ptr& stream, any const& value);
void write(ostream_ptr& stream, std::string const& text);
}  // namespace ostream_tn_ext
}  // namespace tn_impl

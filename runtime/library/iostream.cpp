// The iostream namespace (file streams, seek directions, open modes, the
// output precision) and the members of character buffers.
#include <fstream>
#include <typeindex>
#include <vector>

#include "binding/argument_error.hpp"
#include "instance/process_context.hpp"
#include "library/extensions.hpp"
#include "library/streams.hpp"
#include "value/error.hpp"
#include "value/type.hpp"

namespace tn_impl {
namespace iostream_tn_ext {
namespace {
// Modes travel as unsigned integers on the script side; fstream casts them back to the library's
// type.
constexpr unsigned int mode_bits(std::ios_base::openmode mode) { return static_cast<unsigned int>(mode); }

constexpr unsigned int in_bit = mode_bits(std::ios_base::in);
constexpr unsigned int out_bit = mode_bits(std::ios_base::out);
constexpr unsigned int app_bit = mode_bits(std::ios_base::app);
constexpr unsigned int binary_bit = mode_bits(std::ios_base::binary);

any new_char_buff() { return any::make<charbuff_ptr>(std::make_shared<std::stringstream>()); }

// The output file streams opened by scripts, for the flush at exit.
std::vector<std::weak_ptr<std::ostream>>& open_file_streams() {
    // Weak references, so being listed here does not keep a file open once its last owner lets go
    // of it.
    static std::vector<std::weak_ptr<std::ostream>> streams;
    return streams;
}

any open_output(std::string const& path, std::ios_base::openmode mode) {
    auto stream = std::make_shared<std::ofstream>(path, mode);
    auto& streams = open_file_streams();
    // Entries of destroyed streams are dropped at each open, so the list does not grow with every
    // file a long run has ever opened.
    std::erase_if(streams, [](std::weak_ptr<std::ostream> const& s) { return s.expired(); });
    streams.push_back(stream);
    return any::make<ostream_ptr>(std::move(stream));
}
}  // namespace

// Each stream is flushed under its own try, so one that throws does not keep the later ones from
// being flushed. The locked pointer keeps the stream alive during its flush.
void flush_file_streams() noexcept {
    for (auto const& weak : open_file_streams()) {
        if (auto stream = weak.lock()) {
            try {
                stream->flush();
            } catch (...) {
            }
        }
    }
}

// Input is tested first, so a mode with both the in and out bits gives an input stream. Append
// alone is enough for output, since the out bit is added on the way. A mode with none of the
// three, such as binary alone, throws. A file that cannot be opened raises nothing here: the
// stream comes back in its failed state.
any fstream(std::string const& path, unsigned int mode) {
    system_text(path, 1);
    auto const open_mode = static_cast<std::ios_base::openmode>(mode);
    if ((mode & in_bit) != 0)
        return any::make<istream_ptr>(std::make_shared<std::ifstream>(path, open_mode | std::ios_base::in));
    if ((mode & (out_bit | app_bit)) != 0)
        return open_output(path, open_mode | std::ios_base::out);
    throw tn::lang_error("Unsupported openmode.");
}

any ifstream(std::string const& path) { return fstream(path, in_bit); }
any ofstream(std::string const& path) { return fstream(path, out_bit); }

void setprecision(tn::numeric const& digits) {
    // Kept in the process context rather than in a stream, so the setting is not tied to the
    // stream in use when it is made.
    tn::current_process->output_precision = static_cast<int>(digits.to_integer());
}

void init() {
    using kind = tn::callable::types;
    // The nested namespaces are attached as shared objects, which matters for istream and ostream:
    // init_extensions fills those two only after this function has run.
    add_namespace(iostream_ext, "istream", istream_ext);
    add_namespace(iostream_ext, "ostream", ostream_ext);
    add_namespace(iostream_ext, "seekdir", seekdir_ext);
    add_namespace(iostream_ext, "openmode", openmode_ext);
    // A type value rather than a plain function: it joins the maker of new buffers, the native
    // type they hold and the namespace with their members.
    add_member(iostream_ext, "char_buff",
               any::make_protect<tn::type_t>(&new_char_buff, std::type_index(typeid(charbuff_ptr)), charbuff_ext));
    add_native(iostream_ext, "fstream", &fstream, kind::normal);
    add_native(iostream_ext, "ifstream", &ifstream, kind::normal);
    add_native(iostream_ext, "ofstream", &ofstream, kind::normal);
    add_native(iostream_ext, "setprecision", &setprecision, kind::normal);

    add_constant(seekdir_ext, "start", std::ios_base::beg);
    add_constant(seekdir_ext, "finish", std::ios_base::end);
    add_constant(seekdir_ext, "present", std::ios_base::cur);

    // Unlike the seek directions above, which keep their native type, these are unsigned integers,
    // the type fstream takes for its mode.
    add_constant(openmode_ext, "in", in_bit);
    add_constant(openmode_ext, "bin_in", in_bit | binary_bit);
    add_constant(openmode_ext, "out", out_bit);
    add_constant(openmode_ext, "bin_out", out_bit | binary_bit);
    add_constant(openmode_ext, "app", app_bit);
    add_constant(openmode_ext, "bin_app", app_bit | binary_bit);
}
}  // namespace iostream_tn_ext

namespace charbuff_tn_ext {
namespace {
// A view is a stream of its own over the buffer's characters and positions,
// holding the buffer alive. Its state flags are its own: a read that reaches
// the end must not make later writes through the output view fail.
template <typename S>
struct buffer_view {
    // The stream uses the buffer's rdbuf() without owning it. The buffer is declared first and
    // therefore destroyed last, so the stream never outlives the characters it points to; keep
    // this order.
    explicit buffer_view(charbuff_ptr const& owner) : buffer(owner), stream(owner->rdbuf()) {}
    charbuff_ptr buffer;
    S stream;
};

template <typename S>
std::shared_ptr<S> make_view(charbuff_ptr const& buffer) {
    auto view = std::make_shared<buffer_view<S>>(buffer);
    // Shares ownership of the whole view while pointing at the stream inside it, so holding the
    // stream alone also keeps the buffer alive.
    return std::shared_ptr<S>(view, &view->stream);
}
}  // namespace

// Each call makes a new view with fresh state flags, but the read position lives in the shared
// buffer: a second input view continues where the first stopped.
istream_ptr get_istream(charbuff_ptr& buffer) { return make_view<std::istream>(buffer); }
ostream_ptr get_ostream(charbuff_ptr& buffer) { return make_view<std::ostream>(buffer); }
// A copy of the whole content, whatever the read position: text already read through an input view
// is still included.
std::string get_string(charbuff_ptr& buffer) { return buffer->str(); }

void init() {
    using kind = tn::callable::types;
    add_native(charbuff_ext, "get_istream", &get_istream, kind::normal);
    add_native(charbuff_ext, "get_ostream", &get_ostream, kind::normal);
    add_native(charbuff_ext, "get_string", &get_string, kind::normal);
}
}  // namespace charbuff_tn_ext
}  // namespace tn_impl

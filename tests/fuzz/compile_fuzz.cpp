// Compiles arbitrary source text. The first byte picks the character set the
// text starts in (ascii, utf8 or gbk); the rest is the source. Nothing runs.
#include <deque>
#include <exception>

#include "compiler/compiler.hpp"
#include "fuzz_support.hpp"
#include "instance/instance.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    tn_fuzz::setup_process();
    auto const set = static_cast<tn::charset>(data[0] % 3);
    std::deque<char> const chars(data + 1, data + size);
    tn_fuzz::fresh_context context;
    try {
        tn::compiler_type& compiler = *context.get()->compiler;
        std::deque<tn::token_line> lines;
        compiler.build_ast(chars, lines, set);
        compiler.translator.translate(compiler.context, lines, context.get()->instance->statements, true);
    } catch (std::exception const&) {
    } catch (tn::lang_error const&) {
    }
    return 0;
}

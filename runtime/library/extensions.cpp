#include "library/extensions.hpp"

#include "library/async_ext.hpp"
#include "library/char_ext.hpp"
#include "library/containers.hpp"
#include "library/except_ext.hpp"
#include "library/fiber_ext.hpp"
#include "library/math_ext.hpp"
#include "library/member_visitor.hpp"
#include "library/number_ext.hpp"
#include "library/runtime_ext.hpp"
#include "library/streams.hpp"
#include "library/string_ext.hpp"
#include "library/system.hpp"

namespace tn_impl {
void init_extensions() {
    // Set before filling starts: a call made while filling, or after a
    // failure part-way, returns at once.
    static bool extensions_initiator = false;
    if (extensions_initiator) return;
    extensions_initiator = true;

    member_visitor_tn_ext::init();
    iostream_tn_ext::init();
    charbuff_tn_ext::init();
    istream_tn_ext::init();
    ostream_tn_ext::init();
    system_tn_ext::init();
    time_tn_ext::init();
    fiber_tn_ext::init();
    // The runtime namespace's own members and the context namespace; the
    // asynchronous calls are appended to the runtime namespace after them.
    runtime_tn_ext::init();
    runtime_tn_ext::init_async();
    math_tn_ext::init();
    except_tn_ext::init();
    number_tn_ext::init();
    char_tn_ext::init();
    string_tn_ext::init();
    list_tn_ext::init();
    array_tn_ext::init();
    pair_tn_ext::init();
    hash_set_tn_ext::init();
    hash_map_tn_ext::init();
}
}  // namespace tn_impl

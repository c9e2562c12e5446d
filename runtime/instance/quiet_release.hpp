#pragma once
// While a quiet_release lives, a structure instance that goes away frees its
// members without running "finalize". Collecting what a finished program
// left behind (its statements, tokens, context and the values they hold)
// must run no script code: that program is gone. What goes while it lives
// goes before it ends, so none of it is left to a later, louder release.
#include "value/release.hpp"

namespace tn {
class quiet_release {
public:
    quiet_release() noexcept { ++depth; }
    ~quiet_release() { --depth; }
    quiet_release(quiet_release const&) = delete;
    quiet_release& operator=(quiet_release const&) = delete;

    static bool active() noexcept { return depth > 0; }

private:
    static inline int depth = 0;
    tn_impl::immediate_release mNow;
};
}  // namespace tn

#pragma once

// Marks a type or function whose symbols (type information included) must stay
// visible when the runtime is linked into an extension module that is built
// with hidden visibility, so host and module agree on its identity.
#define TN_API __attribute__((visibility("default")))

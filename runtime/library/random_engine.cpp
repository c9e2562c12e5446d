// The random source, made when the runtime copy is loaded. A device that
// cannot be opened ends the process before any script runs.
#include "library/random_engine.hpp"

namespace qel::random {
engine random_engine("/dev/urandom");
}  // namespace qel::random

#pragma once
// Everything a user of script values needs: the handle, every built-in kind,
// namespaces and scope storage.
#include "value/any.hpp"
#include "value/numeric.hpp"

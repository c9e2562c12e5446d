#pragma once
// Everything a user of script values needs: the handle, every built-in kind,
// namespaces and scope storage.
#include "value/any.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"
#include "value/range.hpp"
#include "value/callable.hpp"
#include "value/type.hpp"
#include "value/handles.hpp"
#include "value/domain.hpp"

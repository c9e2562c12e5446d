#pragma once
// Constants that hold other values: a literal is constant at every depth.
#include <vector>

#include "value/any.hpp"

namespace tn_impl {
// Makes each value constant, and every value it holds at any depth: the
// elements of arrays, lists, pairs and hash sets and the keys and mapped
// values of hash maps. What a value only refers to (a pointer's target, a
// bound method's object) is left alone. The values lose the movable mark, so
// a copy copies them instead of taking them over. A container met twice is
// walked once, also one that holds itself.
void make_deeply_constant(std::vector<any> const& values);
}  // namespace tn_impl

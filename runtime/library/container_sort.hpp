#pragma once
// Sorting of arrays and lists with a script comparator.
#include "value/any.hpp"

namespace tn_impl {
// Sorts the array or list that `container` holds by the comparator, which
// answers true when its first argument comes first. The elements are sorted
// as a snapshot of their handles and written back only when the sort
// finished and the container still holds the same elements in the same
// places: a comparator that fails, or changes the container, leaves every
// element where it was. The sort is stable, and reads nothing outside the
// snapshot whatever the comparator answers.
template <typename Sequence>
void script_sort(any const& container, any const& comparator);
}  // namespace tn_impl

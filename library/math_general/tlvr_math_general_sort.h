// Sorting: index sorts of integer and real keys, a stable sort of positions by
// integer keys, and an in-place sort of blank-padded texts.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tlvr_math_general.h"

namespace tlvr::math_general {

// Keys are read from arr(1..n); indx receives n positions (numbered from 1)
// such that arr(indx(1)) <= arr(indx(2)) <= ... <= arr(indx(n)). Equal keys
// keep no particular order. The keys are never changed.
// Both clear the module error state on entry. " NSTACK too small in SORT" is
// reported when more than 25 subarrays would be pending (indx is then a
// permutation of 1..n that is not fully ordered); an n outside 0..size(arr)
// is refused with indx left empty.
void sort_i(std::span<const int> arr, int n, std::vector<int>& indx);
void sort_r(std::span<const float> arr, int n, std::vector<int>& indx);

inline void sort(std::span<const int> arr, int n, std::vector<int>& indx) { sort_i(arr, n, indx); }
inline void sort(std::span<const float> arr, int n, std::vector<int>& indx) { sort_r(arr, n, indx); }

// q(1..n) := the positions p(1..n) (numbered from 1, into id) reordered so that
// id(q(k)) never decreases; equal keys keep their order in p (stable).
// Clears the module error state; an n outside 0..size(p) or a position
// outside id is refused with q untouched.
void in_sort(std::span<const int> id, int n, std::span<const int> p, std::vector<int>& q);

// Sorts the texts into ascending order in place. Texts compare by character
// codes with the shorter one blank-padded, so trailing blanks never matter.
void sort_strings(std::span<std::string> a);

// Rearranges a about the pivot a(1): afterwards every text of a(1..marker-1)
// is not greater than every text of a(marker..). For two or more texts both
// parts are non-empty; marker is numbered from 1.
void partition(std::span<std::string> a, int& marker);

// Comparison of two texts as blank-padded fields: negative, zero or positive
// as a sorts before, equal to or after b.
int blank_padded_compare(std::string_view a, std::string_view b);

}  // namespace tlvr::math_general

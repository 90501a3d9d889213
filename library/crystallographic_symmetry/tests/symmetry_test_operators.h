// Operators for the space-group tests: an operator or a rotation read from
// its text, and a guard that sets the module's hexagonal-axes flag for one
// test and restores it afterwards.
#pragma once

#include <string_view>

#include "tlvr_crystallographic_symmetry.h"

namespace symmetry_test_operators {

using tlvr::crystallographic_symmetry::Mat3;
using tlvr::crystallographic_symmetry::Seitz_Operator_Type;

inline constexpr Mat3<int> identity_rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The operator of a text such as "-x,y+1/2,-z".
inline Seitz_Operator_Type operator_of(std::string_view text) {
  Seitz_Operator_Type op;
  tlvr::crystallographic_symmetry::read_xsym(text, 1, op.Rotation, op.Translation);
  return op;
}

// The rotation of an operator text.
inline Mat3<int> rotation_of(std::string_view text) {
  Mat3<int> r{};
  tlvr::crystallographic_symmetry::read_xsym(text, 1, r);
  return r;
}

// Chooses the cubic or hexagonal operation tables (Hexa_Axes) while it lives.
struct Axes_Guard {
  bool saved = tlvr::crystallographic_symmetry::Hexa_Axes;
  explicit Axes_Guard(bool hexagonal) { tlvr::crystallographic_symmetry::Hexa_Axes = hexagonal; }
  ~Axes_Guard() { tlvr::crystallographic_symmetry::Hexa_Axes = saved; }
  Axes_Guard(const Axes_Guard&) = delete;
  Axes_Guard& operator=(const Axes_Guard&) = delete;
};

}  // namespace symmetry_test_operators

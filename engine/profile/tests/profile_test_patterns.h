// What the tests of the per-point sums share: the refined quantities of a
// small pattern of our own (phase 1), their numbering, and the derivative
// rows of every point by a per-point routine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_profile.h"

namespace profile_test {

using namespace tlvr::engine;

// A refined quantity: the slots it stands in (profile slots of phase 1, or
// global slots when `global`) and the step of its differences.
struct Refined {
  std::vector<int> slots;
  bool global = false;
  float step = 1e-3f;
};

inline float& slot_value(const Refined& r, int s, int p) {
  return r.global ? Global_Parameters.Global_Value(s, p) : Profile_Parameters.Profile_Value(1, s, p);
}

// Parameter n + 1 for refined[n], codeword multipliers 1.
inline void number(const std::vector<Refined>& refined, int p) {
  Run_Flags.Refined_Parameter_Count = static_cast<int>(refined.size());
  for (std::size_t n = 0; n < refined.size(); ++n)
    for (int s : refined[n].slots) {
      if (refined[n].global) {
        Global_Parameters.Global_Number(s, p) = static_cast<int>(n + 1);
        Global_Parameters.Global_Code(s, p) = 1.0f;
      } else {
        Profile_Parameters.Profile_Number(1, s, p) = static_cast<int>(n + 1);
        Profile_Parameters.Profile_Code(1, s, p) = 1.0f;
      }
    }
}

// DERIV(1..npar) after `point` at every point 1..npts (rows[i][n]), the
// first and last reflection of each point decoded from KR; the normal sums
// flushed at the end.
inline std::vector<std::vector<double>> point_rows(int p, int npts, int npar, void (*point)(int, int, float)) {
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(npts) + 1,
                                        std::vector<double>(static_cast<std::size_t>(npar) + 1, 0.0));
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t K = Pattern_Points.KR(i, p);
    tlvr::at1(Point_Reflections.FIRST, p) = static_cast<int>(K % maxr);
    tlvr::at1(Point_Reflections.LAST, p) = static_cast<int>((K / maxr) % maxr);
    point(i, p, Pattern_Points.TXV(i, p));
    for (int n = 1; n <= npar; ++n) rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(n)] = Parameter_Vector.DERIV(n);
  }
  Flush_Normal_Sums();
  return rows;
}

// The derivative of `profile` (a value per point, index 1..) by the refined
// quantity r at every point: the central difference at r.step, or, with
// `extrapolated`, the differences at r.step and r.step / 2 combined so that
// the error of second order cancels. The values of r's slots are kept.
inline std::vector<double> differences(const Refined& r, int p, const std::function<std::vector<double>()>& profile,
                                       bool extrapolated) {
  std::vector<float> keep;
  for (int s : r.slots) keep.push_back(slot_value(r, s, p));
  const auto shifted = [&](float delta) {
    for (int s : r.slots) slot_value(r, s, p) += delta;
    std::vector<double> y = profile();
    for (std::size_t q = 0; q < r.slots.size(); ++q) slot_value(r, r.slots[q], p) = keep[q];
    return y;
  };
  const std::vector<double> up = shifted(r.step), down = shifted(-r.step);
  std::vector<double> d(up.size(), 0.0);
  for (std::size_t i = 0; i < up.size(); ++i) d[i] = (up[i] - down[i]) / (2.0 * r.step);
  if (!extrapolated) return d;
  const std::vector<double> up2 = shifted(0.5f * r.step), down2 = shifted(-0.5f * r.step);
  for (std::size_t i = 0; i < up.size(); ++i) d[i] = (4.0 * (up2[i] - down2[i]) / r.step - d[i]) / 3.0;
  return d;
}

// Reflections 1..count of pattern p placed by `window` against the full
// per-reflection routine `full` from the same parameters: the same position
// and widths to the last bit (REFS columns 1, 2, 4, 5 and 6, HALFG, HALFL,
// GAM), though the records held those of another model before, and the
// derivative store left as it was.
inline void expect_window_as_full(int p, int count, Reflection_Routine full, Reflection_Window_Routine window,
                                  const std::string& what) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const auto placed = [&](int j) {
    std::vector<float> q;
    for (int c : {1, 2, 4, 5, 6}) q.push_back(R.REFS(j, c, p));
    for (float v : {R.HALFG(j, p), R.HALFL(j, p), R.GAM(j, p)}) q.push_back(v);
    return q;
  };
  const auto full_pass = [&] {
    int ng = 0, nl = 0;
    for (int j = 1; j <= count; ++j) full(j, p, ng, nl);
  };
  full_pass();
  std::vector<std::vector<float>> expected;
  for (int j = 1; j <= count; ++j) expected.push_back(placed(j));
  // Another model in the records: every profile slot of phase 1 from 3 on
  // (widths, metric, shapes, exponentials) moved.
  std::vector<float> kept;
  for (int s = 3; s <= 60; ++s) {
    float& v = Profile_Parameters.Profile_Value(1, s, p);
    kept.push_back(v);
    v = 1.05f * v + 0.001f;
  }
  full_pass();
  for (int s = 3; s <= 60; ++s) Profile_Parameters.Profile_Value(1, s, p) = kept[static_cast<std::size_t>(s - 3)];
  std::fill(Parameter_Vector.DERIV.elements().begin(), Parameter_Vector.DERIV.elements().end(), 7.0f);
  Place_Reflections(p, window);
  for (int j = 1; j <= count; ++j)
    EXPECT_EQ(placed(j), expected[static_cast<std::size_t>(j - 1)]) << what << " reflection " << j;
  EXPECT_TRUE(std::all_of(Parameter_Vector.DERIV.elements().begin(), Parameter_Vector.DERIV.elements().end(),
                          [](float d) { return d == 7.0f; }))
      << what << ": the window wrote the derivative store";
}

}  // namespace profile_test

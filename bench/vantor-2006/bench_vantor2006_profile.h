// The records of a large profile file for the plotting benchmarks: the
// points from 5 degrees by a step on a background of 100 with a peak of 900
// every 2 degrees and the calculated curve close to them, and reflections
// of two phases spread from 5 degrees over a span.
#pragma once

#include <cmath>
#include <cstddef>

#include "profile_record.h"

namespace vantor2006_bench {

inline void peaked_profile(vantor2006::Powder_Pattern_Type& p, vantor2006::Profile_Type& r, int points, float step,
                           int reflections, float span) {
  p.npoints = points;
  p.x.resize(static_cast<std::size_t>(points));
  p.y.resize(static_cast<std::size_t>(points));
  p.calc.resize(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const auto x = 5.0f + step * static_cast<float>(i);
    p.x[static_cast<std::size_t>(i)] = x;
    const float peak = 900.0f * std::exp(-std::pow(std::fmod(x, 2.0f) - 1.0f, 2.0f) / 0.002f);
    p.y[static_cast<std::size_t>(i)] = 100.0f + peak;
    p.calc[static_cast<std::size_t>(i)] = 105.0f + 0.98f * peak;
  }
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_min = 100.0f;
  p.y_max = 1000.0f;
  p.scattering_variable = "2theta";
  r.kind = "PRF";
  r.nphases = 2;
  r.nref = reflections;
  r.refl_pos.emplace(static_cast<std::size_t>(reflections));
  r.refl_phase.emplace(static_cast<std::size_t>(reflections));
  for (int k = 0; k < reflections; ++k) {
    (*r.refl_pos)[static_cast<std::size_t>(k)] = 5.0f + span * static_cast<float>(k) / static_cast<float>(reflections);
    (*r.refl_phase)[static_cast<std::size_t>(k)] = 1 + k % 2;
  }
}

}  // namespace vantor2006_bench

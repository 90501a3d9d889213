// An XYSigma pattern of values that fixed columns of F14.5 cannot hold or
// give back -- count sums of 1e8 and more (beyond the field), deviations with
// digits below its five decimals -- and one point they hold, for the tests
// of every program that reads the files the library's XYSigma writer makes
// (the summed numors): each must read every value as written.
#pragma once

#include <cstddef>
#include <vector>

#include "tlvr_powder_patterns.h"

namespace xysigma_wide_values {

struct Point {
  float x, y, deviation;
};

// The points; the last is one F14.5 holds (482.75 +- 2.5 at 13 degrees).
// Every deviation lies above 0.0032: a reader takes a smaller one (its
// square below 1e-5) as no deviation given.
inline const std::vector<Point>& points() {
  static const std::vector<Point> list = {
      {10.0f, 1.0e8f, 1.0e4f},           {10.05f, 99999999.0f, 9999.99995f}, {10.1f, 1.0e12f, 1.0e6f},
      {10.15f, 1.2345678e12f, 1111111.1f}, {10.2f, 1.5e9f, 38729.8f},        {10.25f, 123.456789f, 0.0123456789f},
      {10.3f, 5.5f, 0.00456789f},        {12.3456789f, 482.75f, 21.954498f}, {13.0f, 482.75f, 2.5f},
  };
  return list;
}

// A 2theta pattern of the points, its variances the squares of their
// deviations, its monitor beyond the header's field.
inline tlvr::powder_patterns::Powder_Pattern_Type pattern(const std::vector<Point>& list = points()) {
  tlvr::powder_patterns::Powder_Pattern_Type p;
  tlvr::powder_patterns::New_Powder_Pattern(p, static_cast<int>(list.size()));
  p.title = "Summed numors";
  p.scattering_variable = "2theta";
  p.monitor = 1.5e12f;
  for (std::size_t k = 0; k < list.size(); ++k) {
    p.x[k] = list[k].x;
    p.y[k] = list[k].y;
    p.sigma[k] = static_cast<double>(list[k].deviation) * list[k].deviation;
  }
  return p;
}

}  // namespace xysigma_wide_values

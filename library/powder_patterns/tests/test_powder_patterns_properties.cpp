// The XYSigma writer over its whole input space: any pattern of values from
// 1e-30 to 1e30 in magnitude, values far too wide for its 14 columns among
// them, reads back through the module's reader as the same floats; a
// pattern holding a value that is no finite number is refused and nothing
// is written, an earlier file of the name kept.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "property_values.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

class PatternProperties : public powder_patterns_test::Pattern_Files {};

// A pattern of n points: x increasing from 10^-3 to 10^2 by steps that
// grow with x (into the 10^26 over a long pattern), intensities of either
// sign and variances over every magnitude.
Powder_Pattern_Type any_pattern(int n) {
  Powder_Pattern_Type p;
  New_Powder_Pattern(p, n);
  p.npoints = n;
  const std::vector<float> x = property_values::increasing_x(n);
  for (std::size_t k = 0; k < x.size(); ++k) {
    p.x[k] = x[k];
    p.y[k] = property_values::any_signed_magnitude();
    p.sigma[k] = property_values::any_magnitude();
  }
  p.x_min = p.x.front();
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  p.title = "written";
  return p;
}

// The variances the reader keeps of the deviations written (the square
// roots of the variances, in single precision): their squares in double
// precision, every one however small or large.
std::vector<double> variances_read_back(const Powder_Pattern_Type& p) {
  std::vector<double> out;
  for (int i = 0; i < p.npoints; ++i) {
    const double s = std::sqrt(p.sigma[static_cast<std::size_t>(i)]);
    out.push_back(s * s);
  }
  return out;
}

}  // namespace

RC_GTEST_FIXTURE_PROP(PatternProperties, XYSigmaFilesReadBackAsTheFloatsWritten, ()) {
  // At most 80 points: x grows by up to twice a point.
  const Powder_Pattern_Type written = any_pattern(*rc::gen::inRange(1, 80));
  const std::string file = path("written.xys");
  Save_Pattern_XYSigma(file, written);
  RC_ASSERT(!Err_Patterns);
  Powder_Pattern_Type read;
  Load_Powder_Pattern(file, read, "XYSIGMA");
  if (Err_Patterns) RC_FAIL(Err_Patterns_Message);
  RC_ASSERT(read.npoints == written.npoints);
  const std::vector<double> variances = variances_read_back(written);
  for (std::size_t k = 0; k < static_cast<std::size_t>(written.npoints); ++k) {
    RC_ASSERT(read.x[k] == written.x[k]);
    RC_ASSERT(read.y[k] == written.y[k]);
    RC_ASSERT(read.sigma[k] == variances[k]);
  }
}

RC_GTEST_FIXTURE_PROP(PatternProperties, AValueThatIsNoFiniteNumberIsNeverWritten, ()) {
  Powder_Pattern_Type p = any_pattern(*rc::gen::inRange(1, 80));
  const auto k = static_cast<std::size_t>(*rc::gen::inRange(0, p.npoints));
  const float bad = *rc::gen::element(std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity());
  switch (*rc::gen::inRange(0, 3)) {
    case 0: p.x[k] = bad; break;
    case 1: p.y[k] = bad; break;
    default: p.sigma[k] = bad == -std::numeric_limits<float>::infinity() ? -1.0f : bad; break;
  }
  const std::string file = write_file("kept.xys", "an earlier file\n");
  Save_Pattern_XYSigma(file, p);
  RC_ASSERT(Err_Patterns);
  RC_ASSERT(Err_Patterns_Message.find("Point " + std::to_string(k + 1) + " ") != std::string::npos);
  RC_ASSERT(file_text(file) == "an earlier file\n");
}

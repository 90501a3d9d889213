// The correlations of the refined parameters and the list of their final
// values in the listing.
#include <algorithm>  // clamp, max, min
#include <cmath>      // abs, round, sqrt, isfinite
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"  // Rigid_Body_Angle_Parameter
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// The refined parameters the tables hold: the count, at most the parameters
// the arrays were made for.
int refined_count() {
  const Parameter_Vector_Type& P = Parameter_Vector;
  int n = Run_Flags.Refined_Parameter_Count;
  if (!P.NAMPAR.allocated() || !P.RJAC.allocated() || !P.VX.allocated()) return 0;
  n = std::min({n, P.NAMPAR.upper(0), P.RJAC.upper(0), P.RJAC.upper(1), P.VX.upper(0)});
  return std::max(n, 0);
}

std::string name_of(int i) { return text::pad_to(Parameter_Vector.NAMPAR(i), parameter_name_width); }

// The correlation of parameters i and j in percent, to the nearest integer
// (halves away from zero); 0 when either variance is 0 or not a number.
int correlation_percent(int i, int j) {
  const Engine_Array<float, 2>& C = Parameter_Vector.RJAC;
  const double p = static_cast<double>(C(j, j)) * C(i, i);
  const double root = std::sqrt(std::abs(p));
  if (!(root > 0.0) || !std::isfinite(root)) return 0;
  const double k = 100.0 * C(i, j) * (p < 0.0 ? -1.0 : 1.0) / root;
  if (!std::isfinite(k)) return 0;
  return static_cast<int>(std::round(std::clamp(k, -1.0e6, 1.0e6)));
}

}  // namespace

void List_Correlations() {
  const int n = refined_count();
  if (n < 2 || Run_Flags.Mat == 0) return;
  const Parameter_Vector_Type& P = Parameter_Vector;
  constexpr int out = listing_file_unit;
  if (Run_Flags.Mat == 3) {
    fio::write_formatted(out, "(/,A,/)", " ==> Inverse of the LSQ matrix and final list of shifts:");
    std::vector<int> columns;
    for (int i = 1; i <= n; ++i) columns.push_back(i);
    fio::write_formatted(out, "(4X,50I11)", columns);
    // A whole row on one line, for any number of parameters.
    const std::string row_format = "(i4," + std::to_string(n) + "g11.3,g14.3)";
    std::vector<float> row(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) row[static_cast<std::size_t>(j - 1)] = P.RJAC(i, j);
      fio::write_formatted(out, row_format, i, row, P.VX(i));
    }
  }
  // Strong correlations either way: a pair near -100 % is as much a warning
  // as one near +100 %.
  fio::write_formatted(out, "(/,/,A)", " => Parameters with Correlation greater that 50% ==>");
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const int k = correlation_percent(i, j);
      if (std::abs(k) <= 50) continue;
      fio::write_formatted(out, "(A,A,A,A,I4,A)", " -> Correlation of parameter: ", name_of(i), "      with: ",
                           name_of(j) + "  -> ", k, "%");
    }
}

void List_Refined_Parameters() {
  constexpr int out = listing_file_unit;
  const bool annealing = Run_Flags.Cry == 3;
  const std::string rule(annealing ? 87 : 65, '-');
  fio::write_formatted(out, "(/,5X,A)", rule);
  fio::write_formatted(out, "(5X,A)",
                       annealing ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
                                 : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  fio::write_formatted(out, "(5X,A,/)", rule);
  const Parameter_Vector_Type& P = Parameter_Vector;
  int n = std::max(Run_Flags.Refined_Parameter_Count, 0);
  if (!P.NAMPAR.allocated() || !P.VALX.allocated() || !P.SVALX.allocated()) n = 0;
  else n = std::min({n, P.NAMPAR.upper(0), P.VALX.upper(0), P.SVALX.upper(0)});
  // A rigid-body angle, which the run holds in radians, in degrees, as the
  // control file gives it, and said so.
  constexpr double degrees_per_radian = 57.29577951308232;
  for (int i = 1; i <= n; ++i) {
    const bool angle = Rigid_Body_Angle_Parameter(i);
    const double unit = angle ? degrees_per_radian : 1.0;
    fio::write_formatted(out, "(5X,A,I4,A,A,E18.8,A,E18.8,A)", " ->  Parameter number ", i, " : ", name_of(i),
                         static_cast<float>(P.VALX(i) * unit), "( +/-", static_cast<float>(P.SVALX(i) * unit),
                         angle ? " ) degrees" : " )");
  }
}

}  // namespace tlvr::engine

// The limits of selected parameters in the listing, the conversion of limits
// on the direct cell into limits on the reciprocal-metric elements that the
// refinement varies, and the settings of the Monte Carlo and simulated
// annealing searches.
#include <algorithm>  // min, max
#include <array>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;
using detail::to_listing;

namespace {

constexpr int first_cell_slot = 6;  // a, b, c, alpha, beta, gamma in slots 6..11
constexpr int cell_slots = 6;

// The limit lines that can be looked at: Nre of them, inside the tables.
int limit_lines() {
  const Parameter_Vector_Type& pv = Parameter_Vector;
  return std::clamp(Run_Flags.Nre, 0, pv.ILI.allocated() ? pv.ILI.extent(0) : 0);
}

// The parameter of limit line k when the limit tables hold it, else 0.
int limited_parameter(int k) {
  const Parameter_Vector_Type& pv = Parameter_Vector;
  const int n = pv.ILI(k);
  return n >= 1 && pv.VLIM1.allocated() && n <= pv.VLIM1.extent(0) ? n : 0;
}

int patterns_with_cells() { return std::min(Dimension_Limits.NPATT, Profile_Parameters.Patterns()); }
int phases() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }

// The cell slot (0..5) of phase ph in pattern p whose parameter is limited by
// line k: the first one, when tied slots share the parameter; -1 for none.
int first_cell_match(int k, int ph, int p) {
  const int n = limited_parameter(k);
  if (n == 0) return -1;
  for (int j = 0; j < cell_slots; ++j)
    if (Profile_Parameters.Profile_Number(ph, first_cell_slot + j, p) == n) return j;
  return -1;
}

// The internal parameter of cell slot j (a, b, c, alpha, beta, gamma) taken
// from a reciprocal metric tensor: the diagonal for the lengths, twice the
// off-diagonal element between the other two axes for an angle.
float internal_cell_parameter(const cm::Mat3<float>& gr, int j) {
  switch (j) {
    case 0: return gr[0][0];
    case 1: return gr[1][1];
    case 2: return gr[2][2];
    case 3: return 2.0f * gr[1][2];
    case 4: return 2.0f * gr[0][2];
    default: return 2.0f * gr[0][1];
  }
}

cm::Mat3<float> reciprocal_metric(const std::array<float, 6>& cell) {
  cm::Cell_Type c;
  cm::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c, "A");
  return c.GR;
}

}  // namespace

bool Convert_Cell_Limits() {
  Parameter_Vector_Type& pv = Parameter_Vector;
  const int lines = limit_lines();
  // The direct limits of every line as read: a line met again in a later
  // pattern or phase is converted from them, never from internal limits.
  std::vector<std::array<float, 2>> direct(static_cast<std::size_t>(lines));
  for (int k = 1; k <= lines; ++k)
    if (const int n = limited_parameter(k)) at1(direct, k) = {pv.VLIM1(n), pv.VLIM2(n)};
  std::vector<char> converted(static_cast<std::size_t>(lines), 0);
  bool any = false;
  for (int p = 1; p <= patterns_with_cells(); ++p) {
    if (Pattern_Slot(p).Pattern_Refined == 0) continue;
    for (int ph = 1; ph <= phases(); ++ph) {
      std::array<float, 6> lower{}, upper{};
      for (int j = 0; j < cell_slots; ++j)
        lower[static_cast<std::size_t>(j)] = upper[static_cast<std::size_t>(j)] =
            Profile_Parameters.Phase_Pattern_Cell(ph, j + 1, p);
      bool matched = false;
      for (int k = 1; k <= lines; ++k) {
        const int n = limited_parameter(k);
        if (n == 0) continue;
        for (int j = 0; j < cell_slots; ++j) {
          if (Profile_Parameters.Profile_Number(ph, first_cell_slot + j, p) != n) continue;
          lower[static_cast<std::size_t>(j)] = at1(direct, k)[0];
          upper[static_cast<std::size_t>(j)] = at1(direct, k)[1];
          matched = true;
        }
      }
      if (!matched) continue;
      any = true;
      const cm::Mat3<float> from_lower = reciprocal_metric(lower);
      const cm::Mat3<float> from_upper = reciprocal_metric(upper);
      for (int k = 1; k <= lines; ++k) {
        const int j = first_cell_match(k, ph, p);
        if (j < 0 || at1(converted, k)) continue;
        const float a = internal_cell_parameter(from_upper, j);
        const float b = internal_cell_parameter(from_lower, j);
        const int n = limited_parameter(k);
        pv.VLIM1(n) = std::min(a, b);
        pv.VLIM2(n) = std::max(a, b);
        at1(converted, k) = 1;
      }
      Phase_Cell_Bounds_Type& bounds = at1(Phase_Cell_Bounds, ph);
      bounds.Prepared = true;
      bounds.Low = lower;
      bounds.High = upper;
    }
  }
  return any;
}

void Echo_Parameter_Limits() {
  const Parameter_Vector_Type& pv = Parameter_Vector;
  const int lines = limit_lines();
  to_listing("");
  to_listing(" => The following parameter limits have been read:");
  to_listing("");
  for (int k = 1; k <= lines; ++k) {
    const int n = limited_parameter(k);
    const float low = n != 0 ? pv.VLIM1(n) : 0.0f;
    const float high = n != 0 ? pv.VLIM2(n) : 0.0f;
    to_listing(fio::fmt_apart("(A,I4,A,2F10.4,A,F10.4,I5)", "  -> Parameter no.: ", pv.ILI(k), " Limits: ", low, high,
                              " Step for SA & BoundaryCond: ", pv.DVX(k), pv.JPOUT(k)));
  }
  if (!Convert_Cell_Limits()) return;
  for (int p = 1; p <= patterns_with_cells(); ++p)
    for (int ph = 1; ph <= phases(); ++ph)
      for (int k = 1; k <= lines; ++k) {
        if (first_cell_match(k, ph, p) < 0) continue;
        const int n = limited_parameter(k);
        to_listing(fio::fmt_apart("(A,I4,A,2F12.5)", "  -> Modified internal limit for cell parameter no.: ", n,
                                  " Limits: ", pv.VLIM1(n), pv.VLIM2(n)));
      }
}

void Echo_Global_Search_Settings() {
  const Search_Control_Type& s = Search_Control;
  if (Run_Flags.Cry == 2) {
    to_listing("");
    to_listing(fio::fmt_apart("(A,I7,A,I4,A)", "  => A number of ", s.Nconfg,
                              " random configurations will be tested on ", s.Num_Ref, " observations"));
    to_listing(fio::fmt_apart("(A,I3,A)", "     The best ", s.Nsolu, " solutions will be printed"));
    if (s.Nscalef != 0) to_listing("     The scale factor will be calculated automatically");
    return;
  }
  if (Run_Flags.Cry != 3) return;
  to_listing("");
  to_listing("  => SIMULATED ANNELING PARAMETERS    ");
  to_listing("");
  to_listing(fio::fmt_apart("(A,F9.5)", "  => The Initial temperature for SA is    :", s.T_ini));
  to_listing(fio::fmt_apart("(A,F9.3)", "  => The annealing parameter        is    :", s.Anneal));
  to_listing(fio::fmt_apart("(A,F9.5)", "  => The minimun accepted conf.(%)  is    :", s.Accept));
  to_listing(fio::fmt_apart("(A,I9)", "  => The maximum number of temperatures is:", s.NumTemps));
  to_listing(s.InitConf == 0 ? "  => The initial configuration is selected at random"
                             : "  => The initial configuration is read from PCR file");
  to_listing(fio::fmt_apart("(A,I7,A,I4,A)", "  => A number of ", s.Nconfg, " cycles/temperature will be performed on ",
                            s.Num_Ref, " observations"));
  to_listing(fio::fmt_apart("(A,I7,A)", "  => A number of ", s.NumThCyc,
                            " thermalization cycles will be performed before taking averages"));
  to_listing(fio::fmt_apart("(A,I3,A)", "     The best ", s.Nsolu, " solutions will be printed"));
  if (s.ISwap != 0) to_listing("  => Swaping of coordinates are allowed in this SAn run");
  const int switching = std::clamp(s.Var_Real_Imag, 0, static_cast<int>(s.Switch_Coefficients.size()));
  if (switching > 0) {
    to_listing(
        fio::fmt_apart("(A,I8)", " => Coefficients allowed to switch Real/Imaginary:", s.Switch_Coefficients[0]));
    for (int i = 1; i < switching; i += 2) {
      const int last = std::min(i + 2, switching);
      const std::vector<int> pair(s.Switch_Coefficients.begin() + i, s.Switch_Coefficients.begin() + last);
      to_listing(fio::fmt_apart("(2I8)", pair));
    }
  }
  to_listing(s.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                            : "     The scale factor is fixed (or in the parameter set)");
  to_listing(s.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                           : "     The steps in parameter space are fixed by user");
}

}  // namespace tlvr::engine

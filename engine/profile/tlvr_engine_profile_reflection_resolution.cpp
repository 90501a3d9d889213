// The instrumental resolution of one reflection entry: the Gaussian and
// Lorentzian terms of a constant-wavelength or energy-dispersive entry from
// the analytic form of the pattern's resolution kind or from its table, with
// the asymmetry; the sigma, gamma, alpha, beta and shift of a time-of-flight
// entry from the pattern's d-spacing tables.
#include <algorithm>  // min
#include <cmath>      // sqrt
#include <optional>
#include <span>
#include <string>

#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_peak_shapes.h"  // Voigt_Fwhm_From_Breadth
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

// The engine's guard of a negative square of a width.
constexpr float smallest_width_square = 1.0e-10f;

// The interval of the table's abscissa that holds a: rows i and i + 1 with
// the weight of row i + 1, the first or last row alone outside the table;
// nothing for an empty table or an abscissa that does not increase there.
struct Interval {
  int i = 1;
  float w = 0.0f;
};
std::optional<Interval> find_interval(int p, float a) {
  const Resolution_Table_Type& r = Resolution_Table;
  const int n = std::min(at1(r.IRF_NPTS, p), Max_Resolution_Rows);
  if (n < 1) return std::nullopt;
  // The pattern's abscissa, rows 1 to n, searched from its first row.
  const std::span<const float> x = r.IRF_X.slice(p).first(static_cast<std::size_t>(n));
  if (a < x.front()) return Interval{1, 0.0f};
  if (a >= x.back()) return Interval{n, 0.0f};
  for (std::size_t i = 0; i + 1 < x.size(); ++i)
    if (x[i] <= a && a < x[i + 1]) return Interval{static_cast<int>(i) + 1, (a - x[i]) / (x[i + 1] - x[i])};
  return std::nullopt;
}

float value_at(const Resolution_Table_Type::Table& column, int p, const Interval& at) {
  const float v0 = column(at.i, p);
  return at.w == 0.0f ? v0 : v0 + (column(at.i + 1, p) - v0) * at.w;
}

void copy_asymmetry(int p, int entry) {
  const Resolution_Table_Type& r = Resolution_Table;
  if (!at1(r.IRF_Asym, p)) return;
  Reflection_Arrays.SL_I(entry, p) = r.IRF_SL(1, p);
  Reflection_Arrays.DL_I(entry, p) = r.IRF_DL(1, p);
}

}  // namespace

void Set_Reflection_Resolution(int p, int k, int entry, float s, float t2, float t1, float cs) {
  Resolution_Table_Type& r = Resolution_Table;
  Reflection_Arrays_Type& a = Reflection_Arrays;
  const int res = Pattern_Slot(p).Res;
  if (res == 4 || res == 8) {
    const std::optional<Interval> at = find_interval(p, s);
    if (!at) return;
    const float hg = value_at(r.IRF_SIG, p, *at);
    a.GGI(entry, p) = hg * hg;
    a.CCI(entry, p) = value_at(r.IRF_GAM, p, *at);
    if (res == 8) {
      a.SL_I(entry, p) = value_at(r.IRF_SL, p, *at);
      a.DL_I(entry, p) = value_at(r.IRF_DL, p, *at);
    }
    return;
  }
  if (res != 1 && res != 2 && res != 3 && res != -1) return;
  const float U = r.U_inst(k, p), V = r.V_inst(k, p), W = r.W_inst(k, p);
  const float X = r.X_inst(k, p), Y = r.Y_inst(k, p), Z = r.Z_inst(k, p);
  switch (res) {
    case 1:
      a.GGI(entry, p) = U * t2 + V * t1 + W;
      a.CCI(entry, p) = X * t1 + Y / cs + Z;
      break;
    case 2:
      a.GGI(entry, p) = U * t2 + V * t1 + W;
      a.CCI(entry, p) = X * s * s + Y * s + Z;
      break;
    case 3:
      a.GGI(entry, p) = U * s * s + V * s + W;
      a.CCI(entry, p) = X * s * s + Y * s + Z;
      break;
    default: {
      float h2 = U * t2 + V * t1 + W;
      if (h2 < 0.0f) {
        h2 = smallest_width_square;
        if (!at1(r.Negative_Width_Warned, p)) {
          Hold_Message();  // on a thread of a pass, said from the program's thread
          at1(r.Negative_Width_Warned, p) = true;
          Write_Screen_Line("**** WARNING: the instrumental FWHM^2 (U*tan^2+V*tan+W) is negative for pattern# " +
                            fortran_io::fmt("(I3)", p) + ", 1.0E-10 is used");
        }
      }
      float hg = 0.0f, hl = 0.0f;
      Voigt_Fwhm_From_Breadth(std::sqrt(h2), X + Y * s, hg, hl);
      a.GGI(entry, p) = hg * hg;
      a.CCI(entry, p) = hl;
    }
  }
  copy_asymmetry(p, entry);
}

void Interpolate_Resolution_Table(int p, int entry, float d) {
  const Resolution_Table_Type& r = Resolution_Table;
  Reflection_Arrays_Type& a = Reflection_Arrays;
  const std::optional<Interval> at = find_interval(p, d);
  if (!at) return;
  if (at1(r.IRF_SigGam_Table, p)) {
    a.GGI(entry, p) = value_at(r.IRF_SIG, p, *at);
    a.CCI(entry, p) = value_at(r.IRF_GAM, p, *at);
  }
  if (at1(r.IRF_AlfBet_Table, p)) {
    a.ALFI(entry, p) = value_at(r.IRF_ALF, p, *at);
    a.BETI(entry, p) = value_at(r.IRF_BET, p, *at);
  }
  if (at1(r.IRF_Shift_Table, p)) a.SL_I(entry, p) = value_at(r.IRF_SHF, p, *at);
}

}  // namespace tlvr::engine

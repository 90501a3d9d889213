// The initial background of every powder pattern, by the kind its signed
// Nba names: the analytic models in the form the refinement cycle uses, the
// background file, the points joined by lines or by a natural spline; the
// additional background profiles read before and added after.
#include <algorithm>  // min
#include <span>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

bool has_profiles(int n) { return Uses_Background_Profiles(n); }

// The first `count` background points of pattern n.
void background_points(int n, int count, std::vector<float>& p, std::vector<float>& h) {
  p.clear();
  h.clear();
  for (int k = 1; k <= count; ++k) {
    p.push_back(Background_Points.Background_Position(k, n));
    h.push_back(Global_Parameters.Global_Value(Background_Slot_Offset + k, n));
  }
}

void fill_background(int n) {
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  const Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  const int npts = m.NPTS;
  if (npts <= 0) return;
  const std::span<const float> x = Pattern_Points.TXV.slice(n).subspan(0, static_cast<std::size_t>(npts));
  const std::span<float> bk = Pattern_Points.BK.slice(n).subspan(0, static_cast<std::size_t>(npts));
  const int nba = pattern.Nba * (pattern.Nba_Sign < 0 ? -1 : 1);
  const bool equal = m.Constant_Step == 1;
  std::vector<float> p, h;
  if (nba == 0 || nba == -1 || nba == -3 || nba == -4 || nba == -5) {
    for (std::size_t i = 0; i < x.size(); ++i) bk[i] = Background_Model_Value(n, x[i]);
  } else if (nba == 1 || nba == -2) {
    Read_Background_File(n);
  } else if (nba >= 2) {
    background_points(n, std::min(nba, Max_Background_Points), p, h);
    Interpolate_Background_Points(p, h, x, equal, pattern.Step, bk);
    if (npts >= 2) bk[static_cast<std::size_t>(npts - 1)] = bk[static_cast<std::size_t>(npts - 2)];
  } else {
    background_points(n, std::min(-nba, Max_Background_Points), p, h);
    Spline_Background_Points(p, h, x, equal, pattern.Step, bk);
  }
  if (has_profiles(n)) Add_Background_Profiles(n);
}

}  // namespace

void Set_Initial_Background() {
  const int npatt = Dimension_Limits.NPATT;
  for (int n = 1; n <= npatt; ++n)
    if (!Pattern_Slot(n).Int && has_profiles(n)) Read_Background_Profiles(n);
  for (int n = 1; n <= npatt; ++n)
    if (!Pattern_Slot(n).Int) fill_background(n);
}

}  // namespace tlvr::engine

// The background of each cycle: for every powder pattern whose background is
// analytic or a list of points, BK from the coefficients current at the start
// of the cycle, the additional background profiles added, and out-of-range
// values cleared in a refinement against observed data.
#include <algorithm>  // min
#include <cstdlib>    // abs
#include <span>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"

namespace tlvr::engine {

bool Analytic_Background(int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  if (Background_By_Points(pattern)) return true;
  const int code = s.Nba * (s.Nba_Sign < 0 ? -1 : 1);
  return code == 0 || code == -1 || code == -3 || code == -4 || code == -5;
}

void Evaluate_Cycle_Background(int pattern) {
  if (!Analytic_Background(pattern)) return;
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  const Measured_Pattern_Type& m = at1(Measured_Patterns, pattern);
  const int npts = std::min(m.NPTS, Pattern_Points.BK.extent(0));
  if (npts < 1) return;
  const std::span<const float> x = Pattern_Points.TXV.slice(pattern).subspan(0, static_cast<std::size_t>(npts));
  const std::span<float> bk = Pattern_Points.BK.slice(pattern).subspan(0, static_cast<std::size_t>(npts));
  if (Background_By_Points(pattern)) {
    // The heights are copied, so a point appended at the end of the range
    // never reaches the coefficient table (whose entries after the last
    // background point hold the scales of the additional profiles).
    const int count = std::min(s.Nba, Max_Background_Points);
    std::vector<float> positions, heights;
    for (int k = 1; k <= count; ++k) {
      positions.push_back(Background_Points.Background_Position(k, pattern));
      heights.push_back(Global_Parameters.Global_Value(Background_Slot_Offset + k, pattern));
    }
    Interpolate_Background_Points(std::move(positions), std::move(heights), x, m.Constant_Step == 1, s.Step, bk);
  } else {
    // Each point on its own, over the run's threads.
    constexpr std::size_t block = 1024;
    const int blocks = static_cast<int>((bk.size() + block - 1) / block);
    Run_Blocks(
        blocks, std::max(blocks, 1),
        [&](int b, int) {
          const std::size_t end = std::min(bk.size(), (static_cast<std::size_t>(b) + 1) * block);
          for (std::size_t i = static_cast<std::size_t>(b) * block; i < end; ++i)
            bk[i] = Background_Model_Value(pattern, x[i]);
        },
        [](int, int) {});
  }
  Add_Background_Profiles(pattern);
  if (std::abs(s.Job) < 2)
    for (float& b : bk)
      if (b < 0.0f || b > m.Ymax) b = 0.0f;
}

}  // namespace tlvr::engine

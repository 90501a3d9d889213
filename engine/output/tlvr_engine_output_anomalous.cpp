// The simulated anomalous-difference files of a pattern measured with
// resonant scattering against its reference: the calculated profile rebuilt
// with the reference's structure factors, its counting noise simulated, the
// observed and calculated differences in the block layout of the profile
// file and four curves in a graphics file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_random_generators.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

// Compares pattern a with a reference pattern t and writes the differences as a profile file and a
// graphics file. Reflections are paired by code; the profile of a is then summed point by point
// with its own scale, multiplicity column and corrections but the partner's structure factor, and
// a reflection without a partner adds nothing. Poisson noise is drawn on this profile plus
// background in raw counts, and only afterwards is everything scaled to a net observed maximum of
// 100. The refusals come before a file is opened, and the profile file is written before the
// calculated difference is shifted for the graphics.
void Profile_From_Reference(int a, int t, std::span<const int> partner, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int npts = std::min(detail::Points_Of(a), static_cast<int>(out.size()));
  for (int i = 1; i <= npts; ++i) {
    const pf::Reflection_Range range = pf::Point_Reflection_Range(a, i);
    if (range.first == 0 || range.last == 0) continue;
    const float x = Pattern_Points.TXV(i, a);
    double sum = 0.0;
    for (int j = range.first; j <= range.last; ++j) {
      const std::size_t jr = static_cast<std::size_t>(j - 1);
      const int jt = jr < partner.size() ? partner[jr] : 0;
      if (jt == 0) continue;
      const Point_Peak peak = Reflection_Peak_At(a, j, x);
      if (peak.Phase == 0) continue;
      const float scale = Profile_Parameters.Profile_Value(peak.Phase, 1, a);
      sum += static_cast<double>(scale) * R.REFS(j, 3, a) * R.CORR(j, a) * R.FF(jt, t) * peak.Value;
    }
    out[static_cast<std::size_t>(i - 1)] = static_cast<float>(sum);
  }
}

namespace {

// The partner of each of the first na reflections of a: the reflection of
// t with the same code (phase, wavelength and indices), anywhere in t's
// first nt reflections; 0 for none.
std::vector<int> partners(int a, int t, int na, int nt) {
  std::map<int, int> of_t;
  // Running downwards lets the lowest number win: if reflections 3 and 7 share a code, 7 is stored
  // first and then overwritten by 3.
  for (int j = nt; j >= 1; --j) of_t[Reflection_Arrays.IREFS(j, t)] = j;  // the first of equal codes
  // Sized by the whole reflection table, so entries past na stay 0 and count as having no partner.
  std::vector<int> partner(static_cast<std::size_t>(std::max(Reflection_Arrays.IREFS.extent(0), 0)), 0);
  for (int j = 1; j <= na && j <= static_cast<int>(partner.size()); ++j) {
    const auto found = of_t.find(Reflection_Arrays.IREFS(j, a));
    if (found != of_t.end()) partner[static_cast<std::size_t>(j - 1)] = found->second;
  }
  return partner;
}

int listed_reflections(int n) {
  // An unallocated table counts as no rows, so extent is not asked of it and the result is at most
  // 0.
  const int rows = Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0;
  return std::min(detail::Pattern_Reflections(n), rows);
}

int listed_vectors() {
  int total = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph)
    if (!detail::Phase_Excluded(ph)) total += at1(Phase_Flags, ph).Nvk;
  return total;
}

std::string title_without_comm() {
  std::string_view title = Pcr_Title;
  // The prefix is matched in capitals and at the very start only; a title without it is just
  // trimmed.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  return std::string(text::trimmed(title));
}

}  // namespace

void Write_Anomalous_Difference(int a, int t, int points) {
  const std::string base = Pgf_File_Base(a, t);
  // Reports why nothing is written. It returns void, so "return refuse(...)" reports and leaves in
  // one statement.
  const auto refuse = [&](const std::string& why) {
    Write_Screen_Line(" => Anomalous simulated difference of patterns " + std::to_string(a) + " and " +
                      std::to_string(t) + ": " + why + ", " + base + ".prf and .pgf not written");
  };
  if (Pattern_Slot(a).Uni != 0 || Pattern_Slot(t).Uni != 0) return refuse("they must be 2theta patterns");
  const int npts = std::clamp(points, 0, detail::Points_Of(a));
  const std::size_t n = static_cast<std::size_t>(npts);
  std::vector<float> background(n), o_res(n), c_res(n), c_non(n), s_non(n), dobs(n), dcal(n);
  // Starts at the lowest float so that a pattern lying wholly below its background still yields
  // its true, negative maximum, which is then refused.
  float nmax = -std::numeric_limits<float>::max();
  for (int i = 1; i <= npts; ++i) {
    background[static_cast<std::size_t>(i - 1)] = Background_At_Point(i, a);
    nmax = std::max(nmax, Pattern_Points.Y(i, a) - background[static_cast<std::size_t>(i - 1)]);
  }
  if (npts == 0) return refuse("the pattern has no points");
  // Written as a negation so that a NaN maximum is refused as well; G divides by this value.
  if (!(nmax > 0.0f) || !std::isfinite(nmax)) return refuse("the net observed intensity has no positive maximum");
  // Puts the highest net observed point at 100: with nmax = 2500, G is 0.04 and a net intensity of
  // 500 becomes 20.
  const float G = 100.0f / nmax;
  for (std::size_t i = 0; i < n; ++i) {
    o_res[i] = G * (Pattern_Points.Y(static_cast<int>(i) + 1, a) - background[i]);
    c_res[i] = G * Pattern_Points.YC(static_cast<int>(i) + 1, a);
  }
  const int na = listed_reflections(a);
  // The result stays in raw counts until the noise has been drawn, because the spread of a Poisson
  // value depends on the unscaled number.
  Profile_From_Reference(a, t, partners(a, t, na, listed_reflections(t)), c_non);
  // Seeding on each call makes the simulated noise repeatable for the same seed and profile.
  Set_Random_Seed(Simulation_Seed);
  // The noise belongs to the total count, so the background is added for the draw and taken off
  // after it: 400 over a background of 100 draws around 500, and a draw of 512 leaves 412. The net
  // value can be negative.
  for (std::size_t i = 0; i < n; ++i)
    s_non[i] = static_cast<float>(random_generators::random_poisson(c_non[i] + background[i])) - background[i];
  // The initialisers run from left to right, so the later two can use least.
  float least = std::numeric_limits<float>::max(), most = -least, least_misfit = least;
  for (std::size_t i = 0; i < n; ++i) {
    c_non[i] *= G;
    s_non[i] *= G;
    // Observed minus simulated reference, against calculated minus calculated reference below; the
    // two are comparable because all four terms now carry the factor G.
    dobs[i] = o_res[i] - s_non[i];
    dcal[i] = c_res[i] - c_non[i];
    least = std::min(least, dobs[i]);
    most = std::max(most, dobs[i]);
    least_misfit = std::min(least_misfit, dobs[i] - dcal[i]);
  }
  // Drops the calculated difference below the observed one in the graphics: a lowest observed
  // difference of -10 gives a shift of -12.
  const float offset = 1.2f * least;

  // The profile file in the block layout.
  const std::string prf = base + ".prf";
  {
    const fio::Runtime_Error_Kept kept;
    if (fio::open_unit(profile_file_unit, prf, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      Report_Output_Not_Opened(prf);
      // Leaving here also skips the graphics file.
      return;
    }
  }
  const Global_Parameters_Type& GP = Global_Parameters;
  Prf_Blocks b;
  b.title_line = "Anomalous-Difference patterns for : " + title_without_comm();
  b.zero = GP.Global_Value(1, a);
  b.instrument = {GP.Global_Value(1, a), GP.Global_Value(2, a), GP.Global_Value(3, a)};
  // Both differences go to the profile file unshifted, since the blocks are written before the
  // offset is added to dcal.
  b.first = dobs;
  b.second = dcal;
  b.block_format = "(8(f7.3,1x))";
  b.nref = na;
  b.nvk_total = listed_vectors();
  Write_Prf_Blocks(a, b);
  fio::close_unit(profile_file_unit);

  Pgf_Graphics g;
  g.legends = {std::string(text::trimmed(Pcr_Title)), "Anomalous dispersion patterns for : " + title_without_comm()};
  g.x_legend = "2Theta (degrees)";
  g.xmin = Pattern_Slot(a).Thmin;
  g.xmax = Pattern_Slot(a).Thmax;
  g.ymin = least_misfit + offset;
  g.ymax = most;
  g.file_names = Pattern_Data_File_Name(a) + " minus " + Pattern_Data_File_Name(t);
  for (int i = 1; i <= npts; ++i) g.x.push_back(Pattern_Points.TXV(i, a));
  // The offset is for the drawn curve, so it must follow the writing of the profile blocks.
  for (float& v : dcal) v += offset;
  // The vectors are moved into the curves and must not be read after this statement.
  g.curves = {
      {" Observed: ", " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)",
       "#             STYLE : 0", std::move(o_res)},
      {" Observed: ", " Ycal(res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,255)",
       "#             STYLE : 1", std::move(c_res)},
      {" Observed: ", " Ycal(non-res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  255,  0,0)",
       "#             STYLE : 1", std::move(c_non)},
      {" Calculated: ", "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", std::move(dcal)},
  };
  Write_Pgf_Graphics(base + ".pgf", g);
}

}  // namespace tlvr::engine

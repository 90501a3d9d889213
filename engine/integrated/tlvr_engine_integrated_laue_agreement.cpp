// The agreement factors of one phase in one Laue pattern (RF2, RF2w, RF,
// Chi2(Intens), split into fundamental and satellite reflections), stored
// for the next cycle's weights and the reports, and the live plot; the
// final report lists every observation and writes the bad-reflection list,
// the profile file, the Fourier lines, the merges of the Fourier file and of
// a magnetic phase, the summary blocks and correction_file.inf.
#include <algorithm>  // clamp, max
#include <array>
#include <cmath>  // abs, sqrt
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
constexpr int fourier_unit = 9;
constexpr int profile_unit = 17;
constexpr int bad_reflections_unit = 77;
constexpr std::string_view correction_file_name = "correction_file.inf";

// The open test matters for the bad-reflections unit: it is not opened in a calculation run (Cry
// 4) and its opening can fail, and then lines meant for it are dropped instead of written to a
// unit without a file.
template <class... T>
void to_unit(int unit, std::string_view format, const T&... items) {
  if (fio::is_unit_open(unit)) fio::write_formatted(unit, format, items...);
}

using detail::ratio;
using detail::root_ratio;

// One observation of the pass, as the final report lists it.
struct Row {
  int j = 0;
  // The indices with t, the propagation-vector number: t 0 counts as a fundamental reflection in
  // the split sums, another value as a satellite.
  detail::Integrated_Reflection r;
  int code = 0;
  float icalc = 0.0f, imag = 0.0f, corr = 1.0f;
  // Five blanks mark a closing row that entered the sums, and " Excl" one that did not. The final
  // report tests for exactly five blanks before it makes a profile entry, so a changed text here
  // must change there too.
  std::string tag = "     ";
  float fo = 0.0f, sigma = 0.0f, s = 0.0f, lambda = 0.0f;
  // True for the row whose observation is not negative and so ends a group. In the other rows
  // group and dsig stay 0 and members stays empty.
  bool closing = false;
  float group = 0.0f, dsig = 0.0f;
  std::vector<detail::Agreement_Group_Member> members;  // of a closing row
};

void write_heads() {
  fio::write_formatted(listing_unit, "(A,/,A,A)", " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
                       "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)",
                       "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
}

void open_bad_reflections() {
  const std::string code(text::trimmed(Control_Code));
  const std::string name = code + "_bad_refl.hkl";
  // A non-zero status means the file could not be opened. The error is then recorded and the
  // heading lines are left out.
  if (fio::open_unit(bad_reflections_unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Open_File_Name = name;
    Set_Pending_Error(" => Error opening the file " + name);
    Stop_On_Output_Open_Error();
    return;
  }
  fio::write_formatted(bad_reflections_unit, "(A,/,A)",
                       "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
                       "  ------------------------------------------------------------");
  fio::write_formatted(bad_reflections_unit, "(A,A)", "  => PCR-file:", code + ".pcr");
  fio::write_formatted(bad_reflections_unit, "(A,/,A)", "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
                       "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
}

// The corrections of the last calculation in increasing wavelength.
void write_correction_file() {
  const Laue_Correction_Listing& c = Laue_Data.Corrections;
  std::vector<std::string> lines = {"   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction"};
  // Held within the listing's size, because the iterators below reach count entries into lambda.
  const int count = std::clamp(c.Count, 0, c.Size());
  std::vector<float> key(c.lambda.begin(), c.lambda.begin() + count);
  std::vector<int> order;
  if (count > 0) math_general::sort_r(key, count, order);
  for (int i = 0; i < count; ++i) {
    // sort_r gives positions from 1, the vectors count from 0, hence the - 1.
    const std::size_t k = static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1);
    // A correction vector shorter than the listing prints as 1, a factor that changes nothing.
    const auto at = [&](const std::vector<float>& v) { return k < v.size() ? v[k] : 1.0f; };
    const std::array<int, 3> hkl = k < c.hkl.size() ? c.hkl[k] : std::array<int, 3>{};
    lines.push_back(fio::fmt("(3I4,5F12.5)", hkl, at(c.lambda), at(c.flux), at(c.absorption), at(c.efficiency),
                             at(c.extinction)));
  }
  Write_Output_Lines(std::string(correction_file_name), lines);
}

// The observations of phase ph in Laue pattern n: the phase's NRefl_Obs
// below those of the phases before it, from the top of the arrays.
detail::Integrated_Block laue_block(int n, int ph) {
  // Sums the counts up to and including ph, because the phases are stacked downwards from
  // MaxREFLX. With MaxREFLX 1000 and counts 100 and 50, phase 1 has slots 901 to 1000; for phase 2
  // through is 150, first 851 and last 900. Walk_Laue_Observations steps through the same blocks
  // with its running count, so the two must agree.
  int through = 0;
  for (int k = 1; k <= ph; ++k) through += std::max(Phase_Pattern(k, n).NRefl_Obs, 0);
  detail::Integrated_Block b;
  b.first = std::max(0, Dimension_Limits.MaxREFLX - through) + 1;
  b.last = std::min(b.first - 1 + std::max(Phase_Pattern(ph, n).NRefl_Obs, 0), Dimension_Limits.MaxREFLX);
  return b;
}

}  // namespace

// Rebuilds the groups of overlapped observations from the FF, CORR and Magnetic_FF values the
// calculator left, so Walk_Laue_Observations must have run for this pattern before. The sums are
// formed in one pass over the block in any mode; with mode 1 the rows are also kept, because the
// bad-reflection limit needs the largest deviation of the whole phase before the first line is
// written.
void Laue_Agreement_Factors(int n, int ph, int mode, int draw) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  const Phase_Flags_Type& flags = at1(Phase_Flags, ph);
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  Integrated_Stats_Type& stats = Phase_Integrated_Stats(ph, n);
  const bool final_report = mode == 1;
  const int nvk = flags.Nvk;

  // Step 1.
  stats.SumF2w = stats.SumF2w_Fund = stats.SumF2w_Sat = 0.0f;
  // Suffix _f is the share of the fundamentals and _s that of the satellites. sa sums differences
  // of square roots, sb absolute differences and sw weighted squares.
  float sa = 0, sb = 0, sw = 0, sa_f = 0, sb_f = 0, sw_f = 0, sa_s = 0, sb_s = 0, sw_s = 0;
  const bool live_points = s.Ls1 == 4 && s.Ipr >= 0;
  int points = 0;
  const detail::Integrated_Block block = laue_block(n, ph);
  // Maps an observation slot to its unique reflection. The pattern is picked from 1, and the
  // vector is then indexed by the slot j itself.
  const std::vector<int>& match = at1(Laue_Data.Match, n);
  std::vector<Row> rows;
  float group = 0.0f;
  std::vector<detail::Agreement_Group_Member> members;

  // Step 2: the observations from the last index down.
  for (int j = block.last; j >= block.first; --j) {
    Row row;
    row.j = j;
    row.r = detail::Integrated_Reflection_Of(j, n, ph);
    row.code = R.ICOD(j, n);
    row.corr = R.CORR(j, n);
    row.s = R.REFS(j, 4, n);
    row.lambda = R.REFS(j, 5, n);
    const float scale = detail::Integrated_Reflection_Scale(n, ph, row.code);
    if (row.code != 0) {
      // FF holds the bare squared structure factor, without scale or corrections, so both are
      // multiplied in here.
      row.icalc = R.FF(j, n) * scale * row.corr;
      // The calculator keeps the magnetic part at the unique reflection's slot.
      const int u = j < static_cast<int>(match.size()) ? match[static_cast<std::size_t>(j)] : 0;
      const Engine_Array<float, 2>& magnetic = R.Magnetic_FF;
      if (u >= 1 && magnetic.contains({u, n})) row.imag = magnetic(u, n) * scale * row.corr;
      // In a calculation run the calculated value takes the place of the observation. This must
      // come before FOBS is read into row.fo below.
      if (Run_Flags.Cry == 4) R.FOBS(j, n) = row.icalc;
    } else {
      row.tag = " Excl";
    }
    // An observation of code 0 adds 0 here but still enters the member list, so the Fourier lines
    // get the whole group.
    group += row.icalc;
    members.push_back({j, scale});
    row.fo = R.FOBS(j, n);
    row.sigma = R.SIGM(j, n);
    // A negative observation is an overlapped one whose intensity is measured with the next: group
    // and members are kept, and the next observation that is not negative closes them.
    if (row.fo < 0.0f) {
      if (final_report) rows.push_back(std::move(row));
      continue;
    }
    row.closing = true;
    row.group = group;
    row.tag = " Excl";
    float delta = row.fo - group;
    float qw = 1.0f;
    float variance = 1.0e20f;
    // Weak observations (below RMub sigma) and those of code 0 close their group without entering
    // the factors.
    bool included = !(row.fo < pp.RMub * row.sigma || row.code == 0);
    if (included) {
      variance = detail::Agreement_Variance(n, ph, row.fo, row.sigma, group, row.s, qw);
      // A group of no variance (sigma 0) cannot be weighted: it is excluded.
      included = variance > 0.0f;
    }
    if (!included) {
      delta = 0.0f;
    } else {
      if (live_points) {
        ++points;
        Pattern_Points_Type& Q = Pattern_Points;
        if (Q.TXV.contains({points, n})) {
          Q.Y(points, n) = row.fo;
          Q.YC(points, n) = group;
          Q.TXV(points, n) = row.s;
        }
      }
      const bool fundamental = row.r.t == 0;
      // The calculated sum goes through abs so that a negative sum still has a root; fo is not
      // negative at this point.
      const float df = std::abs(std::sqrt(row.fo) - std::sqrt(std::abs(group)));
      const float d = std::abs(delta);
      sa += df;
      sb += d;
      (fundamental ? sa_f : sa_s) += df;
      (fundamental ? sb_f : sb_s) += d;
      // For fo 100, group 90, variance 25 and qw 1, w is 100/25 = 4, o is 10000/25 = 400 and dsig
      // is 10/5 = 2. Were this the only observation, RF2w would be 100*sqrt(4/400) = 10 percent.
      const float w = delta * delta * qw / variance;
      const float o = row.fo * row.fo * qw / variance;
      sw += w;
      stats.SumF2w += o;
      (fundamental ? sw_f : sw_s) += w;
      (fundamental ? stats.SumF2w_Fund : stats.SumF2w_Sat) += o;
      row.tag = "     ";
      row.dsig = delta * std::sqrt(qw / variance);
    }
    row.members = std::move(members);
    // A moved-from vector has no promised content, so it is emptied explicitly before the next
    // group begins.
    members.clear();
    group = 0.0f;
    if (final_report) rows.push_back(std::move(row));
  }

  // Steps 3 and 4 of the final report: the listing, the bad reflections,
  // the profile and Fourier entries, the merges.
  if (final_report) {
    detail::Open_Agreement_Outputs(n, ph);
    write_heads();
    const bool bad_list = Run_Flags.Cry != 4;
    if (bad_list) open_bad_reflections();
    // The limit of the bad-reflection list is relative: with a largest |Dif/sig| of 5, rows above
    // 3 are listed. The comparison is strict, so nothing is listed when all deviations are 0.
    float largest = 0.0f;
    for (const Row& row : rows)
      if (row.closing) largest = std::max(largest, std::abs(row.dsig));
    const bool fourier = s.Fou != 0 && Run_Flags.Cry != 0;
    std::vector<detail::Agreement_Profile_Entry> profile;
    for (const Row& row : rows) {
      const std::string info = "  " + std::string(text::trimmed(R.extraSXinfo(row.j, n)));
      if (!row.closing) {
        to_unit(listing_unit, "(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5,A)", row.r.hkl, row.r.t, row.code,
                row.icalc, row.imag, row.corr, row.tag, row.s, row.lambda, info);
        continue;
      }
      // With iPow 1 a closing row takes two lines: first the member's own calculated values, then
      // the observation against the sum of the group.
      if (pp.iPow == 1) {
        to_unit(listing_unit, "(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5)", row.r.hkl, row.r.t, row.code,
                row.icalc, row.imag, row.corr, row.tag, row.s, row.lambda);
        to_unit(listing_unit, "(22X,2F13.4,14X,F14.4)", row.fo, row.group, row.dsig);
      } else {
        to_unit(listing_unit, "(4I4,I6,2F13.4,2F14.4,F12.5,A,2F14.5)", row.r.hkl, row.r.t, row.code, row.fo,
                row.icalc, row.imag, row.dsig, row.corr, row.tag, row.s, row.lambda);
        if (bad_list && std::abs(row.dsig) > 0.6f * largest)
          to_unit(bad_reflections_unit, "(4I4,I6,2F13.4,F14.4)", row.r.hkl, row.r.t, row.code, row.fo, row.icalc,
                  row.dsig);
      }
      if (s.Prf != 0 && row.tag == "     ") {
        detail::Agreement_Profile_Entry e;
        e.hklt = {row.r.hkl[0], row.r.hkl[1], row.r.hkl[2], row.r.t};
        e.values = {row.s, row.fo, row.group, row.sigma, row.dsig};
        e.info = text::cut_to(info, 60);
        profile.push_back(std::move(e));
      }
      if (fourier)
        detail::Write_Agreement_Fourier_Lines(n, ph, row.r, false, row.fo, row.sigma, row.group, row.members);
    }
    if (s.Prf != 0) detail::Write_Agreement_Profile_Entries(profile, false);
    // The Fourier unit collects the lines of several phases, so its merge waits for the last
    // phase. The flush puts buffered lines into the file before Write_Mrg_File works on it.
    if (s.Fou == 5 && Run_Flags.Cry != 0 && ph == Run_Flags.Nph) {
      fio::flush_unit(fourier_unit);
      Write_Mrg_File(fourier_unit, 1);
      fio::close_unit(fourier_unit);
    }
    fio::close_unit(bad_reflections_unit);
    if (s.Prf != 0) fio::close_unit(profile_unit);
    if ((std::abs(flags.Jbt) == 1 || std::abs(flags.Jbt) == 5) && at1(Phase_Commands, ph).Mag_Merge) {
      float unused = 0.0f;
      Write_Merged_Int(n, ph, unused);
    }
  }

  // Step 4: the live plot.
  if (live_points && n == Run_Flags.Plot_Pattern) {
    at1(Measured_Patterns, n).NPTS = points;
    Refresh_Live_Plot(draw);
  }

  // Step 5: the factors.
  detail::Agreement_Factors f;
  // Degrees of freedom of the phase. With 10 observations and 12 parameters free is -2 and chi2 is
  // divided by 1. The insertion into the warning set succeeds once for each phase and pattern, so
  // later cycles do not repeat the message.
  const int free = stats.Nobserv - detail::Integrated_Phase_Parameter_Count(ph, n);
  if (free <= 0 && Run_Flags.Cry != 4 && Integrated_Chi2_Warnings.insert({ph, n}).second)
    Write_Screen_Line(" => W A R N I N G: no more observations than refined parameters for phase" +
                      fio::fmt("(I3)", ph) + " in pattern" + fio::fmt("(I3)", n) + ": Chi2 divided by 1");
  f.chi2 = sw / static_cast<float>(free > 0 ? free : 1);
  // SumF2w was formed in the pass above, while SumF and SumF2 are taken from the statistics as
  // they stand and must be filled before this routine is called.
  f.rf2w = 100.0f * root_ratio(sw, stats.SumF2w);
  f.rf = 100.0f * ratio(sa, stats.SumF);
  f.rf2 = 100.0f * ratio(sb, stats.SumF2);
  // Stored after the pass on purpose: Agreement_Variance may multiply by the stored chi2, so the
  // variances above used the value of the previous call, not one half renewed.
  at1(at1(Integrated_Chi2, n), ph) = f.chi2;
  Phase_Pattern(ph, n).R_Bragg = f.rf2;
  if (Bragg_R_Factor.contains({ph, n})) Bragg_R_Factor(ph, n) = f.rf2;
  if (nvk != 0) {
    // A part whose sum of F is 1 or less keeps its factors at 0, so that a nearly empty sum does
    // not give a meaningless percentage.
    if (stats.SumF_Fund > 1.0f) {
      f.rf_f = 100.0f * ratio(sa_f, stats.SumF_Fund);
      f.rf2w_f = 100.0f * root_ratio(sw_f, stats.SumF2w_Fund);
      f.rf2_f = 100.0f * ratio(sb_f, stats.SumF2_Fund);
    }
    if (stats.SumF_Sat > 1.0f) {
      f.rf_s = 100.0f * ratio(sa_s, stats.SumF_Sat);
      f.rf2w_s = 100.0f * root_ratio(sw_s, stats.SumF2w_Sat);
      f.rf2_s = 100.0f * ratio(sb_s, stats.SumF2_Sat);
    }
  }

  // Steps 6 and 7: the summaries and the correction file.
  if (final_report) {
    detail::Print_Agreement_Factors(n, ph, 1, f, nvk);
    write_correction_file();
  }
}

}  // namespace tlvr::engine

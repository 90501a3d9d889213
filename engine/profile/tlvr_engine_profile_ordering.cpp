// The run of reflections that reaches each point of a pattern, packed into
// KR, with the listings of the reflections and the points and the checks
// that stop a run whose reflections cannot be summed.
#include <algorithm>  // clamp, min
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_threads.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powderprofiles_finger.h"  // set_prof_val_reach

namespace tlvr::engine {

namespace pi = profile_internal;
namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
// The reflections placed together by one thread.
constexpr int placing_block = 512;

std::vector<int> first_of = Data_Record(first_of);
std::vector<int> last_of = Data_Record(last_of);  // per point, from index 1

// The points of a chunk whose first and last reflections are marked by one
// thread.
constexpr int marking_points = 16384;

// Points lo .. hi of `marks` not marked yet take `value`, each point visited
// once over every call: `skip` leads from a point to the first unmarked
// point at or after it (entry k for point base + k, the last a sentinel),
// and shortens its paths as it goes. Returns the points it marked.
int mark_unmarked(std::vector<int>& skip, std::vector<int>& marks, int base, int lo, int hi, int value) {
  const auto unmarked_from = [&skip](int k) {
    int root = k;
    while (skip[static_cast<std::size_t>(root)] != root) root = skip[static_cast<std::size_t>(root)];
    while (skip[static_cast<std::size_t>(k)] != root) {
      const int on = skip[static_cast<std::size_t>(k)];
      skip[static_cast<std::size_t>(k)] = root;
      k = on;
    }
    return root;
  };
  int marked = 0;
  for (int k = unmarked_from(lo - base); k <= hi - base; k = unmarked_from(k + 1)) {
    marks[static_cast<std::size_t>(base + k)] = value;
    skip[static_cast<std::size_t>(k)] = k + 1;
    ++marked;
  }
  return marked;
}

// first_of and last_of of points 1 .. npts: the lowest and the highest
// reflection whose window (window_points, entries 1 .. count) holds the
// point, 0 for none. A point's marks depend on no other point, so chunks of
// points are marked apart, over the run's threads; a chunk ends its pass
// once all its points are marked.
void mark_reaching_reflections(const std::vector<std::array<int, 2>>& window_points, int count, int npts) {
  const int chunks = (std::max(npts, 0) + marking_points - 1) / marking_points;
  Run_Blocks(
      chunks, std::max(chunks, 1),
      [&](int c, int) {
        const int first = c * marking_points + 1, last = std::min(npts, (c + 1) * marking_points);
        const int points = last - first + 1;
        std::vector<int> skip(static_cast<std::size_t>(points) + 2);
        const auto pass = [&](std::vector<int>& marks, int from, int to, int step) {
          for (int k = 0; k <= points + 1; ++k) skip[static_cast<std::size_t>(k)] = k;
          int left = points;
          for (int j = from; j != to + step && left > 0; j += step) {
            const auto [i1, i2] = window_points[static_cast<std::size_t>(j)];
            const int lo = std::max(i1, first), hi = std::min(i2, last);
            if (lo <= hi) left -= mark_unmarked(skip, marks, first - 1, lo, hi, j);
          }
        };
        if (count < 1) return;
        pass(first_of, 1, count, 1);
        pass(last_of, count, 1, -1);
      },
      [](int, int) {});
}

std::string unit_label(int uni) {
  switch (uni) {
    case 0: return "  2theta  ";
    case 1: return " T.O.F. us";
    case 2: return "Energy Kev";
    case 3: return "  Q-value ";
    case 4: return "  S-value ";
    default: return "          ";
  }
}

void list_reflections(int p, int count) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int j = 1; j <= count; ++j) {
    const Reflection_Code d = Unpack_Reflection_Code(R.IREFS(j, p));
    const bool vectors = d.phase >= 1 && d.phase <= Max_Phases && at1(Phase_Flags, d.phase).Nvk != 0;
    if ((j - 1) % 100 == 0)
      fio::write_record(listing_unit, vectors ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                                              : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
    std::string line = fio::fmt_apart("(I5,I4,3I4)", j, d.wavelength, d.hkl[0], d.hkl[1], d.hkl[2]);
    if (vectors) line += fio::fmt("(I5)", R.IHKL(j, p));
    line += fio::fmt_apart("(I6,6F13.5)", d.phase, R.REFS(j, 1, p), R.REFS(j, 2, p), R.REFS(j, 3, p), R.REFS(j, 4, p),
                           R.REFS(j, 5, p), R.REFS(j, 6, p));
    fio::write_record(listing_unit, line);
  }
}

void list_points(int p, int npts) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const std::string label = unit_label(s.Uni);
  if (at1(Measured_Patterns, p).Constant_Step != 0)
    fio::write_record(listing_unit, fio::fmt("(A,F10.4,A,F10.4,A,F10.5,A,A)", " Pattern from ", s.Thmin, " to",
                                             s.Thmax, " in steps of ", s.Step, " ", label));
  else
    fio::write_record(listing_unit,
                      fio::fmt("(A,F10.4,A,F10.4,A,A)", "Pattern from ", s.Thmin, " to ", s.Thmax, " in", label));
  fio::write_record(listing_unit, "   " + label + "       Ytotal         Backg" + "         Ynet      Variance  K11  K21");
  const Pattern_Points_Type& P = Pattern_Points;
  for (int i = 1; i <= npts; ++i) {
    const float b = Background_At_Point(i, p);
    fio::write_record(listing_unit, fio::fmt("(F12.4,4F14.3,2I5)", P.TXV(i, p), P.Y(i, p), b, P.Y(i, p) - b,
                                             P.VAR(i, p), first_of[i], last_of[i]));
  }
}

[[noreturn]] void excessive_overlap(int p, int point, int count) {
  Write_Screen_Line(" Excessive peak overlap! (see *.OUT)");
  const int overlap = Dimension_Limits.MaxOVERL;
  fio::write_record(listing_unit, fio::fmt("(A,I3)", " => Excessive peak overlap for pattern ", p));
  fio::write_record(listing_unit,
                    fio::fmt("(A,I6,A,I5,A)", "    at the ", point, "th step there are ", count, " reflections"));
  fio::write_record(listing_unit, " => Solutions: ");
  fio::write_record(listing_unit,
                    fio::fmt("(A,F8.3)", "    Decrease the value of *WDT* which is now ", Pattern_Slot(p).Wdt));
  fio::write_record(listing_unit, "    Perhaps the FWHM parameters give too broad peaks");
  fio::write_record(listing_unit, "    Change the starting values of FWHM parameters!");
  fio::write_record(listing_unit, "    The maximun allowed number of reflections contributing");
  fio::write_record(listing_unit, fio::fmt("(A,I6)", "    to a single point is: ", overlap));
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxOVERL, count)) {
    fio::write_record(listing_unit, line);
    Write_Screen_Line(line);
  }
  // Widths or a cell that a later cycle moved: the cycles end with the
  // model of the cycle before, which the run keeps.
  if (Refinement_Control.Current_Cycle > 1)
    throw Limit_Exceeded{"MaxOVERL = " + std::to_string(overlap) + " holds fewer than the " + std::to_string(count) +
                         " reflections that reach point " + std::to_string(point) + " of pattern " +
                         std::to_string(p)};
  Stop_Warning_Box(excessive_overlap_text, 1);
  Stop_Program(excessive_overlap_text);
}

// The lower and upper reach of reflection j's window from its position, and
// the shift of the position, by the pattern's x unit.
struct Window {
  float lower = 0.0f, upper = 0.0f, shift = 0.0f;
};
// The phase of reflection j of pattern p (1 for a code that names none).
int reflection_phase(int p, int j) {
  const Reflection_Code d = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, p));
  return d.phase >= 1 && d.phase <= Max_Phases ? d.phase : 1;
}

// The peak shape (Npr) of reflection j of pattern p.
int peak_code(int p, int j) { return Phase_Pattern(reflection_phase(p, j), p).Npr; }

Window reflection_window(int p, int j) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  const float zero = GP.Global_Value(1, p);
  const int ph = reflection_phase(p, j);
  const int code = peak_code(p, j);
  const float H = R.REFS(j, 1, p), P = R.REFS(j, 2, p), W = s.Wdt;
  Window w;
  w.lower = H * W;
  w.upper = code == 11 ? R.HALFL(j, p) * W : w.lower;
  const bool own = Phase_Pattern(ph, p).Ph_Shift != 0;
  if (s.Uni == 0) {
    const float theta = P / 2.0f / 57.2958f;
    w.shift = zero + (own ? PP.Profile_Value(ph, 95, p) : 0.0f) +
              (GP.Global_Value(3, p) + (own ? PP.Profile_Value(ph, 97, p) : 0.0f)) * std::sin(2.0f * theta) +
              (GP.Global_Value(2, p) + (own ? PP.Profile_Value(ph, 96, p) : 0.0f)) * std::cos(theta);
  } else if (s.Uni == 1) {
    if (code != 7) {
      w.lower = (1.3862944f / R.REFS(j, 5, p) + H) * W;
      w.upper = (H + 1.3862944f / R.REFS(j, 6, p)) * W;
    }
    w.shift = zero + GP.Global_Value(4, p) + GP.Global_Value(3, p) * R.REFS(j, 4, p) * R.REFS(j, 4, p);
  } else if (s.Uni == 2) {
    const float dd = R.REFS(j, 4, p);
    w.shift = GP.Global_Value(3, p) * (1.0f / dd) * (1.0f / dd) + zero;
  }
  return w;
}

// The reflections of pattern p: the reflection counts of its phases.
int reflection_count(int p) {
  int count = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) count += Phase_Reflection_Count(ph, p);
  return std::clamp(count, 0, Dimension_Limits.MaxREFLX);
}

// The points that the window of reflection j reaches, first and last (first
// > last for a window wholly outside the points).
std::array<int, 2> window_points_of(int p, int j, int npts) {
  if (npts < 1) return {1, 0};
  const Window w = reflection_window(p, j);
  const float P = Reflection_Arrays.REFS(j, 2, p);
  const float low = P - w.lower + w.shift, high = P + w.upper + w.shift;
  if (!(high >= Pattern_Points.TXV(1, p)) || !(low <= Pattern_Points.TXV(npts, p))) return {1, 0};
  int i1 = pi::Point_Index(p, low), i2 = pi::Point_Index(p, high);
  if (i1 < 2) i1 = 1;
  i2 = std::min(i2, npts);
  i1 = std::min(i1, npts);
  return {i1, i2};
}

// The points of pattern p in its excluded regions (entries 1 .. npts).
std::vector<bool> excluded_points(int p, int npts) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  std::vector<bool> excluded(static_cast<std::size_t>(npts) + 2, false);
  for (int r = 1; r <= std::min(s.Nex, Max_Excluded_Regions); ++r) {
    const float low = Background_Points.Excluded_Low(r, p), high = Background_Points.Excluded_High(r, p);
    if (!(s.Thmin < high) || npts < 1) continue;
    int i1 = pi::Point_Index(p, low), i2 = std::min(pi::Point_Index(p, high), npts);
    if (i1 < 2) i1 = 1;
    for (int i = i1; i <= i2; ++i) excluded[static_cast<std::size_t>(i)] = true;
    if (i2 >= npts) break;
  }
  return excluded;
}

}  // namespace

void Place_Reflections(int p, Reflection_Window_Routine window) {
  if (!window || p < 1 || p > Max_Patterns) return;
  // Each reflection's window is its own: they are placed over the run's
  // threads.
  Run_Reflection_Blocks(reflection_count(p), [&](int n) { window(n + 1, p); }, placing_block);
}

Reflection_Reach Placed_Reflections_Reach_Points(int p) {
  Reflection_Reach reach;
  if (p < 1 || p > Max_Patterns) {
    reach.cause = Reflection_Reach::Cause::other;
    return reach;
  }
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int npts = std::clamp(at1(Measured_Patterns, p).NPTS, 0, Dimension_Limits.MaxPOINT);
  const int count = reflection_count(p);
  const std::vector<bool> excluded = excluded_points(p, npts);
  if (npts >= 1) {
    reach.first_point = Pattern_Points.TXV(1, p);
    reach.last_point = Pattern_Points.TXV(npts, p);
  }
  // A peak whose Gaussian and Lorentzian widths both came out below zero
  // (fixed at 1e-10), or whose width is no number, is nothing at any point,
  // although its window holds the point nearest to it; but for a
  // time-of-flight peak with rising and decaying exponentials, which keep
  // their widths.
  const bool exponential_peaks = Pattern_Slot(p).Uni == 1;
  const auto collapsed = [&](int j) {
    if (!std::isfinite(R.REFS(j, 1, p))) return true;
    if (exponential_peaks && peak_code(p, j) != 7) return false;
    return pi::Gaussian_Width_Fixed(R.HALFG(j, p)) && !(R.HALFL(j, p) > pi::Fixed_Width);
  };
  bool reached = false, on_points = false, all_on_points_collapsed = true, any_position = false;
  for (int j = 1; j <= count; ++j) {
    const float x = R.REFS(j, 2, p) + reflection_window(p, j).shift;
    if (std::isfinite(x)) {
      reach.lowest = any_position ? std::min(reach.lowest, x) : x;
      reach.highest = any_position ? std::max(reach.highest, x) : x;
      any_position = true;
    }
    if (npts >= 1 && x >= reach.first_point && x <= reach.last_point &&
        !excluded[static_cast<std::size_t>(std::clamp(pi::Point_Index(p, x), 1, npts))]) {
      on_points = true;
      if (!collapsed(j)) all_on_points_collapsed = false;
    }
    if (reached || collapsed(j)) continue;
    const auto [i1, i2] = window_points_of(p, j, npts);
    for (int i = i1; i <= i2 && !reached; ++i) reached = !excluded[static_cast<std::size_t>(i)];
  }
  using Cause = Reflection_Reach::Cause;
  if (reached)
    reach.cause = Cause::reached;
  else if (count == 0)
    reach.cause = Cause::no_reflections;
  else if (on_points && all_on_points_collapsed)
    reach.cause = Cause::widths_below_zero;
  else if (!on_points && any_position)
    reach.cause = Cause::beyond_points;
  else
    reach.cause = Cause::other;
  return reach;
}

Reflection_Reach Reflections_Reach_Points(int p, Reflection_Window_Routine window,
                                          std::array<int, Max_Phases>* phase_counts) {
  if (p < 1 || p > Max_Patterns) return Placed_Reflections_Reach_Points(p);
  // The list as the current parameters make it, placed; the list and its
  // records put back as they were afterwards.
  int count = 0;
  for (int ph = 1; ph <= Max_Phases; ++ph) count += std::max(0, Phase_Reflection_Count(ph, p));
  const pi::Reflection_List_Copy kept(p, std::min(count, Reflection_Arrays.REFS.allocated() ? Reflection_Arrays.REFS.extent(0) : 0));
  Rebuild_Reflection_List(p);
  if (phase_counts)
    for (int ph = 1; ph <= Max_Phases; ++ph) at1(*phase_counts, ph) = Phase_Reflection_Count(ph, p);
  Place_Reflections(p, window);
  const Reflection_Reach reach = Placed_Reflections_Reach_Points(p);
  kept.restore();
  return reach;
}

bool Order_Reflections_Per_Point(int p, int npts_in, bool stop_without_reflections) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const int npts = std::clamp(npts_in, 0, Dimension_Limits.MaxPOINT);
  const int maxr = Dimension_Limits.MaxREFLX;

  const int count = reflection_count(p);
  Write_Message_Value(" Ordering reflections contributing to each point for pattern:", p, 0.0f, 1);
  if (Run_Flags.Nph > 1 && Profile_Services.Sort_Reflections) Profile_Services.Sort_Reflections(p, maxr, 1000);
  if (s.Ls3 != 0) list_reflections(p, count);

  first_of.assign(static_cast<std::size_t>(npts) + 2, 0);
  last_of.assign(static_cast<std::size_t>(npts) + 2, 0);
  // The points of each window (first > last for a window that marks none);
  // a point's first reflection is the lowest whose window holds it, its
  // last the highest.
  std::vector<std::array<int, 2>> window_points(static_cast<std::size_t>(count) + 1, {1, 0});
  Run_Reflection_Blocks(
      count, [&](int n) { window_points[static_cast<std::size_t>(n) + 1] = window_points_of(p, n + 1, npts); },
      placing_block);
  mark_reaching_reflections(window_points, count, npts);
  // Excluded regions.
  // The overlap of the reflections that really reach each point. The peak
  // shapes keep the set-ups of as many reflections as reach a point.
  // The need is counted over every point before a refusal, so that the
  // limit it advises holds the whole pattern, not the first point beyond it:
  // the most of each block of points and its first point, on any thread,
  // then the blocks in order.
  const std::vector<bool> excluded = excluded_points(p, npts);
  const int overlap = Dimension_Limits.MaxOVERL;
  std::vector<std::pair<int, int>> block_most;  // (most in reach, at), by block
  std::mutex block_most_lock;
  Run_Point_Blocks(npts, [&](int first, int last) {
    int most = 0, at = 0;
    for (int i = first; i <= last; ++i) {
      if (excluded[static_cast<std::size_t>(i)]) {
        first_of[i] = 0;
        last_of[i] = 1;
      }
      if (first_of[i] == 0) continue;
      const int count = last_of[i] - first_of[i] + 1;
      if (count > most) {
        most = count;
        at = i;
      }
    }
    const std::lock_guard<std::mutex> hold(block_most_lock);
    block_most.emplace_back(most, at);
  });
  int most_in_reach = 0, most_at = 0;
  for (const auto& [most, at] : block_most)
    if (most > most_in_reach || (most == most_in_reach && most > 0 && at < most_at)) {
      most_in_reach = most;
      most_at = at;
    }
  if (most_in_reach > overlap) excessive_overlap(p, most_at, most_in_reach);
  powderprofiles_finger::set_prof_val_reach(most_in_reach);
  // The first point reached starts from reflection 1, as far as the overlap
  // window allows.
  for (int i = 1; i <= npts; ++i)
    if (first_of[i] > 1) {
      first_of[i] = std::max(1, last_of[i] - overlap + 1);
      break;
    } else if (first_of[i] == 1) {
      break;
    }
  std::atomic<bool> any = false;
  Run_Point_Blocks(npts, [&](int first, int last) {
    bool reached = false;
    for (int i = first; i <= last; ++i) {
      const std::int64_t K = static_cast<std::int64_t>(last_of[i]) * maxr + first_of[i];
      Pattern_Points.KR(i, p) = K;
      if (K != 0 && K != maxr) reached = true;
    }
    if (reached) any = true;
  });
  if (s.Ls2 == 1) list_points(p, npts);
  if (!any) {
    if (stop_without_reflections) Stop_Warning_Box(no_reflections_text, 1);
    return false;
  }
  if (s.Uni == 0) {
    int i1 = 1;
    while (i1 <= npts && (Pattern_Points.KR(i1, p) == 0 || Pattern_Points.KR(i1, p) == maxr)) ++i1;
    const int j1 = first_of[static_cast<std::size_t>(i1)];
    if (j1 >= 1 && s.AsyLim <= R.REFS(j1, 2, p) && PP.Profile_Number(1, 14, p) > 0) {
      fio::write_record(listing_unit, " => Asymmetry parameters usage invalid !!");
      Write_Screen_Line(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
      Stop_Warning_Box(asymmetry_usage_text, 1);
      return true;
    }
  }
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    if (std::fabs(PP.Profile_Value(ph, 12, p)) <= 1.0e-7f && std::fabs(PP.Profile_Value(ph, 13, p)) <= 1.0e-7f &&
        PP.Profile_Number(ph, 13, p) > 0) {
      fio::write_record(listing_unit, " => Preferred orientation usage invalid !!");
      Write_Screen_Line(" Preferred orientation usage invalid !!");
      Stop_Warning_Box(orientation_usage_text, 1);
      return true;
    }
  }
  return true;
}

bool Phase_Peaks_All_Excluded(int ph, int p) {
  if (p < 1 || p > Max_Patterns) return true;
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const int npts = std::clamp(at1(Measured_Patterns, p).NPTS, 0, Dimension_Limits.MaxPOINT);
  if (npts < 1) return true;
  const float x_first = Pattern_Points.TXV(1, p), x_last = Pattern_Points.TXV(npts, p);
  const auto excluded = [&](float x) {
    for (int r = 1; r <= std::min(s.Nex, Max_Excluded_Regions); ++r)
      if (x >= Background_Points.Excluded_Low(r, p) && x <= Background_Points.Excluded_High(r, p)) return true;
    return false;
  };
  const int count = reflection_count(p);
  for (int j = 1; j <= count; ++j) {
    if (Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, p)).phase != ph) continue;
    const float x = Reflection_Arrays.REFS(j, 2, p) + reflection_window(p, j).shift;
    if (x >= x_first && x <= x_last && !excluded(x)) return false;
  }
  return true;
}

std::optional<Mixing_Range> Pseudo_Voigt_Mixing_Range(int ph, int p) {
  if (ph < 1 || ph > Max_Phases || p < 1 || p > Max_Patterns) return std::nullopt;
  const int uni = Pattern_Slot(p).Uni, code = Phase_Pattern(ph, p).Npr;
  const bool constant_wavelength = uni == 0 && (code == 5 || code == 11 || code == 12);
  if (!constant_wavelength && !(uni == 2 && code == 5)) return std::nullopt;
  const auto V = [&](int slot) { return Profile_Parameters.Profile_Value(ph, slot, p); };
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::optional<Mixing_Range> range;
  const auto take = [&](float eta) {
    if (!range) range = Mixing_Range{eta, eta};
    range->low = std::min(range->low, eta);
    range->high = std::max(range->high, eta);
  };
  const int count = reflection_count(p);
  for (int j = 1; j <= count; ++j) {
    if (Unpack_Reflection_Code(R.IREFS(j, p)).phase != ph) continue;
    const float T = R.REFS(j, 2, p);
    if (!constant_wavelength) {
      take(V(17) + V(15) * T);
      continue;
    }
    take(V(17) + V(15) * T + V(33) * R.REFS(j, 1, p));
    if (code == 11) take(V(49) + V(50) * T);
  }
  return range;
}

}  // namespace tlvr::engine

// The point pass of a pattern over the run's threads: the points in fixed
// blocks, the reflections they need computed beforehand on the calling
// thread, each block's points summed on any thread, over the parameters they
// touch, and the blocks' normal sums added in block order.
#include <algorithm>  // min, max, copy, clamp
#include <array>
#include <climits>    // INT_MAX
#include <cstddef>
#include <cstdint>
#include <cstdlib>    // abs
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_threads.h"
#include "tlvr_one_based.h"  // zero_based
#include "tlvr_tof_profiles.h"  // tof_lorentz_on

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

constexpr int block_points = Normal_Sums::block;

// The normal sums that the blocks of a pass may hold at once, besides the
// threads' needs: a slot per block in flight, at most this many bytes, and
// at most so many per thread.
constexpr double slot_bytes_budget = 256.0 * 1024.0 * 1024.0;
constexpr int slots_per_thread = 16;

void copy_table(Engine_Array<float, 2>& to, const Engine_Array<float, 2>& from) {
  if (to.size() == from.size() && to.allocated() == from.allocated()) {
    std::copy(from.elements().begin(), from.elements().end(), to.elements().begin());
    return;
  }
  to = from;
}

// The first and last reflection of a point (both 0 when none reaches it);
// `summed` false for a point of an excluded region.
struct Point_Reach {
  int first = 0, last = 0;
  bool summed = false;
  bool reached() const { return first > 0 && last > 0; }
};

// The results of a block until it is committed, each on cache lines of its
// own: the threads summing neighbouring blocks write their counts at every
// point.
struct alignas(64) Block_Result {
  Block_Normal_Sums sums;
  Point_Pass_Counts counts;
};

// Work space of the point passes: on each thread, the sums its block in
// hand adds its points to (folded into the block's result at its end); on
// the thread that runs a pass, the blocks' results, kept from pass to pass.
thread_local Normal_Sums block_sums;
thread_local std::vector<Block_Result> block_results;

// The reflections made together by one thread when they are made beside
// one another.
constexpr int making_block = 64;

// Whether the reflections of pattern p are each computed from their phase
// alone, so that they may be computed side by side: every phase that
// contributes is a nuclear phase of atoms with tabulated scattering (no
// object or harmonic form factor, whose set-ups are made at the first
// reflection of a cycle) or a phase of profile matching.
bool reflections_computed_apart(int p) {
  int offset = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    const int nat = std::clamp(f.Nat, 0, Max_Atoms - offset);
    if (Phase_Pattern(ph, p).Contribution == 1) {
      const int jbt = std::abs(f.Jbt);
      if (jbt != 0 && jbt != 2 && jbt != 3) return false;
      if (jbt == 0)
        for (int a = offset + 1; a <= offset + nat; ++a)
          if (Atom_Species(a, 1, p) < 0 || Atom_Parameters.Atom_Type[zero_based(a)] == "SASH") return false;
    }
    offset += nat;
  }
  return true;
}

// Reflections first .. last of pattern p over the run's threads, each
// thread with its own derivative vector; the negative-width flags of all.
void make_reflections_apart(int p, int first, int last, Reflection_Routine reflection, const Peak_Scratch& scratch,
                            int& negative_gaussian, int& negative_lorentzian) {
  const int count = last - first + 1;
  const int blocks = (count + making_block - 1) / making_block;
  std::vector<std::array<int, 2>> negative(static_cast<std::size_t>(blocks), {0, 0});
  Run_Blocks(
      blocks, blocks,
      [&](int b, int) {
        scratch.restore(p);
        thread_local std::vector<float> own;
        own.assign(Parameter_Vector.DERIV.size(), 0.0f);
        struct Own_Vector {
          explicit Own_Vector(std::vector<float>& v) { Own_Derivatives = &v; }
          ~Own_Vector() { Own_Derivatives = nullptr; }
        } in_use(own);
        std::array<int, 2>& flags = negative[static_cast<std::size_t>(b)];
        flags = {0, 0};
        for (int j = first + b * making_block; j <= std::min(last, first + (b + 1) * making_block - 1); ++j)
          reflection(j, p, flags[0], flags[1]);
      },
      [&](int b, int) {
        if (negative[static_cast<std::size_t>(b)][0] != 0) negative_gaussian = 1;
        if (negative[static_cast<std::size_t>(b)][1] != 0) negative_lorentzian = 1;
      });
}

}  // namespace

Peak_Scratch::Peak_Scratch()
    : state_(Peak_Shape_State), tables_(Shape_Tables), tof_lorentz_on_(tof_profiles::tof_lorentz_on) {}

void Peak_Scratch::restore() const { restore(0); }

void Peak_Scratch::restore(int p) const {
  Peak_Shape_State = state_;
  Shape_Tables_Type& t = Shape_Tables;
  // Pattern p's column of a table, or the whole table (p 0, or tables of
  // other shapes).
  const auto column = [p](Engine_Array<float, 2>& to, const Engine_Array<float, 2>& from) {
    if (!from.allocated() || !to.allocated() || p < 1 || p > from.extent(1) || p > to.extent(1) ||
        to.extent(0) != from.extent(0)) {
      copy_table(to, from);
      return;
    }
    const auto source = from.slice(p);
    std::copy(source.begin(), source.end(), to.slice(p).begin());
  };
  column(t.Shape_Eta, tables_.Shape_Eta);
  column(t.Shape_Eta_Right, tables_.Shape_Eta_Right);
  column(t.Pvii_Norm, tables_.Pvii_Norm);
  column(t.Pvii_Width_Factor, tables_.Pvii_Width_Factor);
  column(t.Pvii_Width_Factor_Bare, tables_.Pvii_Width_Factor_Bare);
  column(t.Pvii_Root, tables_.Pvii_Root);
  column(t.Pvii_Log_A, tables_.Pvii_Log_A);
  column(t.Pvii_Log_B, tables_.Pvii_Log_B);
  column(t.Pvii_Auxiliary, tables_.Pvii_Auxiliary);
  column(t.Pvii_Exponent, tables_.Pvii_Exponent);
  tof_profiles::tof_lorentz_on = tof_lorentz_on_;
}

void Run_Reflection_Blocks(int count, const std::function<void(int n)>& f, int per_block) {
  per_block = std::max(per_block, 1);
  const Peak_Scratch scratch;
  const int blocks = (std::max(count, 0) + per_block - 1) / per_block;
  Run_Blocks(
      blocks, std::max(blocks, 1),
      [&](int b, int) {
        scratch.restore();
        for (int n = b * per_block; n < std::min(count, (b + 1) * per_block); ++n) f(n);
      },
      [](int, int) {});
}

void Run_Point_Blocks(int npts, const std::function<void(int first, int last)>& f) {
  const int blocks = (std::max(npts, 0) + block_points - 1) / block_points;
  Run_Blocks(
      blocks, std::max(blocks, 1),
      [&](int b, int) { f(b * block_points + 1, std::min(npts, (b + 1) * block_points)); }, [](int, int) {});
}

Point_Pass_Counts Run_Point_Pass(int p, Reflection_Routine reflection, Point_Routine point, bool background_points,
                                 int& negative_gaussian, int& negative_lorentzian) {
  const int npts =
      std::max(0, std::min({at1(Measured_Patterns, p).NPTS, Pattern_Points.KR.extent(0), Dimension_Limits.MaxPOINT}));
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  const int npar = pi::Refined_Count();
  // The ring takes every reflection of the pattern where their rows fit:
  // no block then waits for the slots of the blocks before it.
  int reflections = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) reflections += std::max(0, Phase_Reflection_Count(ph, p));
  pi::Ring.prepare(pi::Ring_Capacity(reflections, npar), npar);
  const int overlap = pi::Ring.slots;
  const auto reach_of = [&](int i) {
    Point_Reach r;
    const std::int64_t K = Pattern_Points.KR(i, p);
    if (maxr <= 0 || K == maxr) return r;
    r.summed = true;
    r.first = static_cast<int>(K % maxr);
    r.last = static_cast<int>((K / maxr) % maxr);
    return r;
  };

  // The reflections each block needs: first_needed .. last_needed, each
  // block's own on any thread.
  const int blocks = (npts + block_points - 1) / block_points;
  std::vector<int> first_needed(static_cast<std::size_t>(blocks), INT_MAX), last_needed(static_cast<std::size_t>(blocks), 0);
  Run_Point_Blocks(npts, [&](int first, int last) {
    const std::size_t e = static_cast<std::size_t>((first - 1) / block_points);
    for (int i = first; i <= last; ++i) {
      const Point_Reach r = reach_of(i);
      if (!r.reached()) continue;
      first_needed[e] = std::min(first_needed[e], r.first);
      last_needed[e] = std::max(last_needed[e], r.last);
    }
  });

  const Peak_Scratch scratch;

  // The blocks' slots, as many as the threads keep busy in runs of blocks
  // and the memory allows (a block's sums take at most the matrix of every
  // parameter).
  const double bytes = 8.0 * static_cast<double>(npar) * npar;
  const int affordable = static_cast<int>(std::max(1.0, slot_bytes_budget / std::max(bytes, 1.0)));
  const int slots = std::max(1, std::min({slots_per_thread * Active_Thread_Count(), affordable, std::max(blocks, 1)}));
  std::vector<Block_Result>& results = block_results;
  if (results.size() < static_cast<std::size_t>(slots)) results.resize(static_cast<std::size_t>(slots));

  // The points of block b; `interleaved`: each point's reflections computed
  // just before it, where the block needs more than the ring holds.
  int next = 1;  // the next reflection to compute
  const auto sum_block = [&](int b, Block_Result& result, bool interleaved) {
    scratch.restore(p);
    pi::Forget_Slot_Peaks();
    Normal_Sums& sums = block_sums;
    sums.reset(npar);
    result.counts = {};
    pi::Block_Store.sums = &sums;
    pi::Block_Store.deriv.assign(Parameter_Vector.DERIV.size(), 0.0f);
    pi::Block_Store.background_pattern = 0;
    // The block's reflections are all made (but where they are made along
    // its points): the columns of their rows.
    const std::size_t e = static_cast<std::size_t>(b);
    pi::Start_Block_Columns(first_needed[e], last_needed[e], npar, interleaved);
    struct Release {
      ~Release() { pi::Block_Store.sums = nullptr; }
    } release;
    const int last_point = std::min(npts, (b + 1) * block_points);
    for (int i = b * block_points + 1; i <= last_point; ++i) {
      const Point_Reach r = reach_of(i);
      if (!r.summed) continue;
      ++result.counts.points;
      const float x = Pattern_Points.TXV(i, p);
      if (r.reached()) {
        ++result.counts.with_reflections;
        at1(Point_Reflections.FIRST, p) = r.first;
        at1(Point_Reflections.LAST, p) = r.last;
        if (interleaved && next <= r.last) {
          // The reflections write DERIV itself.
          pi::Block_Store.sums = nullptr;
          for (; next <= r.last; ++next) reflection(next, p, negative_gaussian, negative_lorentzian);
          pi::Block_Store.sums = &sums;
        }
        point(i, p, x);
      } else if (background_points) {
        at1(Point_Reflections.FIRST, p) = 0;
        at1(Point_Reflections.LAST, p) = 0;
        point(i, p, x);
      } else {
        Pattern_Points.YC(i, p) = 0.0f;
      }
    }
    sums.fold_block(result.sums);
  };

  Point_Pass_Counts counts;
  Normal_Sums& total = pi::Point_Sums;
  total.fold();
  if (total.size() != npar) {
    Flush_Normal_Sums();
    total.reset(npar);
  }
  const auto commit = [&](const Block_Result& result) {
    total.add_sums(result.sums);
    counts.points += result.counts.points;
    counts.with_reflections += result.counts.with_reflections;
  };

  // Where the ring holds every reflection the points need and each is
  // computed from its phase alone, they are all computed first, side by
  // side; the blocks then only sum.
  int needed = 0;
  for (const int last : last_needed) needed = std::max(needed, last);
  if (needed >= next && needed < overlap && Active_Thread_Count() > 1 && reflections_computed_apart(p)) {
    make_reflections_apart(p, next, needed, reflection, scratch, negative_gaussian, negative_lorentzian);
    next = needed + 1;
  }

  // The blocks run in stretches over which the ring holds every reflection a
  // block needs from its first to its last, at every moment: a reflection
  // is made in its slot once the blocks that read the slot's last one are
  // committed, so the reflections a block needs are never overwritten
  // before it is done. The reflections of the blocks ahead are made along
  // the way by whichever thread is free (Block_Inputs), in ascending order.
  // A block whose reflections the ring cannot hold at once is computed
  // alone, each point's reflections just before it.
  std::vector<int> lowest_from;  // of a stretch: the lowest first_needed from each of its blocks on
  for (int b = 0; b < blocks;) {
    lowest_from.clear();
    const auto fits = [&](int at, int lowest) {
      const std::size_t e = static_cast<std::size_t>(at);
      return lowest == INT_MAX || (last_needed[e] - lowest + 1 <= overlap && (next - 1) - lowest + 1 <= overlap);
    };
    int end = b;
    while (end < blocks) {
      const int f = first_needed[static_cast<std::size_t>(end)];
      if (!fits(end, f)) break;
      // The blocks before this one now reach down to f at least.
      std::size_t k = lowest_from.size();
      bool fit = true;
      while (k > 0 && lowest_from[k - 1] > f) {
        if (!fits(b + static_cast<int>(k) - 1, f)) {
          fit = false;
          break;
        }
        --k;
      }
      if (!fit) break;
      for (std::size_t m = k; m < lowest_from.size(); ++m) lowest_from[m] = f;
      lowest_from.push_back(f);
      ++end;
    }
    if (end == b) {
      // One block alone needs more than the ring holds.
      sum_block(b, results[0], true);
      commit(results[0]);
      ++b;
      continue;
    }
    const int first_block = b, stretch = end - b;
    Block_Inputs reflections;
    reflections.made = next - 1;
    reflections.needs = [&](int k) { return last_needed[static_cast<std::size_t>(first_block + k)]; };
    reflections.allowed = [&](int c) {
      if (c >= stretch) return INT_MAX;
      const int lowest = lowest_from[static_cast<std::size_t>(c)];
      return lowest == INT_MAX ? INT_MAX : lowest + (overlap - 1);
    };
    reflections.start = [&] { scratch.restore(p); };
    reflections.make = [&](int j) { reflection(j, p, negative_gaussian, negative_lorentzian); };
    const auto sum = [&](int k, int slot) { sum_block(first_block + k, results[static_cast<std::size_t>(slot)], false); };
    const auto add = [&](int, int slot) { commit(results[static_cast<std::size_t>(slot)]); };
    // With every reflection of the stretch made, the blocks only sum: they
    // are handed out in runs.
    int stretch_needs = 0;
    for (int k = 0; k < stretch; ++k) stretch_needs = std::max(stretch_needs, reflections.needs(k));
    if (stretch_needs <= reflections.made)
      Run_Blocks(stretch, slots, sum, add);
    else
      Run_Blocks(stretch, slots, sum, add, reflections);
    next = std::max(next, reflections.made + 1);
    b = end;
  }
  return counts;
}

}  // namespace tlvr::engine

// What the units of the profile calculation share: the point index of an x
// value, the sign a refined quantity carries into DERIV, and the per-pattern
// module values of the point loop.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "tlvr_engine_profile.h"

namespace tlvr::engine::profile_internal {

// The point of pattern p at x: int((x - Thmin)/Step + 1.5) for equally spaced
// points, otherwise the interval locate_r finds over TXV(1..NPTS); not
// clamped (the callers clamp to their own rules). Values beyond the range of
// int give 0 or NPTS + 1.
int Point_Index(int pattern, float x);

// +1 or -1: the sign of a decoded multiplier, 0 counting as positive.
inline float multiplier_sign(float multiplier) { return multiplier < 0.0f ? -1.0f : 1.0f; }

// Adds sign x value to DERIV(number) when the number is a refined parameter
// (inside a block of a point pass, to the block's derivative store).
void Add_Derivative(int number, float multiplier, float value);

// What the per-reflection routine leaves for the per-point sums of each
// reflection in hand, in its slot c = (j mod slots) + 1: its derivative row,
// one contiguous row of NPAR values, so that the per-point sum reads each
// row in order, and its tangents and strain width. The slots are at least
// MaxOVERL, the reflections a point may need; a point pass gives every
// reflection of its pattern a slot of its own where their rows fit
// Ring_Capacity, so that the blocks of points of a dense pattern need no
// slot twice and run side by side. The ring holds what DERSTO, TANN, TANN2
// and HSS of the parameter vector were sized for.
struct Reflection_Ring {
  std::vector<float> rows;
  std::vector<float> tann, tann2, hss;  // from slot 1, entry 0 unused
  int slots = 0;
  int width = 0;
  // Sizes the ring for `count` slots of `parameters` values; a ring already
  // so sized is left untouched, while the blocks of a pass read it.
  void prepare(int count, int parameters);
  int slot(int j) const { return j % slots + 1; }
  float* row(int c) { return rows.data() + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(width); }
};
extern Reflection_Ring Ring;
// The slots of the ring for a pass over a pattern of `reflections`
// reflections with `parameters` refined: one for each reflection where their
// rows take at most ring_bytes_budget, else as many as fit; never fewer than
// MaxOVERL.
int Ring_Capacity(int reflections, int parameters);

// What each refined parameter moves in the peak of a reflection of a phase,
// for the phase's profile code: the per-point routine multiplies the stored
// row entry by the factor of this kind.
enum Derivative_Kind : std::uint8_t {
  kind_intensity,  // the factor 1
  kind_none,       // the factor 0
  kind_width_left,   // squared Gaussian width (left side of code 11)
  kind_width_right,  // squared width of the right side of code 11
  kind_width_both,   // a term of both squared widths of code 11
  kind_position,
  kind_cell,       // twice the derivative of the position
  kind_asym_a,
  kind_asym_b,
  kind_eta,        // mixing (left side of code 11), exponent m of code 6
  kind_eta_right,  // mixing of the right side of code 11
  kind_tripled_eta,
  kind_tripled_low,
  kind_tripled_high,
  kind_tripled_shift,       // the side shift, times 57.29578 tan theta
  kind_tripled_high_slope,  // the high weight, times tan theta
  kind_tch_gauss,   // code 7: squared Gaussian width
  kind_tch_lorentz,
  kind_tch_lorentz_tan,  // code 7: the Lorentzian width, times tan theta
  kind_tch_strain,
  kind_tch_xi,
  kind_s_l,
  kind_d_l,
  kind_count
};

// The kinds of parameters 1..NPAR of every phase of pattern p (index 0
// unused), built by Classify_Parameters from the parameter numbers of the
// profile and global slots, in the order of the tables a later entry
// overrides. The refined parameters of a reflection group are classified
// per reflection.
struct Parameter_Kinds_Type {
  int pattern = 0;
  int parameters = 0;
  std::array<std::vector<std::uint8_t>, Max_Phases> kind;
  // Per phase the parameters (0-based) whose kind is not the intensity, with
  // their kinds: the per-point sum adds every row entry as an intensity
  // derivative and corrects these few.
  std::array<std::vector<std::pair<int, std::uint8_t>>, Max_Phases> other;
};
extern Parameter_Kinds_Type Parameter_Kinds;
void Classify_Parameters(int pattern);
// The kind of the group parameter g + n (n = 0..4) for profile code `code`.
Derivative_Kind Group_Kind(int code, int n);

// The Thompson-Cox-Hastings factors of a code 7 peak (kinds tch_*): d2 and
// d3 the relative derivatives of the peak by its width H and its mixing,
// hg and hl the Gaussian and Lorentzian widths, hss the strain width, xi the
// strain mixing and tann the angular factor of X and the strain.
void Tch_Width_Factors(std::array<float, kind_count>& fac, float d2, float d3, float hg, float hl, float H,
                       float hss, float xi, float tann);
// The partials of the width H and mixing eta of a code 7 peak by its
// Gaussian and Lorentzian widths (Tch_Derivatives), which the factors need,
// and the factors from them.
struct Tch_Partials {
  float dH_dhg = 0.0f, dH_dhl = 0.0f, deta_dhg = 0.0f, deta_dhl = 0.0f;
};
Tch_Partials Tch_Partials_Of(float hg, float hl, float H);
void Tch_Width_Factors(std::array<float, kind_count>& fac, float d2, float d3, const Tch_Partials& t, float hg,
                       float hl, float hss, float xi, float tann);

// The asymmetry factor A = 1 - (Asy1 Fa + Asy2 Fb)/tann - (Asy3 Fa + Asy4 Fb)/tann2
// of a peak at reduced distance t = Delta/H (A = 1 when `use` is false, 1e-4
// when not positive), with Fa, Fb and d ln A / dt.
struct Asymmetry {
  float A = 1.0f;
  float Fa = 0.0f, Fb = 0.0f;
  float dlnA_dt = 0.0f;  // d ln A / dt, t = Delta / H
  bool active = false;   // A depends on the parameters (not floored, below the limit)
};
Asymmetry Asymmetry_At(bool use, float delta, float H, float tann, float tann2, const std::array<float, 4>& asy);

// The fade of a peak at the end of its window into the derivatives the
// shape left in the peak-shape state for the peak value V at x2: Dlog (the
// derivative of -ln V by x2) and Dprof_1, Dprof_2 (of V by the position and
// by the width Fwhm) take the fade's; V itself, and so the ratios of the
// other derivatives to it, stay those of the shape. The caller multiplies
// the peak's contribution by fade.value.
void Fade_Peak_Derivatives(const Window_Fade& fade, float V, float x2);

struct Point_Derivatives;

// d(0..npar-1) += G x row x the factor of each parameter's kind (the kinds
// of Classify_Parameters for phase ph), with the reflection's own slots
// c0 .. c0 + 4 by the kinds of `code`.
void Apply_Factors(Point_Derivatives& d, int p, int ph, int n, int c0, int code, float G,
                   const std::array<float, kind_count>& fac);

// The factors of the asymmetry rows of the peak in hand (phase ph, slot n,
// peak value V, from the peak-shape state) and the asymmetry's shares of the
// position factor and of the factor of the squared width. With the asymmetry
// off the rows keep 1 (their entries are 0); a floored factor gives them 0.
// `known`, when given, is the peak's asymmetry already taken at this point.
struct Asymmetry_Shares {
  float position = 0.0f, width2 = 0.0f;
};
Asymmetry_Shares Asymmetry_Rows(std::array<float, kind_count>& fac, int p, int ph, int n, float V,
                                const Asymmetry* known);

// The terms of Tch_Pv_Point_Derivatives (code 7) and Pv_Point_Derivatives
// (code 12) added to the point's sums d (NPAR values) instead of DERIV.
void Tch_Pv_Terms(Point_Derivatives& d, int p, int r, int n, int c0, float G, float V, float A, const Asymmetry* known);
void Pv_Terms(Point_Derivatives& d, int p, int n, int c0, float G, float V, float A, const Asymmetry* known);

// The normal sums of the points since the last flush, on the program's
// thread.
extern Normal_Sums Point_Sums;
// What a thread of a point pass gives the points of its block in hand: the
// block's normal sums and the derivative store that stands for DERIV (as
// long as DERIV). Empty outside a block: the points add to Point_Sums and
// DERIV.
struct Point_Block_Store {
  Normal_Sums* sums = nullptr;
  std::vector<float> deriv;
  // The columns (0-based parameters) in which the points of the block in
  // hand may have derivatives other than 0, in the order they joined, and
  // their marks; every column where `every_column` (Start_Block_Columns).
  std::vector<int> columns;
  std::vector<char> in_columns;
  bool every_column = true;
  // The derivatives of the point in hand (Start_Point_Derivatives).
  std::vector<double> point;
  // The bounds by which the background points of pattern
  // `background_pattern` (0: none yet in this block) place a point, made at
  // the block's first point that needs them: the points do not move during
  // a pass.
  int background_pattern = 0;
  std::vector<float> background_bounds;
};
extern thread_local Point_Block_Store Block_Store;
// The normal sums and the derivatives the point in hand adds to.
inline Normal_Sums& Sums_In_Hand() { return Block_Store.sums != nullptr ? *Block_Store.sums : Point_Sums; }
std::span<float> Derivatives_In_Hand();

// The columns the points of the block in hand may touch (Block_Store): at
// the start those in which the ring rows of its reflections first .. last
// are not 0 (none for first > last); every column where they are most of
// them, and for `every` (the reflections made along the points). Clears the
// point's derivatives.
void Start_Block_Columns(int first, int last, int npar, bool every);
// Column k (0-based), outside the columns of block s, among them where a
// term of its own that is `nonzero` comes, so that this point and those
// after it sum it (every column where the columns become most of them);
// false where the term is 0 and adds nothing.
bool Join_Block_Column(Point_Block_Store& s, int k, bool nonzero);

// The derivatives of the point in hand by the NPAR refined parameters (0-based,
// in double) and the columns they may be other than 0 in: those of the block
// in hand, or every column (no block, or one that takes every column).
struct Point_Derivatives {
  std::span<double> values;
  Point_Block_Store* block = nullptr;
  bool every_column() const { return block == nullptr || block->every_column; }
  double* data() const { return values.data(); }
};
// The point's derivatives, all 0: inside a block only its columns are
// cleared, the others staying 0 through the block.
Point_Derivatives Start_Point_Derivatives(int npar);
// d += a row, for a ring row of one of the point's reflections: over the
// block's columns alone, where the row's other entries are 0 (a factor that
// is not finite spreads over every column, as it would).
void Add_Row(Point_Derivatives& d, const float* row, double a);
// d[k] += value (a term of one column), k joining the block's columns where
// the term is not 0.
inline void Add_Point_Term(Point_Derivatives& d, int k, double value) {
  if (!d.every_column() && d.block->in_columns[static_cast<std::size_t>(k)] == 0 &&
      !Join_Block_Column(*d.block, k, value != 0.0))
    return;
  d.values[static_cast<std::size_t>(k)] += value;
}

// The weight of point i by the pattern's scheme Iwg (with the variance of
// Iwg 1 renewed from y + b); a variance that is not positive takes 1.
float Point_Weight(int i, int p, float y, float b);

// The end of every per-point routine: DERIV = dp plus the background
// derivatives of the point, YC(i) = y, and for a refined pattern the point's
// weighted terms added to the normal sums. The optimised calculation modes
// weight every scheme but Iwg 1 by 1/VAR and give a transformed background
// curve no derivatives.
enum class Point_Tail { general, optimised };
void Finish_Point(int i, int p, Point_Derivatives& dp, double y, bool refine, Point_Tail tail);

// The point loop of a pattern: Run_Point_Pass with the points no reflection
// reaches summed only when the background is refined, the counters of
// Point_Reflections set, the normal sums flushed into RJAC and VX.
void Sweep_Pattern(int p, Reflection_Routine reflection, Point_Routine point, int& negative_gaussian,
                   int& negative_lorentzian);

// The refined-parameter count the profile routines use (0..MaxPARAM).
inline int Refined_Count() { return std::clamp(Run_Flags.Refined_Parameter_Count, 0, Dimension_Limits.MaxPARAM); }

// The reciprocal-metric matrix (upper triangle) of phase ph in pattern p
// from its slots 6..11.
Metric_Upper Phase_Metric(int ph, int p);

// The constant-wavelength reflection of the general mode, or of the modes
// that leave parts of the model out: the pseudo-Voigt modes (every phase
// code 7, no layer broadening, no per-phase zero and sample shifts) and the
// fast modes (no strain, size or hkl-dependent broadening or shift, no
// reflection groups, propagation vectors, layer broadening or per-phase
// shifts; the intensity by Structure_Factor_Nuc).
enum class Cw_Variant { general, pseudo_voigt, fast };
// With `window_only` the position and widths alone (REFS columns 1, 2 and
// 4, HALFG, HALFL, GAM), from which the ordering draws the reflection's
// window: no intensity, no derivative row, no line on a negative width.
void Reflection_Profile_Cw(int j, int p, int& negative_gaussian, int& negative_lorentzian, Cw_Variant variant,
                           bool window_only = false);

// The start of every per-reflection routine: DERIV cleared over its full
// length, the ring made ready for the refined parameters (where no pass has
// prepared it) and the row of reflection r (its slot, returned) cleared.
int Start_Reflection(int r, int npar);

// The value a width (or squared width) that came out negative is fixed to.
// While it is fixed the width no longer follows the parameters that make
// it, so its derivative by them is 0: the per-point factors test the stored
// width with the two predicates below before they divide by it.
inline constexpr float Fixed_Width = 1.0e-10f;
// A Gaussian width (HALFG: the FWHM, or the variance of a time-of-flight
// peak) fixed, or 0 (no width to divide by).
inline bool Gaussian_Width_Fixed(float stored) { return !(stored > Fixed_Width); }
// A Lorentzian width (HALFL) fixed. A width of exactly 0 is not: it is a
// pure Gaussian peak, whose Lorentzian parameters keep their derivatives so
// that they can move off 0.
inline bool Lorentzian_Width_Fixed(float stored) { return stored == Fixed_Width; }

// Stores a width, or Fixed_Width with the flag set to -1 when it is negative;
// true when it was fixed.
inline bool Store_Width(float value, float& stored, int& flag) {
  if (value < 0.0f) {
    stored = Fixed_Width;
    flag = -1;
    return true;
  }
  stored = value;
  return false;
}

// The scattering vector of reflection r of phase ph in pattern p: its
// indices, plus propagation vector IHKL(r, p) when that names one of the
// phase's vectors (then `satellite`, with its number ivk).
struct Scattering_Vector {
  std::array<float, 3> x{};
  int ivk = 0;
  bool satellite = false;
};
Scattering_Vector Reflection_Vector(const Reflection_Code& code, int r, int p, int ph);
// 1/d^2 of x by the metric.
inline float Inverse_D2(const Metric_Upper& M, const std::array<float, 3>& x) {
  return M[0][0] * x[0] * x[0] + M[1][1] * x[1] * x[1] + M[2][2] * x[2] * x[2] + M[1][2] * x[1] * x[2] +
         M[0][2] * x[0] * x[2] + M[0][1] * x[0] * x[1];
}
// The derivatives of the hkl-dependent shift model of phase ph by its
// parameters (Shift1 .. Shift3, or the 21 of slots 64 .. 84), DA times
// `factor`.
void Add_Shift_Derivatives(int ph, int p, const Model_Derivative_Vector& DA, float factor);
// The derivatives by the three components of propagation vector ivk of
// phase ph: d(1/d^2)/dk_i times P, with the signs of their multipliers.
void Add_Vector_Derivatives(int ph, int ivk, const Metric_Upper& M, const std::array<float, 3>& x, float P);

// What a 2theta reflection's peak needs at every point that is fixed for the
// reflection, kept per overlap slot on each thread and taken again when the
// thread forgets its peaks (Forget_Slot_Peaks: a new pattern, a new block of
// a point pass) or the reflection, its position or widths change; the
// position again when the pattern's shifts change. Shared by the general and
// the optimised modes.
struct Slot_Peak {
  unsigned generation = 0;  // of the thread's peaks when the entry was taken
  int reflection = 0;
  int packed = 0;  // IREFS
  float P2 = 0.0f, H = 0.0f, HR = 0.0f;
  std::array<float, 6> shifts{};
  int phase = 0, code = 0;
  bool contributes = false;  // a phase of the run that contributes to the pattern, H > 0
  bool own_shifts = false;   // the phase's own zero and sample shifts (Ph_Shift)
  float P = 0.0f;  // the peak position with the zero and sample shifts
  float theta = 0.0f;
  bool positioned = false;
  // The reflection's quantities of the cycle: its Gaussian and Lorentzian
  // widths, mixing (GAM), axial-divergence terms, factor (REFS column 3),
  // intensity (FF) and correction (CORR); the tangents and strain width of
  // its overlap slot and the partials of its width and mixing (code 7),
  // taken by the general mode's per-point sum when it first needs them.
  float hg = 0.0f, hl = 0.0f, gam = 0.0f, s_l = 0.0f, d_l = 0.0f, factor = 0.0f, ff = 0.0f, corr = 0.0f;
  bool spec_ref = false;  // SPEC_REF, with its first own slot ICOD
  int icod = 0;
  bool ring_taken = false;
  float tann = 0.0f, tann2 = 0.0f, hss = 0.0f;
  bool tch_made = false;
  Tch_Partials tch;
};
// What Peak_In_Reach reads of pattern p, taken once per point: the
// reflection columns and the pattern's shifts and window.
struct Peak_Columns {
  int p = 0;
  std::span<const float> refs;  // REFS of the pattern, rows rows per column
  std::size_t rows = 0;
  std::span<const float> halfl;
  std::span<const int> irefs;
  float zero = 0.0f, sycos = 0.0f, sysin = 0.0f, wdt2 = 0.0f;
  bool perpendicular = false;
  int overlap = 1;  // MaxOVERL (at least 1)
};
Peak_Columns Pattern_Peak_Columns(int p);
// The peak of reflection j of the pattern when its phase contributes, its
// width is positive and point x lies within WDT widths (of the wider side)
// of it, otherwise nullptr; with the phase's own zero and sample shifts when
// `phase_shifts` (the general mode) and the phase has them.
Slot_Peak* Peak_In_Reach(const Peak_Columns& columns, int j, float x, bool phase_shifts);
// The same with j's overlap slot c = (j mod MaxOVERL) + 1 given.
Slot_Peak* Peak_In_Reach(const Peak_Columns& columns, int j, int c, float x, bool phase_shifts);
// Forgets the peaks of the calling thread (a new pattern, parameter list or
// block of a point pass).
void Forget_Slot_Peaks();
// The peak-shape state of the general mode for `peak` (a reflection of
// pattern p) at x: the phase, the mixing values of its code (the Pearson VII
// constants refreshed), the asymmetry switch, width, position and distance,
// and the axial-divergence sums of codes 7 and 12. `profile` is the
// pattern's column of profile values (Profile_Value.slice(p)).
void Set_General_Peak_State(const Slot_Peak& peak, int p, float x, std::span<const float> profile);

// The phase of a reflection's code when it is a phase of the run that
// contributes to pattern p, otherwise 0.
inline int Contributing_Phase(int packed, int p) {
  const int ph = Unpack_Reflection_Code(packed).phase;
  if (ph < 1 || ph > std::min(Run_Flags.Nph, Max_Phases)) return 0;
  return Phase_Pattern(ph, p).Contribution == 1 ? ph : 0;
}

// The atoms of the phases before ph.
int Atom_Offset(int ph);

// The intensity of reflection r of phase ph in a time-of-flight or
// energy-dispersive pattern p before its corrections: FF as it stands for
// the profile-matching types (+-2, +-3), otherwise the structure-factor
// service of the phase's type (nuclear, the main reflections of +-10 with
// their magnetic part, the magnetic types 1, 5 and the satellites of 10, the
// symmetry modes of +-6); 0 without one.
float Tof_Edx_Intensity(int p, int r, int ph, const std::array<float, 3>& x, float ss, bool satellite);
// The intensity of a reflection of a magnetic phase (types 1, -1, 5, -5 and
// the satellites of 10, -10) by the phase's description: the conical model
// (types 5, -5, with the integer indices H), helices (Hel 2), basis functions
// (Isy -2) or magnetic symmetry operators; the derivatives go to DERIV.
float Full_Magnetic_Intensity(int p, int r, int ph, const std::array<int, 3>& H, const std::array<float, 3>& x,
                              float ss);
// The magnetic part that a reflection of type 10 or -10 without vector (a
// phase without vectors with magnetic matrices) or of type 15 or -15 (its
// vector switched magnetic, magnetic matrices given) adds to the nuclear
// intensity; 0 otherwise. Kept in Magnetic_FF(r, p).
float Reduced_Magnetic_Intensity(int p, int r, int ph, const std::array<float, 3>& x, float ss);

// The preferred-orientation correction of I: through `service` when set
// (with derivatives when npar > 0), otherwise the reflection's CORR times I
// and the first npar entries of deriv.
using Orientation_Service = void (*)(int pattern, int reflection, int phase, float q, float ss,
                                     const std::array<float, 3>& hkl, const Metric_Upper& metric, float& intensity,
                                     int derivatives);
void Correct_Orientation(Orientation_Service service, int p, int r, int ph, float Q, float ss,
                         const std::array<float, 3>& x, const Metric_Upper& M, float& I, float* deriv, int npar);
// value times the decoded multiplier added to DERIV of the parameter of
// profile slot `slot` of phase ph, or of global slot `slot`, in pattern p.
void Add_Profile_Derivative(int ph, int slot, int p, float value);
void Add_Global_Derivative(int slot, int p, float value);

// Stops the run, with a line naming the phase, its type or profile code and
// the pattern, when a phase contributing to a time-of-flight or
// energy-dispersive pattern has no structure-factor routine or no peak
// kernel in that unit.
void Check_Phases_For_Unit(int p);

// The intensities FF of the profile-matching entries of a pattern's list
// before it is made again, by the entry's code IREFS and vector number IHKL.
class Earlier_Entries {
 public:
  void keep(int irefs, int ihkl, float ff) { intensities_[key(irefs, ihkl)] = ff; }
  std::optional<float> intensity(int irefs, int ihkl) const {
    const auto at = intensities_.find(key(irefs, ihkl));
    if (at == intensities_.end()) return std::nullopt;
    return at->second;
  }

 private:
  static std::int64_t key(int irefs, int ihkl) {
    return static_cast<std::int64_t>(irefs) * 65536 + static_cast<std::int64_t>(ihkl);
  }
  std::unordered_map<std::int64_t, float> intensities_;
};

// Every per-reflection value of entries 1 .. count of pattern p (REFS with
// its six columns, all but the scratch Mhv) as they stood when the copy was
// made, with the copy of one of them into an entry, and the reflection
// counts of the pattern's phases.
class Reflection_List_Copy {
 public:
  Reflection_List_Copy(int p, int count);
  // Entry `from` of the copy into entry `to` of the pattern's arrays.
  void copy(int from, int to) const;
  // Every entry and count back as they were.
  void restore() const;

 private:
  int pattern_ = 0;
  std::array<int, Max_Phases> counts_{};
  std::vector<std::function<void(int, int)>> copies_;
  std::vector<std::function<void()>> restores_;
};

// The generated list of phase ph in pattern p (Generate_Reflections). With
// `earlier`, the list made again in a cycle: nothing is listed, and an entry
// of a profile-matching phase that `earlier` holds takes its intensity there
// instead of a starting one.
void Generate_Phase_Reflections(int p, int max_reflx, int ph, const Earlier_Entries* earlier);

}  // namespace tlvr::engine::profile_internal

// The generated reflection list of a phase in a pattern: the range of
// sin(theta)/lambda and the window of positions from the pattern's x range,
// the symmetry used for the generation, the unique reflections of the
// library's generator, their entries (satellites, wavelengths, codes,
// special reflections, per-entry quantities) and the order by position.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_data_reflection_list_entries.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace {

namespace cs = crystallographic_symmetry;
namespace ru = reflections_utilities;
namespace fio = fortran_io;

constexpr int listing_unit = 7;
constexpr float eps = 0.001f;
constexpr double pi = 3.14159265358979323846;
constexpr float max_theta = 1.5620697f;  // 89.5 degrees
constexpr float density_factor = 0.8772982f;  // 16 pi^2 / 180
constexpr int npr_tch = 7;
constexpr int npr_tof_two_regimes = 10;
constexpr int special_values = 5;  // profile slots of each special reflection
// The entries whose quantities are taken together, and by one thread.
constexpr std::size_t pending_entries = 32768;
constexpr int entry_block = 256;
inline constexpr std::string_view too_many_text = " Too many reflections ";

void listing(const std::string& line) {
  if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, line);
}

// The stop of a list that outgrows MaxREFLX, with the line of the dimension
// file that would hold `needed` reflections. A list that a later cycle
// remakes ends the cycles instead (Limit_Exceeded): the run keeps the model
// of the cycle before.
[[noreturn]] void too_many_reflections(int max_reflx, bool listed, long long needed, bool remade) {
  if (listed) listing(fio::fmt_apart("(I4,A)", max_reflx, "  Too many reflections"));
  Write_Message_Value(" Too many reflections", max_reflx, 0.0f, 1);
  const long long at_least = std::max<long long>(needed, max_reflx + 1LL);
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxREFLX, at_least)) {
    listing(line);
    Write_Screen_Line(line);
  }
  if (remade && Refinement_Control.Current_Cycle > 1)
    throw Limit_Exceeded{"MaxREFLX = " + std::to_string(max_reflx) + " holds fewer than the " +
                         std::to_string(at_least) + " reflections its list needs"};
  Stop_Warning_Box(too_many_text, 1);
  Stop_Program(too_many_text);
}

// The number of reflections one general reflection stands for, Friedel
// pairs as one: the rotations of the group with their opposites (the Laue
// group), at least 2.
int laue_order(const cs::Group_Symmetry_Type& group) {
  std::vector<cs::Mat3<int>> rotations;
  for (const cs::Seitz_Operator_Type& op : group.SymOp)
    for (int sign : {1, -1}) {
      cs::Mat3<int> r = op.Rotation;
      for (auto& row : r)
        for (int& x : row) x *= sign;
      if (std::find(rotations.begin(), rotations.end(), r) == rotations.end()) rotations.push_back(r);
    }
  return std::max(2, static_cast<int>(rotations.size()));
}

// About how many unique reflections lie between the two limits of
// sin(theta)/lambda: the reciprocal-lattice points of the shell (its volume
// times the cell's) over the equivalents of a general reflection and the
// centring translations. Reflection conditions of zones and rows thin
// planes and lines of points, not the volume, so the count holds for a
// large shell to a few per cent.
double estimated_reflections(const crystal_metrics::Cell_Type& cell, const cs::Group_Symmetry_Type& group, float smin,
                             float smax) {
  const double high = 2.0 * static_cast<double>(std::max(smax, 0.0f));
  const double low = 2.0 * static_cast<double>(std::clamp(smin, 0.0f, std::max(smax, 0.0f)));
  const double points = 4.0 / 3.0 * pi * (high * high * high - low * low * low) * static_cast<double>(cell.Dir_Vol);
  return points / (static_cast<double>(laue_order(group)) * std::max(1, group.Num_Latt));
}

// The limits of the generation and the window of positions.
struct Range {
  float smin = 0.0f, smax = 0.0f;
  float dmax = 0.0f, dmin = 0.0f;
  float xlow = 0.0f, xhigh = 0.0f;
  float rho0 = 0.0f;
};

float mean_step(int p) {
  const Engine_Array<float, 2>& x = Pattern_Points.TXV;
  const int npts = std::min(at1(Measured_Patterns, p).NPTS, x.allocated() ? x.extent(0) : 0);
  if (npts < 2) return Pattern_Slot(p).Step;
  return (Pattern_Points.TXV(npts, p) - Pattern_Points.TXV(1, p)) / static_cast<float>(npts - 1);
}

Range generation_range(int p, int ph, float volume) {
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
  const auto par = [&](int slot) { return Profile_Parameters.Profile_Value(ph, slot, p); };
  const float dlim = pp.dlim;
  const float step = mean_step(p);
  const float dtt1 = at1(Global_Parameters.Effective_Dtt1, p);
  const float lambda1 = f.Lambda[0], lambda2 = f.Lambda[1];
  Range r;
  switch (f.Uni) {
    case 0: {
      r.xlow = f.Thmin;
      r.smin = std::max(math_general::sind_sp(f.Thmin / 2.0f) / lambda1, 0.001f);
      const float theta = f.Thmax / 2.0f * static_cast<float>(pi / 180.0);
      const float t = std::tan(theta), c = std::cos(theta);
      const float h2 = (par(3) * t + par(4)) * t + par(5) + par(34) / (c * c);
      const float hg = h2 >= 1.0e-20f ? std::sqrt(h2) : 1.0e-10f;
      float h = hg;
      if (pp.Npr == npr_tch) {
        float eta = 0.0f;
        Tch_Fwhm_Eta(hg, par(15) * t + par(16) / c, h, eta);
      }
      float delta = h * f.Wdt * (pf.Nvk > 0 ? 6.0f : 2.0f);
      if (lambda1 < 0.5f) delta *= 0.5f;
      if (lambda1 > 2.5f) delta *= 3.0f;
      if (std::abs(pf.Jbt) == 2) delta = 0.0f;
      r.smax = std::sin(std::min(theta + delta / 2.0f * static_cast<float>(pi / 180.0), max_theta)) / lambda1;
      r.xhigh = std::min(f.Thmax + delta, 179.0f);
      if (lambda2 > lambda1) r.smin *= lambda1 / lambda2;
      if (lambda2 > 0.0f && lambda2 < lambda1) r.smax *= lambda1 / lambda2;
      if (dlim > eps) r.smax = std::min(r.smax, 0.5f / dlim);
      r.rho0 = volume * density_factor * step / (lambda1 * lambda1 * lambda1);
      break;
    }
    case 1: {
      float t_low = f.Thmin;
      if (f.Nex > 0) {
        const float low = Background_Points.Excluded_Low(1, p), high = Background_Points.Excluded_High(1, p);
        if (low <= f.Thmin && f.Thmin < high) t_low = high;
      }
      r.dmax = f.Thmax / (pp.Npr == npr_tof_two_regimes ? at1(Global_Parameters.Effective_Dtt1t, p) : dtt1);
      const float ratio = t_low / dtt1;
      const float margin = ratio < 0.5f ? 0.05f : ratio < 0.6f ? 0.08f : ratio < 0.7f ? 0.1f : 0.15f;
      r.dmin = std::max(0.1f, ratio - margin);
      if (dlim > eps) r.dmin = std::max(r.dmin, dlim);
      r.smin = 0.5f / r.dmax;
      r.smax = 0.5f / r.dmin;
      r.xlow = dtt1 * r.dmin;
      r.xhigh = f.Thmax;
      r.rho0 = 4.0f * static_cast<float>(pi) * step * volume / dtt1;
      break;
    }
    case 2: {
      float e_high = f.Thmax;
      if (f.Nex > 0 && f.Nex <= Max_Excluded_Regions) {
        const float low = Background_Points.Excluded_Low(f.Nex, p), high = Background_Points.Excluded_High(f.Nex, p);
        if (low < f.Thmax && f.Thmax < high) e_high = low;
      }
      r.dmax = dtt1 / f.Thmin;
      r.dmin = dtt1 / e_high;
      r.smin = 0.5f / r.dmax;
      r.smax = 0.5f / r.dmin;
      if (dlim > eps) {
        r.smax = std::min(r.smax, 0.5f / dlim);
        r.dmin = 0.5f / r.smax;
      }
      r.xlow = f.Thmin;
      r.xhigh = f.Thmax;
      r.rho0 = 4.0f * static_cast<float>(pi) * step * volume / dtt1;
      break;
    }
    case 3:
    case 4: {
      const float to_s = f.Uni == 3 ? static_cast<float>(1.0 / (4.0 * pi)) : 0.5f;
      r.smin = f.Thmin * to_s;
      r.smax = f.Thmax * to_s;
      if (dlim > eps) r.smax = std::min(r.smax, 0.5f / dlim);
      r.xlow = f.Thmin;
      r.xhigh = f.Thmax;
      break;
    }
    default: return r;
  }
  if (f.Uni == 0 || f.Uni == 2 || f.Uni == 3 || f.Uni == 4) {
    r.dmax = r.smin > 0.0f ? 0.5f / r.smin : 0.0f;
    r.dmin = r.smax > 0.0f ? 0.5f / r.smax : 0.0f;
  }
  return r;
}

// The text after the lattice letter that gives the group of a Laue class.
std::string laue_group_text(std::string_view laue) {
  struct Row {
    std::string_view laue, text;
  };
  static constexpr Row rows[] = {{"-1", " -1"},         {"2/m", " 2/m"},   {"mmm", " m m m"}, {"4/m", " 4/m"},
                                 {"4/mmm", " 4/m m m"}, {"-3", " -3"},     {"-3m", " -3 m"},  {"6/m", " 6/m"},
                                 {"6/mmm", " 6/m m m"}, {"m-3", " m -3"}, {"m-3m", " m - 3 m"}};
  const std::string_view trimmed = laue.substr(0, laue.find_last_not_of(' ') + 1);
  for (const Row& row : rows)
    if (trimmed == row.laue) return std::string(row.text);
  return " -1";
}

void build_group(std::string_view symbol, cs::Group_Symmetry_Type& group) {
  cs::set_spacegroup(symbol, group);
  if (!cs::symm_error) return;
  const std::string text = " Space group for the generation of reflections: " + std::string(symbol) + " " +
                           cs::symm_error_text;
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

void laue_line(const cs::Group_Symmetry_Type& group, int p) {
  listing("");
  listing(" => Laue symmetry " + fio::fmt("(A5)", group.Laue_Class) + " will be used to generate HKL for pattern# " +
          fio::fmt("(I3)", p));
}

// The working group of the generation (the phase's symbol may be rewritten),
// with its listing lines when `say`.
cs::Group_Symmetry_Type working_group(int p, int ph, bool say) {
  const auto line = [say](const std::string& text) {
    if (say) listing(text);
  };
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const int jbt = std::abs(pf.Jbt);
  cs::Group_Symmetry_Type group;
  if (pf.Isy != 0) {
    if (jbt == 1 || jbt == 5 || jbt == 10) {
      const std::string_view symbol = sym.Space_Group_Symbol;
      const std::string_view trimmed = symbol.substr(0, symbol.find_last_not_of(' ') + 1);
      if (trimmed.size() == 3 && trimmed.substr(1) == " 1" && std::string_view("PABCIFR").find(trimmed[0]) != std::string_view::npos)
        sym.Space_Group_Symbol = std::string(1, trimmed[0]) + " -1";
    }
    build_group(sym.Space_Group_Symbol, group);
    if (say) laue_line(group, p);
  } else if ((jbt == 10 || jbt == 15) && sym.Mag_Below == 1) {
    const cs::Group_Symmetry_Type& own = at1(Phase_Space_Group, ph);
    build_group(std::string(1, own.Latt_Letter) + laue_group_text(own.Laue_Class), group);
    if (say) laue_line(group, p);
    line(" => Only Lattice reflection conditions are considered (magnetic phase)");
  } else {
    group = at1(Phase_Space_Group, ph);
    if (say) laue_line(group, p);
  }
  return group;
}

// The window of positions limited by the user's d limit dlim, with the
// listing of the generation when `say`.
void report_generation(int p, int ph, const Range& r, int count, float dlim, Range& window, bool say) {
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const auto line = [say](const std::string& text) {
    if (say) listing(text);
  };
  const auto inverse = [](float d) { return d > 0.0f ? 1.0f / d : 0.0f; };
  line(fio::fmt_apart("(A,F8.4,A,F8.4,A)", " => Reflections generated between S(1/d)min:", inverse(r.dmax),
                         " A-1 and S(1/d)max:", inverse(r.dmin), " A-1"));
  line(fio::fmt_apart("(A,F8.4,A,F8.4,A)", " =>                                    dmax:", r.dmax,
                         " A   and      dmin:", r.dmin, " A"));
  line(fio::fmt_apart("(A,I6)", " => The number of reflections generated is: ", count));
  line(fio::fmt_apart("(A,F14.4)", " => The max. scatt. variable (gen.ref.) is: ", r.xhigh));
  if (at1(Phase_Flags, ph).Isy != 0) {
    if (Phase_Pattern(ph, p).Irf == -1) {
      line(" => (hkl) progenitors generated from space group symbol");
      line("     a file with hkl-satellites relevant to the present model");
      line("     will be written");
    } else {
      line(" => A new file with relevant HKLs for the present model will be written");
      line("    because isym/=0");
    }
    line("");
  }
  if (dlim <= eps) return;
  line(
      fio::fmt_apart("(A,F14.6,A)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms"));
  const std::string lead = "                                         ";
  const float dtt1 = at1(Global_Parameters.Effective_Dtt1, p);
  switch (f.Uni) {
    case 0:
      window.xhigh = std::min(window.xhigh, 2.0f * math_general::asind_sp(std::min(f.Lambda[0] / (2.0f * dlim), 1.0f)));
      line(fio::fmt_apart("(A,F14.6,A)", lead + "2Theta(max) = ", window.xhigh, " degrees "));
      break;
    case 1:
      window.xlow = std::max(window.xlow, dtt1 * dlim);
      line(fio::fmt_apart("(A,F14.6,A)", lead + "T.O.F.(min) = ", window.xlow, " micro-seconds "));
      break;
    case 2:
      window.xhigh = std::min(window.xhigh, dtt1 / dlim);
      line(fio::fmt_apart("(A,F14.6,A)", lead + "Energy(max) = ", window.xhigh, " KeV "));
      break;
    default: break;
  }
}

}  // namespace

void Generate_Reflections(int p, int max_reflx, int ph) {
  profile_internal::Generate_Phase_Reflections(p, max_reflx, ph, nullptr);
}

void profile_internal::Generate_Phase_Reflections(int p, int max_reflx, int ph, const Earlier_Entries* earlier) {
  const bool say = earlier == nullptr;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  // Entries fit in the capacity given and in the arrays as allocated.
  const int rows = R.REFS.allocated() ? R.REFS.extent(0) : 0;
  const int limit = std::min(max_reflx, rows);

  // 1. Start.
  int nref0 = 0, nsp0 = 0;
  for (int i = 1; i < ph; ++i) {
    nref0 += Phase_Reflection_Count(i, p);
    nsp0 += std::max(0, Phase_Pattern(i, p).Nsp_Ref);
  }
  int nref = nref0;
  const int nvk = std::max(0, pf.Nvk);
  const bool negative_nvk = pf.Nvk_Minus == "Y";
  const bool effective = negative_nvk && at1(Phase_Commands, ph).Eff_Moment;
  const float nu = effective ? static_cast<float>(nvk) : 1.0f;
  // The phase's cell in this pattern: its limits, its reflections and the
  // factors at their positions are those of the pattern's own cell.
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(ph, p);

  // 2. Range, 3. symmetry.
  Reflection_List_Origin(ph, p) = Reflection_List_Source::generated;
  Range range = generation_range(p, ph, cell.Dir_Vol);
  if (f.Uni < 0 || f.Uni > 4) {
    Phase_Reflection_Count(ph, p) = 0;
    return;
  }
  const cs::Group_Symmetry_Type group = working_group(p, ph, say);

  // 4. Generation. A cell that would give far more reflections than the
  // list holds stops here, before the generator runs through them all.
  const float smin = f.Uni == 1 ? 0.0f : range.smin;
  const bool one_wavelength =
      std::abs(f.Lambda[1]) < 0.001f || std::abs(f.Lambda[0] - f.Lambda[1]) < 1.0e-6f;
  const int wavelengths = one_wavelength ? 1 : 2;
  const double expected = estimated_reflections(cell, group, smin, range.smax);
  // What the list would need, for the advice of a list that outgrows it.
  const double factor = static_cast<double>(wavelengths) * (2.0 * static_cast<double>(nvk) + 1.0);
  const long long estimate =
      static_cast<long long>(std::min(std::ceil(nref0 + 1.1 * expected * factor), 2147483647.0));
  if (!(expected * wavelengths <= 2.0 * static_cast<double>(limit) + 64.0)) {
    const std::string line =
        " => Phase" + fio::fmt("(I3)", ph) + " in pattern" + fio::fmt("(I3)", p) + ": its cell (volume " +
        std::string(text::stripped(fio::fmt("(ES10.3)", cell.Dir_Vol))) + " A**3) would give about " +
        std::string(text::stripped(fio::fmt("(ES10.3)", expected * wavelengths))) +
        " reflections up to S(1/d) = " + std::string(text::stripped(fio::fmt("(F10.4)", 2.0f * range.smax))) +
        " A-1, more than MaxREFLX =" + fio::fmt("(I8)", limit);
    listing(line);
    Write_Screen_Line(line);
    too_many_reflections(limit, true, estimate, !say);
  }
  // The unique reflections are generated whole, whatever the list holds: a
  // list that outgrows its limit is counted to its end before the advice,
  // which then holds it in one step.
  std::vector<ru::Hkl_Short_Type> generated(
      static_cast<std::size_t>(std::max({limit, 0, static_cast<int>(std::min(1.5 * expected + 64.0, 2.0e9))})));
  int count = 0;
  for (;;) {
    ru::init_err_refl();
    ru::hkl_gen(cell, group, true, smin, range.smax, count, generated);
    if (!ru::refl_error || count < static_cast<int>(generated.size())) break;
    if (generated.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2))
      too_many_reflections(limit, true, estimate, !say);
    generated.resize(2 * generated.size());
  }
  if (ru::refl_error) {
    const std::string text = " Reflections of phase" + fio::fmt("(I3)", ph) + " cannot be generated:" +
                             ru::refl_error_text;
    Stop_Warning_Box(text, 1);
    Stop_Program(text);
  }
  count = std::clamp(count, 0, static_cast<int>(generated.size()));
  Range window = range;
  report_generation(p, ph, range, count, pp.dlim, window, say);

  // 5. Entries.
  std::vector<detail::Generated_Reflection> list(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const ru::Hkl_Short_Type& g = generated[static_cast<std::size_t>(i)];
    list[static_cast<std::size_t>(i)] = {{g.Hkl[0], g.Hkl[1], g.Hkl[2]}, g.Refl_Mult};
  }
  detail::Satellite_Rules rules;
  rules.k.assign(block.K_Vector.begin(), block.K_Vector.begin() + std::min<std::size_t>(nvk, block.K_Vector.size()));
  for (int v = 1; v <= static_cast<int>(rules.k.size()); ++v) rules.lattice.push_back(Lattice_Propagation_Vector(ph, v));
  Satellite_Points(ph, static_cast<int>(rules.k.size()), rules.same_point, rules.opposite_point);
  rules.satellites_only = pp.Irf == -1;
  rules.opposite_only = effective;
  rules.tau = effective ? 1.0e-5f : 1.0e-4f;
  rules.layer_kind = at1(Phase_Commands, ph).Layer_Kind;
  rules.layer_order = at1(Phase_Commands, ph).Supercell_Order;
  const int with_vectors = static_cast<int>(rules.k.size());

  const Reflection_List_Constants constants = Prepare_Reflection_List_Constants(p, ph, nu, range.rho0);
  const int nsp = pp.Nsp_Ref;
  const bool matching = std::abs(pf.Jbt) == 2 || std::abs(pf.Jbt) == 3;
  const int first_slot = at1(Profile_Parameters.First_Free_Slot, ph);
  int satellites = 0;
  // The quantities of an entry of a phase without profile matching depend
  // on that entry alone: they are taken over the run's threads, for the
  // entries made so far, every so many entries and at the end.
  struct Pending_Entry {
    int n = 0;
    Reflection_Entry_Place place;
  };
  std::vector<Pending_Entry> pending;
  const auto take_pending_quantities = [&] {
    Run_Reflection_Blocks(
        static_cast<int>(pending.size()),
        [&](int i) {
          const Pending_Entry& e = pending[static_cast<std::size_t>(i)];
          Set_Reflection_Entry_Quantities(constants, e.place, e.n, Starting_Intensity::from_phase);
        },
        entry_block);
    pending.clear();
  };
  // Once the list outgrows the limit its further entries are counted, not
  // stored: `needed` the slots the whole list takes (two spare for an entry
  // of two wavelengths, as the store keeps them).
  bool counting = false;
  long long needed = 0;
  const auto start_counting = [&] {
    if (counting) return;
    counting = true;
    needed = nref;
  };

  // A list of a phase without propagation vectors, anisotropic shifts or
  // profile matching: each entry depends on its reflection alone. Where the
  // list stays within its limit, its entries are made apart, over the run's
  // threads, as the one-by-one making below makes them: (1) which entry of
  // each reflection and wavelength falls in the window, (2) the slots, in
  // the list's order, (3) the entries in their slots. A list that reaches
  // its limit is made one by one, which counts what it needs, and so is a
  // list made on one thread, where the apart making gains nothing.
  const auto made_apart = [&] {
    if (Active_Thread_Count() < 2 || with_vectors != 0 || rules.satellites_only || pf.ModS != 0 || matching) return false;
    // (1) The candidates, as the enumeration offers them, and their entries'
    // fate: 0 out of range, 1 no entry, 2 an entry.
    std::vector<int> candidates;
    candidates.reserve(list.size());
    for (int i = 0; i < count; ++i) {
      const detail::Generated_Reflection& g = list[static_cast<std::size_t>(i)];
      bool packable = true;
      for (int h : g.hkl) packable = packable && std::abs(h) <= Max_Packed_Index;
      if (packable && detail::Passes_Layer_Rule(g.hkl, rules.layer_kind, rules.layer_order)) candidates.push_back(i);
    }
    const int offered = static_cast<int>(candidates.size());
    const auto indices = [&](int c) {
      const std::array<int, 3>& h = list[static_cast<std::size_t>(candidates[static_cast<std::size_t>(c)])].hkl;
      return std::array<float, 3>{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    };
    std::vector<unsigned char> fate(static_cast<std::size_t>(offered) * wavelengths, 0);
    Run_Reflection_Blocks(
        offered,
        [&](int c) {
          const std::array<float, 3> H = indices(c);
          const float sc = ru::hs_r({H[0], H[1], H[2]}, cell);
          if (sc > range.smax || sc < smin) return;
          for (int j = 1; j <= wavelengths; ++j) {
            const std::optional<Reflection_Entry_Place> place = Reflection_Entry_Position(constants, 0, j, H, sc);
            const bool in = place && !(place->x > window.xhigh || place->x < window.xlow);
            fate[static_cast<std::size_t>(c) * wavelengths + static_cast<std::size_t>(j - 1)] = in ? 2 : 1;
          }
        },
        entry_block);
    // (2) The slots; a list that would reach its limit is left to the
    // making one by one, nothing written.
    std::vector<int> slot(fate.size(), 0);
    int at = nref, trailing = -1;  // the candidate whose slot the last entry left cleared
    for (int c = 0; c < offered; ++c) {
      const std::size_t first = static_cast<std::size_t>(c) * wavelengths;
      if (fate[first] == 0) continue;
      if (at > limit - 2) return false;
      for (int j = 1; j <= wavelengths; ++j) {
        if (at + 1 > limit) return false;
        if (fate[first + static_cast<std::size_t>(j - 1)] == 2) {
          slot[first + static_cast<std::size_t>(j - 1)] = ++at;
          trailing = -1;
        } else {
          trailing = c;
        }
      }
    }
    // (3) The entries, each in its slot.
    Run_Reflection_Blocks(
        offered,
        [&](int c) {
          const std::size_t first = static_cast<std::size_t>(c) * wavelengths;
          const detail::Generated_Reflection& g = list[static_cast<std::size_t>(candidates[static_cast<std::size_t>(c)])];
          const std::array<float, 3> H = indices(c);
          for (int j = 1; j <= wavelengths; ++j) {
            const int n = slot[first + static_cast<std::size_t>(j - 1)];
            if (n == 0) continue;
            Clear_Reflection_Entry(n, p);
            R.IHKL(n, p) = 0;
            R.MLT(n, p) = g.multiplicity;
            const float sc = ru::hs_r({H[0], H[1], H[2]}, cell);
            const Reflection_Entry_Place place = *Reflection_Entry_Position(constants, n, j, H, sc);
            R.IREFS(n, p) = Pack_Reflection_Code(ph, j, g.hkl).value_or(0);
            for (int q = 1; q <= std::min(nsp, Special_Reflections.Capacity()); ++q) {
              const std::array<int, 4>& key = Special_Reflections.Rows(q, ph, p);
              if (key[0] == g.hkl[0] && key[1] == g.hkl[1] && key[2] == g.hkl[2] && key[3] == 0) {
                R.SPEC_REF(n, p) = true;
                R.ICOD(n, p) = first_slot + 1 + special_values * nsp0 + special_values * (q - 1);
              }
            }
            Set_Reflection_Entry_Quantities(constants, place, n, Starting_Intensity::from_phase);
          }
        },
        entry_block);
    // The slot after the last entry, as the making one by one leaves it
    // when later candidates made none.
    if (trailing >= 0 && at + 1 <= limit) {
      Clear_Reflection_Entry(at + 1, p);
      R.IHKL(at + 1, p) = 0;
      R.MLT(at + 1, p) = list[static_cast<std::size_t>(candidates[static_cast<std::size_t>(trailing)])].multiplicity;
    }
    nref = at;
    return true;
  };
  if (!made_apart())
  detail::Enumerate_Reflection_Entries(list, rules, [&](const detail::Entry_Candidate& e) {
    const float s = ru::hs_r({e.H[0], e.H[1], e.H[2]}, cell);
    if (!e.origin) {
      if (s > range.smax || s < smin) return false;
      if (nref > limit - 2) start_counting();
    }
    const int multiplicity = e.origin ? (negative_nvk ? 1 : 2) : e.multiplicity;
    bool made = false;
    for (int j = 1; j <= wavelengths; ++j) {
      const int n = nref + 1;
      if (n > limit) start_counting();
      if (counting) {
        // The position's shift terms are worked out in the last slot, which
        // the stop after the count leaves as it is.
        if (limit < 1) continue;
        const std::optional<Reflection_Entry_Place> place = Reflection_Entry_Position(constants, limit, j, e.H, s);
        if (!place) continue;
        if ((place->x > window.xhigh || place->x < window.xlow) && with_vectors == 0) continue;
        ++needed;
        made = true;
        if (with_vectors > 0) ++satellites;
        continue;
      }
      // A slot an earlier list of the pattern used holds none of its values.
      Clear_Reflection_Entry(n, p);
      R.IHKL(n, p) = e.vector;
      R.MLT(n, p) = multiplicity;
      const std::optional<Reflection_Entry_Place> place = Reflection_Entry_Position(constants, n, j, e.H, s);
      if (!place) continue;
      if ((place->x > window.xhigh || place->x < window.xlow) && with_vectors == 0) continue;
      nref = n;
      made = true;
      if (with_vectors > 0 && ++satellites > limit) start_counting();
      R.IREFS(n, p) = Pack_Reflection_Code(ph, j, e.progenitor).value_or(0);
      for (int q = 1; q <= std::min(nsp, Special_Reflections.Capacity()); ++q) {
        const std::array<int, 4>& key = Special_Reflections.Rows(q, ph, p);
        const int off = std::abs(key[0] - e.progenitor[0]) + std::abs(key[1] - e.progenitor[1]) +
                        std::abs(key[2] - e.progenitor[2]) + std::abs(key[3] - e.vector);
        if (off == 0) {
          R.SPEC_REF(n, p) = true;
          R.ICOD(n, p) = first_slot + 1 + special_values * nsp0 + special_values * (q - 1);
        }
      }
      if (!matching) {
        pending.push_back({n, *place});
        if (pending.size() >= pending_entries) take_pending_quantities();
        continue;
      }
      // An entry of a profile-matching phase that the list held before keeps
      // the intensity the refinement gave it.
      const std::optional<float> kept = earlier ? earlier->intensity(R.IREFS(n, p), e.vector) : std::nullopt;
      Set_Reflection_Entry_Quantities(constants, *place, n, kept ? Starting_Intensity::none : Starting_Intensity::from_phase);
      if (kept) R.FF(n, p) = *kept;
    }
    return made;
  });
  take_pending_quantities();

  if (counting) too_many_reflections(limit, true, std::max<long long>(needed + 2, satellites), !say);

  // 6. End.
  Phase_Reflection_Count(ph, p) = nref - nref0;
  if (pp.dlim > eps && say)
    listing(fio::fmt_apart("(A,I8)", " => The effective number of generated reflections is: ", nref));
  Sort_Reflections(p, max_reflx, ph);
}

}  // namespace tlvr::engine

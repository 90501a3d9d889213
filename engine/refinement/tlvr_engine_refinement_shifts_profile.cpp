// The shifts of the profile slots of a phase in a pattern in each cycle, the
// guards that keep them in their physical ranges, and the propagation
// vectors of the phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Opposite_Vector, Vectors_Need_Opposites
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_cycle_internal.h"  // First_Profile_Update_Of
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace shifts_detail;

namespace {

// One profile slot of the phase and pattern in work.
struct Slot_Ref {
  float& value;
  float& multiplier;
  int number;
};

struct Profile_Call {
  int pattern;
  int phase;
  // Slot s recorded its parameter in this call.
  std::array<bool, Profile_Parameter_Slots> recorded{};

  Slot_Ref slot(int s) const {
    Profile_Parameters_Type& P = Profile_Parameters;
    return {P.Profile_Value(phase, s, pattern), P.Profile_Code(phase, s, pattern),
            P.Profile_Number(phase, s, pattern)};
  }
  // Slot s is refined.
  bool refined(int s) const { return Profile_Parameters.Profile_Number(phase, s, pattern) > 0; }
  // A guard set slot s to `value`: the multiplier is halved and, when the
  // slot recorded its parameter, the recorded value follows.
  void repair(int s, float value) {
    Slot_Ref r = slot(s);
    r.value = value;
    r.multiplier *= 0.5f;
    if (at1(recorded, s)) Rerecord_Guarded_Item(r.number, r.value, at1(Shift_Results.Slot_Sigma, s));
  }
};

// The guards of one slot right after its shift, for a slot whose parameter
// has no box limits of its own.
void Slot_Guards(int s, float& v, float& m, int pattern, int phase) {
  const Pattern_Flags_Type& flags = Pattern_Slot(pattern);
  const int npr = Phase_Pattern(phase, pattern).Npr;
  float& sigma = at1(Shift_Results.Slot_Sigma, s);
  const float shift = at1(Shift_Results.Slot_Shift, s);
  auto fire = [&](float value, float new_sigma, const char* text) {
    v = value;
    sigma = new_sigma;
    m *= 0.5f;
    Guard_Warning(text);
  };
  if (!(v < 0.0f)) return;
  const bool pseudo_voigt_axial = npr == 7 || npr == 4;
  if (pseudo_voigt_axial && s == 15)
    fire(0.0001f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
  else if (pseudo_voigt_axial && s == 33)
    fire(0.00001f, 1.0f, " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
  else if (pseudo_voigt_axial && s == 16)
    fire(0.0001f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
  else if (flags.Uni == 1 && flags.Iabscor == 4 && s == 41)
    fire(0.0001f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  else if (flags.Uni == 1 && flags.Res == 0 && s == 47)
    fire(v - shift, 0.0f, " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
  else if (flags.Uni == 1 && flags.Res == 0 && s == 4)
    fire(v - shift, 0.0f, " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
}

void Scale_Warning_Lines() {
  Write_Screen_Line(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
  fortran_io::write_record(listing_unit, " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
}

void Phase_Guards(Profile_Call& call) {
  const int pattern = call.pattern, phase = call.phase;
  const Pattern_Flags_Type& flags = Pattern_Slot(pattern);
  auto value = [&](int s) { return call.slot(s).value; };
  // The preferred-orientation values are guarded where shifts took them out
  // of range: a value the file gives and no shift moves stays as given.
  auto refined_below = [&](int s, float low) { return call.refined(s) && value(s) < low; };
  auto refined_above = [&](int s, float high) { return call.refined(s) && value(s) > high; };
  if (std::abs(Phase_Pattern(phase, pattern).Irf) == 4) {
    static constexpr std::array<int, 24> scale_slots = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                        26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    for (int s : scale_slots) {
      if (!(value(s) < 0.0f)) continue;
      call.repair(s, 1.0e-10f);
      Write_Message_Value(" WARNING, Negative Scale factor number:", s == 12 ? 6 : s, 0.0f, 1);
      Scale_Warning_Lines();
    }
    return;
  }
  if (value(1) < 0.0f) {
    call.repair(1, 1.0e-10f);
    Write_Message_Value(" WARNING, Negative Scale factor for phase:", phase, 0.0f, 1);
    Scale_Warning_Lines();
  }
  if (flags.Uni == 1) {
    if (value(17) < 0.0f) {
      call.repair(17, 0.0001f);
      Write_Message_Value(" WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
      Write_Screen_Line(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      fortran_io::write_record(listing_unit, " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (flags.Iabscor == 4 && value(41) < 0.0f) {
      call.repair(41, 0.0001f);
      Guard_Warning(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2",
                    " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  if (refined_below(13, 0.0f)) {
    call.repair(13, 0.0f);
    Guard_Warning(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  }
  if (refined_above(13, 1.0f)) {
    call.repair(13, 1.0f);
    Guard_Warning(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  }
  if (flags.Nor == 1 && refined_below(12, 0.0f)) {
    call.repair(12, 1.0f);
    Guard_Warning(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
  }
}

// The warning of a vector whose shift was stopped, with the Nvk that would
// let it move.
void Stopped_Vector_Warning(int phase, int vector, int nvk) {
  const std::string k = "K" + std::to_string(vector);
  const std::string how = nvk == 1 ? "put Nvk=-1 to refine it"
                                   : "give the vectors once each with Nvk=-" + std::to_string(nvk) + " to refine it";
  Guard_Warning(" WARNING, propagation vector " + k + " of phase " + std::to_string(phase) +
                " fixed to its previous value: its shift would leave it not equivalent to -" + k +
                ", which the list given with Nvk=" + std::to_string(nvk) + " does not hold (" + how + ")");
}

void Propagation_Vector_Shifts(int phase, int& out_of_limits, std::vector<bool>& stored) {
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  Shift_Results_Type& R = Shift_Results;
  const std::size_t count =
      std::min({static_cast<std::size_t>(std::max(flags.Nvk, 0)), block.K_Vector.size(), block.K_Vector_Code.size(),
                block.K_Vector_Number.size()});
  // A list given with a positive Nvk is read only when it holds the
  // opposite of each of its vectors (the vector itself for one equivalent to
  // its opposite). A shift that would take a vector off that (k refined away
  // from (1/2 0 0), k of a pair refined without -k) would leave a model the
  // reader refuses and whose cosines scatter where the run calculates
  // nothing: the vectors keep the values of before the shifts, and the
  // warning says how to refine them.
  const bool guarded = flags.Nvk_Minus != "Y" && Vectors_Need_Opposites(phase);
  const std::vector<std::array<float, 3>> before(block.K_Vector.begin(),
                                                 block.K_Vector.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<bool> had_opposite(count, false);
  if (guarded)
    for (std::size_t j = 0; j < count; ++j) had_opposite[j] = Opposite_Vector(phase, static_cast<int>(j) + 1) != 0;
  std::vector<std::array<float, 3>> sigmas(count), shifts(count);
  for (std::size_t j = 0; j < count; ++j)
    for (std::size_t c = 0; c < 3; ++c) {
      const int h = block.K_Vector_Number[j][c];
      Shift_Refined_Item(block.K_Vector[j][c], block.K_Vector_Code[j][c], h, Refinement_Control.R_pr, out_of_limits,
                         sigmas[j][c], shifts[j][c]);
      // The component's deviation carries no multiplier.
      if (h > 0 && Parameter_Vector.RJAC.contains({h, h}))
        sigmas[j][c] = std::sqrt(std::fabs(Parameter_Vector.RJAC(h, h)));
    }
  bool stopped = false;
  if (guarded)
    for (std::size_t j = 0; j < count; ++j)
      if (had_opposite[j] && Opposite_Vector(phase, static_cast<int>(j) + 1) == 0) {
        Stopped_Vector_Warning(phase, static_cast<int>(j) + 1, static_cast<int>(count));
        stopped = true;
      }
  if (stopped)
    for (std::size_t j = 0; j < count; ++j) {
      block.K_Vector[j] = before[j];
      shifts[j] = {0.0f, 0.0f, 0.0f};
    }
  for (std::size_t j = 0; j < count; ++j)
    for (std::size_t c = 0; c < 3; ++c) {
      if (j < static_cast<std::size_t>(Max_Vector_Shifts)) {
        R.Vector_Sigma[j][c] = sigmas[j][c];
        R.Vector_Shift[j][c] = shifts[j][c];
      }
      Record_Refined_Item(block.K_Vector[j][c], block.K_Vector_Code[j][c], block.K_Vector_Number[j][c], sigmas[j][c],
                          shifts[j][c], stored);
    }
}

// The axes of a multi-axial March-Dollase function: ratio of axis k in slot
// 83 + 2k, fraction in slot 84 + 2k; the last fraction makes them sum to 1.
// The axes as found before the resets go to the listing.
void Multi_Axial_Guards(Profile_Call& call, bool list_output, bool list_summary) {
  const int n = std::min(Phase_Pattern(call.phase, call.pattern).N_Pref_Axes, Max_Pref_Axes);
  if (n < 1) return;
  const auto& shift = Shift_Results.Slot_Shift;
  const auto& sigma = Shift_Results.Slot_Sigma;
  std::vector<Pref_Axis_Copy> copies;
  float sum_before = 0.0f;
  for (int k = 1; k <= n; ++k) {
    const int ratio = 83 + 2 * k, fraction = 84 + 2 * k;
    copies.push_back({call.slot(ratio).value, at1(sigma, ratio), call.slot(fraction).value, at1(sigma, fraction)});
    if (k < n) sum_before += call.slot(fraction).value;
    const float r = call.slot(ratio).value;
    if (r < 0.0f || r > 3.0f) {
      call.repair(ratio, r - at1(shift, ratio));
      Guard_Warning(
          " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
    const float f = call.slot(fraction).value;
    if (f < 0.0f || f > 1.0f) {
      call.repair(fraction, f - at1(shift, fraction));
      Guard_Warning(
          " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided "
          "by 2");
    }
  }
  auto set_fraction = [&](int k, float value) {
    const int s = 84 + 2 * k;
    Slot_Ref r = call.slot(s);
    r.value = value;
    if (at1(call.recorded, s)) Rerecord_Guarded_Item(r.number, value, at1(Shift_Results.Slot_Sigma, s));
  };
  const float last = 1.0f - sum_before;
  set_fraction(n, last);
  copies.back().f = last;
  if (last < 0.0f) {
    Guard_Warning(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
    for (int k = 1; k <= n; ++k) set_fraction(k, 1.0f / static_cast<float>(n));
  }
  List_Multi_Axial_Orientation(call.pattern, call.phase, copies, list_output, list_summary);
}

}  // namespace

void Update_Profile_Parameters(int pattern, int phase, int& out_of_limits, bool list_output, bool list_summary,
                               std::vector<bool>& stored) {
  Profile_Call call{pattern, phase};
  Shift_Results_Type& R = Shift_Results;
  for (int s = 1; s <= Profile_Parameter_Slots; ++s) {
    Slot_Ref r = call.slot(s);
    float& sigma = at1(R.Slot_Sigma, s);
    float& shift = at1(R.Slot_Shift, s);
    if (r.number == 0) {
      sigma = 0.0f;
      shift = 0.0f;
      continue;
    }
    const bool limited =
        Shift_Refined_Item(r.value, r.multiplier, r.number, Refinement_Control.R_pr, out_of_limits, sigma, shift);
    if (!limited) Slot_Guards(s, r.value, r.multiplier, pattern, phase);
    at1(call.recorded, s) = Record_Refined_Item(r.value, r.multiplier, r.number, sigma, shift, stored);
  }
  List_Further_Parameters(pattern, phase, list_output, list_summary);
  List_Profile_Header(pattern, phase, list_output, list_summary);
  Phase_Guards(call);
  // The vectors are the phase's, one for all its patterns: they move in the
  // update of its first pattern, and the later patterns' listings show them
  // with the shifts and deviations that update left.
  if (cycle_internal::First_Profile_Update_Of(phase, pattern)) Propagation_Vector_Shifts(phase, out_of_limits, stored);
  Update_Cell_From_Metric(pattern, phase);
  List_Profile_Parameters(pattern, phase, list_output, list_summary);
  const int nor = Pattern_Slot(pattern).Nor;
  if (nor == 2 || nor == 3) Multi_Axial_Guards(call, list_output, list_summary);
  List_Microstructure_Parameters(pattern, phase, list_output, list_summary);
}

}  // namespace tlvr::engine

// The first part of the pattern blocks: the count of refined parameters and,
// for every powder pattern of a least-squares run, its instrument line, its
// thermal-neutron and microabsorption lines, its extra background profiles
// and its background coefficients, each value with its codeword and the VARY
// and FIX keywords applied to them.
#include <array>
#include <cmath>    // fabs
#include <cstdlib>  // abs
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>  // index_sequence

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;

constexpr int time_of_flight_unit = 1;
constexpr int energy_unit = 2;
constexpr int thermal_profile = 10;
constexpr int bank_slot = 9;
constexpr int first_background_slot = Background_Slot_Offset + 1;  // Bck_0
constexpr int background_slots = 24;
constexpr int first_profile_slot = Global_Parameter_Slots - Max_Background_Profiles + 1;
constexpr float free_below = 0.001f;  // a VARY keyword frees a codeword smaller than this
// hc in keV times angstrom: the energy constant of a detector at 2 sin(theta).
constexpr float energy_constant = 12.398419f;

// Reads N reals of one data line into v; `what` names the line.
template <std::size_t N>
bool read_reals(std::array<float, N>& v, const std::string& what, const std::string& labels = {}) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return Read_Data_Record({.fields = std::string(N, 'f'), .what = what, .labels = labels}, v[I]...);
  }(std::make_index_sequence<N>{});
}

// The background coefficients of slots first .. first + n - 1 as the
// reader's refusals list them: "Bck_0 Bck_1 ...".
std::string background_labels(int first, int n) {
  std::string labels;
  for (int slot = first; slot < first + n; ++slot)
    labels += (labels.empty() ? "Bck_" : " Bck_") + std::to_string(slot - Background_Slot_Offset - 1);
  return labels;
}

// The values of `count` slots from `first` on, then their codewords, each
// as one data line; `what` names the group and `labels` its values.
template <std::size_t N>
bool read_slot_group(int p, int first, const std::string& what, const std::string& labels,
                     bool values_below_1e5_become_1 = false) {
  Global_Parameters_Type& g = Global_Parameters;
  std::array<float, N> v{};
  if (!read_reals(v, what + " of pattern " + std::to_string(p), labels)) return false;
  for (std::size_t k = 0; k < N; ++k) {
    float value = v[k];
    if (values_below_1e5_become_1 && value < 1.0e-5f) value = 1.0f;
    g.Global_Value(first + static_cast<int>(k), p) = value;
  }
  if (!read_reals(v, "the codewords of " + what + " of pattern " + std::to_string(p), labels)) return false;
  for (std::size_t k = 0; k < N; ++k) g.Global_Code(first + static_cast<int>(k), p) = v[k];
  return true;
}

// An optional group: absent when the next line begins with "!" (which is
// consumed) or the file ends.
bool optional_group_present() {
  std::string line;
  if (!Read_Text_Line(line)) return false;
  if (!line.empty() && line[0] == '!') return false;
  Give_Back_Line();
  return true;
}

bool any_keyword(std::string_view text, std::initializer_list<std::string_view> keywords) {
  for (std::string_view k : keywords)
    if (has_keyword(text, k)) return true;
  return false;
}

// VARY frees the slot's codeword when it is smaller than 0.001, FIX then
// clears it, when one of the keywords stands in the line.
void apply_vary_fix(int p, int slot, std::initializer_list<std::string_view> keywords) {
  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, p);
  float& code = Global_Parameters.Global_Code(slot, p);
  if (vf.Vary_Given && any_keyword(vf.Vary_Text, keywords) && std::fabs(code) < free_below) code = 1.0f;
  if (vf.Fix_Given && any_keyword(vf.Fix_Text, keywords)) code = 0.0f;
}

// The numbered keyword ("back_6") applied to the first N slots from `first`
// on, at most `slots` of them.
void apply_numbered_vary_fix(int p, std::string_view prefix, int first, int slots) {
  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, p);
  const auto apply = [&](const std::string& text, bool vary) {
    const std::optional<int> n = numbered_keyword(text, prefix);
    if (!n || *n <= 0) return;
    for (int k = 0; k < std::min(*n, slots); ++k) {
      float& code = Global_Parameters.Global_Code(first + k, p);
      if (!vary)
        code = 0.0f;
      else if (std::fabs(code) < free_below)
        code = 1.0f;
    }
  };
  if (vf.Vary_Given) apply(vf.Vary_Text, true);
  if (vf.Fix_Given) apply(vf.Fix_Text, false);
}

// The bank value of a time-of-flight or energy-dispersive pattern: up to 2.0
// it is 2 sin(theta), above it the angle 2 theta; the slot keeps 2 sin(theta)
// and is never refined. A resolution file's TWOTH replaces the control
// file's value (a resolution file without one leaves it). A value that gives
// no angle inside (0, 180) degrees is refused, naming the line and the field.
bool set_bank(int p) {
  Global_Parameters_Type& g = Global_Parameters;
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Resolution_Table_Type& r = Resolution_Table;
  at1(g.Effective_Dtt1, p) = g.Global_Value(2, p) + at1(r.Dtt1_i, p);
  at1(g.Effective_Dtt2, p) = g.Global_Value(3, p) + at1(r.Dtt2_i, p);
  float& bank = g.Global_Value(bank_slot, p);
  const bool resolution_file = s.Res == 1 || s.Res == 5 || s.Res == 6;
  if (resolution_file && at1(r.TwoThetaBank, p) != 0.0f) bank = at1(r.TwoThetaBank, p);
  if (!Usable_Bank_Value(bank)) {
    Set_Reader_Error(100, {" 2ThetaBank (field 7) " + std::string(text::stripped(fio::fmt("(g14.6)", bank))) +
                               " of pattern " + std::to_string(p) +
                               " gives no bank angle inside (0, 180) degrees (up to 2.0 it is 2 sin(theta))" +
                               (resolution_file ? "; the resolution file gives no TWOTH" : ""),
                           " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                               " !"});
    return false;
  }
  if (bank <= 2.0f) {
    at1(g.Bank_Angle, p) = 2.0f * mg::asind_sp(bank / 2.0f);
  } else {
    at1(g.Bank_Angle, p) = bank;
    bank = 2.0f * mg::sind_sp(bank / 2.0f);
  }
  g.Global_Code(bank_slot, p) = 0.0f;
  if (s.Uni == energy_unit && s.Res == 0 && at1(g.Effective_Dtt1, p) <= 1.0e-6f && bank >= 0.001f) {
    at1(g.Effective_Dtt1, p) = energy_constant / bank;
    g.Global_Value(2, p) = at1(g.Effective_Dtt1, p);
  }
  return true;
}

// The thermal-neutron terms of profile 10: slots 4 to 8 and their codewords.
bool read_thermal_terms(int p) {
  if (!read_slot_group<5>(p, 4, "the thermal-neutron terms", "Zerot Dtt1t Dtt2t x-cross Width")) return false;
  constexpr std::array<std::string_view, 5> keywords = {"Zt", "dtt1t", "dtt2t", "xcross", "width"};
  for (int k = 0; k < 5; ++k) apply_vary_fix(p, 4 + k, {keywords[static_cast<std::size_t>(k)]});
  Global_Parameters_Type& g = Global_Parameters;
  at1(g.Effective_Dtt1t, p) = g.Global_Value(5, p) + at1(Resolution_Table.Dtt1t_i, p);
  at1(g.Effective_Dtt2t, p) = g.Global_Value(6, p) + at1(Resolution_Table.Dtt2t_i, p);
  return true;
}

bool read_microabsorption(int p) {
  Global_Parameters_Type& g = Global_Parameters;
  std::array<float, 6> v{};
  if (!read_reals(v, "the microabsorption line of pattern " + std::to_string(p), "P0 Cod_P0 Cp Cod_Cp Tau Cod_Tau"))
    return false;
  for (int k = 0; k < 3; ++k) {
    g.Global_Value(10 + k, p) = v[static_cast<std::size_t>(2 * k)];
    g.Global_Code(10 + k, p) = v[static_cast<std::size_t>(2 * k + 1)];
  }
  apply_vary_fix(p, 10, {"P0"});
  apply_vary_fix(p, 11, {"Cp"});
  apply_vary_fix(p, 12, {"Tau"});
  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, p);
  if (vf.Fix_Given && has_keyword(vf.Fix_Text, "Microabs"))
    for (int k = 10; k <= 12; ++k) g.Global_Code(k, p) = 0.0f;
  return true;
}

// The extra background profiles: their count and scales, their codewords and
// the optional line of their file codes.
bool read_background_profiles(int p) {
  Global_Parameters_Type& g = Global_Parameters;
  int n = 0;
  std::array<float, Max_Background_Profiles> scales{};
  // The line holds the count and as many scales.
  const std::string which = " of pattern " + std::to_string(p);
  const Line_Kind count_line{.fields = "iffffffffff",
                             .what = "the line of the number and scales of the background profiles" + which,
                             .least = 1};
  if (!Read_Data_Record(count_line, n, scales[0], scales[1], scales[2], scales[3], scales[4], scales[5], scales[6],
                        scales[7], scales[8], scales[9]))
    return false;
  if (n > Max_Background_Profiles) {
    Set_Reader_Error(100, {" Too many profiles contributing to background of pattern# " + pattern_number_text(p)});
    return false;
  }
  n = std::max(n, 0);
  if (Values_Of_Line_Read(count_line) < n + 1) {
    Refuse_Line_Cut_Short(count_line, n + 1);
    return false;
  }
  if (Values_Of_Line_Read(count_line) > n + 1) {
    Refuse_Value_Too_Many(count_line, n + 1);
    return false;
  }
  at1(g.Background_Profile_Count, p) = n;
  for (int k = 0; k < n; ++k) g.Global_Value(first_profile_slot + k, p) = scales[static_cast<std::size_t>(k)];
  std::array<float, Max_Background_Profiles> codes{};
  if (!Read_Data_Record({.fields = std::string(Max_Background_Profiles, 'f'),
                         .what = "the codewords of the background profiles" + which,
                         .least = n,
                         .most = n},
                        codes))
    return false;
  for (int k = 0; k < n; ++k) {
    g.Global_Code(first_profile_slot + k, p) = codes[static_cast<std::size_t>(k)];
    apply_vary_fix(p, first_profile_slot + k, {"add_back"});
  }
  std::string line;
  if (!Read_Text_Line(line)) return true;
  if (line.find("Codes") == std::string::npos) {
    Give_Back_Line();
    return true;
  }
  std::array<std::string, Max_Background_Profiles> c;
  if (!Read_Data_Record({.fields = "9999999999", .what = "the codes of the background-profile files" + which,
                         .least = n, .most = n},
                        c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]))
    return false;
  for (int k = 0; k < n; ++k)
    at1(at1(g.Background_Profile_Code, p), k + 1) =
        text::cut_to(text::stripped(c[static_cast<std::size_t>(k)]), background_profile_code_width);
  return true;
}

// The background coefficients of the model that the signed Nba names.
bool read_background_model(int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  Global_Parameters_Type& g = Global_Parameters;
  const int nba = s.Nba * s.Nba_Sign;
  const int b = first_background_slot;
  const auto group = [&](int first, bool values_below_1e5_become_1 = false) {
    return read_slot_group<6>(p, first, "the background coefficients " + background_labels(first, 1) + " to Bck_" +
                                            std::to_string(first + 5 - Background_Slot_Offset - 1),
                              background_labels(first, 6), values_below_1e5_become_1);
  };
  switch (nba) {
    case 0:
      if (!group(b)) return false;
      break;
    case -1:
      if (!group(b) || !group(b + 12) || !group(b + 18, true)) return false;
      break;
    case -2:
      return Read_Data_Record({.fields = "f", .what = "the Fourier filtering window of pattern " + std::to_string(p),
                               .labels = "Window"},
                              at1(g.Fourier_Window, p));
    case -3:
      if (!group(b) || !group(b + 6)) return false;
      break;
    case -4:
    case -5:
      if (!group(b) || !group(b + 6)) return false;
      if (optional_group_present() && !group(b + 12)) return false;
      if (nba == -5 && optional_group_present() && !group(b + 18)) return false;
      break;
    case 1:
      g.Global_Value(b, p) = 1.0f;
      for (int k = 0; k < 4; ++k) {
        if (k > 0) g.Global_Value(b + k, p) = 0.0f;
        g.Global_Code(b + k, p) = 0.0f;
      }
      if (!read_slot_group<4>(p, b, "the background transformation coefficients", background_labels(b, 4)))
        return false;
      if (g.Global_Value(b, p) < 1.0e-10f) g.Global_Value(b, p) = 1.0f;
      return true;
    default:
      return true;
  }
  apply_numbered_vary_fix(p, "back_", b, background_slots);
  return true;
}

// The instrument records of powder pattern p.
bool read_pattern_instrument(int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  Global_Parameters_Type& g = Global_Parameters;
  const auto v = [&](int slot) -> float& { return g.Global_Value(slot, p); };
  const auto c = [&](int slot) -> float& { return g.Global_Code(slot, p); };
  // The line of a time-of-flight or energy pattern may end after its bank
  // value (no codeword, MORE 0), as the writer writes it then.
  const bool dispersive = s.Uni == time_of_flight_unit || s.Uni == energy_unit;
  const Line_Kind zero_line{.fields = "ffffffffi",
                            .what = "the zero line of pattern " + std::to_string(p),
                            .labels = s.Uni == time_of_flight_unit ? "Zero Code Dtt1 Code Dtt2 Code 2ThetaBank Code MORE"
                                      : s.Uni == energy_unit       ? "Zero Code StE1 Code StE2 Code 2ThetaBank Code MORE"
                                                                   : "Zero Code SyCos Code SySin Code Lambda Code MORE",
                            .least = dispersive ? 7 : -1};
  if (!Read_Data_Record(zero_line, v(1), c(1), v(2), c(2), v(3), c(3), v(bank_slot), c(bank_slot), s.MORE))
    return false;
  if (Values_Of_Line_Read(zero_line) == 8) {
    Refuse_Line_Cut_Short(zero_line, 9);
    return false;
  }
  apply_vary_fix(p, 1, {"zero"});
  apply_vary_fix(p, 2, {"sycos", "dtt1"});
  apply_vary_fix(p, 3, {"sysin", "dtt2"});
  if (s.Uni == time_of_flight_unit || s.Uni == energy_unit) {
    if (!set_bank(p)) return false;
    if (s.Npr == thermal_profile && !read_thermal_terms(p)) return false;
  }
  if ((s.MORE == 1 || s.MORE == 3) && !read_microabsorption(p)) return false;
  at1(g.Background_Profile_Code, p) = {};
  if ((s.MORE == 2 || s.MORE == 3) && !read_background_profiles(p)) return false;
  return read_background_model(p);
}

}  // namespace

bool detail::Usable_Bank_Value(float value) { return (value > 0.0f && value < 2.0f) || (value > 2.0f && value < 180.0f); }

namespace {
int refined_count_line = Run_Record(refined_count_line);
int refined_count_declared = Run_Record(refined_count_declared);
}  // namespace

int Refined_Parameter_Count_Line() { return refined_count_line; }
int Refined_Parameter_Count_Declared() { return refined_count_declared; }

bool detail::Read_Pattern_Instrument_Lines() {
  Run_Flags_Type& run = Run_Flags;
  refined_count_line = 0;
  refined_count_declared = 0;
  {
    const Reading_Context context("the number of refined parameters");
    if (!Read_Data_Record("i", run.Refined_Parameter_Count))
      return false;
  }
  refined_count_line = Control_Line_Count();
  refined_count_declared = run.Refined_Parameter_Count;
  if (!Count_Within(run.Refined_Parameter_Count, 0, Dimension_Limits.MaxPARAM, "Number of refined parameters",
                    "MaxPARAM")) {
    if (run.Refined_Parameter_Count > Dimension_Limits.MaxPARAM)
      for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPARAM, run.Refined_Parameter_Count))
        Append_Reader_Error(line);
    return false;
  }
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const int job = std::abs(Pattern_Slot(p).Job);
    if (job > 1 && job != 4) run.Refined_Parameter_Count = 0;
  }
  if (run.Cry == 4) {
    run.Refined_Parameter_Count = 0;
    run.Nre = 0;
    return true;
  }
  if (run.Cry != 0) return true;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const Reading_Context context("the instrument and background lines of pattern " + std::to_string(p));
    if (!Pattern_Slot(p).Int && !read_pattern_instrument(p)) return false;
  }
  return true;
}

void Load_Powder_Pattern_Blocks() {
  if (!Read_Pattern_Instrument_Lines()) return;
  Read_Phase_Blocks();
  if (Reader_Failed()) return;
  Read_Limits_And_Search_Records();
}

}  // namespace tlvr::engine

// The parameter block of a phase: for every pattern the phase contributes
// to, its scale, width, cell, asymmetry, texture, shift, size, strain and
// special-reflection lines into the profile-parameter slots with their
// codewords, ending with the constrained cell turned into the metric
// coefficients; after the patterns the propagation vectors and the chiral
// fractions.
#include <algorithm>  // max, min
#include <array>
#include <cmath>      // fabs
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_data.h"  // Opposite_Vector, Vectors_Need_Opposites, Vectors_Equivalent
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

constexpr int special_reflection_values = 5;

std::string number_text(int n) { return fio::fmt("(I3)", n); }

std::string mask_of(std::size_t n, char kind = 'f') { return std::string(n, kind); }

// The phase and pattern whose lines are being read, with the slots of the
// phase in the pattern.
struct Block {
  int phase;
  int pattern;
  float& value(int slot) const { return Profile_Parameters.Profile_Value(phase, slot, pattern); }
  float& code(int slot) const { return Profile_Parameters.Profile_Code(phase, slot, pattern); }
};

// A value of the line read last put in its slot, keeping the text it was
// read from for the slot (the rewritten file writes it so).
void put(float& slot, const std::vector<float>& v, std::size_t k) {
  slot = v[k];
  detail::Keep_Text_Of_Value(k, slot);
}

// What a line of a group of slots is, for a refusal: `what` names the
// group ("the cell line"), `labels` its values.
struct Group_Line {
  std::string what;
  std::string labels;
};
// The values a line of a group holds, where they are fewer (or more) than
// its fields: -1 for every field.
struct Held {
  int least = -1;
  int most = -1;
};
detail::Line_Kind line_of(std::size_t values, const Group_Line& line, bool codes, Held held = {}) {
  return {.fields = mask_of(values),
          .what = (codes ? "the codewords of " : "") + line.what,
          .labels = line.labels,
          .least = held.least,
          .most = held.most};
}
// One line of len(slots) reals into the values (or codewords) of the slots.
bool read_into(const Block& b, std::initializer_list<int> slots, bool codes, const Group_Line& line,
               Held held = {}) {
  std::vector<float> v(slots.size(), 0.0f);
  if (!detail::Read_Data_Record(line_of(slots.size(), line, codes, held), v)) return false;
  std::size_t k = 0;
  for (int slot : slots) {
    put(codes ? b.code(slot) : b.value(slot), v, k);
    ++k;
  }
  return true;
}
bool read_values(const Block& b, std::initializer_list<int> slots, const Group_Line& line) {
  return read_into(b, slots, false, line);
}
bool read_codes(const Block& b, std::initializer_list<int> slots, const Group_Line& line, Held held = {}) {
  return read_into(b, slots, true, line, held);
}
// A values line followed by its codeword line.
bool read_pair(const Block& b, std::initializer_list<int> slots, const Group_Line& line, Held values = {},
               Held codes = {}) {
  return read_into(b, slots, false, line, values) && read_into(b, slots, true, line, codes);
}
// The same for the consecutive slots first .. first + n - 1 (a line of n
// reals each).
bool read_pair_run(const Block& b, int first, int n, const Group_Line& line, Held held = {}) {
  std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
  for (bool codes : {false, true}) {
    std::fill(v.begin(), v.end(), 0.0f);
    if (!detail::Read_Data_Record(line_of(v.size(), line, codes, held), v)) return false;
    for (int k = 0; k < n; ++k) put(codes ? b.code(first + k) : b.value(first + k), v, static_cast<std::size_t>(k));
  }
  return true;
}
// The microstructure lines of consecutive slots: size or strain
// coefficients, a line of n fields holding `values` of them where its model
// has fewer coefficients than fields (the rest, when given, read as typed).
bool read_size_run(const Block& b, int first, int n, int values = -1) {
  return read_pair_run(b, first, n,
                       {"the size coefficients of slots " + std::to_string(first) + " to " + std::to_string(first + n - 1), ""},
                       {values, -1});
}
bool read_strain_run(const Block& b, int first, int n, int values = -1) {
  return read_pair_run(
      b, first, n, {"the strain coefficients of slots " + std::to_string(first) + " to " + std::to_string(first + n - 1), ""},
      {values, -1});
}

bool scale_factor_layout(const Phase_Pattern_Flags_Type& pp) {
  return detail::magnitude(pp.Irf) == 4 || Run_Flags.Cry == 4;
}

// ------------------------------------------------ scale, widths and cell

// The groups of six scale factors (or domain fractions) after the scale
// line of the scale-factor layout: Sc7-Sc12, Sc13-Sc18 and Sc19-Sc24.
int further_scale_groups(const Block& b) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  const int n_sf = pp.Num_ScaleFact, n_dom = at1(Phase_Flags, b.phase).N_Domains;
  if (!(n_sf > 6 || (n_dom > 6 && detail::magnitude(pp.Irf) == 4))) return 0;
  if (!(n_sf > 12 || n_dom > 12)) return 1;
  return n_sf > 18 || n_dom > 18 ? 3 : 2;
}

// The lines of the scale factor and the fractions of n domains, as the
// writer gives them: group 0 the scale and the fractions of domains 1 to 5
// (and 6, the one the others leave, when there are six at most), group g
// the fractions from domain 6g on, six to a line but for the last group,
// which holds the rest (up to seven); each codeword line holds the codewords
// of the fractions stored, the scale's in group 0.
std::pair<Held, Held> domain_lines_held(int n, int group) {
  if (group == 0) {
    const int values = n <= 6 ? 1 + n : 6;
    return {{std::min(values, 6), std::max(values, 6)}, {std::min(n, 6), 6}};
  }
  const int from = 6 * group;
  const bool last = n - from < 7;
  const int values = last ? n - from + 1 : 6;
  const int codes = last ? (from >= 18 ? 24 : n) - from : 6;
  return {{std::min(values, 6), std::max(values, 6)}, {std::min(codes, 6), 6}};
}

bool read_scale_lines(const Block& b) {
  Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  const bool sf = scale_factor_layout(pp);
  std::vector<float> v(6, 0.0f);
  const Group_Line scale_line{"the scale line", "Scale Shape1 Bov Str1 Str2 Str3"};
  const Group_Line factor_line{"the scale line", "Sc1 Sc2 Sc3 Sc4 Sc5 Sc6"};
  if (!sf) {
    int model = 0;
    if (!detail::Read_Data_Record({.fields = "ffffffi", .what = scale_line.what, .labels = scale_line.labels + " Strain-Model"},
                                  v, model))
      return false;
    flags.Strain_Model = model;
    const int slots[] = {1, 17, 2, 18, 19, 20};
    for (int k = 0; k < 6; ++k) put(b.value(slots[k]), v, static_cast<std::size_t>(k));
    if (pp.Npr < 4 || pp.Npr == 7) {
      b.value(17) = 0.0f;
      for (int s = 17; s <= 20; ++s) b.code(s) = 0.0f;
    } else if (pp.Npr == 5 && !(b.value(17) >= 1.0e-5f)) {
      // The mixing of the pseudo-Voigt is at least 0.00001, as the screen says.
      Write_Screen_Line(" => WARNING: Shape1 of phase " + std::to_string(b.phase) + " in pattern " +
                        std::to_string(b.pattern) + " (" + std::string(text::stripped(fio::list_record(b.value(17)))) +
                        ", line " + std::to_string(detail::Control_Line_Count()) +
                        ") is below 0.00001, the least mixing of the pseudo-Voigt: it becomes 0.00001");
      b.value(17) = 1.0e-5f;
    }
    if (!read_codes(b, {1, 17, 2, 18, 19, 20}, scale_line)) return false;
    if (pp.Npr < 4)
      for (int s = 17; s <= 20; ++s) b.code(s) = 0.0f;
  } else {
    flags.Strain_Model = 0;
    if (flags.N_Domains != 0) {
      if (!detail::Read_Data_Record(line_of(6, factor_line, false, domain_lines_held(flags.N_Domains, 0).first), v))
        return false;
    } else {
      int count = 0;
      // The writer leaves a count of 0 out.
      if (!detail::Read_Data_Record({.fields = "ffffffi", .what = factor_line.what,
                                     .labels = factor_line.labels + " Num_ScaleFact", .least = 6},
                                    v, count))
        return false;
      pp.Num_ScaleFact = count;
    }
    const int slots[] = {1, 2, 3, 4, 5, 12};
    for (int k = 0; k < 6; ++k) put(b.value(slots[k]), v, static_cast<std::size_t>(k));
    const Held codes = flags.N_Domains != 0 ? domain_lines_held(flags.N_Domains, 0).second : Held{};
    if (!read_codes(b, {1, 2, 3, 4, 5, 12}, factor_line, codes)) return false;
  }
  // Further scale factors (or domain fractions), six to a line pair.
  const auto held = [&](int group) {
    return flags.N_Domains != 0 && sf ? domain_lines_held(flags.N_Domains, group) : std::pair<Held, Held>{};
  };
  if (further_scale_groups(b) >= 1) {
    if (!read_pair(b, {20, 21, 22, 23, 24, 25}, {"the scale factors Sc7 to Sc12", "Sc7 Sc8 Sc9 Sc10 Sc11 Sc12"},
                   held(1).first, held(1).second))
      return false;
    if (further_scale_groups(b) >= 2 &&
        !read_pair(b, {26, 27, 28, 29, 30, 31}, {"the scale factors Sc13 to Sc18", "Sc13 Sc14 Sc15 Sc16 Sc17 Sc18"},
                   held(2).first, held(2).second))
      return false;
    // Slot 35 belongs to the wavelength line of this layout.
    if (further_scale_groups(b) >= 3 &&
        !read_pair(b, {32, 33, 34, 36, 37, 38}, {"the scale factors Sc19 to Sc24", "Sc19 Sc20 Sc21 Sc22 Sc23 Sc24"},
                   held(3).first, held(3).second))
      return false;
  }
  if (detail::magnitude(flags.Jbt) == 2 && Pattern_Slot(b.pattern).Uni == 1) b.value(17) = b.code(17) = 0.0f;
  return true;
}

// U, V, W, X, Y, GauSiz and LorSiz.
constexpr std::array<int, 7> half_width_slots = {3, 4, 5, 15, 16, 34, 51};

bool read_width_lines(const Block& b) {
  Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  std::vector<float> v(7, 0.0f);
  int model = 0;
  const bool sf = scale_factor_layout(pp);
  const bool tof = Pattern_Slot(b.pattern).Uni == 1;
  const Group_Line width_line = sf    ? Group_Line{"the extinction line", "Ext1 Ext2 Ext3 Ext4 Ext5 Ext6 Ext7"}
                                : tof ? Group_Line{"the half-width line", "Sig-2 Sig-1 Sig-0 Xt Yt Z1 Z0"}
                                      : Group_Line{"the half-width line", "U V W X Y GauSiz LorSiz"};
  if (!detail::Read_Data_Record({.fields = "fffffffi", .what = width_line.what,
                                 .labels = width_line.labels + (sf ? " Ext-Model" : " Size-Model")},
                                v, model))
    return false;
  if (sf) {
    flags.Size_Model = 0;
    flags.Ext_Model = model;
    for (int k = 0; k < 7; ++k) put(b.value(13 + k), v, static_cast<std::size_t>(k));
    if (!read_codes(b, {13, 14, 15, 16, 17, 18, 19}, width_line)) return false;
    if (std::fabs(b.code(13)) > 0.001f && flags.Ext_Model == 0) flags.Ext_Model = 1;
    return true;
  }
  flags.Size_Model = model;
  for (std::size_t k = 0; k < half_width_slots.size(); ++k) put(b.value(half_width_slots[k]), v, k);
  if (Half_Widths_Missing(b.phase, b.pattern)) {
    detail::Set_Reader_Error(
        100, {" Zero half-width parameters for phase" + number_text(b.phase) + " and NO resolution-file provided! ",
              " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..",
              detail::Check_Line_Text(detail::Control_Line_Count())});
    return false;
  }
  return read_codes(b, {3, 4, 5, 15, 16, 34, 51}, width_line);
}

// The cell that a FILE_HKL reflection file states on its second line after
// "CELL:" replaces the cell read when the two differ by more than 4.0 in
// total. A file that cannot be opened ends the program.
void check_cell_against_reflection_file(const Block& b) {
  const std::string name(text::trimmed(Phase_Pattern(b.phase, b.pattern).Hkl_File_Name));
  if (name.empty()) return;
  int unit = 0;
  su::get_logunit(unit);
  {
    const fio::Runtime_Error_Kept kept;
    if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::read, fio::File_Status::old) != 0)
      Stop_Warning_Box(" => Error opening the file " + name + " when checking cell parameters", 1);
  }
  std::string first, second;
  bool two_lines = false;
  {
    const fio::Runtime_Error_Kept kept;
    two_lines = fio::read_record(unit, first) == 0 && fio::read_record(unit, second) == 0;
    fio::close_unit(unit);
  }
  if (!two_lines) return;
  const std::size_t colon = second.find("CELL:");
  if (colon == std::string::npos) return;
  const std::size_t from = colon + 5 + 1;
  float cell[6] = {};
  if (from > second.size() || !detail::read_list_quietly(std::string_view(second).substr(from), cell[0], cell[1],
                                                         cell[2], cell[3], cell[4], cell[5]))
    return;
  float difference = 0.0f;
  for (int k = 0; k < 6; ++k) difference += std::fabs(cell[k] - b.value(6 + k));
  if (difference > 4.0f)
    for (int k = 0; k < 6; ++k) b.value(6 + k) = cell[k];
}

// The line of the cell values read last.
int cell_values_line = Run_Record(cell_values_line);

bool read_cell_lines(const Block& b) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  const bool tof = Pattern_Slot(b.pattern).Uni == 1;
  if (detail::magnitude(pp.Irf) != 4 && (pp.Npr == 11 || tof) &&
      !read_pair(b, {46, 47, 48, 49, 50},
                 tof ? Group_Line{"the Lorentzian width line", "Gam-2 Gam-1 Gam-0 LStr LSiz"}
                     : Group_Line{"the right-side width line", "Ur Vr Wr Etar0 Xr"}))
    return false;
  std::string line;
  std::vector<float> cell(6, 0.0f);
  const Group_Line cell_line{"the cell line", "a b c alpha beta gamma"};
  if (!detail::Read_Data_Record_With_Line(line_of(6, cell_line, false), line, cell)) return false;
  cell_values_line = detail::Control_Line_Count();
  for (int k = 0; k < 6; ++k) b.value(6 + k) = cell[k];
  const std::size_t hash = line.find('#');
  if (hash != std::string::npos && b.pattern == 1)
    at1(Phase_Blocks, b.phase).Cell_Info = text::cut_to(std::string_view(line).substr(hash), cell_info_width);
  if (detail::magnitude(flags.Jbt) == 3) check_cell_against_reflection_file(b);
  return read_codes(b, {6, 7, 8, 9, 10, 11}, cell_line);
}

// ------------------------------------ asymmetry, texture, shape and shift

// The peak-shift coefficients of the Laue-class models: one line pair per
// group of slots.
const std::vector<std::vector<int>>* laue_shift_groups(int mods) {
  static const std::vector<std::vector<int>> triclinic = {
      {64, 65, 66, 67, 68, 69}, {70, 71, 72, 73, 74}, {75, 76, 77, 78, 79}, {80, 81, 82, 83, 84}};
  static const std::vector<std::vector<int>> monoclinic = {{64, 65, 66, 67}, {70, 71, 72, 73, 74}, {75, 76, 77, 78}};
  static const std::vector<std::vector<int>> orthorhombic = {{64, 65, 66}, {70, 71, 72, 73, 74, 75}};
  static const std::vector<std::vector<int>> tetragonal = {{64, 65}, {70, 71, 72, 73}};
  static const std::vector<std::vector<int>> hexagonal = {{64, 65}, {70, 71, 72}};
  static const std::vector<std::vector<int>> cubic = {{64}, {70, 71}};
  switch (mods) {
    case 101: return &triclinic;
    case 102:
    case -102: return &monoclinic;
    case 103: return &orthorhombic;
    case 104:
    case 105:
    case 106:
    case 107: return &tetragonal;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: return &hexagonal;
    case 113:
    case 114: return &cubic;
    default: return nullptr;
  }
}

bool read_slot_group(const Block& b, const std::vector<int>& slots) {
  std::vector<float> v(slots.size(), 0.0f);
  const Group_Line line{"the peak-shift coefficients of slots " + std::to_string(slots.front()) + " to " +
                            std::to_string(slots.back()),
                        ""};
  for (bool codes : {false, true}) {
    std::fill(v.begin(), v.end(), 0.0f);
    if (!detail::Read_Data_Record(line_of(v.size(), line, codes), v)) return false;
    for (std::size_t k = 0; k < slots.size(); ++k) put(codes ? b.code(slots[k]) : b.value(slots[k]), v, k);
  }
  return true;
}

bool read_preferred_orientation(const Block& b) {
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  const int nor = Pattern_Slot(b.pattern).Nor;
  if (nor == 1) {
    if (b.value(12) < 1.0e-5f) b.value(12) = 1.0f;
    return true;
  }
  if (nor != 2 && nor != 3) return true;
  int axes = 0, steps = 0;
  // March-Dollase (Nor 2) gives the number of axes alone, as the writer
  // writes it; with Nor 3 the line gives the integration steps too.
  if (!detail::Read_Data_Record({.fields = "ii", .what = "the line of the preferred orientation axes (Nor = " +
                                                       std::to_string(nor) + ")",
                                 .labels = "Naxes N_Int_steps", .least = nor == 2 ? 1 : 2},
                                axes, steps))
    return false;
  if (steps == 0 && nor == 3) steps = 20;
  pp.N_Pref_Axes = axes;
  pp.N_Int_steps = steps;
  if (axes > Max_Pref_Axes) {
    detail::Set_Reader_Error(-2, {"  Maximum 5 preferred orientation directions"});
    return false;
  }
  // The texture models divide by the sum over the axes.
  if (axes < 1) {
    detail::Set_Reader_Error(100, {" No preferred orientation direction given for phase" + number_text(b.phase) +
                                   " in pattern" + number_text(b.pattern)});
    return false;
  }
  for (int k = 1; k <= axes; ++k) {
    std::vector<float> v(7, 0.0f);
    if (!detail::Read_Data_Record({.fields = "fffffff",
                                   .what = "preferred orientation axis " + std::to_string(k) + " (Naxes = " +
                                           std::to_string(axes) + ")",
                                   .labels = "h k l MD-r Code(MD-r) Fraction Code(Fract.)"},
                                  v))
      return false;
    std::array<float, 4>& axis = at1(pp.Pref_Axis, k);
    axis[0] = v[0], axis[1] = v[1], axis[2] = v[2];
    b.value(83 + 2 * k) = v[3] < 1.0e-5f ? 1.0f : v[3];
    b.code(83 + 2 * k) = v[4];
    b.value(84 + 2 * k) = v[5];
    b.code(84 + 2 * k) = v[6];
  }
  b.code(84 + 2 * axes) = 0.0f;
  return true;
}

bool read_shift_lines(const Block& b) {
  Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  std::vector<float> v(3, 0.0f);
  int mods = 0;
  const Group_Line shift_line{"the peak-shift line", "Shift1 Shift2 Shift3"};
  if (!detail::Read_Data_Record({.fields = "fffi", .what = shift_line.what, .labels = shift_line.labels + " ModS"}, v,
                                mods))
    return false;
  for (std::size_t k = 0; k < 3; ++k) put(b.value(38 + static_cast<int>(k)), v, k);
  flags.ModS = mods;
  if (!read_codes(b, {38, 39, 40}, shift_line)) return false;
  if (mods == 1 || mods == -1) {
    std::vector<float> axis(3, 0.0f);
    if (!detail::Read_Data_Record(line_of(3, {"the peak-shift axis line", "h k l"}, false), axis)) return false;
    for (int k = 0; k < 3; ++k) block.Shift_Axis[k] = axis[k];
    return true;
  }
  if (const auto* groups = laue_shift_groups(mods)) {
    for (const std::vector<int>& group : *groups)
      if (!read_slot_group(b, group)) return false;
    return true;
  }
  if (mods <= -2 && mods >= -10) {
    for (int j = 1; j <= -mods; ++j) {
      std::array<int, 5> n{};
      float value = 0.0f, code = 0.0f;
      if (!detail::Read_Data_Record({.fields = "iiiiiff",
                                     .what = "peak-shift condition " + std::to_string(j) + " (ModS = " +
                                             std::to_string(mods) + ")",
                                     .labels = "n1 n2 n3 n4 n5 Shift Code"},
                                    n, value, code))
        return false;
      at1(block.Shift_Condition, j) = n;
      b.value(63 + j) = value;
      b.code(63 + j) = code;
    }
    return true;
  }
  if (mods < -10) {
    detail::Set_Reader_Error(100, {" Too many shift conditions! "});
    return false;
  }
  return true;
}

// The reader's error of a ratio S_L or D_L outside its range, with the line.
bool asymmetry_ratios_physical(const Block& b, int line) {
  const std::optional<std::string> fault = Asymmetry_Ratio_Out_Of_Range(b.phase, b.pattern);
  if (!fault) return true;
  detail::Set_Reader_Error(100, {" " + *fault, " => Please check your input file at line: " + fio::fmt("(I6)", line) + " !"});
  return false;
}

// The pair after the cell of the scale-factor layout: x-Lambda/2 and four
// parameters not yet used, slots 35 to 39. Where the last group of scale
// factors was read, slots 36 to 38 hold Sc22 to Sc24 (or the fractions of
// domains 21 to 23): the writer repeats them on this pair, and the pair never
// overwrites them, whatever a file written by hand holds there.
bool read_lambda_half_lines(const Block& b) {
  const bool scales_in_36_to_38 = further_scale_groups(b) >= 3;
  std::vector<float> v(5, 0.0f);
  const Group_Line line{"the x-Lambda/2 line", "x-Lambda/2 P36 P37 P38 P39"};
  for (bool codes : {false, true}) {
    std::fill(v.begin(), v.end(), 0.0f);
    if (!detail::Read_Data_Record(line_of(v.size(), line, codes), v)) return false;
    for (int k = 0; k < 5; ++k) {
      const int slot = 35 + k;
      if (scales_in_36_to_38 && slot >= 36 && slot <= 38) continue;
      put(codes ? b.code(slot) : b.value(slot), v, static_cast<std::size_t>(k));
    }
  }
  return true;
}

bool read_asymmetry_to_shift_lines(const Block& b) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  const Pattern_Flags_Type& pattern = Pattern_Slot(b.pattern);
  if (scale_factor_layout(pp)) {
    for (int s = 6; s <= 11; ++s) b.code(s) = 0.0f;
    if (!read_lambda_half_lines(b)) return false;
  } else {
    if (pp.Npr == 7) {
      const Group_Line line{"the asymmetry line (Npr = 7)", "Pref1 Pref2 Asy1 Asy2 Asy3 Asy4 S_L D_L"};
      if (!read_values(b, {12, 13, 14, 35, 36, 37, 41, 42}, line)) return false;
      if (!asymmetry_ratios_physical(b, detail::Control_Line_Count())) return false;
      if (!read_codes(b, {12, 13, 14, 35, 36, 37, 41, 42}, line)) return false;
      if (pattern.Uni == 1)
        for (int s : {14, 35, 36, 37, 41, 42}) b.value(s) = b.code(s) = 0.0f;
    } else if (!read_pair(b, {12, 13, 14, 35, 36, 37},
                          pattern.Uni == 1
                              ? Group_Line{"the asymmetry line", pp.Npr == 13 ? "Pref1 Pref2 alph0 beta0 alph1 Kappa"
                                                                              : "Pref1 Pref2 alph0 beta0 alph1 beta1"}
                              : Group_Line{"the asymmetry line (Npr = " + std::to_string(pp.Npr) + ")",
                                           "Pref1 Pref2 Asy1 Asy2 Asy3 Asy4"})) {
      return false;
    }
    if (pattern.Uni == 1 && pp.Npr == 10) {
      // Up to six numbers on each line, the first four used: the writer
      // writes those four.
      std::vector<float> v(6, 0.0f);
      for (bool codes : {false, true}) {
        std::fill(v.begin(), v.end(), 0.0f);
        if (!detail::Read_Data_Record({.fields = "ffffff",
                                       .what = std::string(codes ? "the codewords of " : "") +
                                               "the thermal exponentials line",
                                       .labels = "alph0t beta0t alph1t beta1t",
                                       .least = 4},
                                      v))
          return false;
        for (int k = 0; k < 4; ++k) put(codes ? b.code(60 + k) : b.value(60 + k), v, static_cast<std::size_t>(k));
      }
    }
    if (pp.Ph_Shift != 0 && !read_pair(b, {95, 96, 97}, {"the phase zero line", "Zero_ph SyCos_ph SySin_ph"}))
      return false;
    if (!read_preferred_orientation(b)) return false;
  }
  if (pattern.Lambda2_Uvw && !read_pair(b, {43, 44, 45}, {"the line of the widths of Lambda2", "U2 V2 W2"}))
    return false;
  if (pp.Npr == 4 || pp.Npr > 7) {
    std::vector<float> v(4, 0.0f);
    if (!detail::Read_Data_Record({.fields = "ffff", .what = "the shape line", .labels = "Shp1 CShp1 Shp2 CShp2"}, v))
      return false;
    b.value(41) = v[0], b.code(41) = v[1], b.value(42) = v[2], b.code(42) = v[3];
    if (!asymmetry_ratios_physical(b, detail::Control_Line_Count())) return false;
  }
  if (flags.Sol == 1 && !read_shift_lines(b)) return false;
  return true;
}

// ----------------------------------------- size, strain, further lines

// The strain coefficients of the Laue-class models, from slot 18: the
// number of reals of each line pair.
std::vector<int> laue_strain_lines(int model, bool harmonics) {
  switch (model) {
    case 1: return harmonics ? std::vector<int>{5, 5} : std::vector<int>{5, 5, 5};
    case 2:
    case -2: return {5, 4};
    case 3: return {6};
    case 4:
    case 5:
    case 6:
    case 7: return harmonics ? std::vector<int>{4, 4} : std::vector<int>{4};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return harmonics ? std::vector<int>{4, 4} : std::vector<int>{3};
    case 13:
    case 14: return {5};
    default: return {};
  }
}

// The coefficients each line pair of a Laue-class strain model holds: the
// spherical harmonics with Str 4, the quartic form otherwise.
std::vector<int> laue_strain_values(int model, bool harmonics) {
  if (harmonics) {
    switch (model) {
      case 1: return {5, 1};
      case 2:
      case -2: return {5, 4};
      case 3: return {6};
      case 4: return {4, 4};
      case 7:
      case 9:
      case 10: return {4, 3};
      case 5:
      case 11: return {4, 2};
      case 6:
      case 8:
      case 12: return {4, 1};
      case 13: return {5};
      case 14: return {4};
      default: return {};
    }
  }
  switch (model) {
    case 1: return {5, 5, 5};
    case 2:
    case -2: return {5, 4};
    case 3: return {6};
    case 13:
    case 14: return {2};
    default: break;
  }
  if (model >= 4 && model <= 7) return {4};
  if (model >= 8 && model <= 12) return {3};
  return {};
}

// The size harmonics of |Size-Model| 15 or more: the coefficients of the
// first line pair and of the second (15, 16 and 21 only).
std::pair<int, int> size_harmonic_values(int order) {
  switch (order) {
    case 15: return {6, 3};
    case 16: return {6, 1};
    case 17:
    case 20: return {5, 0};
    case 21: return {6, 2};
    default: return {6, 0};
  }
}

bool read_size_lines(const Block& b) {
  Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  const int model = flags.Size_Model;
  const int order = detail::magnitude(model);
  if (model == 1 || model == -1) {
    std::vector<float> axis(3, 0.0f);
    if (!detail::Read_Data_Record(line_of(3, {"the size axis line", "h k l"}, false), axis)) return false;
    for (int k = 0; k < 3; ++k) block.Size_Axis[k] = axis[k];
  } else if (model <= -2 && model >= -9) {
    block.N_Zero_Size_Conditions = 0;
    for (int j = 1; j <= order; ++j) {
      Size_Condition_Type condition;
      float value = 0.0f, code = 0.0f;
      if (!detail::Read_Data_Record({.fields = "iiifffffff",
                                     .what = "size condition " + std::to_string(j) + " (Size-Model = " +
                                             std::to_string(model) + ")",
                                     .labels = "n1 n2 n3 v1 v2 v3 v4 v5 Size Code"},
                                    condition.n, condition.v, value, code))
        return false;
      at1(block.Size_Condition, j) = condition;
      b.value(50 + j) = value;
      b.code(50 + j) = code;
      if (condition.v[0] == 0.0f && condition.v[1] == 0.0f && condition.v[2] == 0.0f) ++block.N_Zero_Size_Conditions;
    }
  } else if (order >= 15 && model != 30) {
    const auto [first, second] = size_harmonic_values(order);
    if (!read_size_run(b, 51, 6, first)) return false;
    if ((order == 15 || order == 16 || order == 21) && !read_size_run(b, 57, 3, second)) return false;
  }
  return true;
}

bool read_microstructure_lines(const Block& b) {
  Phase_Flags_Type& flags = at1(Phase_Flags, b.phase);
  Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  const int str = flags.Str;
  const int strain = flags.Strain_Model;
  if ((str < 2 || str == 4) && !read_size_lines(b)) return false;
  if (str == 0) {
    if (strain == 7) {
      std::vector<float> axis(3, 0.0f);
      if (!detail::Read_Data_Record(line_of(3, {"the strain axis line", "h k l"}, false), axis)) return false;
      for (int k = 0; k < 3; ++k) block.Strain_Axis[k] = axis[k];
    } else if (strain >= 9 && !read_strain_run(b, 21, 5)) {
      return false;
    }
  }
  if ((str == 2 || flags.Size_Model == 30) && !read_size_run(b, 51, 6)) return false;
  if (detail::magnitude(str) == 1 || str == 4) {
    if (strain == 0) {
      if (!read_strain_run(b, 21, 6) || !read_strain_run(b, 27, 6)) return false;
    } else {
      if (str == -1 && !read_size_run(b, 51, 6)) return false;
      int slot = 18;
      const std::vector<int> fields = laue_strain_lines(strain, str == 4);
      const std::vector<int> values = laue_strain_values(strain, str == 4);
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (!read_strain_run(b, slot, fields[k], k < values.size() ? values[k] : -1)) return false;
        slot += fields[k];
      }
    }
  } else if (str == 3) {
    if (!read_size_run(b, 51, 6) || !read_strain_run(b, 21, 6) || !read_strain_run(b, 27, 6)) return false;
  }
  if (strain != 0 && Phase_Pattern(b.phase, b.pattern).Npr >= 7) {
    float value = 0.0f, code = 0.0f;
    if (!detail::Read_Data_Record({.fields = "ff", .what = "the Lorentzian strain line", .labels = "LStr Code"}, value,
                                  code))
      return false;
    b.value(33) = value;
    b.code(33) = code;
  }
  if (flags.Furth != 0 && detail::magnitude(flags.Jbt) == 4) {
    if (flags.Furth < 0 || flags.Furth > Profile_Parameter_Slots - First_Free_Slot_Default) {
      detail::Set_Reader_Error(100, {" Too many further parameters for phase" + number_text(b.phase)});
      return false;
    }
    for (int k = 1; k <= flags.Furth; ++k) {
      std::string label;
      float value = 0.0f, code = 0.0f;
      if (!detail::Read_Data_Record({.fields = "9ff",
                                     .what = "further parameter " + std::to_string(k) + " (Furth = " +
                                             std::to_string(flags.Furth) + ")",
                                     .labels = "Name Value Code"},
                                    label, value, code))
        return false;
      const int slot = First_Free_Slot_Default + k;
      Profile_Parameters.Profile_Parameter_Name(b.phase, slot) = text::cut_to(label, profile_parameter_name_width);
      b.value(slot) = value;
      b.code(slot) = code;
    }
    at1(Profile_Parameters.First_Free_Slot, b.phase) = First_Free_Slot_Default + flags.Furth;
  }
  return true;
}

// The cell of the pattern constrained by the Laue class, kept as read in
// Phase_Pattern_Cell, its slots turned into the metric coefficients, and the
// squared reciprocal lengths of the phase's directions.
void finish_cell(const Block& b) {
  for (int k = 0; k < 6; ++k) Current_Cell[k] = b.value(6 + k);
  Apply_Cell_Constraints(b.phase, b.pattern);
  for (int k = 0; k < 6; ++k) Profile_Parameters.Phase_Pattern_Cell(b.phase, k + 1, b.pattern) = Current_Cell[k];
  const auto& m = Current_Metric;
  b.value(6) = m[0][0];
  b.value(7) = m[1][1];
  b.value(8) = m[2][2];
  b.value(9) = m[1][2];   // kl
  b.value(10) = m[0][2];  // hl
  b.value(11) = m[0][1];  // hk
  const auto squared_length = [&](std::array<float, 4>& d) {
    const float h = d[0], k = d[1], l = d[2];
    d[3] = m[0][0] * h * h + m[1][1] * k * k + m[2][2] * l * l + m[1][2] * k * l + m[0][2] * h * l + m[0][1] * h * k;
  };
  Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  squared_length(block.Strain_Axis);
  squared_length(block.Size_Axis);
  squared_length(block.Shift_Axis);
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  squared_length(pp.Pref_Axis[0]);
  const int nor = Pattern_Slot(b.pattern).Nor;
  if (nor == 2 || nor == 3)
    for (int k = 1; k <= std::min(pp.N_Pref_Axes, Max_Pref_Axes); ++k) squared_length(at1(pp.Pref_Axis, k));
}

// The cell of the phase in the pattern that is no cell ends the reading
// with the reader's error naming the value and the line of the cell.
bool cell_usable(const Block& b) {
  const std::optional<std::string> fault = Cell_Out_Of_Range(b.phase, b.pattern);
  if (!fault) return true;
  detail::Set_Reader_Error(
      100, {" " + *fault, " => Please check your input file at line: " + fio::fmt("(I6)", cell_values_line) + " !"});
  return false;
}

// --------------------------------------------------- special reflections

// Room for `rows` special reflections of every phase in every pattern; the
// rows already read move along when the table grows.
void reserve_special_reflections(int rows) {
  Special_Reflections_Type& table = Special_Reflections;
  if (table.Capacity() >= rows) return;
  const int capacity = table.Rows.allocated() ? rows : std::max(Special_Reflection_Rows_Minimum, rows);
  const int phases = table.Rows.allocated() ? table.Rows.extent(1) : std::max(1, Run_Flags.Nph);
  const int patterns = table.Rows.allocated() ? table.Rows.extent(2) : std::max(1, Dimension_Limits.NPATT);
  Engine_Array<std::array<int, 4>, 3> grown({capacity, phases, patterns});
  if (table.Rows.allocated()) {
    for (int p = 1; p <= patterns; ++p)
      for (int ph = 1; ph <= phases; ++ph)
        for (int j = 1; j <= table.Capacity(); ++j) grown(j, ph, p) = table.Rows(j, ph, p);
    Allocated_Memory -= static_cast<std::int64_t>(table.Rows.size() * sizeof(std::array<int, 4>));
  }
  table.Rows = std::move(grown);
  Allocated_Memory += static_cast<std::int64_t>(table.Rows.size() * sizeof(std::array<int, 4>));
}

bool read_special_reflections(const Block& b) {
  const int n = Phase_Pattern(b.phase, b.pattern).Nsp_Ref;
  if (n <= 0) return true;
  long long before = 0;  // counted wide: each phase may declare any number
  for (int q = 1; q < b.phase; ++q) before += std::max(0, Phase_Pattern(q, b.pattern).Nsp_Ref);
  const int first_slot = at1(Profile_Parameters.First_Free_Slot, b.phase);
  const long long last_slot =
      first_slot + static_cast<long long>(special_reflection_values) * (static_cast<long long>(before) + n);
  if (first_slot < 0 || last_slot > Profile_Parameter_Slots) {
    detail::Set_Reader_Error(100, {" Too many special reflections for phase" + number_text(b.phase) + " in pattern" +
                                   number_text(b.pattern)});
    return false;
  }
  reserve_special_reflections(n);
  for (int j = 1; j <= n; ++j) {
    std::array<int, 4> hkl{};
    std::array<float, 2 * special_reflection_values> v{};
    if (!detail::Read_Data_Record({.fields = "iiiiffffffffff",
                                   .what = "special reflection " + std::to_string(j) + " (Nsp_Ref = " +
                                           std::to_string(n) + ")",
                                   .labels = "h k l nvk D-HG^2 Code D-HL Code Shift Code Del_U/sig1 Code Del_Y/gam2 Code"},
                                  hkl, v))
      return false;
    Special_Reflections.Rows(j, b.phase, b.pattern) = hkl;
    const int s = first_slot + special_reflection_values * static_cast<int>(before + j - 1);
    for (int k = 0; k < special_reflection_values; ++k) {
      b.value(s + 1 + k) = v[2 * k];
      b.code(s + 1 + k) = v[2 * k + 1];
    }
  }
  return true;
}

// ------------------------------------- propagation vectors, chirality

// The chiral fractions of a magnetic phase whose vectors are not all
// equivalent to their opposites: a line holding "Chiral" and one line per
// pattern, or nothing (the line probed is left to the next reader).
bool read_chiral_fractions(int phase) {
  Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  std::string line;
  bool read = false;
  {
    const fio::Runtime_Error_Kept kept;
    read = detail::Read_Text_Line(line);
  }
  if (!read) {
    flags.Chirality_Domains = false;
    su::findfmt_status = 0;
    return true;
  }
  if (line.find("Chiral") == std::string::npos) {
    flags.Chirality_Domains = false;
    detail::Give_Back_Line();
    return true;
  }
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    float value = 0.0f, code = 0.0f;
    if (!detail::Read_Data_Record({.fields = "ff", .what = "the chiral fraction of pattern " + std::to_string(p),
                                   .labels = "Fraction Code"},
                                  value, code))
      return false;
    Profile_Parameters.Profile_Value(phase, 39, p) = value;
    Profile_Parameters.Profile_Code(phase, 39, p) = code;
  }
  return true;
}

// Each vector of the list once: a vector equivalent to an earlier one, or,
// with a negative Nvk, to the opposite of an earlier one (which the reader
// adds), would have its satellites counted twice. Refused at its line.
bool vectors_given_once(int phase, const std::vector<int>& vector_lines) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const bool opposites_added = flags.Nvk_Minus == "Y";
  const int nvk = static_cast<int>(vector_lines.size());
  for (int k = 2; k <= nvk; ++k)
    for (int j = 1; j < k; ++j) {
      const bool same = Vectors_Equivalent(phase, j, k);
      if (!same && !(opposites_added && Vector_Equivalent_To_Opposite_Of(phase, j, k))) continue;
      const std::string kk = "K" + std::to_string(k), kj = "K" + std::to_string(j);
      const std::string check = " => Please check your input file at line: " + fio::fmt("(I6)", at1(vector_lines, k)) + " !";
      if (same)
        detail::Set_Reader_Error(-2, {"  " + kk + " is equivalent to " + kj +
                                          ": its satellites would be counted twice, give each vector once!",
                                      check});
      else
        detail::Set_Reader_Error(-2, {"  " + kk + " is equivalent to -" + kj + ", which Nvk=-" + std::to_string(nvk) +
                                          " adds: give each vector once, without its opposite!",
                                      check});
      return false;
    }
  return true;
}

bool read_propagation_vectors(int phase) {
  Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const int nvk = detail::magnitude(flags.Nvk);
  block.K_Vector.clear();
  block.K_Vector_Code.clear();
  std::vector<int> vector_lines;
  for (int k = 1; k <= nvk; ++k) {
    std::array<float, 3> vector{}, codes{};
    const std::string what = "propagation vector " + std::to_string(k) + " of phase " + std::to_string(phase) +
                             " (Nvk = " + std::to_string(flags.Nvk) + ")";
    if (!detail::Read_Data_Record({.fields = "fff", .what = what, .labels = "kx ky kz"}, vector)) return false;
    vector_lines.push_back(detail::Control_Line_Count());
    if (!detail::Read_Data_Record({.fields = "fff", .what = "the codewords of " + what, .labels = "kx ky kz"}, codes))
      return false;
    block.K_Vector.push_back(vector);
    block.K_Vector_Code.push_back(codes);
  }
  if (nvk == 0 || !Vectors_Need_Opposites(phase)) return true;
  if (!vectors_given_once(phase, vector_lines)) return false;
  // Given with a positive Nvk, a vector not equivalent to its opposite is
  // taken only with its opposite in the list (k and -k given both): alone,
  // its cosine modulation would scatter into satellites of -k that no
  // reflection of the run holds. With a negative Nvk the reader adds the
  // opposites itself.
  if (flags.Nvk_Minus != "Y")
    for (int k = 1; k <= nvk; ++k) {
      if (Opposite_Vector(phase, k) != 0) continue;
      const std::string check = " => Please check your input file at line: " + fio::fmt("(I6)", at1(vector_lines, k)) + " !";
      if (nvk == 1)
        detail::Set_Reader_Error(
            -2, {"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!", check});
      else
        detail::Set_Reader_Error(-2, {"  K" + std::to_string(k) + " is not equivalent to -K" + std::to_string(k) +
                                          " and the list holds no -K" + std::to_string(k) +
                                          ": give the vectors once each with Nvk=-" + std::to_string(nvk) +
                                          ", the opposites are added!",
                                      check});
      return false;
    }
  // A magnetic phase without vectors has its reflections at H = hkl: its
  // reflection list keeps Irf 0, which generates them.
  if (detail::magnitude(flags.Jbt) != 1) return true;
  flags.Chirality_Domains = false;
  for (int k = 1; k <= nvk; ++k) {
    if (!Vector_Equivalent_To_Opposite(phase, k)) {
      flags.Chirality_Domains = true;
      break;
    }
  }
  if (flags.Chirality_Domains && !read_chiral_fractions(phase)) return false;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
    if (Phase_Pattern(phase, p).Irf == 0) Phase_Pattern(phase, p).Irf = -1;
  return true;
}

bool read_pattern_block(const Block& b) {
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  pp.Pref_Axis[0][0] = pp.Pr1;
  pp.Pref_Axis[0][1] = pp.Pr2;
  pp.Pref_Axis[0][2] = pp.Pr3;
  if (!read_scale_lines(b) || !read_width_lines(b) || !read_cell_lines(b)) return false;
  if (!read_asymmetry_to_shift_lines(b) || !read_microstructure_lines(b)) return false;
  const std::array<float, 3> edges = {b.value(6), b.value(7), b.value(8)};
  const std::array<float, 3> angles = {b.value(9), b.value(10), b.value(11)};
  if (const std::optional<std::string> fault = Given_Cell_Angles_Fault(b.phase, b.pattern, angles)) {
    detail::Set_Reader_Error(
        100, {" " + *fault, " => Please check your input file at line: " + fio::fmt("(I6)", cell_values_line) + " !"});
    return false;
  }
  finish_cell(b);
  if (!cell_usable(b)) return false;
  for (const std::optional<std::string>& taken :
       {Cell_Edges_Taken(b.phase, b.pattern, edges), Cell_Angles_Taken(b.phase, b.pattern, angles)})
    if (taken) Write_Screen_Line(*taken + " (line " + std::to_string(cell_values_line) + ")");
  return read_special_reflections(b);
}

}  // namespace

void Read_Phase_Parameters(int phase) {
  if (Read_Phase_Parameters_Override) {
    Read_Phase_Parameters_Override(phase);
    return;
  }
  const int patterns = std::min(Dimension_Limits.NPATT, Profile_Parameters.Patterns());
  for (int p = 1; p <= patterns; ++p) {
    if (Phase_Pattern(phase, p).Contribution == 0) continue;
    const detail::Reading_Context context("the parameters of phase " + std::to_string(phase) + " in pattern " +
                                          std::to_string(p));
    if (!read_pattern_block(Block{phase, p})) return;
  }
  read_propagation_vectors(phase);
}

std::optional<std::string> Half_Widths_Missing(int phase, int pattern) {
  if (scale_factor_layout(Phase_Pattern(phase, pattern)) || Pattern_Slot(pattern).Res != 0) return std::nullopt;
  float sum = 0.0f;
  for (int slot : half_width_slots) sum += std::fabs(Profile_Parameters.Profile_Value(phase, slot, pattern));
  if (sum >= 1.0e-6f) return std::nullopt;
  const std::string named = detail::Phase_Named(phase);
  return "P" + named.substr(1) + " has zero half-width parameters (U, V, W, X, Y) in pattern " +
         std::to_string(pattern) + " and the pattern no resolution file (Res 0)";
}

std::optional<std::string> Asymmetry_Ratio_Out_Of_Range(int phase, int pattern) {
  const int npr = Phase_Pattern(phase, pattern).Npr;
  const Pattern_Flags_Type& slot = Pattern_Slot(pattern);
  if (!((npr == 7 && slot.Uni != 1) || npr == 12) || slot.Job == -1) return std::nullopt;
  // The axial-divergence ratios: the source and the detector half-heights
  // over the diffractometer radius. A negative ratio or one beyond the
  // geometry makes the divergence window and its quadrature grow without use.
  for (const auto& [slot_number, name] : {std::pair{41, "S_L"}, std::pair{42, "D_L"}}) {
    const float x = Profile_Parameters.Profile_Value(phase, slot_number, pattern);
    if (x >= 0.0f && x <= 1.0f) continue;
    const std::string phase_name(text::trimmed(at1(Phase_Commands, phase).Phase_Name));
    return std::string(name) + " = " + std::string(text::stripped(fio::list_record(x))) + " of phase " +
           std::to_string(phase) + (phase_name.empty() ? std::string() : " (" + phase_name + ")") + ", pattern " +
           std::to_string(pattern) + ", outside 0..1: S_L and D_L are heights over the radius";
  }
  return std::nullopt;
}

}  // namespace tlvr::engine

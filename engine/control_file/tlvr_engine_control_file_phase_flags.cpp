// The flag lines of a phase in both layouts, the defaults and consequences
// that follow from them, the reflection files of FILE_HKL commands and the
// bond-valence lines; the space-group line and the symmetry follow.
#include <algorithm>  // min
#include <array>
#include <cmath>    // fabs
#include <cstdlib>  // abs
#include <optional>
#include <string>
#include <utility>  // pair

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

// The first three values are compared with |Jbt|, the next with |Irf| and the last with
// Run_Flags.Cry, so the two 4s are not interchangeable.
constexpr int profile_matching_fixed_scale = 2;
constexpr int profile_matching_variable_scale = 3;
constexpr int symmetry_mode_phase = 6;
constexpr int integrated_reflections = 4;
constexpr int single_crystal_run = 4;
// The name is padded to this width before it is edited and cut to it afterwards.
constexpr std::size_t name_width = 164;
// Counted from 1; the code subtracts 1 to get the string index 31.
constexpr std::size_t fix_xyz_column = 32;  // FIX xyz stands here on a short name
// Sets both the length of the field mask and the size of the array that receives the flags, so the
// two must change together.
constexpr int contribution_fields = 82;

// Decides what the third count of the flag line means. The sign of Jbt plays no part: 1, -1, 5 and
// -5 give moment restraints, anything else angle restraints.
bool magnetic_with_moment_field(int jbt) { return std::abs(jbt) == 1 || std::abs(jbt) == 5; }

// Phase n of type |Jbt| = 2 asks for intensities of a pattern whose Job
// needs them, without atoms.
void report_intensities_without_atoms(int phase, std::optional<int> pattern) {
  // The pattern number is added in the layout with several patterns; the single-pattern reader
  // passes nullopt.
  std::string first = "  ERROR: You are trying to perform a calculation of intensities without atoms for phase " +
                      fio::fmt("(I2)", phase);
  if (pattern) first += " and pattern #" + fio::fmt("(I2)", *pattern);
  Set_Reader_Error(100, {first, "  Introduce atoms or, if you have experimental data, just do a Profile Matching "
                                "refinement!!! "});
}

bool intensities_without_atoms(int phase, int pattern) {
  // Needs Jbt, Irf and the pattern's Job already in place, so callers test it after reading Irf.
  // Job is compared with its sign: with Jbt = -2 and Irf = 0, Job 2 or 3 is refused, while a
  // negative Job is not.
  return std::abs(at1(Phase_Flags, phase).Jbt) == profile_matching_fixed_scale &&
         Phase_Pattern(phase, pattern).Irf == 0 && Pattern_Slot(pattern).Job > 1;
}

// The counts of the phase's first flag line against the tables they fill,
// before anything is read by them: atoms, distance restraints, and angle or
// moment restraints (the third field), each refusal with the line.
bool phase_counts_within_limits(int phase, const Phase_Flags_Type& f) {
  // The limits are tested before the optional second flag line and before any other record of the
  // phase is read.
  if (!Count_Within(f.Nat, 0, Max_Atoms, "Number of atoms (Nat) of phase " + std::to_string(phase),
                    "atoms of all phases"))
    return false;
  // At this stage the third count is still in f.Mom for both kinds of phase, so the word in the
  // message has to be chosen from Jbt.
  const char* third = magnetic_with_moment_field(f.Jbt) ? "moment" : "angle";
  for (const auto& [count, kind] : {std::pair{f.Dis, "distance"}, std::pair{f.Mom, third}}) {
    // A count equal to the limit passes.
    if (count <= Max_Restraints) continue;
    Set_Reader_Error(100, {std::string(" More than 500 ") + kind + " restraints for phase " + fio::fmt("(I3)", phase),
                           " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                               " !"});
    return false;
  }
  return true;
}

// The layout with one pattern: phase and pattern flags share one line, and a nonzero More
// announces a second. Pattern 1 receives all the pattern values. False means that the reading of
// the phase must stop.
bool read_single_pattern_lines(int phase) {
  Phase_Flags_Type& f = at1(Phase_Flags, phase);
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, 1);
  // The value labelled Ang goes into f.Mom whatever the phase type; Read_Phase_Flag_Lines moves it
  // to f.Ang when the phase is not magnetic.
  if (!Read_Data_Record({.fields = "iiifffiiiiifiii",
                         .what = "the flag line of phase " + std::to_string(phase),
                         .labels = "Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More"},
                        f.Nat, f.Dis, f.Mom, pp.Pr1, pp.Pr2, pp.Pr3, f.Jbt, pp.Irf, f.Isy, f.Str,
                        f.Furth, f.ATZ, f.Nvk, pp.Npr, f.More))
    return false;
  if (!phase_counts_within_limits(phase, f)) return false;
  pp.Jtyp = Pattern_Slot(1).Job;
  if (intensities_without_atoms(phase, 1)) {
    report_intensities_without_atoms(phase, std::nullopt);
    return false;
  }
  if (f.More != 0) {
    if (!Read_Data_Record({.fields = "iiiiiiffffiiii",
                           .what = "the second flag line of phase " + std::to_string(phase) + " (More = " +
                                   std::to_string(f.More) + ")",
                           .labels = "Jvi Jdi Hel Sol Mom Ter Brind RMua RMub RMuc Jtyp Nsp_Ref Ph_Shift N_Domains"},
                          f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom_Option, f.Ter, pp.Brind, pp.RMua,
                          pp.RMub, pp.RMuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, f.N_Domains))
      return false;
    // The run flag is set and not cleared here, so one phase with domains is enough to keep it on
    // for the run's other phases.
    if (f.N_Domains != 0) Run_Flags.Domains_Present = true;
    // The second line has just filled Jtyp; the pattern's Job replaces it, so the number written
    // in the file has no effect.
    pp.Jtyp = Pattern_Slot(1).Job;
  }
  // This layout has no contributions line, so the phase contributes to its one pattern by
  // definition.
  pp.Contribution = 1;
  return true;
}

// The layout with a contributions line: the flags common to all patterns, a second line when More
// is nonzero, one contribution flag a pattern, then two lines for each contributing pattern.
bool read_multi_pattern_lines(int phase) {
  Phase_Flags_Type& f = at1(Phase_Flags, phase);
  if (!Read_Data_Record({.fields = "iiiiiiifii",
                         .what = "the flag line of phase " + std::to_string(phase),
                         .labels = "Nat Dis Ang Jbt Isy Str Furth ATZ Nvk More"},
                        f.Nat, f.Dis, f.Mom, f.Jbt, f.Isy, f.Str, f.Furth, f.ATZ, f.Nvk, f.More))
    return false;
  if (!phase_counts_within_limits(phase, f)) return false;
  if (f.More != 0) {
    if (!Read_Data_Record({.fields = "iiiiiii",
                           .what = "the second flag line of phase " + std::to_string(phase) + " (More = " +
                                   std::to_string(f.More) + ")",
                           .labels = "Jvi Jdi Hel Sol Mom Ter N_Domains"},
                          f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom_Option, f.Ter, f.N_Domains)) return false;
    if (f.N_Domains != 0) Run_Flags.Domains_Present = true;
  }
  std::array<int, contribution_fields> contributions{};
  const int npatt = Dimension_Limits.NPATT;
  // One flag a pattern: 1 when the phase contributes to it, 0 when not.
  const Line_Kind contributions_line{.fields = std::string(contribution_fields, 'i'),
                                     .what = "the !Contributions line of phase " + std::to_string(phase) +
                                             " (one flag, 0 or 1, for each of the " + std::to_string(npatt) +
                                             (npatt == 1 ? " pattern)" : " patterns)"),
                                     .least = npatt,
                                     .most = npatt};
  if (!Read_Data_Record(contributions_line, contributions)) return false;
  // Every flag is checked before the first is stored, so a refused line leaves the Contribution
  // values of the phase as they were.
  for (int p = 1; p <= npatt; ++p) {
    const int flag = at1(contributions, p);
    if (flag == 0 || flag == 1) continue;
    Set_Reader_Error(100, {" The !Contributions line of phase " + std::to_string(phase) + " gives pattern " +
                               std::to_string(p) + " the flag " + std::to_string(flag) +
                               ": a phase contributes to a pattern (1) or not (0)",
                           Check_Line_Text(Control_Line_Count())});
    return false;
  }
  for (int p = 1; p <= npatt; ++p) Phase_Pattern(phase, p).Contribution = at1(contributions, p);
  for (int p = 1; p <= npatt; ++p) {
    Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, p);
    // A pattern without contribution has no lines in the file, and reading some for it would shift
    // all that follow. Flags 1 0 1 are followed by four lines: two for pattern 1, then two for
    // pattern 3.
    if (pp.Contribution == 0) continue;
    if (!Read_Data_Record({.fields = "iiiii",
                           .what = "the flag line of phase " + std::to_string(phase) + " in pattern " + std::to_string(p),
                           .labels = "Irf Npr Jtyp Nsp_Ref Ph_Shift"},
                          pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift))
      return false;
    // Tested between the two lines of the pattern, as soon as Irf is known.
    if (intensities_without_atoms(phase, p)) {
      report_intensities_without_atoms(phase, p);
      return false;
    }
    // As in the single-pattern layout, the pattern's Job overrides the Jtyp that was read.
    pp.Jtyp = Pattern_Slot(p).Job;
    if (!Read_Data_Record({.fields = "fffffff",
                           .what = "the texture and absorption line of phase " + std::to_string(phase) + " in pattern " +
                                   std::to_string(p),
                           .labels = "Pr1 Pr2 Pr3 Brind RMua RMub RMuc"},
                          pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.RMua, pp.RMub, pp.RMuc))
      return false;
  }
  return true;
}

// A symmetry-mode phase refines no coordinates by the name line's words:
// "VARY xyz" is blanked and "FIX xyz" written after the name.
void fix_coordinates_in_name(std::string& name) {
  // The padding gives the name its full width, so the words can be written by index beyond the end
  // of a short name.
  std::string padded = text::pad_to(name, name_width);
  // Eight blanks replace eight characters, so the rest of the name keeps its columns.
  if (const std::size_t at = padded.find("VARY xyz"); at != std::string::npos) padded.replace(at, 8, 8, ' ');
  if (padded.find("FIX xyz") == std::string::npos) {
    const std::size_t length = text::trimmed_length(padded);
    // Leaves at least one blank before the words. A name of 30 characters or fewer gets them at
    // index 31; one of 40 gets them at index 41, with index 40 blank. Near the full width the loop
    // below cuts them off at name_width.
    const std::size_t start = length <= 30 ? fix_xyz_column - 1 : length + 1;
    const std::string_view words = "FIX xyz";
    for (std::size_t k = 0; k < words.size() && start + k < name_width; ++k) padded[start + k] = words[k];
  }
  name = text::cut_to(padded, name_width);
}

// The reflection files of the FILE_HKL commands of a phase, each for the
// pattern its number names (1 when none can be read).
bool take_reflection_file_names(int phase) {
  // When several commands name the same pattern, the last one stands.
  for (const std::string& raw : at1(Phase_Commands, phase).Command_Lines) {
    const std::string adjusted = su::left_adjusted(raw);
    // The case of the keyword does not matter, and just the first eight characters are compared,
    // so a command may go on directly after them.
    if (su::u_case(adjusted.substr(0, std::min<std::size_t>(8, adjusted.size()))) != "FILE_HKL") continue;
    // The pattern number after the keyword, however the line is indented.
    int pattern = 1;
    if (adjusted.size() > 8 && !read_list_quietly(std::string_view(adjusted).substr(8), pattern)) pattern = 1;
    // The number is used as an index into the phase's patterns below, so it must be in range
    // first.
    if (pattern < 1 || pattern > Dimension_Limits.NPATT) {
      Set_Reader_Error(100, {" FILE_HKL names pattern " + std::to_string(pattern) + " of " +
                                 std::to_string(Dimension_Limits.NPATT) + " patterns. Phase: " +
                                 fio::fmt("(I3)", phase)});
      return false;
    }
    const std::string trimmed(text::trimmed(raw));
    // The file name is whatever follows the last blank of the line; a name that itself contains a
    // blank would lose its first part.
    const std::size_t blank = trimmed.find_last_of(' ');
    Phase_Pattern(phase, pattern).Hkl_File_Name =
        text::cut_to(blank == std::string::npos ? trimmed : trimmed.substr(blank + 1), file_name_width);
  }
  return true;
}

// Completes the flags of all patterns, including those the phase does not contribute to. The steps
// depend on their order, because r refers to pp.Irf itself and later tests see the changed value.
void apply_pattern_defaults(int phase) {
  Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const int cry = Run_Flags.Cry;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, p);
    int& r = pp.Irf;
    if (Pattern_Slot(p).Int) r = integrated_reflections;
    // Tested before the Cry rule below: with Cry = 1 and Irf = 0, Irf becomes 4 there without
    // setting Integrated_Mode here.
    if (std::abs(r) == integrated_reflections || cry == single_crystal_run) Run_Flags.Integrated_Mode = true;
    if (std::abs(f.Jbt) == 1 && r == -integrated_reflections) r = integrated_reflections;
    if (std::abs(r) != integrated_reflections && cry != 0 && cry != single_crystal_run) r = integrated_reflections;
    // Three values that are practically zero, such as 0 0 0, become 0 0 1.
    if (std::fabs(pp.Pr1) + std::fabs(pp.Pr2) + std::fabs(pp.Pr3) < 0.01f) pp.Pr3 = 1.0f;
    if (f.Sol == 1 && r == 1) Pattern_Slot(p).Fou = 0;
    if (std::abs(r) == integrated_reflections || cry == single_crystal_run) {
      // Sol belongs to the phase, not to the pattern, so once it is cleared the Fou rule above no
      // longer applies to the patterns that come later in the loop.
      f.Sol = 0;
      // Depends on Irf alone: a run with Cry = 4 but another Irf keeps its RMua.
      if (std::abs(r) == integrated_reflections && pp.RMua < 1.0e-5f) pp.RMua = 1.0f;
    }
    if (pp.Brind < 1.0e-15f) pp.Brind = 1.0f;
    // Zero stands for "not given" and takes the pattern's own value.
    if (pp.Npr == 0) pp.Npr = Pattern_Slot(p).Npr;
    if (pp.Jtyp == 0 && f.More == 0) pp.Jtyp = Pattern_Slot(p).Job;
  }
}

// Reads one line, and three more when its word is BVS in any case: the ion counts, the cation
// names and the anion names.
bool read_bond_valence_lines(int phase) {
  Bond_Valence_Type& bv = at1(Bond_Valence, phase);
  std::string calc;
  const std::string of_phase = " of phase " + std::to_string(phase);
  // The word is left out when no bond-valence sums are asked for.
  if (!Read_Data_Record({.fields = "ff3", .what = "the bond-valence line" + of_phase,
                         .labels = "Max_dst Max_ang Bond-Valence-Calc", .least = 2},
                        bv.Max_dst, bv.Max_ang, calc))
    return false;
  bv.Bvs_Calc = su::u_case(text::trimmed(calc));
  // Any other word, or none, ends the block here successfully, with no ion lines expected.
  if (bv.Bvs_Calc != "BVS") return true;
  if (!Read_Data_Record({.fields = "iif", .what = "the line of the ions" + of_phase,
                         .labels = "N_cations N_anions Tolerance"},
                        bv.N_cations, bv.N_anions, bv.Tolerance))
    return false;
  // The counts become the required number of names and the bounds of the copy loops, so they must
  // fit the arrays before either use.
  if (bv.N_cations < 0 || bv.N_cations > Max_Bond_Valence_Ions || bv.N_anions < 0 ||
      bv.N_anions > Max_Bond_Valence_Ions) {
    Set_Reader_Error(100, {" The bond-valence lines hold at most 16 cations and 16 anions. Phase: " +
                           fio::fmt("(I3)", phase)});
    return false;
  }
  // One mask character for each of the 16 names a line can hold; its length has to agree with
  // Max_Bond_Valence_Ions.
  const std::string names_mask = "4444444444444444";
  std::array<std::string, Max_Bond_Valence_Ions> names;
  if (!Read_Data_Record({.fields = names_mask, .what = "the line of the cation names" + of_phase,
                         .least = bv.N_cations, .most = bv.N_cations},
                        names))
    return false;
  for (int k = 0; k < bv.N_cations; ++k) bv.Cation_Names[k] = text::trimmed(names[k]);
  // The array is used twice; emptying it keeps cation names from lingering among the anion names.
  names = {};
  if (!Read_Data_Record({.fields = names_mask, .what = "the line of the anion names" + of_phase,
                         .least = bv.N_anions, .most = bv.N_anions},
                        names))
    return false;
  for (int k = 0; k < bv.N_anions; ++k) bv.Anion_Names[k] = text::trimmed(names[k]);
  return true;
}

}  // namespace

// Reads the flag lines, then applies what follows from them, and ends with the space-group line.
// It returns nothing: a failed step simply stops the reading, so a caller has to consult the
// reader's error state.
void Read_Phase_Flag_Lines(int phase) {
  const bool single_layout = Old_Layout && Dimension_Limits.NPATT == 1;
  if (!(single_layout ? read_single_pattern_lines(phase) : read_multi_pattern_lines(phase))) return;
  Phase_Flags_Type& f = at1(Phase_Flags, phase);
  // Placed after both readers, so one test covers either layout.
  if (f.N_Domains < 0 || f.N_Domains > Max_Domains) {
    Set_Reader_Error(100, {" The number of domains is limited to 24. Phase: " + fio::fmt("(I3)", phase)});
    return;
  }

  // The third field counts moment restraints of a magnetic phase and angle
  // restraints of any other.
  if (std::abs(f.Jbt) == symmetry_mode_phase) fix_coordinates_in_name(at1(Phase_Commands, phase).Phase_Name);
  // Done before the defaults are applied, which look at Jbt again; the magnetic test below gives
  // the same answer for 1 and -1.
  if (f.Isy == -2 && f.Jbt == -1) f.Jbt = 1;
  if (!magnetic_with_moment_field(f.Jbt)) {
    // A phase with Jbt = 0 and a third count of 3 ends with Ang = 3 and Mom = 0; a magnetic one
    // keeps Mom = 3.
    f.Ang = f.Mom;
    f.Mom = 0;
  }
  // FILE_HKL commands are looked at for |Jbt| = 3 alone.
  if (std::abs(f.Jbt) == profile_matching_variable_scale && !take_reflection_file_names(phase)) return;
  apply_pattern_defaults(phase);
  if (f.Dis != 0 || f.Ang != 0 || f.Mom != 0) Run_Flags.Restraints_Present = true;
  // The sign has to be saved before the next line removes it: Nvk = -2 becomes "Y" and 2, while 0
  // gives "N".
  f.Nvk_Minus = f.Nvk < 0 ? "Y" : "N";
  f.Nvk = std::abs(f.Nvk);
  // Jdi is given on the second flag line, hence the test of More. The bond-valence lines stand
  // before the space-group line, so they must be consumed first.
  if (f.More != 0 && (f.Jdi == 3 || f.Jdi == 4) && !read_bond_valence_lines(phase)) return;
  Read_Space_Group_Line(phase);
}

}  // namespace tlvr::engine

// Copy and removal of a phase: a table of every phase- and atom-indexed item
// (each filled with a value of its own per slot, at indices beyond those in
// use as well) walked through both operations; the layouts of the atom
// slots, the limits and their messages, the space groups, the
// representation slots of basis functions, and copy followed by delete.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_phase_copy.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace cs = tlvr::crystallographic_symmetry;

// The fixture allocates room for this many patterns, and the items that capture P write to the
// third one. A copy or delete that went through just the patterns in use would leave the wrong
// mark there, and the test would name that item.
constexpr int patterns = 3;  // the tables hold three patterns; the last is not in use

// One item of the catalogue: it writes a mark (an integer) into slot s and
// reads it back. Booleans keep the parity of the mark.
struct Item {
  // The name does more than label a failure: is_flag searches it for fragments such as "Stored" or
  // "Set_Up" to decide whether an item is boolean. Renaming an item can therefore change how its
  // mark is compared.
  const char* name;
  // Slots count from 1, for phases up to Max_Phases and for atoms up to Max_Atoms. The setter has
  // to store the mark so that get can return it whole, apart from booleans, which store v % 2.
  std::function<void(int s, int v)> set;
  // When a slot does not hold a mark the getter may return -1 or throw, for instance from at() on
  // a list that is too short. Tests that read such slots go through read_item.
  std::function<int(int s)> get;
};

// The cast is exact for the marks. The largest one in the two catalogues is 1000 x 90 + 16 =
// 90016, far below 2^24, up to which a float holds every integer.
int as_int(float x) { return static_cast<int>(x); }
// The first digit or minus sign starts the number and stoi stops at the padding, so "m12016  "
// gives 12016. An empty text gives -1. A text with no digit in it makes substr throw, because
// find_first_of then returns npos.
int as_int(const std::string& t) { return t.empty() ? -1 : std::stoi(t.substr(t.find_first_of("0123456789-"))); }
// A text of the given width, the mark first, blank padded.
std::string text_of(int v, std::size_t width) {
  // resize also cuts, so the width must leave room for the "m" and the digits. The narrowest text
  // is Rigid_Body_State.Label_Prefix with 6 characters; it is the 27th atom item, and its marks up
  // to "m27830" just fit. A sixth digit would be cut off and read back as another number.
  std::string t = "m" + std::to_string(v);
  t.resize(width, ' ');
  return t;
}

// Where an item is an array, the catalogue tends to mark a high element, such as (8, 384) or entry
// 500 of a list, so that a transfer that stops early shows up. Nat, Isy, MagMat and Nsp_Ref are
// not in this list: they are counts and switches that the tests set themselves, and a mark in them
// would upset the slot arithmetic. A new phase-indexed item belongs here, or these tests will not
// notice when it is left behind.
std::vector<Item> phase_items() {
  // The lambdas that use P capture it by value because the items live on in the fixture after this
  // function has returned.
  const int P = patterns;
  std::vector<Item> items = {
      {"Phase_Flags.Jbt", [](int s, int v) { at1(Phase_Flags, s).Jbt = v; }, [](int s) { return at1(Phase_Flags, s).Jbt; }},
      {"Phase_Flags.ATZ", [](int s, int v) { at1(Phase_Flags, s).ATZ = float(v); },
       [](int s) { return as_int(at1(Phase_Flags, s).ATZ); }},
      {"Phase_Flags.Nvk_Minus", [](int s, int v) { at1(Phase_Flags, s).Nvk_Minus = text_of(v, 1 + 6); },
       [](int s) { return as_int(at1(Phase_Flags, s).Nvk_Minus); }},
      {"Phase_Flags.N_Domains", [](int s, int v) { at1(Phase_Flags, s).N_Domains = v; },
       [](int s) { return at1(Phase_Flags, s).N_Domains; }},
      {"Phase_Commands.Phase_Name", [](int s, int v) { at1(Phase_Commands, s).Phase_Name = text_of(v, 164); },
       [](int s) { return as_int(at1(Phase_Commands, s).Phase_Name); }},
      {"Phase_Commands.Command_Lines",
       [](int s, int v) { at1(Phase_Commands, s).Command_Lines.assign(20, text_of(v, 132)); },
       [](int s) { return as_int(at1(Phase_Commands, s).Command_Lines.at(19)); }},
      {"Phase_Commands.Layer_Kind", [](int s, int v) { at1(Phase_Commands, s).Layer_Kind = v; },
       [](int s) { return at1(Phase_Commands, s).Layer_Kind; }},
      {"Phase_Commands.Eff_Moment", [](int s, int v) { at1(Phase_Commands, s).Eff_Moment = v % 2; },
       [](int s) { return int(at1(Phase_Commands, s).Eff_Moment); }},
      {"Phase_Symmetry.Sym_Text", [](int s, int v) { at1(Phase_Symmetry, s).Sym_Text.assign(3, text_of(v, 256)); },
       [](int s) { return as_int(at1(Phase_Symmetry, s).Sym_Text.at(2)); }},
      {"Phase_Symmetry.Mag_Index(8, 384)", [](int s, int v) { at1(Phase_Symmetry, s).Mag_Index(8, 384) = v; },
       [](int s) { return at1(Phase_Symmetry, s).Mag_Index(8, 384); }},
      {"Phase_Symmetry.Dsp_Phase(8, 384)", [](int s, int v) { at1(Phase_Symmetry, s).Dsp_Phase(8, 384) = float(v); },
       [](int s) { return as_int(at1(Phase_Symmetry, s).Dsp_Phase(8, 384)); }},
      {"Phase_Symmetry.Time_Reversal[385]", [](int s, int v) { at1(Phase_Symmetry, s).Time_Reversal[384] = v; },
       [](int s) { return at1(Phase_Symmetry, s).Time_Reversal[384]; }},
      {"Phase_Symmetry.Basis_Kind[12]", [](int s, int v) { at1(Phase_Symmetry, s).Basis_Kind[11] = v; },
       [](int s) { return at1(Phase_Symmetry, s).Basis_Kind[11]; }},
      {"Phase_Symmetry.Space_Group_Symbol",
       [](int s, int v) { at1(Phase_Symmetry, s).Space_Group_Symbol = text_of(v, 20); },
       [](int s) { return as_int(at1(Phase_Symmetry, s).Space_Group_Symbol); }},
      {"Phase_Space_Group", [](int s, int v) {
         // The mark also sets the lengths of two lists, so that neighbouring slots differ in size.
         // This is item 15: slot 2 gets the mark 15002, hence 15002 % 7 + 1 = 2 operators and
         // 15002 % 5 + 1 = 3 texts, while slot 3 gets 3 operators and 4 texts. A transfer that
         // kept the old length of the destination would be noticed.
         cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, s);
         g.Multiplicity = v;
         g.SymOp.assign(static_cast<std::size_t>(v % 7 + 1), {});
         g.SymopSymb.assign(static_cast<std::size_t>(v % 5 + 1), text_of(v, 40));
       },
       [](int s) {
         // The record counts as moved when its multiplicity, both list lengths and the last text
         // agree on one mark; a half-moved record reads as -1. The lengths are compared first, and
         // since v % 5 + 1 is at least 1 for the marks, back() is not reached on an empty list. A
         // blank record with multiplicity 0 and empty lists also gives -1, as 0 differs from 1.
         const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, s);
         const int v = g.Multiplicity;
         return g.SymOp.size() == std::size_t(v % 7 + 1) && g.SymopSymb.size() == std::size_t(v % 5 + 1) &&
                        as_int(g.SymopSymb.back()) == v
                    ? v
                    : -1;
       }},
      {"Phase_Cell", [](int s, int v) { at1(Phase_Cell, s).Lengths[2] = float(v); },
       [](int s) { return as_int(at1(Phase_Cell, s).Lengths[2]); }},
      {"Phase_Cell_Stored", [](int s, int v) { at1(Phase_Cell_Stored, s) = v % 2; },
       [](int s) { return int(at1(Phase_Cell_Stored, s)); }},
      {"Phase_Cell_Bounds", [](int s, int v) { at1(Phase_Cell_Bounds, s).High[5] = float(v); },
       [](int s) { return as_int(at1(Phase_Cell_Bounds, s).High[5]); }},
      {"Phase_Cell_Matrices", [](int s, int v) { at1(Phase_Cell_Matrices, s).Orth_Cr_T[2][1] = float(v); },
       [](int s) { return as_int(at1(Phase_Cell_Matrices, s).Orth_Cr_T[2][1]); }},
      {"Phase_Blocks.Shift_Condition[10]", [](int s, int v) { at1(Phase_Blocks, s).Shift_Condition[9][4] = v; },
       [](int s) { return at1(Phase_Blocks, s).Shift_Condition[9][4]; }},
      {"Phase_Blocks.Size_Condition[9]", [](int s, int v) { at1(Phase_Blocks, s).Size_Condition[8].v[4] = float(v); },
       [](int s) { return as_int(at1(Phase_Blocks, s).Size_Condition[8].v[4]); }},
      {"Phase_Blocks.Strain_Axis", [](int s, int v) { at1(Phase_Blocks, s).Strain_Axis[3] = float(v); },
       [](int s) { return as_int(at1(Phase_Blocks, s).Strain_Axis[3]); }},
      {"Phase_Blocks.K_Vector", [](int s, int v) { at1(Phase_Blocks, s).K_Vector.assign(384, {0.0f, 0.0f, float(v)}); },
       [](int s) { return as_int(at1(Phase_Blocks, s).K_Vector.at(383)[2]); }},
      {"Phase_Blocks.Cell_Transform", [](int s, int v) { at1(Phase_Blocks, s).Cell_Transform[2][0] = float(v); },
       [](int s) { return as_int(at1(Phase_Blocks, s).Cell_Transform[2][0]); }},
      {"Bond_Valence.Anion_Names[16]", [](int s, int v) { at1(Bond_Valence, s).Anion_Names[15] = text_of(v, 4 + 4); },
       [](int s) { return as_int(at1(Bond_Valence, s).Anion_Names[15]); }},
      {"Bond_Valence.Tolerance", [](int s, int v) { at1(Bond_Valence, s).Tolerance = float(v); },
       [](int s) { return as_int(at1(Bond_Valence, s).Tolerance); }},
      {"Soft_Restraints.Distances[500]",
       [](int s, int v) {
         // The list is rebuilt with 500 default entries and the mark goes into the last, so a
         // transfer of fewer entries loses it. On a list that is still empty the getter's at(499)
         // throws instead of reading past the end.
         at1(Soft_Restraints, s).Distances.assign(500, {});
         at1(Soft_Restraints, s).Distances[499].Calculated = float(v);
       },
       [](int s) { return as_int(at1(Soft_Restraints, s).Distances.at(499).Calculated); }},
      {"Soft_Restraints.Angles", [](int s, int v) {
         // One entry is enough here, because assign replaces the whole list: whatever length the
         // slot had before, it then has length 1 and at(0) reads the mark.
         Angle_Restraint_Type a;
         a.Angle = float(v);
         at1(Soft_Restraints, s).Angles.assign(1, a);
       },
       [](int s) { return as_int(at1(Soft_Restraints, s).Angles.at(0).Angle); }},
      {"Soft_Restraints.Moments", [](int s, int v) {
         // The mark of this restraint travels in its text label. The width of 8 leaves room for
         // "m" and five digits.
         Moment_Restraint_Type m;
         m.Label = text_of(v, 8);
         at1(Soft_Restraints, s).Moments.assign(1, m);
       },
       [](int s) { return as_int(at1(Soft_Restraints, s).Moments.at(0).Label); }},
      {"Soft_Restraints.Moment_Statistics", [](int s, int v) { at1(Soft_Restraints, s).Moment_Statistics.Rms = float(v); },
       [](int s) { return as_int(at1(Soft_Restraints, s).Moment_Statistics.Rms); }},
      {"Phase_Atom_Summary", [](int s, int v) { at1(Phase_Atom_Summary, s).First_Site_Factor = float(v); },
       [](int s) { return as_int(at1(Phase_Atom_Summary, s).First_Site_Factor); }},
      {"Codeword_State.Phase_Inactive", [](int s, int v) { at1(Codeword_State.Phase_Inactive, s) = v % 2; },
       [](int s) { return int(at1(Codeword_State.Phase_Inactive, s)); }},
      {"Codeword_State.Atom_Kind_Level", [](int s, int v) { at1(Codeword_State.Atom_Kind_Level, s) = v; },
       [](int s) { return at1(Codeword_State.Atom_Kind_Level, s); }},
      {"Codeword_State.No_Atom_Codes", [](int s, int v) { at1(Codeword_State.No_Atom_Codes, s) = v % 2; },
       [](int s) { return int(at1(Codeword_State.No_Atom_Codes, s)); }},
      {"Phase_Pattern.R_Bragg (pattern 80)", [](int s, int v) { Phase_Pattern(s, 80).R_Bragg = float(v); },
       [](int s) { return as_int(Phase_Pattern(s, 80).R_Bragg); }},
      {"Phase_Pattern.Pref_Axis (axis 5)", [](int s, int v) { Phase_Pattern(s, 2).Pref_Axis[4][3] = float(v); },
       [](int s) { return as_int(Phase_Pattern(s, 2).Pref_Axis[4][3]); }},
      {"Phase_Pattern.Hkl_File_Name", [](int s, int v) { Phase_Pattern(s, 1).Hkl_File_Name = text_of(v, 512); },
       [](int s) { return as_int(Phase_Pattern(s, 1).Hkl_File_Name); }},
      {"Phase_Pattern.Contribution", [](int s, int v) { Phase_Pattern(s, 79).Contribution = v; },
       [](int s) { return Phase_Pattern(s, 79).Contribution; }},
      {"NREFPH", [](int s, int v) { Phase_Reflection_Count(s, 80) = v; }, [](int s) { return Phase_Reflection_Count(s, 80); }},
      {"Integrated_Stats", [](int s, int v) { Phase_Integrated_Stats(s, 80).MeanVariance = float(v); },
       [](int s) { return as_int(Phase_Integrated_Stats(s, 80).MeanVariance); }},
      {"Integrated_Chi2", [](int s, int v) { at1(at1(Integrated_Chi2, 80), s) = float(v); },
       [](int s) { return as_int(at1(at1(Integrated_Chi2, 80), s)); }},
      {"Integrated_Phase_Sums", [](int s, int v) { at1(Integrated_Phase_Sums, s).SumF2_Sigma = float(v); },
       [](int s) { return as_int(at1(Integrated_Phase_Sums, s).SumF2_Sigma); }},
      {"Bragg_R_Factor", [](int s, int v) { Bragg_R_Factor(s, 80) = float(v); },
       [](int s) { return as_int(Bragg_R_Factor(s, 80)); }},
      {"Final_Output_Results.Bragg_Chi2_Table",
       [](int s, int v) { at1(at1(Final_Output_Results.Bragg_Chi2_Table, 80), s) = float(v); },
       [](int s) { return as_int(at1(at1(Final_Output_Results.Bragg_Chi2_Table, 80), s)); }},
      {"Final_Output_Results.Weight_Fraction",
       [](int s, int v) {
         // This vector can be shorter than the number of phase slots, so the setter makes room
         // before it writes. resize keeps the values already there, which matters because mark_all
         // fills the slots one after another and calls this each time.
         Final_Output_Results.Weight_Fraction.resize(Max_Phases);
         at1(Final_Output_Results.Weight_Fraction, s) = float(v);
       },
       [](int s) { return as_int(at1(Final_Output_Results.Weight_Fraction, s)); }},
      {"Special_Reflections.Rows", [P](int s, int v) { Special_Reflections.Rows(200, s, P)[3] = v; },
       [P](int s) { return Special_Reflections.Rows(200, s, P)[3]; }},
      {"Profile_Value(1800)", [P](int s, int v) { Profile_Parameters.Profile_Value(s, 1800, P) = float(v); },
       [P](int s) { return as_int(Profile_Parameters.Profile_Value(s, 1800, P)); }},
      {"Profile_Code", [P](int s, int v) { Profile_Parameters.Profile_Code(s, 1, P) = float(v); },
       [P](int s) { return as_int(Profile_Parameters.Profile_Code(s, 1, P)); }},
      {"Profile_Number", [](int s, int v) { Profile_Parameters.Profile_Number(s, 97, 1) = v; },
       [](int s) { return Profile_Parameters.Profile_Number(s, 97, 1); }},
      {"Profile_Parameter_Name",
       [](int s, int v) { Profile_Parameters.Profile_Parameter_Name(s, 1800) = text_of(v, 14); },
       [](int s) { return as_int(Profile_Parameters.Profile_Parameter_Name(s, 1800)); }},
      {"First_Free_Slot", [](int s, int v) { at1(Profile_Parameters.First_Free_Slot, s) = v; },
       [](int s) { return at1(Profile_Parameters.First_Free_Slot, s); }},
      {"Phase_Pattern_Cell", [P](int s, int v) { Profile_Parameters.Phase_Pattern_Cell(s, 6, P) = float(v); },
       [P](int s) { return as_int(Profile_Parameters.Phase_Pattern_Cell(s, 6, P)); }},
      {"Phase_Cell_Sigma", [P](int s, int v) { Profile_Parameters.Phase_Cell_Sigma(s, 6, P) = float(v); },
       [P](int s) { return as_int(Profile_Parameters.Phase_Cell_Sigma(s, 6, P)); }},
      {"Phase_Volume_Terms", [P](int s, int v) { Profile_Parameters.Phase_Volume_Terms(s, 3, P) = float(v); },
       [P](int s) { return as_int(Profile_Parameters.Phase_Volume_Terms(s, 3, P)); }},
      {"Cone_Phi", [](int s, int v) { at1(Cone_Phi, s) = float(v); }, [](int s) { return as_int(at1(Cone_Phi, s)); }},
      {"Cone_Theta", [](int s, int v) { at1(Cone_Theta, s) = float(v); }, [](int s) { return as_int(at1(Cone_Theta, s)); }},
      {"Cone_Axis", [](int s, int v) { at1(Cone_Axis, s)[2] = float(v); }, [](int s) { return as_int(at1(Cone_Axis, s)[2]); }},
      {"Cone_Axis_dPhi", [](int s, int v) { at1(Cone_Axis_dPhi, s)[2] = float(v); },
       [](int s) { return as_int(at1(Cone_Axis_dPhi, s)[2]); }},
      {"Cone_Axis_dTheta", [](int s, int v) { at1(Cone_Axis_dTheta, s)[2] = float(v); },
       [](int s) { return as_int(at1(Cone_Axis_dTheta, s)[2]); }},
      {"Symmetry_Modes.Phase", [](int s, int v) { at1(Symmetry_Modes.Phase, s).Amplitude_Name.assign(2, text_of(v, 14)); },
       [](int s) { return as_int(at1(Symmetry_Modes.Phase, s).Amplitude_Name.at(1)); }},
      {"Symmetry_Modes.Vector_Modes",
       [](int s, int v) {
         // The outer list needs an entry for the slot before the inner one can be assigned. Two
         // modes are stored and the second is read back, so a transfer of just the first one makes
         // at(1) throw.
         Symmetry_Modes.Vector_Modes.resize(Max_Phases);
         Mode_Vector_Type m;
         m.Nm = v;
         at1(Symmetry_Modes.Vector_Modes, s).assign(2, m);
       },
       [](int s) { return at1(Symmetry_Modes.Vector_Modes, s).at(1).Nm; }},
      {"Symmetry_Mode_Positions.Built", [](int s, int v) { at1(Symmetry_Mode_Positions.Built, s) = v; },
       [](int s) { return at1(Symmetry_Mode_Positions.Built, s); }},
      {"Modulated_Phase_Set_Up", [](int s, int v) { at1(Modulated_Phase_Set_Up, s) = v % 2; },
       [](int s) { return int(at1(Modulated_Phase_Set_Up, s)); }},
      {"Modulated_Supercell", [](int s, int v) { at1(Modulated_Supercell, s).Dims[2] = v; },
       [](int s) { return at1(Modulated_Supercell, s).Dims[2]; }},
      {"Phase_Symmetry.Centring_Translation",
       [](int s, int v) { at1(Phase_Symmetry, s).Centring_Translation.assign(48, {0.0f, 0.0f, 0.0f, float(v)}); },
       [](int s) { return as_int(at1(Phase_Symmetry, s).Centring_Translation.at(47)[3]); }},
      {"Phase_Symmetry.Op_Translation",
       [](int s, int v) { at1(Phase_Symmetry, s).Op_Translation.assign(384, {0.0f, float(v), 0.0f}); },
       [](int s) { return as_int(at1(Phase_Symmetry, s).Op_Translation.at(383)[1]); }},
      {"Phase_Blocks.K_Vector_Number", [](int s, int v) { at1(Phase_Blocks, s).K_Vector_Number.assign(2, {v, 0, 0}); },
       [](int s) { return at1(Phase_Blocks, s).K_Vector_Number.at(1)[0]; }},
      {"Phase_Blocks.Cell_Info", [](int s, int v) { at1(Phase_Blocks, s).Cell_Info = text_of(v, 80); },
       [](int s) { return as_int(at1(Phase_Blocks, s).Cell_Info); }},
      {"Phase_Blocks.N_Zero_Shift_Conditions", [](int s, int v) { at1(Phase_Blocks, s).N_Zero_Shift_Conditions = v; },
       [](int s) { return at1(Phase_Blocks, s).N_Zero_Shift_Conditions; }},
      {"Phase_Blocks.Reflection_Matrix", [](int s, int v) { at1(Phase_Blocks, s).Reflection_Matrix[1][2] = float(v); },
       [](int s) { return as_int(at1(Phase_Blocks, s).Reflection_Matrix[1][2]); }},
      {"Phase_Pattern.Integrated_Lambda", [](int s, int v) { Phase_Pattern(s, 3).Integrated_Lambda = float(v); },
       [](int s) { return as_int(Phase_Pattern(s, 3).Integrated_Lambda); }},
      {"Phase_Pattern.Cell_Volume", [](int s, int v) { Phase_Pattern(s, 80).Cell_Volume = float(v); },
       [](int s) { return as_int(Phase_Pattern(s, 80).Cell_Volume); }},
      {"Final_Output_Results.R_Bragg_Table",
       [](int s, int v) { at1(at1(Final_Output_Results.R_Bragg_Table, 80), s) = float(v); },
       [](int s) { return as_int(at1(at1(Final_Output_Results.R_Bragg_Table, 80), s)); }},
      {"Final_Output_Results.Rf_Table", [](int s, int v) { at1(at1(Final_Output_Results.Rf_Table, 1), s) = float(v); },
       [](int s) { return as_int(at1(at1(Final_Output_Results.Rf_Table, 1), s)); }},
      {"Final_Output_Results.Sum_Iobs_Table",
       [](int s, int v) { at1(at1(Final_Output_Results.Sum_Iobs_Table, 40), s) = float(v); },
       [](int s) { return as_int(at1(at1(Final_Output_Results.Sum_Iobs_Table, 40), s)); }},
      {"Final_Output_Results.Weight_Fraction_Sd",
       [](int s, int v) {
         // As with Weight_Fraction, the size is set on each call and the marks of the lower slots
         // survive it.
         Final_Output_Results.Weight_Fraction_Sd.resize(Max_Phases);
         at1(Final_Output_Results.Weight_Fraction_Sd, s) = float(v);
       },
       [](int s) { return as_int(at1(Final_Output_Results.Weight_Fraction_Sd, s)); }},
      {"Rigid_Body_State.Rb_Prepared", [](int s, int v) { at1(Rigid_Body_State.Rb_Prepared, s) = v; },
       [](int s) { return at1(Rigid_Body_State.Rb_Prepared, s); }},
      {"Rigid_Body_State.Rb_Last_Group", [](int s, int v) { at1(Rigid_Body_State.Rb_Last_Group, s) = v; },
       [](int s) { return at1(Rigid_Body_State.Rb_Last_Group, s); }},
      {"Rigid_Body_State.Rb_First_Group", [](int s, int v) { at1(Rigid_Body_State.Rb_First_Group, s) = v; },
       [](int s) { return at1(Rigid_Body_State.Rb_First_Group, s); }},
      {"Rigid_Body_State.Rb_Molecules_In_Phase", [](int s, int v) { at1(Rigid_Body_State.Rb_Molecules_In_Phase, s) = v; },
       [](int s) { return at1(Rigid_Body_State.Rb_Molecules_In_Phase, s); }},
  };
  // The peak-shape values of each phase in each pattern.
  Shape_Tables_Type& t = Shape_Tables;
  // These ten tables have the same shape, so their items are made in a loop and marked in pattern
  // 80. The lambdas hold a pointer to the table object inside the global Shape_Tables, not to its
  // elements, so they stay valid when the tables are allocated after the catalogue has been built.
  for (auto [name, table] : std::vector<std::pair<const char*, Engine_Array<float, 2>*>>{
           {"Shape_Eta", &t.Shape_Eta}, {"Shape_Eta_Right", &t.Shape_Eta_Right}, {"Pvii_Norm", &t.Pvii_Norm},
           {"Pvii_Width_Factor", &t.Pvii_Width_Factor}, {"Pvii_Width_Factor_Bare", &t.Pvii_Width_Factor_Bare},
           {"Pvii_Root", &t.Pvii_Root}, {"Pvii_Log_A", &t.Pvii_Log_A}, {"Pvii_Log_B", &t.Pvii_Log_B},
           {"Pvii_Auxiliary", &t.Pvii_Auxiliary}, {"Pvii_Exponent", &t.Pvii_Exponent}})
    items.push_back({name, [table](int s, int v) { (*table)(s, 80) = float(v); },
                     [table](int s) { return as_int((*table)(s, 80)); }});
  // The position in this list fixes the mark, as mark() uses index + 1. Inserting an item shifts
  // the marks of those after it, which does no harm, because marks are computed afresh in each
  // comparison and are not written down anywhere as numbers.
  return items;
}

// The atom counterpart of phase_items. Its marks in Atom_Type are texts such as "m6001", neither
// SASH nor MULT, and expect_atoms demands that the marks in Spc move unchanged. The renumbering of
// Spc for atoms that own form-factor records has a test of its own, with real type names.
std::vector<Item> atom_items() {
  const int P = patterns;
  // A refers to the global table, so the lambdas that capture it by reference still point at a
  // living object after this function returns.
  Atom_Parameters_Type& A = Atom_Parameters;
  std::vector<Item> items = {
      {"Atom_Value(64)", [&A](int s, int v) { A.Atom_Value(s, 64) = float(v); }, [&A](int s) { return as_int(A.Atom_Value(s, 64)); }},
      {"Atom_Code", [&A](int s, int v) { A.Atom_Code(s, 1) = float(v); }, [&A](int s) { return as_int(A.Atom_Code(s, 1)); }},
      {"Atom_Number", [&A](int s, int v) { A.Atom_Number(s, 32) = v; }, [&A](int s) { return A.Atom_Number(s, 32); }},
      {"Saved_Atom_Code", [&A](int s, int v) { A.Saved_Atom_Code(s, 64) = float(v); },
       [&A](int s) { return as_int(A.Saved_Atom_Code(s, 64)); }},
      {"Atom_Label", [&A](int s, int v) { at1(A.Atom_Label, s) = text_of(v, 6 + 2); }, [&A](int s) { return as_int(at1(A.Atom_Label, s)); }},
      {"Atom_Type", [&A](int s, int v) { at1(A.Atom_Type, s) = text_of(v, 8); }, [&A](int s) { return as_int(at1(A.Atom_Type, s)); }},
      {"Atom_Remark", [&A](int s, int v) { at1(A.Atom_Remark, s) = text_of(v, 80); }, [&A](int s) { return as_int(at1(A.Atom_Remark, s)); }},
      {"In", [&A](int s, int v) { at1(A.In, s) = v; }, [&A](int s) { return at1(A.In, s); }},
      {"Fin", [&A](int s, int v) { at1(A.Fin, s) = v; }, [&A](int s) { return at1(A.Fin, s); }},
      {"N_t", [&A](int s, int v) { at1(A.N_t, s) = v; }, [&A](int s) { return at1(A.N_t, s); }},
      {"Spc", [&A](int s, int v) { at1(A.Spc, s) = v; }, [&A](int s) { return at1(A.Spc, s); }},
      {"Mag", [&A](int s, int v) { at1(A.Mag, s) = v; }, [&A](int s) { return at1(A.Mag, s); }},
      {"Vek", [&A](int s, int v) { at1(A.Vek, s) = v; }, [&A](int s) { return at1(A.Vek, s); }},
      {"Nki", [&A](int s, int v) { at1(A.Nki, s) = v; }, [&A](int s) { return at1(A.Nki, s); }},
      {"Dep", [&A](int s, int v) { at1(A.Dep, s)[5] = v; }, [&A](int s) { return at1(A.Dep, s)[5]; }},
      {"Dvek", [&A](int s, int v) { at1(A.Dvek, s)[5] = v; }, [&A](int s) { return at1(A.Dvek, s)[5]; }},
      {"Mult", [&A](int s, int v) { at1(A.Mult, s) = v; }, [&A](int s) { return at1(A.Mult, s); }},
      {"Covalent_Radius", [&A](int s, int v) { at1(A.Covalent_Radius, s) = float(v); },
       [&A](int s) { return as_int(at1(A.Covalent_Radius, s)); }},
      {"Wave_Count", [&A](int s, int v) { at1(A.Wave_Count, s) = v; }, [&A](int s) { return at1(A.Wave_Count, s); }},
      {"Wave_Integers", [&A](int s, int v) { at1(A.Wave_Integers, s)[5][1] = v; },
       [&A](int s) { return at1(A.Wave_Integers, s)[5][1]; }},
      {"Atom_Species", [P](int s, int v) { Atom_Species(s, 2, P) = v; }, [P](int s) { return Atom_Species(s, 2, P); }},
      {"Object_Orientation.Set_Up", [](int s, int v) { at1(Object_Orientation.Set_Up, s) = v % 2; },
       [](int s) { return int(at1(Object_Orientation.Set_Up, s)); }},
      {"Object_Orientation.Rotation", [](int s, int v) { at1(Object_Orientation.Rotation, s)[2][2] = float(v); },
       [](int s) { return as_int(at1(Object_Orientation.Rotation, s)[2][2]); }},
      {"Object_Orientation.Slots", [](int s, int v) { at1(Object_Orientation.Slots, s)[12] = float(v); },
       [](int s) { return as_int(at1(Object_Orientation.Slots, s)[12]); }},
      {"Symmetry_Mode_Positions.X",
       [](int s, int v) {
         // The vector is sized before the write. Its length is Max_Atoms rather than the number of
         // atoms in use, because marks are also put in the slots behind the last atom.
         Symmetry_Mode_Positions.X.resize(Max_Atoms);
         at1(Symmetry_Mode_Positions.X, s)[2] = float(v);
       },
       [](int s) { return as_int(at1(Symmetry_Mode_Positions.X, s)[2]); }},
      {"Symmetry_Mode_Positions.Routes",
       [](int s, int v) {
         // Each atom has a list of its own here. It gets one route with the mark in its amplitude,
         // so a transfer that moves the outer entry without its list makes at(0) throw or return
         // the mark of another slot.
         Symmetry_Mode_Positions.Routes.resize(Max_Atoms);
         Mode_Position_Route r;
         r.amplitude = v;
         at1(Symmetry_Mode_Positions.Routes, s).assign(1, r);
       },
       [](int s) { return at1(Symmetry_Mode_Positions.Routes, s).at(0).amplitude; }},
      {"Rigid_Body_State.Label_Prefix", [](int s, int v) { at1(Rigid_Body_State.Label_Prefix, s) = text_of(v, 6); },
       [](int s) { return as_int(at1(Rigid_Body_State.Label_Prefix, s)); }},
      {"Rigid_Body_State.Label_Number", [](int s, int v) { at1(Rigid_Body_State.Label_Number, s) = v; },
       [](int s) { return at1(Rigid_Body_State.Label_Number, s); }},
      {"Rigid_Body_State.Rb_Cart", [](int s, int v) { at1(Rigid_Body_State.Rb_Cart, s)[2] = float(v); },
       [](int s) { return as_int(at1(Rigid_Body_State.Rb_Cart, s)[2]); }},
      {"Rigid_Body_State.Rb_Sph_Coor", [](int s, int v) { at1(Rigid_Body_State.Rb_Sph_Coor, s)[1] = float(v); },
       [](int s) { return as_int(at1(Rigid_Body_State.Rb_Sph_Coor, s)[1]); }},
      {"Rigid_Body_State.Position_Routes",
       [](int s, int v) {
         // Sized for the atom slots first, then given a list with one block; the block's number
         // carries the mark.
         Rigid_Body_State.Position_Routes.resize(Max_Atoms);
         Rigid_Route_Block b;
         b.number = v;
         at1(Rigid_Body_State.Position_Routes, s).assign(1, b);
       },
       [](int s) { return at1(Rigid_Body_State.Position_Routes, s).at(0).number; }},
      {"Rigid_Body_State.Rb_Beta", [](int s, int v) { at1(Rigid_Body_State.Rb_Beta, s)[5] = float(v); },
       [](int s) { return as_int(at1(Rigid_Body_State.Rb_Beta, s)[5]); }},
      {"Rigid_Body_State.Beta_Routes",
       [](int s, int v) {
         // The same scheme as Position_Routes but with marks 2000 higher (item 33 against item
         // 31), so a mix-up of the two lists would show as a wrong number.
         Rigid_Body_State.Beta_Routes.resize(Max_Atoms);
         Rigid_Route_Block b;
         b.number = v;
         at1(Rigid_Body_State.Beta_Routes, s).assign(1, b);
       },
       [](int s) { return at1(Rigid_Body_State.Beta_Routes, s).at(0).number; }},
  };
  // The last item is number 33, so the atom marks end at 33830. Both catalogues stay within five
  // digits, which text_of relies on for its narrowest field.
  return items;
}

// The engine's tables with room for three patterns, every item of both
// catalogues marked 1000 x item + slot (parity for booleans), and the
// phases' atom counts.
class PhaseCopy : public ::testing::Test {
 protected:
  // The body runs after the members have been constructed, so both catalogues exist before the
  // tables have their size. That works because the lambdas look the tables up when they are
  // called, not when they are made.
  PhaseCopy() {
    // The first limit gives the tables their room for three patterns. It has to be set before the
    // allocation, since the items that capture P write to pattern 3.
    Dimension_Limits = {patterns, 40, 30, 20, 8};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    // Rows gets its own allocation, with the index order row, phase, pattern. The first extent of
    // 200 is the row that the item Special_Reflections.Rows marks.
    Special_Reflections.Rows.allocate({200, Max_Phases, patterns});
  }
  // Fills the slots in use and those beyond alike, so a test can call it again to wipe out what an
  // earlier operation moved. It does not touch Nat or Nph; those come from set_atoms, and the two
  // may be called in either order.
  void mark_all() {
    for (std::size_t i = 0; i < phases.size(); ++i)
      for (int s = 1; s <= Max_Phases; ++s) phases[i].set(s, mark(i, s));
    for (std::size_t i = 0; i < atoms.size(); ++i)
      for (int s = 1; s <= Max_Atoms; ++s) atoms[i].set(s, mark(i, s));
  }
  // Item and slot can be read off a failed value: 15003 is slot 3 of the item with index 14. The
  // slot part stays below 1000, as atom slots end at 830, so no two pairs share a mark. As 1000 x
  // item is even, a boolean stores the parity of the slot: true in slot 5, false in slot 2.
  static int mark(std::size_t item, int slot) { return 1000 * static_cast<int>(item + 1) + slot; }
  // Sets the counts that Copy_Phase and Delete_Phase work from. The atoms of a phase lie directly
  // behind those of the phases before it: {2, 3, 0, 1} puts phase 2 in slots 3..5 and phase 4 in
  // slot 6. An empty list gives Nph = 0, and Nat of the slots above Nph keeps its old value.
  void set_atoms(const std::vector<int>& nat) {
    Run_Flags.Nph = static_cast<int>(nat.size());
    for (int p = 1; p <= Run_Flags.Nph; ++p) at1(Phase_Flags, p).Nat = at1(nat, p);
  }
  // Each item's slot holds what slot `source(slot)` held after mark_all.
  void expect_phases(const std::function<int(int)>& source) const {
    // Goes through the slots up to Max_Phases, not just up to Nph, so a write into a slot that
    // should have been left alone fails here as well.
    for (std::size_t i = 0; i < phases.size(); ++i)
      for (int s = 1; s <= Max_Phases; ++s) {
        // source gives the slot the content should have come from. After phase 2 is deleted, slot
        // 3 has source 4, so the first item has to read 1004 there. For slots that must not
        // change, source returns s itself.
        const int want = mark(i, source(s));
        EXPECT_EQ(phases[i].get(s), is_flag(phases[i]) ? want % 2 : want) << phases[i].name << " slot " << s;
      }
  }
  void expect_atoms(const std::function<int(int)>& source) const {
    // Covers the 830 atom slots for each atom item, including those behind the last atom, because
    // a delete moves these down too.
    for (std::size_t i = 0; i < atoms.size(); ++i)
      for (int s = 1; s <= Max_Atoms; ++s) {
        const int want = mark(i, source(s));
        EXPECT_EQ(atoms[i].get(s), is_flag(atoms[i]) ? want % 2 : want) << atoms[i].name << " slot " << s;
      }
  }
  // A boolean item reads back 0 or 1 for every mark.
  static bool is_flag(const Item& item) {
    // Boolean items are told apart by their names. A new boolean whose name has none of these
    // fragments would be compared with its full mark and fail; an integer item whose name has one
    // would be compared with the parity and fail too.
    const std::string n = item.name;
    return n.find("Stored") != std::string::npos || n.find("Inactive") != std::string::npos ||
           n.find("No_Atom_Codes") != std::string::npos || n.find("Set_Up") != std::string::npos ||
           n.find("Eff_Moment") != std::string::npos;
  }
  // Declared before the catalogues, so it is constructed first and destroyed last.
  Engine_Test_State state;
  // The order of this list and of the next must not change during a test, since marks and the
  // saved values in fresh are found by index; const ensures that.
  const std::vector<Item> phases = phase_items();
  const std::vector<Item> atoms = atom_items();
};

// Delete phase 2 of four phases with 2, 3, 0 and 1 atoms: phase slots 2 and 3
// take 3 and 4, slot 4 keeps its own, the slots above are untouched; atom
// slots 3 .. 827 take 6 .. 830, the top three keep theirs.
TEST_F(PhaseCopy, DeleteMovesEveryItemOfTheCatalogue) {
  // Marking comes before the operation, as the expectations are stated in terms of the marks each
  // slot held beforehand.
  mark_all();
  set_atoms({2, 3, 0, 1});
  ASSERT_EQ(Delete_Phase(2), Phase_Edit_Status::done);
  // Two moves, 3 to 2 and 4 to 3, and no blanking: slot 4 still holds its content after the call,
  // though with Nph lowered it would be out of use.
  expect_phases([](int s) { return s == 2 || s == 3 ? s + 1 : s; });
  // The three atoms of phase 2 leave slots 3..5, so the shift is 3. The last slot that has a
  // source is 830 - 3 = 827; for 828..830 there is nothing above to take.
  expect_atoms([](int s) { return s >= 3 && s <= 827 ? s + 3 : s; });
  EXPECT_EQ(Run_Flags.Nph, 4) << "the caller lowers Nph";
  // Nat moves with its phase: the 0 of phase 3 and the 1 of phase 4 come down by one slot, and
  // slot 4 keeps its 1. Nat is not in the catalogue, so it is tested here separately.
  EXPECT_EQ(at1(Phase_Flags, 2).Nat, 0);
  EXPECT_EQ(at1(Phase_Flags, 3).Nat, 1);
  EXPECT_EQ(at1(Phase_Flags, 4).Nat, 1);
}

// The last phase: no phase item changes, the atoms behind it move all the
// same. A phase without atoms: no atom item changes.
TEST_F(PhaseCopy, DeleteTheLastPhaseAndAPhaseWithoutAtoms) {
  mark_all();
  set_atoms({2, 3, 0, 1});
  ASSERT_EQ(Delete_Phase(4), Phase_Edit_Status::done);
  expect_phases([](int s) { return s; });
  // Phases 1 to 3 have 2 + 3 + 0 = 5 atoms, so the one atom of phase 4 is in slot 6. Slots 6..829
  // take 7..830 and slot 830 keeps its own.
  expect_atoms([](int s) { return s >= 6 && s <= 829 ? s + 1 : s; });

  // The first delete has moved marks and may have changed Nat, so both are set again; otherwise
  // the second set of expectations would start from shifted contents.
  mark_all();
  set_atoms({2, 3, 0, 1});
  ASSERT_EQ(Delete_Phase(3), Phase_Edit_Status::done);
  // With no atoms in phase 3 the shift of the atom slots is zero, while the phase items still
  // move: slot 3 takes slot 4.
  expect_phases([](int s) { return s == 3 ? 4 : s; });
  expect_atoms([](int s) { return s; });
}

// What an item reads in a slot; a slot the item cannot read (a list left
// empty) reads as the lowest integer.
int read_item(const Item& item, int s) {
  // Reading can fail for good reasons in a cleared slot: at() on an empty list, or substr and stoi
  // on a text without digits. Turning the exception into one fixed value lets such a slot be
  // compared like the others.
  try {
    return item.get(s);
  } catch (const std::exception&) {
    return std::numeric_limits<int>::lowest();
  }
}

// Clearing a phase slot (a phase added after the last one) gives every item
// of the catalogue in that slot what the engine's reset gives it, whatever
// a deleted phase left there: the last slot, a middle one, and slot 1 with
// its profile defaults and job type. The other slots and every atom keep
// theirs, and a slot outside 1..16 is refused with a message.
TEST_F(PhaseCopy, ClearGivesTheSlotWhatTheResetGivesIt) {
  // The reset's values, read before any slot is marked (items the reset
  // leaves alone may hold what an earlier test put there).
  std::vector<std::vector<int>> fresh(phases.size());
  // The inner lists are filled in slot order, so the value of slot s is at index s - 1. It has to
  // run before the first mark_all, because the reset is not repeated later in the test.
  for (std::size_t i = 0; i < phases.size(); ++i)
    for (int s = 1; s <= Max_Phases; ++s) fresh[i].push_back(read_item(phases[i], s));
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 1, 1), 0.001f) << "the reset's scale of phase 1";
  // Slot 1 comes last on purpose: the checks of its defaults after the loop read what this final
  // Clear_Phase left. With another order, mark_all would have overwritten them.
  for (int cleared : {Max_Phases, 3, 1}) {
    SCOPED_TRACE(cleared);
    // Repeated in each round, so that the slot cleared in the round before is full again and
    // counts as one of the slots that must keep their marks.
    mark_all();
    set_atoms({2, 3, 0, 1});
    ASSERT_EQ(Clear_Phase(cleared), Phase_Edit_Status::done);
    for (std::size_t i = 0; i < phases.size(); ++i)
      for (int s = 1; s <= Max_Phases; ++s) {
        if (s == cleared) {
          // The reset's value, or blank for what the reset leaves to the run
          // (the shape tables, the results): never the mark left there.
          const int want = fresh[i][static_cast<std::size_t>(s - 1)];
          const int got = read_item(phases[i], s);
          // Booleans are left out of this check: their mark is just 0 or 1, and a correctly
          // cleared value can be equal to it. For slot 16 the stored parity is 0, the same as a
          // cleared flag.
          if (!is_flag(phases[i])) {
            EXPECT_NE(got, mark(i, s)) << phases[i].name;
          }
          // Three readings count as blank: 0 for a number, -1 for an empty text or a space group
          // whose sizes do not match its multiplicity, and the lowest integer for a slot that
          // read_item could not read.
          const bool blank = got == 0 || got == -1 || got == std::numeric_limits<int>::lowest();
          EXPECT_TRUE(got == want || blank) << phases[i].name << ": " << got << ", the reset's " << want;
        } else {
          const int want = mark(i, s);
          EXPECT_EQ(phases[i].get(s), is_flag(phases[i]) ? want % 2 : want) << phases[i].name << " slot " << s;
        }
      }
    // The atom counts are still {2, 3, 0, 1} here, and phase 3 and slot 16 own no atoms; phase 1
    // does, and its two atoms must stay in place as well. Clearing a phase slot does not move
    // atoms.
    expect_atoms([](int s) { return s; });
  }
  // The scale in pattern 1 and Jtyp are not items of the catalogue, so they are tested by value.
  // First_Free_Slot is one: it held a mark before the call, so finding its default shows that it
  // was set back.
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 1, 1), 0.001f);
  EXPECT_EQ(Phase_Pattern(1, 1).Jtyp, 2);
  EXPECT_EQ(at1(Profile_Parameters.First_Free_Slot, 1), First_Free_Slot_Default);
  // The slots directly below and above the range 1..Max_Phases. Clear_Phase goes by the slot range
  // and not by Nph: slot 16 was accepted above with four phases in use.
  for (int outside : {0, Max_Phases + 1}) {
    // The record is emptied first because the whole list is compared next, which also shows that
    // exactly one message was written.
    Recorded_Messages.screen.clear();
    EXPECT_EQ(Clear_Phase(outside), Phase_Edit_Status::phase_out_of_range);
    EXPECT_EQ(Recorded_Messages.screen,
              std::vector<std::string>{" => Error clearing the Phase. There is no phase slot " + std::to_string(outside) +
                                       "!"});
  }
}

// Copy phase 2: slot 5 takes slot 2, nothing else changes among the phases;
// the three atoms of phase 2 (slots 3 .. 5) follow the six in use.
TEST_F(PhaseCopy, CopyMovesEveryItemOfTheCatalogue) {
  mark_all();
  set_atoms({2, 3, 0, 1});
  ASSERT_EQ(Copy_Phase(2), Phase_Edit_Status::done);
  // The new phase goes into slot Nph + 1 = 5. The marks in slots 6 to 16 must stay, so a copy that
  // shifted or blanked the slots behind it would fail.
  expect_phases([](int s) { return s == 5 ? 2 : s; });
  // There are 2 + 3 + 0 + 1 = 6 atoms in use, so the copies go to slots 7..9 and come from 3..5, a
  // distance of 4. Slots from 10 on keep their marks.
  expect_atoms([](int s) { return s >= 7 && s <= 9 ? s - 4 : s; });
  EXPECT_EQ(Run_Flags.Nph, 4) << "the caller raises Nph";
  // Nat of the new phase is set by the copy although Nph is left to the caller. Until Nph is
  // raised, the new phase is in its slot but not counted.
  EXPECT_EQ(at1(Phase_Flags, 5).Nat, 3);
}

// The same rules as in the catalogue tests, spelled out with one visible label per atom slot, so
// that a failure shows directly which atom ended up where.
TEST_F(PhaseCopy, AtomSlotsOfTheLayouts) {
  const auto label = [](int a) { return at1(Atom_Parameters.Atom_Label, a); };
  for (int a = 1; a <= Max_Atoms; ++a) at1(Atom_Parameters.Atom_Label, a) = "A" + std::to_string(a);
  // Copy phase 1 of phases with 3 and 5 atoms: atoms 1..3 in slots 9..11.
  set_atoms({3, 5});
  // 3 + 5 = 8 atoms are in use, which puts the copies in slots 9..11. Slot 12 is the first one
  // that must not be touched.
  ASSERT_EQ(Copy_Phase(1), Phase_Edit_Status::done);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(label(8 + j), "A" + std::to_string(j));
  for (int a = 1; a <= 8; ++a) EXPECT_EQ(label(a), "A" + std::to_string(a));
  EXPECT_EQ(label(12), "A12");
  EXPECT_EQ(at1(Phase_Flags, 3).Nat, 3);

  // Delete phase 2 of phases with 3, 5 and 2 atoms: the atoms of phase 3 in
  // slots 4 and 5, Nat 3, 2 in slots 1, 2 and 2 kept in slot 3.
  for (int a = 1; a <= Max_Atoms; ++a) at1(Atom_Parameters.Atom_Label, a) = "A" + std::to_string(a);
  // Phase 1 has slots 1..3, phase 2 has 4..8 and phase 3 has 9 and 10. Removing phase 2 shifts by
  // 5, so slot 4 takes A9, and the last slot with a source is 830 - 5 = 825.
  set_atoms({3, 5, 2});
  ASSERT_EQ(Delete_Phase(2), Phase_Edit_Status::done);
  EXPECT_EQ(label(4), "A9");
  EXPECT_EQ(label(5), "A10");
  EXPECT_EQ(label(825), "A830");
  EXPECT_EQ(label(826), "A826");  // the top five keep theirs
  EXPECT_EQ(at1(Phase_Flags, 1).Nat, 3);
  EXPECT_EQ(at1(Phase_Flags, 2).Nat, 2);
  // Slot 3 is no longer part of the two remaining phases, but Delete_Phase leaves its count there,
  // just as it leaves the other items of the old last slot.
  EXPECT_EQ(at1(Phase_Flags, 3).Nat, 2);

  // Two phases, the first deleted: both slots hold the old slot 2.
  set_atoms({1, 1});
  // The names stand for the phase items; one move, from slot 2 to slot 1, is all there is to do,
  // and slot 2 is not blanked.
  at1(Phase_Commands, 1).Phase_Name = "first";
  at1(Phase_Commands, 2).Phase_Name = "second";
  ASSERT_EQ(Delete_Phase(1), Phase_Edit_Status::done);
  EXPECT_EQ(at1(Phase_Commands, 1).Phase_Name, "second");
  EXPECT_EQ(at1(Phase_Commands, 2).Phase_Name, "second");
}

// Table of refused calls. For each one the status, the exact text and the unchanged state are
// tested, so a refusal has to be decided before the first slot is written.
TEST_F(PhaseCopy, LimitsAndErrorsChangeNothing) {
  struct Case {
    const char* what;
    std::vector<int> nat;
    bool copy;
    int n;
    Phase_Edit_Status status;
    const char* message;
  };
  std::vector<int> sixteen(16, 51);
  // 830 - 15 x 51 = 65, so the sixteen phases use 830 atoms together. A copy of phase 1 would need
  // 881 and break the atom limit too; the expected status thus also fixes that the phase limit is
  // the one reported.
  sixteen[15] = 830 - 15 * 51;  // 830 atoms in use: the atom limit is not reached first
  // The atom case is one over the limit: 415 + 1 in use plus the 415 of phase 1 make 831. With no
  // phase defined, deleting phase 1 must give no_phase and not phase_out_of_range, so that test
  // has to come first. The numbers 0 and Nph + 1 are the nearest ones outside the range for both
  // operations.
  const std::vector<Case> cases = {
      {"sixteen phases", sixteen, true, 1, Phase_Edit_Status::phase_limit,
       " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {"831 atoms", {415, 1}, true, 1, Phase_Edit_Status::atom_limit,
       " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
      {"no phase", {}, false, 1, Phase_Edit_Status::no_phase,
       " => Error deleting Phase. None phase is defined at the moment!"},
      {"copy phase 0", {1, 2}, true, 0, Phase_Edit_Status::phase_out_of_range,
       " => Error copying the Phase. There is no phase number 0!"},
      {"copy phase Nph + 1", {1, 2}, true, 3, Phase_Edit_Status::phase_out_of_range,
       " => Error copying the Phase. There is no phase number 3!"},
      {"delete phase 0", {1, 2}, false, 0, Phase_Edit_Status::phase_out_of_range,
       " => Error deleting Phase. There is no phase number 0!"},
      {"delete phase Nph + 1", {1, 2}, false, 3, Phase_Edit_Status::phase_out_of_range,
       " => Error deleting Phase. There is no phase number 3!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mark_all();
    // For "no phase" the list is empty, which sets Nph to 0; the counts in the phase slots then
    // stay as the previous case left them.
    set_atoms(c.nat);
    // Taken after the marks and the counts are set, so that any difference found later comes from
    // the refused call.
    const Engine_State_Snapshot before = engine_state_snapshot();
    Recorded_Messages.screen.clear();
    EXPECT_EQ(c.copy ? Copy_Phase(c.n) : Delete_Phase(c.n), c.status);
    ASSERT_EQ(Recorded_Messages.screen.size(), 1u);
    EXPECT_EQ(Recorded_Messages.screen[0], c.message);
    EXPECT_TRUE(differences(before, engine_state_snapshot()).empty());
    // Looks at the marks slot by slot in addition to the comparison of the snapshots, and names
    // the item if one has changed.
    expect_phases([](int s) { return s; });
    expect_atoms([](int s) { return s; });
  }
  // Exactly 830 atoms after the copy is allowed.
  set_atoms({415, 0});
  EXPECT_EQ(Copy_Phase(1), Phase_Edit_Status::done);
  EXPECT_EQ(at1(Phase_Flags, 3).Nat, 415);
}

// Space groups of other sizes: each record takes the operators, centrings
// and texts of its source with their sizes.
TEST_F(PhaseCopy, SpaceGroupsMoveWithTheirOwnSizes) {
  cs::Group_Symmetry_Type small, large;
  cs::set_spacegroup("P 2/m", small);
  cs::set_spacegroup("F m -3 m", large);
  // These three make sure that the two groups really differ in size, 4 operators against 192; with
  // groups of equal size the rest of the test would prove nothing about lengths.
  ASSERT_EQ(small.Multiplicity, 4);
  ASSERT_EQ(large.Multiplicity, 192);
  ASSERT_EQ(large.Num_Latt, 4);
  at1(Phase_Space_Group, 1) = small;
  at1(Phase_Space_Group, 2) = large;
  set_atoms({0, 0});
  ASSERT_EQ(Delete_Phase(1), Phase_Edit_Status::done);
  // Slot 1 had the small group, so its lists have to grow to the size of the large one.
  EXPECT_EQ(at1(Phase_Space_Group, 1), large);
  EXPECT_EQ(at1(Phase_Space_Group, 2), large);
  // A copy into the slot the deletion left: the sizes of the source, and no
  // lattice translations when the source has none.
  small.Latt_trans.clear();
  // Cleared together with the list, so that the record is consistent: no translations and a count
  // of 0.
  small.Num_Latt = 0;
  // Slot 2 still holds the large group from the deletion. The copy now has to shrink its lists
  // from 192 operators to 4 and empty the translations, instead of overwriting just the front
  // part.
  at1(Phase_Space_Group, 1) = small;
  // The test does the caller's part: after the delete one phase is left, and so the copy goes into
  // slot 2.
  Run_Flags.Nph = 1;
  ASSERT_EQ(Copy_Phase(1), Phase_Edit_Status::done);
  EXPECT_EQ(at1(Phase_Space_Group, 2), small);
  EXPECT_TRUE(at1(Phase_Space_Group, 2).Latt_trans.empty());
  EXPECT_EQ(at1(Phase_Space_Group, 2).SymOp.size(), small.SymOp.size());
}

// The basis functions of the phases share nine representation slots in
// phase order: those of a deleted phase leave, those of the later phases
// move down; a copy appends its phase's slots or is refused when they run
// out.
TEST_F(PhaseCopy, RepresentationSlotsOfBasisFunctionsFollowTheirPhases) {
  set_atoms({0, 0, 0});
  const int reps[3] = {2, 0, 3};
  for (int p = 1; p <= 3; ++p) {
    // Phase 3 gets -3, not 3, because the number of slots is the magnitude of MagMat: the copy
    // below still has to move three slots for it.
    at1(Phase_Symmetry, p).MagMat = p == 3 ? -reps[p - 1] : reps[p - 1];
    at1(Phase_Flags, p).Isy = -2;
  }
  // Each slot is tagged with its own number in one element at high indices, 12 and 384, so a
  // transfer that covers just part of a slot leaves the old tag behind.
  for (int r = 1; r <= Max_Representation_Slots; ++r) Basis_Functions.Basis_Real(12, r, 384) = {float(r), 0.0f, 0.0f};
  const auto slot = [](int r) { return static_cast<int>(Basis_Functions.Basis_Real(12, r, 384)[0]); };
  // Phases 1 and 2 use 2 + 0 slots, so phase 3 has 3..5. Five are in use, and the copy goes to
  // 6..8; slot 9 must keep its tag.
  ASSERT_EQ(Copy_Phase(3), Phase_Edit_Status::done);  // slots 3..5 into 6..8
  EXPECT_EQ(slot(6), 3);
  EXPECT_EQ(slot(7), 4);
  EXPECT_EQ(slot(8), 5);
  EXPECT_EQ(slot(9), 9);
  // The test does not set MagMat of phase 4 itself: the count of 3 that leads to the refusal, 8 +
  // 3 = 11 against nine slots, came over with the copy.
  Run_Flags.Nph = 4;  // 2 + 0 + 3 + 3 slots in use: a fourth copy of three does not fit
  Recorded_Messages.screen.clear();
  EXPECT_EQ(Copy_Phase(4), Phase_Edit_Status::representation_limit);
  EXPECT_EQ(Recorded_Messages.screen.at(0),
            " => Error copying the Phase. The maximum number of irreducible representations allowed was exceeded!");
  EXPECT_EQ(Run_Flags.Nph, 4);
  // Delete phase 1: the slots of phases 3 and 4 (3..8) move to 1..6, slot 9
  // to 7; slots 8 and 9 keep theirs.
  ASSERT_EQ(Delete_Phase(1), Phase_Edit_Status::done);
  // Before the delete the tags are 1, 2, 3, 4, 5, 3, 4, 5, 9. Phase 1 gives up two slots, so slot
  // r takes r + 2 for r up to 7, and slots 8 and 9 have no source and keep 5 and 9.
  const int after[9] = {3, 4, 5, 3, 4, 5, 9, 5, 9};
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(slot(r), after[r - 1]) << r;
}


// A copy of phase n followed by the delete of the copy leaves every item of
// the phases and atoms in use as it was: the first and the last phase and a
// phase without atoms.
TEST_F(PhaseCopy, CopyThenDeleteOfTheCopyLeavesThePhasesInUse) {
  for (int n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    mark_all();
    set_atoms({2, 0, 3});
    ASSERT_EQ(Copy_Phase(n), Phase_Edit_Status::done);
    // Delete_Phase refuses a number above Nph, so the copy has to be counted before it can be
    // deleted; afterwards Nph goes back to 3.
    Run_Flags.Nph = 4;
    ASSERT_EQ(Delete_Phase(4), Phase_Edit_Status::done);
    Run_Flags.Nph = 3;
    // Just the three phases in use are compared. Slot 4 was written by the copy and is not
    // restored by deleting the last phase.
    for (std::size_t i = 0; i < phases.size(); ++i)
      for (int s = 1; s <= 3; ++s) EXPECT_EQ(phases[i].get(s), is_flag(phases[i]) ? mark(i, s) % 2 : mark(i, s)) << phases[i].name;
    // 2 + 0 + 3 = 5 atoms are in use. The slots behind them do not come back: for n = 1 the copy
    // overwrites slots 6 and 7, and the delete then moves the marks of 8 and up down by two.
    for (std::size_t i = 0; i < atoms.size(); ++i)
      for (int s = 1; s <= 5; ++s) EXPECT_EQ(atoms[i].get(s), is_flag(atoms[i]) ? mark(i, s) % 2 : mark(i, s)) << atoms[i].name;
    EXPECT_EQ(at1(Phase_Flags, 1).Nat, 2);
    EXPECT_EQ(at1(Phase_Flags, 2).Nat, 0);
    EXPECT_EQ(at1(Phase_Flags, 3).Nat, 3);
  }
}


// The values of special reflections lie, in each phase's profile slots,
// after the rows of the earlier phases in the same pattern: a phase that
// moves down or a copy finds its own rows at its new place.
TEST_F(PhaseCopy, SpecialReflectionValuesFollowTheirPhase) {
  set_atoms({0, 0, 0});
  // Chosen so that the number of rows ahead of a phase differs between the patterns: phase 3 has
  // two ahead of it in pattern 1 and one in pattern 2. One common shift for both patterns would
  // fail.
  const int rows[3][2] = {{2, 0}, {0, 1}, {1, 1}};  // phase x pattern
  for (int ph = 1; ph <= 3; ++ph)
    for (int p = 1; p <= 2; ++p) Phase_Pattern(ph, p).Nsp_Ref = rows[ph - 1][p - 1];
  // Value k of row j of a phase in a pattern, where the reader puts it.
  const auto slot = [](int ph, int p, int j, int k) {
    // Works from the current Nsp_Ref and First_Free_Slot, so the same call gives the new place
    // after a copy or delete. For phase 3 in pattern 1, two rows lie ahead and First_Free_Slot is
    // 100: value 1 of row 1 is at 100 + 5 x (2 + 1 - 1) + 1 = 111, and value 5 at 115.
    int before = 0;
    for (int q = 1; q < ph; ++q) before += Phase_Pattern(q, p).Nsp_Ref;
    return at1(Profile_Parameters.First_Free_Slot, ph) + 5 * (before + j - 1) + k;
  };
  // The digits name phase, pattern, row and value: 3111 is value 1 of row 1 of phase 3 in pattern
  // 1. As row and value stay below 10, no two values share a mark.
  const auto mark_of = [](int ph, int p, int j, int k) { return float(1000 * ph + 100 * p + 10 * j + k); };
  for (int ph = 1; ph <= 3; ++ph) {
    // 98, 99 and 100: a different start for each phase, so the start has to travel with the phase
    // for its rows to be found again.
    at1(Profile_Parameters.First_Free_Slot, ph) = 97 + ph;
    for (int p = 1; p <= 2; ++p)
      for (int j = 1; j <= rows[ph - 1][p - 1]; ++j)
        for (int k = 1; k <= 5; ++k) {
          // Value and number are both marked, as they lie in separate tables and both have to be
          // moved to the new place.
          Profile_Parameters.Profile_Value(ph, slot(ph, p, j, k), p) = mark_of(ph, p, j, k);
          Profile_Parameters.Profile_Number(ph, slot(ph, p, j, k), p) = int(mark_of(ph, p, j, k));
        }
  }
  // Copy phase 3 into slot 4: its rows after the 3 (pattern 1) and 2
  // (pattern 2) rows of the phases in use.
  ASSERT_EQ(Copy_Phase(3), Phase_Edit_Status::done);
  // Nph is raised for the delete that follows. The checks just below do not depend on it, since
  // slot() adds up the rows of the phases by number.
  Run_Flags.Nph = 4;
  for (int p = 1; p <= 2; ++p)
    for (int k = 1; k <= 5; ++k) {
      // The rows do not keep their slot numbers. In pattern 1 the copy has three rows ahead, so
      // value 1 goes from slot 111 to 116; in pattern 2 it has two ahead instead of one, and goes
      // from 106 to 111.
      EXPECT_EQ(Profile_Parameters.Profile_Value(4, slot(4, p, 1, k), p), mark_of(3, p, 1, k)) << p << k;
      EXPECT_EQ(Profile_Parameters.Profile_Number(4, slot(4, p, 1, k), p), int(mark_of(3, p, 1, k)));
    }
  // Delete phase 1: the old phases 2, 3 and 4 (now 1, 2, 3) lose its two rows
  // ahead of them in pattern 1.
  ASSERT_EQ(Delete_Phase(1), Phase_Edit_Status::done);
  Run_Flags.Nph = 3;
  // The old phase 3, now 2, has its pattern 1 rows moved from 111 to 101, and the copy, now 3,
  // from 116 to 106. Both carry the marks of phase 3, which is why just the new phase 1 is
  // compared with the marks of phase 2.
  for (int ph = 1; ph <= 3; ++ph)
    for (int p = 1; p <= 2; ++p)
      for (int j = 1; j <= Phase_Pattern(ph, p).Nsp_Ref; ++j)
        for (int k = 1; k <= 5; ++k)
          EXPECT_EQ(Profile_Parameters.Profile_Value(ph, slot(ph, p, j, k), p), mark_of(ph == 1 ? 2 : 3, p, j, k))
              << ph << " " << p << " " << j << " " << k;
  // A copy whose rows would run past the last profile slot is refused.
  Phase_Pattern(3, 1).Nsp_Ref = 330;
  Recorded_Messages.screen.clear();
  EXPECT_EQ(Copy_Phase(3), Phase_Edit_Status::special_reflection_limit);
  EXPECT_EQ(Recorded_Messages.screen.at(0),
            " => Error copying the Phase. Too many special reflections for the new phase in pattern 1!");
}


// The form-factor records of SASH and multipolar atoms, listed in the order
// of their atoms (Spc is the record's number): a copy's atoms own copies at
// the end of the lists, a deleted phase's records leave and the later owners
// are renumbered; a species number of an ordinary atom stays as it is.
TEST_F(PhaseCopy, FormFactorRecordsFollowTheirAtoms) {
  set_atoms({2, 2, 2});
  struct Atom {
    const char* type;
    int nt, spc;
  };
  // Atoms 3 and 4 form phase 2, with one record in each of the two lists, so the lists have to be
  // counted separately. The signs and values of nt vary among the owners. The two O atoms have the
  // numbers 7 and 1, which must not be taken for record numbers, although 1 would be a valid one.
  const Atom atoms_in[6] = {{"SASH", 4, 1}, {"O", 0, 7}, {"MULT", 4, 1}, {"SASH", 5, 2}, {"SASH", -4, 3}, {"O", 0, 1}};
  for (int a = 1; a <= 6; ++a) {
    at1(Atom_Parameters.Atom_Type, a) = atoms_in[a - 1].type;
    at1(Atom_Parameters.N_t, a) = atoms_in[a - 1].nt;
    at1(Atom_Parameters.Spc, a) = atoms_in[a - 1].spc;
  }
  Sash_Records.assign(3, {});
  // Each record carries its own number in N_Terms, so its origin can be told after it has been
  // copied or moved; the 9 does the same for the multipole list.
  for (int r = 1; r <= 3; ++r) at1(Sash_Records, r).N_Terms = r;
  Multipole_Records.assign(1, {});
  Multipole_Records[0].Exponents[0] = 9;
  // The phase has Sash record 2 and Multipole record 1. The copies are appended as Sash record 4
  // and Multipole record 2, and the new atoms must refer to these and not to the records of their
  // source.
  ASSERT_EQ(Copy_Phase(2), Phase_Edit_Status::done);  // atoms 7 (MULT) and 8 (SASH)
  ASSERT_EQ(Sash_Records.size(), 4u);
  EXPECT_EQ(Sash_Records[3].N_Terms, 2);
  ASSERT_EQ(Multipole_Records.size(), 2u);
  EXPECT_EQ(Multipole_Records[1].Exponents[0], 9);
  EXPECT_EQ(at1(Atom_Parameters.Spc, 7), 2);
  EXPECT_EQ(at1(Atom_Parameters.Spc, 8), 4);
  Run_Flags.Nph = 4;
  // Phase 1 owns Sash record 1 through atom 1; its second atom owns none. One Sash record leaves,
  // and the Multipole list keeps its two.
  ASSERT_EQ(Delete_Phase(1), Phase_Edit_Status::done);
  std::vector<int> terms;
  for (const Sash_Record_Type& r : Sash_Records) terms.push_back(r.N_Terms);
  // The old records 2, 3 and 4 remain in order. The last one is the copy of record 2, hence the
  // second 2.
  EXPECT_EQ(terms, (std::vector<int>{2, 3, 2}));
  EXPECT_EQ(Multipole_Records.size(), 2u);
  std::vector<int> spc;
  for (int a = 1; a <= 6; ++a) spc.push_back(at1(Atom_Parameters.Spc, a));
  // The Sash owners go from 2, 3, 4 to 1, 2, 3, the Multipole owners keep 1 and 2, and the O atom,
  // now in slot 4, keeps its 1. Lowering all numbers by one would have spoiled the last two
  // groups.
  EXPECT_EQ(spc, (std::vector<int>{1, 1, 2, 1, 2, 3}));
}

}  // namespace

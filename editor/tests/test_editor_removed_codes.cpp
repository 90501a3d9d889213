// Edits that remove refined items from a model numbered by hand (Aut 0):
// atoms, a phase, a pattern, background points, magnetic and rigid-body
// atoms, further parameters, mode amplitudes, size harmonics, peak shifts,
// and a box unticked. The numbers only the removed items carried close, the
// numbers above move down and the count of refined parameters follows; a
// number a kept item shares stays on it. The truth is the engine's reader
// reading the saved file, and the engine itself running it.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor_test_support.h"
#include "morvet_background.h"
#include "morvet_dialogs.h"
#include "morvet_patterns.h"
#include "morvet_refinement_codes.h"
#include "parameter_dialog_fixtures.h"
#include "pattern_test_support.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_phase_copy.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorRemovedCodes = Editor_Test;

// The codeword cell of the item the engine names so.
float& code_of(const std::string& name) {
  en::Parameter_Location at;
  int status = 1;
  en::Find_Parameter_By_Name(name, at, status);
  EXPECT_EQ(status, 0) << name;
  switch (at.family) {
    case 1:
      return en::Global_Parameters.Global_Code(at.slot, at.pattern);
    case 2:
      return en::Atom_Parameters.Atom_Code(at.atom, at.slot);
    case 3:
      return en::Profile_Parameters.Profile_Code(at.phase, at.slot, at.pattern);
    default:
      break;
  }
  static float none = 0.0f;
  ADD_FAILURE() << name << " is no item of the model";
  return none;
}

int number_of(const std::string& name) { return ed::Split_Codeword(code_of(name)).number; }

struct Numbered {
  std::string name;
  int number;
};

// The fixture's base numbers: the first background term 1, the zero 2, the
// scale of phase 1 3.
const std::vector<Numbered> base = {{"Bck_0_pat1", 1}, {"Zero_pat1", 2}, {"Scale_ph1_pat1", 3}};

// The model of `phases` with Aut 0, the items named numbered as given
// (multiplier 1) and the count of refined parameters the highest number.
std::function<void()> numbered_by_hand(std::vector<Numbered> numbered, std::function<void()> before = {}) {
  return [numbered, before] {
    if (before) before();
    en::Run_Flags.Aut = false;
    int highest = 0;
    for (const Numbered& n : numbered) {
      code_of(n.name) = ed::Make_Codeword(n.number, 1.0f);
      highest = std::max(highest, n.number);
    }
    en::Run_Flags.Refined_Parameter_Count = highest;
  };
}

std::vector<Numbered> with_base(std::vector<Numbered> more) {
  std::vector<Numbered> all = base;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// A second pattern made from the first by the engine's copy: it shares
// every number of pattern 1.
void second_pattern() {
  ASSERT_TRUE(en::Copy_Pattern(1));
  en::Dimension_Limits.NPATT = 2;
  en::Old_Layout = false;
  for (int p = 1; p <= 2; ++p) {
    tlvr::at1(en::Data_Codes, p) = "data" + std::to_string(p);
    tlvr::at1(en::Data_Extensions, p) = ".dat";
    en::Pattern_Slot(p).W_PAT = 1.0f;
  }
  for (const char* name : {"data1.dat", "data2.dat"}) std::ofstream(name) << "";
}

// Four linear background points at 20, 30, 40, 50.
void four_points() {
  ed::Store_Background_Kind(1, 4);
  for (int k = 1; k <= 4; ++k) {
    en::Background_Points.Background_Position(k, 1) = 10.0f + 10.0f * k;
    en::Global_Parameters.Global_Value(13 + k, 1) = 100.0f + k;
  }
}

// Phase 1 a rigid block Ph of three atoms after a free O0.
std::vector<Phase_Spec> rigid_phases() {
  std::vector<Phase_Spec> phases = two_phases();
  phases[0].atoms.clear();
  float x = 0.1f;
  for (const char* l : {"O0", "Ph1", "Ph2", "Ph3"}) phases[0].atoms.push_back(atom(l, "C", x += 0.1f, 0.2f, 0.3f));
  return phases;
}
void rigid_block() {
  tlvr::at1(en::Phase_Flags, 1).Jbt = 4;
  for (int s = 2; s <= 4; ++s) en::Atom_Parameters.Atom_Value(s, 9) = 1.5f;
}

// Phase 2 a rigid-body phase with two further parameters.
void two_further_parameters() {
  tlvr::at1(en::Phase_Flags, 2).Jbt = 4;
  tlvr::at1(en::Phase_Flags, 2).Furth = 2;
  en::Profile_Parameters.Profile_Parameter_Name(2, 98) = "TLS1";
  en::Profile_Parameters.Profile_Parameter_Name(2, 99) = "TLS2";
}

// Phase 1 described by two symmetry-mode amplitudes.
void two_mode_amplitudes() {
  tlvr::at1(en::Phase_Flags, 1).Jbt = 6;
  auto& S = en::Symmetry_Modes;
  S.Modes_Present = true;
  S.Vector_Modes = {{en::Mode_Vector_Type{1, "Fe1", "GM1+", 0.5f, 1.0f, 0.0f, 0.0f},
                     en::Mode_Vector_Type{2, "O1", "GM2+", 0.5f, 0.0f, 1.0f, 0.0f}},
                    {}};
  en::Phase_Modes_Type& pm = tlvr::at1(S.Phase, 1);
  pm.N_vector_modes = 2;
  pm.N_Amplitudes = 2;
  pm.Amplitude_Flags[0] = pm.Amplitude_Flags[1] = 1;
  pm.Amplitude_Name = {"A_GM1+", "A_GM2+"};
  pm.Amplitude_value = {0.125f, 0.25f};
  pm.Refinement_code = {0.0f, 0.0f};
  tlvr::at1(en::Phase_Flags, 1).Furth = 2;
  for (int k = 0; k < 2; ++k) {
    en::Profile_Parameters.Profile_Value(1, 98 + k, 1) = pm.Amplitude_value[static_cast<std::size_t>(k)];
    en::Profile_Parameters.Profile_Parameter_Name(1, 98 + k) = pm.Amplitude_Name[static_cast<std::size_t>(k)];
  }
}

// Phase 1's size by the five harmonics of m3m (slots 51 to 55), the second
// and third refined as parameters 4 and 5.
void m3m_size_harmonics() {
  tlvr::at1(en::Phase_Flags, 1).Size_Model = 17;
  for (int k = 0; k < 5; ++k) en::Profile_Parameters.Profile_Value(1, 51 + k, 1) = 0.001f * static_cast<float>(k + 1);
  en::Profile_Parameters.Profile_Code(1, 52, 1) = ed::Make_Codeword(4, 1.0f);
  en::Profile_Parameters.Profile_Code(1, 53, 1) = ed::Make_Codeword(5, 1.0f);
}

// Phase 1's peaks shifted along an axis (slots 38 to 40), the first and
// second shifts refined as parameters 4 and 5.
void axial_peak_shifts() {
  en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, 1);
  f.More = 1;
  f.Sol = 1;
  f.ModS = 1;
  tlvr::at1(en::Phase_Blocks, 1).Shift_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
  for (int s = 38; s <= 40; ++s) en::Profile_Parameters.Profile_Value(1, s, 1) = 0.01f * static_cast<float>(s - 37);
  en::Profile_Parameters.Profile_Code(1, 38, 1) = ed::Make_Codeword(4, 1.0f);
  en::Profile_Parameters.Profile_Code(1, 39, 1) = ed::Make_Codeword(5, 1.0f);
}

// The user's step in `dialog` and then OK, while `run` shows the dialog.
std::function<void()> step_then_ok(int dialog, std::function<void()> step, std::function<void()> run) {
  return [dialog, step, run] {
    drv::user_step(step);
    drv::user_step([dialog] { drv::push_button(dialog, 1); });
    run();
  };
}

struct Case {
  std::string name;
  std::vector<Phase_Spec> phases;
  std::function<void()> fixture;
  std::function<void()> edit;  // the user's steps and the dialog they run in
  std::vector<Numbered> expected;  // every number 1..count and an item carrying it
};

std::vector<Case> cases() {
  const std::vector<Phase_Spec> two = two_phases();
  return {
      {"Number of Atoms 2 -> 1 drops an O whose x, y and B the Fe shares and whose z and Occ are its own",
       two,
       numbered_by_hand(with_base({{"X_Fe1_ph1", 4}, {"Y_Fe1_ph1", 5}, {"Biso_Fe1_ph1", 6}, {"X_O1_ph1", 4},
                                   {"Y_O1_ph1", 5}, {"Biso_O1_ph1", 6}, {"Z_O1_ph1", 7}, {"Occ_O1_ph1", 8},
                                   {"Biso_Cu_ph2", 9}})),
       step_then_ok(ed::atoms_dialog, [] { drv::type_into(ed::atoms_dialog, 1356, "1"); },
                    [] { ed::Nuclear_Atoms_Dialog(1); }),
       with_base({{"X_Fe1_ph1", 4}, {"Y_Fe1_ph1", 5}, {"Biso_Fe1_ph1", 6}, {"Biso_Cu_ph2", 7}})},
      {"Number of Atoms 2 -> 1 drops the atom that holds the highest number",
       two, numbered_by_hand(with_base({{"X_Fe1_ph1", 4}, {"X_O1_ph1", 4}, {"Y_O1_ph1", 5}})),
       step_then_ok(ed::atoms_dialog, [] { drv::type_into(ed::atoms_dialog, 1356, "1"); },
                    [] { ed::Nuclear_Atoms_Dialog(1); }),
       with_base({{"X_Fe1_ph1", 4}})},
      {"Delete Phase on a phase whose cell a phase 2 shares",
       two,
       numbered_by_hand(with_base({{"Cell_A_ph1_pat1", 4}, {"Biso_Fe1_ph1", 5}, {"Cell_A_ph2_pat1", 4},
                                   {"Biso_Cu_ph2", 6}})),
       step_then_ok(ed::phases_dialog, [] { drv::push_button(ed::phases_dialog, 1208); }, [] { ed::Phases_Dialog(); }),
       {{"Bck_0_pat1", 1}, {"Zero_pat1", 2}, {"Cell_A_ph1_pat1", 3}, {"Biso_Cu_ph1", 4}}},
      {"Removing pattern 1 of two, whose zero is its own",
       two,
       numbered_by_hand({{"Bck_0_pat1", 1}, {"Zero_pat1", 2}, {"Scale_ph1_pat1", 3}, {"Bck_0_pat2", 1},
                         {"Scale_ph1_pat2", 3}, {"Zero_pat2", 4}, {"X_Fe1_ph1", 5}},
                        second_pattern),
       step_then_ok(ed::patterns_dialog, [] { drv::push_button(ed::patterns_dialog, 1139); },
                    [] { ed::Patterns_Dialog(); }),
       {{"Bck_0_pat1", 1}, {"Scale_ph1_pat1", 2}, {"Zero_pat1", 3}, {"X_Fe1_ph1", 4}}},
      {"Background points 4 -> 2",
       two,
       numbered_by_hand(with_base({{"Bck_1_pat1", 4}, {"Bck_2_pat1", 5}, {"Bck_3_pat1", 6}, {"X_Fe1_ph1", 7}}),
                        four_points),
       step_then_ok(ed::background_points_dialog, [] { drv::type_into(ed::background_points_dialog, 1200, "2"); },
                    [] { ed::Background_Points_Dialog(1); }),
       with_base({{"Bck_1_pat1", 4}, {"X_Fe1_ph1", 5}})},
      {"Magnetic atoms 2 -> 1",
       two,
       numbered_by_hand(with_base({{"X_O1_ph1", 4}, {"X_Fe1_ph1", 5}}),
                        [] { tlvr::at1(en::Phase_Flags, 1).Jbt = 1; }),
       step_then_ok(ed::magnetic_atoms_dialog, [] { drv::type_into(ed::magnetic_atoms_dialog, 1356, "1"); },
                    [] { ed::Magnetic_Atoms_Dialog(1); }),
       with_base({{"X_Fe1_ph1", 4}})},
      {"Rigid block of 3 atoms -> 2",
       rigid_phases(),
       numbered_by_hand(with_base({{"X_Ph3_ph1", 4}, {"X_Ph2_ph1", 5}, {"X_O0_ph1", 5}}), rigid_block),
       step_then_ok(ed::rigid_atoms_dialog, [] { drv::edit_cell(ed::rigid_atoms_dialog, 1407, 2, 1, "2"); },
                    [] { ed::Rigid_Body_Atoms_Dialog(1); }),
       with_base({{"X_Ph2_ph1", 4}, {"X_O0_ph1", 4}})},
      {"Further parameters 2 -> 1",
       two,
       numbered_by_hand(with_base({{"TLS2_ph2_pat1", 4}, {"X_Fe1_ph1", 5}}), two_further_parameters),
       step_then_ok(ed::further_dialog, [] { drv::type_into(ed::further_dialog, 1274, "1"); },
                    [] { ed::Further_Parameters_Dialog(2, 1); }),
       with_base({{"X_Fe1_ph1", 4}})},
      {"Symmetry-mode amplitudes 2 -> 1",
       two,
       numbered_by_hand(with_base({{"A_GM2+_ph1_pat1", 4}, {"Cell_A_ph1_pat1", 5}}), two_mode_amplitudes),
       step_then_ok(ed::mode_atoms_dialog, [] { drv::type_into(ed::mode_atoms_dialog, 1061, "1"); },
                    [] { ed::Symmetry_Mode_Atoms_Dialog(1); }),
       with_base({{"Cell_A_ph1_pat1", 4}})},
      {"Size harmonics of m3m switched off",
       two,
       numbered_by_hand(with_base({{"X_Fe1_ph1", 6}}), m3m_size_harmonics),
       [] {
         drv::user_step([] { drv::choose_tab(ed::size_strain_dialog, 1208, 134); });
         drv::user_step([] { drv::choose_entry(134, 1255, 1); });
         drv::user_step([] { drv::push_button(ed::size_strain_dialog, 1); });
         ed::Size_Strain_Dialog(1, 1);
       },
       with_base({{"X_Fe1_ph1", 4}})},
      {"Peak shifts switched off",
       two,
       numbered_by_hand(with_base({{"X_Fe1_ph1", 6}}), axial_peak_shifts),
       step_then_ok(ed::hkl_shifts_dialog, [] { drv::click_check(ed::hkl_shifts_dialog, 1386); },
                    [] { ed::Hkl_Shifts_Dialog(1, 1); }),
       with_base({{"X_Fe1_ph1", 4}})},
      {"The box of a number nobody else carries unticked",
       two, numbered_by_hand(with_base({{"X_Fe1_ph1", 4}, {"Y_O1_ph1", 5}})),
       step_then_ok(ed::atoms_dialog, [] { drv::click_cell_check(ed::atoms_dialog, 1353, 4, 1); },
                    [] { ed::Nuclear_Atoms_Dialog(1); }),
       with_base({{"Y_O1_ph1", 4}})},
  };
}

// The saved file as the engine's reader reads it: its count, every number
// 1..count carried and nothing above, and the items at their numbers.
void expect_numbering(const std::vector<Numbered>& expected) {
  int count = 0;
  for (const Numbered& n : expected) count = std::max(count, n.number);
  EXPECT_EQ(en::Run_Flags.Refined_Parameter_Count, count);
  std::vector<int> every(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) every[static_cast<std::size_t>(n - 1)] = n;
  EXPECT_EQ(en::Held_Parameter_Numbers(), every) << "a numbering without a hole";
  for (const Numbered& n : expected) EXPECT_EQ(number_of(n.name), n.number) << n.name;
}

TEST_F(EditorRemovedCodes, TheNumbersOnlyRemovedItemsCarriedCloseAndTheCountFollows) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    drv::start();
    ed::Reset_Editor_State();
    written_fixture(pcr_text(c.phases), c.fixture);
    c.edit();
    save_and_reread();
    expect_numbering(c.expected);
    EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  }
}

// The saved x.pcr run by the engine on a pattern the engine calculated from
// the saved model itself (its Job 2 copy): the set-up finds every parameter
// in the normal matrix and the refinement starts its cycles; `to_the_end`
// whether it also ends normally. Returns the engine's output.
std::string run_engine_on_saved_file(const tool_tests::Scratch_Directory& dir, bool to_the_end) {
  std::string calculation = tool_tests::file_text(dir / "x.pcr");
  const std::size_t flags = calculation.find('\n', calculation.find("!Job "));
  EXPECT_NE(flags, std::string::npos);
  if (flags == std::string::npos) return {};
  EXPECT_EQ(calculation.substr(flags + 1, 4), "   0");
  calculation.replace(flags + 1, 4, "   2");
  std::ofstream(dir / "calc.pcr") << calculation;
  const tool_tests::Program_Run pattern =
      tool_tests::run_program(GENERATE_CALCULATED_PATTERN_PROGRAM, {"calc", "x.dat", "3"}, "", dir.path);
  EXPECT_EQ(pattern.status, 0) << pattern.output;
  const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {"x"}, "", dir.path);
  EXPECT_EQ(run.output.find("Hole in the matrix"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("CYCLE:       1"), std::string::npos) << run.output;
  EXPECT_EQ(run.status == 0, to_the_end) << run.output;
  EXPECT_EQ(run.output.find("Normal end") != std::string::npos, to_the_end) << run.output;
  return run.output;
}

// Edits of the table saved, then run by the engine. The phase left after
// Delete Phase refines to its end; the lone atom of P 1 left by the atom
// removal has no origin to hold its x and y, so that run ends at the
// singular matrix of its second cycle, after the set-up.
TEST_F(EditorRemovedCodes, TheEngineRunsTheSavedFiles) {
  struct Run_Case {
    std::size_t edit;
    bool to_the_end;
  };
  const std::vector<Case> table = cases();
  for (const Run_Case& r : {Run_Case{0, false}, Run_Case{2, true}}) {
    const Case& c = table[r.edit];
    SCOPED_TRACE(c.name);
    drv::start();
    ed::Reset_Editor_State();
    written_fixture(pcr_text(c.phases), c.fixture);
    c.edit();
    ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    run_engine_on_saved_file(dir, r.to_the_end);
  }
}

// A numbering by hand that the engine would stop on at its set-up, however
// the model came to hold it (a file read with it, or a dialog that leaves a
// number behind), is refused before the file is written: a number below the
// declared count that nothing carries, several, or a parameter numbered
// above the count. The box says which; the file on disk stays as it was.
// The engine checks the numbers of refinements only, and so does the save.
TEST_F(EditorRemovedCodes, ANumberingTheEngineWouldStopOnIsNotWritten) {
  struct Hole_Case {
    std::string name;
    std::vector<Numbered> numbered;
    int count;
    std::string said;
  };
  const std::vector<Hole_Case> holes = {
      {"4 of 5 carried by nothing", with_base({{"X_Fe1_ph1", 5}}), 5,
       "no parameter carries the number 4 of the 5 refined parameters the file declares: the engine would stop on "
       "the hole in its matrix"},
      {"a count above the numbers", with_base({{"X_Fe1_ph1", 5}, {"Y_O1_ph1", 8}}), 9,
       "no parameter carries the numbers 4, 6 to 7, 9 of the 9 refined parameters the file declares: the engine "
       "would stop on the hole in its matrix"},
      {"a number above the count", with_base({{"X_Fe1_ph1", 4}, {"Y_O1_ph1", 5}}), 4,
       "parameter number 5 is above the 4 refined parameters the file declares"},
  };
  for (const Hole_Case& c : holes) {
    SCOPED_TRACE(c.name);
    drv::start();
    ed::Reset_Editor_State();
    control_file(pcr_text(two_phases()));
    const std::string before = read("x.pcr");
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    numbered_by_hand(c.numbered)();
    en::Run_Flags.Refined_Parameter_Count = c.count;
    std::string why_not;
    ed::Render_Pcr_Model(why_not);
    EXPECT_EQ(why_not, c.said);
    drv::answer_button("Error Message", 1);
    EXPECT_FALSE(ed::Write_Pcr_Model("x.pcr"));
    EXPECT_EQ(read("x.pcr"), before);
    // A calculation and a search do not check the numbers: their files
    // are written as they are.
    for (const auto& [what, set] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"a calculation", [] { en::Pattern_Slot(1).Job = 2; }},
             {"a search", [] { en::Run_Flags.Cry = 2; }}}) {
      SCOPED_TRACE(what);
      const int job = en::Pattern_Slot(1).Job, cry = en::Run_Flags.Cry;
      set();
      why_not.clear();
      ed::Render_Pcr_Model(why_not);
      EXPECT_EQ(why_not, "");
      en::Pattern_Slot(1).Job = job;
      en::Run_Flags.Cry = cry;
    }
  }
}

// ---------------------------------------------------------------- adding
// An item added after one was deleted starts as an unused slot of a fresh
// model, whatever the deleted item left behind, with or without a save in
// between; the save refuses what it still lacks, and once the user has
// given it the file runs in the engine with the numbering of the items
// kept.

// What the model holds in phase slot n.
struct Fresh_Phase {
  en::Phase_Flags_Type flags;
  en::Phase_Commands_Type commands;
  en::Phase_Symmetry_Type symmetry;
  std::vector<float> profile;  // values and codewords of every slot and pattern
  std::vector<float> cell;
  std::vector<en::Phase_Pattern_Flags_Type> in_patterns;
  bool operator==(const Fresh_Phase&) const = default;
};
Fresh_Phase phase_slot(int n) {
  Fresh_Phase f{tlvr::at1(en::Phase_Flags, n), tlvr::at1(en::Phase_Commands, n), tlvr::at1(en::Phase_Symmetry, n),
                {}, {}, {}};
  const auto& P = en::Profile_Parameters;
  for (int p = 1; p <= P.Patterns(); ++p) {
    for (int slot = 1; slot <= en::Profile_Parameter_Slots; ++slot) {
      f.profile.push_back(P.Profile_Value(n, slot, p));
      f.profile.push_back(P.Profile_Code(n, slot, p));
    }
    for (int k = 1; k <= 6; ++k) f.cell.push_back(P.Phase_Pattern_Cell(n, k, p));
  }
  for (int p = 1; p <= en::Max_Patterns; ++p) f.in_patterns.push_back(en::Phase_Pattern(n, p));
  return f;
}
// Phase 2 named Copper, F m -3 m, a = 3.6, one Cu atom, contributing to the
// one pattern with the fixture's scale and widths: as the user gives it.
void complete_copper(int n) {
  tlvr::at1(en::Phase_Commands, n).Phase_Name = "Copper";
  tlvr::at1(en::Phase_Symmetry, n).Space_Group_Symbol = "F m -3 m";
  auto& P = en::Profile_Parameters;
  for (int k = 1; k <= 6; ++k) P.Phase_Pattern_Cell(n, k, 1) = k <= 3 ? 3.6f : 90.0f;
  P.Profile_Value(n, 1, 1) = 0.004f;
  P.Profile_Value(n, 3, 1) = 0.012f;
  P.Profile_Value(n, 4, 1) = -0.009f;
  P.Profile_Value(n, 5, 1) = 0.007f;
  en::Phase_Pattern_Flags_Type& pp = en::Phase_Pattern(n, 1);
  pp.Contribution = 1;
  pp.Npr = 5;
  pp.Pr3 = 1.0f;
  ASSERT_EQ(en::Resize_Phase_Atoms(n, 1), en::Phase_Edit_Status::done);
  const int a = ed::Atoms_Before(n) + 1;
  en::Atom_Parameters.Atom_Label[static_cast<std::size_t>(a - 1)] = "Cu";
  en::Atom_Parameters.Atom_Type[static_cast<std::size_t>(a - 1)] = "CU";
  en::Atom_Parameters.Atom_Value(a, 4) = 0.5f;
  en::Atom_Parameters.Atom_Value(a, 5) = 1.0f / 48.0f;
}

TEST_F(EditorRemovedCodes, APhaseAddedAfterADeletionStartsEmpty) {
  struct Phase_Case {
    std::string name;
    int deleted;
    bool saved_between;
    std::vector<Numbered> kept;  // the numbering after the deletion
  };
  // Phase 2's cell shares number 4 with phase 1's; phase 2 has its own B
  // and scale.
  const std::vector<Numbered> numbering = with_base(
      {{"Cell_A_ph1_pat1", 4}, {"Cell_A_ph2_pat1", 4}, {"Biso_Cu_ph2", 5}, {"Scale_ph2_pat1", 6}});
  const std::vector<Numbered> phase_1_kept = with_base({{"Cell_A_ph1_pat1", 4}});
  const std::vector<Numbered> phase_2_kept = {
      {"Bck_0_pat1", 1}, {"Zero_pat1", 2}, {"Cell_A_ph1_pat1", 3}, {"Biso_Cu_ph1", 4}, {"Scale_ph1_pat1", 5}};
  const std::vector<Phase_Case> table = {
      {"the last phase deleted", 2, false, phase_1_kept},
      {"the last phase deleted and saved", 2, true, phase_1_kept},
      {"the first phase deleted", 1, false, phase_2_kept},
      {"the first phase deleted and saved", 1, true, phase_2_kept},
  };
  for (const Phase_Case& c : table) {
    SCOPED_TRACE(c.name);
    drv::start();
    ed::Reset_Editor_State();
    en::Dimension_Limits.NPATT = 1;
    ed::Set_Pcr_Defaults();
    const Fresh_Phase fresh = phase_slot(2);
    written_fixture(pcr_text(two_phases()), numbered_by_hand(numbering));
    drv::answer_button("Error Message", 1, true);
    drv::user_step([c] {
      if (c.deleted == 2) drv::push_button(ed::phases_dialog, 1204);
      drv::push_button(ed::phases_dialog, 1208);
    });
    if (c.saved_between) {
      drv::user_step([] { drv::push_button(ed::phases_dialog, 1); });
      ed::Phases_Dialog();
      ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    }
    drv::user_step([] { drv::push_button(ed::phases_dialog, 1207); });
    drv::user_step([] {
      EXPECT_EQ(drv::field_text(ed::phases_dialog, 1239), "") << "no name of a deleted phase";
      EXPECT_EQ(drv::dialog_title(ed::phases_dialog), "Phase Information: Phase 2");
      drv::push_button(ed::phases_dialog, 1);
    });
    ed::Phases_Dialog();
    ASSERT_EQ(en::Run_Flags.Nph, 2);
    Fresh_Phase added = phase_slot(2);
    // The one layout of one pattern gives every phase to its pattern.
    EXPECT_EQ(en::Phase_Pattern(2, 1).Contribution, 1);
    added.in_patterns[0].Contribution = fresh.in_patterns[0].Contribution;
    EXPECT_TRUE(added == fresh) << "the added phase holds what a fresh model holds in its slot";
    // What it lacks is said, and nothing is written.
    const std::string before = read("x.pcr");
    EXPECT_FALSE(ed::Write_Pcr_Model("x.pcr"));
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().message,
              "The control file x.pcr was not written: Phase 2 has no name and no space-group symbol");
    EXPECT_EQ(read("x.pcr"), before);
    // Given what it lacks, the file reads back with the numbering of the
    // kept items alone and the engine runs it.
    complete_copper(2);
    save_and_reread();
    expect_numbering(c.kept);
    EXPECT_EQ(tlvr::at1(en::Phase_Commands, 2).Phase_Name, "Copper");
    for (int slot = 1; slot <= en::Profile_Parameter_Slots; ++slot)
      EXPECT_EQ(en::Profile_Parameters.Profile_Code(2, slot, 1), 0.0f) << "slot " << slot << " of the added phase";
    const std::string output = run_engine_on_saved_file(dir, true);
    EXPECT_EQ(output.find("NO REFLECTIONS FOUND"), std::string::npos) << output;
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    EXPECT_FLOAT_EQ(en::Profile_Parameters.Phase_Pattern_Cell(2, 1, 1), 3.6f) << "the added phase's cell is fixed";
    EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  }
}

// What the model holds in pattern slot n, and for its phases.
struct Pattern_Slot_Seen {
  en::Pattern_Flags_Type flags;
  std::string data;
  std::vector<float> globals;  // values and codewords
  std::vector<float> profile;  // of every phase: values, codewords, cells
  std::vector<en::Phase_Pattern_Flags_Type> phases;
  bool operator==(const Pattern_Slot_Seen&) const = default;
};
Pattern_Slot_Seen pattern_slot(int n) {
  Pattern_Slot_Seen s{en::Pattern_Slot(n), tlvr::at1(en::Data_Codes, n) + tlvr::at1(en::Data_Extensions, n), {}, {}, {}};
  const auto& G = en::Global_Parameters;
  for (int k = 1; k <= G.Global_Value.extent(0); ++k) {
    s.globals.push_back(G.Global_Value(k, n));
    s.globals.push_back(G.Global_Code(k, n));
  }
  const auto& P = en::Profile_Parameters;
  for (int ph = 1; ph <= en::Max_Phases; ++ph) {
    for (int slot = 1; slot <= en::Profile_Parameter_Slots; ++slot) {
      s.profile.push_back(P.Profile_Value(ph, slot, n));
      s.profile.push_back(P.Profile_Code(ph, slot, n));
    }
    for (int k = 1; k <= 6; ++k) s.profile.push_back(P.Phase_Pattern_Cell(ph, k, n));
    s.phases.push_back(en::Phase_Pattern(ph, n));
  }
  return s;
}

// The fixture's peak widths of both phases in pattern n.
void widths_as_in_the_fixture(int n) {
  auto& P = en::Profile_Parameters;
  for (int ph = 1; ph <= 2; ++ph) {
    P.Profile_Value(ph, 3, n) = 0.012f;
    P.Profile_Value(ph, 4, n) = -0.009f;
    P.Profile_Value(ph, 5, n) = 0.007f;
  }
}

// Both phases contribute to pattern n with the fixture's scale and cells,
// as the user gives them, and with its widths when asked.
void contributions_as_in_the_fixture(int n, bool widths = true) {
  auto& P = en::Profile_Parameters;
  for (int ph = 1; ph <= 2; ++ph) {
    en::Phase_Pattern_Flags_Type& pp = en::Phase_Pattern(ph, n);
    pp.Contribution = 1;
    pp.Npr = 5;
    pp.Pr3 = 1.0f;
    pp.Brind = 1.0f;
    P.Profile_Value(ph, 1, n) = 0.004f;
    const float edge = two_phases()[static_cast<std::size_t>(ph - 1)].cell;
    for (int k = 1; k <= 6; ++k) P.Phase_Pattern_Cell(ph, k, n) = k <= 3 ? edge : 90.0f;
  }
  if (widths) widths_as_in_the_fixture(n);
}

TEST_F(EditorRemovedCodes, APatternAddedStartsCleanAndTheSaveSaysWhatItLacks) {
  struct Pattern_Case {
    std::string name;
    bool two_patterns;   // the fixture holds a second pattern, copied from the first
    int deleted;         // the pattern deleted first (0: none)
    bool saved_between;  // a save after the deletion
    std::vector<Numbered> kept;
  };
  const std::vector<Numbered> one = with_base({{"X_Fe1_ph1", 4}});
  const std::vector<Pattern_Case> table = {
      {"a second pattern added", false, 0, false, one},
      {"the second of two deleted, then one added", true, 2, false, one},
      {"the second of two deleted and saved, then one added", true, 2, true, one},
      {"the only pattern deleted, then one added", false, 1, false, {{"X_Fe1_ph1", 1}}},
      {"the only pattern deleted and the save refused, then one added", false, 1, true, {{"X_Fe1_ph1", 1}}},
  };
  for (const Pattern_Case& c : table) {
    SCOPED_TRACE(c.name);
    drv::start();
    ed::Reset_Editor_State();
    const int added = c.deleted == 1 ? 1 : 2;
    // A pattern slot as a fresh model holds it, the weight the dialog
    // gives it apart.
    en::Dimension_Limits.NPATT = 2;
    ed::Set_Pcr_Defaults();
    Pattern_Slot_Seen fresh = pattern_slot(added);
    fresh.flags.W_PAT = 1.0f;
    fresh.data.clear();  // the reset keeps a data file the command line named
    std::vector<Numbered> numbering = with_base({{"X_Fe1_ph1", 4}});
    if (c.two_patterns)
      numbering.insert(numbering.end(), {{"Bck_0_pat2", 5}, {"Zero_pat2", 6}, {"Scale_ph1_pat2", 7}});
    written_fixture(pcr_text(two_phases()),
                    numbered_by_hand(numbering, c.two_patterns ? std::function<void()>(second_pattern) : nullptr));
    drv::answer_button("Error Message", 1, true);
    if (c.deleted != 0) {
      drv::user_step([c] {
        if (c.deleted == 2) drv::push_button(ed::patterns_dialog, 1141);
        drv::push_button(ed::patterns_dialog, 1139);
      });
      if (c.saved_between) {
        drv::user_step([] { drv::push_button(ed::patterns_dialog, 1); });
        ed::Patterns_Dialog();
        EXPECT_EQ(ed::Write_Pcr_Model("x.pcr"), c.deleted != 1) << "a model without a pattern is not written";
      }
    }
    drv::user_step([] { drv::push_button(ed::patterns_dialog, 1138); });
    drv::user_step([] { drv::push_button(ed::patterns_dialog, 1); });
    ed::Patterns_Dialog();
    ASSERT_EQ(en::Dimension_Limits.NPATT, added);
    EXPECT_TRUE(pattern_slot(added) == fresh) << "the added pattern holds what a fresh model holds in its slot";
    // What it lacks is said, one thing after the other, and nothing is
    // written until it has it.
    const std::string p = "pattern " + std::to_string(added);
    struct Step {
      std::function<void()> give;
      std::string said;  // empty: the save writes
    };
    const std::string no_reflection = ": the engine would find no reflection for it";
    std::vector<Step> steps = {{[] {}, "no phase contributes to " + p + " (Phases > Contribution to Patterns)" +
                                           no_reflection}};
    if (added == 2) {
      steps.push_back({[] { contributions_as_in_the_fixture(2, false); },
                       p + " has no wavelength (Lambda1 0.000000, Patterns > Data file/Peak shape)" + no_reflection});
      steps.push_back({[] {
                         en::Pattern_Slot(2).Lambda = {1.54056f, 1.54056f};
                         en::Pattern_Slot(2).Job = 0;
                       },
                       p + " names no data file (Patterns > Data file/Peak shape): the engine reads its points from "
                           "one"});
      steps.push_back({[] {
                         tlvr::at1(en::Data_Codes, 2) = "y";
                         tlvr::at1(en::Data_Extensions, 2) = ".dat";
                       },
                       "Phase 1 (Iron oxide) has zero half-width parameters (U, V, W, X, Y) in pattern 2 and the "
                       "pattern no resolution file (Res 0)"});
      steps.push_back({[] { widths_as_in_the_fixture(2); }, ""});
    } else {
      // The layout of one pattern reads the data file of the code; the
      // layout of several patterns, which a model left without a pattern
      // takes, names it.
      const bool named = !en::Old_Layout;
      EXPECT_EQ(named, c.saved_between);
      steps.push_back({[] {
                         contributions_as_in_the_fixture(1);
                         en::Pattern_Slot(1).Job = 0;
                         en::Pattern_Slot(1).Ins = 10;  // the data file's format
                       },
                       named ? p + " names no data file (Patterns > Data file/Peak shape): the engine reads its "
                                   "points from one"
                             : ""});
      if (named)
        steps.push_back({[] {
                           tlvr::at1(en::Data_Codes, 1) = "x";
                           tlvr::at1(en::Data_Extensions, 1) = ".dat";
                         },
                         ""});
    }
    for (const Step& step : steps) {
      step.give();
      if (step.said.empty()) break;
      const std::string before = read("x.pcr");
      EXPECT_FALSE(ed::Write_Pcr_Model("x.pcr"));
      ASSERT_FALSE(drv::prompts().empty());
      EXPECT_EQ(drv::prompts().back().message, "The control file x.pcr was not written: " + step.said);
      EXPECT_EQ(read("x.pcr"), before);
    }
    save_and_reread();
    expect_numbering(c.kept);
    EXPECT_EQ(en::Dimension_Limits.NPATT, added);
    if (added == 1) {
      const std::string output = run_engine_on_saved_file(dir, true);
      EXPECT_EQ(output.find("NO REFLECTIONS FOUND"), std::string::npos) << output;
    } else {
      // The engine calculates both patterns of the saved model (every Job 2).
      std::string calculation;
      for (const std::string& line : tool_tests::lines_of(read("x.pcr")))
        calculation += (line.find("!-> Patt#:") != std::string::npos && line.substr(0, 4) == "   0" &&
                                line.find("!Job") == std::string::npos
                            ? "   2" + line.substr(4)
                            : line) +
                       "\n";
      std::ofstream(dir / "calc.pcr") << calculation;
      const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {"calc"}, "", dir.path);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("Normal end"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("NO REFLECTIONS FOUND"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  }
}

// The other items a count adds after a removal, with a save between: the
// atoms and background points added again start blank, their cells typed by
// the user, with no parameter number of the items removed before; the
// saved file holds the numbering of the items kept.
TEST_F(EditorRemovedCodes, AtomsAndBackgroundPointsAddedAfterARemovalCarryNoOldNumber) {
  struct Re_Add_Case {
    std::string name;
    std::function<void()> fixture;
    std::function<void()> remove, add;
    std::vector<Numbered> kept;
    std::vector<std::string> unnumbered;  // the items added again
  };
  const std::vector<Re_Add_Case> table = {
      {"Number of Atoms 2 -> 1, saved, -> 2",
       numbered_by_hand(with_base({{"X_O1_ph1", 4}, {"Z_O1_ph1", 5}})),
       step_then_ok(ed::atoms_dialog, [] { drv::type_into(ed::atoms_dialog, 1356, "1"); },
                    [] { ed::Nuclear_Atoms_Dialog(1); }),
       [] {
         drv::user_step([] { drv::type_into(ed::atoms_dialog, 1356, "2"); });
         drv::user_step([] {
           EXPECT_EQ(drv::grid_cell_text(ed::atoms_dialog, 1353, 1, 2), "") << "the new row starts empty";
           EXPECT_EQ(drv::grid_cell_text(ed::atoms_dialog, 1353, 3, 2), "");
           const std::vector<std::pair<int, std::string>> cells = {{1, "O2"}, {2, "O"},  {3, "0.41"}, {5, "0.52"},
                                                                    {7, "0.63"}, {9, "0.5"}, {11, "1.0"}};
           for (const auto& [column, text] : cells) drv::edit_cell(ed::atoms_dialog, 1353, column, 2, text);
           drv::push_button(ed::atoms_dialog, 1);
         });
         ed::Nuclear_Atoms_Dialog(1);
       },
       base,
       {"X_O2_ph1", "Y_O2_ph1", "Z_O2_ph1", "Biso_O2_ph1", "Occ_O2_ph1"}},
      {"Background points 4 -> 2, saved, -> 4",
       // Points 1 to 4 are the terms Bck_0 to Bck_3.
       numbered_by_hand(with_base({{"Bck_1_pat1", 4}, {"Bck_2_pat1", 5}, {"Bck_3_pat1", 6}}), four_points),
       step_then_ok(ed::background_points_dialog, [] { drv::type_into(ed::background_points_dialog, 1200, "2"); },
                    [] { ed::Background_Points_Dialog(1); }),
       [] {
         drv::user_step([] { drv::type_into(ed::background_points_dialog, 1200, "4"); });
         drv::user_step([] {
           for (int row : {3, 4}) {
             drv::edit_cell(ed::background_points_dialog, 1201, 1, row, std::to_string(20 + 10 * row));
             drv::edit_cell(ed::background_points_dialog, 1201, 2, row, "150");
           }
           drv::push_button(ed::background_points_dialog, 1);
         });
         ed::Background_Points_Dialog(1);
       },
       with_base({{"Bck_1_pat1", 4}}),
       {"Bck_2_pat1", "Bck_3_pat1"}},
  };
  for (const Re_Add_Case& c : table) {
    SCOPED_TRACE(c.name);
    drv::start();
    ed::Reset_Editor_State();
    written_fixture(pcr_text(two_phases()), c.fixture);
    c.remove();
    ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    c.add();
    save_and_reread();
    expect_numbering(c.kept);
    for (const std::string& name : c.unnumbered) EXPECT_EQ(number_of(name), 0) << name;
    EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  }
}

}  // namespace

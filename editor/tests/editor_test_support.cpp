// The fixture, the program runner and the control files of the editor's tests.
#include "editor_test_support.h"

#include <cstdlib>

#include "tlvr_engine_state.h"

namespace editor_test {

// A control file of two phases on one pattern. The 4 refined parameters it declares match its
// nonzero codes: 21 on the zero, 11 on the background, 31 on the Biso of Si and 41 on the scale of
// phase 1. An edit to the codes has to keep that count in step. Phase 2 has no codes, and its Nvk
// of -2 goes with the two propagation vectors at its end.
const char* const two_phase_text = R"(COMM Two phases for the editor
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   2  -3   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.540560  0.00000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.10  1.00  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000
!
      4    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000   21.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1
   100.000      0.000      0.000      0.000      0.000      0.000
     11.00       0.00       0.00       0.00       0.00       0.00
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Si
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
!
F d -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Si     SI     0.12500  0.12500  0.12500  0.30000  0.04167   0   0   0    0
                0.00     0.00     0.00    31.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0040       0.40000   0.00000   0.00000   0.00000   0.00000       0
    41.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.012000  -0.009000   0.007000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   5.425000   5.425000   5.425000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Cu
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000  -2   5   0
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Cu     CU     0.00000  0.00000  0.00000  0.50000  0.02083   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0020       0.40000   0.00000   0.00000   0.00000   0.00000       0
    0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.012000  -0.009000   0.007000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   3.615000   3.615000   3.615000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
! Propagation vectors:
   0.5000000   0.0000000   0.0000000          Propagation Vector  1
    0.000000    0.000000    0.000000
   0.0000000   0.5000000   0.0000000          Propagation Vector  2
    0.000000    0.000000    0.000000
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   20.000     120.000       1
)";

// A small cell of 3 x 4 x 5 with right angles, so positions and distances are easy to check by
// hand. Only O1 has anisotropic values, and their mean, (0.01 + 0.02 + 0.03) / 3 = 0.02, equals
// its isotropic U. The file gives U and not B: with B = 8 pi^2 U, the 0.0100 of Fe1 is about 0.79.
const char* const cif_text = R"(data_test
_publ_section_title 'Our orthorhombic test'
_cell_length_a 3.0
_cell_length_b 4.0
_cell_length_c 5.0
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 90
_symmetry_space_group_name_H-M 'P m m m'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_U_iso_or_equiv
_atom_site_occupancy
Fe1 Fe3+ 0.0 0.0 0.3 0.0100 1.0
O1 O2- 0.2 0.3 0.4 0.0200 1.0
O2 O2- 0.5 0.5 0.5 0.0150 1.0
loop_
_atom_site_aniso_label
_atom_site_aniso_U_11
_atom_site_aniso_U_22
_atom_site_aniso_U_33
_atom_site_aniso_U_12
_atom_site_aniso_U_13
_atom_site_aniso_U_23
O1 0.0100 0.0200 0.0300 0.0000 0.0000 0.0000
)";

// A single phase without atoms (Nat 0) and without refined codes, whose COMMANDS block names
// missing.hkl. Nothing in the fixture's set-up creates that file, and a test that did would defeat
// the purpose of this text.
const char* const bad_group_text = R"(COMM A phase whose group is taken from a missing file
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.540560  0.00000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.10  1.00  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000
!
      0    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1
   100.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Bad
COMMANDS
FILE_HKL missing.hkl
END COMMANDS
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   0   0   0 0.0 0.0 1.0   3   0   0   0   0         0.000   0   5   0
!
P 1                      <--Space group symbol
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0040       0.40000   0.00000   0.00000   0.00000   0.00000       0
    0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.012000  -0.009000   0.007000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   5.425000   5.425000   5.425000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   20.000     120.000       1
)";

// Puts each test in the scratch directory with HOME pointing there and PRADEX unset. The old
// directory and both variables are noted before anything is changed, since TearDown restores from
// these notes.
void Editor_Test::SetUp() {
  previous_directory = fs::current_path();
  // getenv gives null for an unset variable, and previous_home then stays empty, which TearDown
  // takes as "unset it again". The value is copied because the setenv below may invalidate the
  // pointer.
  if (const char* home = std::getenv("HOME")) previous_home = home;
  if (const char* pradex = std::getenv("PRADEX")) previous_pradex = pradex;
  ::setenv("HOME", dir.path.c_str(), 1);
  ::unsetenv("PRADEX");
  // From here on bare names such as "x.pcr" resolve in the scratch directory; the helpers below
  // depend on it.
  fs::current_path(dir.path);
  drv::start();
  // The editor's state is global to the process, so without this a model left by one test would be
  // seen by the next.
  ed::Reset_Editor_State();
}

// Undoes SetUp. The driver's failures are collected before it is stopped, and the process leaves
// the scratch directory while the fixture that holds it still exists.
void Editor_Test::TearDown() {
  // ADD_FAILURE does not return, so each failure is reported and the restoring below still runs.
  for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
  drv::stop();
  fs::current_path(previous_directory);
  if (previous_home)
    ::setenv("HOME", previous_home->c_str(), 1);
  else
    ::unsetenv("HOME");
  // SetUp has already unset the variable, so only a value that was there before needs putting
  // back.
  if (previous_pradex) ::setenv("PRADEX", previous_pradex->c_str(), 1);
}

// Reads the control file of that stem into the editor's model, replacing the one held, and returns
// the model as text. A refused reading gives an empty string, with the reason in `failure`, which
// may be null.
std::string rendering_of(const std::string& stem, std::string* failure) {
  const std::string why = ed::Read_Pcr_Model(stem);
  // Set on success too, so a caller's string is emptied and never keeps an older message.
  if (failure) *failure = why;
  if (!why.empty()) return {};
  std::string why_not;
  return ed::Render_Pcr_Model(why_not);
}

// Writes the text as name.pcr, reads it through the editor and writes the editor's own rendering
// over it. Later comparisons then show a test's changes and not differences of layout. The model
// read stays loaded.
std::string Editor_Test::control_file(const std::string& text, const std::string& name) const {
  const std::string path = (dir / (name + ".pcr")).string();
  tool_tests::write_file(path, text);
  std::string failure;
  // The working directory is the scratch directory: the stem is the bare
  // name, as the program's command line gives it.
  const std::string written = rendering_of(name, &failure);
  EXPECT_EQ(failure, "") << name;
  // When the reading gave nothing, the file keeps the text as passed in.
  if (!written.empty()) tool_tests::write_file(path, written);
  return path;
}

// Takes a change through the whole round: text to file, file to model, `change` on the model in
// memory, model to file, and back again. The returned rendering therefore shows what survived the
// writing, not merely what was set in memory.
std::string Editor_Test::written_fixture(const std::string& text, const std::function<void()>& change) {
  control_file(text);
  EXPECT_EQ(ed::Read_Pcr_Model("x"), "");
  change();
  EXPECT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  // The argument is read in full before control_file overwrites the same file.
  control_file(read("x.pcr"));
  EXPECT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
  return rendered_model();
}

// The ASSERT macros return from this helper only; the calling test goes on unless it checks for a
// fatal failure itself.
void Editor_Test::save_and_read_back() {
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
}

// Renders the model in memory without reading a file, so two calls around an action show whether
// it changed anything that is rendered.
std::string rendered_model() {
  std::string why_not;
  return ed::Render_Pcr_Model(why_not);
}

// Checks that a dialog refuses its OK with one error box and leaves the model alone. The user's
// steps are queued first, and `open` then runs the dialog that consumes them. With three entries
// in `type`, the first two are steps of their own, the third shares a step with button 1, and a
// fourth step presses button 2.
void Expect_Ok_Refused(int dialog, const std::vector<std::function<void()>>& type, const std::function<void()>& open,
                       const std::string& said) {
  // type.back() below needs at least one entry.
  ASSERT_FALSE(type.empty());
  const std::string before = rendered_model();
  // Boxes the test has already shown are counted, so that only the new one is judged.
  const std::size_t shown = drv::prompts().size();
  drv::answer_button("Error Message", 1);
  for (std::size_t k = 0; k + 1 < type.size(); ++k) drv::user_step(type[k]);
  // Captures by reference, so this step has to run before the function returns, that is, during
  // open().
  drv::user_step([&] {
    type.back()();
    drv::push_button(dialog, 1);
  });
  // EXPECT and not ASSERT: the button must still be pushed after a failed check, or nothing would
  // close the dialog.
  drv::user_step([dialog] {
    EXPECT_TRUE(drv::dialog_shown(dialog)) << "the dialog stays open";
    drv::push_button(dialog, 2);
  });
  open();
  // Fatal, because back() needs a prompt to exist; it also catches a second box.
  ASSERT_EQ(drv::prompts().size(), shown + 1);
  EXPECT_EQ(drv::prompts().back().title, "Error Message");
  EXPECT_EQ(drv::prompts().back().message, said);
  EXPECT_EQ(rendered_model(), before) << "nothing stored";
}

// Runs the program's main within the test process and returns its result. The arguments are taken
// by value since main wants writable strings.
int run_program(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "morvet");
  std::vector<char*> argv;
  // The pointers are taken only after the program name is inserted, as the insertion moves the
  // strings.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count leaves out the closing null: two arguments give a count of 3 and an argv of 4
  // entries.
  return ed::morvet_main(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace editor_test

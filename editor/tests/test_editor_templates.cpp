// The templates: resolution files of every type written as the template
// lays them out and read back by the engine's reader to the values typed,
// the template's own reading, dialog 305 through the driver, and the
// simple-calculation template (OK at once, an imported CIF saved and read
// by the engine, a time-of-flight resolution file, the Browse extension and
// a missing file).
#include <array>
#include <cmath>
#include <sstream>

#include "editor_test_support.h"
#include "morvet_imports.h"
#include "morvet_templates.h"
#include "resolution_file_cases.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

namespace rc = resolution_file_cases;

using EditorTemplates = Editor_Test;

std::vector<std::string> lines(const std::string& text) { return tool_tests::lines_of(text); }

// A template of each type with every block of its page written.
ed::Irf_Values typed(int ireso) {
  ed::Irf_Values v;
  v.title = "Our instrument";
  v.ireso = ireso;
  // Type 4 is a table of points and has none of the keyword blocks below, so it returns early. The
  // three numbers of a point are compared later with IRF_X, IRF_SIG and IRF_GAM.
  if (ireso == 4) {
    v.points = {{10.0f, 0.1f, 0.01f}, {60.0f, 0.2f, 0.02f}, {120.0f, 0.3f, 0.03f}};
    return v;
  }
  if (ireso >= 5) {
    v.jobt = true;
    v.job = 5;
    v.twoth = true;
    v.twoth_value = 145.5f;
    v.tofrg = true;
    v.tofrg_values = {1000.0f, 2.0f, 19000.0f};
    v.d2tof = true;
    // The second coefficient is 0 for type 6, which makes its D2TOF a one-value line; the engine's
    // reader answers that with profile 10. Type 5 keeps -1.5, so that both coefficients can be
    // compared.
    v.d2tof_values = {7476.9f, ireso == 5 ? -1.5f : 0.0f};
    v.sigma = true;
    v.sigma_values = {10.5f, 2.25f, 0.5f};
    v.gamma = true;
    v.gamma_values = {0.1f, 0.2f, 0.3f};
    v.d2tot = true;
    v.d2tot_values = {7500.0f, -2.0f, 0.4f, 0.01f};
    v.alfbe = true;
    v.alfbe_values = {0.1f, 0.02f, 0.3f, 0.04f};
    v.alfbt = true;
    v.alfbt_values = {0.5f, 0.06f, 0.7f, 0.08f};
    return v;
  }
  v.jobt = true;
  v.job = 1;
  v.prof = true;
  v.prof_option = 7;  // pseudo-Voigt, code 5
  v.shape = {0.5f, 0.01f, 0.02f};
  v.wave = true;
  v.wave_values = {1.5406f, 1.5444f, 0.5f};
  v.geom = true;
  // Each type takes another geometry, so that the loop over the types covers four of them: type 1
  // gives option 4, type 2 option 6, type 3 option 2 and type -1 option 1.
  v.geom_option = ireso == 1 ? 4 : ireso == 2 ? 6 : ireso == 3 ? 2 : 1;
  // Options 4 and 6 are written with a value, which the engine takes as PSD. For the other two it
  // has to stay 0: the file would not carry it, and the values read back would differ from those
  // typed.
  v.geom_value = (v.geom_option == 4 || v.geom_option == 6) ? 12.5f : 0.0f;
  v.thrg = true;
  v.thrg_values = {5.0f, 0.05f, 150.0f};
  v.cthm = true;
  v.cthm_value = 0.8f;
  v.rkk = true;
  v.rkk_value = 0.25f;
  v.asym = true;
  v.asym_values = {0.02f, 0.01f};
  v.uvw = true;
  v.uvw_rows = 2;
  v.uvw_values = {{{0.01f, -0.02f, 0.03f, 0.001f, 0.05f, 0.0f}, {0.011f, -0.021f, 0.031f, 0.0f, 0.051f, 0.0f}}};
  return v;
}

// Every type: the written file, read by the engine's resolution-file reader
// for a pattern of that kind, holds the values typed; the template's own
// reading gives the values back.
TEST_F(EditorTemplates, EveryTypeWrittenIsReadByTheEngineToTheValuesTyped) {
  // Type 0 is left out because its file is the title line alone and would give the engine nothing
  // to compare.
  for (int ireso : {-1, 1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE("IRESO " + std::to_string(ireso));
    const ed::Irf_Values v = typed(ireso);
    const std::string text = ed::Irf_Template_Text(v);
    // Adding 1 keeps the minus sign out of the name: type -1 writes t0.irf and type 6 writes
    // t7.irf.
    const std::string file = (dir / ("t" + std::to_string(ireso + 1) + ".irf")).string();
    tool_tests::write_file(file, text);
    // The engine keeps its state in globals, so each type starts from the defaults, or values read
    // for the type before could satisfy the checks. The counts of patterns and phases and the
    // flags of the pattern are set after that, since the defaults would overwrite them.
    ed::Set_Pcr_Defaults();
    en::Dimension_Limits.NPATT = 1;
    en::Run_Flags.Nph = 1;
    en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
    s.Res = ireso;
    s.Uni = ireso >= 5 ? 1 : 0;
    s.Job = 0;
    tlvr::at1(en::Resolution_File_Names, 1) = file;
    en::Error_Flag = false;
    en::Read_Resolution_File(1);
    ASSERT_FALSE(en::Error_Flag) << en::Error_Message << "\n" << text;
    const en::Resolution_Table_Type& r = en::Resolution_Table;
    if (ireso == 4) {
      ASSERT_EQ(tlvr::at1(r.IRF_NPTS, 1), 3);
      // The engine's tables count from 1 and the typed points from 0, hence i - 1: the engine's
      // point 3 is v.points[2], with x = 120.
      for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(r.IRF_X(i, 1), v.points[i - 1][0]);
        EXPECT_FLOAT_EQ(r.IRF_SIG(i, 1), v.points[i - 1][1]);
        EXPECT_FLOAT_EQ(r.IRF_GAM(i, 1), v.points[i - 1][2]);
      }
    } else if (ireso >= 5) {
      EXPECT_EQ(s.Job, -1) << "JOBT TOF";
      EXPECT_NEAR(tlvr::at1(r.TwoThetaBank, 1), 145.5f, 1e-4f);
      EXPECT_FLOAT_EQ(s.Thmin, 1000.0f);
      EXPECT_FLOAT_EQ(s.Step, 2.0f);
      EXPECT_FLOAT_EQ(s.Thmax, 19000.0f);
      if (ireso == 5) {
        EXPECT_NEAR(tlvr::at1(r.Dtt1_i, 1), 7476.9f, 1e-2f);
        EXPECT_NEAR(tlvr::at1(r.Dtt2_i, 1), -1.5f, 1e-5f);
      } else {
        EXPECT_EQ(s.Npr, 10) << "a one-value D2TOF of type 6 marks the crossover profile";
      }
      EXPECT_NEAR(tlvr::at1(r.Sig2_i, 1), 10.5f, 1e-5f);
      EXPECT_NEAR(tlvr::at1(r.Sig0_i, 1), 0.5f, 1e-5f);
      EXPECT_NEAR(tlvr::at1(r.Gamma1_i, 1), 0.2f, 1e-5f);
      EXPECT_NEAR(tlvr::at1(r.Dtt1t_i, 1), 7500.0f, 1e-2f);
      EXPECT_NEAR(tlvr::at1(r.wcross_i, 1), 0.01f, 1e-5f);
      EXPECT_NEAR(tlvr::at1(r.Beta1_i, 1), 0.04f, 1e-5f);
      EXPECT_NEAR(tlvr::at1(r.Alpha1t_i, 1), 0.7f, 1e-5f);
    } else {
      EXPECT_EQ(s.Job, 0) << "JOBT XR";
      EXPECT_EQ(s.Npr, 5);
      // The first two shape values, 0.5 and 0.01, arrive in slots 17 and 15 of the profile values,
      // in that order. The third is covered by the round trip at the end of the loop.
      EXPECT_NEAR(en::Profile_Parameters.Profile_Value(1, 17, 1), 0.5f, 1e-4f);
      EXPECT_NEAR(en::Profile_Parameters.Profile_Value(1, 15, 1), 0.01f, 1e-4f);
      EXPECT_NEAR(s.Lambda[0], 1.5406f, 1e-4f);
      EXPECT_NEAR(s.Lambda[1], 1.5444f, 1e-4f);
      EXPECT_NEAR(s.Lambda_Weight[1], 0.5f, 1e-4f);
      // The engine's own number for each geometry: 1 gives 0, 2 gives -2, 4 gives 1, and the last
      // branch, 4, stands for option 6. A new option in typed() needs its own branch here, or it
      // would be taken for option 6.
      const int ilo = v.geom_option == 1 ? 0 : v.geom_option == 2 ? -2 : v.geom_option == 4 ? 1 : 4;
      EXPECT_EQ(s.Ilo, ilo);
      if (v.geom_option == 4 || v.geom_option == 6) {
        EXPECT_NEAR(s.PSD, 12.5f, 1e-4f);
      }
      EXPECT_FLOAT_EQ(s.Thmin, 5.0f);
      EXPECT_NEAR(s.Step, 0.05f, 1e-6f);
      EXPECT_FLOAT_EQ(s.Thmax, 150.0f);
      EXPECT_NEAR(s.Cthm, 0.8f, 1e-5f);
      EXPECT_NEAR(s.Rpolarz, 0.25f, 1e-5f);
      EXPECT_NEAR(r.IRF_SL(1, 1), 0.02f, 1e-5f);
      EXPECT_NEAR(r.IRF_DL(1, 1), 0.01f, 1e-5f);
      for (int w = 1; w <= 2; ++w) {
        const auto& row = v.uvw_values[w - 1];
        EXPECT_NEAR(r.U_inst(w, 1), row[0], 1e-5f);
        EXPECT_NEAR(r.V_inst(w, 1), row[1], 1e-5f);
        EXPECT_NEAR(r.W_inst(w, 1), row[2], 1e-5f);
        EXPECT_NEAR(r.X_inst(w, 1), row[3], 1e-5f);
        EXPECT_NEAR(r.Y_inst(w, 1), row[4], 1e-5f);
      }
    }
    // Writing appends the type to a title that does not name one, right-justified in four columns:
    // type 5 gives "Our instrument ireso    5". The title read back is that longer one, so it is
    // checked by itself and then set to the typed one before the whole structs are compared.
    ed::Irf_Values back = ed::Parse_Irf_Template(text, ireso);
    EXPECT_EQ(back.title, "Our instrument ireso " + tlvr::fortran_io::fmt("(I4)", ireso));
    back.title = v.title;
    // The whole struct is compared, so this also covers what the checks on the engine leave out,
    // such as the sixth column of UVW. The long message lists the fields that help to find a
    // difference.
    EXPECT_TRUE(back == v) << text << " geom " << back.geom_option << " " << back.geom_value << " uvw " << back.uvw_rows
                           << " " << back.uvw_values[1][4] << " prof " << back.prof_option << " " << back.shape[2]
                           << " cthm " << back.cthm_value << " rkk " << back.rkk_value << " job " << back.job;
    EXPECT_EQ(ed::Irf_Type_Of_Line(lines(text)[0]), ireso);
  }
}

// Every job option written is the job the engine runs, and reads back as
// the same option.
TEST_F(EditorTemplates, EveryJobWrittenIsTheJobTheEngineRuns) {
  for (int option = 1; option <= 6; ++option) {
    SCOPED_TRACE("job option " + std::to_string(option));
    // Options 1 to 4 are written in a file of type 1, options 5 and 6 in a time-of-flight file of
    // type 5, since a job has to suit the type of its file.
    ed::Irf_Values v = typed(option <= 4 ? 1 : 5);
    v.job = option;
    const std::string text = ed::Irf_Template_Text(v);
    const std::string file = (dir / "job.irf").string();
    tool_tests::write_file(file, text);
    ed::Set_Pcr_Defaults();
    en::Dimension_Limits.NPATT = 1;
    en::Run_Flags.Nph = 1;
    en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
    s.Res = v.ireso;
    s.Uni = v.ireso == 5 ? 1 : 0;
    // Option 1 leads to job 0, so its pattern starts with job 1; the other options start with 0. A
    // reader that ignored the JOBT line would otherwise pass for option 1.
    s.Job = option == 1 ? 1 : 0;  // a job the file must change
    tlvr::at1(en::Resolution_File_Names, 1) = file;
    en::Error_Flag = false;
    en::Read_Resolution_File(1);
    ASSERT_FALSE(en::Error_Flag) << en::Error_Message << "\n" << text;
    EXPECT_EQ(s.Job, rc::engine_job(option)) << text;
    EXPECT_EQ(ed::Parse_Irf_Template(text, v.ireso).job, option);
  }
}

// The files every program that opens resolution files reads alike: the
// template shows the job the engine runs and the wavelengths it takes, and
// takes nothing from a line at which the engine stops.
TEST_F(EditorTemplates, TheFilesEveryProgramReadsAlike) {
  for (const rc::Case& c : rc::cases()) {
    SCOPED_TRACE(c.what);
    std::string text = rc::title_of(c) + "\n";
    for (const std::string& line : c.lines) text += line + "\n";
    const ed::Irf_Values v = ed::Parse_Irf_Template(text, c.ireso);
    EXPECT_EQ(v.job, c.job);
    // An ASSERT, since the comparison of the three wavelength values makes sense once both sides
    // agree that there is a wavelength line.
    ASSERT_EQ(v.wave, c.wave);
    if (c.wave) {
      EXPECT_FLOAT_EQ(v.wave_values[0], c.lambda1);
      EXPECT_FLOAT_EQ(v.wave_values[1], c.lambda2);
      EXPECT_FLOAT_EQ(v.wave_values[2], c.ratio);
    }
    EXPECT_TRUE(v.points.empty()) << "no line is a table row";
    EXPECT_EQ(v.uvw_rows, c.ireso == 5 ? 0 : 1);
  }
}

TEST_F(EditorTemplates, TheTitleLineTheTypeOfAFirstLineAndTheEmptyBlocks) {
  ed::Irf_Values v;
  // The blanks at the end of the title are dropped before the type is appended, which is why one
  // blank stands between "title" and "ireso" in the expected line.
  v.title = "Plain title   ";
  v.ireso = 3;
  EXPECT_EQ(lines(ed::Irf_Template_Text(v))[0], "Plain title ireso    3");
  v.title = "Has ireso 1 already";
  // The word in the title counts more than the field: the struct still says type 3, yet the line
  // keeps its "ireso 1" and no second type is appended.
  EXPECT_EQ(lines(ed::Irf_Template_Text(v))[0], "Has ireso 1 already") << "kept unchanged";
  v.ireso = 0;
  v.title = "Only";
  v.wave = true;
  EXPECT_EQ(ed::Irf_Template_Text(v), "Only ireso    0\n") << "type 0: the title line only";
  v.ireso = 1;
  v.wave = false;
  v.prof = true;  // ticked, no option: code 0
  // The blocks start at index 2, after the title and one further line. The same count holds below:
  // three lines are the title, that line and a single row of U, V, W.
  EXPECT_EQ(lines(ed::Irf_Template_Text(v))[2], "PROF      0         0.0000      0.0000      0.0000");
  v.prof = false;
  v.uvw = true;
  v.uvw_rows = 1;
  EXPECT_EQ(lines(ed::Irf_Template_Text(v)).size(), 3u) << "one row of U, V, W";
  struct Case {
    const char* line;
    int type;
  };
  // Text after the number does no harm, as "ireso -1 and text" gives -1, but a second number does:
  // "ireso 2 3" gives 0, the same as a line without the word or an empty one.
  for (const Case& c : std::vector<Case>{{"Inst ireso   5", 5}, {"Inst ireso 2 3", 0}, {"No word here", 0},
                                         {"ireso -1 and text", -1}, {"", 0}})
    EXPECT_EQ(ed::Irf_Type_Of_Line(c.line), c.type) << c.line;
  // Beyond the template's room: a third UVW row and a 61st point are passed over.
  std::string many = "t ireso 1\n";
  for (int r = 0; r < 3; ++r) many += "1 2 3 4 5 6\n";
  const ed::Irf_Values uvw = ed::Parse_Irf_Template(many, 1);
  EXPECT_EQ(uvw.uvw_rows, 2);
  std::string table = "t ireso 4\n 70\n";
  for (int p = 0; p < 70; ++p) table += std::to_string(p) + " 0.1 0.2\n";
  // The table announces 70 points and holds 70 rows; the reading keeps 60 and does not refuse the
  // file.
  EXPECT_EQ(ed::Parse_Irf_Template(table, 4).points.size(), 60u);
  // GEOM TRMF carries its value, TRMB none.
  const ed::Irf_Values geom = ed::Parse_Irf_Template("t ireso 1\nGEOM TRMF      3.2500\n", 1);
  EXPECT_EQ(geom.geom_option, 6);
  EXPECT_FLOAT_EQ(geom.geom_value, 3.25f);
  EXPECT_EQ(ed::Parse_Irf_Template("t ireso 1\nGEOM TRMB\n", 1).geom_option, 5);
}

constexpr int irf = ed::irf_dialog;
constexpr int cw = ed::irf_cw_page;

TEST_F(EditorTemplates, TheDialogWritesTheTablePointsAndTheRowsOfUvw) {
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] {
    drv::type_into(irf, 1460, "tab");
    drv::type_into(irf, 1463, "Table");
    drv::type_into(irf, 1488, "4");
  });
  drv::user_step([] {
    drv::type_into(ed::irf_table_page, 1493, "3");
  });
  drv::user_step([] {
    constexpr int page = ed::irf_table_page;
    EXPECT_EQ(drv::field_state(page, 1489), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_cell_state(page, 1489, 2, 1), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_cell_state(page, 1489, 2, 2), gk::FieldEnabled);
    for (int c = 5; c <= 8; ++c) EXPECT_EQ(drv::grid_cell_state(page, 1489, c, 2), gk::FieldReadOnly) << c;
    EXPECT_EQ(drv::grid_cell_state(page, 1489, 1, 3), gk::FieldReadOnly);
    // The column and row of each point's first cell. A grid row holds two points, in columns 2 to
    // 4 and 6 to 8, so the third point starts again at column 2 of row 2; with three points typed,
    // the right half of that row stays read-only. The cell values tell the points apart: the third
    // gets 30, 31 and 32.
    const std::vector<std::array<int, 2>> at = {{2, 1}, {6, 1}, {2, 2}};
    for (std::size_t p = 0; p < at.size(); ++p)
      for (int k = 0; k < 3; ++k)
        drv::edit_cell(page, 1489, at[p][0] + k, at[p][1], std::to_string(10 * (p + 1) + k));
    drv::push_button(irf, 1458);
  });
  drv::user_step([&] {
    const std::vector<std::string> file = lines(read("tab.irf"));
    ASSERT_EQ(file.size(), 7u) << read("tab.irf");
    EXPECT_EQ(file[0], "Table ireso    4");
    EXPECT_EQ(file[2], "   3");
    EXPECT_EQ(file[6], "        30.0000      31.000000      32.000000");
    // The same open dialog goes on to a second file: a new name and type 1 bring the
    // constant-wavelength page into use, without closing the dialog in between.
    drv::type_into(irf, 1460, "uvw");
    drv::type_into(irf, 1488, "1");
  });
  drv::user_step([] {
    drv::click_check(cw, 1484);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(cw, 1485), gk::FieldEnabled);
    for (int c = 1; c <= 6; ++c) drv::edit_cell(cw, 1485, c, 1, "0.1");
    drv::push_button(irf, 1458);
  });
  drv::user_step([&] {
    EXPECT_EQ(lines(read("uvw.irf")).size(), 3u) << "row 2 empty: one row";
    // One filled cell is enough to make row 2 count. Its five empty cells are written as zeros, so
    // the file grows from three lines to four.
    drv::edit_cell(cw, 1485, 1, 2, "0.5");
    drv::push_button(irf, 1458);
  });
  drv::user_step([&] {
    const std::vector<std::string> file = lines(read("uvw.irf"));
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[3], "     0.50000     0.00000     0.00000     0.00000     0.00000     0.00000");
    drv::push_button(irf, 1486);
  });
  // The steps have to be queued before this call, because the dialog is modal: it works through
  // them and returns once the last one has pushed button 1486.
  ed::Irf_Template_Dialog();
  // The streamed text is evaluated when the expectation fails, so failures()[0] is not reached
  // while the list is empty.
  EXPECT_TRUE(drv::failures().empty()) << drv::failures()[0];
}

// A pyrite pattern whose control file asks for an X-ray refinement (Job 0)
// of no parameter, on the resolution file inst.irf (Res 1), with no data
// file beside it.
const std::string pyrite_on_resolution_file = R"(Pyrite, size and strain broadening on an instrumental resolution file
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1  -5   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0
inst.irf
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000   3.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  1  0.10  1.00  1.00  1.00  1.00     20.0000   0.020000   119.9800   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    24.000
      0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.01000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
   300.000    -60.000     30.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
!-------------------------------------------------------------------------------
FeS2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P a -3                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.00000  0.00000  0.00000  0.45000  0.16667   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
S      S      0.38500  0.38500  0.38500  0.45000  0.33333   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.2000       0.00000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.000000   0.000000   0.000000   0.050000   0.150000   0.000000   0.000000    0
     0.000      0.000      0.000       0.000       0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   5.417000   5.417000   5.417000  90.000000  90.000000  90.000000
     0.00000     0.00000     0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   20.000     120.000       1
)";

// The job chosen in the dialog and saved is the job the engine runs: the
// control file's X-ray refinement becomes a pattern calculation when the
// template says "X-Ray - Pattern calculation", and stays a refinement with
// "X-Ray".
TEST_F(EditorTemplates, TheJobSavedInTheDialogIsTheJobTheEngineRuns) {
  for (const int option : {2, 1}) {
    SCOPED_TRACE("job option " + std::to_string(option));
    drv::start();
    // The file of the pass before is removed, so that the check for inst.irf and its JOBT line can
    // be met by this pass alone.
    fs::remove(dir / "inst.irf");
    drv::user_step([] {
      drv::type_into(irf, 1460, "inst");
      drv::type_into(irf, 1488, "1");
    });
    // The two ticks enable the job list and the UVW grid, which the next step fills. A list or
    // grid is used one step after its tick, when the dialog has dealt with it.
    drv::user_step([] {
      drv::click_check(cw, 1501);
      drv::click_check(cw, 1484);
    });
    drv::user_step([option] {
      drv::choose_entry(cw, 1465, option);
      for (int c = 1; c <= 3; ++c) drv::edit_cell(cw, 1485, c, 1, c == 2 ? "-0.003" : "0.003");
      drv::push_button(irf, 1458);
    });
    drv::user_step([] { drv::push_button(irf, 1486); });
    ed::Irf_Template_Dialog();
    ASSERT_TRUE(drv::failures().empty()) << drv::failures()[0];
    ASSERT_TRUE(fs::exists(dir / "inst.irf"));
    EXPECT_NE(read("inst.irf").find(option == 2 ? "JOBT CRX" : "JOBT XR"), std::string::npos) << read("inst.irf");
    // Written anew in each pass, because a run of the engine can rewrite its control file. The old
    // listing is removed for a like reason: the text checked below must come from this run.
    tool_tests::write_file(dir / "pyrite.pcr", pyrite_on_resolution_file);
    fs::remove(dir / "pyrite.out");
    const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {"pyrite"}, "", dir.path);
    // The calculation needs no data file; the refinement stops for want of
    // one, after the listing has said what the run is.
    EXPECT_EQ(run.status == 0, option == 2) << run.output;
    const std::string listing = read("pyrite.out");
    EXPECT_NE(listing.find(option == 2 ? " => Pattern calculation, X-ray"
                                       : " => Global Refinement of X-ray powder diffraction data"),
              std::string::npos)
        << listing;
  }
}

TEST_F(EditorTemplates, TheDialogRefusesAndLoadsWhatItWrote) {
  // This one responder answers the four error boxes of the test. Their order is checked at the
  // end: saving without a name, a job that does not suit the type, loading a file that does not
  // exist, and a zero typed as the type.
  drv::answer_button("Error Message", 1, true);
  tool_tests::write_file(dir / "plain.irf", "A file without the word\nWAVE 1 2 3\n");
  drv::user_step([] { drv::push_button(irf, 1458); });  // no name
  drv::user_step([] {
    drv::type_into(irf, 1460, "tof");
    drv::type_into(irf, 1488, "5");
  });
  drv::user_step([] {
    drv::click_check(ed::irf_tof_page, 1501);
  });
  drv::user_step([] {
    drv::choose_entry(ed::irf_tof_page, 1465, 1);  // X-Ray with a time-of-flight type
    drv::push_button(irf, 1458);
  });
  drv::user_step([&] {
    EXPECT_FALSE(fs::exists(dir / "tof.irf")) << "an incompatible job writes nothing";
    drv::type_into(irf, 1460, "geo");
    drv::type_into(irf, 1488, "2");
  });
  drv::user_step([] { drv::click_check(cw, 1496); });
  // Option 6 is TRMF, which carries a value. Choosing it is what enables field 1500, so the value
  // is typed in a step of its own.
  drv::user_step([] { drv::choose_entry(cw, 1499, 6); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(cw, 1500), gk::FieldEnabled) << "the fixed transmission carries a value";
    drv::type_into(cw, 1500, "12.5");
    drv::push_button(irf, 1458);
  });
  drv::user_step([&] {
    EXPECT_EQ(lines(read("geo.irf"))[2], "GEOM TRMF      12.5000");
    // The value and the title are changed after the save, so that the fields seen in the next step
    // can come from the loaded file but not from what was typed before. The title was empty when
    // saved, so it comes back as the appended type alone.
    drv::type_into(cw, 1500, "1");
    drv::type_into(irf, 1463, "changed");
    drv::push_button(irf, 1459);  // Load
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(irf, 1488), "2");
    EXPECT_EQ(drv::field_text(irf, 1463), "ireso    2");
    EXPECT_EQ(drv::field_state(cw, 1499), gk::FieldEnabled) << "GEOM ticked";
    EXPECT_NE(drv::field_text(cw, 1500).find("12.5000"), std::string::npos) << drv::field_text(cw, 1500);
    EXPECT_EQ(drv::field_state(cw, 1503), gk::FieldDisabled) << "THRG not in the file";
    drv::type_into(irf, 1460, "plain");
    drv::push_button(irf, 1459);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(irf, 1488), "0") << "no ireso: type 0, the title only";
    EXPECT_EQ(drv::field_text(irf, 1463), "A file without the word");
    drv::type_into(irf, 1460, "missing");
    drv::push_button(irf, 1459);
  });
  // A type 0 that comes from a loaded file is accepted without a box, but the same 0 typed into
  // the field is refused. That is why exactly four boxes are expected, the last one from here.
  drv::user_step([] {
    drv::type_into(irf, 1488, "0");
  });
  drv::user_step([] { drv::push_button(irf, 1486); });
  ed::Irf_Template_Dialog();
  std::vector<std::string> boxes;
  for (const auto& p : drv::prompts())
    if (p.title == "Error Message") boxes.push_back(p.message);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], "You need introduce the name of the IRF file");
  EXPECT_EQ(boxes[1], "JOBT and IRESO are incompatibles!");
  EXPECT_EQ(boxes[2], "Error reading IRF File! missing.irf");
  EXPECT_EQ(boxes[3], "Zero value is not permitted");
}

constexpr int tpl = ed::template_dialog;

TEST_F(EditorTemplates, OkAtOnceGivesTheDefaultCalculation) {
  // The title is emptied first, so that the "COMM" found afterwards must have been put there by
  // the dialog and is not left from an earlier test.
  en::Pcr_Title.clear();
  drv::user_step([] { drv::push_button(tpl, 1); });
  ed::Template_Dialog();
  EXPECT_EQ(en::Dimension_Limits.NPATT, 1);
  EXPECT_EQ(en::Run_Flags.Nph, 1);
  EXPECT_EQ(std::string(tlvr::text::trimmed(en::Pcr_Title)), "COMM");
  EXPECT_EQ(en::Pattern_Slot(1).Job, 2);
  EXPECT_EQ(en::Pattern_Slot(1).Ls2, 4);
  EXPECT_EQ(en::Pattern_Slot(1).Prf, 3);
  EXPECT_EQ(en::Pattern_Slot(1).Res, 0);
  EXPECT_TRUE(ed::Editor.Pcr_Is_New);
}

// The points of a profile file of the column layout (Prf 3): x, the
// calculated intensity and the background of each line of five numbers.
std::vector<std::array<double, 3>> calculated_points(const fs::path& prf) {
  std::vector<std::array<double, 3>> points;
  for (const std::string& line : lines(tool_tests::file_text(prf))) {
    std::istringstream in(line);
    std::array<double, 5> p{};
    std::string rest;
    // A line counts when it holds exactly five numbers: the fifth must be read and nothing may
    // follow. "20.0 7 6 1 2" gives the point {20, 6, 2}; a heading or a line with a sixth field is
    // dropped.
    if (in >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] && !(in >> rest)) points.push_back({p[0], p[2], p[4]});
  }
  return points;
}

// A CIF imported by the dialog's button, saved with the defaults of each
// radiation, is read by the engine as the template set it and runs in the
// engine to its normal end; the calculated profile peaks where the (2 0 0)
// reflection of the cell falls by the radiation's own law (Bragg's for a
// wavelength, t = Zero + Dtt1 d + Dtt2 d^2 for the time-of-flight bank).
TEST_F(EditorTemplates, ACifFromTheButtonIsSavedReadAndRunByTheEngineForEachRadiation) {
  struct Case {
    const char* what;
    int radio;
    int job, uni;
  };
  // The button of each radiation with the job and unit it must lead to. Each run gets a folder
  // named after the radiation, so that no s.pcr or s.prf of another run can be taken for its own.
  const Case cases[] = {{"X-rays", 1377, 2, 0}, {"neutrons", 1379, 3, 0}, {"time of flight", 1384, -3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drv::start();
    ed::Reset_Editor_State();
    const fs::path run = dir / c.what;
    fs::create_directories(run);
    tool_tests::write_file(run / "s.cif",
                           "data_s\n_publ_section_title 'Rock salt'\n_cell_length_a 5.64\n_cell_length_b 5.64\n"
                           "_cell_length_c 5.64\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                           "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                           "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n"
                           "_atom_site_occupancy\nNa1 Na+ 0 0 0 1.2 1.0\nCl1 Cl- 0.5 0.5 0.5 1.1 1.0\n");
    // Both file choosers are answered by their titles: the first opens the CIF for the dialog's
    // button, the second names the file for Save, as the new model has no name yet.
    drv::answer_file("Pradex Editor Files", (run / "s.cif").string());
    drv::answer_file("Pradex Files (PCR)", (run / "s.pcr").string());
    // Through the program: the command, the dialog's Cif button, the radiation, OK, Save.
    drv::user_step([] { drv::select_menu(ed::cmd_template); });
    drv::user_step([] { drv::push_button(tpl, 1452); });
    drv::user_step([&] {
      EXPECT_EQ(drv::grid_cell_text(ed::template_cell_page, 1372, 1, 1), "5.640000");
      EXPECT_EQ(drv::field_text(ed::template_cell_page, 1373), "F m -3 m");
      EXPECT_EQ(drv::grid_size(ed::template_atoms_page, 1374)[0], 2);
      // The CIF gives the second type as "Cl-"; the grid shows it without its charge.
      EXPECT_EQ(drv::grid_cell_text(ed::template_atoms_page, 1374, 2, 2), "Cl");
      drv::click_check(tpl, c.radio);
      drv::push_button(tpl, 1);
    });
    drv::user_step([] {
      EXPECT_EQ(drv::menu_state(ed::cmd_save, gk::ItemEnabled), 1);
      drv::select_menu(ed::cmd_save);
    });
    drv::user_step([] { drv::select_menu(ed::cmd_exit); });
    run_program({});
    ASSERT_TRUE(fs::exists(run / "s.pcr")) << "saved through the chooser";
    // A calculation: no data file is needed beside it.
    std::string failure;
    // The saved file is read back here, so the checks that follow look at what the engine made of
    // the file and not at the model the dialog left in memory. An empty result means that the
    // reading failed.
    ASSERT_FALSE(rendering_of((run / "s").string(), &failure).empty()) << failure;
    EXPECT_EQ(en::Pattern_Slot(1).Job, c.job);
    EXPECT_EQ(en::Pattern_Slot(1).Uni, c.uni);
    EXPECT_EQ(en::Pattern_Slot(1).Prf, 3);
    EXPECT_EQ(en::Pattern_Slot(1).Ls2, 4);
    EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, "F m -3 m");
    EXPECT_NEAR(en::Profile_Parameters.Phase_Pattern_Cell(1, 1, 1), 5.64f, 1e-5f);
    ASSERT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 2);
    EXPECT_EQ(tlvr::at1(en::Atom_Parameters.Atom_Type, 2), "Cl");
    EXPECT_NEAR(en::Atom_Parameters.Atom_Value(2, 4), 1.1f, 1e-4f);
    // The occupation is written as the multiplicity of the site over that of the general position.
    // In F m -3 m an atom at the origin has 4 equivalent places out of 192, so a full site gives
    // about 0.0208 and not 1.
    EXPECT_NEAR(en::Atom_Parameters.Atom_Value(1, 5), 4.0f / 192.0f, 1e-5f) << "4 of 192";
    // Where (2 0 0) falls, from the values the engine read.
    const double d = 5.64 / 2.0;
    const en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
    const auto& g = en::Global_Parameters;
    // Global value 1 is the zero shift in both laws. For a wavelength the angle is twice the Bragg
    // angle in degrees, with acos(-1) as pi: 1.5406, for instance, gives asin(1.5406 / 5.64),
    // about 15.85 degrees, and so a peak near 31.7.
    const double x200 = c.uni == 1 ? g.Global_Value(1, 1) + g.Global_Value(2, 1) * d + g.Global_Value(3, 1) * d * d
                                   : 2.0 * std::asin(s.Lambda[0] / (2.0 * d)) * 180.0 / std::acos(-1.0) +
                                         g.Global_Value(1, 1);
    const double step = s.Step;

    const tool_tests::Program_Run done = tool_tests::run_program(PX2K_PROGRAM, {"s"}, "", run);
    EXPECT_EQ(done.status, 0) << done.output;
    EXPECT_NE(done.output.find("Normal end"), std::string::npos) << done.output;
    const std::vector<std::array<double, 3>> points = calculated_points(run / "s.prf");
    ASSERT_GT(points.size(), 100u);
    // Over a hundred steps each side of (2 0 0): the highest point of a
    // symmetric peak stands at its position; a time-of-flight peak, whose
    // rise alpha and decay beta are exponentials, has its centroid 1/beta -
    // 1/alpha after it.
    std::array<double, 3> top{0.0, -1.0, 0.0};
    double weight = 0.0, moment = 0.0;
    for (const auto& p : points)
      if (std::fabs(p[0] - x200) < 100.0 * step) {
        if (p[1] > top[1]) top = p;
        weight += p[1] - p[2];
        moment += (p[1] - p[2]) * p[0];
      }
    EXPECT_GT(top[1], top[2]) << "a peak above the background";
    // The two checks differ in tolerance because the highest point can only fall on a step of the
    // pattern, while the centroid is averaged over many points and can be held to a fifth of a
    // step. Alpha and beta follow from the model's slots: alpha varies with 1/d and beta with
    // 1/d^4.
    if (c.uni == 1) {
      const auto profile = [](int slot) { return en::Profile_Parameters.Profile_Value(1, slot, 1); };
      const double alpha = profile(14) + profile(36) / d, beta = profile(35) + profile(37) / std::pow(d, 4);
      EXPECT_NEAR(moment / weight, x200 + 1.0 / beta - 1.0 / alpha, step / 5.0) << "(2 0 0) at " << x200;
    } else {
      EXPECT_NEAR(top[0], x200, 2.0 * step) << "(2 0 0) at " << x200;
    }
  }
}

TEST_F(EditorTemplates, TimeOfFlightWithAResolutionFileOfType5) {
  ed::Irf_Values v = typed(5);
  // Without its JOBT line the file leaves the job alone, so that the -3 expected below is the
  // template's own choice; the typed job 5 would have made it -1.
  v.jobt = false;
  tool_tests::write_file(dir / "bank.irf", ed::Irf_Template_Text(v));
  drv::answer_button("Error Message", 1, true);
  drv::answer_file("IRF Files", (dir / "bank").string());
  drv::user_step([] {
    drv::click_check(tpl, 1384);  // T.O.F.
    drv::click_check(tpl, 1450);  // IRF File
  });
  // The tick on the IRF box enables the name field. The chooser is answered with "bank", without
  // an extension, to see the dialog add it.
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(tpl, 1370), gk::FieldEnabled);
    drv::push_button(tpl, 1105);
  });
  drv::user_step([&] {
    EXPECT_EQ(drv::field_text(tpl, 1370), (dir / "bank.irf").string()) << "the extension added";
    drv::type_into(tpl, 1370, "nothing.irf");
    drv::push_button(tpl, 1);
  });
  drv::user_step([&] {
    EXPECT_TRUE(drv::dialog_shown(tpl)) << "a missing file keeps the dialog open";
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_NE(drv::prompts().back().message.find("nothing.irf"), std::string::npos);
    // An empty name is refused with another message than a name whose file does not exist. Neither
    // refusal closes the dialog, so the third OK, with the right name, is the one that ends it.
    drv::type_into(tpl, 1370, "");
    drv::push_button(tpl, 1);
  });
  drv::user_step([&] {
    EXPECT_EQ(drv::prompts().back().message, "Instrumental Resolution File is neccesary...");
    drv::type_into(tpl, 1370, (dir / "bank.irf").string());
    drv::push_button(tpl, 1);
  });
  ed::Template_Dialog();
  EXPECT_FALSE(drv::dialog_shown(tpl));
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
  EXPECT_EQ(s.Job, -3);
  EXPECT_EQ(s.Uni, 1);
  EXPECT_EQ(s.Res, 5);
  EXPECT_EQ(s.Prf, 3);
  EXPECT_EQ(en::Phase_Pattern(1, 1).Npr, 9);
  EXPECT_NEAR(tlvr::at1(en::Resolution_Table.TwoThetaBank, 1), 145.5f, 1e-4f);
  // With a resolution file the instrument's part of the profile comes from that file, so the
  // model's own slots must be zero; a default left in one of them would be added to the file's
  // value.
  for (int slot : {3, 4, 5, 15, 16, 34, 14, 35, 36, 37, 33, 43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63})
    EXPECT_EQ(en::Profile_Parameters.Profile_Value(1, slot, 1), 0.0f) << slot;
  // The file's calibration stands: the zero, Dtt1 and Dtt2 of the model are shifts from it.
  for (int slot : {1, 2, 3}) EXPECT_EQ(en::Global_Parameters.Global_Value(slot, 1), 0.0f) << slot;
}

}  // namespace

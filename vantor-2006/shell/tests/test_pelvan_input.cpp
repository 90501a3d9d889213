// The input of the pair-distribution program from its dialog, driven
// headless: a structure imported from each kind of structure file or typed,
// the QZF file written and read back by the library's QZF reader and by
// pelvan's own reader, its refusals, the state kept between calls, and
// "Run Pelvan" through the main window with a program the test writes and
// with pelvan itself.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine_runs.h"
#include "pelvan_input.h"
#include "tlvr_fortran_io.h"
#include "tlvr_structure_files.h"
#include "vantor2006_test_support.h"
#ifdef VANTOR2006_PELVAN_PROGRAM
#include "pelvan.h"
#endif

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace sf = tlvr::structure_files;

constexpr int dialog = dialog_pdf_input;

// Rock salt, written by hand in each of the four formats.
const std::vector<std::string> nacl_cif{"data_nacl",
                                        "_cell_length_a    5.6402",
                                        "_cell_length_b    5.6402",
                                        "_cell_length_c    5.6402",
                                        "_cell_angle_alpha 90",
                                        "_cell_angle_beta  90",
                                        "_cell_angle_gamma 90",
                                        "_symmetry_space_group_name_H-M 'F m -3 m'",
                                        "loop_",
                                        "_atom_site_label",
                                        "_atom_site_type_symbol",
                                        "_atom_site_fract_x",
                                        "_atom_site_fract_y",
                                        "_atom_site_fract_z",
                                        "_atom_site_occupancy",
                                        "_atom_site_B_iso_or_equiv",
                                        "Na1 Na 0 0 0 1 0.80",
                                        "Cl1 Cl 0.5 0.5 0.5 1 0.60"};
const std::vector<std::string> nacl_qzf{"Title rock salt", "Cell 5.6402 5.6402 5.6402 90 90 90", "Spgr F m -3 m",
                                        "Atom Na1 Na 0.0 0.0 0.0 0.80 1.0", "Atom Cl1 Cl 0.5 0.5 0.5 0.60 1.0"};
// The SYMM lines of F m -3 m whole, as the format lists them.
const std::vector<std::string> nacl_res{"TITL rock salt",
                                        "CELL 1.5406 5.6402 5.6402 5.6402 90 90 90",
                                        "LATT 4",
                                        "SYMM X,-Y,-Z",
                                        "SYMM -X,Y,-Z",
                                        "SYMM -X,-Y,Z",
                                        "SYMM Y,Z,X",
                                        "SYMM -Y,-Z,X",
                                        "SYMM Y,-Z,-X",
                                        "SYMM -Y,Z,-X",
                                        "SYMM Z,X,Y",
                                        "SYMM -Z,X,-Y",
                                        "SYMM -Z,-X,Y",
                                        "SYMM Z,-X,-Y",
                                        "SYMM Y,X,Z",
                                        "SYMM -Y,X,-Z",
                                        "SYMM Y,-X,-Z",
                                        "SYMM -Y,-X,Z",
                                        "SYMM Z,Y,X",
                                        "SYMM -Z,-Y,X",
                                        "SYMM -Z,Y,-X",
                                        "SYMM Z,-Y,-X",
                                        "SYMM X,Z,Y",
                                        "SYMM X,-Z,-Y",
                                        "SYMM -X,-Z,Y",
                                        "SYMM -X,Z,-Y",
                                        "SFAC NA CL",
                                        "UNIT 4 4",
                                        "Na1 1 0.0 0.0 0.0 11.0 0.0101",
                                        "Cl1 2 0.5 0.5 0.5 11.0 0.0076",
                                        "HKLF 4",
                                        "END"};

class Pelvan_Input : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    Pdf_Input_State = Pdf_Input_State_Type{};
  }
  void TearDown() override {
    Pdf_Input_State = Pdf_Input_State_Type{};
    Vantor2006_Test::TearDown();
  }
  // What the panels show.
  struct Panels {
    std::string cell, group, atoms, output;
    std::array<std::string, 8> reals;
    int xrays = 0;
  };
  static Panels panels() {
    Panels p;
    p.cell = drv::field_text(dialog, field_pdf_cell);
    p.group = drv::field_text(dialog, field_pdf_group);
    p.atoms = drv::field_text(dialog, field_pdf_atoms);
    p.output = drv::field_text(dialog, field_pdf_output);
    const int fields[] = {field_pdf_rmin,   field_pdf_rmax,   field_pdf_rstep,  field_pdf_qmax,
                          field_pdf_qdamp,  field_pdf_qbroad, field_pdf_delta1, field_pdf_delta2};
    for (std::size_t k = 0; k < 8; ++k) p.reals[k] = drv::field_text(dialog, fields[k]);
    gk::WDialogSelect(dialog);
    gk::WDialogGetRadioButton(radio_pdf_neutrons, p.xrays);
    p.xrays = p.xrays == radio_pdf_xrays;
    return p;
  }
  // The user's steps, then the dialog run; its file name and run request.
  struct Outcome {
    std::string file;
    bool run = false;
  };
  static Outcome run_dialog() {
    Outcome o;
    Prepare_Pdf_Input(o.file, o.run);
    return o;
  }
  static void press(int button) {
    drv::user_step([button] { drv::push_button(dialog, button); });
  }
  static void type(int field, const std::string& text) {
    drv::user_step([field, text] { drv::type_into(dialog, field, text); });
  }
  void import(int button, const std::string& title, const fs::path& file) {
    drv::answer_file(title, file.string());
    press(button);
  }
};

// A control file the engine runs (an X-ray pattern calculated, nothing
// refined) holding one phase: its name, Nat, the group, the atom lines and
// the cell line.
std::vector<std::string> control_file(const std::string& name, int nat, const std::string& group,
                                      const std::vector<std::string>& atoms, const std::string& cell) {
  std::vector<std::string> lines = {
      "COMM " + name,
      "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
      "   2   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
      "   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0",
      "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
      " 1.540560 1.544390  0.50000   40.000   8.0000  0.7998  0.0000    0.00    0.0000  0.0000",
      "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
      "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000",
      "      0    !Number of refined parameters",
      "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE",
      "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0",
      "!   Background coefficients/codes  for Pattern#  1",
      "   100.000      0.000      0.000      0.000      0.000      0.000",
      "      0.00       0.00       0.00       0.00       0.00       0.00",
      "!-------------------------------------------------------------------------------",
      name,
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
      "   " + std::to_string(nat) + "   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0",
      group + "                 <--Space group symbol",
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes"};
  lines.insert(lines.end(), atoms.begin(), atoms.end());
  const std::vector<std::string> rest = {
      "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
      "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0",
      "     0.000     0.000     0.000     0.000     0.000     0.000",
      "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
      "   0.010000  -0.006000   0.006000   0.000000   0.000000   0.000000   0.000000    0",
      "     0.000      0.000      0.000      0.000      0.000      0.000      0.000",
      "!     a          b         c        alpha      beta       gamma      #Cell Info",
      cell,
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
      "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4",
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
      "     0.00     0.00     0.00     0.00     0.00     0.00"};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// The panels of rock salt as the import fills them, and the file saved from
// them, line by line: the title naming the CIF, the library's QZF writer's
// structure, the calculation lines with the dialog's start values.
TEST_F(Pelvan_Input, ACifImportedAndSavedGivesTheWholeFile) {
  const fs::path lab = work / "cif lab";
  fs::create_directories(lab);
  write_lines(lab / "nacl.cif", nacl_cif);
  import(button_pdf_import_cif, "Import a CIF to a QZF file", lab / "nacl.cif");
  Panels shown;
  drv::user_step([&shown] { shown = panels(); });
  press(button_pdf_save);
  const Outcome o = run_dialog();
  EXPECT_EQ(shown.cell, "     5.64020     5.64020     5.64020   90.0000   90.0000   90.0000");
  EXPECT_EQ(shown.group, "F m -3 m");
  EXPECT_EQ(shown.atoms,
            "Atom Na1  Na    0.00000  0.00000  0.00000  0.80000  0.02083\n"
            "Atom Cl1  Cl    0.50000  0.50000  0.50000  0.60000  0.02083\n");
  EXPECT_EQ(shown.reals, (std::array<std::string, 8>{"0.5000", "20.0000", "0.0100", "30.0000", "0.0120", "0.0200",
                                                      "0.1000", "0.2000"}));
  EXPECT_EQ(shown.output, "PDF_QZF_File.qzf");
  EXPECT_EQ(o.file, "PDF_QZF_File.qzf");
  EXPECT_FALSE(o.run);
  EXPECT_FALSE(drv::dialog_shown(dialog));
  // The picker made the CIF's folder the current one: the file lies there.
  ASSERT_TRUE(fs::exists(lab / "PDF_QZF_File.qzf"));
  const std::string text = file_text(lab / "PDF_QZF_File.qzf");
  EXPECT_EQ(text, "Title   QZF-file imported from file:" + (lab / "nacl.cif").string() +
                      "\n"
                      "!  Automatically generated QZF file (Write_QZF)\n"
                      "!         a               b               c            alpha           beta            gamma\n"
                      "Cell  5.64020         5.64020         5.64020         90.00000        90.00000        90.00000       \n"
                      "!     Space Group # 225\n"
                      "Spgr  F m -3 m            \n"
                      "!      Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info\n"
                      "Atom     Na1  Na    0.00000       0.00000       0.00000       0.80000       0.02083          0.00    0.00   # None" +
                      std::string(36, ' ') +
                      "\n"
                      "Atom     Cl1  Cl    0.50000       0.50000       0.50000       0.60000       0.02083          0.00    0.00   # None" +
                      std::string(36, ' ') +
                      "\n"
                      "!        Rmin    Rstep     Rmax \n"
                      "PDF_R    0.5000   0.0100  20.0000\n"
                      "QMAX    30.0000\n"
                      "DAMP     0.0120\n"
                      "BROAD    0.0200\n"
                      "DELTAS   0.1000   0.2000\n"
                      "JOBTYPE Neutrons\n");
  EXPECT_TRUE(drv::failures().empty());
}

// A coordinate keeps the digits it was read with through the atoms panel
// and the file saved from it: Ba1 of P 6/m m m at 0.333330, 3.3e-6 from a
// third where six decimals allow 5e-7, stays off the threefold axis (of
// multiplicity 12, not the 4 of 4h that 0.33333 would give), and O1, placed
// on 2d by the CIF's digits, stays there.
TEST_F(Pelvan_Input, ThePanelKeepsTheDigitsThatKeepEachAtomOnItsSite) {
  write_lines(work / "thirds.cif", {"data_thirds", "_cell_length_a 5.0", "_cell_length_b 5.0", "_cell_length_c 6.0",
                                    "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 120",
                                    "_symmetry_space_group_name_H-M 'P 6/m m m'", "loop_", "_atom_site_label",
                                    "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                                    "_atom_site_fract_z", "Ba1 Ba 0.333330 0.666670 0.2500",
                                    "O1 O 0.333333 0.666667 0.5"});
  import(button_pdf_import_cif, "Import a CIF to a QZF file", work / "thirds.cif");
  Panels shown;
  drv::user_step([&shown] { shown = panels(); });
  type(field_pdf_output, "thirds.qzf");
  press(button_pdf_save);
  run_dialog();
  EXPECT_NE(shown.atoms.find("Atom Ba1  Ba   0.333330 0.666670  0.25000"), std::string::npos) << shown.atoms;
  sf::Cell_Type cell;
  sf::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type cif, qzf;
  sf::init_err_structure_files();
  sf::read_structure_file((work / "thirds.cif").string(), cell, group, cif, "CIF");
  sf::read_structure_file((work / "thirds.qzf").string(), cell, group, qzf, "QZF");
  ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
  ASSERT_EQ(qzf.natoms, 2);
  EXPECT_EQ(cif.atom[0].mult, 12);
  EXPECT_EQ(cif.atom[1].mult, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(qzf.atom[i].mult, cif.atom[i].mult) << qzf.atom[i].label;
    for (std::size_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(qzf.atom[i].x[c], cif.atom[i].x[c]) << qzf.atom[i].label;
  }
}

// The file read back: by the library's QZF reader the same cell, group and
// atoms as the CIF gave; by pelvan's reader the calculation values and the
// radiation.
TEST_F(Pelvan_Input, TheSavedFileReadsBackAsItWasImported) {
  write_lines(work / "nacl.cif", nacl_cif);
  for (const bool xrays : {false, true}) {
    Pdf_Input_State = Pdf_Input_State_Type{};
    import(button_pdf_import_cif, "Import a CIF to a QZF file", work / "nacl.cif");
    type(field_pdf_output, "job.qzf");
    if (xrays) drv::user_step([] { drv::click_check(dialog, radio_pdf_xrays); });
    type(field_pdf_rmax, "12.5");
    press(button_pdf_save);
    run_dialog();
    const std::vector<std::string> lines = [&] {
      std::vector<std::string> l;
      std::istringstream in(file_text(work / "job.qzf"));
      for (std::string s; std::getline(in, s);) l.push_back(s);
      return l;
    }();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), xrays ? "JOBTYPE X-rays" : "JOBTYPE Neutrons");
    EXPECT_EQ(Pdf_Input_State.radiation, xrays ? 2 : 1);

    sf::Cell_Type cif_cell, qzf_cell;
    sf::Group_Symmetry_Type cif_group, qzf_group;
    sf::Structure_Atom_List_Type cif_atoms, qzf_atoms;
    sf::init_err_structure_files();
    sf::read_structure_file((work / "nacl.cif").string(), cif_cell, cif_group, cif_atoms, "CIF");
    sf::read_structure_file((work / "job.qzf").string(), qzf_cell, qzf_group, qzf_atoms, "QZF");
    ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
    EXPECT_EQ(qzf_cell.Lengths, cif_cell.Lengths);
    EXPECT_EQ(qzf_cell.Angles, cif_cell.Angles);
    EXPECT_EQ(qzf_group.HM_Symbol, cif_group.HM_Symbol);
    EXPECT_EQ(qzf_group.Multiplicity, 192);
    ASSERT_EQ(qzf_atoms.natoms, 2);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(qzf_atoms.atom[i].label, cif_atoms.atom[i].label);
      EXPECT_EQ(qzf_atoms.atom[i].chem_symbol, cif_atoms.atom[i].chem_symbol);
      for (std::size_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(qzf_atoms.atom[i].x[c], cif_atoms.atom[i].x[c]);
      EXPECT_NEAR(qzf_atoms.atom[i].biso, cif_atoms.atom[i].biso, 1e-5);
      EXPECT_NEAR(qzf_atoms.atom[i].occ, cif_atoms.atom[i].occ, 1e-5);
    }
#ifdef VANTOR2006_PELVAN_PROGRAM
    pelvan::Pdf_Job_Settings = pelvan::Pdf_Job_Settings_Type{};
    pelvan::PDF_Pattern = pelvan::PDF_Pattern_Type{};
    namespace fio = tlvr::fortran_io;
    fio::Unit_Redirect console(6), keyboard(5), listing(pelvan::Pdf_Job_Settings.out_unit);
    ASSERT_NO_THROW(pelvan::Read_Pdf_Input((work / "job").string(), "QZF")) << console.output();
    const auto& job = pelvan::Pdf_Job_Settings;
    EXPECT_EQ(job.radiation, xrays ? 0 : 1);
    EXPECT_EQ(job.title, "QZF-file imported from file:" + (work / "nacl.cif").string());
    EXPECT_FLOAT_EQ(job.r_range[0], 0.5f);
    EXPECT_FLOAT_EQ(job.r_range[1], 12.5f);
    EXPECT_FLOAT_EQ(pelvan::PDF_Pattern.step, 0.01f);
    EXPECT_FLOAT_EQ(job.q_max, 30.0f);
    EXPECT_FLOAT_EQ(job.q_damp, 0.012f);
    EXPECT_FLOAT_EQ(job.q_broad, 0.02f);
    EXPECT_FLOAT_EQ(job.delta1, 0.1f);
    EXPECT_FLOAT_EQ(job.delta2, 0.2f);
    EXPECT_EQ(job.atoms.natoms, 2);
    EXPECT_FLOAT_EQ(job.cell.Lengths[0], 5.6402f);
#endif
  }
  EXPECT_TRUE(drv::failures().empty());
}

// Each import fills the panels with the structure of its file; the panels
// reopen from the records with the values of the last save.
TEST_F(Pelvan_Input, EveryKindOfFileImportsAndTheDialogReopensAsSaved) {
  write_lines(work / "nacl.cif", nacl_cif);
  write_lines(work / "nacl.qzf", nacl_qzf);
  write_lines(work / "nacl.res", nacl_res);
  struct Case {
    int button;
    std::string title, file;
  };
  const std::vector<Case> cases{{button_pdf_import_cif, "Import a CIF to a QZF file", "nacl.cif"},
                                {button_pdf_import_qzf, "Import a QZF file", "nacl.qzf"},
                                {button_pdf_import_shelx, "Import a SHELX file", "nacl.res"}};
  for (const Case& c : cases) {
    Pdf_Input_State = Pdf_Input_State_Type{};
    import(c.button, c.title, work / c.file);
    Panels shown;
    drv::user_step([&shown] { shown = panels(); });
    press(gk::IdCancel);
    run_dialog();
    EXPECT_EQ(shown.cell, "     5.64020     5.64020     5.64020   90.0000   90.0000   90.0000") << c.file;
    EXPECT_EQ(shown.group, "F m -3 m") << c.file;
    EXPECT_EQ(std::count(shown.atoms.begin(), shown.atoms.end(), '\n'), 2) << c.file << shown.atoms;
    EXPECT_EQ(shown.atoms.substr(0, 12), "Atom Na1  Na") << c.file;
    EXPECT_FALSE(fs::exists(work / "PDF_QZF_File.qzf")) << "Cancel writes nothing";
  }
  // After the import the dialog reopens from the records, with zeros and a
  // blank name as no save happened yet; after a save with what was saved.
  Panels reopened;
  drv::user_step([&reopened] { reopened = panels(); });
  type(field_pdf_cell, "5.5 5.5 5.5 90 90 90");
  type(field_pdf_qmax, "25");
  type(field_pdf_output, "again.qzf");
  drv::user_step([] { drv::click_check(dialog, radio_pdf_xrays); });
  press(button_pdf_save);
  run_dialog();
  EXPECT_EQ(reopened.reals[0], "0.0000");
  EXPECT_EQ(reopened.output, "");
  EXPECT_EQ(reopened.xrays, 0);
  drv::user_step([&reopened] { reopened = panels(); });
  press(gk::IdCancel);
  run_dialog();
  EXPECT_EQ(reopened.cell, "     5.50000     5.50000     5.50000   90.0000   90.0000   90.0000");
  EXPECT_EQ(reopened.reals[3], "25.0000");
  EXPECT_EQ(reopened.output, "again.qzf");
  EXPECT_EQ(reopened.xrays, 1);
  EXPECT_TRUE(drv::failures().empty());
}

// Typed panels: a lower-case atom line and a last line without a line feed
// are read, blank lines are passed over, an anisotropic line rides on its
// atom, and every one of 450 atom lines reaches the file.
TEST_F(Pelvan_Input, TypedPanelsAreReadWhole) {
  auto save_typed = [this](const std::string& atoms) {
    type(field_pdf_cell, "10 10 10 90 90 90");
    type(field_pdf_group, "P 1");
    type(field_pdf_atoms, atoms);
    type(field_pdf_output, "typed.qzf");
    press(button_pdf_save);
    return run_dialog();
  };
  const Outcome o = save_typed("Atom O1 O 0.1 0.2 0.3 0.5 1.0\n\n  atom Fe1 Fe 0.5 0.5 0.5 0.4 1.0\r\n"
                               "u_ij 0.01 0.02 0.03 0 0 0\nAtom N1 N 0.7 0.7 0.7 0.3 0.5");
  EXPECT_EQ(o.file, "typed.qzf");
  sf::Cell_Type cell;
  sf::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
  sf::init_err_structure_files();
  sf::read_structure_file("typed.qzf", cell, group, atoms, "QZF");
  ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
  ASSERT_EQ(atoms.natoms, 3);
  EXPECT_EQ(atoms.atom[1].label, "Fe1");
  // The reader holds the U values as betas: beta33 = 2 pi^2 c*^2 U33.
  EXPECT_EQ(atoms.atom[1].thermal_kind, "aniso");
  EXPECT_EQ(atoms.atom[1].aniso_kind, "beta");
  EXPECT_NEAR(atoms.atom[1].u[2], 2.0 * std::numbers::pi * std::numbers::pi * 0.01 * 0.03, 1e-7);
  EXPECT_EQ(atoms.atom[2].label, "N1");
  EXPECT_FLOAT_EQ(atoms.atom[2].occ, 0.5f);
  EXPECT_EQ(file_text("typed.qzf").substr(0, 41), "Title   QZF-file created by Vantor-2006:\n");
  // The panels reopen regenerated, the anisotropic values on their own line.
  Panels reopened;
  drv::user_step([&reopened] { reopened = panels(); });
  press(gk::IdCancel);
  run_dialog();
  EXPECT_EQ(reopened.atoms,
            "Atom O1  O     0.10000  0.20000  0.30000  0.50000  1.00000\n"
            "Atom Fe1  Fe    0.50000  0.50000  0.50000  0.40000  1.00000\n"
            "u_ij        0.010000    0.020000    0.030000    0.000000    0.000000    0.000000\n"
            "Atom N1  N     0.70000  0.70000  0.70000  0.30000  0.50000\n");
  std::string many;
  for (int i = 1; i <= 450; ++i) many += "Atom C" + std::to_string(i) + " C 0.1 0.2 0.3 0.5 1.0\n";
  save_typed(many);
  sf::init_err_structure_files();
  sf::read_structure_file("typed.qzf", cell, group, atoms, "QZF");
  EXPECT_EQ(atoms.natoms, 450);
  EXPECT_EQ(atoms.atom.back().label, "C450");
  EXPECT_TRUE(drv::failures().empty());
}

// Panels that give no structure: the reason in an error box, the dialog
// still open, nothing written; then Cancel.
TEST_F(Pelvan_Input, PanelsThatGiveNoStructureWriteNothing) {
  struct Case {
    std::string cell, group, atoms, message;
  };
  const std::vector<Case> cases{
      {"5.64 abc", "F m -3 m", "Atom Na1 Na 0 0 0 0.5 1", "Error reading the cell parameters!"},
      {"5.64 5.64 5.64 90 90", "F m -3 m", "Atom Na1 Na 0 0 0 0.5 1", "Error reading the cell parameters!"},
      {"5.64 5.64 5.64 90 90 90", "F m -3 m", "Atom Na1 Na zero 0 0 0.5 1", "Error reading the atoms panel!"},
  };
  for (const Case& c : cases) {
    type(field_pdf_cell, c.cell);
    type(field_pdf_group, c.group);
    type(field_pdf_atoms, c.atoms);
    press(button_pdf_save);
    bool still_open = false;
    drv::user_step([&still_open] { still_open = drv::dialog_shown(dialog); });
    press(gk::IdCancel);
    const Outcome o = run_dialog();
    EXPECT_EQ(box_messages("Error Message").back(), c.message) << c.cell;
    EXPECT_TRUE(still_open) << c.cell;
    EXPECT_FALSE(o.run);
    EXPECT_EQ(o.file, "PDF_QZF_File.qzf") << "the name of the attempt";
    EXPECT_FALSE(fs::exists(work / "PDF_QZF_File.qzf")) << c.cell;
  }
  // A group the library cannot build: its own message.
  type(field_pdf_cell, "5.64 5.64 5.64 90 90 90");
  type(field_pdf_group, "Q 9 9 9");
  type(field_pdf_atoms, "Atom Na1 Na 0 0 0 0.5 1");
  press(button_pdf_save);
  press(gk::IdCancel);
  const std::size_t boxes = box_messages("Error Message").size();
  run_dialog();
  ASSERT_EQ(box_messages("Error Message").size(), boxes + 1);
  EXPECT_FALSE(box_messages("Error Message").back().empty());
  EXPECT_FALSE(fs::exists(work / "PDF_QZF_File.qzf"));
  EXPECT_TRUE(drv::failures().empty());
}

// Imports that fail: the module's message or the zero-atoms message of the
// kind, the panels as they were; a cancelled picker still marks the call as
// imported and the title names the last file imported.
TEST_F(Pelvan_Input, FailedImportsKeepThePanels) {
  write_lines(work / "nacl.cif", nacl_cif);
  write_lines(work / "empty.qzf", {"Title no atoms", "Cell 5 5 5 90 90 90", "Spgr P 1"});
  write_lines(work / "noatoms.cif", {"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
                                      "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                                      "_symmetry_space_group_name_H-M 'P 1'"});
  write_lines(work / "broken.res", {"TITL broken", "CELL 1.5 5 5 5 90 90 90", "SFAC NA", "NA1 1 0.1 abc 0.3 11 0.01",
                                    "END"});
  // An empty atom loop and a phase of no atoms read without an error.
  write_lines(work / "emptyloop.cif", {"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
                                        "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                                        "_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label",
                                        "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"});
  write_lines(work / "noatoms.pcr",
              control_file("empty", 0, "P 1", {}, "   5.000000   5.000000   5.000000  90.000000  90.000000  90.000000"));
  import(button_pdf_import_cif, "Import a CIF to a QZF file", work / "nacl.cif");
  struct Case {
    int button;
    std::string title, file, message;
  };
  // The boxes show their messages without trailing blanks.
  const std::vector<Case> cases{
      {button_pdf_import_qzf, "Import a QZF file", "empty.qzf", "The number of atoms is zero!, Check the QZF file"},
      {button_pdf_import_cif, "Import a CIF to a QZF file", "emptyloop.cif",
       "The number of atoms is zero!, Check the CIF file"},
      {button_pdf_import_pcr, "Import a PCR file", "noatoms.pcr", "The number of atoms is zero!, Check the PCR file"},
      {button_pdf_import_cif, "Import a CIF to a QZF file", "noatoms.cif", ""},
      {button_pdf_import_shelx, "Import a SHELX file", "broken.res", ""},
      {button_pdf_import_pcr, "Import a PCR file", "missing.pcr", ""},
  };
  for (const Case& c : cases) import(c.button, c.title, work / c.file);
  drv::answer_button("Import a PCR file", gk::CommonCancel);
  press(button_pdf_import_pcr);
  Panels shown;
  drv::user_step([&shown] { shown = panels(); });
  press(button_pdf_save);
  run_dialog();
  const auto errors = box_messages("Error Message");
  ASSERT_EQ(errors.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    if (!cases[k].message.empty()) {
      EXPECT_EQ(errors[k], cases[k].message);
    } else {
      EXPECT_NE(errors[k].find(cases[k].file), std::string::npos) << "the module's message: " << errors[k];
    }
  }
  EXPECT_EQ(shown.group, "F m -3 m");
  EXPECT_EQ(shown.atoms.substr(0, 12), "Atom Na1  Na");
  const std::string text = file_text(work / "PDF_QZF_File.qzf");
  EXPECT_EQ(text.substr(0, text.find('\n')), "Title   QZF-file imported from file:" + (work / "nacl.cif").string());
  // The pickers started from the last file imported.
  for (const auto& p : drv::prompts()) {
    if (p.kind == drv::PromptFileOpen && p.title == "Import a PCR file") {
      EXPECT_EQ(p.start_name, (work / "nacl.cif").string());
    }
  }
  // In a new call a cancelled picker marks the call as imported all the same.
  drv::answer_button("Import a CIF to a QZF file", gk::CommonCancel);
  press(button_pdf_import_cif);
  type(field_pdf_output, "second.qzf");
  press(button_pdf_save);
  run_dialog();
  const std::string second = file_text(work / "second.qzf");
  EXPECT_EQ(second.substr(0, second.find('\n')), "Title   QZF-file imported from file:" + (work / "nacl.cif").string());
  EXPECT_TRUE(drv::failures().empty());
}

// A control file's phase imports as the others do, read by the engine's
// control-file reader; one the engine does not read is refused naming it.
TEST_F(Pelvan_Input, AControlFileImports) {
  // Read as the engine reads it (the engine's control-file reader).
  write_lines(work / "nacl.pcr",
              control_file("nacl", 2, "F m -3 m",
                           {"Na1    NA+1   0.00000  0.00000  0.00000  0.80000   0.02083   0   0   0    0",
                            "                  0.00     0.00     0.00     0.00      0.00",
                            "Cl1    CL-1   0.50000  0.50000  0.50000  0.60000   0.02083   0   0   0    0",
                            "                  0.00     0.00     0.00     0.00      0.00"},
                           "   5.640200   5.640200   5.640200  90.000000  90.000000  90.000000"));
  import(button_pdf_import_pcr, "Import a PCR file", work / "nacl.pcr");
  Panels shown;
  drv::user_step([&shown] { shown = panels(); });
  press(gk::IdCancel);
  run_dialog();
  EXPECT_EQ(shown.cell, "     5.64020     5.64020     5.64020   90.0000   90.0000   90.0000");
  EXPECT_EQ(shown.group, "F m -3 m");
  EXPECT_EQ(shown.atoms,
            "Atom Na1  Na    0.00000  0.00000  0.00000  0.80000  0.02083\n"
            "Atom Cl1  Cl    0.50000  0.50000  0.50000  0.60000  0.02083\n");
  EXPECT_TRUE(drv::failures().empty());
#ifdef VANTOR2006_DEMO_DIR
  // The rutile of the user's guide, which holds no "Data for PHASE" line.
  import(button_pdf_import_pcr, "Import a PCR file",
         fs::path(VANTOR2006_DEMO_DIR) / ".." / ".." / ".." / "docs" / "examples" / "rutile_pattern.pcr");
  drv::user_step([&shown] { shown = panels(); });
  press(gk::IdCancel);
  run_dialog();
  EXPECT_EQ(shown.group, "P 42/m n m");
  EXPECT_EQ(shown.atoms.substr(0, 12), "Atom Ti  Ti ");
  EXPECT_TRUE(drv::failures().empty());
#endif
}

// "Run Pelvan" from the main window: the dialog returns the name and the
// run request, and the program is started with the name as one argument,
// blanks and quotes and all; the main window's close box closes the dialog.
TEST_F(Pelvan_Input, RunPelvanStartsTheProgramWithTheFileAsOneArgument) {
  write_lines(work / "nacl.cif", nacl_cif);
  const fs::path fake = work / "fake pelvan";
  write_lines(fake, {"#!/bin/sh", "printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/arguments.txt\""});
  fs::permissions(fake, fs::perms::owner_all);
  exe_name(exe_pair_distribution) = fake.string();
  Startup_Config.console_prefix.clear();
  drv::run_processes(true);
  const std::string name = "my \"odd\" file 'x'.qzf";
  import(button_pdf_import_cif, "Import a CIF to a QZF file", work / "nacl.cif");
  type(field_pdf_output, name);
  press(button_pdf_run);
  EXPECT_TRUE(Program_Start_Command(40213));
  EXPECT_TRUE(fs::exists(work / name));
  ASSERT_FALSE(drv::processes().empty());
  EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{fake.string(), name}));
  EXPECT_EQ(gk::InfoOsCommand(gk::CommandExitStatus), 0);
  EXPECT_EQ(file_text(work / "arguments.txt"), "1\n" + name + "\n");
  // No profile file came of it: the loader's box, the list empty.
  EXPECT_EQ(box_messages("Error Message").back(), "Error loading PRF file ...");
  EXPECT_EQ(nperfiles, 0);
  // Cancel and the close box: no run.
  const std::size_t starts = drv::processes().size();
  press(gk::IdCancel);
  EXPECT_TRUE(Program_Start_Command(40213));
  drv::user_step([] { drv::request_close(gk::MainWindow); });
  EXPECT_TRUE(Program_Start_Command(40213));
  EXPECT_EQ(drv::processes().size(), starts);
  EXPECT_TRUE(gk::WInfoWindow(gk::CurrentWindow) == gk::MainWindow);
  EXPECT_TRUE(drv::failures().empty());
}

// An output name with a folder: pelvan runs in that folder on the bare name,
// as it does on a chosen file, so it finds its input there (and writes there
// the profile file the program then reads).
TEST_F(Pelvan_Input, RunPelvanOnANameWithAFolderRunsInThatFolder) {
  write_lines(work / "nacl.cif", nacl_cif);
  fs::create_directory(work / "sub dir");
  const fs::path fake = work / "fake pelvan";
  // The fake notes its argument only when it finds that file where it runs.
  write_lines(fake, {"#!/bin/sh", "test -f \"$1\" && printf '%s\\n' \"$1\" > \"$(dirname \"$0\")/arguments.txt\""});
  fs::permissions(fake, fs::perms::owner_all);
  exe_name(exe_pair_distribution) = fake.string();
  Startup_Config.console_prefix.clear();
  drv::run_processes(true);
  import(button_pdf_import_cif, "Import a CIF to a QZF file", work / "nacl.cif");
  const fs::path folder = fs::current_path() / "sub dir";
  type(field_pdf_output, (folder / "x.qzf").string());
  press(button_pdf_run);
  EXPECT_TRUE(Program_Start_Command(40213));
  EXPECT_TRUE(fs::exists(folder / "x.qzf"));
  ASSERT_FALSE(drv::processes().empty());
  EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{fake.string(), "x.qzf"}));
  EXPECT_EQ(file_text(work / "arguments.txt"), "x.qzf\n") << "the input is in the folder it runs in";
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(folder));
  EXPECT_TRUE(drv::failures().empty());
}

#ifdef VANTOR2006_PELVAN_PROGRAM
// The whole road with pelvan itself: the CIF imported, the file written,
// pelvan run on it, and its G(r) profile loaded into the list over the range
// the dialog gave.
TEST_F(Pelvan_Input, PelvanRunsOnTheWrittenFileAndItsProfileIsLoaded) {
  write_lines(work / "nacl.cif", nacl_cif);
  exe_name(exe_pair_distribution) = VANTOR2006_PELVAN_PROGRAM;
  Startup_Config.console_prefix.clear();
  drv::run_processes(true);
  import(button_pdf_import_cif, "Import a CIF to a QZF file", work / "nacl.cif");
  type(field_pdf_output, "rock salt.qzf");
  type(field_pdf_rmax, "8");
  press(button_pdf_run);
  EXPECT_TRUE(Program_Start_Command(40213));
  EXPECT_EQ(gk::InfoOsCommand(gk::CommandExitStatus), 0);
  ASSERT_EQ(nperfiles, 1) << file_text(work / "rock salt_pdf.out");
  const auto& g = Profile_Pattern(1);
  EXPECT_NEAR(g.x.front(), 0.5f, 1e-4);
  EXPECT_NEAR(g.x.back(), 8.0f, 1e-3);
  // The nearest Na-Cl distance a/2 gives the first peak of G(r).
  const auto peak = std::max_element(g.calc.begin(), g.calc.begin() + static_cast<long>(g.x.size()) / 3);
  EXPECT_NEAR(g.x[static_cast<std::size_t>(peak - g.calc.begin())], 5.6402f / 2, 0.05f);
  EXPECT_TRUE(drv::failures().empty());
}
#endif

TEST_F(Pelvan_Input, TheDialogsControlsAreInTheResources) {
  const std::vector<gk::Control_Use> uses{
      {dialog, button_pdf_import_cif, gk::FieldButton},  {dialog, button_pdf_import_qzf, gk::FieldButton},
      {dialog, button_pdf_import_pcr, gk::FieldButton},  {dialog, button_pdf_import_shelx, gk::FieldButton},
      {dialog, field_pdf_cell, gk::FieldString},         {dialog, field_pdf_group, gk::FieldString},
      {dialog, field_pdf_atoms, gk::FieldString},        {dialog, radio_pdf_neutrons, gk::FieldRadio},
      {dialog, radio_pdf_xrays, gk::FieldRadio},         {dialog, field_pdf_rmin, gk::FieldReal},
      {dialog, field_pdf_rmax, gk::FieldReal},           {dialog, field_pdf_rstep, gk::FieldReal},
      {dialog, field_pdf_qmax, gk::FieldReal},           {dialog, field_pdf_qdamp, gk::FieldReal},
      {dialog, field_pdf_qbroad, gk::FieldReal},         {dialog, field_pdf_delta1, gk::FieldReal},
      {dialog, field_pdf_delta2, gk::FieldReal},         {dialog, field_pdf_output, gk::FieldString},
      {dialog, button_pdf_save, gk::FieldButton},        {dialog, button_pdf_run, gk::FieldButton},
      {dialog, gk::IdCancel, gk::FieldButton}};
  EXPECT_TRUE(gk::check_control_uses(gk::program_resources(), uses).empty());
  EXPECT_EQ(gk::find_dialog(gk::program_resources(), dialog)->title, "Preparation of a QZF file appropriate for Pelvan");
}

}  // namespace

// The structure imports on files of our own: SHELX (the lattice table, a
// negative U, the .ins before the .res), CIF (occupancy by site
// multiplicity, charges dropped from the species, compared with an outside
// reader), QZF (the atom lines, a cell with standard deviations, the missing
// cell), cells that are no cells refused naming the line, the first Save after an
// import, a control file that the engine reads back and runs, and damaged
// files that are refused naming the file with the model left as it was.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "editor_test_support.h"
#include "morvet_imports.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;
namespace cs = tlvr::crystallographic_symmetry;

using EditorImports = Editor_Test;

std::string model_text() {
  std::string why_not;
  return ed::Render_Pcr_Model(why_not);
}

const char* const shelx_text = R"(TITL Our monoclinic test
CELL 0.71073 5.1000 6.2000 7.3000 90.000 101.500 90.000
ZERR 2 0.001 0.001 0.001 0 0.01 0
LATT 1
SYMM -X,1/2+Y,1/2-Z
SFAC C O
UNIT 4 8
FVAR 1.0
C1 1 0.1000 0.2000 0.3000 11.0 0.0200
O1 2 0.4000 0.2500 0.1000 11.0 0.0100 0.0200 0.0300 0.0000 0.0010 0.0000
O2 2 0.6000 0.7000 0.8000 11.0 -0.0200
END
)";


struct Atom_Seen {
  std::string label, type;
  float x, y, z, biso, occ;
  int nt;
};
Atom_Seen atom_in_model(int slot) {
  const auto& A = en::Atom_Parameters;
  return {tlvr::at1(A.Atom_Label, slot), tlvr::at1(A.Atom_Type, slot), A.Atom_Value(slot, 1), A.Atom_Value(slot, 2),
          A.Atom_Value(slot, 3),         A.Atom_Value(slot, 4),        A.Atom_Value(slot, 5), tlvr::at1(A.N_t, slot)};
}

TEST_F(EditorImports, ShelxGivesTitleCellWavelengthAtomsAndTheNegativeUBiso1) {
  tool_tests::write_file(dir / "m.ins", shelx_text);
  ed::Editor.Pcr_File_Stem = "m";
  ASSERT_TRUE(ed::Import_Shelx_File());
  EXPECT_TRUE(drv::prompts().empty());
  EXPECT_EQ(en::Pcr_Title, "COMM Our monoclinic test");
  EXPECT_EQ(tlvr::at1(en::Phase_Commands, 1).Phase_Name, "Our monoclinic test");
  EXPECT_EQ(en::Dimension_Limits.NPATT, 1);
  EXPECT_EQ(en::Run_Flags.Nph, 1);
  EXPECT_TRUE(en::Run_Flags.Aut);
  EXPECT_FALSE(en::Old_Layout) << "the data-file names are written";
  EXPECT_EQ(en::Phase_Pattern(1, 1).Contribution, 1);
  EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Lambda[0], 0.71073f);
  EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Lambda[1], 0.71073f);
  EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Lambda_Weight[1], 1.0f);
  const std::array<float, 6> cell = {5.1f, 6.2f, 7.3f, 90.0f, 101.5f, 90.0f};
  for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(en::Profile_Parameters.Phase_Pattern_Cell(1, k, 1), cell[k - 1]) << k;
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 3);
  const Atom_Seen c1 = atom_in_model(1);
  EXPECT_EQ(c1.label, "C1");
  EXPECT_EQ(c1.type, "C");
  EXPECT_FLOAT_EQ(c1.z, 0.3f);
  EXPECT_NEAR(c1.biso, 0.02f * 78.956825f, 1e-5f);
  EXPECT_FLOAT_EQ(c1.occ, 1.0f);
  EXPECT_EQ(c1.nt, 0);
  const Atom_Seen o1 = atom_in_model(2);
  EXPECT_EQ(o1.nt, 2);
  // beta11 = 2 pi^2 a*^2 U11 (the cell of the phase).
  tlvr::crystal_metrics::Cell_Type metric;
  tlvr::crystal_metrics::set_crystal_cell({5.1f, 6.2f, 7.3f}, {90.0f, 101.5f, 90.0f}, metric);
  const float a_star = metric.Rec_Lengths[0];
  EXPECT_NEAR(en::Atom_Parameters.Atom_Value(2, 13), 0.01f * 78.956825f * a_star * a_star / 4.0f, 1e-7f);
  EXPECT_FLOAT_EQ(atom_in_model(3).biso, 1.0f) << "a negative U_eq gives Biso 1.0";
}

// The lattice table: the group of the SYMM lines, "-X,-Y,-Z" for a positive
// LATT and the centring lines of |LATT|, built here from those generators.
TEST_F(EditorImports, TheLatticeCodeAddsTheInversionAndItsCentringLines) {
  struct Case {
    int latt;
    std::vector<std::string> symm;
  };
  const std::vector<std::vector<std::string>> centring = {{},
                                                          {},
                                                          {"X+1/2,Y+1/2,Z+1/2"},
                                                          {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"},
                                                          {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"},
                                                          {"X,Y+1/2,Z+1/2"},
                                                          {"X+1/2,Y,Z+1/2"},
                                                          {"X+1/2,Y+1/2,Z"}};
  for (const Case& c : std::vector<Case>{{4, {}},
                                         {-4, {}},
                                         {1, {"-X,1/2+Y,1/2-Z"}},
                                         {-2, {"-X,-Y,Z"}},
                                         {7, {"-X,Y,-Z"}},
                                         {-1, {"-X,-Y,Z", "-X,Y,-Z", "X,-Y,-Z"}}}) {
    std::string text = "TITL t\nCELL 1.5 5 6 7 90 90 90\nLATT " + std::to_string(c.latt) + "\n";
    for (const std::string& s : c.symm) text += "SYMM " + s + "\n";
    text += "SFAC C\nUNIT 1\nC1 1 0.11 0.13 0.17 11.0 0.01\nEND\n";
    tool_tests::write_file(dir / "l.ins", text);
    ed::Editor.Pcr_File_Stem = "l";
    ASSERT_TRUE(ed::Import_Shelx_File()) << c.latt;
    std::vector<std::string> generators = c.symm;
    if (c.latt > 0) generators.emplace_back("-X,-Y,-Z");
    for (const std::string& t : centring[static_cast<std::size_t>(std::abs(c.latt))]) generators.push_back(t);
    if (generators.empty()) generators.emplace_back("X,Y,Z");
    cs::Group_Symmetry_Type expected;
    cs::set_spacegroup(" ", expected, generators, static_cast<int>(generators.size()), "GEN");
    cs::get_hallsymb_from_gener(expected);
    EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, std::string(tlvr::text::trimmed(expected.HM_Symbol)))
        << "LATT " << c.latt;
    cs::Group_Symmetry_Type read_back;
    cs::set_spacegroup(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, read_back);
    EXPECT_EQ(read_back.Multiplicity, expected.Multiplicity) << "LATT " << c.latt;
  }
}

TEST_F(EditorImports, PickingTheResWhenAnInsOfTheStemExistsImportsTheIns) {
  tool_tests::write_file(dir / "a.ins", std::string(shelx_text));
  std::string res = shelx_text;
  res.replace(res.find("Our monoclinic test"), 19, "From the result file");
  tool_tests::write_file(dir / "a.res", res);
  drv::answer_file("Pradex Editor Files", (dir / "a.res").string());
  ASSERT_TRUE(ed::Import_Shelx_Menu());
  EXPECT_EQ(en::Pcr_Title, "COMM Our monoclinic test");
  EXPECT_EQ(ed::Editor.Pcr_File_Stem, (dir / "a").string());
  EXPECT_EQ(ed::Settings.last_directory, dir.path.string());
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].filter, "SHELX Input File|*.ins;*.res|");
  EXPECT_EQ(drv::prompts()[0].flags, gk::PromptOn) << "the chooser leaves the working directory as it is";
}

// The title line and the phase's name: the CIF's title, else the name of
// its powder phase, the compound's name, its formula, its data block or the
// file's name: never empty, and the file written reads back with them.
TEST_F(EditorImports, CifTitleElseWhatTheFileHasNamesTheFileAndThePhase) {
  struct Case {
    const char* header;
    const char* items;
    const char* name;
  };
  const std::string structure = std::string(cif_text).substr(std::string(cif_text).find("_cell_length_a"));
  for (const Case& c :
       {Case{"data_test", "_publ_section_title 'Our orthorhombic test'\n", "Our orthorhombic test"},
        Case{"data_test", "_pd_phase_name 'Iron oxide, phase 2'\n", "Iron oxide, phase 2"},
        Case{"data_test", "_pd_phase_name\n;\nIron oxide\n;\n", "Iron oxide"},
        Case{"data_test", "_publ_section_title 'Our orthorhombic test'\n_pd_phase_name FeO\n", "Our orthorhombic test"},
        Case{"data_test", "_pd_phase_name ?\n_chemical_name_common 'Iron oxide'\n", "Iron oxide"},
        Case{"data_test", "_chemical_name_systematic 'Iron(II) oxide'\n", "Iron(II) oxide"},
        Case{"data_test", "_chemical_formula_sum 'Fe O1.5'\n", "Fe O1.5"},
        Case{"data_test", "_pd_phase_name ?\n", "test"},
        Case{"data_FeO_at_300K", "", "FeO_at_300K"},
        Case{"data_", "", "c"}}) {
    SCOPED_TRACE(c.name);
    tool_tests::write_file(dir / "c.cif", std::string(c.header) + "\n" + c.items + structure);
    ed::Editor.Pcr_File_Stem = "c";
    ASSERT_TRUE(ed::Import_Cif_File()) << c.items;
    EXPECT_EQ(std::string(tlvr::text::trimmed(en::Pcr_Title)), std::string("COMM ") + c.name);
    EXPECT_EQ(std::string(tlvr::text::trimmed(tlvr::at1(en::Phase_Commands, 1).Phase_Name)), c.name);
    // Saved and read again, the title and the name stay.
    ASSERT_TRUE(ed::Write_Pcr_Model("c.pcr"));
    ASSERT_EQ(ed::Read_Pcr_Model("c"), "");
    EXPECT_EQ(std::string(tlvr::text::trimmed(en::Pcr_Title)), std::string("COMM ") + c.name);
    EXPECT_EQ(std::string(tlvr::text::trimmed(tlvr::at1(en::Phase_Commands, 1).Phase_Name)), c.name);
  }
}

TEST_F(EditorImports, CifGivesOccupancyBySiteMultiplicityAndSpeciesWithoutCharge) {
  tool_tests::write_file(dir / "c.cif", cif_text);
  ed::Editor.Pcr_File_Stem = "c";
  ASSERT_TRUE(ed::Import_Cif_File());
  EXPECT_EQ(en::Pcr_Title, "COMM Our orthorhombic test");
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, "P m m m");
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 3);
  const Atom_Seen fe = atom_in_model(1);
  EXPECT_EQ(fe.type, "Fe") << "Fe3+ gives Fe";
  EXPECT_FLOAT_EQ(fe.occ, 0.25f) << "multiplicity 2 of 8";
  EXPECT_NEAR(fe.biso, 0.01f * 78.956825f, 1e-4f);
  const Atom_Seen o1 = atom_in_model(2);
  EXPECT_EQ(o1.type, "O") << "O2- gives O";
  EXPECT_FLOAT_EQ(o1.occ, 1.0f);
  EXPECT_EQ(o1.nt, 2);
  EXPECT_FLOAT_EQ(o1.biso, 0.0f) << "an anisotropic atom has Biso 0";
  EXPECT_NEAR(en::Atom_Parameters.Atom_Value(2, 14), 0.02f * 78.956825f / 16.0f / 4.0f, 1e-7f) << "beta22";
  EXPECT_FLOAT_EQ(atom_in_model(3).occ, 0.125f) << "multiplicity 1 of 8";
}

// An atom whose position the CIF does not give (a dummy atom) is not
// imported, and a warning says so once the structure is in.
TEST_F(EditorImports, CifAtomWithoutPositionIsPassedOverSayingSo) {
  std::string text = cif_text;
  const std::string after = "O2 O2- 0.5 0.5 0.5 0.0150 1.0\n";
  text.insert(text.find(after) + after.size(), "Du1 . . . . . .\n");
  tool_tests::write_file(dir / "c.cif", text);
  ed::Editor.Pcr_File_Stem = "c";
  drv::answer_button("Warning Message", 1);
  ASSERT_TRUE(ed::Import_Cif_File());
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 3);
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().title, "Warning Message");
  EXPECT_EQ(drv::prompts().back().message,
            "Atom Du1 (line 21) has no position (_atom_site_fract_x is '.'): it is not read");
}

TEST_F(EditorImports, QzfAtomLinesTakeDefaultsAndAFileWithoutCellHoldsItsTitle) {
  tool_tests::write_file(dir / "q.dat", "title  Our keyword file  \ncell 4 4 4 90 90 90\nspgr P m -3 m\n"
                                        "atom Cu1 Cu 0 0 0\natom O1 O 0.5 0.5 0.5 0.7\natom X1 X 0.1 0.2\n"
                                        "atom Zn Zn2+ 0.25 0.25 0.25 0.3 0.5\n");
  ASSERT_TRUE(ed::Import_Qzf_File((dir / "q.dat").string()));
  EXPECT_EQ(en::Pcr_Title, "COMM Our keyword file");
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, "P m -3 m");
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 3) << "a line of two numbers is skipped";
  const Atom_Seen cu = atom_in_model(1);
  EXPECT_FLOAT_EQ(cu.biso, 1.0f);
  EXPECT_FLOAT_EQ(cu.occ, 1.0f);
  const Atom_Seen o = atom_in_model(2);
  EXPECT_FLOAT_EQ(o.biso, 0.7f);
  EXPECT_FLOAT_EQ(o.occ, 1.0f);
  const Atom_Seen zn = atom_in_model(3);
  EXPECT_EQ(zn.type, "Zn");
  EXPECT_FLOAT_EQ(zn.occ, 0.5f);

  // A cell without six numbers refuses the file and keeps the model the
  // import before gave.
  const std::string before = model_text();
  drv::answer_button("Error Message", 1, true);
  tool_tests::write_file(dir / "n.dat", "title No cell here\ncell 4 4 4\natom Cu1 Cu 0 0 0\n");
  EXPECT_FALSE(ed::Import_Qzf_File((dir / "n.dat").string()));
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message, "Cannot read Cell parameters!\nThe file " + (dir / "n.dat").string() +
                                           ", line 2: 3 numbers after \"cell\", where six are read; nothing was imported");
  EXPECT_EQ(en::Pcr_Title, "COMM Our keyword file") << "the model as it was";
  EXPECT_EQ(model_text(), before);
}

// The cell of the library's own QZF files, with standard deviations in
// parentheses, is read; the pattern weight of the new file is 1 (as the
// reader gives a file of one pattern) and its control file reads back to the
// same model at once.
TEST_F(EditorImports, AQzfCellWithStandardDeviationsIsReadAndTheNewFileReadsBack) {
  tool_tests::write_file(dir / "s.qzf", "title With deviations\nCell 5.1000(3) 6.2000(4) 7.3000(5) 90.0 101.50(2) 90.0\n"
                                        "spgr P 1 21/c 1\natom C1 C 0.1 0.2 0.3 0.5 1.0\n");
  ASSERT_TRUE(ed::Import_Qzf_File((dir / "s.qzf").string()));
  const std::array<float, 6> cell = {5.1f, 6.2f, 7.3f, 90.0f, 101.5f, 90.0f};
  for (int k = 1; k <= 6; ++k)
    EXPECT_FLOAT_EQ(en::Profile_Parameters.Phase_Pattern_Cell(1, k, 1), cell[static_cast<std::size_t>(k - 1)]) << k;
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, "P 1 21/c 1");
  EXPECT_EQ(en::Pattern_Slot(1).W_PAT, 1.0f);
  const std::string imported = model_text();
  EXPECT_NE(imported.find("W_PAT   1.000"), std::string::npos) << imported;
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
  EXPECT_EQ(model_text(), imported);
  EXPECT_EQ(en::Pattern_Slot(1).W_PAT, 1.0f);
}

// Damaged files: each refused with a box naming the file, the model and the
// stem as they were.
TEST_F(EditorImports, DamagedFilesAreRefusedNamingTheFileAndChangeNothing) {
  control_file(two_phase_text);
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  ed::Editor.Pcr_File_Stem = "x";
  const std::string before = model_text();
  std::string many_atoms = "title many\ncell 5 5 5 90 90 90\nspgr P 1\n";
  for (int i = 0; i < 831; ++i) many_atoms += "atom C" + std::to_string(i) + " C 0.1 0.2 0.3\n";
  std::string many_symm = "TITL t\nCELL 1.5 5 6 7 90 90 90\nLATT -1\n";
  for (int i = 0; i < 49; ++i) many_symm += "SYMM X,Y,Z\n";
  many_symm += "SFAC C\nUNIT 1\nC1 1 0.1 0.1 0.1 11.0 0.01\nEND\n";
  std::string broken_loop = cif_text;
  broken_loop.replace(broken_loop.find("0.0200 1.0"), 10, "0.0200 one");
  std::string letters = shelx_text;
  letters.replace(letters.find("6.2000"), 6, "6.2ab0");
  std::string minus_cif = cif_text;
  minus_cif.replace(minus_cif.find("_cell_angle_beta 90"), 19, "_cell_angle_beta -1e38");
  std::string minus_shelx = shelx_text;
  minus_shelx.replace(minus_shelx.find("101.500"), 7, "200.000");
  std::string overlong = shelx_text;
  overlong.replace(overlong.find("TITL"), 4, "TITL " + std::string(2000, 'x'));
  struct Case {
    std::string name, text, kind, words;
  };
  const std::vector<Case> cases = {
      {"b.cif", broken_loop, "cif", "b.cif"},
      {"l.ins", letters, "shelx", "l.ins"},
      {"o.ins", overlong, "shelx", "longer than 1024"},
      {"e.cif", "", "cif", "No lines could be read"},
      {"bin.dat", std::string("cell\0\x01\x02 4 4 4 90 90 90\n", 24), "qzf", "not a text file"},
      {"many.dat", many_atoms, "qzf", "830"},
      {"s.ins", many_symm, "shelx", "48 SYMM"},
      // Cells that are no cells: the line and the item named, by the
      // library's structure reader.
      {"m.cif", minus_cif, "cif",
       "Line 7: the cell value -1e+38 of _cell_angle_beta is not a cell angle (above 0 and below 180 degrees)"},
      {"m.ins", minus_shelx, "shelx",
       "CELL line 2: the cell value 200 of beta is not a cell angle (above 0 and below 180 degrees)"},
      {"m.dat", "title t\ncell 4 4 -1e38 90 90 90\natom Cu1 Cu 0 0 0\n", "qzf",
       "line 2: the cell value -1e+38 of c on the cell line is not a cell length"},
      {"z.dat", "title t\ncell 0.0(1) 4 4 90 90 90\natom Cu1 Cu 0 0 0\n", "qzf",
       "line 2: the cell value 0 of a on the cell line is not a cell length"},
      {"nc.dat", "title t\natom Cu1 Cu 0 0 0\n", "qzf", "Cannot read Cell parameters!"},
  };
  drv::answer_button("Error Message", 1, true);
  for (const Case& c : cases) {
    tool_tests::write_file(dir / c.name, c.text);
    const std::size_t shown = drv::prompts().size();
    bool taken = true;
    if (c.kind == "qzf") {
      taken = ed::Import_Qzf_File((dir / c.name).string());
    } else {
      drv::answer_file("Pradex Editor Files", (dir / c.name).string());
      taken = c.kind == "cif" ? ed::Import_Cif_Menu() : ed::Import_Shelx_Menu();
    }
    EXPECT_FALSE(taken) << c.name;
    ASSERT_GT(drv::prompts().size(), shown) << c.name;
    const drv::Prompt_Info& box = drv::prompts().back();
    EXPECT_EQ(box.title, "Error Message") << c.name;
    EXPECT_NE(box.message.find(c.name), std::string::npos) << box.message;
    EXPECT_NE(box.message.find(c.words), std::string::npos) << box.message;
    EXPECT_EQ(model_text(), before) << c.name;
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, "x") << c.name;
  }
  // A missing file: the Part's message, no stem.
  ed::Editor.Pcr_File_Stem = "none";
  EXPECT_FALSE(ed::Import_Cif_File());
  EXPECT_EQ(drv::prompts().back().message, "The required input file wasn't found: none.cif");
  EXPECT_EQ(ed::Editor.Pcr_File_Stem, "");
  EXPECT_EQ(model_text(), before);
}

// The CIF as an outside reader sees it (gemmi): cell, labels, coordinates
// and U; the control file written from the import, read by the engine's
// reader, holds the same.
TEST_F(EditorImports, TheWrittenControlFileHoldsTheCifAsAnOutsideReaderReadsIt) {
  tool_tests::write_file(dir / "c.cif", cif_text);
  const std::string script =
      "import gemmi, sys\n"
      "s = gemmi.read_small_structure(sys.argv[1])\n"
      "c = s.cell\n"
      "print('cell', c.a, c.b, c.c, c.alpha, c.beta, c.gamma)\n"
      "for t in s.sites:\n"
      "    print('site', t.label, t.fract.x, t.fract.y, t.fract.z, t.u_iso, t.aniso.u22)\n";
  tool_tests::write_file(dir / "read.py", script);
  const tool_tests::Program_Run outside =
      tool_tests::run_program(TLVR_OUTSIDE_PYTHON, {(dir / "read.py").string(), (dir / "c.cif").string()}, "", dir.path);
  ASSERT_EQ(outside.status, 0) << outside.output;

  drv::answer_file("Pradex Editor Files", (dir / "c.cif").string());
  ASSERT_TRUE(ed::Import_Cif_Menu());
  ed::Editor.Model_Present = true;
  drv::answer_file("Pradex Files (PCR)", (dir / "c.pcr").string());
  ed::Save_Pcr();
  ASSERT_TRUE(fs::exists(dir / "c.pcr"));
  // The engine's reader asks for the data file of every pattern, also of a
  // calculation: the blank name stands for ".int".
  tool_tests::write_file(dir / ".int", "");
  std::string failure;
  ASSERT_FALSE(rendering_of((dir / "c").string(), &failure).empty()) << failure;

  std::istringstream lines(outside.output);
  std::string word;
  int site = 0;
  while (lines >> word) {
    if (word == "cell") {
      for (int k = 1; k <= 6; ++k) {
        float v = 0;
        lines >> v;
        EXPECT_NEAR(en::Profile_Parameters.Phase_Pattern_Cell(1, k, 1), v, 1e-5f) << k;
      }
    } else if (word == "site") {
      ++site;
      std::string label;
      float x, y, z, u_iso, u22;
      lines >> label >> x >> y >> z >> u_iso >> u22;
      const Atom_Seen a = atom_in_model(site);
      EXPECT_EQ(a.label, label);
      EXPECT_NEAR(a.x, x, 1e-5f);
      EXPECT_NEAR(a.y, y, 1e-5f);
      EXPECT_NEAR(a.z, z, 1e-5f);
      if (a.nt == 2)
        EXPECT_NEAR(en::Atom_Parameters.Atom_Value(site, 14), 2.0f * 9.8696044f * u22 / 16.0f, 1e-5f) << label;  // five decimals in the file
      else
        EXPECT_NEAR(a.biso, 78.956825f * u_iso, 1e-4f) << label;
    }
  }
  EXPECT_EQ(site, 3);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 3);
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, "P m m m");
}

// An atom a hair off a symmetry element (O1 of P m -3 m at z = 0.002, 0.016
// angstrom from its image under the mirror, beyond what the file's three
// decimals allow) is said, with the distance and what the import took: the
// file's position, of 6 in the cell; at z = 0.001, within 0.001 of the
// mirror, the control file's rule places it, which is said. One within its
// standard deviation of the element (z = 0.001(1)) is placed on it by the
// reader, which says so, and takes its site, of 3 in the cell. One on the
// element or well off it is not said.
TEST_F(EditorImports, AnAtomAHairOffItsOwnImageIsSaid) {
  struct Case {
    const char* z;
    const char* said;  // "" for nothing said
    float occ;         // the occupancy factor taken: the site's m/M
  };
  const Case cases[] = {
      {"0.002", "The atom O1 lies 0.016 angstrom from its own image under ", 6.0f / 48.0f},
      // Within 0.001 of the mirror: the control file's rule places it.
      {"0.001",
       "The atom O1, which the import takes at 0.5 0.5 0.001 where the file's digits put it, lies within 0.001 of a "
       "special position of its group: the control file's rule places it there, at 0.5 0.5 0, on 3 positions of "
       "the cell, its occupancy factor 0.125 kept (2 times its site)",
       6.0f / 48.0f},
      {"0.001(1)",
       "Atom O1 at 0.5 0.5 0.001 lies within the precision of its coordinates (0.05, 0.05, 0.001) of a special "
       "position of its group: it is placed there, at 0.5 0.5 0",
       3.0f / 48.0f},
      {"0.0", "", 3.0f / 48.0f},
      {"0.2", "", 6.0f / 48.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    tool_tests::write_file(dir / "c.cif", std::string("data_hair\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
                                                      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                                      "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n"
                                                      "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                                      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                                                      "Ti1 Ti4+ 0 0 0 1\nO1 O2- 0.5 0.5 ") +
                                              c.z + " 1\n");
    ed::Editor.Pcr_File_Stem = "c";
    const std::size_t before = drv::prompts().size();
    if (*c.said != '\0') drv::answer_button("Warning Message", 1);
    ASSERT_TRUE(ed::Import_Cif_File());
    EXPECT_FLOAT_EQ(atom_in_model(2).occ, c.occ);
    EXPECT_EQ(atom_in_model(1).type, "Ti") << "an ion is written as its neutral atom";
    if (*c.said == '\0') {
      EXPECT_EQ(drv::prompts().size(), before);
      continue;
    }
    ASSERT_EQ(drv::prompts().size(), before + 1);
    const std::string& message = drv::prompts().back().message;
    EXPECT_EQ(message.rfind(c.said, 0), 0u) << message;
    if (c.occ == 6.0f / 48.0f && std::string_view(c.z) != "0.001") {
      EXPECT_NE(message.find("it is taken where the file puts it, on 6 positions of the cell (its occupancy as given, 1"),
                std::string::npos)
          << message;
    } else {
      EXPECT_EQ(message, c.said);
    }
  }
}

// An atom the file's digits keep off a special position, but within 0.001
// of it (O1 of P m m m at x = 0.4995(1) or 0.4995, beside the mirror at
// x = 1/2), is placed on it by the control file's own rule, which the
// engine's reader applies whenever it reads the model: the import's message
// names the atom, where the import takes it and where the control file
// holds it, and the model holds it there, its occupancy factor as the file
// gives it. The same in the three formats; an atom the reader places by its
// digits (0.4995(5)) is said by the reader alone, and one beyond 0.001
// (0.4985) or on the mirror is not said.
TEST_F(EditorImports, AnAtomTheControlFilesRulePlacesIsNamed) {
  const std::string placed =
      "The atom O1, which the import takes at 0.4995 0.1 0.2 where the file's digits put it, lies within 0.001 "
      "of a special position of its group: the control file's rule places it there, at 0.5 0.1 0.2, on 4 "
      "positions of the cell, its occupancy factor 0.5 kept (1 times its site)";
  const auto cif = [](const std::string& x) {
    return "data_mirror\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m m m'\nloop_\n"
           "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n_atom_site_occupancy\nO1 O2- " + x + " 0.1 0.2 0.5\n";
  };
  const auto shelx = [](const std::string& x) {
    return "TITL mirror\nCELL 0.71073 5 6 7 90 90 90\nLATT 1\nSYMM -X,-Y,Z\nSYMM -X,Y,-Z\nSYMM X,-Y,-Z\n"
           "SFAC O\nUNIT 4\nFVAR 1.0\nO1 1 " + x + " 0.1 0.2 10.5 0.01\nEND\n";
  };
  const auto qzf = [](const std::string& x) {
    return "Title mirror\nCell 5 6 7 90 90 90\nSpgr P m m m\nAtom O1 O " + x + " 0.1 0.2 1.0 0.5\n";
  };
  struct Case {
    ed::Structure_Format format;
    std::string x;
    std::string said;  // the message, its opening words; "" for none
    float x_in_model;
    float occ;  // the occupancy factor taken: the chemical 0.5 on the site the reader gives
  };
  const std::vector<Case> cases = {
      {ed::Structure_Format::cif, "0.4995(1)", placed, 0.5f, 0.5f},
      {ed::Structure_Format::cif, "0.4995", placed, 0.5f, 0.5f},
      {ed::Structure_Format::shelx, "0.4995", placed, 0.5f, 0.5f},
      {ed::Structure_Format::qzf, "0.4995", placed, 0.5f, 0.5f},
      {ed::Structure_Format::cif, "0.4995(5)",
       "Atom O1 at 0.4995 0.1 0.2 lies within the precision of its coordinates (0.0005, 0.05, 0.05) of a special "
       "position of its group: it is placed there, at 0.5 0.1 0.2",
       0.5f, 0.25f},
      // Beyond 0.001: where the file puts it, a hair off its image (said
      // for a CIF) or not.
      {ed::Structure_Format::cif, "0.4985", "The atom O1 lies 0.015 angstrom from its own image under ", 0.4985f, 0.5f},
      {ed::Structure_Format::shelx, "0.4985", "", 0.4985f, 0.5f},
      {ed::Structure_Format::qzf, "0.4985", "", 0.4985f, 0.5f},
      {ed::Structure_Format::cif, "0.5", "", 0.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const std::size_t before = drv::prompts().size();
    if (!c.said.empty()) drv::answer_button("Warning Message", 1);
    ed::Editor.Pcr_File_Stem = "m";
    for (const char* old : {"m.cif", "m.ins", "m.qzf"}) std::filesystem::remove(dir / old);
    bool imported = false;
    if (c.format == ed::Structure_Format::cif) {
      tool_tests::write_file(dir / "m.cif", cif(c.x));
      imported = ed::Import_Cif_File();
    } else if (c.format == ed::Structure_Format::shelx) {
      tool_tests::write_file(dir / "m.ins", shelx(c.x));
      imported = ed::Import_Shelx_File();
    } else {
      tool_tests::write_file(dir / "m.qzf", qzf(c.x));
      imported = ed::Import_Qzf_File((dir / "m.qzf").string());
    }
    ASSERT_TRUE(imported);
    EXPECT_FLOAT_EQ(atom_in_model(1).x, c.x_in_model);
    EXPECT_FLOAT_EQ(atom_in_model(1).occ, c.occ);
    if (c.said.empty()) {
      EXPECT_EQ(drv::prompts().size(), before);
      continue;
    }
    ASSERT_EQ(drv::prompts().size(), before + 1);
    const std::string& message = drv::prompts().back().message;
    EXPECT_EQ(message.rfind(c.said, 0), 0u) << message;
    if (c.said == placed) {
      EXPECT_EQ(message, placed);
    }
  }
}

// A CIF whose operators no symbol of the tables names (an origin shifted,
// a setting of its own; `_symmetry_space_group_name_H-M ?`), one row per
// setting, each CIF written by cctbx with its operator loop: the import
// writes the group's operators as the phase's symmetry lines, and the engine
// reads the saved control file back to the group cctbx has, every operator
// of it, with the site multiplicities cctbx gives.
TEST_F(EditorImports, ACifOfASettingNoSymbolNamesBringsItsOperators) {
  const std::string script =
      "import sys\n"
      "from cctbx import sgtbx, crystal\n"
      "symbol, out = sys.argv[1], sys.argv[2]\n"
      "cells = {'P': (5.1, 6.2, 7.3, 90, 90, 90), 'H': (4.913, 4.913, 5.405, 90, 90, 120),\n"
      "         'C': (9.0, 5.5, 7.0, 90, 104.0, 90)}\n"
      "g = sgtbx.space_group_info(symbol)\n"
      "cell = cells['H' if g.group().crystal_system() == 'Trigonal' else symbol[0]]\n"
      "xs = crystal.symmetry(cell, space_group_info=g).special_position_settings()\n"
      "sites = [('A1', 'Si', (0.1, 0.2, 0.3)), ('A2', 'O', (0.0, 0.0, 0.0)), ('A3', 'O', (0.4, 0.45, 0.05))]\n"
      "f = open(out, 'w')\n"
      "f.write('data_setting\\n')\n"
      "for k, v in zip(['a', 'b', 'c'], cell[:3]): f.write('_cell_length_%s %s\\n' % (k, v))\n"
      "for k, v in zip(['alpha', 'beta', 'gamma'], cell[3:]): f.write('_cell_angle_%s %s\\n' % (k, v))\n"
      "f.write('_symmetry_space_group_name_H-M ?\\nloop_\\n_symmetry_equiv_pos_as_xyz\\n')\n"
      "for op in g.group(): f.write(\"'%s'\\n\" % op.as_xyz())\n"
      "f.write('loop_\\n_atom_site_label\\n_atom_site_type_symbol\\n_atom_site_fract_x\\n_atom_site_fract_y\\n'\n"
      "        '_atom_site_fract_z\\n_atom_site_U_iso_or_equiv\\n')\n"
      "for label, t, x in sites: f.write('%s %s %s %s %s 0.01\\n' % ((label, t) + x))\n"
      "f.close()\n"
      "print('order', g.group().order_z())\n"
      "for label, t, x in sites: print('mult', label, xs.site_symmetry(x).multiplicity())\n"
      "if len(sys.argv) > 3:\n"
      "    from cctbx import xray, miller\n"
      "    from cctbx.array_family import flex\n"
      "    sc = flex.xray_scatterer()\n"
      "    for label, t, x in sites: sc.append(xray.scatterer(label=label, site=x, u=0.01, scattering_type=t))\n"
      "    st = xray.structure(special_position_settings=xs, scatterers=sc)\n"
      "    st.scattering_type_registry(table='neutron')\n"
      "    for line in open(sys.argv[3]).readlines()[3:]:\n"
      "        w = line.split()\n"
      "        h = tuple(int(v) for v in w[:3])\n"
      "        ms = miller.set(xs, flex.miller_index([h]), anomalous_flag=False)\n"
      "        f = ms.structure_factors_from_scatterers(st, algorithm='direct').f_calc().data()[0]\n"
      "        print('f2', ' '.join(w[:3]), ms.multiplicities().data()[0], abs(f) ** 2, w[3], w[5])\n";
  tool_tests::write_file(dir / "setting.py", script);
  for (const std::string symbol : {"P 21 21 21 (a,b,c-1/4)", "P 31 2 1 (a,b,c-1/6)", "C 1 2/c 1 (x+1/4,y,z)"}) {
    SCOPED_TRACE(symbol);
    const tool_tests::Program_Run outside = tool_tests::run_program(
        TLVR_OUTSIDE_PYTHON, {(dir / "setting.py").string(), symbol, (dir / "s.cif").string()}, "", dir.path);
    ASSERT_EQ(outside.status, 0) << outside.output;
    std::istringstream said(outside.output);
    std::string word, label;
    int order = 0;
    std::map<std::string, int> multiplicity;
    while (said >> word) {
      if (word == "order") said >> order;
      if (word == "mult") said >> label >> multiplicity[label];
    }
    ASSERT_GT(order, 0);
    drv::answer_file("Pradex Editor Files", (dir / "s.cif").string());
    ASSERT_TRUE(ed::Import_Cif_Menu());
    const en::Phase_Symmetry_Type& written = tlvr::at1(en::Phase_Symmetry, 1);
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Isy, -1);
    EXPECT_EQ(written.Nsym * (symbol[0] == 'C' ? 2 : 1), order) << "the operators of one lattice point";
    EXPECT_EQ(written.Cen, 1) << "the inversion's operators are listed";
    ed::Editor.Model_Present = true;
    drv::answer_file("Pradex Files (PCR)", (dir / "s.pcr").string());
    ed::Save_Pcr();
    ASSERT_TRUE(fs::exists(dir / "s.pcr"));
    tool_tests::write_file(dir / ".int", "");
    std::string failure;
    ASSERT_FALSE(rendering_of((dir / "s").string(), &failure).empty()) << failure;
    // The group the engine built from the saved lines is cctbx's.
    const cs::Group_Symmetry_Type& read = tlvr::at1(en::Phase_Space_Group, 1);
    EXPECT_EQ(read.Multiplicity, order);
    std::ifstream cif(dir / "s.cif");
    int operators = 0;
    for (std::string line; std::getline(cif, line);) {
      if (line.size() < 3 || line.front() != '\'') continue;
      tlvr::math_3d::Mat3<int> r{};
      tlvr::math_3d::Vec3<float> t{};
      cs::read_xsym(line.substr(1, line.size() - 2), 1, r, t);
      bool found = false;
      for (int k = 1; k <= std::min<int>(read.Multiplicity, static_cast<int>(read.SymOp.size())) && !found; ++k) {
        const cs::Seitz_Operator_Type& op = tlvr::at1(read.SymOp, k);
        bool same = op.Rotation == r;
        for (std::size_t c = 0; c < 3 && same; ++c) {
          const float d = op.Translation[c] - t[c];
          same = std::fabs(d - std::round(d)) < 1e-4f;
        }
        found = same;
      }
      EXPECT_TRUE(found) << line;
      ++operators;
    }
    EXPECT_EQ(operators, order);
    for (int i = 1; i <= tlvr::at1(en::Phase_Flags, 1).Nat; ++i) {
      const Atom_Seen a = atom_in_model(i);
      EXPECT_EQ(cs::get_multip_pos({a.x, a.y, a.z}, read), multiplicity[a.label]) << a.label;
      EXPECT_NEAR(a.occ, static_cast<float>(multiplicity[a.label]) / static_cast<float>(order), 1e-6f) << a.label;
    }
    // The engine runs the file (as a neutron calculation, Job 3): every
    // reflection it lists has cctbx's multiplicity and |F|^2 within 0.5 %.
    std::string pcr = tool_tests::file_text(dir / "s.pcr");
    const std::size_t job = pcr.find("!Job Npr");
    ASSERT_NE(job, std::string::npos);
    pcr.replace(pcr.find('\n', job) + 1, 4, "   3");
    tool_tests::write_file(dir / "s.pcr", pcr);
    fs::remove(dir / "s1.hkl");
    const tool_tests::Program_Run engine = tool_tests::run_program(PX2K_PROGRAM, {"s"}, "", dir.path);
    ASSERT_EQ(engine.status, 0) << engine.output;
    ASSERT_TRUE(fs::exists(dir / "s1.hkl"));
    const tool_tests::Program_Run truth = tool_tests::run_program(
        TLVR_OUTSIDE_PYTHON,
        {(dir / "setting.py").string(), symbol, (dir / "s.cif").string(), (dir / "s1.hkl").string()}, "", dir.path);
    ASSERT_EQ(truth.status, 0) << truth.output;
    std::istringstream rows(truth.output);
    int compared = 0;
    while (rows >> word) {
      if (word != "f2") continue;
      int h = 0, k = 0, l = 0, mult = 0, engine_mult = 0;
      double f2 = 0.0, engine_f2 = 0.0;
      rows >> h >> k >> l >> mult >> f2 >> engine_mult >> engine_f2;
      EXPECT_EQ(engine_mult, mult) << h << " " << k << " " << l;
      // The engine's lengths in 10^-12 cm, cctbx's in fm; its |F|^2 written
      // with three decimals.
      EXPECT_NEAR(100.0 * engine_f2, f2, 0.005 * f2 + 0.05) << h << " " << k << " " << l;
      ++compared;
    }
    EXPECT_GT(compared, 50);
  }
}

// The first Save after an import asks for the file on <stem>.pcr; the next
// one writes without asking.
TEST_F(EditorImports, TheFirstSaveAfterAnImportAsksForTheFile) {
  tool_tests::write_file(dir / "m.ins", shelx_text);
  tool_tests::write_file(dir / "m.pcr", "an older control file\n");
  drv::answer_file("Pradex Editor Files", (dir / "m.ins").string());
  drv::answer("Pradex Files (PCR)", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(2); });  // cancelled
  drv::user_step([] { drv::select_menu(ed::cmd_shelx_import); });
  drv::user_step([] { drv::push_button(213, 1); });  // the template's OK takes the import
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  drv::user_step([&] {
    EXPECT_EQ(read("m.pcr"), "an older control file\n") << "a cancelled chooser writes nothing";
    drv::answer_file("Pradex Files (PCR)", (dir / "m.pcr").string());
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step([&] {
    EXPECT_NE(read("m.pcr"), "an older control file\n");
    fs::remove(dir / "m.pcr");
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step([&] {
    EXPECT_TRUE(fs::exists(dir / "m.pcr")) << "the second Save writes at once";
    drv::answer_file("Pradex Editor Files", (dir / "m.ins").string());
    drv::select_menu(ed::cmd_shelx_import);  // a new import, not saved
  });
  drv::user_step([] { drv::push_button(213, 1); });
  drv::answer_button("Save", 2);  // Exit asks before the import is lost: No
  drv::user_step([&] { drv::select_menu(ed::cmd_exit); });
  run_program({});
  std::vector<const drv::Prompt_Info*> save_choosers;
  for (const auto& p : drv::prompts())
    if (p.title == "Pradex Files (PCR)") save_choosers.push_back(&p);
  ASSERT_EQ(save_choosers.size(), 2u);
  EXPECT_EQ(drv::prompts().back().message, "Do you want to save the changes ?");
  EXPECT_EQ(save_choosers[0]->start_name, (dir / "m").string() + ".pcr");
  EXPECT_EQ(save_choosers[0]->kind, drv::PromptFileSave);
  EXPECT_NE(save_choosers[0]->flags & gk::PromptOn, 0) << "the kit asks before replacing";
}

}  // namespace

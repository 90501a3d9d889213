// QZF files in the viewer: their CELL, group and ATOM lines read as the
// library's QZF reader reads them, line by line against a table of lines;
// a QZF scene saved under its name reads back the same; and a refused QZF
// file opened over a shown scene keeps that scene and says why.
#include "structure_files_test_lines.h"
#include "tlvr_fixed_text.h"
#include "tlvr_structure_files.h"
#include "tlvr_viewer_writer.h"
#include "viewer_scene_compare.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace sf = tlvr::structure_files;

using ViewerQzfFiles = Viewer_Test;

// The library's reading of the file: its atoms and cell, or its refusal.
struct Library_Reading {
  bool refused = false;
  std::string message;
  sf::Cell_Type cell;
  sf::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
};

Library_Reading library_reading(const std::string& text) {
  const std::vector<std::string> lines = structure_files_test::split_lines(text);
  Library_Reading r;
  sf::init_err_structure_files();
  sf::read_structure_qzf(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms);
  r.refused = sf::structure_error;
  r.message = std::string(tlvr::text::stripped(sf::structure_error_message));
  sf::init_err_structure_files();
  return r;
}

// Every line both readers read: fractions, exponents, lines cut short or
// with values too many, numbers that are none, long labels, standard
// deviations, a third typed to four decimals on a special position, and
// symbols that make no group. The
// viewer refuses what the library refuses, at the same line and in its
// words, and takes the values the library takes.
TEST_F(ViewerQzfFiles, CellAndAtomLinesReadAsTheLibraryReadsThem) {
  const std::string hexagonal = "CELL 3.25 3.25 5.21 90 90 120\nSPGR P 63 m c\n";
  const std::string cubic_atom = "SPGR P 1\nATOM O1 O 0.1 0.2 0.3\n";
  struct Case {
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {hexagonal + "ATOM Zn1 Zn 1/3 2/3 0.25 0.5 1.0\n", true},
      {hexagonal + "ATOM Zn1 Zn 0.3333 0.6667 0.25\n", false},
      {"CELL 3.25 3.25 5.21 90 90 120\nATOM Zn1 Zn 0.3333 0.6667 0.25\nSPGR P 63 m c\n", false},
      {hexagonal + "ATOM Zn1 Zn 0.33333 0.66667 3e-1\n", false},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2 0.3 3e1\n", false},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2\n", true},
      {hexagonal + "ATOM Zn1 Zn\n", true},
      {hexagonal + "ATOM Zn1\n", true},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2 3..5\n", true},
      {hexagonal + "ATOM Zn1 Zn 0,1 0.2 0.3\n", true},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2 0.3 1.0 x\n", true},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2 1e999\n", true},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2 0.3 0.5 1.0 0 0 7 8 9\n", false},
      {hexagonal + "ATOM Zn1 Zn 0.1 0.2 0.3 # a note\n", false},
      {hexagonal + "ATOM Zn1 Zn 0.1234(5) 0.25(1) .5\n", false},
      {hexagonal + "ATOM VeryLongLabel_123 Zn 0.1 0.2 0.3\n", false},
      {hexagonal + "ATOM \"Zn 1\" Zn 0.1 0.2 0.3\n", false},
      {hexagonal + "ATOM \"Zn 1 Zn 0.1 0.2 0.3\n", true},
      {"CELL 3e1 3e1 3e1 90 90 90\n" + cubic_atom, false},
      {"CELL 5.431(2) 5.431 5.431 90 90 90\n" + cubic_atom, false},
      {"CELL 5 5 5 90 90\n" + cubic_atom, true},
      {"CELL 5 5 5 90 90 90 90\n" + cubic_atom, true},
      {"CELL 5 5 x 90 90 90\n" + cubic_atom, true},
      {"CELL 5 5 5/2 90 90 90\n" + cubic_atom, true},
      {"CELL 5 5 5 90 90 190\n" + cubic_atom, true},
      {"CELL 5 5 1e999 90 90 90\n" + cubic_atom, true},
      {"CELL 4 4 4 90 90 90\nSPGR P 99 q\nATOM O1 O 0.1 0.2 0.3\n", true},
      {"CELL 4 4 4 90 90 90\nSPGR Q m -3 m\nATOM O1 O 0.1 0.2 0.3\n", true},
      {"CELL 4 4 4 90 90 90\nSPGR 221\nATOM O1 O 0.49999 0 0\n", false},
      {"CELL 4 4 4 90 90 90\nSPACEG F m -3 m\nATOM O1 O 0.25 0.25 0.2501\n", false},
      // Placed on a special position only within what the digits allow,
      // before and after the group line: 0.532 stays where 0.531 would lie
      // on the mirror line x,2x-1,z; 0.531 0.063 is placed half a unit over.
      {"CELL 5 5 6 90 90 120\nSPGR P -3 m 1\nATOM O3 O 0.532 0.062 0.151\n", false},
      {"CELL 5 5 6 90 90 120\nATOM O3 O 0.532 0.062 0.151\nSPGR P -3 m 1\n", false},
      {"CELL 5 5 6 90 90 120\nSPGR P -3 m 1\nATOM O3 O 0.531 0.063 0.151\n", false},
      {"CELL 5 5 6 90 90 120\nATOM O3 O 0.531 0.063 0.151\nSPGR P -3 m 1\n", false},
      {"CELL 5 5 6 90 90 120\nSPGR P -3 m 1\nATOM O3 O 0.5320(15) 0.062 0.151\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Library_Reading library = library_reading(c.text);
    ASSERT_EQ(library.refused, c.refused) << library.message;
    vw::Reset_Viewer_State();
    const vw::Scene_Read_Result viewer = vw::Read_Scene_File(scene_file(c.text, "structure.qzf"));
    ASSERT_EQ(viewer.refused, c.refused) << viewer.damage;
    if (c.refused) {
      // The library names the line of an atom after its words, that of a
      // cell within them.
      const std::string at_line = "line " + std::to_string(viewer.error_line);
      EXPECT_NE(library.message.find(at_line), std::string::npos) << library.message;
      std::string words = library.message;
      if (words.ends_with(" (" + at_line + ")")) words.resize(words.size() - at_line.size() - 3);
      EXPECT_EQ(viewer.damage.rfind(words, 0), 0u) << viewer.damage << " | " << library.message;
      EXPECT_EQ(vw::Scene_Read_Message("structure.qzf", viewer)
                    .find(" The scene file structure.qzf is damaged at line " + std::to_string(viewer.error_line) +
                          ": " + words),
                0u);
      continue;
    }
    const vw::Scene_Model& s = vw::scene();
    ASSERT_TRUE(s.cell.has_value());
    EXPECT_EQ(s.cell->a, library.cell.Lengths[0]);
    EXPECT_EQ(s.cell->c, library.cell.Lengths[2]);
    EXPECT_EQ(s.cell->gamma, library.cell.Angles[2]);
    ASSERT_EQ(static_cast<int>(s.atoms.size()), library.atoms.natoms);
    for (std::size_t k = 0; k < s.atoms.size(); ++k) {
      const sf::Structure_Atom_Type& a = library.atoms.atom[k];
      EXPECT_EQ(trimmed(s.atoms[k].label), a.label.substr(0, 10));
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.atoms[k].position[i], a.x[i]) << "coordinate " << i;
    }
    ASSERT_TRUE(s.group.has_value());
    EXPECT_EQ(s.group->Multiplicity, library.group.Multiplicity);
  }
}

// The values taken, for the cases where that is the point: a third typed
// to four decimals is the library's 1/3 on the 2b site, an exponent is read
// whole, a long label shows its first ten characters.
TEST_F(ViewerQzfFiles, ValuesAsTheLibraryPlacesThem) {
  ASSERT_FALSE(vw::Read_Scene_File(scene_file("CELL 3.25 3.25 5.21 90 90 120\nSPGR P 63 m c\n"
                                              "ATOM Zn1 Zn 0.3333 0.6667 0.25\nATOM VeryLongLabel_123 O 0.1 0.2 3e-1\n",
                                              "zinc.qzf"))
                   .refused);
  ASSERT_EQ(vw::scene().atoms.size(), 2u);
  EXPECT_FLOAT_EQ(vw::scene().atoms[0].position[0], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(vw::scene().atoms[0].position[1], 2.0f / 3.0f);
  EXPECT_EQ(trimmed(vw::scene().atoms[1].label), "VeryLongLa");
  EXPECT_EQ(vw::scene().atoms[1].position[2], 0.3f);
  // The same lines in a scene file keep the scene file's own reading: the
  // position as typed.
  vw::Reset_Viewer_State();
  ASSERT_FALSE(read("CELL 3.25 3.25 5.21 90 90 120\nSPGR P 63 m c\nATOM Zn1 Zn 0.3333 0.6667 0.25\n").refused);
  EXPECT_EQ(vw::scene().atoms[0].position[0], 0.3333f);
}

// The scene file's options on the QZF lines stay the viewer's: colour,
// radius and hiding on an atom line, colour and frames on the cell line.
TEST_F(ViewerQzfFiles, OptionsOfTheSceneFileOnQzfLines) {
  const vw::Scene_Read_Result r = vw::Read_Scene_File(
      scene_file("Cell 4 4 4 90 90 90 COLOR 1 0 0 1 MULTIPLE\nSpgr P 1\n"
                 "Atom Fe1 Fe 0.1 0.2 0.3 COLOR 0 0 1 1 RADIUS 0.5 NODISPLAY\n",
                 "options.QZF"));
  ASSERT_FALSE(r.refused) << r.damage;
  ASSERT_TRUE(vw::scene().cell.has_value());
  EXPECT_TRUE(vw::scene().cell->multiple);
  ASSERT_EQ(vw::scene().atoms.size(), 1u);
  const vw::Scene_Atom& a = vw::scene().atoms[0];
  EXPECT_TRUE(near3(a.position, {0.1f, 0.2f, 0.3f}, 1e-6f));
  EXPECT_EQ(a.radius, 0.5f);
  EXPECT_TRUE(a.hidden);
  EXPECT_EQ(a.colour[2], 1.0f);
}

// A QZF scene saved under a QZF name reads back to the same scene, field by
// field, its atoms on their special positions included.
TEST_F(ViewerQzfFiles, AQzfSceneSavedReadsBackTheSame) {
  const std::string file = scene_file("Cell 3.25 3.25 5.21 90 90 120\nSpgr P 63 m c\n"
                                      "Atom Zn1 Zn 0.3333 0.6667 0.0\nAtom O1 O 0.33333 0.66667 0.3825 0.5 1.0\n"
                                      "BOND Zn1 O1 1.5 2.1\n",
                                      "zno.qzf");
  ASSERT_FALSE(vw::Read_Scene_File(file).refused);
  const Scene_Snapshot first = Take_Scene_Snapshot(vw::Identity_Quaternion);
  const std::string saved = scene_file("", "saved.qzf");
  ASSERT_TRUE(vw::Write_Scene_File(saved, vw::Identity_Quaternion)) << vw::scene().save_status;
  vw::Reset_Viewer_State();
  const vw::Scene_Read_Result back = vw::Read_Scene_File(saved);
  ASSERT_FALSE(back.refused) << back.damage;
  EXPECT_EQ(Scene_Difference(first, Take_Scene_Snapshot(vw::Identity_Quaternion)), "")
      << tool_tests::file_text(saved);
  EXPECT_EQ(vw::scene().atoms[0].position[0], 1.0f / 3.0f);
}

// A QZF file the library refuses, opened over a shown scene through the
// program's Open command: one error box names the file, the line and the
// value; the scene shown and the file it is saved under stay.
TEST_F(ViewerQzfFiles, ARefusedQzfFileKeepsTheSceneShownAndSaysWhy) {
  const std::string good = scene_file("CELL 4 4 4 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\n", "good.pxt");
  const std::string text = "CELL 3.25 3.25 5.21 90 90 120\nSPGR P 63 m c\nATOM Zn1 Zn 1/3 2/3 0.25 0.5 1.0\n";
  const std::string refused = scene_file(text, "zinc.qzf");
  drv::answer_button("Error Message", 1);
  drv::user_step([&] {
    drv::answer_file("Open PxStudio files", refused);
    drv::select_menu(40003);
  });
  std::size_t atoms = 0;
  float a = 0.0f;
  std::string shown_file;
  drv::user_step([&] {
    atoms = vw::scene().atoms.size();
    a = vw::scene().cell ? vw::scene().cell->a : 0.0f;
    shown_file = drv::field_text(vw::View_Panel, vw::File_Field);
  });
  drv::user_step([] { drv::select_menu(vw::Exit_Command); });
  run_program({good});
  std::vector<std::string> boxes;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox) boxes.push_back(p.message);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       " The scene file " + refused +
                       " is damaged at line 3: Error reading parameters of atom:Zn1: the x value '1/3' is not a number"
                       " (ATOM Zn1 Zn 1/3 2/3 0.25 0.5 1.0); the scene is left as it was"});
  EXPECT_EQ(atoms, 1u);
  EXPECT_EQ(a, 4.0f);
  EXPECT_EQ(shown_file, good);
  EXPECT_EQ(tool_tests::file_text(refused), text);
}

}  // namespace

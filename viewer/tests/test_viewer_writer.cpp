// The scene-file writer: the exact lines of every kind of object, the
// round trip write -> read -> write of scenes with every block, labels that
// fill their field, a file of nothing but comments, saves that are refused
// or fail; and the listing of the magnetic moments, line for line.
#include <unistd.h>  // geteuid

#include <filesystem>
#include <sstream>

#include "tool_tests.h"

#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_writer.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;

using ViewerWriter = Viewer_Test;

// Builds scenes in the viewer's global model, either through the Add and Set calls or by reading
// scene text, and checks what the writer and the moment listing make of them. Compose_Scene_File
// gives the lines in memory, so most layouts are checked without a file, while the round trips and
// the save failures go through Write_Scene_File. Scene, structure and save status are shared state
// that every read or Add call changes, so each test first sets up its model and only then composes
// or lists. Expected lines are compared with their trailing blanks, which is what the helper for
// runs of blanks serves.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

using tool_tests::lines_of;

// A magnetic atom of one component along a, in P with the identity.
vw::Magnetic_Atom_Input iron_moment(bool envelope, bool edge) {
  // The result differs between calls only in its envelope and edge flags; a caller changes label
  // or group on the copy it gets back.
  vw::Magnetic_Atom_Input in;
  in.label = "Fe1";
  in.element = "Fe";
  in.position = {0.5f, 0.5f, 0.5f};
  vw::Moment_Component_Input c;
  // Both indices count from 1 and refer to what primitive_magnetic_structure sets up: its single
  // k-vector and its single set. They come out as the "1  1" after SKP.
  c.k = 1;
  c.msym = 1;
  // Real parts come first in the SKP line, then imaginary parts, then the phase. A real 3 along a
  // therefore gives 3.000 followed by six zeros.
  c.s = {std::complex<float>(3.0f, 0.0f), {0.0f, 0.0f}, {0.0f, 0.0f}};
  c.colour = {0.0f, 0.0f, 1.0f, 1.0f};
  in.components.push_back(c);
  in.group = true;
  in.envelope = envelope;
  // The colour is set even when envelope is false, so the Fe2 line also shows that a colour alone
  // writes neither ENVELOP nor ENVELOPCOL.
  in.envelope_colour = vw::Colour{0.0f, 0.0f, 1.0f, 0.5f};
  // Edge colour and width are left as they are by default; the 0.00 0.00 0.00 1.00 and RADIUS 2.00
  // of the expected Fe1 line come from there.
  in.edge = edge;
  return in;
}

// Gives the magnetic block its lattice, one k-vector, one operator and one set. The counts nk,
// nsym and nset are passed beside the lists and have to agree with their lengths.
void primitive_magnetic_structure() {
  vw::Magnetic_Structure_Input m;
  m.lattice = "P";
  m.k_vectors = {{0.0f, 0.0f, 0.5f}};
  m.symm_texts = {"x,y,z"};
  m.msym_texts = {{"u,v,w,0.0"}};
  m.nk = 1;
  m.nsym = 1;
  m.nset = 1;
  vw::Set_Magnetic_Structure(m);
}

// Covers each optional part both given and left out. A flag that is off leaves blanks of its own
// width: 9 for " MULTIPLE" and 10 for " NODISPLAY" on the CELL line, 6 for " GROUP" on the Fe2
// line. Operator texts are padded to 80 characters, so "x,y,z" is followed by 75 blanks and
// "u,v,w,0.0" by 71.
TEST_F(ViewerWriter, EveryKindOfLineHasItsExactLayout) {
  vw::Set_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f});
  vw::Default_Box();
  vw::Default_Space_Group();
  // No colour is passed here, so the line has no COLOR part; O1 below passes one and gets it
  // before RADIUS.
  vw::Add_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 0.75f, false);
  vw::Add_Atom("O1", "O", {0.25f, 0.25f, 0.25f}, 0.5f, 0.5f, true, vw::Colour{1.0f, 0.0f, 0.0f, 1.0f});
  vw::Add_Bond("Fe1", "O1", 0.0f, 2.5f, 1.0f, false, vw::Colour{0.0f, 1.0f, 0.0f, 1.0f});
  // A CONN names elements where the BOND above names atom labels, and its numbers stand in
  // narrower fields: "RADIUS 1.000" against "RADIUS  1.000".
  vw::Add_Conn("Fe", "O", 0.0f, 2.2f, 1.0f, true);
  primitive_magnetic_structure();
  vw::Add_Magnetic_Atom(iron_moment(true, true));
  vw::Magnetic_Atom_Input plain = iron_moment(false, true);  // an edge without envelope is not written
  plain.label = "Fe2";
  plain.group = false;
  vw::Add_Magnetic_Atom(plain);

  const auto lines = vw::Compose_Scene_File(vw::Identity_Quaternion).lines;
  const std::vector<std::string> expected = {
      "BKG  0.900  0.900  0.900  1.000",
      "CELL     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000 COLOR  0.500  0.500  0.500  1.000" +
          blanks(9) + blanks(10),
      "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150",
      "ROTAX     0.000  0.00000  0.00000  0.00000",
      "SPACEG P 1" + blanks(17),
      "ATOM Fe1       Fe  0.10000  0.20000  0.30000 RADIUS 0.750" + blanks(10),
      "ATOM O1        O   0.25000  0.25000  0.25000 COLOR 1.000 0.000 0.000 1.000 RADIUS 0.500 NODISPLAY",
      "BOND Fe1       O1          0.000  2.500 RADIUS  1.000 COLOR 0.000 1.000 0.000 1.000" + blanks(10),
      "CONN Fe        O          0.000 2.200 RADIUS 1.000 NODISPLAY",
      "{",
      "LATTICE P",
      "K   0.0000  0.0000  0.5000",
      "SYMM " + std::string("x,y,z") + blanks(75),
      "MSYM " + std::string("u,v,w,0.0") + blanks(71),
      "MATOM Fe1       Fe  0.50000  0.50000  0.50000 SCALE  1.00 GROUP ENVELOP ENVELOPCOL  0.00 0.00 1.00 0.50"
      " EDGE EDGECOL  0.00 0.00 0.00 1.00 RADIUS  2.00" + blanks(10),
      "SKP   1  1    3.000    0.000    0.000    0.000    0.000    0.000    0.000 COLOR  0.000 0.000 1.000 1.000",
      "MATOM Fe2       Fe  0.50000  0.50000  0.50000 SCALE  1.00" + blanks(6) + blanks(10),
      "SKP   1  1    3.000    0.000    0.000    0.000    0.000    0.000    0.000 COLOR  0.000 0.000 1.000 1.000",
      "}",
  };
  // A wrong count has to stop the test here, because the loop indexes both lists with the same i.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// The index of each line follows from the order of the file: background, cell, box and view take 0
// to 3, the four operators 4 to 7, the three atoms 8 to 10. The bond, the two braces and the
// polyhedron follow.
TEST_F(ViewerWriter, ViewsGroupsPolyhedraAndFieldsTooNarrowForTheirNumbers) {
  // A view of 90 degrees about z, the operators of a group the tables do not
  // name, a polyhedron, and a coordinate too wide for F9.5.
  read("CELL 4 4 4 90 90 90\nGENR x+1/2,y+1/2,z\nGENR -x,y+1/2,-z+1/4\n"
       "ATOM Ti1 Ti 0 0 0\nATOM O1 O 0.5 0 0\nBOND Ti1 O1 0 2.1\nPOLY Ti1 COLOR 0 0 1 0.5 NODISPLAY\n");
  // The name decides how the group is written: a named group gives one SPACEG line, this one a
  // GENR line for each operator.
  ASSERT_EQ(vw::scene().group->HM_Symbol, "Unknown") << "the library's name of a group built from generators";
  // With three decimals the radius 1000 would need eight characters in a field of five, so it is
  // written as " 1000".
  vw::Add_Atom("Big", "C", {0.0f, 0.0f, 0.0f}, 0.5f, 1000.0f, false);
  const auto lines = vw::Compose_Scene_File(vw::Quaternion_From_Axis_Angle(90.0f, {0.0f, 0.0f, 1.0f})).lines;
  EXPECT_EQ(lines.at(3), "ROTAX    90.000  0.00000  0.00000  1.00000");
  // Two generators were read but four operators are written, the identity first and the centred
  // copies last, not in the order of the input.
  EXPECT_EQ(lines.at(4), "GENR x,y,z");
  EXPECT_EQ(lines.at(5), "GENR -x,y+1/2,-z+1/4");
  EXPECT_EQ(lines.at(6), "GENR x+1/2,y+1/2,z");
  // This is the second operator with the centring added: -x becomes -x+1/2, and y+1/2+1/2 is a
  // whole step, which leaves y.
  EXPECT_EQ(lines.at(7), "GENR -x+1/2,y,-z+1/4");
  EXPECT_EQ(lines.at(8).substr(0, 5), "ATOM ");
  EXPECT_EQ(lines.at(10), "ATOM Big       C   0.00000  0.00000  0.00000 RADIUS  1000" + blanks(10))
      << "a radius too wide for its field is written in the shortest form that reads back";
  // The polyhedra come after the magnetic block, so the closing brace is not the last line of the
  // file.
  EXPECT_EQ(lines.back(), "POLY Ti1        COLOR 0.000 0.000 1.000 0.500 NODISPLAY");
  EXPECT_EQ(lines.at(lines.size() - 3), "{");
  EXPECT_EQ(lines.at(lines.size() - 2), "}") << "the empty magnetic block";
}

// The cell of a file read before is not the next file's: a file of
// comments alone is written without one.
TEST_F(ViewerWriter, AFileOfNothingButCommentsHasNoCellOfTheFileBefore) {
  read("CELL 3 3 3 90 90 90\nATOM Fe1 Fe 0 0 0\n");
  read("! nothing\n# but comments\n");
  const auto lines = vw::Compose_Scene_File(vw::Identity_Quaternion).lines;
  // Box, view and space group fall back to their defaults. Comparing the whole list also proves
  // that the atom of the first file is gone, since no ATOM line may appear.
  const std::vector<std::string> expected = {
      "BKG  0.900  0.900  0.900  1.000",
      "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150",
      "ROTAX     0.000  0.00000  0.00000  0.00000",
      "SPACEG P 1" + blanks(17),
      "{",
      "}",
  };
  EXPECT_EQ(lines, expected);
}

// ---- Round trips

struct Round_Trip_Case {
  // Shown by SCOPED_TRACE, so that a failure inside the loop tells which scene it belongs to.
  const char* name;
  // Free-format input, such as "BKG 1 1 0.5 1" or a cell length with its uncertainty in brackets.
  // It differs from the writer's fixed columns, which is why the test compares two written files
  // and never this text with a written one.
  const char* text;
  const char* written;  // a piece of the written file
};

// The pieces to look for are chosen where reading adds or rearranges something: "EDGECOL 0 1 0"
// comes back with a fourth value of 1.00, and two generators become four GENR lines. A leading
// line break in a piece ties it to the start of a line. The magnetic case has two k-vectors and
// two MSYM texts per operator, so that SKP indices above 1 are used too.
const Round_Trip_Case round_trip_cases[] = {
    {"nuclear", "BKG 1 1 0.5 1\nCELL 5.4307(2) 5.4307 5.4307 90 90 90 MULTIPLE\nBOX -0.5 1.5 0 1 0 2\n"
                "SPACEG F d -3 m\nATOM Si1 Si 0.125 0.125 0.125 RADIUS 0.4\nATOM O1 O 0.3 0.1 0.2 NODISPLAY\n",
     "SPACEG F d -3 m"},
    {"bonds and polyhedra", "CELL 4.59 4.59 2.96 90 90 90 NODISPLAY\nSPACEG P 42/m n m\n"
                            "ATOM Ti1 Ti 0 0 0 COLOR 0.8 0.8 0.8 1\nATOM O1 O 0.305 0.305 0\n"
                            "BOND Ti1 O1 1.8 2.1 RADIUS 0.5\nCONN Ti O 1.8 2.1 COLOR 1 0 0 1 NODISPLAY\n"
                            "BOND Ti1 O1 3.5 3.6\nPOLY Ti1 COLOR 0.2 0.4 0.9 0.6\n",
     "\nPOLY Ti1        COLOR 0.200 0.400 0.900 0.600"},
    {"magnetic with envelopes",
     "CELL 5 5 5 90 90 120\nSPACEG P -1\nATOM Mn1 Mn 0.1 0.2 0.3\n{\nLATTICE C\nK 0 0 0.5\nK 0.5 0 0\n"
     "SYMM x,y,z\nMSYM u,v,w,0.0\nMSYM -u,-v,-w,0.5\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\nMSYM u,v,w,0.25\n"
     "MATOM Mn1 Mn 0.1 0.2 0.3 SCALE 1.5 GROUP ENVELOP ENVELOPCOL 1 0 0 0.5 EDGE EDGECOL 0 1 0 RADIUS 3\n"
     "SKP 1 1 2 0 0 0 2 0 0.25 COLOR 1 0 0 1\nSKP 2 2 0 1 0 0 0 1 0 COLOR 0 1 0 1\n"
     "MATOM Mn1 Mn 0.6 0.7 0.3 ENVELOP\nSKP 1 1 1 1 0 0 0 0 0.1\n"
     "MATOM Mn2 Mn 0.1 0.7 0.8\nSKP 1 2 0 0 1 0 0 0 0\n}\n",
     "EDGE EDGECOL  0.00 1.00 0.00 1.00 RADIUS  3.00"},
    {"unknown group with centring", "CELL 6 7 8 90 95 90\nGENR x+1/2,y+1/2,z\nGENR -x,y+1/2,-z+1/4\n"
                                    "ATOM Co1 Co 0.1 0.2 0.3\n",
     "\nGENR x,y,z\nGENR -x,y+1/2,-z+1/4\nGENR x+1/2,y+1/2,z\nGENR -x+1/2,y,-z+1/4\nATOM Co1"},
    {"empty magnetic block and no cell", "SPACEG I m -3 m\nATOM Fe1 Fe 0 0 0\n{\n}\n", "\n{\n}\n"},
};

// Equal files alone would not notice something lost in the first write, because the second would
// lack it as well. The counts, the group and the wanted piece of text are therefore checked
// besides the bytes.
TEST_F(ViewerWriter, WriteReadWriteGivesTheSameFileByteForByte) {
  for (const Round_Trip_Case& c : round_trip_cases) {
    SCOPED_TRACE(c.name);
    // All cases run within one test, so without this a scene would start from the state the case
    // before it left.
    vw::Reset_Viewer_State();
    vw::Quaternion view = vw::Identity_Quaternion;
    read(c.text, &view);
    // Replaces whatever view the reading gave. A turn about an axis off the cell axes makes the
    // ROTAX line carry an angle and more than one axis component.
    view = vw::Quaternion_From_Axis_Angle(30.0f, {1.0f, 1.0f, 0.0f});
    const std::string first = (dir / "first.pxt").string(), second = (dir / "second.pxt").string();
    ASSERT_TRUE(vw::Write_Scene_File(first, view));
    EXPECT_NE(tool_tests::file_text(first).find(c.written), std::string::npos) << tool_tests::file_text(first);
    // These values are copied now because the second reading replaces the global scene and
    // structure they come from.
    const std::size_t atoms = vw::scene().atoms.size(), bonds = vw::structure().bonds.size();
    const std::size_t magnetic = vw::structure().magnetic_atoms.size(), polyhedra = vw::structure().polyhedra.size();
    const auto group = vw::scene().group->SymopSymb;
    // A scene without magnetic atoms has no element 0 to ask, hence the test of the count first.
    const auto components = magnetic ? vw::structure().magnetic_atoms[0].components.size() : 0u;

    vw::Quaternion back = vw::Identity_Quaternion;
    ASSERT_TRUE(vw::Read_Scene_File(first, &back).opened);
    EXPECT_EQ(vw::scene().atoms.size(), atoms);
    EXPECT_EQ(vw::structure().bonds.size(), bonds);
    EXPECT_EQ(vw::structure().magnetic_atoms.size(), magnetic);
    EXPECT_EQ(vw::structure().polyhedra.size(), polyhedra);
    EXPECT_EQ(vw::scene().group->SymopSymb, group) << "the same group, its operators in the same order";
    if (magnetic) {
      EXPECT_EQ(vw::structure().magnetic_atoms[0].components.size(), components);
    }
    // The view is stored as an angle and an axis, so the quaternion is rebuilt by arithmetic and
    // compared with a tolerance.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], view[i], 1e-4f) << "the view comes back";
    ASSERT_TRUE(vw::Write_Scene_File(second, back));
    EXPECT_EQ(tool_tests::file_text(second), tool_tests::file_text(first));
  }
}

// Labels of ten characters fill the field completely. Without a blank after it, "Fe12345678" and
// the element "Fe" would run together and be read as one word.
TEST_F(ViewerWriter, LabelsThatFillTheirFieldReadBackWhole) {
  read("CELL 4 4 4 90 90 90\nATOM Fe12345678 Fe 0 0 0\nATOM O123456789 O 0.5 0 0\n"
       "BOND Fe12345678 O123456789 0 2.1\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0\n"
       "MATOM Fe12345678 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  // No space group is given, so the default SPACEG line stands at index 4, the atoms at 5 and 6
  // and the bond at 7.
  const auto lines = vw::Compose_Scene_File(vw::Identity_Quaternion).lines;
  EXPECT_EQ(lines.at(5).substr(0, 20), "ATOM Fe12345678 Fe  ") << "one blank after a full label";
  EXPECT_EQ(lines.at(7).substr(0, 32), "BOND Fe12345678 O123456789  0.00");
  const std::string file = (dir / "full.pxt").string();
  ASSERT_TRUE(vw::Write_Scene_File(file, vw::Identity_Quaternion));
  vw::Read_Scene_File(file);
  ASSERT_EQ(vw::scene().atoms.size(), 2u);
  EXPECT_EQ(vw::scene().atoms[0].label, "Fe12345678");
  EXPECT_EQ(vw::scene().atoms[0].element, "Fe");
  ASSERT_EQ(vw::structure().bonds.size(), 1u);
  EXPECT_EQ(vw::structure().bonds[0].name2, "O123456789");
  ASSERT_EQ(vw::structure().magnetic_atoms.size(), 1u);
  EXPECT_EQ(vw::structure().magnetic_atoms[0].label, "Fe12345678");
}

// The order matters: the refused saves come first and leave the flag raised, so that the good save
// at the end has something to lower.
TEST_F(ViewerWriter, AFailedSaveRaisesTheFlagAndAGoodOneLowersIt) {
  drv::answer_button("Error Message", 1, true);
  read("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\n");
  const std::string nowhere = (dir / "no folder" / "x.pxt").string();
  // Three blanks are added to the name, yet the messages below end with the bare path: trailing
  // blanks are dropped before the file is opened.
  EXPECT_FALSE(vw::Write_Scene_File(nowhere + "   ", vw::Identity_Quaternion));
  EXPECT_TRUE(vw::scene().save_error);
  // The status keeps only the first 80 characters of the message, whereas the prompt below shows
  // it whole.
  EXPECT_EQ(vw::scene().save_status, (" Error opening the file " + nowhere).substr(0, 80)) << "80 characters";
  ASSERT_GE(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message, " Error opening the file " + nowhere);
  EXPECT_FALSE(std::filesystem::exists(nowhere));

  // A folder without write access (root writes there all the same).
  if (::geteuid() != 0) {
    std::filesystem::create_directory(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string locked = (dir / "locked" / "x.pxt").string();
    // An EXPECT lets the test go on after a failure, so the folder gets its write permission back
    // below in either case.
    EXPECT_FALSE(vw::Write_Scene_File(locked, vw::Identity_Quaternion));
    EXPECT_EQ(drv::prompts().back().message, " Error opening the file " + locked);
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
  }

  // A folder is no file to write: refused, and left as it was.
  std::filesystem::create_directory(dir / "folder.pxt");
  EXPECT_FALSE(vw::Write_Scene_File((dir / "folder.pxt").string(), vw::Identity_Quaternion));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.pxt"));
  EXPECT_TRUE(vw::scene().save_error);

  // The file holds a black background that is never read into the scene. Finding 0.900 in its
  // first line after the save proves that the old content was replaced.
  const std::string kept = scene_file("BKG 0 0 0 1\n", "kept.pxt");

  ASSERT_TRUE(vw::Write_Scene_File(kept, vw::Identity_Quaternion));
  EXPECT_FALSE(vw::scene().save_error) << "a good save lowers the flag";
  EXPECT_EQ(vw::scene().save_status, "");
  EXPECT_EQ(lines_of(tool_tests::file_text(kept)).front(), "BKG  0.900  0.900  0.900  1.000");
  int leftovers = 0;
  // Counts names that begin with a dot, after the refused saves as well as the good one.
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) leftovers += e.path().filename().string()[0] == '.';
  EXPECT_EQ(leftovers, 0) << "no temporary file left behind";
}

// ---- The listing of the magnetic moments

TEST_F(ViewerWriter, ListingWithoutMagneticAtomsIsOneLine) {
  // A lattice and a k-vector alone do not bring out the heading; without a magnetic atom they are
  // not listed at all.
  read("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nLATTICE P\nK 0 0 0\n}\n");
  std::ostringstream out;
  vw::List_Magnetic_Moments(out);
  EXPECT_EQ(out.str(), "No moments found\n");
}

// Fe1 has two components, (3, 0, 0) and (0, 0, 4), listed singly and then summed under the rule;
// the last column is the length, sqrt(9 + 16) = 5. One cell further along c the phase is half a
// turn, so both components change sign and the length stays 5.
TEST_F(ViewerWriter, GoldenListingOfASmallMagneticScene) {
  // A moment (3, 0, 4) that turns over from one cell to the next along c
  // (k = 0 0 1/2) in a cubic cell of 4 A, in a box that holds the atom at
  // the origin twice, at z = 0 and z = 1.
  read("CELL 4 4 4 90 90 90\nBOX -0.1 0.6 -0.1 0.6 -0.1 1.6\nATOM Fe1 Fe 0 0 0\n{\nLATTICE P\nK 0 0 0.5\n"
       "SYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 3 0 0 0 0 0 0\nSKP 1 1 0 0 4 0 0 0 0\n}\n");
  // An atom without any component (the reader stores a magnetic atom with its SKP lines).
  vw::Magnetic_Atom_Input bare;
  bare.label = "Co1";
  bare.element = "Co";
  bare.position = {0.5f, 0.5f, 0.5f};
  // Added after the reading, which would otherwise replace it. Its images at z = 0.5 and 1.5 both
  // lie below the box limit of 1.6, so it gets two translations with zero sums and no component
  // lines.
  vw::Add_Magnetic_Atom(bare);
  // The rule spans the four sum columns of nine characters each, which start after 56 blanks.
  const std::string rule = blanks(56) + std::string(36, '-');
  const std::string header = "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot";
  const std::vector<std::string> expected = {
      " Magnetic lattice type : P",
      " ",
      " Magnetic k-vectors :",
      "   0.000   0.000   0.500",
      " ",
      " Symmetry operations :",
      "SYMM x,y,z" + blanks(75),
      "u,v,w,0.0" + blanks(71),
      " ",
      "Atom : Fe1       Fe",
      std::string(84, '-'),
      header,
      "    0.000    0.000    0.000",
      blanks(30) + "(   0,   0,   0)",
      blanks(46) + "    1    1    3.000    0.000    0.000",
      blanks(46) + "    1    1    0.000    0.000    4.000",
      rule,
      blanks(56) + "   3.0000   0.0000   4.0000   5.0000",
      blanks(30) + "(   0,   0,   1)",
      // The turn by exp(-i pi) leaves a rounding residue of either sign.
      blanks(46) + "    1    1   -3.000   -0.000   -0.000",
      blanks(46) + "    1    1   -0.000   -0.000   -4.000",
      rule,
      blanks(56) + "  -3.0000   0.0000  -4.0000   5.0000",
      "Atom : Co1       Co",
      std::string(84, '-'),
      header,
      "    0.500    0.500    0.500",
      blanks(30) + "(   0,   0,   0)",
      rule,
      blanks(56) + "   0.0000   0.0000   0.0000   0.0000",
      blanks(30) + "(   0,   0,   1)",
      rule,
      blanks(56) + "   0.0000   0.0000   0.0000   0.0000",
  };
  const auto lines = vw::Magnetic_Moment_Listing();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST_F(ViewerWriter, ListingLoopsAndTheirEdges) {
  // No lattice letter: the listing starts with the blank line. The default
  // box tries translations -1 to 2; a position at 0 sits in the box with 0
  // and 1 on each axis, one at 0.5 with 0 alone.
  read("CELL 4 4 4 90 90 90\n{\nLATTICE\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\nMATOM Co1 Co 0.5 0.5 0.5\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  // Sets the limits named above explicitly, so the count of images does not depend on what the
  // reading left.
  vw::Set_Box_Limits(-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f);
  auto lines = vw::Magnetic_Moment_Listing();
  EXPECT_EQ(lines.at(0), " ");
  std::vector<std::string> translations;
  // Translation lines are known by the bracket after 30 blanks. The length is tested first because
  // lines such as " " are too short to be indexed there.
  for (const auto& l : lines)
    if (l.size() > 30 && l[30] == '(') translations.push_back(l.substr(30));
  ASSERT_EQ(translations.size(), 9u) << "eight corners of Fe1 and the centre of Co1";
  EXPECT_EQ(translations.front(), "(   0,   0,   0)");
  // Entries 0 to 7 belong to Fe1, so this is the last of its eight corners; entry 8 is the single
  // image of Co1.
  EXPECT_EQ(translations[7], "(   1,   1,   1)");
  // A box that holds no image of a position: only the position line.
  vw::Set_Box_Limits(0.2f, 0.4f, 0.2f, 0.4f, 0.2f, 0.4f);
  lines = vw::Magnetic_Moment_Listing();
  EXPECT_EQ(lines.at(lines.size() - 1), "    0.500    0.500    0.500");
  // Each atom now takes four lines: name, dashes, column heading and position. The position of Fe1
  // is therefore four lines above that of Co1, which ends the listing.
  EXPECT_EQ(lines.at(lines.size() - 5), "    0.000    0.000    0.000");
}

}  // namespace

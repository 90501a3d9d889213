// The scene file saved reads back to the same scene, field by field: the
// project's scene files (the magnetic fixture and the files the engine
// writes) read, saved and read again; values too wide or negative for their
// fixed fields; magnetic blocks cut before their magnetic atoms; atom lines
// after bond and polyhedra lines; labels, names and operator texts holding
// keywords; scenes the file cannot hold, refused at the save naming
// the object; and files with no scene line, refused by name with the scene
// left as it was.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_viewer_quaternions.h"
#include "tlvr_viewer_writer.h"
#include "viewer_scene_compare.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace fs = std::filesystem;

class SceneRoundTrip : public Viewer_Test {
 protected:
  // Reads the file, saves the scene and reads the saved file: the second
  // scene must be the first, field by field, and a second save the first
  // save's text. Returns the saved text.
  std::string expect_round_trip(const std::string& file) {
    vw::Quaternion view = vw::Identity_Quaternion;
    const vw::Scene_Read_Result read = vw::Read_Scene_File(file, &view);
    EXPECT_FALSE(read.refused) << vw::Scene_Read_Message(file, read);
    const Scene_Snapshot first = Take_Scene_Snapshot(view);
    const std::string saved = (dir / "saved.pxt").string(), again = (dir / "again.pxt").string();
    EXPECT_TRUE(vw::Write_Scene_File(saved, view)) << vw::scene().save_status;
    const std::string text = tool_tests::file_text(saved);
    vw::Quaternion back = vw::Identity_Quaternion;
    const vw::Scene_Read_Result reread = vw::Read_Scene_File(saved, &back);
    EXPECT_FALSE(reread.refused || reread.read_error);
    EXPECT_EQ(Scene_Difference(first, Take_Scene_Snapshot(back)), "") << text;
    EXPECT_TRUE(vw::Write_Scene_File(again, back));
    EXPECT_EQ(tool_tests::file_text(again), text) << "a second save gives the same file";
    return text;
  }
};

TEST_F(SceneRoundTrip, TheProjectsSceneFilesReadBackFieldByField) {
  SCOPED_TRACE("the magnetic fixture");
  expect_round_trip((fs::path(VIEWER_TEST_DATA_DIR) / "iron_oxide_magnetic.pxt").string());

  // The scene files of runs of the engine: copper, an iron oxide, and a
  // P -1 phase of nuclear and magnetic atoms given by their operators.
  fs::copy_file(fs::path(VIEWER_TEST_DATA_DIR) / "copper_and_oxide.pcr", dir / "cuo.pcr");
  const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {"cuo"}, "", dir.path);
  ASSERT_EQ(run.status, 0) << run.output;
  fs::copy_file(fs::path(VIEWER_TEST_DATA_DIR) / "ferromagnet_p_minus_1.pcr", dir / "mn.pcr");
  const tool_tests::Program_Run magnetic = tool_tests::run_program(PX2K_PROGRAM, {"mn"}, "", dir.path);
  ASSERT_EQ(magnetic.status, 0) << magnetic.output;
  int files = 0;
  for (const char* name : {"cuo1.pxt", "cuo2.pxt", "mn1.pxt"}) {
    if (!fs::exists(dir / name)) continue;
    SCOPED_TRACE(name);
    ++files;
    expect_round_trip((dir / name).string());
  }
  EXPECT_EQ(files, 3) << run.output << magnetic.output;
}

// Values that the fixed fields cannot hold, or negative ones that would run
// into the field before them: each is written so that it reads back.
TEST_F(SceneRoundTrip, ValuesTooWideOrNegativeForTheirFieldsReadBack) {
  const std::string magnetic_head = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nLATTICE P\n";
  const std::string operators = "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  struct Case {
    const char* what;
    std::string text;
    std::string saved;  // a part of the saved file
  };
  const Case cases[] = {
      {"a cell length of 99999999", "CELL 4.3 4.3 99999999 90 90 90\n", "    4.3000     1e+08   90.0000"},
      {"a propagation vector of -99999", magnetic_head + "K 0.5 0.5 -99999\n" + operators +
                                             "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
       "K   0.5000  0.5000  -99999"},
      {"a negative colour", "ATOM Fe1 Fe 0 0 0 COLOR 0.620 0.310 -1.000 1.000\n", "COLOR 0.620 0.310    -1 1.000"},
      {"a radius of 1e38", "ATOM Fe1 Fe 0 0 0 RADIUS 1e38\n", "RADIUS 1e+38"},
      {"a colour of 1e38", "ATOM Fe1 Fe 0 0 0 COLOR 1e38 0 0 1\n", "COLOR 1e+38 0.000"},
      {"a negative connectivity distance", "ATOM Fe1 FE 0 0 0\nATOM O1 O 0.5 0 0\nCONN FE O 0.000 -1.000\n",
       "CONN FE        O          0.000    -1 RADIUS"},
      {"bond values", "ATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0 0\nBOND Fe1 O1 -10 99999 RADIUS 1e38 COLOR -1 -1 -1 -1\n",
       "BOND Fe1       O1        -10.000  99999 RADIUS  1e+38 COLOR    -1    -1    -1    -1"},
      {"a background beyond its fields", "BKG 1e38 -5 0.123456 1\n", "BKG  1e+38 -5.000 0.123456  1.000"},
      {"positions beyond the fields with the box fitted", "MOLECULE\nATOM C1 C -123.456 99999 0.333333\n",
       "ATOM C1        C  -123.456    99999 0.333333"},
      {"moments, phases and scales beyond the fields",
       magnetic_head + "K 0 0 0\n" + operators +
           "MATOM Mn1 Mn 0.25 0.5 0.75 SCALE 1e6 ENVELOP ENVELOPCOL -1 2 0.5 1\n"
           "SKP 1 1 -99999 12345.6 -1 0.5 -0.5 1e-7 123456789 COLOR -1 2 3 4\n}\n",
       "SKP   1  1   -99999  12345.6   -1.000    0.500   -0.500    1e-07 123456792 COLOR -1.000 2.000 3.000 4.000"},
      {"precision finer than the fields", "CELL 4.123456 5 6.000001 90 91.23456 90\nATOM Fe1 Fe 0.1234567 0 0\n",
       "4.123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    const std::string text = expect_round_trip(scene_file(c.text));
    EXPECT_NE(text.find(c.saved), std::string::npos) << text;
    EXPECT_EQ(text.find('*'), std::string::npos) << "no field of stars";
  }
}

// Positions outside the cell are reduced into it when read: the reduced
// value, saved, reads back to itself, bit for bit, for plain and magnetic
// atoms alike.
TEST_F(SceneRoundTrip, PositionsReducedIntoTheCellReadBackToThemselves) {
  const std::string magnetic_head = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nLATTICE P\nK 0 0 0.5\n"
                                    "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"x = -5.1", "CELL 4.3 4.3 4.3 90 90 90\nATOM O1 O -5.1 0.5 0.25\n"},
      {"x = -5.15 with y = 1.5", "CELL 4.3 4.3 4.3 90 90 90\nATOM O1 O -5.15 1.5 1\n"},
      {"a group's images", "CELL 4.3 4.3 4.3 90 90 90\nSPACEG F m -3 m\nATOM O1 O -0.15 -1e-17 7.3\n"},
      {"far outside", "CELL 4.3 4.3 4.3 90 90 90\nATOM O1 O 1000000.3 -1000000.3 -0.85\n"},
      {"a magnetic atom", magnetic_head + "MATOM Fe1 Fe -5.1 -0.15 2.85\nSKP 1 1 1 0 0 0 0 0 0\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    expect_round_trip(scene_file(c.text));
  }
}

// A magnetic block that ends before its MATOM line (the file cut there, or
// closed at once) keeps its lattice, vectors and operators, and the saved
// file reads back to the same structure.
TEST_F(SceneRoundTrip, AMagneticBlockCutBeforeItsMagneticAtoms) {
  const std::string block = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nLATTICE I\nK 0.5 0 0\nK 0 0 0.25\n"
                            "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM -u,-v,-w,0.0\n";
  for (const std::string& text : {block, block + "}\n", block + "}\nBOND Fe1 Fe1 0 3\n"}) {
    SCOPED_TRACE(text);
    vw::Reset_Viewer_State();
    read(text);
    const vw::Magnetic_Store& m = vw::structure().magnetic;
    ASSERT_TRUE(m.lattice.has_value());
    EXPECT_EQ(*m.lattice, 'I');
    ASSERT_TRUE(m.k_vectors.has_value());
    EXPECT_EQ(m.k_vectors->size(), 2u);
    ASSERT_TRUE(m.symm_texts.has_value());
    EXPECT_EQ(m.symm_texts->size(), 2u);
    EXPECT_TRUE(vw::structure().magnetic_atoms.empty());
    expect_round_trip(scene_file(text, "cut.pxt"));
  }
}

// Atom lines after a bond line (here a damaged "{" turns the magnetic atoms
// into plain atoms after the CONN and BOND lines) take part in the bonds as
// if they came first, as the saved file, atoms before bonds, has them.
TEST_F(SceneRoundTrip, AtomLinesAfterABondLineTakePartInItsBonds) {
  const std::string head = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.4 0 0\n";
  const std::string bonds = "CONN Fe O 0 2.6 RADIUS 0.1\nBOND Fe2 O1 0 3 RADIUS 0.1 COLOR 0 1 0 1\n";
  const std::string late = "[\nMATOM Fe2 Fe 0.5 0.5 0 SCALE 1\nSKP 1 1 1 0 0 0 0 0 0\nMATOM O2 O 0 0.4 0\n}\n";
  read(head + late + bonds);
  const Scene_Snapshot in_order = Take_Scene_Snapshot(vw::Identity_Quaternion);
  ASSERT_EQ(vw::scene().atoms.size(), 4u);
  ASSERT_EQ(vw::structure().bonds.size(), 2u);
  EXPECT_EQ(vw::structure().bonds[0].segments.size(), 4u) << "Fe1-O1, Fe1-O2, Fe2-O1, Fe2-O2";
  EXPECT_EQ(vw::structure().bonds[1].segments.size(), 1u) << "Fe2-O1";

  vw::Reset_Viewer_State();
  const std::string text = expect_round_trip(scene_file(head + bonds + late, "late_atoms.pxt"));
  EXPECT_LT(text.find("ATOM O2"), text.find("CONN")) << text;
  EXPECT_EQ(Scene_Difference(in_order, Take_Scene_Snapshot(vw::Identity_Quaternion)), "")
      << "the same bonds as with the atom lines first";
}

// Labels and bond names of bytes beyond ASCII (every byte 0x80 to 0xFF, as
// in a file of another code page or of UTF-8), of a width within and beyond
// the ten characters of a label: written whole, they read back to the same
// atoms and the same bond pairs, with and without a cell.
TEST_F(SceneRoundTrip, LabelsOfBytesBeyondAsciiAreWrittenWholeWithTheirBonds) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    for (const std::size_t width : {std::size_t{4}, std::size_t{12}}) {
      const std::string label = "Fe" + std::string(width, static_cast<char>(byte));
      for (const std::string cell : {"CELL 4.3 4.3 4.3 90 90 90\n", ""}) {
        SCOPED_TRACE("byte " + std::to_string(byte) + ", width " + std::to_string(width) +
                     (cell.empty() ? ", no cell" : ", a cell"));
        vw::Reset_Viewer_State();
        const std::string text = expect_round_trip(
            scene_file(cell + "ATOM " + label + " Fe 0 0 0\nATOM O1 O 0.5 0 0\nBOND " + label + " O1 0 2.2\n"));
        ASSERT_EQ(vw::scene().atoms.size(), 2u);
        EXPECT_EQ(trimmed(vw::scene().atoms[0].label), label.substr(0, 10));
        ASSERT_EQ(vw::structure().bonds.size(), 1u);
        EXPECT_EQ(trimmed(vw::structure().bonds[0].name1), label.substr(0, 10));
        if (!cell.empty()) {
          EXPECT_FALSE(vw::structure().bonds[0].segments.empty()) << "the pair is found";
        }
        EXPECT_NE(text.find("BOND " + label.substr(0, 10)), std::string::npos) << text;
      }
    }
  }
}

// Operator texts whose 80 characters end in carriage returns (a file passed
// between systems): the one that would end a written line stays in its text.
TEST_F(SceneRoundTrip, OperatorTextsEndingInCarriageReturnsReadBack) {
  const std::string returns(75, '\r');
  const std::string text = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nLATTICE P\nSYMM x,y,z" + returns + "\nMSYM u,v,w" +
                           returns + ",v,w,0.0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
  read(text);
  const vw::Magnetic_Store& m = vw::structure().magnetic;
  ASSERT_TRUE(m.symm_texts && m.msym_texts);
  EXPECT_EQ(m.msym_texts->at(0).at(0), "u,v,w" + returns);
  vw::Reset_Viewer_State();
  expect_round_trip(scene_file(text, "returns.pxt"));
}

// The keyword of an object line is its first word: labels, names and
// operator texts that hold a keyword's letters are words of their own line,
// and the scene read from such a file is saved and read back the same.
TEST_F(SceneRoundTrip, LabelsNamesAndTextsHoldingAKeywordStayWordsOfTheirLine) {
  const std::string cell = "CELL 5 5 5 90 90 90\n";
  const std::string block_head = cell + "ATOM Fe1 Fe 0 0 0\n{\nLATTICE P\nK 0.5 0.5 0.0\n";
  const std::string moment = "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"an MSYM text holding SYMM", "{\nLATTICE P\nK 0.5 0.5 0.0\nSYMM x,y,z\nMSYM u,v,w,0.0 SYMM x,y,z\nMSYM u,v,w,0.0\n}\n",
       [] {
         const vw::Magnetic_Store& m = vw::structure().magnetic;
         ASSERT_TRUE(m.symm_texts && m.msym_texts);
         ASSERT_EQ(m.symm_texts->size(), 1u) << "one operator";
         ASSERT_EQ(m.msym_texts->at(0).size(), 2u) << "with two magnetic sets";
         EXPECT_EQ(trimmed(m.msym_texts->at(0)[0]), "u,v,w,0.0 SYMM x,y,z");
       }},
      {"a SYMM text holding MSYM and K", block_head + "SYMM x,y,z MSYM K\nMSYM u,v,w,0.0\n" + moment,
       [] {
         const vw::Magnetic_Store& m = vw::structure().magnetic;
         ASSERT_TRUE(m.symm_texts && m.k_vectors);
         ASSERT_EQ(m.symm_texts->size(), 1u);
         EXPECT_EQ(trimmed(m.symm_texts->at(0)), "x,y,z MSYM K");
         EXPECT_EQ(m.k_vectors->size(), 1u);
         EXPECT_EQ(vw::structure().magnetic_atoms.size(), 1u);
       }},
      {"an MSYM text holding MAGCENT",
       block_head + "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM u,v,wMAGCENT\n" + moment,
       [] {
         const vw::Magnetic_Store& m = vw::structure().magnetic;
         ASSERT_TRUE(m.symm_texts && m.msym_texts);
         ASSERT_EQ(m.symm_texts->size(), 2u) << "no inversion-related operators";
         EXPECT_EQ(trimmed(m.msym_texts->at(1)[0]), "u,v,wMAGCENT");
       }},
      {"MAGCENT on a line of its own",
       block_head + "MAGCENT\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y,-z\nMSYM -u,v,-w,0.0\n" + moment,
       [] {
         const vw::Magnetic_Store& m = vw::structure().magnetic;
         ASSERT_TRUE(m.symm_texts);
         EXPECT_EQ(m.symm_texts->size(), 4u) << "with the inversion-related operators";
       }},
      {"labels holding line keywords",
       cell + "ATOM CELL1 Fe 0.1 0 0\nATOM SYMM2 O 0.5 0 0\nATOM BOX3 O 0 0.5 0\nATOM POLY4 O 0 0 0.5\n"
              "BOND CELL1 SYMM2 0 3\n",
       [] {
         EXPECT_EQ(vw::scene().cell->a, 5.0f) << "no CELL line";
         EXPECT_EQ(*vw::scene().box, vw::Default_Box_Limits) << "no BOX line";
         ASSERT_EQ(vw::scene().atoms.size(), 4u);
         EXPECT_EQ(trimmed(vw::scene().atoms[3].label), "POLY4");
         EXPECT_EQ(vw::structure().bonds.size(), 1u);
         EXPECT_TRUE(vw::structure().polyhedra.empty()) << "no POLY line";
       }},
      {"a magnetic atom named like block keywords",
       block_head + "SYMM x,y,z\nMSYM u,v,w,0.0\nMATOM SKP1 K 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\nMATOM K Fe 0.5 0.5 0.5\n}\n",
       [] {
         ASSERT_EQ(vw::structure().magnetic_atoms.size(), 2u);
         EXPECT_EQ(vw::structure().magnetic_atoms[0].components.size(), 1u) << "the SKP line only";
         EXPECT_EQ(trimmed(vw::structure().magnetic_atoms[1].label), "K");
         EXPECT_EQ(vw::structure().magnetic.k_vectors->size(), 1u);
       }},
      {"a lattice letter K", block_head.substr(0, block_head.find("LATTICE")) + "LATTICE K\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n" + moment,
       [] {
         ASSERT_TRUE(vw::structure().magnetic.lattice);
         EXPECT_EQ(*vw::structure().magnetic.lattice, 'K');
         EXPECT_EQ(vw::structure().magnetic.k_vectors->size(), 1u);
       }},
      {"keywords later in a line", cell + "ATOM Fe1 Fe 0 0 0 BOND Fe1 Fe1 0 6\nTitle: GENR -x,-y,-z SPACEG F m -3 m\n",
       [] {
         EXPECT_TRUE(vw::structure().bonds.empty());
         EXPECT_EQ(vw::scene().group->Multiplicity, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    read(c.text);
    c.check();
    vw::Reset_Viewer_State();
    expect_round_trip(scene_file(c.text, "keywords.pxt"));
    c.check();
  }
}

// A scene with every keyword the format holds: the cell with its colour,
// multiple and hidden, generators, atoms, bonds and connectivities with
// their options, the magnetic block with its lattice, vector, operators of
// two magnetic sets and a magnetic atom with its envelope and edges, and
// polyhedra with their colour, edges, edge colour and edge width. Each is
// read as the file gives it, and the saved file reads back to the same
// scene, field by field.
TEST_F(SceneRoundTrip, EveryKeywordOfTheFormatReadsBack) {
  const std::string text =
      "BKG 0.1 0.2 0.3 1\nARROW_DISP\nCELL 4.6 4.6 3.0 90 90 90 COLOR 0.9 0.3 0.1 1 MULTIPLE NODISPLAY\n"
      "BOX -0.2 1.2 -0.2 1.2 -0.2 1.2\nROTAX 30 0 0 1\nGENR -x,-y,z\nGENR -y,x,z\nGENR -x,-y,-z\n"
      "ATOM Ti1 Ti 0 0 0 COLOR 0.2 0.2 0.8 1 RADIUS 0.7\nATOM O1 O 0.3 0.3 0 NODISPLAY\n"
      "BOND Ti1 O1 0 2.1 RADIUS 0.8 COLOR 1 1 0 1\nCONN Ti O 0 2.2 NODISPLAY\n"
      "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMSYM -u,-v,-w,0.5\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\n"
      "MSYM u,v,w,0.5\nMATOM Ti1 Ti 0 0 0 SCALE 1.5 GROUP ENVELOP ENVELOPCOL 0 1 0 0.5 EDGE EDGECOL 0 0 1 RADIUS 2\n"
      "SKP 1 1 1 0 0 0 0 0 0.25 COLOR 1 0 0 1\nSKP 1 2 0 1 0 0 0 0 0 COLOR 0 1 0 1\n}\n"
      "POLY Ti1 COLOR 0.1 0.4 0.9 0.6 EDGE EDGECOL 1 0 0 RADIUS 2.5 NODISPLAY\n";
  read(text);
  const vw::Scene_Model& s = vw::scene();
  ASSERT_TRUE(s.cell && s.group);
  EXPECT_EQ(s.cell->colour, (vw::Colour{0.9f, 0.3f, 0.1f, 1.0f})) << "the cell's colour";
  EXPECT_TRUE(s.cell->multiple && s.cell->hidden);
  EXPECT_EQ(s.group->Multiplicity, 8) << "P 4/m from its generators";
  ASSERT_EQ(s.atoms.size(), 2u);
  const vw::Structure_State& st = vw::structure();
  EXPECT_EQ(st.bonds.size(), 2u);
  ASSERT_TRUE(st.magnetic.msym_texts);
  EXPECT_EQ(st.magnetic.msym_texts->size(), 2u);
  EXPECT_EQ(st.magnetic.msym_texts->at(0).size(), 2u) << "two magnetic sets";
  ASSERT_EQ(st.magnetic_atoms.size(), 1u);
  EXPECT_TRUE(st.magnetic_atoms[0].envelope && st.magnetic_atoms[0].edge);
  EXPECT_EQ(st.magnetic_atoms[0].components.size(), 2u);
  ASSERT_EQ(st.polyhedra.size(), 1u);
  ASSERT_FALSE(st.polyhedra[0].polyhedra.empty());
  const vw::Polyhedron& p = st.polyhedra[0].polyhedra[0];
  EXPECT_EQ(p.colour, (vw::Colour{0.1f, 0.4f, 0.9f, 0.6f}));
  EXPECT_TRUE(p.draw_edges);
  EXPECT_EQ(p.edge_colour, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(p.line_width, 2.5f);
  EXPECT_TRUE(st.polyhedra[0].hidden);

  vw::Reset_Viewer_State();
  const std::string saved = expect_round_trip(scene_file(text, "every_keyword.pxt"));
  EXPECT_NE(saved.find(" COLOR  0.900  0.300  0.100  1.000"), std::string::npos) << saved;
  EXPECT_NE(saved.find("POLY Ti1        COLOR 0.100 0.400 0.900 0.600 EDGE EDGECOL 1.000 0.000 0.000 RADIUS 2.500"),
            std::string::npos)
      << saved;
}

// Polyhedra without edges are saved without them (EDGECOL would read as
// EDGE), with an edge width of their own kept; the cell's colour the
// viewer sets is saved and read back.
TEST_F(SceneRoundTrip, EdgesWidthsAndTheCellsColourAsTheViewerSetsThem) {
  const std::string atoms = "CELL 4.6 4.6 3.0 90 90 90\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.3 0.3 0\n"
                            "ATOM O2 O 0.7 0.7 0\nATOM O3 O 0.3 0.7 0\nATOM O4 O 0.7 0.3 0\nATOM O5 O 0.5 0.5 0.5\n"
                            "BOND Ti1 O1 0 2.5\n";
  struct Case {
    const char* what;
    std::string poly;
    bool edges;
    float width;
  };
  const Case cases[] = {
      {"no edges", "POLY Ti1 COLOR 0 0 1 0.5\n", false, 1.0f},
      {"no edges, a width of its own", "POLY Ti1 COLOR 0 0 1 0.5 RADIUS 3\n", false, 3.0f},
      {"edges of the default colour and width", "POLY Ti1 EDGE\n", true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    const std::string file = scene_file(atoms + c.poly, "edges.pxt");
    ASSERT_FALSE(vw::Read_Scene_File(file).refused);
    ASSERT_EQ(vw::structure().polyhedra.size(), 1u);
    ASSERT_FALSE(vw::structure().polyhedra[0].polyhedra.empty());
    EXPECT_EQ(vw::structure().polyhedra[0].polyhedra[0].draw_edges, c.edges);
    EXPECT_EQ(vw::structure().polyhedra[0].polyhedra[0].line_width, c.width);
    vw::scene().cell->colour = {0.5f, 0.25f, 0.75f, 1.0f};  // as "Change cell color" leaves it
    const std::string saved = (dir / "cell_colour.pxt").string();
    ASSERT_TRUE(vw::Write_Scene_File(saved, vw::Identity_Quaternion)) << vw::scene().save_status;
    const std::string text = tool_tests::file_text(saved);
    EXPECT_EQ(text.find("EDGE") != std::string::npos, c.edges) << text;
    vw::Reset_Viewer_State();
    expect_round_trip(saved);
    EXPECT_EQ(vw::scene().cell->colour, (vw::Colour{0.5f, 0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(vw::structure().polyhedra[0].polyhedra[0].draw_edges, c.edges);
    EXPECT_EQ(vw::structure().polyhedra[0].polyhedra[0].line_width, c.width);
  }
}

// A group given by a generator whose products are its other operators (a
// sixfold screw axis: z+5/6 made as five times z+1/6, one bit off the
// z+5/6 its text reads as): the saved file gives the atoms the same
// positions to the bit.
TEST_F(SceneRoundTrip, AGroupMadeFromItsGeneratorsReadsBackToTheSamePositions) {
  for (const char* generators : {"GENR x-y,x,z+1/6\n", "GENR x+1/2,y+1/6,z\n", "GENR -y,x-y,z+1/3\nGENR -x,-y,z+1/2\n"}) {
    SCOPED_TRACE(generators);
    vw::Reset_Viewer_State();
    const std::string text = "CELL 5 5 8 90 90 120\n" + std::string(generators) + "ATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.5 0 0.5\n";
    expect_round_trip(scene_file(text, "generators.pxt"));
  }
}

// Hand-written files whose lines stand in another order than the writer's
// (cell and group, atoms, bonds, polyhedra) give the scene of the file in
// the writer's order, and the saved file reads back to it: POLY lines before
// some atoms, cell and group lines after the atoms and bonds, MOLECULE last.
TEST_F(SceneRoundTrip, ObjectsDoNotDependOnTheOrderOfTheirLines) {
  const std::string cell = "CELL 5 5 5 90 90 90\n", group = "SPACEG P m -3 m\n";
  const std::string fe = "ATOM Fe1 Fe 0.5 0.5 0.5\n", o1 = "ATOM O1 O 0.5 0.5 0\n";
  const std::string late = "ATOM O2 O 0.5 0 0.5\nATOM O3 O 0 0.5 0.5\n";
  const std::string bonds = "CONN Fe O 0 2.6\nBOND Fe1 O1 0 2.6 RADIUS 0.2\n", poly = "POLY Fe1 COLOR 0 0 1 0.5\n";
  struct Case {
    const char* what;
    std::string in_order, shuffled;
  };
  const Case cases[] = {
      {"a POLY line before some of the atoms", cell + fe + o1 + late + bonds + poly, cell + fe + o1 + bonds + poly + late},
      {"the cell and group after the atoms and bonds", cell + group + fe + o1 + bonds + poly,
       fe + o1 + bonds + poly + "CELL 7 7 7 90 90 90\n" + cell + group},
      {"polyhedra of two atoms of one label, each in its atom's colour",
       cell + "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 1 0 0 1\nATOM Fe1 Fe 0 0 0 COLOR 0 0 1 1\n" + o1 + late + bonds + "POLY Fe1\n",
       cell + "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 1 0 0 1\nPOLY Fe1\nATOM Fe1 Fe 0 0 0 COLOR 0 0 1 1\n" + o1 + late + bonds},
      {"MOLECULE after the atoms", "MOLECULE\n" + cell + group + fe + o1 + bonds, cell + group + fe + o1 + bonds + "MOLECULE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    read(c.in_order);
    ASSERT_FALSE(vw::structure().bonds.empty());
    ASSERT_FALSE(vw::structure().bonds[0].segments.empty());
    const Scene_Snapshot in_order = Take_Scene_Snapshot(vw::Identity_Quaternion);
    vw::Reset_Viewer_State();
    expect_round_trip(scene_file(c.shuffled, "shuffled.pxt"));
    EXPECT_EQ(Scene_Difference(in_order, Take_Scene_Snapshot(vw::Identity_Quaternion)), "")
        << "the scene of the lines in the writer's order";
  }
  // The octahedron around Fe1: the oxygen atoms after its POLY line are vertices.
  vw::Reset_Viewer_State();
  read(cell + fe + o1 + "CONN Fe O 0 2.6\n" + poly + late);
  ASSERT_EQ(vw::structure().polyhedra.size(), 1u);
  ASSERT_EQ(vw::structure().polyhedra[0].polyhedra.size(), 1u);
  EXPECT_EQ(vw::structure().polyhedra[0].polyhedra[0].vertex_count, 6);
}

// What the file cannot hold so that it reads back refuses the save, naming
// the object and field; nothing is written then and the file there stays.
TEST_F(SceneRoundTrip, ScenesTheFileCannotHoldAreRefusedAtTheSave) {
  drv::answer_button("Error Message", 1, true);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string refusal;
  };
  const Case cases[] = {
      {"a radius that is no number", [&] { vw::Add_Atom("Fe1", "Fe", {0.0f, 0.0f, 0.0f}, 0.0f, nan, false); },
       "the line of atom 1 \"Fe1\" holds a value that is no number"},
      {"an infinite cell", [] { vw::Set_Cell({4.0f, std::numeric_limits<float>::infinity(), 4.0f}, {90.0f, 90.0f, 90.0f}); },
       "the line of the cell holds a value that is no number"},
      {"a label holding an option", [] { vw::Add_Atom("COLOR1", "Fe", {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, false); },
       "the label \"COLOR1\" of atom 1 \"COLOR1\" holds the keyword COLOR"},
      {"a label the reader would split",
       [] { vw::Add_Atom("Fe 1", "Fe", {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, false); },
       "the label \"Fe 1\" and element \"Fe\" of atom 1 \"Fe 1\" would be read back as other words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    read("CELL 4 4 4 90 90 90\n");
    c.make();
    const vw::Scene_File_Text composed = vw::Compose_Scene_File(vw::Identity_Quaternion);
    EXPECT_EQ(composed.refusal, c.refusal);
    const std::string file = scene_file("BKG 0 0 0 1\n", "kept.pxt");
    EXPECT_FALSE(vw::Write_Scene_File(file, vw::Identity_Quaternion));
    EXPECT_EQ(tool_tests::file_text(file), "BKG 0 0 0 1\n") << "the file there is left as it was";
    EXPECT_TRUE(vw::scene().save_error);
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().message, " The scene is not saved in " + file + ": " + c.refusal);
  }
}

// A file with no scene line, or one that is no text, is refused by name,
// and the scene read before it stays as it was, field by field (its group
// too). Bytes that are no text are refused even where they make lines that
// begin as comments, blocks or keywords.
TEST_F(SceneRoundTrip, FilesWithNoSceneLineAreRefusedAndLeaveTheScene) {
  std::string binary;
  for (int i = 0; i < 200; ++i) binary.push_back(static_cast<char>((i * 37 + 11) % 256));
  std::string noise;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(seed >> 24));
  }
  noise.replace(100, 3, "\n# ");
  noise.replace(900, 3, "\n{\n");
  noise.replace(2000, 12, "\nATOM Fe1 Fe");
  struct Case {
    const char* what;
    std::string text;
    int binary_line;  // the line of the first byte no text holds, 0 for a text
  };
  const Case cases[] = {
      {"an empty file", "", 0},
      {"200 bytes of binary", binary, 1},
      {"blank lines", "\n   \n\r\n\t\n", 0},
      {"a text of another kind", "hello world\n1,2,3\n4 5 6\n", 0},
      {"a line of zero bytes", std::string(64, '\0') + "\n", 1},
      {"random bytes with a comment, a block and an atom line", noise, 1},
      {"a scene line before a control character", "CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\n\x01\x02\n", 3},
  };
  const std::string before =
      "CELL 4.3 4.3 4.3 90 90 90\nSPACEG F m -3 m\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0.5 0.5\nBOND Fe1 O1 0 2.2\n"
      "{\nLATTICE F\nK 0.5 0.5 0.5\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n"
      "POLY Fe1 COLOR 0 0 1 0.5\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vw::Reset_Viewer_State();
    vw::Quaternion view = vw::Identity_Quaternion;
    read(before, &view);
    view = vw::Quaternion_From_Axis_Angle(30.0f, {1.0f, 0.0f, 0.0f});
    const Scene_Snapshot kept = Take_Scene_Snapshot(view);
    const std::string file = scene_file(c.text, "damaged.pxt");
    const vw::Scene_Read_Result r = vw::Read_Scene_File(file, &view);
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.not_text, c.binary_line > 0);
    EXPECT_EQ(vw::Scene_Read_Message(file, r),
              c.binary_line > 0
                  ? " The file " + file + " is not a scene file: line " + std::to_string(c.binary_line) +
                        " holds a byte that no text holds; the scene is left as it was"
                  : " The file " + file +
                        " holds no scene line (a keyword, a block or a comment): the scene is left as it was");
    EXPECT_EQ(Scene_Difference(kept, Take_Scene_Snapshot(view)), "");
    EXPECT_EQ(vw::scene().group->Multiplicity, 192) << "F m -3 m kept";
  }
}

}  // namespace

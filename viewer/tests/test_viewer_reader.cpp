// The scene-file reader: the grammar's rules as a table of small files, the
// magnetic block with its operators, k vectors and Fourier components as the
// magnetic store and atoms keep them, the mends, what one reading replaces, and damaged
// files that read what they can.
#include <random>

#include "tlvr_viewer_graphics.h"
#include "viewer_scene_compare.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;

using ViewerReader = Viewer_Test;

// These three shorthands fetch the viewer's shared state anew at each call, so a check after a
// second read sees the new scene. The const reference keeps the checks from changing it.
const vw::Scene_Model& model() { return vw::scene(); }
const vw::Structure_State& records() { return vw::structure(); }
const vw::Magnetic_Store& store() { return vw::Magnetic_Structure(); }

// Each row is read into an empty viewer, and its first atom is compared with the row. The rows
// cover keywords in any case, values in parentheses, a leading point, comment marks and the
// magnetic block.
TEST_F(ViewerReader, AtomLinesAsWrittenInAnyCase) {
  struct Case {
    const char* file;
    // The number of atoms expected. A row with 0 leaves the other fields unused, be it for a
    // refused file, for comment lines or for an ATOM line in a block.
    int atoms;
    const char* label;
    const char* element;
    vw::Vec3f position;
  };
  for (const Case& c : {
           Case{"atom fe1 fe 0 0 0\n", 1, "fe1", "fe", {0, 0, 0}},
           Case{"ATOM Fe1 Fe 0 0 0\n", 1, "Fe1", "Fe", {0, 0, 0}},
           Case{"Atom O1 O 0.25 0.25 0.25 0.5 1.0\n", 1, "O1", "O", {0.25f, 0.25f, 0.25f}},
           Case{"ATOM Si1 Si 0.1234(5) 0.25(1) .5\n", 1, "Si1", "Si", {0.1234f, 0.25f, 0.5f}},
           Case{"ATOM LongLabel123 Mn 0.1 0.2 0.3\n", 1, "LongLabel1", "Mn", {0.1f, 0.2f, 0.3f}},
           Case{"ATOM Fe1 Fe 0 0 zz\n", 0, "", "", {}},  // z does not read: the file is refused
           Case{"! ATOM Fe1 Fe 0 0 0\n# ATOM Fe2 Fe 0 0 0\n", 0, "", "", {}},
           Case{"   ATOM O1 O2- 0.1 0.2 0.3\n", 1, "O1", "O", {0.1f, 0.2f, 0.3f}},
           Case{"MATOM Fe1 Fe 0.1 0.2 0.3\n", 1, "Fe1", "Fe", {0.1f, 0.2f, 0.3f}},  // outside a block: an atom
           Case{"{\nATOM Fe1 Fe 0.1 0.2 0.3\n}\n", 0, "", "", {}},                  // inside a block: none
       }) {
    SCOPED_TRACE(c.file);
    // A refused file keeps the scene before it. Without this reset the row with "zz" would still
    // show the atom of the row with LongLabel123 and count 1 instead of 0.
    vw::Reset_Viewer_State();
    read(c.file);
    ASSERT_EQ(static_cast<int>(model().atoms.size()), c.atoms);
    // There is no first atom to look at in these rows, and atoms[0] below would be out of range.
    if (c.atoms == 0) continue;
    const vw::Scene_Atom& a = model().atoms[0];
    EXPECT_EQ(trimmed(a.label), c.label);
    // An element is kept two characters wide, so "O2-" is stored as "O " and has to be trimmed
    // before it matches "O".
    EXPECT_EQ(trimmed(a.element), c.element);
    EXPECT_TRUE(near3(a.position, c.position, 1e-6f));
  }
}

// The element is the first two characters of the word, with a blank in place of a second one that
// is no letter: "O2-" gives "O ", while "MN+2" gives "MN". The case of the letters stays as typed,
// and a leading digit is kept, as in "2x".
TEST_F(ViewerReader, ScatteringTypesGiveTheirElement) {
  struct Case {
    const char* word;
    const char* element;
  };
  for (const Case& c : {Case{"O2-", "O "}, Case{"FE3+", "FE"}, Case{"MN+2", "MN"}, Case{"Mn", "Mn"}, Case{"CU", "CU"},
                        Case{"H", "H "}, Case{"2x", "2x"}, Case{"", "  "}})
    EXPECT_EQ(vw::Element_Of_Word(c.word), c.element) << c.word;
  // The same rule seen through a whole file: the default colour and radius are found although the
  // words carry a charge, and "FE" in capitals finds iron's values too.
  read("CELL 4 4 4 90 90 90\nATOM O1 O2- 0 0 0\nATOM Fe1 FE3+ 0.5 0.5 0.5\n");
  ASSERT_EQ(model().atoms.size(), 2u);
  EXPECT_EQ(model().atoms[0].colour, (vw::Colour{0.80f, 0.10f, 0.10f, 1.0f})) << "oxygen's red";
  EXPECT_EQ(model().atoms[0].radius, 1.26f);
  EXPECT_EQ(model().atoms[1].colour, (vw::Colour{0.62f, 0.31f, 0.01f, 1.0f})) << "iron";
  EXPECT_EQ(model().atoms[1].radius, 0.75f);
}

// Each row gives the six cell values and the two flags expected. A standard deviation is dropped,
// so 5.4307(2) reads as 5.4307, commas part the values as blanks do, and the options may come in
// either order.
TEST_F(ViewerReader, CellLinesAndTheirSurprises) {
  struct Case {
    const char* file;
    vw::Vec3f lengths, angles;
    bool hidden, multiple;
  };
  for (const Case& c : {Case{"CELL 5.4307(2) 5.4307(2) 5.4307(2) 90 90 90\n", {5.4307f, 5.4307f, 5.4307f}, {90, 90, 90}, false, false},
                        // A title holding the word is no CELL line: the cell stays.
                        Case{"CELL 6 7 8 90 90 90\nTITLE Cell of a zeolite\n", {6, 7, 8}, {90, 90, 90}, false, false},
                        Case{"CELL 3 4 5 90 95 120 MULTIPLE NODISPLAY\n", {3, 4, 5}, {90, 95, 120}, true, true},
                        Case{"CELL 3 4 5 90 95 120 DISPLAY MULTIPLE\n", {3, 4, 5}, {90, 95, 120}, false, true},
                        Case{"CELL 3,4,5,90,90,90/\n", {3, 4, 5}, {90, 90, 90}, false, false}}) {
    SCOPED_TRACE(c.file);
    vw::Reset_Viewer_State();
    read(c.file);
    // The assertion has to come before the next line, which takes the cell out of its optional.
    ASSERT_TRUE(model().cell.has_value());
    const vw::Scene_Cell& cell = *model().cell;
    EXPECT_TRUE(near3({cell.a, cell.b, cell.c}, c.lengths, 1e-5f));
    EXPECT_TRUE(near3({cell.alpha, cell.beta, cell.gamma}, c.angles, 1e-5f));
    EXPECT_EQ(cell.hidden, c.hidden);
    EXPECT_EQ(cell.multiple, c.multiple);
  }
  // A cell line that does not read refuses the file, naming the value: the
  // scene (here without a cell) stays as it was.
  vw::Reset_Viewer_State();
  // Five values read and the sixth does not, so the damage names gamma and quotes the whole line.
  // Lines are counted from 1.
  const vw::Scene_Read_Result refused = read("CELL 3 4 5 90 90 x\n");
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.error_line, 1);
  EXPECT_EQ(refused.damage, "CELL gives no gamma (CELL 3 4 5 90 90 x)");
  EXPECT_FALSE(model().cell.has_value());
  // A file without a cell has none, whatever file was read before it.
  read("CELL 6 6 6 90 90 90\n");
  // There is no reset between these two reads on purpose: the second file alone must clear the
  // cell of the first, both the scene's own and the library's form of it.
  read("ATOM Fe1 Fe 0 0 0\n");
  EXPECT_FALSE(model().cell.has_value());
  EXPECT_FALSE(model().library_cell.has_value());
}

// The options at the end of an ATOM line act on that atom alone. Fe2 follows a line with COLOR,
// RADIUS and NODISPLAY and still has its defaults, and the COLOR line standing alone changes
// neither Fe2 before it nor O1 after it.
TEST_F(ViewerReader, BoxBackgroundColourAndRadius) {
  read("BKG 0.1 0.2 0.3 1\nBOX -1 2 -0.5 0.5 0 1\nCELL 4 4 4 90 90 90\n"
       "ATOM Fe1 Fe 0 0 0 COLOR 1 0 0 1 RADIUS 0.5 NODISPLAY\nATOM Fe2 Fe 0.5 0.5 0.5\nCOLOR 0 1 0 1\n"
       "ATOM O1 O 0.1 0.1 0.1\n");
  EXPECT_EQ(vw::view().background_colour, (vw::Colour{0.1f, 0.2f, 0.3f, 1.0f}));
  // The six limits are low and high for each axis in turn: x from -1 to 2, y from -0.5 to 0.5, z
  // from 0 to 1. This is why the damaged line below, which breaks off at its third value, is said
  // to give no ymin.
  EXPECT_EQ(*model().box, (vw::Box_Limits{-1, 2, -0.5f, 0.5f, 0, 1}));
  ASSERT_EQ(model().atoms.size(), 3u);
  EXPECT_EQ(model().atoms[0].colour, (vw::Colour{1, 0, 0, 1}));
  EXPECT_FALSE(model().atoms[0].default_colour);
  EXPECT_EQ(model().atoms[0].radius, 0.5f);
  EXPECT_TRUE(model().atoms[0].hidden);
  EXPECT_TRUE(model().atoms[1].default_colour) << "COLOR only colours its own line's object";
  EXPECT_EQ(model().atoms[1].radius, 0.75f) << "iron's radius";
  EXPECT_FALSE(model().atoms[1].hidden);
  EXPECT_TRUE(model().atoms[2].default_colour);
  // A box that does not read refuses the file: the box stays.
  EXPECT_EQ(read("BOX -1 2 x\n").damage, "BOX gives no ymin (BOX -1 2 x)");
  EXPECT_EQ(*model().box, (vw::Box_Limits{-1, 2, -0.5f, 0.5f, 0, 1}));
}

// A group comes either from a symbol or from a run of GENR lines. The reads follow one another
// without a reset, so each one also shows that a new group replaces the last, or that a refused
// one leaves it.
TEST_F(ViewerReader, SpaceGroupsFromSymbolsAndTheFirstGeneratorRun) {
  read("SPACEG F m -3 m\n");
  // 48 operations of m -3 m times the 4 lattice points of the F cell give 192.
  EXPECT_EQ(model().group->Multiplicity, 192);
  read("SPGR P -1\n");
  EXPECT_EQ(model().group->Multiplicity, 2);
  // A symbol the group builder refuses refuses the file: the group stays.
  EXPECT_EQ(read("SPACEG Q 9 z\n").damage.rfind("SPACEG gives no space group: The symbol 'Q 9 z' is no group number", 0),
            0u);
  EXPECT_EQ(model().group->Multiplicity, 2) << "the group of the scene before";
  // Everything after the keyword counts as the symbol, so a trailing remark makes a good symbol
  // unreadable and the file is refused.
  EXPECT_EQ(read("SPGR P -1 remark\n").damage.rfind("SPGR gives no space group: ", 0), 0u);
  read("GENR -x,-y,-z\nGENR x+1/2,y+1/2,z\nATOM Fe1 Fe 0.1 0.2 0.3\nGENR x,-y,z\n");
  // Inversion and the C centring generate 2 x 2 = 4 operators. The mirror x,-y,z after the ATOM
  // line would double them to 8 if it were taken.
  EXPECT_EQ(model().group->Multiplicity, 4) << "a second run is ignored";
  EXPECT_EQ(model().atoms.at(0).multiplicity, 4) << "the atom line after the run is read";
}

// The box is fitted to the smallest and largest coordinate on each axis: x runs from 0.1 to 0.4, z
// from -0.2 to 0.3.
TEST_F(ViewerReader, MoleculeFitsTheBoxToTheAtoms) {
  read("MOLECULE\nATOM C1 C 0.1 0.5 -0.2\nATOM C2 C 0.4 0.7 0.3\n");
  EXPECT_TRUE(model().fit_box_to_atoms);
  // near3 compares three values, so the two limits of an axis are filled up with a 0 on both
  // sides.
  EXPECT_TRUE(near3({(*model().box)[0], (*model().box)[1], 0}, {0.1f, 0.4f, 0}, 1e-6f));
  EXPECT_TRUE(near3({(*model().box)[4], (*model().box)[5], 0}, {-0.2f, 0.3f, 0}, 1e-6f));
  read("MOLECULE\n");
  // With nothing to fit, low is 2 and high is -2 on each axis, a reversed range that holds no
  // point.
  EXPECT_EQ(*model().box, (vw::Box_Limits{2, -2, 2, -2, 2, -2})) << "no atom";
  // The line acts on the whole file: atoms before it are not multiplied by the group either.
  read("SPACEG P -1\nATOM C1 C 0.1 0.5 -0.2\nMOLECULE\n");
  EXPECT_TRUE(model().fit_box_to_atoms);
  EXPECT_EQ(model().atoms.at(0).spheres.size(), 1u);
}

// BOND names two atom labels, CONN two elements, and both go into the same list in file order,
// told apart by is_conn. Options not given keep their defaults: no colour of its own and thickness
// 1.
TEST_F(ViewerReader, BondConnAndPolyLinesAddTheirObjects) {
  read("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0 0\nBOND Fe1 O1 1.8 2.2 RADIUS 0.5\nCONN Fe O 0 2.5 COLOR 1 0 0 1 NODISPLAY\n"
       "POLY Fe1 EDGE EDGECOL 0.1 0.2 0.3 RADIUS 2\n");
  ASSERT_EQ(records().bonds.size(), 2u);
  const vw::Bond_Record& b = records().bonds[0];
  EXPECT_FALSE(b.is_conn);
  EXPECT_EQ(trimmed(b.name1), "Fe1");
  EXPECT_EQ(trimmed(b.name2), "O1");
  EXPECT_EQ(b.dmin, 1.8f);
  EXPECT_EQ(b.dmax, 2.2f);
  EXPECT_EQ(b.radius, 0.5f);
  EXPECT_FALSE(b.colour.has_value());
  const vw::Bond_Record& c = records().bonds[1];
  EXPECT_TRUE(c.is_conn);
  EXPECT_EQ(c.radius, 1.0f) << "the default thickness";
  EXPECT_TRUE(c.hidden);
  EXPECT_EQ(c.colour, (vw::Colour{1, 0, 0, 1}));
  // This is the CONN line's dmax.
  EXPECT_EQ(model().max_conn_distance, 2.5f);
  ASSERT_EQ(records().polyhedra.size(), 1u);
  EXPECT_EQ(trimmed(records().polyhedra[0].label), "Fe1");
  ASSERT_EQ(records().polyhedra[0].polyhedra.size(), 1u);
  const vw::Polyhedron& p = records().polyhedra[0].polyhedra[0];
  EXPECT_TRUE(p.draw_edges);
  // EDGECOL takes three numbers, without the alpha that COLOR has.
  EXPECT_EQ(p.edge_colour, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  // On a POLY line RADIUS sets the width of the edges.
  EXPECT_EQ(p.line_width, 2.0f);
  // The names are padded with blanks to one common width, and the list ends with the entry for a
  // new bond. A change of the padding breaks this comparison even if the names stay.
  EXPECT_EQ(vw::Bond_Name_List(),
            (std::vector<std::string>{"Fe1--O1               ", "Fe--O                 ", "-New bond-            "}));
}

// One block with all its parts: a centred lattice, two k vectors, four operators and one magnetic
// atom with its Fourier components. The ATOM line before the block matters, since it keeps the
// magnetic atom out of the scene's own atoms.
TEST_F(ViewerReader, MagneticBlockWithCentredOperators) {
  read("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nLATTICE -P\nK 0.5 0 0.5\nK 0 0 0.5\n"
       "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y,-z\nMSYM -u,v,-w,0.5\nSYMM x+1/2,-y,z\nMSYM u,-v,w,0.0\n"
       "SYMM -x,-y+1/2,-z\nMSYM -u,-v,-w,0.0\n"
       "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 2.0 GROUP NODISPLAY\nSKP 1 1 1 0 0 0 0 0 0.25\n"
       "SKP 2 1 0 1 0 0 0 0 0 COLOR 0 0 1 1\nSKP 3 1 0 0 1 0 0 0 0\nCOLOR 1 1 0 1\nSKP 4 1 0 0 1 0 0 0 0\n}\n");
  const vw::Magnetic_Store& m = store();
  // The minus sign of "-P" is not part of the letter kept. It shows only in the operators, which
  // are doubled.
  EXPECT_EQ(m.lattice, 'P');
  ASSERT_EQ(m.k_vectors->size(), 2u);
  EXPECT_TRUE(near3(m.k_vectors->at(0), {0.5f, 0, 0.5f}));
  // The four SYMM lines are followed by their four negations, so entry k + 4 belongs to entry k.
  ASSERT_EQ(m.symm_texts->size(), 8u);
  ASSERT_EQ(m.nset, 1);
  EXPECT_EQ(trimmed((*m.symm_texts)[4]), "-x,-y,-z") << "the fifth the negation of the first";
  EXPECT_EQ((*m.symm_texts)[4].size(), 80u);
  // The translation is negated with the rest: the third operator x+1/2,-y,z becomes -x-1/2,y,-z.
  EXPECT_EQ(trimmed((*m.symm_texts)[6]), "-x-1/2,y,-z");
  EXPECT_EQ(trimmed((*m.msym_texts)[4][0]), "u,v,w,0.0") << "with MSYM text 1";
  // An added operator takes the MSYM text of its partner unchanged, phase included: entry 5 has
  // the text of entry 1. Inversion leaves a magnetic moment as it is, so only the position part
  // changes sign.
  EXPECT_EQ(trimmed((*m.msym_texts)[5][0]), "-u,v,-w,0.5");
  ASSERT_EQ(records().magnetic_atoms.size(), 1u);
  const vw::Scene_Magnetic_Atom& a = records().magnetic_atoms[0];
  EXPECT_EQ(trimmed(a.label), "Fe1");
  EXPECT_EQ(a.scale, 2.0f);
  EXPECT_TRUE(a.group);
  EXPECT_FALSE(a.hidden) << "NODISPLAY does not hide a magnetic atom";
  // The run holds the first three SKP lines. The COLOR line standing alone ends it, so the fourth
  // SKP is not added.
  ASSERT_EQ(a.components.size(), 3u) << "a line without SKP ends the run";
  EXPECT_EQ(a.components[0].k_index, 1);
  // After two indices an SKP line gives three real parts, three imaginary parts and the phase.
  // Here 1 0 0, 0 0 0 and 0.25 make the first component 1 + 0i.
  EXPECT_EQ(a.components[0].s[0], std::complex<float>(1, 0));
  EXPECT_NEAR(a.components[0].phase, 0.25f, 1e-5f) << "grown only by k times the rounding of the reduced position";
  EXPECT_EQ(a.components[0].colour, vw::Default_Element_Colour("Fe")) << "the element's colour";
  EXPECT_EQ(a.components[1].k_index, 2);
  EXPECT_EQ(a.components[1].colour, (vw::Colour{0, 0, 1, 1})) << "the colour of its own line";
  EXPECT_EQ(a.components[2].colour, (vw::Colour{0, 0, 1, 1})) << "and of the lines after it";
  EXPECT_EQ(a.edge_width, 1.0f) << "no envelope: width 1";
  EXPECT_EQ(model().atoms.size(), 1u) << "with ATOM lines the magnetic atoms are not added as atoms";
}

// A file without ATOM lines takes its scene atoms from the MATOM lines, in their order.
TEST_F(ViewerReader, MagneticAtomsOnlyAreAtomsToo) {
  read("CELL 5 5 5 90 90 90\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MATOM Mn1 MN+2 0.1 0.2 0.3 RADIUS 1.5 EDGE ENVELOP\nSKP 1 1 1 0 0 0 0 0 0\n"
       "MATOM K1 K 0 0 0\nSKP 1 1 0 0 1 0 0 0 0\n}\n");
  ASSERT_EQ(model().atoms.size(), 2u);
  EXPECT_EQ(model().atoms[0].element, "MN");
  // RADIUS 1.5 serves twice here: as the radius of the atom and, as the line asks for an envelope,
  // as the width of its edges below.
  EXPECT_EQ(model().atoms[0].radius, 1.5f);
  ASSERT_EQ(records().magnetic_atoms.size(), 2u) << "a potassium atom is not a k vector";
  EXPECT_EQ(records().magnetic_atoms[0].edge_width, 1.5f);
  EXPECT_EQ(trimmed(records().magnetic_atoms[1].label), "K1");
  EXPECT_EQ(store().k_vectors->size(), 1u);
}

// A listing line holds a number, the position operator with or without a time-reversal sign, and
// the moment part in mx,my,mz or u,v,w. Whatever the form, the moment is stored as u,v,w with a
// phase of 0.0.
TEST_F(ViewerReader, OperatorListingsInTheirThreeForms) {
  read("CELL 5 5 5 90 90 90\n{\nLATTICE P\nK 0 0 0\n"
       "1  x,y,z,+1  mx,my,mz\n2  -x,y+1/2,-z,-1  -mx,my,-mz\n3  -x,-y,-z,+1 u,v,w ! a comment\n"
       "4 x,-y+1/2,z,-1 mx,-my,mz\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  const vw::Magnetic_Store& m = store();
  ASSERT_EQ(m.symm_texts->size(), 4u);
  // The time-reversal sign stays in the position text.
  EXPECT_EQ(trimmed((*m.symm_texts)[1]), "-x,y+1/2,-z,-1");
  EXPECT_EQ(trimmed((*m.msym_texts)[0][0]), "u,v,w,0.0");
  // The moment part is taken as written. The -1 of this line is not applied once more: -mx,my,-mz
  // simply becomes -u,v,-w.
  EXPECT_EQ(trimmed((*m.msym_texts)[1][0]), "-u,v,-w,0.0");
  EXPECT_EQ(trimmed((*m.msym_texts)[2][0]), "u,v,w,0.0");
  EXPECT_EQ(trimmed((*m.msym_texts)[3][0]), "u,-v,w,0.0");
  EXPECT_EQ(model().group->Multiplicity, 4) << "no ATOM line: the listing is the group's complete operator list";

  // A third word -1 switches that line and every later one to the computed form.
  vw::Reset_Viewer_State();
  read("{\nK 0 0 0\n1 x,y,z,+1 mx,my,mz\n2 -x,-y,-z -1\n3 x,-y,z mx,-my,mz\n4 -x,y,-z mx,my,mz\n"
       "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  const vw::Magnetic_Store& c = store();
  ASSERT_EQ(c.symm_texts->size(), 4u);
  EXPECT_EQ(trimmed((*c.msym_texts)[0][0]), "u,v,w,0.0");
  // The determinant -1 times -x,-y,-z gives u,v,w, and the time reversal -1 turns that into
  // -u,-v,-w.
  EXPECT_EQ(trimmed((*c.msym_texts)[1][0]), "-u,-v,-w,0.0");
  EXPECT_EQ(trimmed((*c.msym_texts)[2][0]), "-u,v,-w,0.0") << "computed: det = -1 turns the mirror into -u,v,-w";
  // Determinant +1 leaves the rotation -x,y,-z as it is. The typed mx,my,mz is passed over, or the
  // text would be u,v,w,0.0.
  EXPECT_EQ(trimmed((*c.msym_texts)[3][0]), "-u,v,-w,0.0");
  EXPECT_EQ(model().group->Multiplicity, 4);

  // A listing that the first magnetic atom ends before any entry (its mark
  // came on a stray MSYM line) gives no operator and no operator set.
  vw::Reset_Viewer_State();
  read("ATOM Fe1 Fe 0 0 0\n{\nK 0 0 0\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n}\n");
  EXPECT_TRUE(store().symm_texts->empty());
  EXPECT_EQ(store().nset, 0);
}
// Under SPHERICAL the three real parts are a length, the angle in the a,b plane and the angle from
// c, in degrees. The first line, 2 at 0 and 90, gives 2 x sin 90 x cos 0 = 2 along a and nothing
// along b or c.
TEST_F(ViewerReader, SphericalComponentsBecomeComponentsAlongTheCellAxes) {
  read("CELL 4 4 4 90 90 90\nSPHERICAL\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
       "SKP 1 1 2.0 0.0 90.0 0 0 0 0\nSKP 1 1 3.0(1) 90.0 90.0 0 0 0 0\n}\n");
  const vw::Scene_Magnetic_Atom& a = records().magnetic_atoms.at(0);
  ASSERT_EQ(a.components.size(), 2u);
  EXPECT_NEAR(a.components[0].s[0].real(), 2.0f, 1e-5);
  EXPECT_NEAR(a.components[0].s[1].real(), 0.0f, 1e-5);
  EXPECT_NEAR(a.components[0].s[2].real(), 0.0f, 1e-5);
  // The second line of the run is read as the first one: 3 along b.
  EXPECT_NEAR(a.components[1].s[0].real(), 0.0f, 1e-5);
  EXPECT_NEAR(a.components[1].s[1].real(), 3.0f, 1e-5);
}

TEST_F(ViewerReader, BlockRulesRunsAndTheClosingLine) {
  // "}" closes whatever follows; SCALE acts only after the opening line; a
  // second block adds its atoms with the operators of the first.
  read("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{ SCALE 7\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n} ATOM Fe9 Fe 0.5 0.5 0.5\n"
       "{\nMATOM Fe2 Fe 0.5 0.5 0.5 SCALE 3\nSKP 1 1 0 1 0 0 0 0 0");
  // The second block brings no K line, and the k vectors of the first are still there after it.
  EXPECT_TRUE(store().k_vectors.has_value());
  ASSERT_EQ(records().magnetic_atoms.size(), 2u) << "an SKP run cut by the end of the file is stored";
  // The SCALE 7 on the opening line is not used, so the first magnetic atom has the default 1.
  EXPECT_EQ(records().magnetic_atoms[0].scale, 1.0f);
  EXPECT_EQ(records().magnetic_atoms[1].scale, 3.0f);
  // The two atoms are Fe1 and Fe9. Fe2 of the second block is not among them, because the file has
  // ATOM lines.
  EXPECT_EQ(model().atoms.size(), 2u) << "the line that closes the block is read as an ATOM line";
}

TEST_F(ViewerReader, WhatAReadingReplacesAndWhatStays) {
  // The view starts away from the identity, so the check after the next read proves that a file
  // without a view line sets it back.
  vw::Quaternion q = {0, 1, 0, 0};
  read("CELL 5 5 5 90 90 90\nSPACEG P -1\nBOX 0 2 0 2 0 2\nATOM Fe1 Fe 0.1 0.1 0.1\nBOND Fe1 Fe1 0 3\n");
  ASSERT_EQ(model().atoms.size(), 1u);
  read("! nothing but a comment\n", &q);
  EXPECT_EQ(q, vw::Identity_Quaternion);
  EXPECT_TRUE(model().atoms.empty());
  EXPECT_TRUE(records().bonds.empty());
  EXPECT_EQ(*model().box, vw::Default_Box_Limits);
  EXPECT_EQ(model().group->Multiplicity, 1);
  EXPECT_EQ(model().cell->a, 5.0f) << "the cell is never emptied";
  // A file that cannot be opened leaves the scene whole, its group too.
  read("SPACEG P -1\nATOM Fe1 Fe 0.1 0.1 0.1\n");
  // A missing file is reported by opened alone being false, and nothing of the scene is touched
  // before that is known.
  const vw::Scene_Read_Result missing = vw::Read_Scene_File((dir / "none.pxt").string());
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(model().group->Multiplicity, 2);
  EXPECT_EQ(model().atoms.size(), 1u);
  EXPECT_NE(vw::Scene_Read_Message("x/none.pxt", missing).find("x/none.pxt"), std::string::npos);
}

// A file read over a scene is read as in a fresh viewer, whatever the scene
// before held: a file without a cell finds its bonds and places its atoms
// without the cell of the scene before, a file with one in its own.
TEST_F(ViewerReader, AFileReadOverASceneGivesTheSceneOfAFreshViewer) {
  // CONN is matched by element, "FE" out of "FE3+", and BOND by label, "Fe". The two lines
  // therefore find their atoms by different ways.
  const std::string structure = "ATOM Fe FE3+ 0 0 0\nATOM O O2- 0.5 0.5 0.5\nCONN FE O 0.0 2.3 RADIUS 0.6\n"
                                "BOND Fe O 0.0 3.9\n";
  // The scenes before differ in cell, group, atoms and bonds, so whatever is left over from one of
  // them shows up as a difference.
  const std::vector<std::pair<std::string, std::string>> befores = {
      {"a cubic cell of 4.3", "CELL 4.3 4.3 4.3 90 90 90\nSPACEG P m -3 m\nATOM Fe FE 0 0 0\nATOM O O 0.5 0 0\n"
                              "BOND Fe O 0 2.2\n"},
      {"a triclinic cell", "CELL 3 4 5 80 85 95\nATOM Mn MN 0.1 0.2 0.3\n"},
      {"no cell", "ATOM Na NA 0 0 0\n"},
  };
  // The third file gives its cell last. Bonds looked for as soon as their line is read would be
  // measured in the cell of the scene before, and the comparison would show it.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"without a cell", "SPACEG F m -3 m\n" + structure},
      {"with a cell", "SPACEG F m -3 m\nCELL 4.2 4.2 4.2 90 90 90\n" + structure},
      {"with its cell after its bonds", "SPACEG F m -3 m\n" + structure + "CELL 4.2 4.2 4.2 90 90 90\n"},
  };
  for (const auto& [file_what, file] : files) {
    vw::Reset_Viewer_State();
    vw::Quaternion view = vw::Identity_Quaternion;
    ASSERT_FALSE(vw::Read_Scene_File(scene_file(file, "file.pxt"), &view).refused);
    // The reference is taken from the same file read after a reset, so no expected values need to
    // be written out here.
    const Scene_Snapshot fresh = Take_Scene_Snapshot(view);
    for (const auto& [before_what, before] : befores) {
      SCOPED_TRACE(file_what + " after a scene of " + before_what);
      // The reset makes each pair independent of the last. Between the two reads below there must
      // be none, since what the first leaves behind is the very thing tested.
      vw::Reset_Viewer_State();
      ASSERT_FALSE(vw::Read_Scene_File(scene_file(before, "before.pxt"), &view).refused);
      ASSERT_FALSE(vw::Read_Scene_File(scene_file(file, "file.pxt"), &view).refused);
      EXPECT_EQ(Scene_Difference(fresh, Take_Scene_Snapshot(view)), "");
    }
  }
}

TEST_F(ViewerReader, AReadErrorEndsTheReadingAndNamesTheLine) {
  // A directory opens but does not read: the error is at its first line.
  const vw::Scene_Read_Result r = vw::Read_Scene_File(dir.path.string());
  EXPECT_TRUE(r.opened);
  // The result tells three failures apart: a missing file has opened false, an unreadable one has
  // read_error set, and a damaged one has refused set with read_error false.
  EXPECT_TRUE(r.read_error);
  EXPECT_EQ(r.error_line, 1);
  const std::string message = vw::Scene_Read_Message(dir.path.string(), r);
  EXPECT_NE(message.find(dir.path.string()), std::string::npos);
  EXPECT_NE(message.find("line 1"), std::string::npos);
}

// An object line whose values do not all read refuses the file before
// anything of the scene changes: the line and the value are named, and the
// scene read before stays whole, its cell, atoms, bonds and view.
TEST_F(ViewerReader, ADamagedObjectLineRefusesTheFileAndKeepsTheScene) {
  // Each kind of state checked below gets a value that is neither the default nor that of a
  // damaged file: cell 4, a group of 2, a coloured background, a view turned by 30 degrees, two
  // atoms and a bond.
  const std::string good = "CELL 4 4 4 90 90 90\nSPACEG P -1\nBKG 0.1 0.2 0.3 1\nROTAX 30 0 0 1\n"
                           "ATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.3 0.2 0.1\nBOND Fe1 O1 0.5 2.5\n";
  struct Case {
    std::string text;
    int line;
    std::string damage;
  };
  const std::vector<Case> cases = {
      {"CELL 5.43 abc 5 90 90 90\n", 1, "CELL gives no b (CELL 5.43 abc 5 90 90 90)"},
      {"CELL 5 5 5 90 90\n", 1, "CELL gives no gamma (CELL 5 5 5 90 90)"},
      {"CELL 5 5 5 90 90 90\nATOM Na1 Na 0 0 zz\n", 2, "ATOM gives no z (ATOM Na1 Na 0 0 zz)"},
      {"ATOM Na1 Na x 0 0\n", 1, "ATOM gives no x (ATOM Na1 Na x 0 0)"},
      {"ATOM Na1\n", 1, "ATOM gives no element (ATOM Na1)"},
      {"BOX 0 1 0 1 0 ****\n", 1, "BOX gives no zmax (BOX 0 1 0 1 0 ****)"},
      {"BKG 1 1 1\n", 1, "BKG gives no alpha (BKG 1 1 1)"},
      {"ATOM Na1 Na 0 0 0\nBOND Na1\n", 2, "BOND gives no second label (BOND Na1)"},
      {"ATOM Na1 Na 0 0 0\nCONN Na Na 1.0 x\n", 2, "CONN gives no dmax (CONN Na Na 1.0 x)"},
      {"ATOM Na1 Na 0 0 0\nPOLY\n", 2, "POLY gives no label (POLY)"},
      {"{\nKVECT 0.5 0.5\n}\n", 2, "KVECT gives no kz (KVECT 0.5 0.5)"},
      {"{\nK 0 0 0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 2 0 0 0 0 x 0\n}\n", 4, "SKP gives no Im3 (SKP 1 1 2 0 0 0 0 x 0)"},
      {"{\nK 0 0 0\nMATOM Fe1 Fe 0 0\n}\n", 3, "MATOM gives no z (MATOM Fe1 Fe 0 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vw::Reset_Viewer_State();
    vw::Quaternion q = vw::Identity_Quaternion;
    // The good scene is read again for each row, so that a row which did change it cannot hide or
    // cause a failure in the next.
    ASSERT_FALSE(read(good, &q).refused);
    const vw::Quaternion view_before = q;
    const vw::Scene_Read_Result r = read(c.text, &q);
    EXPECT_TRUE(r.refused);
    EXPECT_FALSE(r.read_error);
    EXPECT_EQ(r.error_line, c.line);
    EXPECT_EQ(r.damage, c.damage);
    EXPECT_EQ(vw::Scene_Read_Message("x.pxt", r), " The scene file x.pxt is damaged at line " +
                                                     std::to_string(c.line) + ": " + c.damage +
                                                     "; the scene is left as it was");
    ASSERT_TRUE(model().cell.has_value());
    EXPECT_EQ(model().cell->a, 4.0f);
    EXPECT_EQ(model().group->Multiplicity, 2);
    ASSERT_EQ(model().atoms.size(), 2u);
    EXPECT_EQ(trimmed(model().atoms[0].label), "Fe1");
    EXPECT_EQ(records().bonds.size(), 1u);
    EXPECT_EQ(vw::view().background_colour, (vw::Colour{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(q, view_before);
  }
  // Lines that are no objects are no damage: an ATOM line inside a magnetic
  // block, a title holding a keyword's letters, options whose values are the
  // line's own words.
  for (const char* text : {"{\nATOM x y z\n}\n", "TITLE Cell of a zeolite\nATOM Fe1 Fe 0 0 0\n"})
    EXPECT_FALSE(read(text).refused) << text;
}

// Damaged input must neither stop the program nor put values into the scene that are not finite.
// Whether a file is refused is left open in the loop, as the random damage may or may not hit a
// value.
TEST_F(ViewerReader, DamagedFilesReadWhatTheyCan) {
  // The source of the damaged copies. It holds nearly every kind of line, the magnetic block
  // included, so that the damage can reach many branches of the reader.
  const std::string good =
      "CELL 5.43 5.43 5.43 90 90 90 MULTIPLE\nSPACEG F d -3 m\nBOX -0.1 1.1 -0.1 1.1 -0.1 1.1\n"
      "ATOM Si1 Si 0.125 0.125 0.125 COLOR 1 0 0 1\nBOND Si1 Si1 0 2.5\nCONN Si Si 0 2.5\nPOLY Si1\n"
      "{\nLATTICE -I\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Si1 Si 0 0 0 ENVELOP ENVELOPCOL 1 1 1 1\n"
      "SKP 1 1 1 0 0 0 0 0 0\nSKP 1 1 0 1 0 0 0 0 0\n}\n";
  struct Case {
    std::string name, text;
  };
  // The first two entries are used again by index after the loop, as cases[0] and cases[1]. New
  // cases belong further down.
  std::vector<Case> cases = {
      {"a line of 10,000 characters", "ATOM Fe1 Fe 0.1 0.2 0.3 " + std::string(10000, 'x') + "\n"},
      {"numbers that overflow", "CELL 1e999 5 5 90 90 90\nBOX -1e999 1e999 0 1 0 1\nATOM Fe1 Fe 1e40 0 0\n"
                                "ATOM Fe2 Fe 0.1 0.1 1e999\nCOLOR 1e999 0 0 1\nBKG 1 1 1e99999\nROTAX 1e999 0 0 1\n"},
      {"extreme box", "CELL 5 5 5 90 90 90\nBOX -3e9 3e9 0 0.01 0 0.01 MULTIPLE\n"},
      {"a GENR run cut by the end", "GENR -x,-y,-z\nGENR x+1/2"},
      {"an operator listing cut by the end", "{\nK 0 0 0\n1 x,y,z mx,my,mz\n2 -x,-y,-z -1"},
      {"a k run cut by the end", "{\nK 0 0 0\nK"},
      {"an MSYM run cut by the end", "{\nSYMM x,y,z\nMSYM u,v,w"},
      {"unbalanced quotes and parentheses", "ATOM \"Fe1 Fe (0.1 0.2) 0.3\nCELL (5 5 5 90 90 90\n"},
  };
  std::string binary;
  // The seed is fixed, and the standard defines the numbers of this generator, so a failing case
  // comes back at each run.
  std::mt19937 random(20261227);
  for (int i = 0; i < 4000; ++i) binary.push_back(static_cast<char>(random() % 256));
  cases.push_back({"binary garbage", binary});
  // The generator arrives here after the 4000 draws above, so a change to that loop changes these
  // copies as well.
  for (int k = 0; k < 40; ++k) cases.push_back({"damaged copy " + std::to_string(k), tool_tests::damaged_copy(good, 12, random)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vw::Reset_Viewer_State();
    vw::Quaternion q = vw::Identity_Quaternion;
    const vw::Scene_Read_Result r = read(c.text, &q);
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.read_error);
    // Drawing is part of the test: whatever the reader accepted must also pass through the scene's
    // drawing code.
    vw::Draw_Scene();
    for (const vw::Scene_Atom& a : model().atoms)
      for (const vw::Vec3f& p : a.spheres)
        for (float x : p) EXPECT_TRUE(std::isfinite(x));
    // A turn such as ROTAX 1e999 must not leave an infinite or undefined number in the view.
    for (float x : q) EXPECT_TRUE(std::isfinite(x));
  }
  vw::Reset_Viewer_State();
  read(cases[0].text);
  EXPECT_EQ(model().atoms.size(), 1u) << "the long line's first 256 characters count";
  // An overflowing number does not read: the file is refused at its first
  // line, and the scene stays as it was.
  vw::Reset_Viewer_State();
  const vw::Scene_Read_Result overflow = read(cases[1].text);
  EXPECT_TRUE(overflow.refused);
  EXPECT_EQ(overflow.damage, "CELL gives no a (CELL 1e999 5 5 90 90 90)");
  EXPECT_FALSE(model().cell.has_value());
  EXPECT_TRUE(model().atoms.empty());
  // The blue of a viewer just reset is 0.9. The BKG line further down in the refused file has not
  // been applied.
  EXPECT_EQ(vw::view().background_colour[2], 0.9f);
}

}  // namespace

// Cell, axes, box and view on the model: the cells of the frame in boxes of
// several sizes, the orthogonalisation and the axis arrows, refused cells,
// the box test, the spheres compiled per atom, the hidden atoms of the master
// list, and the view's viewport, trackball, zoom and pan.
#include "tlvr_viewer_graphics.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;

using ViewerCell = Viewer_Test;
using ViewerAtoms = Viewer_Test;
using ViewerView = Viewer_Test;

// A cell is listed when the whole of it lies in the box. The limits -1.5 to 1.5 hold the cells
// from -1 to 0 and from 0 to 1 and leave out the halves at both ends; a box of 2 by 2 by 2 holds
// eight.
TEST_F(ViewerCell, MultipleCellsFillTheBox) {
  vw::Set_Cell({4, 4, 4}, {90, 90, 90});
  vw::scene().cell->multiple = true;
  struct Case {
    vw::Box_Limits box;
    std::size_t cells;
  };
  for (const Case& c : {Case{vw::Default_Box_Limits, 1}, Case{{-1.5f, 1.5f, 0, 1, 0, 1}, 2},
                        Case{{0, 2, 0, 2, 0, 2}, 8}}) {
    vw::Set_Box_Limits(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
    EXPECT_EQ(vw::Cell_Translations().size(), c.cells);
  }
  vw::Set_Box_Limits(-1.5f, 1.5f, 0, 1, 0, 1);
  EXPECT_EQ(vw::Cell_Translations(), (std::vector<std::array<int, 3>>{{-1, 0, 0}, {0, 0, 0}}));
  // With multiple off the list falls to one cell, although the box still reaches from -1.5 to 1.5.
  vw::scene().cell->multiple = false;
  EXPECT_EQ(vw::Cell_Translations().size(), 1u);
}

// Gamma 120 puts b at (3 cos 120, 3 sin 120, 0), about (-1.5, 2.598, 0), and gives a volume of 3 *
// 3 * 5 * sin 120, about 38.97. Edges 1 and 11 are looked up by index, so the order of the frame's
// edges is part of what is checked.
TEST_F(ViewerCell, TheFrameAndTheAxesOfAHexagonalCell) {
  vw::Set_Cell({3, 3, 5}, {90, 90, 120});
  const vw::Scene_Cell& cell = *vw::scene().cell;
  ASSERT_EQ(cell.frame_edges.size(), 12u);
  EXPECT_TRUE(near3(cell.frame_edges[1][1], {-1.5f, 3 * std::sqrt(3.0f) / 2, 0})) << "O-B";
  EXPECT_TRUE(near3(cell.frame_edges[11][1], vw::Frac_To_Cart({1, 1, 1}))) << "BC-ABC last";
  EXPECT_NEAR(cell.volume, 9 * 5 * std::sqrt(3.0f) / 2, 1e-3);
  // The tips are measured from the glyph's own origin: c ends at (0, 0, 2) although the glyph
  // stands at -0.3 on each axis.
  const vw::Axis_Glyph& b = vw::scene().axes->axes[1];
  EXPECT_TRUE(near3(b.tip, {2.0f * -0.5f, 2.0f * std::sqrt(3.0f) / 2, 0})) << "the b arrow along (cos 120, sin 120, 0)";
  EXPECT_TRUE(near3(b.spherical, {2, 120, 0}, 1e-3f));
  EXPECT_TRUE(near3(vw::scene().axes->axes[2].tip, {0, 0, 2}));
  EXPECT_TRUE(near3(vw::scene().axes->origin, {-0.3f, -0.3f, -0.3f}));
  EXPECT_EQ(vw::scene().axes->length, 2.0f);
}

TEST_F(ViewerCell, NonPositiveCellValuesChangeNothing) {
  vw::Set_Cell({4, 5, 6}, {90, 90, 90});
  // The flag is lowered by hand so that a refused call which still raised it would show below. The
  // refused cells have c = 4 against the kept 6, so c is the length that would give away an
  // accepted call.
  vw::scene().cell_changed = false;
  const vw::Scene_Cell before = *vw::scene().cell;
  for (const vw::Vec3f angles : {vw::Vec3f{0, 90, 90}, vw::Vec3f{90, -90, 90}}) vw::Set_Cell({4, 4, 4}, angles);
  vw::Set_Cell({4, 0, 4}, {90, 90, 90});
  EXPECT_EQ(vw::scene().cell->a, before.a);
  EXPECT_EQ(vw::scene().cell->c, before.c);
  EXPECT_FALSE(vw::scene().cell_changed);
}

TEST_F(ViewerCell, TheBoxCountsItsFacesAndSetsTheViewsSizeAndCentre) {
  vw::Set_Cell({4, 5, 6}, {90, 90, 90});
  // The limits are fractions of the cell. They span 4, 2 * 5 and 2 * 6, so the largest extent is
  // 12, and their middle (0.5, 1, 0) lies at (2, 5, 0) in Cartesian lengths.
  vw::Set_Box_Limits(0, 1, 0, 2, -1, 1);
  EXPECT_TRUE(vw::Inside_Box({0, 2, -1}));
  EXPECT_TRUE(vw::Inside_Box({1, 0, 1}));
  EXPECT_FALSE(vw::Inside_Box({1.0001f, 0, 0}));
  EXPECT_EQ(vw::scene().scene_size, 12.0) << "the largest Cartesian extent, 2 c";
  EXPECT_TRUE(near3(vw::scene().box_centre, {2, 5, 0}));
}

TEST_F(ViewerAtoms, AnAtomAtTheOriginIsDrawnAtTheEightCorners) {
  vw::Set_Cell({4, 4, 4}, {90, 90, 90});
  vw::Default_Box();
  vw::Add_Atom("Fe1", "Fe", {0, 0, 0}, 0.5f, 0.75f, false);
  const vw::Scene_Atom& a = vw::scene().atoms[0];
  // The faces of the box count as inside, so the shifts by 0 and by 1 along each axis both
  // qualify: 2 * 2 * 2 spheres.
  EXPECT_EQ(a.spheres.size(), 8u);
  EXPECT_EQ(a.colour, (vw::Colour{0.62f, 0.31f, 0.01f, 1.0f}));
  // Molecule mode: one sphere per atom, even outside the box.
  vw::scene().fit_box_to_atoms = true;
  vw::Add_Atom("C1", "C", {3, 3, 3}, 0.5f, 0.77f, false);
  EXPECT_EQ(vw::scene().atoms[1].spheres.size(), 1u);
}

TEST_F(ViewerAtoms, HiddenAtomsLeaveTheMasterListAndChangesRecompileOnlyWhatTheyMust) {
  vw::Add_Atom("H1", "H", {0.5f, 0.5f, 0.5f}, 0.5f, 0.37f, false);
  vw::Add_Atom("D1", "D", {0.5f, 0.5f, 0.4f}, 0.5f, 0.37f, false);
  vw::Add_Atom("Ho1", "HO", {0.5f, 0.5f, 0.3f}, 0.5f, 1.0f, false);
  vw::Add_Atom("h1", "h", {0.5f, 0.5f, 0.2f}, 0.5f, 1.0f, false);
  // The rule compares the whole element symbol with its case, which is why HO, beginning with an
  // H, and the small h are among the atoms.
  vw::Set_Hydrogens_Hidden(true);
  // Turns atom numbers counted from 1 into the serials that the master list holds, so the expected
  // list does not depend on the serial values themselves.
  auto serials = [](std::initializer_list<int> atoms) {
    std::vector<long> s;
    for (int n : atoms) s.push_back(vw::scene().atoms[static_cast<std::size_t>(n - 1)].serial);
    return s;
  };
  EXPECT_EQ(vw::scene().atom_master_entries, serials({3, 4})) << "H and D hidden, HO and h shown";
  vw::Set_Atoms_Hidden(false);
  EXPECT_EQ(vw::scene().atom_master_entries.size(), 4u);
  const long compiled = vw::scene().atoms[0].compilations;
  vw::Atom_Change label;
  label.label = "H9";
  vw::Modify_Atom(1, label);
  EXPECT_EQ(vw::scene().atoms[0].compilations, compiled) << "a new label alone recompiles nothing";
  vw::Atom_Change radius;
  radius.radius = 0.5f;
  vw::Modify_Atom(1, radius);
  EXPECT_EQ(vw::scene().atoms[0].compilations, compiled + 1);
  EXPECT_EQ(vw::Atom_Name_List(),
            (std::vector<std::string>{"H H9         ", "D D1         ", "HO Ho1       ", "h h1         ",
                                      "-New atom-   "}));
  // Numbers outside 1 to 4 are answered with a placeholder of question marks instead of an atom.
  EXPECT_EQ(vw::Get_Atom(0).label, "???       ");
  EXPECT_EQ(vw::Get_Atom(9).element, "??");
  EXPECT_EQ(vw::Find_Atoms_By_Element("D").size(), 1u);
  vw::Delete_Atom(2);
  EXPECT_EQ(vw::scene().atoms.size(), 3u);
}

TEST_F(ViewerAtoms, AChangedGroupRecompilesTheAtomsAtTheNextRedraw) {
  vw::Add_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  EXPECT_EQ(vw::scene().atoms[0].multiplicity, 1);
  // This redraw uses up the changes raised by adding the atom, so the next one has the group to
  // react to. At the general position (0.1, 0.2, 0.3) the inversion of P -1 adds one equivalent
  // atom.
  vw::Draw_Scene();
  vw::Set_Space_Group("P -1");
  EXPECT_TRUE(vw::scene().group_changed);
  vw::Draw_Scene();
  EXPECT_EQ(vw::scene().atoms[0].multiplicity, 2);
  EXPECT_FALSE(vw::scene().group_changed) << "the redraw lowers the flags";
}

TEST_F(ViewerView, TheSquareViewportAndTheProjection) {
  // The side is the larger of width and height. In both cases y is lowered by half their
  // difference, 60, before the pan is added, while x is the pan alone: 5 - 60 = -55 and 10.
  EXPECT_EQ(vw::Square_Viewport(600, 480, {0, 0}), (std::array<int, 3>{0, -60, 600}));
  EXPECT_EQ(vw::Square_Viewport(480, 600, {10, 5}), (std::array<int, 3>{10, -55, 600})) << "not centred across";
  vw::Set_Cell({4, 4, 4}, {90, 90, 90});
  vw::view().zoom_factor = 2.0f;
  // The half width is zoom times 1.3 times the scene size, which is 4 for one cell of edge 4. A
  // larger zoom factor therefore shows more and draws smaller.
  EXPECT_NEAR(vw::Projection_Half_Width(), 2.0 * 1.3 * 4.0, 1e-5);
}

TEST_F(ViewerView, TrackballZoomAndPan) {
  vw::View_State& v = vw::view();
  v.viewport_width = 200;
  v.viewport_height = 100;
  // A click without movement leaves the orientation.
  vw::Mouse_Button_Down(100, 50);
  vw::Mouse_Move(100, 50, vw::Mouse_Rotate);
  vw::Mouse_Button_Up();
  EXPECT_EQ(v.view_quaternion, vw::Identity_Quaternion);
  // A drag to the right turns about y; one that leaves the field keeps turning.
  vw::Mouse_Button_Down(100, 50);
  vw::Mouse_Move(150, 50, vw::Mouse_Rotate);
  const vw::Quaternion once = v.view_quaternion;
  EXPECT_GT(once[2], 0.0f);
  EXPECT_NEAR(once[1], 0.0f, 1e-6);
  // The held point is now far right of the 200 pixel field. A larger turn means a smaller first
  // component, the cosine of half the angle.
  vw::Mouse_Move(500, 50, vw::Mouse_Rotate);
  EXPECT_LT(v.view_quaternion[0], once[0]) << "outside the field the point is clamped to the rim";
  EXPECT_FALSE(vw::glyphs().normal_quality) << "coarse while dragging";
  vw::Mouse_Button_Up();
  EXPECT_TRUE(vw::glyphs().normal_quality);
  // Pixel y grows downwards and the trackball's y upwards, so a point beyond the upper left corner
  // lands at 135 degrees on the rim, where z is 0.
  EXPECT_TRUE(near3(vw::Trackball_Project(-5, -5, 200, 100), {-std::sqrt(0.5f), std::sqrt(0.5f), 0}));
  // Zoom: a horizontal drag zooms in by 5 % a message, down zooms out.
  vw::Mouse_Button_Down(10, 10);
  vw::Mouse_Move(20, 10, vw::Mouse_Zoom);
  EXPECT_FLOAT_EQ(v.zoom_factor, 0.95f);
  vw::Mouse_Move(20, 30, vw::Mouse_Zoom);
  // The step is 5 % whether the mouse moved 10 pixels, as before, or 20 as here, and successive
  // steps multiply.
  EXPECT_FLOAT_EQ(v.zoom_factor, 0.95f * 1.05f);
  vw::Mouse_Button_Up();
  // Pan in pixels, y upwards; the centring takes it back and keeps the rest.
  vw::Mouse_Button_Down(10, 10);
  vw::Mouse_Move(30, 40, vw::Mouse_Translate);
  vw::Mouse_Button_Up();
  EXPECT_EQ(v.pan_offset, (std::array<int, 2>{20, -30}));
  const vw::Quaternion turned = v.view_quaternion;
  vw::Centre_View();
  EXPECT_EQ(v.pan_offset, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(v.view_quaternion, turned);
  EXPECT_FLOAT_EQ(v.zoom_factor, 0.95f * 1.05f);
  // Moves without a held button do nothing.
  vw::Mouse_Move(90, 90, vw::Mouse_Translate);
  EXPECT_EQ(v.pan_offset, (std::array<int, 2>{0, 0}));
}

TEST(ViewerGlyphs, QualityAndArrowSettingsKeepTheirRanges) {
  // This test runs without the fixture, so it has to restore the defaults itself.
  vw::Reset_Viewer_State();
  vw::Glyph_Settings& g = vw::glyphs();
  vw::Set_Glyph_Quality(5);
  vw::Set_Glyph_Quality(61);
  // Both 5 and 61 were refused and the default of 20 stands.
  EXPECT_EQ(g.sphere_slices, 20);
  vw::Set_Glyph_Quality(6);
  EXPECT_EQ(g.sphere_slices, 6);
  EXPECT_EQ(g.arrow_slices, 6);
  vw::Set_Coarse_Quality();
  EXPECT_EQ(g.cylinder_slices, 2);
  vw::Set_Normal_Quality();
  EXPECT_EQ(g.cylinder_slices, 6) << "back to the last quality set";
  // The setters take hundredths: 6 means 0.06. Head and shaft lengths add up to 1, so a head of 30
  // leaves a shaft of 0.7.
  vw::Set_Arrow_Head_Radius(6);
  EXPECT_DOUBLE_EQ(g.arrow_head_radius, 0.27) << "narrower than the shaft: refused";
  vw::Set_Arrow_Head_Length(30);
  EXPECT_DOUBLE_EQ(g.arrow_shaft_length, 0.7);
  vw::Set_Arrow_Head_Length(40);
  EXPECT_DOUBLE_EQ(g.arrow_shaft_length, 0.6);
  vw::Set_Arrow_Shaft_Radius(30);
  EXPECT_DOUBLE_EQ(g.arrow_shaft_radius, 0.3) << "wider than the head is taken";
}

}  // namespace

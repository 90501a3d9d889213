// The 3-D model store: a lit sphere exported at 600 x 480 shows its disc at
// the centre with the lit side brighter; transforms compose on the right; a
// model saved and loaded again renders the same picture; damaged model
// files are refused with the line at fault and leave the store as it was.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gui_test_support.h"
#include "tool_tests.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiModel3d = Kit_Test;

namespace {

// A failed read is recorded with EXPECT, because ASSERT returns without a value and cannot stand
// in a function that returns an image. The caller then goes on with whatever the image holds.
gk::Rgba_Image read_back(const std::string& file) {
  gk::Rgba_Image image;
  std::string error;
  EXPECT_TRUE(drv::read_png(file, image, error)) << error;
  return image;
}

}  // namespace

TEST_F(GuiModel3d, LitSphereShowsAShadedDiscAtTheCentre) {
  Scratch_Directory dir("tlvr_gui_sphere");
  drawing_bitmap(10, 10);
  lit_sphere();
  std::string file = (dir.path / "sphere.png").string();
  gk::W3dExportImage(file, 600, 480, gk::RenderGouraud);
  expect_lit_disc(read_back(file));
  // The counts are those of 25 rings of 48 points each, with 24 bands of 48 facets between the
  // rings.
  EXPECT_EQ(gk::InfoW3d(gk::W3dVertexCount), 25 * 48);
  EXPECT_EQ(gk::InfoW3d(gk::W3dFacetCount), 24 * 48);
}

TEST_F(GuiModel3d, TransformsComposeOnTheRight) {
  Scratch_Directory dir("tlvr_gui_transform");
  gk::W3dReset();
  // As the x axis of the grid model: rotate -90 about z, then translate in the turned frame.
  gk::W3dRotate('Z', -90.0f);
  // The latest transform acts on a point first. The origin is moved to (0.8, 0, 1.1), and the
  // earlier turn by -90 degrees about z then takes it to (0, -0.8, 1.1). In the other order it
  // would end at (0.8, 0, 1.1).
  gk::W3dTranslate(0.8f, 0.0f, 1.1f);
  gk::W3dVertices({0.0f, 0.0f}, {0.0f, 1.5f}, {0.0f, 0.0f});
  gk::W3dTransformPush();
  gk::W3dScale(2.0f, 2.0f, 2.0f);
  // Under the pushed scale (0, 1, 0) becomes (0, 2, 0) and ends at (2, -0.8, 1.1). The same point
  // after the pop ends at (1, -0.8, 1.1), which shows that the scale is gone.
  gk::W3dVertices({0.0f}, {1.0f}, {0.0f});
  gk::W3dTransformPop();
  gk::W3dVertices({0.0f}, {1.0f}, {0.0f});
  std::string file = (dir.path / "t.w3d").string();
  ASSERT_TRUE(gk::W3dSave(file));
  // The saved text is read here because its VERTEX lines hold the coordinates after the transform,
  // in the order in which the vertices were added.
  std::istringstream in(tool_tests::file_text(file));
  std::vector<std::array<double, 3>> v;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VERTEX ", 0) == 0) {
      std::istringstream w(line.substr(7));
      std::array<double, 3> p{};
      w >> p[0] >> p[1] >> p[2];
      v.push_back(p);
    }
  // The size is asserted first, since the loop below indexes four entries.
  ASSERT_EQ(v.size(), 4u);
  const std::array<double, 3> want[] = {{0.0, -0.8, 1.1}, {1.5, -0.8, 1.1}, {2.0, -0.8, 1.1}, {1.0, -0.8, 1.1}};
  for (std::size_t i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[i][static_cast<std::size_t>(c)], want[i][static_cast<std::size_t>(c)], 1e-5) << i;
  gk::InfoError(1);
  // The single push above has already been popped, so this pop finds nothing to take back and must
  // report an error.
  gk::W3dTransformPop();
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  gk::W3dReset(3);
  // Four vertices against a limit of three: the call is refused as a whole, so the count stays 0
  // and does not stop at 3.
  gk::W3dVertices({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3});
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  EXPECT_EQ(gk::InfoW3d(gk::W3dVertexCount), 0);
}

TEST_F(GuiModel3d, SavedModelLoadsBackToTheSamePicture) {
  Scratch_Directory dir("tlvr_gui_w3d");
  int bitmap = drawing_bitmap(200, 160);
  gk::W3dReset(100, 100, 6);
  gk::W3dDefineMaterial(1, gk::IRGB(160, 50, 192));
  gk::W3dDefineMaterial(6, gk::IRGB(0, 0, 0));
  gk::IGrColourRGB(gk::IRGB(0, 0, 0));
  gk::W3dVertices({-1, 1, 1, -1}, {0, 0, 0.5f, 0.2f}, {-1, -1, 1, 1});
  gk::W3dSelectMaterial(1);
  // Vertices are numbered from 1, and the first number is repeated to close the outline.
  gk::W3dFacet({1, 2, 3, 4, 1});
  gk::W3dSelectMaterial(6);
  gk::W3dRotate('Z', -90.0f);
  gk::W3dRevolve({0.0f, 0.05f, 0.05f, 0.0f}, {-1.0f, -1.0f, 1.0f, 1.0f}, 8);
  // Without this reset the text would also carry the turn that was meant for the revolved rod.
  gk::W3dTransformReset();
  gk::W3dRotate('X', -90.0f);
  gk::W3dScale(0.1f, 0.2f, 0.1f);
  gk::W3dTextStyle(102, 1);
  gk::W3dText("12.3");
  gk::W3dCamera(-6.0f, 4.0f, 6.0f);
  gk::W3dLight(0.0f, 8.0f, 8.0f);
  std::string model = (dir.path / "grid.w3d").string();
  std::string first = (dir.path / "first.png").string(), second = (dir.path / "second.png").string();
  ASSERT_TRUE(gk::W3dSave(model));
  gk::W3dExportImage(first);
  int facets = gk::InfoW3d(gk::W3dFacetCount);
  EXPECT_EQ(gk::InfoW3d(gk::W3dTextCount), 1);
  // The store is emptied so that what is counted and drawn below can have come from the file
  // alone.
  gk::W3dReset();
  EXPECT_EQ(gk::InfoW3d(gk::W3dFacetCount), 0);
  ASSERT_TRUE(gk::W3dLoad(model)) << gk::gui_kit_error_message;
  EXPECT_EQ(gk::InfoW3d(gk::W3dFacetCount), facets);
  // Only the defined materials, 1 and 6, are counted; the numbers between them do not add to it.
  EXPECT_EQ(gk::InfoW3d(gk::W3dMaterialCount), 2);
  gk::W3dExportImage(second);
  gk::Rgba_Image a = read_back(first), b = read_back(second);
  // Equal bytes mean that the file must carry everything the picture depends on, the camera, light
  // and text included, not just the geometry.
  EXPECT_EQ(a.rgba, b.rgba);
  // Saving what was loaded gives the same file.
  std::string again = (dir.path / "again.w3d").string();
  ASSERT_TRUE(gk::W3dSave(again));
  EXPECT_EQ(tool_tests::file_text(model), tool_tests::file_text(again));
  // The store draws into a window's bitmap as well: the surface's colour shows.
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  // The solid mode is expected to show the plain material colour, so the search below can ask for
  // an exact match, and a single such pixel is enough.
  gk::W3dRender(gk::RenderSolid);
  gk::Rgba_Image drawn;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_w3d_bitmap.png", drawn));
  bool purple = false;
  for (int y = 0; y < drawn.height && !purple; ++y)
    for (int x = 0; x < drawn.width && !purple; ++x) purple = colour_near(drawn, x, y, {160, 50, 192}, 0);
  EXPECT_TRUE(purple);
}

TEST_F(GuiModel3d, DamagedModelFilesAreRefusedAndTheStoreStays) {
  Scratch_Directory dir("tlvr_gui_w3d_bad");
  lit_sphere();
  // The store holds the sphere throughout, so a refused file that had replaced or added anything
  // would change this count.
  int vertices = gk::InfoW3d(gk::W3dVertexCount);
  struct Case {
    const char* text;
    // The line the message must name, counted from 1; 0 stands for a fault without a line to
    // check.
    int line;
  };
  const Case cases[] = {
      {"", 0},
      {"W3D 2\nEND\n", 1},
      {"W3D 1\nVERTEX 1 2\nEND\n", 2},
      {"W3D 1\nVERTEX 1 2 nan\nEND\n", 2},
      {"W3D 1\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\nFACET 1 0 3 1 2 4\nEND\n", 5},
      {"W3D 1\nFACET 1 0 2 1 2\nEND\n", 2},
      {"W3D 1\nLIMITS 1 1 1\nVERTEX 0 0 0\nVERTEX 1 0 0\nEND\n", 4},
      {"W3D 1\nMATERIAL 1 16777216\nEND\n", 2},
      {"W3D 1\nTEXT 1 2\nPOLY 2 0 0 0 1 1 1\nEND\n", 4},
      {"W3D 1\nPOLY 2 0 0 0 1 1 1\nEND\n", 2},
      {"W3D 1\nTEXT 1 1\nPOLY 3 0 0 0 1 1 1\nEND\n", 3},
      {"W3D 1\nCAMERA 1 2 3\n", 2},
      {"W3D 1\nEND\nVERTEX 0 0 0\n", 3},
      {"W3D 1\nSPHERE 1\nEND\n", 2},
  };
  std::string file = (dir.path / "bad.w3d").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    { std::ofstream(file, std::ios::binary) << c.text; }
    // Cleared so that the message of the case before cannot satisfy the searches below.
    gk::gui_kit_error_message.clear();
    EXPECT_FALSE(gk::W3dLoad(file));
    EXPECT_NE(gk::gui_kit_error_message.find(file), std::string::npos);
    if (c.line > 0) {
      EXPECT_NE(gk::gui_kit_error_message.find("line " + std::to_string(c.line) + ":"), std::string::npos)
          << gk::gui_kit_error_message;
    }
    EXPECT_EQ(gk::InfoW3d(gk::W3dVertexCount), vertices);
  }
  EXPECT_FALSE(gk::W3dLoad((dir.path / "none.w3d").string()));
}

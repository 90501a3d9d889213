// The isosurface view headless: the surface of a spherical Gaussian against
// its analytic radius, an empty surface, the command chosen twice, the
// mouse turns and zoom, the depth shades, the groups of each kind as the
// picture shows them, the level and limits dialogs and the reset; and the
// structure fragment of the .enl file with its refusals.
#include <cmath>
#include <random>

#include "gorvex_test_support.h"

namespace gorvex_test {
namespace {

using Isosurface = Gorvex_Test;

constexpr float cell = 10.0f;     // a cubic cell, angstrom
constexpr float width = 1.2f;     // the Gaussian's standard deviation, angstrom
constexpr float height = 10.0f;   // its peak

// A spherical Gaussian about the cell's centre on an n^3 grid, with atoms
// at the corners of a triangle about the centre.
void open_gaussian(const fs::path& dir, int n = 32) {
  Test_Map m;
  m.lengths = {cell, cell, cell};
  m.grid = {n, n, n};
  m.group = "P 1";
  m.atoms = {{"C1", {0.5f, 0.5f, 0.5f}}, {"C2", {0.6f, 0.5f, 0.5f}}, {"O3", {0.5f, 0.65f, 0.55f}}};
  m.density = [](float x, float y, float z) {
    const float dx = (x - 0.5f) * cell, dy = (y - 0.5f) * cell, dz = (z - 0.5f) * cell;
    return height * std::exp(-(dx * dx + dy * dy + dz * dz) / (2.0f * width * width));
  };
  write_map(dir / "iso.bin", m);
  g::Gorvex_Init();
  g::Binary_Map_File = "iso.bin";
  g::Input_Kind = 1;
  g::Code_Name = "iso";
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
}

// The sigma level of a density level (the test maps keep a deviation of 1).
float sigma_level_of(float level) { return (level - g::Map_Mean) / g::Map_Sigma; }

float length(const std::array<float, 4>& r) { return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]); }

TEST_F(Isosurface, TheSurfaceOfASphericalGaussianLiesAtItsRadius) {
  open_gaussian(dir);
  const float level = 2.0f;
  g::Iso_Sigma_Level = sigma_level_of(level);
  g::View_Command(g::g_isosurface);
  EXPECT_EQ(g::Plot_Kind, 4);
  EXPECT_EQ(drv::menu_state(g::g_isosurface, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(g::g_contour, gk::ItemChecked), 0);
  for (const int item : {g::g_plane, g::g_pointer, g::g_atoms, g::g_ascii, g::g_foreground})
    EXPECT_EQ(drv::menu_state(item, gk::ItemEnabled), 0) << item;
  EXPECT_EQ(drv::status_text(1), " ");
  ASSERT_GT(g::Iso_Vertex_Count, 100);
  const float radius = width * std::sqrt(2.0f * std::log(height / level));
  const float step = cell / 32.0f;
  for (int n = 0; n < g::Iso_Vertex_Count; ++n)
    ASSERT_NEAR(length(g::Iso_Vertices[static_cast<std::size_t>(n)]), radius, step) << n;
  // Centred on the mean of the vertices, the cell's centre.
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(g::Scene_Centre[static_cast<std::size_t>(d)], 5.0f, 0.05f);
  // The units: the extent widened by 0.2 of it on each side.
  float lo = 1e9f, hi = -1e9f;
  for (int n = 0; n < g::Iso_Vertex_Count; ++n)
    lo = std::min(lo, g::Iso_Vertices[static_cast<std::size_t>(n)][0]),
    hi = std::max(hi, g::Iso_Vertices[static_cast<std::size_t>(n)][0]);
  EXPECT_NEAR(g::View_Units.h_max - g::View_Units.h_min, 1.4f * (hi - lo), 1e-4f);
  // The picture holds the surface: pixels of the depth shades.
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, (dir / "iso.png").string()));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "iso.png").string(), image, error)) << error;
  int shaded = 0;
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4) shaded += image.rgba[p] + image.rgba[p + 1] + image.rgba[p + 2] > 0;
  EXPECT_GT(shaded, 100);

  // Chosen again: neither rebuilt nor turned back.
  g::View_Rotation[0] = {0, 1, 0};
  g::Iso_Vertices[0][0] = 99.0f;
  g::View_Command(g::g_isosurface);
  EXPECT_EQ(g::Iso_Vertices[0][0], 99.0f);
  EXPECT_EQ(g::View_Rotation[0], (g::Vec3{0, 1, 0}));
  // Left and entered again: still the isosurface view, with its states.
  g::Leave_Graphics_Mode();
  g::Enter_Graphics_Mode();
  EXPECT_EQ(drv::menu_state(g::g_isosurface, gk::ItemChecked), 1);
  for (const int item : {g::g_plane, g::g_pointer, g::g_axis}) EXPECT_EQ(drv::menu_state(item, gk::ItemEnabled), 0) << item;
  g::View_Command(g::g_contour);
  EXPECT_EQ(drv::menu_state(g::g_plane, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(g::g_pointer, gk::ItemEnabled), 1);
  g::Leave_Graphics_Mode();
}

TEST_F(Isosurface, ALevelAboveTheMaximumDrawsNothingAndKeepsTheUnits) {
  open_gaussian(dir, 16);
  g::Iso_Sigma_Level = sigma_level_of(2.0f * height);
  g::View_Units = {-1.0f, 2.0f, -3.0f, 4.0f, 0.0f, 0.0f};
  g::View_Command(g::g_isosurface);
  EXPECT_EQ(g::Iso_Vertex_Count, 0);
  EXPECT_EQ(g::View_Units.h_min, -1.0f);
  EXPECT_EQ(g::View_Units.v_max, 4.0f);
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, (dir / "empty.png").string()));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "empty.png").string(), image, error)) << error;
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4)
    ASSERT_EQ(image.rgba[p] + image.rgba[p + 1] + image.rgba[p + 2], 0) << p;
  g::Leave_Graphics_Mode();
}

TEST_F(Isosurface, TheMouseTurnsAndZoomsTheScene) {
  open_gaussian(dir, 16);
  g::Iso_Sigma_Level = sigma_level_of(2.0f);
  g::View_Command(g::g_isosurface);
  ASSERT_GT(g::Iso_Vertex_Count, 0);
  const auto before = g::Iso_Vertices;
  const int count = g::Iso_Vertex_Count;
  // Button 1 across the whole width: 45 degrees about the vertical axis.
  drv::mouse(gk::MouseButDown, 0, 1, 0.0f, 0.5f);
  drv::mouse(gk::MouseMove, 0, 1, 1.0f, 0.5f);
  int kind = 0;
  gk::Win_Message message;
  for (gk::WMessagePeek(kind, message); kind != 0; gk::WMessagePeek(kind, message)) g::Graphics_Dispatch(kind, message);
  const float c = std::cos(0.785398163f), s = std::sin(0.785398163f);
  for (int n = 0; n < count; n += 7) {
    const auto& a = before[static_cast<std::size_t>(n)];
    const auto& b = g::Iso_Vertices[static_cast<std::size_t>(n)];
    EXPECT_NEAR(b[0], a[0] * c - a[2] * s, 1e-4f);
    EXPECT_NEAR(b[1], a[1], 1e-5f);
    EXPECT_NEAR(b[2], a[0] * s + a[2] * c, 1e-4f);
    EXPECT_EQ(b[3], a[3]);
  }
  // The accumulated turn takes a fresh mesh to the same orientation.
  const auto turned = g::Iso_Vertices;
  g::Build_Isosurface();
  g::Rotate_Scene();
  for (int n = 0; n < count; n += 7)
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(g::Iso_Vertices[static_cast<std::size_t>(n)][static_cast<std::size_t>(d)],
                  turned[static_cast<std::size_t>(n)][static_cast<std::size_t>(d)], 1e-4f);
  // Ten zoom steps with button 3 enlarge by 1.05^10; the units stay.
  const auto units = g::View_Units;
  const auto start = g::Iso_Vertices;
  drv::mouse(gk::MouseButDown, 0, 3, 0.5f, 0.0f);
  for (int k = 1; k <= 10; ++k) drv::mouse(gk::MouseMove, 0, 3, 0.5f, 0.05f * static_cast<float>(k));
  for (gk::WMessagePeek(kind, message); kind != 0; gk::WMessagePeek(kind, message)) g::Graphics_Dispatch(kind, message);
  for (int n = 0; n < count; n += 7)
    EXPECT_NEAR(length(g::Iso_Vertices[static_cast<std::size_t>(n)]),
                length(start[static_cast<std::size_t>(n)]) * std::pow(1.05f, 10.0f), 1e-3f);
  EXPECT_EQ(g::View_Units.h_min, units.h_min);
  EXPECT_EQ(g::View_Units.v_max, units.v_max);
  g::Leave_Graphics_Mode();
}

// Where a point of the view's units lands in a picture of the bitmap.
std::array<int, 2> pixel_of(float x, float y, int w, int h) {
  const auto& u = g::View_Units;
  return {static_cast<int>(std::lround((x - u.h_min) / (u.h_max - u.h_min) * static_cast<float>(w - 1))),
          static_cast<int>(std::lround((u.v_max - y) / (u.v_max - u.v_min) * static_cast<float>(h - 1)))};
}

bool drawn_near(const gk::Rgba_Image& image, std::array<int, 2> at, int colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = at[0] + dx, y = at[1] + dy;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const std::size_t p = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x));
      if (std::abs(image.rgba[p] - (colour & 0xFF)) <= 8 && std::abs(image.rgba[p + 1] - ((colour >> 8) & 0xFF)) <= 8 &&
          std::abs(image.rgba[p + 2] - ((colour >> 16) & 0xFF)) <= 8)
        return true;
    }
  return false;
}

TEST_F(Isosurface, EachKindOfGroupIsDrawnAsTheKindsTableSaysShadedByDepth) {
  open_gaussian(dir, 16);
  EXPECT_EQ(g::Depth_Colour_Index(-2.0f, -2.0f, 3.0f), 95.0f);
  EXPECT_EQ(g::Depth_Colour_Index(3.0f, -2.0f, 3.0f), 83.0f);
  g::Plot_Kind = 4;
  g::Fragment_On = false;
  // Groups of kinds 1 to 6 side by side along x, each in a square of its
  // own, a record of kind 0 between them; z rises with the kind.
  std::vector<std::array<float, 4>> list;
  const auto add = [&](int kind, float x0, std::vector<std::array<float, 2>> corners) {
    for (const auto& c : corners) list.push_back({x0 + c[0], c[1], static_cast<float>(kind), static_cast<float>(kind)});
  };
  const std::vector<std::array<float, 2>> tri{{0, 0}, {0.8f, 0}, {0, 0.8f}}, quad{{0, 1}, {0.8f, 1}, {0.8f, 1.8f}, {0, 1.8f}},
      tri2{{0, 2}, {0.8f, 2}, {0, 2.8f}};
  const auto join = [](std::vector<std::array<float, 2>> a, const std::vector<std::array<float, 2>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  add(1, 0, tri);
  add(2, 1, {quad});
  list.push_back({2.5f, 0.5f, 0.0f, 0.0f});  // no kind: passed over
  add(3, 2, join(tri, quad));
  add(4, 3, join(join(tri, tri2), quad));
  add(5, 4, join(tri, {{0.5f, 2.5f}}));
  add(6, 5, join(join(tri, tri2), {{0.5f, 3.5f}}));
  g::Iso_Vertices.assign(g::iso_capacity, {});
  std::copy(list.begin(), list.end(), g::Iso_Vertices.begin());
  g::Iso_Vertex_Count = static_cast<int>(list.size());
  g::View_Units = {-0.5f, 6.5f, -0.5f, 4.0f, 0.0f, 0.0f};
  g::Draw_Isosurface_View();
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, (dir / "kinds.png").string()));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "kinds.png").string(), image, error)) << error;
  const auto shade = [](int kind) {
    return gk::InfoGrPalette(static_cast<int>(std::lround(g::Depth_Colour_Index(static_cast<float>(kind), 0.0f, 6.0f))));
  };
  const auto edge_drawn = [&](int kind, float x0, std::array<float, 2> a, std::array<float, 2> b) {
    return drawn_near(image, pixel_of(x0 + 0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), image.width, image.height),
                      shade(kind));
  };
  // Kind 1: the triangle; kind 2: the quadrilateral.
  EXPECT_TRUE(edge_drawn(1, 0, tri[0], tri[1]));
  EXPECT_TRUE(edge_drawn(1, 0, tri[1], tri[2]));
  EXPECT_TRUE(edge_drawn(2, 1, quad[1], quad[2]));
  EXPECT_TRUE(edge_drawn(2, 1, quad[2], quad[3]));
  // Kind 3: triangle and quadrilateral; kind 4: two triangles and a quadrilateral.
  EXPECT_TRUE(edge_drawn(3, 2, tri[1], tri[2]));
  EXPECT_TRUE(edge_drawn(3, 2, quad[2], quad[3]));
  EXPECT_TRUE(edge_drawn(4, 3, tri[1], tri[2]));
  EXPECT_TRUE(edge_drawn(4, 3, tri2[1], tri2[2]));
  EXPECT_TRUE(edge_drawn(4, 3, quad[2], quad[3]));
  // Kind 5: a triangle and the line from record 1 to record 4; kind 6: two
  // triangles and the line from record 4 to record 7.
  EXPECT_TRUE(edge_drawn(5, 4, tri[1], tri[2]));
  EXPECT_TRUE(edge_drawn(5, 4, tri[0], {0.5f, 2.5f}));
  EXPECT_FALSE(edge_drawn(5, 4, tri[1], {0.5f, 2.5f}));
  EXPECT_TRUE(edge_drawn(6, 5, tri2[1], tri2[2]));
  EXPECT_TRUE(edge_drawn(6, 5, tri2[0], {0.5f, 3.5f}));
  EXPECT_FALSE(edge_drawn(6, 5, tri[0], {0.5f, 3.5f}));
  // Outlines only: the inside of a triangle stays dark.
  EXPECT_FALSE(drawn_near(image, pixel_of(0.2f, 0.2f, image.width, image.height), shade(1)));
  // The depth shades run from 95 at the lowest z to 83 at the highest.
  EXPECT_EQ(shade(0), gk::InfoGrPalette(95));
  EXPECT_EQ(shade(6), gk::InfoGrPalette(83));
  g::Leave_Graphics_Mode();
}

TEST_F(Isosurface, TheLevelAndLimitsDialogsAndTheResetRebuildTheSurface) {
  open_gaussian(dir, 16);
  g::Iso_Sigma_Level = sigma_level_of(2.0f);
  g::View_Command(g::g_isosurface);
  const int first = g::Iso_Vertex_Count;
  ASSERT_GT(first, 0);
  // The level dialog: a letter shows it again, then a higher level gives a
  // smaller surface.
  drv::answer("IsoSurface Level", [](const drv::Prompt_Info&) {
    drv::type_into(120, 1256, "q");
    return drv::Prompt_Reply(gk::IdOk);
  });
  const float higher = sigma_level_of(6.0f);
  drv::answer("IsoSurface Level", [&](const drv::Prompt_Info&) {
    drv::type_into(120, 1256, std::to_string(higher));
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::select_menu(g::g_levels);
  int kind = 0;
  gk::Win_Message message;
  for (gk::WMessagePeek(kind, message); kind != 0; gk::WMessagePeek(kind, message)) g::Graphics_Dispatch(kind, message);
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_NEAR(g::Iso_Sigma_Level, higher, 1e-3f);
  EXPECT_LT(g::Iso_Vertex_Count, first);
  // Cancel changes nothing.
  drv::answer_button("IsoSurface Level", 2);
  const int count = g::Iso_Vertex_Count;
  g::Levels_Dialog();
  EXPECT_EQ(g::Iso_Vertex_Count, count);

  // The limits: a box of 2 A about the centre holds only part of the surface.
  drv::answer("IsoSurface Limits", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(121, 1261), "0.0000");
    EXPECT_EQ(drv::field_text(121, 1260), "3.00");
    for (const int f : {1261, 1262, 1263}) drv::type_into(121, f, "0.5");
    drv::type_into(121, 1260, "2");
    return drv::Prompt_Reply(gk::IdOk);
  });
  g::Map_Limits_Command();
  EXPECT_TRUE(g::Iso_Box_Fixed);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(g::Scene_Centre[static_cast<std::size_t>(d)], 5.0f, 0.3f);
  ASSERT_GT(g::Iso_Vertex_Count, 0);
  // The units span the vertices without margin.
  float lo = 1e9f, hi = -1e9f;
  for (int n = 0; n < g::Iso_Vertex_Count; ++n)
    lo = std::min(lo, g::Iso_Vertices[static_cast<std::size_t>(n)][0]),
    hi = std::max(hi, g::Iso_Vertices[static_cast<std::size_t>(n)][0]);
  EXPECT_NEAR(g::View_Units.h_min, lo, 1e-5f);
  EXPECT_NEAR(g::View_Units.h_max, hi, 1e-5f);

  // The reset: the whole map again, the box free.
  g::Level_Count = 7;
  g::Reset_View_Command();
  EXPECT_FALSE(g::Iso_Box_Fixed);
  EXPECT_EQ(g::Iso_Vertex_Count, count);
  EXPECT_EQ(g::Level_Count, 7);
  // Back to the contours: the plane dialog is there again.
  g::View_Command(g::g_contour);
  EXPECT_EQ(drv::menu_state(g::g_plane, gk::ItemEnabled), 1);
  EXPECT_FALSE(g::Iso_Box_Fixed);
  g::Leave_Graphics_Mode();
}

// ---- the structure fragment

TEST_F(Isosurface, TheFragmentIsReadCentredAndRefusedWhenDamaged) {
  open_gaussian(dir, 16);
  // A comment line and three entries: C1 linked to C2 and O3.
  write_file(dir / "iso.enl", {"! fragment", "1 1 2 2 3", "2 1 0", "  3 1 1 1  99"});
  ASSERT_TRUE(g::Read_Fragment_File());
  ASSERT_TRUE(g::Fragment_On);
  ASSERT_EQ(g::Fragment_Entries.size(), 3u);
  EXPECT_EQ(g::Fragment_Entries[0].links, 2);
  EXPECT_EQ(g::Fragment_Entries[0].link[1], 3);
  EXPECT_EQ(g::Fragment_Entries[1].links, 0);
  EXPECT_EQ(g::Fragment_Entries[2].link[0], 1);
  g::Vec3 mean{};
  for (const auto& p : g::Fragment_Cartesian)
    for (std::size_t d = 0; d < 3; ++d) mean[d] += p[d];
  for (const float m : mean) EXPECT_NEAR(m, 0.0f, 1e-5f);
  // Atom 2 is (6, 5, 5) A; the centre is the mean of the three atoms.
  EXPECT_NEAR(g::Scene_Centre[0], (5.0f + 6.0f + 5.0f) / 3.0f, 1e-4f);
  EXPECT_NEAR(g::Fragment_Cartesian[1][0], 6.0f - g::Scene_Centre[0], 1e-4f);
  // The view's units: the extent widened by 0.2 either side.
  EXPECT_NEAR(g::View_Units.h_max - g::View_Units.h_min, 1.4f * 1.0f, 1e-4f);

  // Turning by R and by its inverse gives the positions back.
  const auto fragment = g::Fragment_Cartesian;
  g::Iso_Vertex_Count = 0;
  const float a = 0.6f, c = std::cos(a), s = std::sin(a);
  g::View_Rotation = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  g::Rotate_Scene();
  g::View_Rotation = {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
  g::Rotate_Scene();
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(g::Fragment_Cartesian[k][d], fragment[k][d], 1e-5f);
  const auto kept = g::Fragment_Cartesian;

  // Refused, with a box naming the file and the line, and the fragment kept.
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"! f", "1 1 1 9", "2 1 0", "3 1 0"}, "The fragment file iso.enl, line 2: a link to entry 9, which does not exist"},
      {{"1 1 0", "2 1 0"}, "The fragment file iso.enl, line 2: more entries than the file's lines less its comment line"},
      {{"! f", "4 1 0"}, "The fragment file iso.enl, line 2: atom 4 is not in the map's atom list"},
      {{"! f", "1 2 0"}, "The fragment file iso.enl, line 2: operator 2 is not an operator of the group"},
      {{"! f", "1 1 11 1 1 1 1 1 1 1 1 1 1 1"}, "The fragment file iso.enl, line 2: an entry has at most 10 links"},
      {{"! f", "1 1 3 1"}, "The fragment file iso.enl, line 2: fewer links than the link count"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    write_file(dir / "iso.enl", k.lines);
    const std::size_t before = error_messages().size();
    EXPECT_FALSE(g::Read_Fragment_File());
    const auto messages = error_messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), k.message);
    EXPECT_EQ(g::Fragment_Entries.size(), 3u);
  }
  // A file of one line leaves the fragment as it was.
  write_file(dir / "iso.enl", {"1 1 0"});
  EXPECT_FALSE(g::Read_Fragment_File());
  EXPECT_EQ(g::Fragment_Entries.size(), 3u);
  EXPECT_EQ(g::Fragment_Cartesian, kept);
  g::Leave_Graphics_Mode();
}

TEST_F(Isosurface, DamagedFragmentFilesAreReadOrRefusedWithoutHarm) {
  open_gaussian(dir, 8);
  const std::string good = "! fragment\n1 1 2 2 3\n2 1 1 1\n3 1 1 1\n";
  std::mt19937 random(156);
  for (int trial = 0; trial < 300; ++trial) {
    tool_tests::write_file(dir / "iso.enl", tool_tests::damaged_copy(good, 1 + trial % 4, random));
    if (!g::Read_Fragment_File()) continue;
    // What was taken refers to atoms and entries that exist.
    for (const auto& e : g::Fragment_Entries) {
      ASSERT_GE(e.atom, 1);
      ASSERT_LE(e.atom, 3);
      ASSERT_LE(e.links, g::max_fragment_links);
      for (int k = 0; k < e.links; ++k) {
        ASSERT_GE(e.link[static_cast<std::size_t>(k)], 1);
        ASSERT_LE(e.link[static_cast<std::size_t>(k)], static_cast<int>(g::Fragment_Entries.size()));
      }
    }
    ASSERT_EQ(g::Fragment_Cartesian.size(), g::Fragment_Entries.size());
  }
  g::Leave_Graphics_Mode();
}

TEST_F(Isosurface, AFragmentOfOneXHasAViewOfNoWidthAndItsBondsAreDrawnOnce) {
  open_gaussian(dir, 16);
  write_file(dir / "iso.enl", {"! same x", "1 1 1 2", "3 1 1 1"});
  ASSERT_TRUE(g::Read_Fragment_File());
  EXPECT_EQ(g::View_Units.h_min, g::View_Units.h_max);
  EXPECT_NEAR(g::View_Units.h_min, 0.0f, 1e-5f);
  // In the view the fragment's centre is the scene's; the picture draws.
  g::Iso_Sigma_Level = sigma_level_of(2.0f);
  g::View_Command(g::g_isosurface);
  EXPECT_TRUE(g::Fragment_On);
  EXPECT_NEAR(g::Scene_Centre[1], (5.0f + 6.5f) / 2.0f, 1e-4f);
  EXPECT_TRUE(drv::failures().empty());
  g::Leave_Graphics_Mode();
}

}  // namespace
}  // namespace gorvex_test

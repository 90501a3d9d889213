// The view commands of the graphics window headless: the plot kinds and
// what they enable, the pointer, atoms and legends toggles, the colours,
// the pointer read-out at known grid points, printing, the PostScript
// export read back by an outside PostScript reader, and the metafile export
// this system cannot write.
#include <cmath>
#include <cstdlib>
#include <set>

#include "gorvex_test_support.h"

namespace gorvex_test {
namespace {

using View_Commands = Gorvex_Test;

// A map of density x + 10 y + 100 z on an 8 x 8 x 8 grid, or of the function given.
void open_map(const fs::path& dir, std::function<float(float, float, float)> density = {}) {
  Test_Map m;
  m.density = density ? density : [](float x, float y, float z) { return x + 10.0f * y + 100.0f * z; };
  write_map(dir / "v.bin", m);
  g::Gorvex_Init();
  g::Binary_Map_File = "v.bin";
  g::Input_Kind = 1;
  g::Code_Name = "v";
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
}

int enabled(int command) { return drv::menu_state(command, gk::ItemEnabled); }
int checked(int command) { return drv::menu_state(command, gk::ItemChecked); }

// The messages queued by the driver, served by the graphics window's loop.
void serve_graphics() {
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessagePeek(kind, message);
    if (kind == 0) return;
    g::Graphics_Dispatch(kind, message);
  }
}

// Graphics units of the window at a point of the plot units of the last drawing.
std::array<float, 2> graphics_at(float h, float v) {
  float gx = 0, gy = 0;
  gk::IGrSelect(gk::DrawBitmap, g::View_Bitmap);
  gk::IPgUnitsToGrUnits(h, v, gx, gy);
  gk::IGrSelect(gk::DrawWin);
  return {gx, gy};
}

TEST_F(View_Commands, PlotKindsAndTheTogglesEnableWhatTheyMay) {
  open_map(dir);
  g::View_Command(g::g_contour_3d);
  EXPECT_EQ(g::Plot_Kind, 3);
  EXPECT_EQ(checked(g::g_contour_3d), 1);
  EXPECT_EQ(checked(g::g_contour), 0);
  EXPECT_EQ(enabled(g::g_pointer), 0);
  g::View_Command(g::g_fill_contour);
  EXPECT_EQ(g::Plot_Kind, 2);
  EXPECT_EQ(enabled(g::g_pointer), 1);
  g::View_Command(g::g_contour);
  EXPECT_EQ(checked(g::g_contour), 1);

  // Pointer and atoms: "Contour 3D" stays disabled until both are off.
  g::View_Command(g::g_pointer);
  EXPECT_TRUE(g::Pointer_On);
  EXPECT_EQ(checked(g::g_pointer), 1);
  EXPECT_EQ(enabled(g::g_contour_3d), 0);
  drv::answer_button("Showing Peaks", 1);
  g::View_Command(g::g_atoms);
  EXPECT_EQ(box_messages("Showing Peaks"), std::vector<std::string>{"Do you want plot also Peaks? "});
  EXPECT_TRUE(g::Atoms_On && g::Show_Peaks_Too);
  EXPECT_EQ(checked(g::g_atoms), 1);
  g::View_Command(g::g_pointer);
  EXPECT_FALSE(g::Pointer_On);
  EXPECT_EQ(enabled(g::g_contour_3d), 0);
  g::View_Command(g::g_atoms);
  EXPECT_FALSE(g::Atoms_On);
  EXPECT_EQ(enabled(g::g_contour_3d), 1);
  drv::answer_button("Showing Peaks", 2);
  g::View_Command(g::g_atoms);
  EXPECT_FALSE(g::Show_Peaks_Too);

  g::View_Command(g::g_legends);
  EXPECT_TRUE(g::Legends_On);
  EXPECT_EQ(checked(g::g_legends), 1);
  g::View_Command(g::g_legends);
  EXPECT_FALSE(g::Legends_On);

  // Leaving the isosurface view enables again what it disabled.
  g::Plot_Kind = 4;
  g::Iso_Box_Fixed = true;
  for (const int item : {g::g_plane, g::g_axis, g::g_ascii, g::g_foreground}) gk::WMenuSetState(item, gk::ItemEnabled, 0);
  g::View_Command(g::g_contour);
  EXPECT_EQ(g::Plot_Kind, 1);
  EXPECT_FALSE(g::Iso_Box_Fixed);
  for (const int item : {g::g_plane, g::g_axis, g::g_ascii, g::g_foreground}) EXPECT_EQ(enabled(item), 1) << item;
  drv::answer("Plane defined by 3 points", [](const drv::Prompt_Info&) {
    drv::type_into(101, 1095, "0 0 0");
    drv::type_into(101, 1096, "0.5 0 0");
    drv::type_into(101, 1097, "0 0.5 0.5");
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::select_menu(g::g_plane);
  serve_graphics();
  EXPECT_TRUE(g::Plane_Mode);
  EXPECT_TRUE(drv::failures().empty());
  g::Leave_Graphics_Mode();
}

TEST_F(View_Commands, ThePointerReadsTheCoordinatesAndTheDensityOfTheMap) {
  open_map(dir);
  serve_graphics();  // the window's first exposure and size
  g::Layer_Index[0] = 3;  // z = 0.25
  g::Draw_Contour_Map();
  g::View_Command(g::g_pointer);
  const auto at = graphics_at(0.25f, 0.5f);
  drv::mouse(gk::MouseMove, 0, 0, at[0], at[1]);
  serve_graphics();
  EXPECT_EQ(drv::status_text(1), g::pointer_text(0.25f, 0.5f, 0.25f, 0.25f + 5.0f + 25.0f));
  EXPECT_EQ(drv::status_text(1).substr(0, 53), "X:  0.250   Y:  0.500   Z:  0.250   Density:   30.250");
  // Outside the section the section's text comes back.
  const auto out = graphics_at(1.5f, 0.5f);
  drv::mouse(gk::MouseMove, 0, 0, out[0], out[1]);
  serve_graphics();
  EXPECT_EQ(drv::status_text(1), g::section_status_text());
  // In view 2 (x across the layers) the layer gives x.
  g::View_Command(g::g_axis);
  g::Layer_Index[1] = 5;  // x = 0.5
  g::Draw_Contour_Map();
  const auto yz = graphics_at(0.125f, 0.75f);  // y and z
  drv::mouse(gk::MouseMove, 0, 0, yz[0], yz[1]);
  serve_graphics();
  EXPECT_EQ(drv::status_text(1), g::pointer_text(0.5f, 0.125f, 0.75f, 0.5f + 1.25f + 75.0f));
  // In a plane: the point of the plane under the pointer, and the map's
  // density there (the map is linear, so the interpolations are exact).
  drv::answer("Plane defined by 3 points", [](const drv::Prompt_Info&) {
    drv::type_into(101, 1095, "0.2 0.2 0.2");
    drv::type_into(101, 1096, "0.6 0.2 0.2");
    drv::type_into(101, 1097, "0.2 0.6 0.5");
    drv::type_into(101, 1059, "1");
    return drv::Prompt_Reply(gk::IdOk);
  });
  g::Plane_Three_Points_Dialog();
  ASSERT_TRUE(g::Plane_Mode);
  const float h = 0.5f * (g::Plane_Limits[0] + g::Plane_Limits[1]) + 0.3f;
  const float v = 0.5f * (g::Plane_Limits[2] + g::Plane_Limits[3]) - 0.2f;
  const auto in_plane = graphics_at(h, v);
  drv::mouse(gk::MouseMove, 0, 0, in_plane[0], in_plane[1]);
  serve_graphics();
  const std::string text = drv::status_text(1);
  ASSERT_EQ(text.substr(0, 2), "X:") << text;
  const float x = std::stof(text.substr(2, 7)), y = std::stof(text.substr(14, 7)), z = std::stof(text.substr(26, 7));
  const float d = std::stof(text.substr(44, 9));
  EXPECT_NEAR(d, x + 10.0f * y + 100.0f * z, 0.02f + 111.0f * 0.0005f);
  // Switched off, moves no longer reach the read-out.
  g::View_Command(g::g_pointer);
  const std::string before = drv::status_text(1);
  drv::mouse(gk::MouseMove, 0, 0, at[0], at[1]);
  serve_graphics();
  EXPECT_EQ(drv::status_text(1), before);
  g::Leave_Graphics_Mode();
}

TEST_F(View_Commands, DraggingTheThreeDimensionalContoursTurnsAndTiltsThem) {
  open_map(dir);
  g::View_Command(g::g_contour_3d);
  g::View_Elevation = 44.5f;
  g::View_Azimuth = 359.5f;
  drv::mouse(gk::MouseButDown, 0, 1, 0.5f, 0.5f);
  drv::mouse(gk::MouseMove, 0, 1, 0.6f, 0.6f);
  drv::mouse(gk::MouseMove, 0, 1, 0.7f, 0.7f);
  serve_graphics();
  EXPECT_NEAR(g::View_Azimuth, std::fmod(361.5f, 360.0f), 1e-4f);
  EXPECT_EQ(g::View_Elevation, 45.0f);
  g::View_Azimuth = 0.5f;
  g::View_Elevation = 0.5f;
  drv::mouse(gk::MouseMove, 0, 1, 0.6f, 0.6f);
  drv::mouse(gk::MouseMove, 0, 1, 0.5f, 0.5f);
  serve_graphics();
  EXPECT_NEAR(g::View_Azimuth, -1.5f, 1e-4f);  // the remainder keeps the sign
  EXPECT_EQ(g::View_Elevation, 0.0f);
  g::Leave_Graphics_Mode();
}

TEST_F(View_Commands, TheColoursAreChosenAndMarkTheSettingsChanged) {
  open_map(dir);
  drv::answer("Background colours", [](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.numbers, std::vector<int>{0});
    return drv::Prompt_Reply(gk::CommonCancel);
  });
  g::View_Command(g::g_background);
  EXPECT_FALSE(g::Settings_Changed);
  EXPECT_EQ(g::Background_Colour, 0);
  const int blue = gk::IRGB(0, 0, 128);
  drv::answer("Background colours", [=](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "", {blue}); });
  g::View_Command(g::g_background);
  EXPECT_TRUE(g::Settings_Changed);
  EXPECT_EQ(g::Background_Colour, blue);
  EXPECT_EQ(drv::palette_colour(0), blue);
  const int grey = gk::IRGB(90, 90, 90);
  drv::answer("Foreground Colours", [=](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "", {grey}); });
  g::View_Command(g::g_foreground);
  EXPECT_EQ(drv::palette_colour(120), grey);
  g::Leave_Graphics_Mode();
}

TEST(Export_Names, TheExtensionReplacesWhatFollowsTheFirstDotOfTheName) {
  for (const auto& [chosen, name] : std::vector<std::pair<std::string, std::string>>{
           {"map.old", "map.ps"}, {"map", "map.ps"}, {"map.old.wmf", "map.ps"}, {"map.x ", "map.ps"},
           {"/data/run.2/map", "/data/run.2/map.ps"}, {"/data/run.2/map.old", "/data/run.2/map.ps"}})
    EXPECT_EQ(g::export_file_name(chosen, "ps"), name) << chosen;
  g::Code_Name = "   ";
  EXPECT_EQ(g::export_default_name("ps"), "gorvex.ps");
  g::Code_Name = "xx";
  EXPECT_EQ(g::export_default_name("asc"), "xx.asc");
}

TEST_F(View_Commands, TheMetafileExportTellsTheFormatIsMissingAndWritesNothing) {
  open_map(dir);
  drv::answer_button("Graphics File", 1);
  std::set<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.insert(e.path());
  g::View_Command(g::g_metafile);
  EXPECT_EQ(box_messages("Graphics File"), std::vector<std::string>{"Windows Metafile output is not available on this system"});
  std::set<fs::path> after;
  for (const auto& e : fs::directory_iterator(dir)) after.insert(e.path());
  EXPECT_EQ(after, files);
  EXPECT_TRUE(drv::failures().empty());
  g::Leave_Graphics_Mode();
}

// The colours of the level lines (palette entries 197 to 216) found in a picture.
std::set<int> level_colours_in(const std::string& png, const std::vector<int>& levels) {
  gk::Rgba_Image image;
  std::string error;
  EXPECT_TRUE(drv::read_png(png, image, error)) << error;
  std::set<int> found;
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4)
    for (const int c : levels)
      if (std::abs(image.rgba[p] - (c & 0xFF)) <= 8 && std::abs(image.rgba[p + 1] - ((c >> 8) & 0xFF)) <= 8 &&
          std::abs(image.rgba[p + 2] - ((c >> 16) & 0xFF)) <= 8)
        found.insert(c);
  return found;
}

// A program of the search path; blank when there is none.
std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (end > start && fs::exists(candidate)) return candidate.string();
    start = end + 1;
  }
  return {};
}

TEST_F(View_Commands, ThePostScriptExportRendersTheContoursOfTheWindow) {
  // A Gaussian about the cell's centre: rings of every level.
  open_map(dir, [](float x, float y, float) {
    const float r2 = (x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f);
    return std::exp(-r2 / 0.05f);
  });
  g::Level_Count = 5;
  g::Draw_Contour_Map();
  std::vector<int> levels;
  for (int l = 1; l <= 5; ++l) levels.push_back(gk::InfoGrPalette(196 + l));
  ASSERT_TRUE(drv::render_canvas_png(0, (dir / "window.png").string()));
  const std::set<int> in_window = level_colours_in((dir / "window.png").string(), levels);
  ASSERT_GE(in_window.size(), 4u);

  // A blank code proposes gorvex.ps; the chosen name loses its extension.
  g::Code_Name = " ";
  drv::answer("Graphics File", [&](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.start_name, "gorvex.ps");
    EXPECT_EQ(info.filter, "Fourier Graphic File|*.ps|");
    return drv::Prompt_Reply(gk::CommonOK, (dir / "view.old").string());
  });
  g::View_Command(g::g_postscript);
  ASSERT_TRUE(fs::exists(dir / "view.ps"));
  EXPECT_FALSE(fs::exists(dir / "view.old"));
  EXPECT_TRUE(error_messages().empty());
  EXPECT_EQ(file_text(dir / "view.ps").substr(0, 4), "%!PS");

  // An outside PostScript reader sees the contours of the window.
  const std::string gs = on_path("gs");
  ASSERT_FALSE(gs.empty()) << "gs is a test dependency (scripts/install_deps.sh installs it)";
  const auto run = tool_tests::run_program(
      gs,
      {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
       "-g" + std::to_string(gk::HardCopyWidth) + "x" + std::to_string(gk::HardCopyHeight), "-dFIXEDMEDIA",
       "-sOutputFile=view_ps.png", "view.ps"},
      "", dir);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(level_colours_in((dir / "view_ps.png").string(), levels), in_window);

  // A cancelled chooser writes nothing.
  fs::remove(dir / "view.ps");
  drv::answer_button("Graphics File", gk::CommonCancel);
  g::View_Command(g::g_postscript);
  EXPECT_FALSE(fs::exists(dir / "view.ps"));
  g::Leave_Graphics_Mode();
}

TEST_F(View_Commands, PrintingDrawsTheViewOnThePrintersPage) {
  open_map(dir);
  // The printer's options name a PDF file to print into.
  const std::string pdf = (dir / "printed.pdf").string();
  drv::answer("Print", [&](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, pdf, {1, gk::Landscape}); });
  gk::WHardcopyOptions();
  g::View_Command(g::g_print);
  EXPECT_TRUE(error_messages().empty());
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(file_text(pdf).substr(0, 4), "%PDF");
  // The window keeps its picture.
  EXPECT_FALSE(drv::drawn_items(0).empty());
  g::Leave_Graphics_Mode();
}

}  // namespace
}  // namespace gorvex_test

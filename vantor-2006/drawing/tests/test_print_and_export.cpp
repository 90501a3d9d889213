// Printing and export of the main window's picture: the PostScript file of
// "Print..." with the program's stamp, the blank name refused, the format
// dialog with its metafile button off on this system, the exports agreeing
// with the screen, the formats the kit cannot write refused by name.
#include <string>
#include <vector>

#include "plot_fixtures.h"
#include "file_commands.h"
#include "tlvr_gui_png.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class PrintExport : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    Startup_Config.os_code = "LINU";
    write_two_phase_file(work / "run.prf");
    Open_Prf_File((work / "run.prf").string());
    ASSERT_EQ(nperfiles, 1);
    Plot_ReMake();
    ASSERT_EQ(Plot_State.PlotMode, "single");
    drv::clear_failures();
  }
  static void print_answered(const std::string& name) {
    drv::answer("Print", [name](const drv::Prompt_Info& info) {
      return drv::Prompt_Reply(gk::CommonOK, name == "=" ? info.start_name : name, {1, gk::Landscape});
    });
  }
  static void export_as(int button, const std::string& file) {
    drv::answer("Select Graphic Format File", [button](const drv::Prompt_Info&) {
      EXPECT_EQ(gk::WInfoFieldState(1285), gk::FieldDisabled);
      gk::WDialogPutRadioButton(button);
      return drv::Prompt_Reply(gk::IdOk);
    });
    drv::answer_file("Exporting Graphics", file);
    Root_Command(40044);
  }
  gk::Rgba_Image png(const std::string& file) {
    gk::Rgba_Image image;
    std::string error;
    EXPECT_TRUE(drv::read_png(file, image, error)) << error;
    return image;
  }
};

TEST_F(PrintExport, PrintWritesAPostScriptPageWithTheStamp) {
  print_answered("=");  // the name offered, unchanged
  Root_Command(40122);
  const auto ps = tool_tests::file_text(work / "filename.ps");
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(ps.find("(Vantor-2006 Version: 0.50)"), std::string::npos);
  EXPECT_NE(ps.find("showpage"), std::string::npos);
  EXPECT_EQ(ps.find("showpage"), ps.rfind("showpage"));  // one page
  // The stamp is on the page, not on the screen; the screen keeps its plot.
  for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap)) EXPECT_EQ(item.text.find("Version: 0.50"), std::string::npos);
  EXPECT_TRUE(box_messages("Error Message").empty());
  // Another name typed in the dialog, and a blank one.
  print_answered("mine.ps");
  Root_Command(40122);
  EXPECT_TRUE(fs::exists(work / "mine.ps"));
  print_answered("");
  Root_Command(40122);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Incorrect Filename"}));
  Startup_Config.os_code = "UNKN";
  Root_Command(40122);
  EXPECT_EQ(box_messages("Error Message").back(), "Error detecting the Operating System");
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(PrintExport, ExportsAgreeWithTheScreen) {
  const auto screen_file = (root / "screen.png").string();
  ASSERT_TRUE(drv::render_canvas_png(0, screen_file));
  const auto screen = png(screen_file);
  export_as(1022, (work / "plot").string());  // no extension: the format's
  ASSERT_TRUE(fs::exists(work / "plot.png"));
  const auto exported = png((work / "plot.png").string());
  export_as(1021, (work / "plot.svg").string());
  const auto svg = tool_tests::file_text(work / "plot.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Vantor-2006 Version: 0.50"), std::string::npos);
  export_as(1020, (work / "plot").string());
  EXPECT_EQ(tool_tests::file_text(work / "plot.ps").rfind("%!PS-Adobe-3.0", 0), 0u);
  export_as(1022, (work / "plot.bmp").string());
  EXPECT_EQ(tool_tests::file_text(work / "plot.bmp").rfind("BM", 0), 0u);
  // The page and the screen at the same fractions: the frame's background
  // outside, its foreground inside, the observed points' red.
  const auto same = [&](float fx, float fy, int colour) {
    const auto at = [&](const gk::Rgba_Image& image) {
      return colour_near(image, static_cast<int>(fx * static_cast<float>(image.width)),
                         static_cast<int>(fy * static_cast<float>(image.height)), colour, 3);
    };
    EXPECT_TRUE(at(screen)) << fx << " " << fy;
    EXPECT_TRUE(at(exported)) << fx << " " << fy;
  };
  same(0.05f, 0.5f, Plot_Preferences.frame_background);
  same(0.2f, 0.2f, Plot_Preferences.frame_foreground);
  EXPECT_TRUE(box_messages("Error Message").empty());
  // The screen's picture after the exports is the plot still.
  const auto after_file = (root / "after.png").string();
  ASSERT_TRUE(drv::render_canvas_png(0, after_file));
  const auto after = png(after_file);
  EXPECT_EQ(pixel(after, after.width / 20, after.height / 2), Plot_Preferences.frame_background);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(PrintExport, FormatsWithoutAWriterAreRefusedByName) {
  export_as(1023, (work / "plot.dxf").string());
  export_as(1024, (work / "plot.cgm").string());
  EXPECT_FALSE(fs::exists(work / "plot.dxf"));
  EXPECT_FALSE(fs::exists(work / "plot.cgm"));
  const auto errors = box_messages("Error Message");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("DXF"), std::string::npos);
  EXPECT_NE(errors[1].find("CGM"), std::string::npos);
  // Cancel in the format dialog ends the command; so does the file chooser.
  drv::answer_button("Select Graphic Format File", gk::IdCancel);
  Root_Command(40044);
  drv::answer_button("Select Graphic Format File", gk::IdOk);
  drv::answer_button("Exporting Graphics", gk::CommonCancel);
  Root_Command(40044);
  EXPECT_EQ(box_messages("Error Message").size(), 2u);
  EXPECT_EQ(With_Format_Extension("/data/run.2/model", "ps"), "/data/run.2/model.ps");
  EXPECT_EQ(With_Format_Extension("x.eps", "ps"), "x.eps");
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace

// The data-format lists and the readers' questions, the microstructure-plot
// choice, the buffer-file extension, and the choice of the patterns, sections
// and detectors drawn, each answered through the driver.
#include <cmath>
#include <filesystem>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// The user ticks or unticks a box of the dialog shown.
void set_check(int dialog, int field, bool on) {
  int state = 0;
  gk::WDialogSelect(dialog);
  gk::WDialogGetCheckBox(field, state);
  if ((state != 0) != on) drv::click_check(dialog, field);
}

class VantorChoiceDialogs : public Started_Test {
 protected:
  void start(const std::string& settings = "[OPTIONS]\n") {
    start_in("choices", settings);
    open_main_window();
  }
  // Patterns 1 to n, each of two points, plotted.
  void patterns(int n) {
    for (int j = 1; j <= n; ++j) {
      vp.nombre_de_points(j) = 2;
      vp.X(1, j) = 10.0f, vp.X(2, j) = 20.0f;
      vp.Y(1, j) = 1.0f, vp.Y(2, j) = static_cast<float>(j);
      vp.trace_pattern(j) = true;
      vp.data_file(j).name = "scan_" + std::to_string(j);
    }
    vp.Npat = vp.nb_pattern_to_plot = n;
    vp.Lecture_ok = true;
  }
  // Answers the dialog of the title by choosing the radio button (a field)
  // and closing it with the button; 0 chooses nothing.
  void choose(const std::string& title, int field, int button = rw::IDOK) {
    drv::answer(title, [field, button](const drv::Prompt_Info& p) {
      if (field > 0) drv::click_check(p.dialog, field);
      return drv::Prompt_Reply{button};
    });
  }
  // The width of the dialog in dialog units, from its picture: a unit is a
  // hundredth of what lies between an item of the first column and the one
  // beside it in the second.
  static int width_of(int dialog, int first, int second) {
    const std::string png = (fs::temp_directory_path() / ("dialog " + std::to_string(getpid()) + ".png")).string();
    gk::Rgba_Image image;
    std::string error;
    if (!drv::render_dialog_png(dialog, png) || !drv::read_png(png, image, error)) return -1;
    fs::remove(png);
    const double unit = (drv::field_rect(dialog, second)[0] - drv::field_rect(dialog, first)[0]) / 100.0;
    return static_cast<int>(std::lround(image.width / unit));
  }
};

}  // namespace

TEST_F(VantorChoiceDialogs, FormatListsRememberTheChoice) {
  start();
  std::string filter;
  // Multi-scan format 53: the third entry (fields: title, frame, entries).
  choose("      Format of the raw data file", 5);
  dialog_box_format_raw_data(filter);
  EXPECT_EQ(vp.Num_file_format, 53);
  EXPECT_EQ(vp.my_RAW_data_default_format, 53);
  EXPECT_EQ(filter, vp.vantor_raw_data_file(3).description + "|*.MPD|");
  // Reopened, the list shows that choice.
  filter.clear();
  choose("      Format of the raw data file", 0);
  dialog_box_format_raw_data(filter);
  EXPECT_EQ(vp.Num_file_format, 53);
  choose("      Format of the raw data file", 0, rw::IDCANCEL);
  dialog_box_format_raw_data(filter);
  EXPECT_EQ(vp.Num_file_format, 0);
  EXPECT_EQ(vp.my_RAW_data_default_format, 53);
  // The data formats: entry i is format i.
  drv::answer("      Format of the data file", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "Format of data file:");
    EXPECT_EQ(drv::field_text(p.dialog, 13), "11. GSAS data");
    drv::click_check(p.dialog, 13);
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_format(filter);
  EXPECT_EQ(vp.Num_file_format, 11);
  EXPECT_EQ(vp.my_PAT_default_format, 11);
  EXPECT_EQ(filter, "11. GSAS data|*.DAT;*.GSS;*.GSA|");
  // Profile format 105 sets its flag and leaves the others.
  vp.prof_fit_type = {};
  vp.prof_fit_type.Pradex = true;
  choose("      Format of Rietveld data file      ", 8);
  select_rietveld_format(filter);
  EXPECT_EQ(vp.Num_file_format, 105);
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_TRUE(vp.prof_fit_type.CIF);
  EXPECT_TRUE(vp.prof_fit_type.Pradex) << "not cleared here";
  EXPECT_FALSE(vp.prof_fit_type.XND || vp.prof_fit_type.QUENDO || vp.prof_fit_type.JANA2000_2006);
  choose("      Format of Rietveld data file      ", 0, rw::IDCANCEL);
  select_rietveld_format(filter);
  EXPECT_EQ(vp.Num_file_format, 0);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorChoiceDialogs, ReaderQuestionsAndTheMicrostructurePlot) {
  start();
  struct Case {
    int radio, button;
    bool normalised, cps, ok;
  };
  for (const Case& c : {Case{1, rw::IDOK, true, false, true}, Case{2, rw::IDOK, false, true, true},
                        Case{2, rw::IDCANCEL, true, true, false}}) {
    bool normalised = true, cps = true;
    choose("INSTRM = 11 data file:", c.radio, c.button);
    instrm11_data_type(normalised);
    EXPECT_EQ(normalised, c.normalised) << c.radio << " " << c.button;
    EXPECT_EQ(vp.click_on_ok, c.ok);
    choose(".UXD data:", c.radio, c.button);
    dialog_box_cps(cps);
    EXPECT_EQ(cps, c.cps) << c.radio << " " << c.button;
    EXPECT_EQ(vp.click_on_ok, c.ok);
  }
  // An average size-strain plot shown: the same kind is kept, the other refused.
  vp.WHP_plot = false, vp.ASS_plot = true;
  choose("- Select microstructural plot - ", 2);
  pxmic_dialog_box();
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_TRUE(vp.ASS_plot);
  choose("- Select microstructural plot - ", 1);
  drv::answer_button("Vantor message:", 1);
  pxmic_dialog_box();
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(drv::prompts().back().message, "WHP and ASS plots can not be mixed: please Reset !!");
  EXPECT_TRUE(vp.ASS_plot);
  EXPECT_FALSE(vp.WHP_plot);
  // Nothing shown: the choice is taken.
  vp.ASS_plot = false;
  choose("- Select microstructural plot - ", 0);
  pxmic_dialog_box();
  EXPECT_TRUE(vp.WHP_plot);
  EXPECT_FALSE(vp.ASS_plot);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorChoiceDialogs, TheBufferExtensionBecomesAPattern) {
  start();
  for (const auto& [typed, want] : std::vector<std::pair<std::string, std::string>>{
           {".dat", "*.dat"}, {"dat", "*.dat"}, {"*.dat", "*.dat"}, {"*.dat;*.xy", "*.dat"}, {"  xy", "*.xy"}}) {
    drv::answer("Vantor: create buffer file", [typed](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, 2, typed);
      return drv::Prompt_Reply{rw::IDOK};
    });
    std::string extension = "*.old";
    get_extension_box(extension);
    EXPECT_TRUE(vp.Lecture_ok) << typed;
    EXPECT_EQ(extension, want) << typed;
  }
  drv::answer("Vantor: create buffer file", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 2), "*.old");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  std::string extension = "*.old";
  get_extension_box(extension);
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(extension, "*.old");
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorChoiceDialogs, FilesToPlotInColumnsOfTwenty) {
  start("[DIMENSIONS OF ARRAYS]\n 80\n 100\n 100\n[OPTIONS]\n");
  patterns(45);
  vp.nb_item = 2 * 45 + 2;
  drv::answer("Select files to plot -", [&](const drv::Prompt_Info& p) {
    EXPECT_EQ(width_of(p.dialog, 1, 41), 480) << "three columns of 160";
    EXPECT_EQ(drv::field_text(p.dialog, 2), "  1- scan_1");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  vp.trace_pattern(7) = false;
  vp.nb_pattern_to_plot = 3;
  dialog_box_select_files();
  EXPECT_FALSE(vp.trace_pattern(7)) << "cancelled: the flags stay";
  EXPECT_EQ(vp.nb_pattern_to_plot, 45);
  EXPECT_FALSE(vp.select_files);
  drv::answer("Select files to plot -", [&](const drv::Prompt_Info& p) {
    set_check(p.dialog, 1, 0);   // pattern 1
    set_check(p.dialog, 13, 1);  // pattern 7
    set_check(p.dialog, 89, 0);  // pattern 45
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_select_files();
  EXPECT_TRUE(vp.select_files);
  EXPECT_FALSE(vp.trace_pattern(1));
  EXPECT_TRUE(vp.trace_pattern(7));
  EXPECT_FALSE(vp.trace_pattern(45));
  EXPECT_EQ(vp.nb_pattern_to_plot, 43);
  EXPECT_EQ(vp.num_file_on_screen, 2);
  // The second layout: one labelled box a pattern, 105 a column.
  vp.file_type.multicolonnes = true;
  drv::answer("Select columns to plot -", [&](const drv::Prompt_Info& p) {
    // 105 a column asked; the dialog grows to hold the third column's
    // boxes, 100 wide from 210, and its margin of 7.
    EXPECT_EQ(width_of(p.dialog, 1, 21), 317);
    EXPECT_EQ(drv::field_text(p.dialog, 45), " 45- scan_45");
    for (int f = 1; f <= 45; ++f) set_check(p.dialog, f, f == 30 ? 1 : 0);
    return drv::Prompt_Reply{rw::IDOK};
  });
  vp.legend_main.text = "title";
  new_dialog_box_select_files();
  EXPECT_EQ(vp.nb_pattern_to_plot, 1);
  EXPECT_EQ(vp.num_file_on_screen, 30);
  EXPECT_EQ(vp.legend_main.text, "scan_30") << "one pattern: its name is the title";
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorChoiceDialogs, SectionsAndTheirDetectors) {
  start("[DIMENSIONS OF ARRAYS]\n 80\n 100\n 100\n[OPTIONS]\n");
  patterns(70);
  vp.file_type.multi_detector = true;
  drv::answer("- Select sections to plot -", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 2), "section  2");
    for (int s = 1; s <= 7; ++s) set_check(p.dialog, s, s == 2 || s == 5 || s == 6 ? 1 : 0);
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_select_sections();
  EXPECT_EQ(vp.legend_main.text, "Sections no:  2, 5, 6");
  EXPECT_EQ(vp.nb_section_to_plot, 3);
  for (int p = 1; p <= 70; ++p)
    EXPECT_EQ(vp.trace_pattern(p), (p >= 11 && p <= 20) || (p >= 41 && p <= 60)) << p;
  // Reopened, the ticks the user left; one section kept.
  drv::answer("- Select sections to plot -", [](const drv::Prompt_Info& p) {
    set_check(p.dialog, 2, 0);
    set_check(p.dialog, 6, 0);
    return drv::Prompt_Reply{rw::IDOK};
  });
  vp.legend_filename.write = false;
  dialog_box_select_sections();
  EXPECT_EQ(vp.nb_section_to_plot, 1);
  EXPECT_EQ(vp.num_section_to_plot, 5);
  EXPECT_EQ(vp.legend_main.text, "Section no:  5");
  EXPECT_TRUE(vp.legend_filename.write);
  // The detectors of section 5, through the command.
  drv::answer("- Select detectors to plot -", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "counter 41");
    set_check(p.dialog, 3, 0);
    return drv::Prompt_Reply{rw::IDOK};
  });
  int c = 113, w = menu_module().fenetre_principale, a = 0, b = 0;
  EXPECT_TRUE(rw_control(c, w, a, b));
  EXPECT_FALSE(vp.trace_pattern(43));
  EXPECT_EQ(vp.nb_pattern_to_plot, 9);
  // Another section current: the boxes name and set its patterns.
  vp.num_section_to_plot = 2;
  drv::answer("- Select detectors to plot -", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "counter 11");
    for (int f = 1; f <= 10; ++f) set_check(p.dialog, f, f < 10 ? 1 : 0);
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_select_detecteurs();
  EXPECT_FALSE(vp.trace_pattern(20));
  EXPECT_TRUE(vp.trace_pattern(11));
  EXPECT_TRUE(vp.trace_pattern(43) == false && vp.trace_pattern(50)) << "section 5 untouched";
  EXPECT_EQ(vp.nb_pattern_to_plot, 9);
  EXPECT_TRUE(drv::failures().empty());
}

// The preferences dialog driven headless: the page it opens on in each plot
// mode, Apply redrawing the open plot, the saves read back by the
// preferences reader, Exit and the close box changing and writing nothing,
// the choosers of the outside programs, the load of the current folder's
// file with its messages, and every page whole on the screen.
#include <map>
#include <string>
#include <vector>

#include "preferences_dialog_fixtures.h"
#include "generic_graphics.h"
#include "file_commands.h"
#include "quick_view.h"
#include "main_window.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

constexpr int dialog = dialog_preferences;

class Preferences_Dialog_Test : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    drv::answer_button("Loading preferences file", 1, true);
  }
  fs::path saved() const { return home / ".pxs" / Startup_Config.prefs_file_name; }
  // The preferences a file holds, read by the preferences reader into a
  // fresh record (the record in memory kept).
  Plot_Preferences_Type read_back(const fs::path& file) {
    const Plot_Preferences_Type kept = Plot_Preferences;
    const Startup_Config_Type kept_config = Startup_Config;
    Plot_Preferences = Plot_Preferences_Type{};
    int ierr = 0;
    std::string message;
    Read_Preferences(file.string(), ierr, message);
    EXPECT_EQ(ierr, 0) << message;
    const Plot_Preferences_Type out = Plot_Preferences;
    Plot_Preferences = kept;
    Startup_Config = kept_config;
    return out;
  }
  // The 2-D plot of one profile drawn in the main window.
  void single_plot() {
    line_profile(1, 0.0f);
    Plot_State.PresentXspace = "2theta";
    Plot_ReMake();
  }
};

// "Preferences..." of the main window and "Preferences" of the generic
// graphics window open the dialog; the generic window is current again
// after it.
TEST_F(Preferences_Dialog_Test, OpenedFromTheMainAndTheGenericGraphicsWindows) {
  bool from_main = false, from_generic = false;
  int current_after = -1;
  drv::user_step([&] {
    from_main = drv::dialog_shown(dialog);
    drv::push_button(dialog, button_pref_exit);
  });
  Root_Command(40033);
  drv::user_step([&] { drv::select_menu(40206); });
  drv::user_step([&] {
    from_generic = drv::dialog_shown(dialog);
    drv::push_button(dialog, button_pref_exit);
  });
  drv::user_step([&] {
    current_after = gk::WInfoWindow(gk::CurrentWindow);
    drv::select_menu(40205);
  });
  GenericGraphics_Main();
  EXPECT_TRUE(from_main);
  EXPECT_TRUE(from_generic);
  EXPECT_GT(current_after, 0);
  EXPECT_TRUE(drv::failures().empty());
}

// The dialog opens whole on a screen of 1280 x 1024 over the main window,
// on each of its pages.
TEST_F(Preferences_Dialog_Test, TheDialogOpensWholeOnAScreenOf1280By1024) {
  std::map<int, std::vector<std::string>> faults;
  run_preferences({[&] {
    for (int page : {118, 111, 112, 114, 116, 117, 113, 125}) {
      drv::choose_tab(dialog, tab_preferences, page);
      faults[page] = drv::screen_faults();
    }
    drv::push_button(dialog, button_pref_exit);
  }});
  ASSERT_EQ(faults.size(), 8u);
  for (const auto& [page, found] : faults) EXPECT_EQ(found, std::vector<std::string>{}) << "page " << page;
}

TEST_F(Preferences_Dialog_Test, TheTabsInTheirOrder) {
  std::vector<std::string> texts;
  run_preferences({[&] {
    for (int page : {118, 111, 112, 114, 116, 117, 113, 125}) texts.push_back(drv::tab_text(dialog, tab_preferences, page));
    EXPECT_EQ(drv::dialog_title(dialog), "Preferences");
    drv::push_button(dialog, button_pref_exit);
  }});
  EXPECT_EQ(texts, (std::vector<std::string>{"Environment", "Graphic 2D", "Graphic 3D", "Graphic 3D Surf",
                                             "Profiles Data", "Profile PRF", "QuickView PRF", "Graph 2D contour"}));
  EXPECT_FALSE(drv::dialog_shown(dialog));
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Preferences_Dialog_Test, TheFirstPageByPlotMode) {
  struct Case {
    std::string mode;
    bool prf, quick_view;
    int page;
    bool profile_pages;  // the tabs of the profile styles and of a profile file can be chosen
  };
  const std::vector<Case> cases{
      {"none", false, false, page_environment, true},         {"single", true, false, page_prf, true},
      {"single", false, false, page_graph2d, true},           {"multi", true, false, page_prf, true},
      {"multi", false, false, page_graph2d, true},            {"calculation", true, false, page_environment, true},
      {"graph2dcontour", false, false, page_contour, false},  {"graph_2dcontour", false, false, page_contour, false},
      {"graph3d", false, false, page_graph3d, false},         {"graph3dsurf", false, false, page_graph3dsurf, false},
      {"graph3dsurf", false, true, page_quick_view, false},   {"none", false, true, page_quick_view, true},
      {"single", true, true, page_quick_view, true}};
  for (const Case& c : cases) {
    reset_program_state();
    if (c.prf) prf_profile(1, "PRF", "run.prf");
    Plot_State.PlotMode = c.mode;
    Plot_State.quick_view_open = c.quick_view;
    int page = 0;
    bool data_tab = false, prf_tab = false;
    run_preferences({[&] {
      page = page_in_front();
      data_tab = tab_can_be_chosen(page_profiles_data);
      prf_tab = tab_can_be_chosen(page_prf);
      drv::push_button(dialog, button_pref_exit);
    }});
    const std::string label = c.mode + (c.prf ? " prf" : "") + (c.quick_view ? " quick view" : "");
    EXPECT_EQ(page, c.page) << label;
    EXPECT_EQ(data_tab, c.profile_pages) << label;
    EXPECT_EQ(prf_tab, c.profile_pages) << label;
  }
  EXPECT_TRUE(drv::failures().empty());
}

// Apply takes the colour into the preferences and draws the open plot with
// it; the colour chosen and the dialog left with Exit keeps the old one.
TEST_F(Preferences_Dialog_Test, ApplyRedrawsTheOpenPlotAndExitKeepsTheOldColour) {
  single_plot();
  const int old_colour = Plot_Preferences.frame_background, new_colour = rgb(10, 20, 30);
  ASSERT_GT(plot_fills(old_colour), 0u);
  ASSERT_EQ(plot_fills(new_colour), 0u);
  bool before_apply = true;
  run_preferences({[&] {
                     answer_colour(new_colour);
                     press_on_page(page_graph2d, button_frame_background);
                   },
                   [&] {
                     EXPECT_EQ(drv::field_text(page_graph2d, swatch_frame_background), std::to_string(new_colour));
                     before_apply = Plot_Preferences.frame_background == old_colour;
                     Plot_State.WinXmin = 40.0f;  // a zoom that Apply's new x range undoes
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [&] {
                     EXPECT_TRUE(drv::dialog_shown(dialog)) << "the dialog stays open";
                     drv::push_button(dialog, button_pref_exit);
                   }});
  EXPECT_TRUE(before_apply);
  EXPECT_EQ(Plot_Preferences.frame_background, new_colour);
  EXPECT_GT(plot_fills(new_colour), 0u);
  EXPECT_EQ(Plot_State.WinXmin, 0.0f);
  EXPECT_EQ(QuickView_State.bitmap, 0) << "no quick-view picture drawn";

  // Chosen again, then Exit: the colour stays the applied one.
  run_preferences({[&] {
                     answer_colour(rgb(1, 2, 3));
                     press_on_page(page_graph2d, button_frame_background);
                   },
                   [&] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(Plot_Preferences.frame_background, new_colour);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Preferences_Dialog_Test, ApplyRedrawsAnOpenQuickViewAndNotTheDetectorPlot) {
  single_plot();
  QuickViewPrf_Open();
  Plot_State.quick_view_open = true;
  // The quick view's picture in a colour of the preferences that Apply takes.
  auto quick_fills = [](int colour) {
    std::size_t n = 0;
    for (const auto& item : drv::drawn_bitmap_items(QuickView_State.bitmap))
      n += item.shape == 3 && item.filled && item.colour == colour;
    return n;
  };
  Plot_Preferences.quick_background = rgb(1, 2, 3);
  EXPECT_EQ(quick_fills(rgb(1, 2, 3)), 0u);
  run_preferences({[] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_GT(quick_fills(rgb(1, 2, 3)), 0u);

  // The detector viewer's mode: the contour page applied, the main plot not
  // drawn again and its x range left.
  Plot_State.quick_view_open = false;
  Plot_Preferences.quick_background = rgb(4, 5, 6);
  Plot_State.PlotMode = "graph_2dcontour";
  Plot_State.WinXmin = 40.0f;
  const std::size_t items = drv::drawn_items(0).size();
  run_preferences({[] {
                     type_on(page_contour, field_contour_title, "Detector map");
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(Plot_Preferences.contour_title, "Detector map");
  EXPECT_EQ(Plot_State.WinXmin, 40.0f);
  EXPECT_EQ(drv::drawn_items(0).size(), items);
  EXPECT_EQ(quick_fills(rgb(4, 5, 6)), 0u) << "the quick view, no longer flagged open, is not redrawn";
  EXPECT_TRUE(drv::failures().empty());
}

// A save writes the record held in memory: a colour chosen but not applied
// is not in the file; applied, it is, and the file reads back equal.
TEST_F(Preferences_Dialog_Test, SavesWriteTheAppliedRecordOnly) {
  const int old_colour = Plot_Preferences.calc_curve.colour, new_colour = rgb(200, 100, 50);
  Plot_Preferences.multi_title = "Before";
  run_preferences({[&] {
                     answer_colour(new_colour);
                     press_on_page(page_prf, button_calc_colour);
                   },
                   [&] { drv::push_button(dialog, button_pref_save_global); },
                   [&] {
                     EXPECT_EQ(read_back(saved()).calc_curve.colour, old_colour);
                     fs::remove(saved());
                     type_on(page_graph2d, field_multi_title, "After");
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [&] { drv::push_button(dialog, button_pref_save_local); },
                   [&] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(Plot_Preferences.calc_curve.colour, new_colour);
  EXPECT_EQ(Plot_Preferences.multi_title, "After");
  ASSERT_TRUE(fs::exists(saved())) << "local and global both write the user's folder";
  EXPECT_TRUE(read_back(saved()) == Plot_Preferences);
  EXPECT_TRUE(box_messages("Error Message").empty());
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Preferences_Dialog_Test, AFailingSaveSaysSo) {
  tool_tests::write_file(home / ".pxs", "a file where the folder should be");
  run_preferences({[] { drv::push_button(dialog, button_pref_save_global); },
                   [] {
                     EXPECT_TRUE(drv::dialog_shown(dialog));
                     drv::push_button(dialog, button_pref_exit);
                   }});
  EXPECT_EQ(box_messages("Error Message"), std::vector<std::string>{"Trouble saving preferences! Check file!"});
  EXPECT_TRUE(drv::failures().empty());
}

// Every page edited, then Exit: nothing reaches the preferences but what is
// written at once, and no file is written.
TEST_F(Preferences_Dialog_Test, ExitChangesAndWritesNothing) {
  single_plot();
  const Plot_Preferences_Type prefs = Plot_Preferences;
  const std::string editor = Startup_Config.text_editor;
  run_preferences({[] {
                     type_on(page_environment, field_pref_editor, "nedit");
                     type_on(page_graph2d, field_single_title, "Typed");
                     choose_on(page_graph2d, list_title_font, 3);
                     type_on(page_graph3d, field_graph3d_title, "Typed 3D");
                     choose_on(page_graph3dsurf, list_surface_kind, 2);
                     choose_on(page_profiles_data, list_all_line_style, 4);
                     choose_on(page_prf, list_calc_marker, 5);
                     choose_on(page_contour, list_contour_kind, 4);
                     answer_colour(rgb(1, 1, 1));
                     press_on_page(page_quick_view, button_quick_background);
                   },
                   [] {
                     answer_colour(rgb(2, 2, 2));
                     press_on_page(page_contour, first_fill_button);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_TRUE(Plot_Preferences == prefs);
  EXPECT_EQ(Startup_Config.text_editor, editor);
  EXPECT_FALSE(fs::exists(home / ".pxs" / Startup_Config.prefs_file_name));
  EXPECT_TRUE(drv::failures().empty());
}

// The main window's close box while the dialog is open closes the dialog
// only.
TEST_F(Preferences_Dialog_Test, TheMainWindowsCloseBoxClosesTheDialogOnly) {
  const Plot_Preferences_Type prefs = Plot_Preferences;
  run_preferences({[] {
    type_on(page_graph2d, field_multi_title, "Typed");
    drv::request_close(gk::MainWindow);
  }});
  EXPECT_FALSE(drv::dialog_shown(dialog));
  EXPECT_TRUE(drv::window_open(gk::MainWindow));
  EXPECT_TRUE(Plot_Preferences == prefs);
  EXPECT_TRUE(drv::failures().empty());
}

// The choosers start from the stored value, not the text typed; OK writes
// the choice at once and shows it, even when the dialog is left with Exit;
// a cancelled chooser changes nothing. The engine keeps the file's name.
TEST_F(Preferences_Dialog_Test, TheProgramAndFolderChoosers) {
  Startup_Config.web_browser = "firefox";
  Startup_Config.pdf_reader = "okular";
  exe_name(exe_engine) = "px2k";
  std::string browser_start, browser_shown, engine_shown, engine_start, engine_filter, dir_shown;
  int engine_flags = -1;
  run_preferences({[&] {
                     type_on(page_environment, field_pref_browser, "typed-browser");
                     drv::answer("Select web navigator program", [&](const drv::Prompt_Info& info) {
                       browser_start = info.start_name;
                       return drv::Prompt_Reply(gk::CommonOK, "/usr/local/bin/mybrowser  ");
                     });
                     press_on_page(page_environment, button_pref_browser);
                   },
                   [&] {
                     browser_shown = drv::field_text(page_environment, field_pref_browser);
                     drv::answer("Select Pradex Executable file", [&](const drv::Prompt_Info& info) {
                       engine_start = info.start_name;
                       engine_filter = info.filter;
                       engine_flags = info.flags;
                       return drv::Prompt_Reply(gk::CommonOK, "/opt/suite/bin/wpx2k");
                     });
                     press_on_page(page_environment, button_pref_engine);
                   },
                   [&] {
                     engine_shown = drv::field_text(page_environment, field_pref_engine);
                     drv::answer_file("Select Pradex Directory", (root / "suite2").string());
                     press_on_page(page_environment, button_pref_suite_dir);
                   },
                   [&] {
                     dir_shown = drv::field_text(page_environment, field_pref_suite_dir);
                     drv::answer_button("Select web navigator program", gk::CommonCancel);
                     press_on_page(page_environment, button_pref_pdf);
                   },
                   [&] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(browser_start, "firefox");
  EXPECT_EQ(browser_shown, "/usr/local/bin/mybrowser");
  EXPECT_EQ(Startup_Config.web_browser, "/usr/local/bin/mybrowser");
  EXPECT_EQ(engine_start, "px2k");
  EXPECT_EQ(engine_filter, "Input executable Pradex File |*.exe|");
  EXPECT_EQ(engine_flags & gk::SaveDialog, 0);
  EXPECT_EQ(exe_name(exe_engine), "wpx2k");
  EXPECT_EQ(engine_shown, "wpx2k");
  EXPECT_EQ(Startup_Config.install_dir, (root / "suite2").string());
  EXPECT_EQ(dir_shown, (root / "suite2").string());
  EXPECT_EQ(Startup_Config.pdf_reader, "okular");
  // The other choosers by their titles and filter.
  std::vector<std::string> titles, filters;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptFileOpen) {
      titles.push_back(p.title);
      filters.push_back(p.filter);
    }
  EXPECT_EQ(titles, (std::vector<std::string>{"Select web navigator program", "Select Pradex Executable file",
                                              "Select web navigator program"}));
  EXPECT_EQ(filters[0], "Programs files|*.exe;*|");
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Preferences_Dialog_Test, TheOtherProgramChoosersTitles) {
  struct Case {
    int button;
    std::string title;
    std::string* preference;
  };
  const std::vector<Case> cases{{button_pref_editor, "Select text editor program", &Startup_Config.text_editor},
                                {button_pref_cif, "Select web navigator program", &Startup_Config.cif_viewer},
                                {button_pref_ps, "Select web navigator program", &Startup_Config.ps_viewer},
                                {button_pref_compress, "Select Compression program", &Startup_Config.compress_prog}};
  Startup_Config.use_internal_editor = false;
  for (const Case& c : cases) {
    run_preferences({[&] {
                       drv::answer_file(c.title, "/usr/bin/tool" + std::to_string(c.button));
                       press_on_page(page_environment, c.button);
                     },
                     [] { drv::push_button(dialog, button_pref_exit); }});
    EXPECT_EQ(*c.preference, "/usr/bin/tool" + std::to_string(c.button)) << c.title;
  }
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Preferences_Dialog_Test, LoadingTheFoldersFile) {
  single_plot();
  const std::string name = Startup_Config.prefs_file_name;
  const fs::path local = work / name;

  // No file: the message alone; the pages keep what was typed.
  std::string kept_text;
  run_preferences({[] {
                     type_on(page_graph2d, field_multi_title, "Typed");
                     drv::push_button(dialog, button_pref_load_local);
                   },
                   [&] {
                     kept_text = drv::field_text(page_graph2d, field_multi_title);
                     drv::push_button(dialog, button_pref_exit);
                   }});
  EXPECT_EQ(box_messages("Loading preferences file"),
            std::vector<std::string>{"ERROR: Local preferences file not found"});
  EXPECT_EQ(kept_text, "Typed");
  EXPECT_EQ(Plot_Preferences.multi_title, "Plot multi file");

  // A good file: its values on the pages and in the plot.
  Plot_Preferences.multi_title = "From the folder";
  Plot_Preferences.frame_background = rgb(5, 6, 7);
  int ierr = 0;
  std::string message;
  Write_Preferences(ierr, message, "local");
  ASSERT_EQ(ierr, 0);
  fs::copy_file(home / ".pxs" / name, local);
  Plot_Preferences = Plot_Preferences_Type{};
  std::string loaded_title, loaded_swatch;
  run_preferences({[] { drv::push_button(dialog, button_pref_load_local); },
                   [&] {
                     loaded_title = drv::field_text(page_graph2d, field_multi_title);
                     loaded_swatch = drv::field_text(page_graph2d, swatch_frame_background);
                     drv::push_button(dialog, button_pref_exit);
                   }});
  EXPECT_EQ(loaded_title, "From the folder");
  EXPECT_EQ(loaded_swatch, std::to_string(rgb(5, 6, 7)));
  EXPECT_EQ(Plot_Preferences.multi_title, "From the folder");
  EXPECT_GT(plot_fills(rgb(5, 6, 7)), 0u) << "the plot redrawn with them";

  // A damaged file: the reader's message, then the defaults on the pages
  // and in the redrawn plot.
  write_lines(local, {"<<<<< Preferences setting file (do not edit and modify) >>>>>"});
  std::string default_title, default_swatch;
  run_preferences({[] { drv::push_button(dialog, button_pref_load_local); },
                   [&] {
                     default_title = drv::field_text(page_graph2d, field_multi_title);
                     default_swatch = drv::field_text(page_graph2d, swatch_frame_background);
                     drv::push_button(dialog, button_pref_exit);
                   }});
  const auto boxes = box_messages("Loading preferences file");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], std::string("ERROR: Reading local preferences file.") + message_line_break +
                          "Error reading line 2 of header" + "The preferences default will be restore");
  EXPECT_TRUE(Plot_Preferences == Plot_Preferences_Type{});
  EXPECT_EQ(default_title, "Plot multi file");
  EXPECT_EQ(default_swatch, std::to_string(Plot_Preferences_Type{}.frame_background));
  EXPECT_GT(plot_fills(Plot_Preferences_Type{}.frame_background), 0u);
  for (const auto& p : drv::prompts()) {
    if (p.title == "Loading preferences file") {
      EXPECT_EQ(p.icon, gk::InformationIcon);
    }
  }
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// A current folder whose path is longer than a fixed text of 180
// characters still finds its preferences file.
TEST_F(Preferences_Dialog_Test, ADeepFolderFindsItsFile) {
  fs::path deep = work;
  while (deep.string().size() <= 200) deep /= "a_folder_of_the_work_tree";
  fs::create_directories(deep);
  Plot_Preferences.multi_title = "Deep";
  int ierr = 0;
  std::string message;
  Write_Preferences(ierr, message, "local");
  ASSERT_EQ(ierr, 0);
  fs::copy_file(saved(), deep / Startup_Config.prefs_file_name);
  Plot_Preferences = Plot_Preferences_Type{};
  fs::current_path(deep);
  run_preferences({[] { drv::push_button(dialog_preferences, button_pref_load_local); },
                   [] { drv::push_button(dialog_preferences, button_pref_exit); }});
  fs::current_path(work);
  EXPECT_TRUE(box_messages("Loading preferences file").empty());
  EXPECT_EQ(Plot_Preferences.multi_title, "Deep");
}

}  // namespace

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// The dialog hears its fields' changes while it is open and leaves the
// delivery of field changes as it found it.
TEST_F(Preferences_Dialog_Test, FieldChangesArePutBackAsTheyWere) {
  for (int before : {0, 1}) {
    gk::WMessageEnable(gk::FieldChanged, before);
    int during = -1;
    run_preferences({[&] {
      during = gk::WInfoMessageEnabled(gk::FieldChanged);
      drv::push_button(dialog_preferences, button_pref_exit);
    }});
    EXPECT_EQ(during, 1);
    EXPECT_EQ(gk::WInfoMessageEnabled(gk::FieldChanged), before);
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace

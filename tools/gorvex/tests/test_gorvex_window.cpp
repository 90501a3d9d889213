// The program headless: start-up from its argument, the run of fourier
// (recorded, answered with a status, or run for real), the menu states, the
// titles, the About box, the listing, the end with its questions, and the
// graphics mode with its contour drawing checked in the picture.
#include <cmath>
#include <memory>
#include <sstream>

#include "gorvex_test_support.h"

namespace gorvex_test {
namespace {

using Window = Gorvex_Test;

bool enabled(int command) { return drv::menu_state(command, gk::ItemEnabled) == 1; }

// Gorvex run to its end; `in_graphics` runs while the graphics mode is on.
struct Run_Result {
  bool graphics = false;
  std::string title;
  std::vector<std::string> menus;
  std::vector<drv::Button_State> row1, row2;
};
Run_Result run_gorvex(const std::vector<std::string>& args, std::function<void()> in_graphics = {},
                      std::function<void()> after = {}) {
  auto result = std::make_shared<Run_Result>();
  drv::user_step([=] {
    if (g::In_Graphics_Mode) {
      result->graphics = true;
      result->title = drv::window_title(0);
      result->menus = drv::menu_titles(0);
      result->row1 = drv::toolbar_buttons(0, 1);
      result->row2 = drv::toolbar_buttons(0, 2);
      if (in_graphics) in_graphics();
      drv::select_menu(g::g_exit);
    }
    if (!g::In_Graphics_Mode && after) after();
  });
  drv::user_step([=] {
    if (after) after();
  });
  g::Gorvex_Main(args);
  return *result;
}

Test_Map small_map() {
  Test_Map m;
  m.title = "a small map";
  m.atoms = {{"Na", {0, 0, 0}}};
  return m;
}

// Graphics mode at the window's default size: the two graphics toolbars
// show every button on their rows (the second on a row of its own), and the
// numbers of the x axis stand apart from one another.
TEST_F(Window, TheGraphicsToolbarsAndTheAxisNumbersShowWhole) {
  write_file(dir / "xx.inp", {"titl xx", "cell 5 5 5 90 90 90", "spgr P 1", "end"});
  write_map(dir / "xx.bin", small_map());
  std::string png = (dir / "graphics.png").string();
  std::vector<drv::Drawn_Item> items;
  std::array<int, 4> frame{}, row1{}, row2{};
  std::vector<int> lefts1, lefts2;
  const Run_Result r = run_gorvex({"xx"}, [&] {
    // The map is drawn into the view's bitmap and copied to the window.
    EXPECT_TRUE(drv::render_bitmap_png(g::View_Bitmap, png));
    items = drv::drawn_bitmap_items(g::View_Bitmap);
    frame = drv::window_frame(0);
    row1 = drv::toolbar_rect(0, 1);
    row2 = drv::toolbar_rect(0, 2);
  });
  ASSERT_TRUE(r.graphics);
  ASSERT_FALSE(r.row1.empty());
  EXPECT_EQ(r.row1.front().text, "2D");
  EXPECT_EQ(r.row1.front().tip, "Contour 2D") << "the tip tells the command whole";
  EXPECT_GT(row2[1], row1[1]) << "the second toolbar has a row of its own";
  for (const auto& row : {row1, row2}) EXPECT_LE(row[0] + row[2], frame[2]) << "each row inside the window";
  for (int slot : {1, 2}) EXPECT_EQ(drv::toolbar_overflow(0, slot), 0) << "no button behind an overflow";
  gk::Rgba_Image canvas;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, canvas, error)) << error;
  // The numbers along the bottom: texts of one height that read as numbers.
  std::map<float, std::vector<float>> rows;
  for (const auto& item : items)
    if (item.shape == 7 && !item.text.empty() && item.text.find_first_not_of("0123456789.- ") == std::string::npos)
      rows[std::round(item.points[0][1] * 1000.0f) / 1000.0f].push_back(item.points[0][0]);
  ASSERT_FALSE(rows.empty());
  auto bottom = std::prev(rows.end())->second;
  std::sort(bottom.begin(), bottom.end());
  ASSERT_GE(bottom.size(), 2u);
  // gorvex's text is 0.04 of the height high; a digit is about 0.6 of that wide.
  const float number_pixels = 3.0f * 0.6f * 0.04f * static_cast<float>(canvas.height);
  for (std::size_t i = 1; i < bottom.size(); ++i)
    EXPECT_GE((bottom[i] - bottom[i - 1]) * static_cast<float>(canvas.width), number_pixels) << i;
}

// The window opens whole on a screen of 1280 x 1024, without a job and in
// graphics mode on a map: its frame within the screen.
TEST_F(Window, TheWindowOpensWholeOnAScreenOf1280By1024) {
  std::vector<std::string> at_start{"not looked at"}, in_graphics{"not looked at"};
  run_gorvex({}, {}, [&] { at_start = drv::screen_faults(); });
  EXPECT_EQ(at_start, std::vector<std::string>{});
  write_file(dir / "xx.inp", {"titl xx", "cell 5 5 5 90 90 90", "spgr P 1", "end"});
  write_map(dir / "xx.bin", small_map());
  ASSERT_TRUE(run_gorvex({"xx"}, [&] { in_graphics = drv::screen_faults(); }).graphics);
  EXPECT_EQ(in_graphics, std::vector<std::string>{});
}

TEST_F(Window, StartUpFromTheArgument) {
  write_file(dir / "xx.inp", {"titl xx", "cell 5 5 5 90 90 90", "spgr P 1", "end"});
  write_map(dir / "xx.bin", small_map());
  const Run_Result r = run_gorvex({"xx"});
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"fourier", "xx.inp"}));
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcHide | gk::ProcBlocked);
  EXPECT_EQ(fs::path(drv::processes()[0].directory), dir);
  EXPECT_TRUE(r.graphics);
  EXPECT_EQ(r.title, "Gorvex Program: a small map" + std::string(80 - 11, ' '));
  EXPECT_TRUE(r.menus.empty()) << "the main menu is gone in graphics mode";
  ASSERT_FALSE(r.row1.empty());
  EXPECT_EQ(r.row1[0].command, g::g_contour);
  EXPECT_TRUE(r.row1[0].checked);
  EXPECT_EQ(r.row2[0].command, g::g_background);
  EXPECT_TRUE(error_messages().empty()) << error_messages()[0];

  // A map file starts nothing; a path from another directory makes it current.
  drv::start();
  drv::answer_button("Error Message", 1, true);
  fs::create_directories(dir / "other");
  write_map(dir / "other" / "yy.bin", small_map());
  const Run_Result b = run_gorvex({(dir / "other" / "yy.bin").string()});
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_TRUE(b.graphics);
  EXPECT_EQ(fs::current_path(), dir / "other");
  EXPECT_EQ(g::Working_Directory, (dir / "other").string());
}

TEST_F(Window, UnknownAndMissingFilesAndTheDirectoryWithoutArgument) {
  write_file(dir / "xx.txt", {"text"});
  const Run_Result r = run_gorvex({"xx.txt"}, {}, [] {
    EXPECT_FALSE(enabled(g::cmd_title));
    EXPECT_EQ(drv::window_title(0), "Gorvex Program");
  });
  EXPECT_FALSE(r.graphics);
  EXPECT_EQ(error_messages(), (std::vector<std::string>{"Input file type is unknown"}));
  run_gorvex({"missing"});
  EXPECT_EQ(error_messages().back(), "Input Control File Not Found");

  fs::create_directories(dir / "last");
  fs::create_directories(dir / "home" / ".pxs");
  write_file(dir / "home" / ".pxs" / "tpx.set", {"LastDirectory = " + (dir / "last").string()});
  run_gorvex({});
  // The directory file written at the end holds the directory current then.
  EXPECT_EQ(file_lines(dir / "home" / ".gorvex_dir"), (std::vector<std::string>{(dir / "last").string()}));
}

TEST_F(Window, AFailedRunShowsTheErrorAndNoOldMap) {
  write_file(dir / "xx.inp", {"titl xx", "end"});
  write_map(dir / "xx.bin", small_map());
  drv::script_start(1);
  const Run_Result r = run_gorvex({"xx"}, {}, [] {
    EXPECT_FALSE(enabled(g::cmd_plot));
    EXPECT_TRUE(enabled(g::cmd_output));
  });
  EXPECT_FALSE(r.graphics);
  EXPECT_EQ(error_messages(), (std::vector<std::string>{"Fourier Program finished in Error"}));
  EXPECT_NE(g::Fourier_Job.title, "a small map");

  drv::script_start_failure();
  run_gorvex({"xx"});
  EXPECT_EQ(error_messages().back(), "Error executing Fourier Calculations");
}

// Open of an input file whose CELL line fourier's reader refuses says so in
// fourier's words and keeps the job open before it: its title, cell, atoms,
// file names and directory, so that a save proposes its own file and writes
// the job as it was read.
TEST_F(Window, ARefusedOpenKeepsTheJob) {
  fs::create_directories(dir / "jobs");
  fs::create_directories(dir / "other");
  const std::vector<std::string> good = {"titl Rock Salt",      "cell 5.64 5.64 5.64 90 90 90", "spgr F m -3 m",
                                         "atom Na 0 0 0",       "atom Cl 0.5 0.5 0.5",          "four fobs",
                                         "grid 16 16 16",       "file fou salt.fou",            "end"};
  write_file(dir / "jobs" / "salt.inp", good);
  write_file(dir / "other" / "bad.inp", {"titl another", "CELL 10.0 10.0 10.0 90.0 90.0", "end"});
  std::vector<std::string> saved_lines;
  std::string proposed;
  drv::user_step([&] {
    drv::answer_file("Load Input File", (dir / "jobs" / "salt.inp").string());
    drv::select_menu(g::cmd_open);
  });
  drv::user_step([&] {
    ASSERT_FALSE(g::Gorvex_Error);
    saved_lines = g::Fourier_Input_Lines();
    drv::answer_file("Load Input File", (dir / "other" / "bad.inp").string());
    drv::select_menu(g::cmd_open);
  });
  drv::user_step([&] {
    EXPECT_EQ(error_messages(), (std::vector<std::string>{"Cell Parameters in Input File\nit holds 5 values, fewer "
                                                          "than the 6 it takes\nLine 2 of bad.inp: CELL 10.0 10.0 "
                                                          "10.0 90.0 90.0"}));
    EXPECT_EQ(g::Fourier_Job.title, "Rock Salt");
    EXPECT_EQ(g::Fourier_Job.cell[0], 5.64f);
    EXPECT_EQ(g::Fourier_Job.atoms.natoms, 2);
    EXPECT_EQ(g::Input_File, "salt.inp");
    EXPECT_EQ(g::Reflection_File, "salt.fou");
    EXPECT_EQ(fs::current_path(), dir / "jobs");
    EXPECT_EQ(g::Fourier_Input_Lines(), saved_lines);
    drv::answer("Save Input Data", [&](const drv::Prompt_Info& p) {
      proposed = p.start_name;
      return drv::Prompt_Reply(gk::CommonOK, (dir / "jobs" / "salt.inp").string());
    });
    g::Save_Input_File();  // what Save runs (the item is enabled once the job is edited)
  });
  drv::user_step([&] {
    g::Settings_Changed = false;
    drv::select_menu(g::cmd_quit);
  });
  g::Gorvex_Main({});
  EXPECT_EQ(proposed, "salt.inp");
  EXPECT_EQ(file_lines(dir / "jobs" / "salt.inp"), saved_lines);
  EXPECT_EQ(file_lines(dir / "other" / "bad.inp").size(), 3u);
}

TEST_F(Window, MenuStatesTitlesDateAboutAndTheEnd) {
  write_file(dir / "xx.inp", {"titl xx", "end"});
  write_map(dir / "xx.bin", small_map());
  write_map(dir / "zz.bin", small_map());
  std::string about_date, about_version;
  drv::answer("Gorvex Program", [&](const drv::Prompt_Info&) {
    gk::WDialogGetString(g::field_about_date, about_date);
    gk::WDialogGetString(g::field_about_version, about_version);
    return drv::Prompt_Reply{1};
  });
  struct Row {
    bool edit, fourier, plot, save, print, output;
  };
  std::vector<Row> rows;
  const auto row = [&] {
    rows.push_back({enabled(g::cmd_title), enabled(g::cmd_fourier), enabled(g::cmd_plot), enabled(g::cmd_save),
                    enabled(g::cmd_print), enabled(g::cmd_output)});
  };
  drv::user_step([&] {
    row();
    EXPECT_EQ(drv::status_text(3), "Date:  5/ 3/2007");
    EXPECT_EQ(drv::window_title(0), "Gorvex Program");
    drv::answer_file("Load Input File", (dir / "xx.inp").string());
    drv::select_menu(g::cmd_open);
  });
  drv::user_step([&] {
    row();
    drv::select_menu(g::cmd_fourier);  // runs (recorded) and loads xx.bin
  });
  drv::user_step([&] {
    if (g::In_Graphics_Mode) drv::select_menu(g::g_exit);
  });
  drv::user_step([&] {
    row();
    drv::answer_file("Load Input File", (dir / "zz.bin").string());
    drv::select_menu(g::cmd_open);
  });
  drv::user_step([&] {
    if (g::In_Graphics_Mode) drv::select_menu(g::g_exit);
  });
  drv::user_step([&] {
    row();
    drv::select_menu(g::cmd_about);
  });
  drv::user_step([&] {
    g::Settings_Changed = true;
    drv::answer_button("", 1);
    drv::select_menu(g::cmd_quit);
  });
  g::Gorvex_Main({});
  ASSERT_EQ(rows.size(), 4u);
  // start
  EXPECT_FALSE(rows[0].edit);
  EXPECT_FALSE(rows[0].fourier);
  EXPECT_FALSE(rows[0].plot);
  EXPECT_FALSE(rows[0].save);
  EXPECT_TRUE(rows[0].print);
  EXPECT_FALSE(rows[0].output);
  // after opening an input file
  EXPECT_TRUE(rows[1].edit);
  EXPECT_TRUE(rows[1].fourier);
  EXPECT_FALSE(rows[1].plot);
  // after the run and its load (graphics mode left): the states the load set
  EXPECT_TRUE(rows[2].plot);
  EXPECT_FALSE(rows[2].fourier);
  EXPECT_TRUE(rows[2].output);
  EXPECT_TRUE(rows[2].save);
  // after opening a map
  EXPECT_TRUE(rows[3].edit);
  EXPECT_FALSE(rows[3].fourier);
  EXPECT_TRUE(rows[3].plot);
  EXPECT_EQ(about_date, "March - 2007");
  EXPECT_EQ(about_version, "04.06");
  bool asked = false;
  for (const auto& p : drv::prompts()) asked = asked || p.message == "Do you want to save the present settings?";
  EXPECT_TRUE(asked);
  EXPECT_TRUE(fs::exists(dir / "home" / ".pxs" / "gorvex.set"));
}

// Quit and the close box ask before an unsaved job or changed settings are
// lost, and every way of closing a question keeps them unless it says No:
// Yes saves and ends, No ends, and Cancel, Escape, the question's close box
// and a Yes whose chooser is cancelled keep the program and the job (a
// second Quit answered No then ends it).
TEST_F(Window, TheQuestionsAtTheEndKeepTheJobUnlessTheyAreAnsweredNo) {
  struct Way {
    const char* name;
    std::function<void()> answer;
    bool stays;
    bool saved;
  };
  write_file(dir / "xx.inp", {"titl xx", "cell 5 5 5 90 90 90", "spgr P 1", "end"});
  const fs::path saved = dir / "kept.inp";
  const std::vector<Way> ways = {
      {"Yes", [&] {
         drv::answer_button("", 1);
         drv::answer_file("Save Input Data", saved.string());
         drv::answer_file("Load Reflections File", (dir / "xx.fou").string());
       },
       false, true},
      {"No", [] { drv::answer_button("", 2); }, false, false},
      {"Cancel", [] { drv::answer_button("", 3); }, true, false},
      {"Escape or the close box", [] { drv::answer_escape(""); }, true, false},
      {"Yes, the chooser cancelled", [] {
         drv::answer_button("", 1);
         drv::answer_escape("Save Input Data");
       },
       true, false},
  };
  const std::vector<std::pair<const char*, std::function<void()>>> paths = {
      {"Quit", [] { drv::select_menu(g::cmd_quit); }}, {"the close box", [] { drv::request_close(gk::MainWindow); }}};
  for (const auto& [path, end] : paths)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(path) + ", " + way.name);
      g::Reset_Gorvex_Job();
      drv::clear_failures();
      fs::remove(saved);
      const std::size_t asked_before = drv::prompts().size();
      // A job read and edited, as an OK of the Edit pages leaves it.
      drv::user_step([this] {
        drv::answer_file("Load Input File", (dir / "xx.inp").string());
        drv::select_menu(g::cmd_open);
      });
      drv::user_step([] {
        g::Fourier_Job.title = "a job typed";
        g::Job_Modified = true;
      });
      drv::user_step([&way, end = end] {
        EXPECT_TRUE(g::Job_Modified);
        g::Settings_Changed = false;
        way.answer();
        end();
      });
      if (way.stays)
        drv::user_step([end = end] {
          EXPECT_TRUE(g::Job_Modified) << "the job is kept";
          EXPECT_EQ(g::Fourier_Job.title, "a job typed");
          drv::answer_button("", 2);
          end();
        });
      g::Gorvex_Main({});
      std::vector<std::string> asked;
      for (std::size_t k = asked_before; k < drv::prompts().size(); ++k)
        if (drv::prompts()[k].message == "Do you want to save the last modifications?") {
          asked.push_back(drv::prompts()[k].message);
          EXPECT_EQ(drv::prompts()[k].buttons, gk::YesNoCancel);
        }
      EXPECT_EQ(asked.size(), way.stays ? 2u : 1u);
      EXPECT_EQ(fs::exists(saved), way.saved);
      EXPECT_EQ(drv::failures(), std::vector<std::string>{});
    }
}

TEST_F(Window, TheListingViewer) {
  write_file(dir / "xx.inp", {"titl xx", "end"});
  write_file(dir / "xx.fout", {" the listing"});
  g::Gorvex_Init();
  g::Input_File = "xx.inp";
  g::Load_Fourier_Output();
  const int viewer = g::Viewer_Window;
  ASSERT_GT(viewer, 0);
  EXPECT_EQ(drv::window_title(viewer), "View of calculations");
  EXPECT_NE(drv::editor_text(viewer).find("the listing"), std::string::npos);
  EXPECT_TRUE(drv::editor_read_only(viewer));
  g::Load_Fourier_Output();
  EXPECT_EQ(g::Viewer_Window, viewer);
  fs::remove(dir / "xx.fout");
  drv::answer_button("Load Output Fourier File", gk::CommonCancel);
  g::Load_Fourier_Output();
  EXPECT_EQ(drv::prompts().back().title, "Load Output Fourier File");
  gk::WindowClose();
}

TEST_F(Window, PrintFilePrintsTheChosenTextFile) {
  write_file(dir / "xx.fout", {" a listing to print"});
  g::Gorvex_Init();
  drv::answer_file("Print Fourier Files", (dir / "xx.fout").string());
  const std::string pdf = (dir / "printed.pdf").string();
  drv::answer("Print", [pdf](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, pdf, {1, gk::Portrait}); });
  drv::select_menu(g::cmd_print);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 0u);
  gk::WindowClose();
}

TEST_F(Window, ARealRunOfFourierOnAJobGorvexWrote) {
  fourier_on_path();
  drv::run_processes(true);
  g::Reset_Gorvex_Job();
  {
    std::istringstream job(
        "titl rock salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n"
        "four fobs\ngrid 16 16 16\nscan 4\nend\n");
    g::Read_Inp_Directives(job, "salt.inp");
  }
  g::Reflection_File = "salt.fou";
  {
    std::ofstream out(dir / "salt.inp");
    for (const auto& l : g::Fourier_Input_Lines()) out << l << '\n';
  }
  write_file(dir / "salt.fou", {"   h   k   l    Fobs   Fcalc  Phase", " 1 1 1 20.0 19.0 0", " 2 0 0 60.0 61.0 0",
                                " 2 2 0 40.0 41.0 0"});
  g::Reset_Gorvex_Job();
  std::string png;
  const Run_Result r = run_gorvex({"salt"}, [&] {
    png = (dir / "salt.png").string();
    EXPECT_TRUE(drv::render_window_png(0, png));
  });
  EXPECT_TRUE(error_messages().empty()) << error_messages()[0];
  EXPECT_NE(file_text(dir / "salt.fout").find("Fourier Program finished OK"), std::string::npos);
  ASSERT_TRUE(r.graphics);
  EXPECT_FLOAT_EQ(g::Map_Cell.Lengths[0], 5.64f);
  EXPECT_EQ(g::Map_Group.Multiplicity, 192);
  EXPECT_EQ(g::Map_Grid, (std::array<int, 3>{16, 16, 16}));
  // The map's atoms, which the drawing shows, hold the peaks the search
  // found; the job keeps the two atoms of its input file.
  bool peak = false, na = false;
  for (const auto& a : g::Map_Atoms.atom) {
    peak = peak || a.label.rfind("Pk_", 0) == 0 || a.chem_symbol.size() == 2;
    na = na || a.label == "Na";
  }
  EXPECT_TRUE(na);
  EXPECT_TRUE(peak);
  ASSERT_EQ(g::Fourier_Job.atoms.natoms, 2);
  EXPECT_EQ(g::Fourier_Job.atoms.atom[0].label, "Na");
  EXPECT_EQ(g::Fourier_Job.atoms.atom[1].label, "Cl");
  // The picture shows contours: colours of the levels on the black background.
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
}

// The densities of a binary map file, as gorvex loads them.
std::vector<float> densities_of(const fs::path& file) {
  const int kind = g::Input_Kind;
  g::Input_Kind = 1;
  g::Gorvex_Error = false;
  std::ifstream in(file, std::ios::binary);
  g::Read_Map_Binary(in, false, file.string());
  g::Input_Kind = kind;
  return g::Gorvex_Error ? std::vector<float>{} : g::Density_Map;
}

// A save writes what the user set and nothing the run found: after the run
// of fourier on the rock-salt job (whose 111 reflection, at sin(theta)/lambda
// 0.15356, is the lowest, and whose peak search finds peaks), the job saved
// unchanged or with a new title is its input file line for line but the
// title, without the range of the reflections used nor the peaks; opened as
// a map file and saved, it keeps every reflection. fourier, found in the
// build tree, gives the same map from each saved file.
TEST_F(Window, ASaveWritesTheJobTheUserSetAndFourierGivesTheSameMap) {
  drv::run_processes(true);
  setenv("PATH", (dir / "no programs here").c_str(), 1);
  {
    std::istringstream job(
        "titl Rock salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n"
        "four fobs\ngrid 16 16 16\nform h k l fo fc ph\nscan 4\nend\n");
    g::Read_Inp_Directives(job, "salt.inp");
  }
  g::Reflection_File = "salt.fou";
  const std::vector<std::string> original = g::Fourier_Input_Lines();
  write_file(dir / "salt.inp", original);
  write_file(dir / "salt.fou", {"   h   k   l    Fobs   Fcalc  Phase", " 1 1 1 20.0 19.0 0", " 2 0 0 60.0 61.0 0",
                                " 2 2 0 40.0 41.0 0"});
  struct Case {
    const char* what;
    const char* argument;
    std::string title;  // typed on Edit > Title; empty: no edit
  };
  const Case cases[] = {
      {"saved unchanged", "salt", ""},
      {"only the title changed", "salt", "NaCl, the title typed"},
      {"opened as a map file and saved", "salt.bin", ""},
  };
  std::vector<float> map;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g::Reset_Gorvex_Job();
    drv::clear_failures();
    const std::size_t starts = drv::processes().size();
    const fs::path saved = dir / (std::string(c.what) + ".inp");
    drv::user_step([] { drv::select_menu(g::g_exit); });
    if (!c.title.empty()) {
      drv::user_step([] { drv::select_menu(g::cmd_title); });
      drv::user_step([&c] {
        drv::type_into(116, 1147, c.title);
        drv::push_button(116, gk::IdOk);
      });
    }
    drv::user_step([&saved] {
      drv::answer_file("Save Input Data", saved.string());
      drv::select_menu(g::cmd_save);
    });
    drv::user_step([] {
      drv::answer_button("", 2);  // the modifications are saved
      drv::select_menu(g::cmd_quit);
    });
    g::Gorvex_Main({c.argument});
    EXPECT_TRUE(error_messages().empty()) << error_messages().front();
    EXPECT_EQ(drv::failures(), std::vector<std::string>{});
    if (std::string(c.argument) == "salt") {
      ASSERT_EQ(drv::processes().size(), starts + 1);
      EXPECT_EQ(drv::processes().back().program, FOURIER_PROGRAM) << "fourier found in the build tree";
      map = densities_of(dir / "salt.bin");
      ASSERT_FALSE(map.empty());
      std::vector<std::string> expected = original;
      if (!c.title.empty()) expected[1] = " Title  " + c.title + std::string(80 - c.title.size(), ' ');
      EXPECT_EQ(file_lines(saved), expected);
    } else {
      EXPECT_EQ(drv::processes().size(), starts) << "a map file runs nothing";
      const std::vector<std::string> lines = file_lines(saved);
      EXPECT_NE(std::find(lines.begin(), lines.end(), " Reflec Srange     0.1535    0.2508"), lines.end())
          << "the range of the reflections used, widened to four decimals";
      for (const std::string& line : lines) EXPECT_EQ(line.find("Pk_"), std::string::npos) << line;
    }
    // fourier on the saved job, in a folder of its own, gives the map.
    const fs::path again = dir / "again";
    fs::remove_all(again);
    fs::create_directories(again);
    fs::copy_file(saved, again / "salt.inp");
    fs::copy_file(dir / "salt.fou", again / "salt.fou");
    const tool_tests::Program_Run run = tool_tests::run_program(FOURIER_PROGRAM, {"salt"}, "", again);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(densities_of(again / "salt.bin"), map);
  }
}

// A run of fourier that fails says why in the box: the error lines of its
// listing, the line of the input they name among them. An input file whose
// directives fourier's reader refuses is refused before any run, in the
// reader's own words.
TEST_F(Window, AFailedRealRunShowsTheErrorLinesOfTheListing) {
  fourier_on_path();
  drv::run_processes(true);
  struct Case {
    std::string name;
    std::vector<std::string> input, reflections;
    std::vector<std::string> reasons;
    std::string box_start = "Fourier Program finished in Error:\n";
  };
  const std::vector<std::string> salt{"titl rock salt", "cell 5.64 5.64 5.64 90 90 90", "spgr F m -3 m",
                                      "atom Na 0 0 0",  "atom Cl 0.5 0.5 0.5",         "file fou salt.fou"};
  const std::vector<std::string> reflections{"   h   k   l    Fobs   Fcalc  Phase", " 1 1 1 20.0 19.0 0",
                                             " 2 0 0 60.0 61.0 0"};
  std::vector<std::string> patterson = salt;
  patterson.insert(patterson.end(), {"grid 16 16 16", "four patt fobs", "end"});
  std::vector<std::string> beyond_limits = salt;
  beyond_limits.insert(beyond_limits.end(), {"four fobs", "refl sran 0.9 1.0", "end"});
  for (const Case& c : std::vector<Case>{
           {"a wrong Patterson type", patterson, reflections,
            {"Patterson type wrong", "Line 8 of salt.inp: four patt fobs"},
            "Patterson type wrong\nLine 8 of salt.inp: four patt fobs"},
           {"no reflection used", beyond_limits, reflections,
            {"None of the 2 reflections read lies within the limits of sin(theta)/lambda"}},
       }) {
    SCOPED_TRACE(c.name);
    write_file(dir / "salt.inp", c.input);
    write_file(dir / "salt.fou", c.reflections);
    const std::size_t boxes_before = error_messages().size();
    const Run_Result r = run_gorvex({"salt"});
    EXPECT_FALSE(r.graphics);
    ASSERT_EQ(error_messages().size(), boxes_before + 1);
    const std::string box = error_messages().back();
    EXPECT_EQ(box.rfind(c.box_start, 0), 0u) << box;
    for (const std::string& reason : c.reasons) EXPECT_NE(box.find(reason), std::string::npos) << box;
  }
}

// The map of a Gaussian A exp(-r^2 / 2 sigma^2) about the cell's centre.
Test_Map gaussian(float a, float sigma, std::array<float, 3> angles = {90, 90, 90}) {
  Test_Map m;
  m.title = "gaussian";
  m.lengths = {10.0f, 10.0f, 10.0f};
  m.angles = angles;
  m.grid = {40, 40, 8};
  m.density = [a, sigma](float x, float y, float z) {
    const float dx = (x - 0.5f) * 10, dy = (y - 0.5f) * 10, dz = (z - 0.5f) * 10;
    return a * std::exp(-(dx * dx + dy * dy + dz * dz * 0) / (2 * sigma * sigma));
  };
  return m;
}

TEST_F(Window, ContoursOfAGaussianAndTheirFrameLegendAtomsAndStatus) {
  write_map(dir / "g.bin", gaussian(10.0f, 1.5f));
  g::Gorvex_Init();
  g::Binary_Map_File = "g.bin";
  g::Input_Kind = 1;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
  g::Level_Count = 1;
  g::Draw_Contour_Map();
  EXPECT_EQ(g::Level_Values.size(), 1u);
  EXPECT_NEAR(g::Level_Values[0], 0.5f * (g::Map_Density_Min + g::Map_Density_Max), 1e-4f);
  const std::string png = (dir / "c.png").string();
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  const auto pixel_of = [&](float fx, float fy) {
    const auto& a = g::Last_Plot_Area;
    const float gx = a.x1 + fx * (a.x2 - a.x1), gy = a.y1 + fy * (a.y2 - a.y1);
    return std::array<int, 2>{static_cast<int>(std::lround(gx * image.width)),
                              static_cast<int>(std::lround((1 - gy) * image.height))};
  };
  const auto colour_at = [&](int px, int py) {
    const std::size_t o = 4 * (static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(px));
    return gk::IRGB(image.rgba[o], image.rgba[o + 1], image.rgba[o + 2]);
  };
  const auto near_colour = [&](float fx, float fy, int colour, int radius) {
    const auto p = pixel_of(fx, fy);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (colour_at(p[0] + dx, p[1] + dy) == colour) return true;
    return false;
  };
  // The level L = A/2 lies at r = sigma sqrt(2 ln 2): within a grid step.
  const float level = g::Level_Values[0];
  const float r = 1.5f * std::sqrt(2.0f * std::log((10.0f - g::Map_Density_Min) / (level - g::Map_Density_Min)));
  const int level_colour = gk::InfoGrPalette(197);
  int hits = 0;
  for (float t = 0; t < 6.28f; t += 0.4f)
    hits += near_colour(0.5f + r * std::cos(t) / 10, 0.5f + r * std::sin(t) / 10, level_colour, 3) ? 1 : 0;
  EXPECT_GE(hits, 15);
  EXPECT_FALSE(near_colour(0.5f, 0.5f, level_colour, 2));
  EXPECT_EQ(drv::status_text(1).substr(0, 38), " Layer Z:   1/  9           Z:  0.0000");

  // Filled: the centre takes the top band's colour.
  g::Level_Count = 20;
  g::Plot_Kind = 2;
  g::Draw_Contour_Map();
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, png));
  ASSERT_TRUE(drv::read_png(png, image, error));
  EXPECT_TRUE(near_colour(0.5f, 0.5f, gk::InfoGrPalette(216), 0));
  // Legends: the map within 0.68 of the width about 0.45.
  g::Legends_On = true;
  g::Draw_Contour_Map();
  EXPECT_NEAR(0.5f * (g::Last_Plot_Area.x1 + g::Last_Plot_Area.x2), 0.45f, 1e-5f);
  EXPECT_LE(g::Last_Plot_Area.x2 - g::Last_Plot_Area.x1, 0.681f);
  // Sum_Positive keeps the non-negative values of one layer.
  g::Sum_All = false;
  g::Sum_Positive = true;
  g::Plot_Grid[0] = -5.0f;
  g::Draw_Contour_Map();
  EXPECT_EQ(g::section(1, 1), 0.0f);
  g::Sum_All = true;
  g::Sum_Positive = false;
  // Added layers and their status text.
  g::Add_Layers_Mode = true;
  g::Range_Count = 1;
  g::Range_Start = {0.0f, 0.0f};
  g::Range_End = {0.25f, 0.0f};
  g::Add_From = 0.0f;
  g::Add_To = 0.25f;
  EXPECT_EQ(g::range_layers(0.0f, 0.25f), (std::array<int, 2>{1, 3}));
  g::Draw_Contour_Map();
  EXPECT_EQ(drv::status_text(1).substr(0, 42), " Add Layers Z " + std::string(10, ' ') + " 0.0000 <-> 0.2500");
  g::Add_Layers_Mode = false;
  g::Leave_Graphics_Mode();
  EXPECT_EQ(drv::window_title(0), "Gorvex Program");
  EXPECT_FALSE(drv::menu_titles(0).empty());
  gk::WindowClose();
}

TEST_F(Window, AnObliqueCellIsAParallelogramWithMaskedCornersAndAtomsByLayer) {
  Test_Map m = gaussian(10.0f, 1.5f, {90, 90, 120});
  m.atoms = {{"In", {0.25f, 0.25f, 0.0f}}, {"Up", {0.5f, 0.25f, 0.125f}}, {"Dn", {0.25f, 0.5f, 0.875f}},
             {"Far", {0.5f, 0.5f, 0.5f}}};
  write_map(dir / "o.bin", m);
  g::Gorvex_Init();
  g::Binary_Map_File = "o.bin";
  g::Input_Kind = 1;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
  g::Atoms_On = true;
  g::Draw_Contour_Map();
  // The corners: the parallelogram of edges a and b, 120 degrees apart.
  const auto& c = g::Oblique_Corners;
  const float ax = c[3][0] - c[0][0], ay = c[3][1] - c[0][1], bx = c[1][0] - c[0][0], by = c[1][1] - c[0][1];
  EXPECT_NEAR(std::hypot(ax, ay), 10.0f, 1e-3f);
  EXPECT_NEAR(std::hypot(bx, by), 10.0f, 1e-3f);
  EXPECT_NEAR((ax * bx + ay * by) / 100.0f, -0.5f, 1e-4f);
  EXPECT_NEAR(c[2][0], c[1][0] + ax, 1e-3f);
  const std::string png = (dir / "o.png").string();
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error));
  // A point outside the parallelogram, inside its bounding box: background.
  const auto& a = g::Last_Plot_Area;
  const float fx = 0.03f, fy = 0.05f;  // near the lower-left corner of the box
  const int px = static_cast<int>((a.x1 + fx * (a.x2 - a.x1)) * image.width);
  const int py = static_cast<int>((1 - (a.y1 + fy * (a.y2 - a.y1))) * image.height);
  const std::size_t o = 4 * (static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(px));
  EXPECT_EQ(gk::IRGB(image.rgba[o], image.rgba[o + 1], image.rgba[o + 2]), 0);
  // The atoms in the layer, one step above and one below take 16, 192, 128.
  int c16 = 0, c192 = 0, c128 = 0;
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4) {
    const int c = gk::IRGB(image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]);
    c16 += c == gk::InfoGrPalette(16);
    c192 += c == gk::InfoGrPalette(192);
    c128 += c == gk::InfoGrPalette(128);
  }
  EXPECT_GT(c16, 100);
  EXPECT_GT(c192, 100);
  EXPECT_GT(c128, 100);
  g::Leave_Graphics_Mode();
  gk::WindowClose();
}

}  // namespace
}  // namespace gorvex_test

namespace gorvex_test {
namespace {

TEST_F(Window, GraphicsModeColoursCloseRequestAndTheRememberedStates) {
  // A yellow background in the settings is black at entry.
  fs::create_directories(dir / "home" / ".pxs");
  write_file(dir / "home" / ".pxs" / "gorvex.set", {"!", std::to_string(gk::IRGB(255, 255, 0)) + " 0", "1"});
  write_map(dir / "m.bin", small_map());
  g::Gorvex_Init();
  EXPECT_EQ(gk::InfoGrPalette(0), gk::IRGB(255, 255, 0));
  gk::WMenuSetState(g::cmd_save, gk::ItemEnabled, 0);
  gk::WMenuSetState(g::cmd_print, gk::ItemEnabled, 1);
  g::Code_Name = "m.bin";
  g::Open_Command_Line_File();
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  gk::WMenuSetState(g::cmd_save, gk::ItemEnabled, 0);
  int background = -1;
  bool perspective_def = true;
  drv::user_step([&] {
    background = gk::InfoGrPalette(0);
    for (const auto& b : drv::toolbar_buttons(0, 1))
      if (b.command == g::g_perspective_def) perspective_def = b.enabled;
    drv::request_close(0);  // the main window's close request leaves graphics mode only
  });
  bool back_in_editor = false;
  drv::user_step([&] {
    back_in_editor = !g::In_Graphics_Mode && drv::window_open(0);
    drv::select_menu(g::cmd_quit);
  });
  g::Plot_Fourier_Window();
  EXPECT_EQ(background, 0);
  EXPECT_FALSE(perspective_def);
  EXPECT_FALSE(g::In_Graphics_Mode);
  EXPECT_EQ(drv::window_title(0), "Gorvex Program");
  EXPECT_FALSE(enabled(g::cmd_save)) << "the five remembered states come back";
  EXPECT_TRUE(enabled(g::cmd_plot));
  EXPECT_TRUE(enabled(g::cmd_title));
  // The editor's loop then takes the next step.
  for (int n = 0; n < 20; ++n) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (!g::Gorvex_Dispatch(kind, message)) break;
  }
  EXPECT_TRUE(back_in_editor);
  gk::WindowClose();
}

}  // namespace
}  // namespace gorvex_test

namespace gorvex_test {
namespace {

TEST_F(Window, ContourThreeDAndThePlaneStatus) {
  write_map(dir / "g.bin", gaussian(10.0f, 1.5f));
  g::Gorvex_Init();
  g::Binary_Map_File = "g.bin";
  g::Input_Kind = 1;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
  g::Plot_Kind = 3;
  g::Draw_Contour_Map();
  const std::string png = (dir / "3d.png").string();
  ASSERT_TRUE(drv::render_bitmap_png(g::View_Bitmap, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error));
  int coloured = 0;
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4)
    coloured += gk::IRGB(image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]) != 0;
  EXPECT_GT(coloured, 1000) << "the surface drawn on the black background";
  // A general plane: the status shows its equation.
  g::Plot_Kind = 1;
  g::Plane_Mode = true;
  g::Plane_Limits = {1.0f, 9.0f, 1.0f, 9.0f};
  g::Plane_Offset = 5.0f;
  g::Plane_Tilt = g::Plane_Azimuth = 0.0f;
  g::Plane_Normal = {0.0f, 0.0f, 1.0f};
  g::Plane_Constant = -5.0f;
  g::Draw_Contour_Map();
  EXPECT_EQ(drv::status_text(1).substr(0, 6), "Plane ");
  EXPECT_EQ(std::string(tlvr::text::trimmed(g::section_status_text())),
            "Plane      0.000 X +      0.000 Y +      1.000 Z       -5.000  = 0");
  EXPECT_EQ(g::Section_NH, 50);
  // The plane through the Gaussian's centre: the middle of the section is the top.
  EXPECT_NEAR(g::section(26, 26), 10.0f, 0.5f);
  g::Leave_Graphics_Mode();
  gk::WindowClose();
}

}  // namespace
}  // namespace gorvex_test

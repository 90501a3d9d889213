// Jobs as the user takes them up one after another through the window: a
// Fourier job or a map opened after another holds what its file gives and
// the defaults, never the view, the dialogs' fields or the job of the file
// before, as the same file in a fresh window.
#include <algorithm>
#include <functional>
#include <memory>

#include "gorvex_test_support.h"
#include "tlvr_gui_test_views.h"

namespace gorvex_test {
namespace {

using GorvexJobsInTurn = Gorvex_Test;

// A job with every directive the pages show, as gorvex writes it.
const std::vector<std::string> every_directive = {
    " Title  silicon",      " Cell   5.4300  5.4300  5.4300   90.00   90.00   90.00", " Spgr F D -3 M",
    " Atom  Si1   0.1250  0.1250  0.1250   0.500", " Atom  Oz    0.1000  0.2000  0.3000",
    " Fourier fobs",        " Grid   16  16  24",   " F000   112.0000    1.0000",
    " File fou si.fou",     " File bin si_map.bin", " Form h k l fo fc phase",
    " List atom",           " List dist   1.000  2.500  3.000", " Scan     10", " End "};
// A job of its reflections alone.
const std::vector<std::string> reflections_alone = {" Title  bare", " Cell   4.0 4.0 4.0 90 90 90", " Spgr P 1",
                                                    " File fou bare.fou", " Form h k l fo", " End "};

// The map files: a binary map of a Gaussian with atoms and peaks, and the
// keyword map that stands for the same map.
void write_maps(const fs::path& dir) {
  Test_Map m;
  m.title = "a gaussian";
  m.group = "P m m m";
  m.atoms = {{"Fe1", {0.5f, 0.5f, 0.5f}}, {"O1", {0.0f, 0.5f, 0.5f}}};
  m.peaks = {{"Pk1", {0.25f, 0.5f, 0.5f}}};
  m.density = [](float x, float y, float z) {
    const float r2 = (x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f) + (z - 0.5f) * (z - 0.5f);
    return 10.0f * std::exp(-r2 / 0.02f);
  };
  write_map(dir / "gauss.bin", m);
  Test_Map other;
  other.title = "a ramp";
  other.grid = {6, 6, 6};
  other.density = [](float x, float y, float) { return x + 2.0f * y; };
  write_map(dir / "ramp.bin", other);
  // The .asc of a stem opens the binary map of that stem.
  write_file(dir / "ramp.asc", {"ascii section"});
  // A keyword map of 4 x 4 x 4 values.
  std::vector<std::string> keyword_map = {"Title keyword map", "Keyword map of a test", "Cell 4 5 6 90 90 90",
                                          "Spgr P 1", "Atom O1 O 0.1 0.2 0.3 0.5 1.0", "GRID 4 4 4 0 0 0 0 0 0",
                                          "DENSITY_MAP"};
  for (int k = 0; k < 4; ++k) {
    std::string line;
    for (int n = 0; n < 16; ++n) line += std::to_string(k * 16 + n) + " ";
    keyword_map.push_back(line);
  }
  write_file(dir / "k.map", keyword_map);
}

void write_jobs(const fs::path& dir) {
  write_file(dir / "every.inp", every_directive);
  write_file(dir / "bare.inp", reflections_alone);
  write_maps(dir);
}

using Steps = std::vector<std::function<void()>>;

// File > Open of a file; the steps are taken in the graphics mode a map opens.
void open_file(const fs::path& file, const Steps& in_graphics) {
  drv::answer_file("Load Input File", file.string());
  for (const auto& step : in_graphics) drv::user_step(step);
  drv::select_menu(g::cmd_open);
  EXPECT_TRUE(serve_queued());
}

}  // namespace

// Every field of a job comes from its file or the defaults: each way a job
// is taken up (Open of an input file that gives every directive, of one
// that gives its reflections alone, of a binary map, of an .asc that opens
// the map of its stem, of a keyword map; New, whose pages open empty), after a map shown with every view setting
// changed (levels of the user's in sigma, another axis, a layer up, layers
// added of positive density, filled contours, legends, atoms and peaks, a
// plane through three points) and after a job that sets none, shows the
// window, the graphics window of a map with its levels, layers, plane and
// limits dialogs as they open, and the input dialog's pages, and Save
// writes the same file, as the same job in a fresh window.
TEST_F(GorvexJobsInTurn, EveryFieldOfAJobTakenUpAfterAnotherIsAsInAFreshWindow) {
  const std::vector<int> commands = {g::cmd_new,   g::cmd_open,  g::cmd_save,  g::cmd_print,    g::cmd_title,
                                     g::cmd_cell,  g::cmd_atoms, g::cmd_fourier, g::cmd_output, g::cmd_plot};
  const std::vector<int> graphics = {g::g_pointer, g::g_atoms,  g::g_legends, g::g_contour, g::g_fill_contour,
                                     g::g_contour_3d, g::g_isosurface, g::g_layer_up, g::g_layer_down, g::g_axis,
                                     g::g_add_layers, g::g_levels};
  const auto exit_graphics = [] { drv::select_menu(g::g_exit); };
  // A map shown with every view setting changed, then left.
  const Steps every_view = {
      [] {
        drv::type_into(114, 1088, "5");
        drv::click_check(114, 1180);  // sigma units
        drv::type_into(114, 1089, "-1");
        drv::type_into(114, 1090, "2");
        drv::push_button(114, gk::IdOk);
      },
      [] { drv::select_menu(g::g_axis); },
      [] { drv::select_menu(g::g_layer_up); },
      [] {
        drv::answer("Adding Layers", [](const drv::Prompt_Info&) {
          drv::type_into(108, 1115, "0.2");
          drv::type_into(108, 1173, "0.6");
          gk::WDialogPutRadioButton(1099);  // positive densities
          return drv::Prompt_Reply(gk::IdOk);
        });
        drv::select_menu(g::g_add_layers);
      },
      [] { drv::select_menu(g::g_fill_contour); },
      [] { drv::select_menu(g::g_legends); },
      [] {
        drv::answer_button("Showing Peaks", 1);
        drv::select_menu(g::g_atoms);
      },
      [] {
        drv::answer("Plane defined by 3 points", [](const drv::Prompt_Info&) {
          drv::type_into(101, 1095, "0 0 0.5");
          drv::type_into(101, 1096, "1 0 0.5");
          drv::type_into(101, 1097, "0 1 0.6");
          drv::type_into(101, 1059, "3.00");
          return drv::Prompt_Reply(gk::IdOk);
        });
        drv::select_menu(g::g_plane);
      },
      exit_graphics};
  struct Before {
    std::string what;
    std::function<void(const fs::path&)> take_up;
  };
  const std::vector<Before> befores = {
      {"a map shown with every view setting changed, and a job of every directive",
       [&](const fs::path& d) {
         // The levels dialog is opened first and answered by the first step.
         Steps steps = every_view;
         steps.insert(steps.begin(), [] { drv::select_menu(g::g_levels); });
         open_file(d / "gauss.bin", steps);
         open_file(d / "every.inp", {});
       }},
      {"a job that sets none", [](const fs::path& d) { open_file(d / "bare.inp", {}); }},
  };
  struct Outcome {
    std::vector<std::vector<std::string>> views;
  };
  // What the window shows of a map as it opens, its dialogs as they open,
  // then the graphics window left.
  const auto look_at_map = [&](std::shared_ptr<Outcome> o) {
    Steps s;
    s.push_back([o, graphics] {
      o->views.push_back(drv::window_view(0, 3, graphics));
      std::vector<std::string> texts;
      for (const auto& item : drv::drawn_items(0))
        if (item.shape == 7) texts.push_back(item.text);
      o->views.push_back(texts);
      drv::select_menu(g::g_levels);
    });
    s.push_back([o] {
      o->views.push_back(drv::dialog_view(114));
      drv::push_button(114, gk::IdCancel);
    });
    s.push_back([o] {
      for (const auto& [title, dialog] : std::vector<std::pair<std::string, int>>{
               {"Adding Layers", 108}, {"Plane defined by 3 points", 101}, {"Limits of Fourier Map", 110}})
        drv::answer(title, [o, dialog = dialog](const drv::Prompt_Info&) {
          o->views.push_back(drv::dialog_view(dialog));
          return drv::Prompt_Reply(gk::IdCancel);
        });
      drv::select_menu(g::g_add_layers);
      drv::select_menu(g::g_plane);
      drv::select_menu(g::g_limits);
    });
    s.push_back([] { drv::select_menu(g::g_exit); });
    return s;
  };
  struct Way {
    std::string what;
    std::string file;  // "" for New
    bool map;
  };
  const std::vector<Way> ways = {{"Open of an input file of every directive", "every.inp", false},
                                 {"Open of an input file of its reflections alone", "bare.inp", false},
                                 {"Open of a binary map", "gauss.bin", true},
                                 {"Open of an .asc, the map of its stem", "ramp.asc", true},
                                 {"Open of a keyword map", "k.map", true},
                                 {"New", "", false}};
  const auto outcome_of = [&](const Before* before, const Way& way) {
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    g::Reset_Gorvex_State();
    g::Injected_Date = {5, 3, 2007};
    fs::current_path(dir);
    write_jobs(dir);
    g::Gorvex_Init();
    if (before) before->take_up(dir);
    auto o = std::make_shared<Outcome>();
    if (way.file.empty()) {
      // New: the input dialog as it opens emptied for the new job, page by
      // page; then Cancel, which leaves the job before.
      drv::user_step([o] {
        o->views.push_back(drv::dialog_view(116));
        for (const int page : {102, 103, 104, 106, 118, 115, 109, 105}) o->views.push_back(drv::dialog_view(page));
        drv::push_button(116, gk::IdCancel);
      });
      drv::select_menu(g::cmd_new);
      EXPECT_TRUE(serve_queued());
      o->views.push_back(error_messages());
      gk::WindowClose();
      return o;
    }
    open_file(dir / way.file, way.map ? look_at_map(o) : Steps{});
    std::vector<std::string> window = drv::window_view(0, 3, commands);
    // A status part of one blank, as leaving the graphics window leaves it,
    // shows as an empty one.
    std::replace(window.begin(), window.end(), std::string("status 1 ' '"), std::string("status 1 ''"));
    o->views.push_back(window);
    o->views.push_back(g::Fourier_Input_Lines());
    // The input dialog as Edit > Title opens it, page by page.
    drv::user_step([o] {
      o->views.push_back(drv::dialog_view(116));
      for (const int page : {102, 103, 104, 106, 118, 115, 109, 105}) o->views.push_back(drv::dialog_view(page));
      drv::push_button(116, gk::IdCancel);
    });
    g::Edit_Input_Page(-1);
    o->views.push_back(error_messages());
    g::Leave_Graphics_Mode();
    gk::WindowClose();
    return o;
  };
  write_jobs(dir);
  for (const Way& way : ways) {
    const auto fresh = outcome_of(nullptr, way);
    EXPECT_TRUE(fresh->views.back().empty()) << way.what << ": " << fresh->views.back().front();
    for (const Before& before : befores) {
      SCOPED_TRACE(way.what + " after " + before.what);
      const auto got = outcome_of(&before, way);
      ASSERT_EQ(got->views.size(), fresh->views.size());
      for (std::size_t v = 0; v < got->views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got->views[v], fresh->views[v]), std::vector<std::string>{}) << "view " << v;
    }
  }
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

}  // namespace gorvex_test

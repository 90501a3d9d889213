// Jobs as the user takes them up one after another through File > Open: a
// file opened after a file of another kind holds what it gives and the
// defaults, never the title, reflection list, spots or radiation of the
// file before; a cancelled or refused open leaves the job shown, its name,
// its status bar and the working directory as they were.
#include "quorin_test_support.h"

#include <functional>
#include <tuple>

namespace quorin_test {
namespace {

using QuorinJobsInTurn = Quorin_Test;

// A rich job: a neutron list of its own, measured spots, its own range.
const std::vector<std::string> rich_lines = {"TITLE Rich job",  "CELL 4 4 4 90 90 90", "SPGR P 1",
                                             "RADIATION neutron", "HKLFIL r.hkl",     "REFFIL s.ref",
                                             "D_MIN 0.8",       "WAVE 1.2"};
// A job of a cell and a group alone.
const std::vector<std::string> sparse_lines = {"CELL 5 5 5 90 90 90", "SPGR P 1"};

// What a job holds of its file, as one comparable value.
using Job_Values = std::tuple<std::string, std::string, float, float, std::string, std::string, int, std::size_t,
                              int, int, std::string, std::string>;

Job_Values values_of_model() {
  const q::Quorin_Input& m = q::model;
  return {m.title,    m.radiation, m.d_min,  m.wavelength,         m.hkl_file,          m.ref_file,
          m.n_obs,    m.obs_spots.size(), m.hkl_list.Num_Refs, m.n_cells, drv::status_text(2), drv::status_text(4)};
}

void write_data_files() {
  write_text("r.hkl", "1 0 0 10.0 1.0\n0 1 0 20.0 2.0\n");
  write_text("s.ref", "1 0 0 10\n0 1 0 3\n");
}

void start_window() {
  q::LOAD_SETTINGS_QUOR();
  q::LINE_ARGUMENTS({});
  q::MAIN_WINDOW();
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
}

void open_through_menu(const fs::path& file) {
  drv::answer_file("Quorin Files", file.string());
  drv::select_menu(40007);
  q::EVENT_LOOP();
}

void fresh_session(const fs::path& dir) {
  drv::start();
  drv::answer_button("Error Message", 1, true);
  fs::current_path(dir);
  q::model = q::Quorin_Input{};
  q::ed = q::ED_Settings{};
  q::shell = q::Shell_State{};
  q::INIT_GLOBAL_PARAMETERS();
  start_window();
}

TEST_F(QuorinJobsInTurn, AJobOpenedAfterAnotherHoldsItsOwnValuesAndTheDefaults) {
  write_data_files();
  write_file("rich.qzf", rich_lines);
  write_file("sparse.qzf", sparse_lines);
  struct Case {
    std::string what;
    std::string before;  // opened first, "" for none
    std::string file;
  };
  const std::vector<Case> cases = {
      {"a sparse job after a rich one", "rich.qzf", "sparse.qzf"},
      {"a rich job after a sparse one", "sparse.qzf", "rich.qzf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session(dir);
    open_through_menu(dir / c.file);
    ASSERT_EQ(q::model.input_error, 0);
    const Job_Values alone = values_of_model();
    fresh_session(dir);
    open_through_menu(dir / c.before);
    ASSERT_EQ(q::model.input_error, 0);
    open_through_menu(dir / c.file);
    ASSERT_EQ(q::model.input_error, 0);
    EXPECT_EQ(values_of_model(), alone);
    EXPECT_TRUE(error_messages().empty());
  }
  // The sparse job: no title, X-rays, the default range, no list of a file, no spots.
  fresh_session(dir);
  open_through_menu(dir / "rich.qzf");
  open_through_menu(dir / "sparse.qzf");
  EXPECT_EQ(q::model.title, "");
  EXPECT_EQ(q::model.radiation, "");
  EXPECT_FLOAT_EQ(q::model.d_min, 1.0f);
  EXPECT_FLOAT_EQ(q::model.wavelength, 1.54056f);
  EXPECT_EQ(q::model.hkl_file, "");
  EXPECT_EQ(q::model.n_obs, 0);
  EXPECT_TRUE(q::model.obs_spots.empty());
}

TEST_F(QuorinJobsInTurn, ARefusedOrCancelledOpenChangesNothing) {
  write_data_files();
  write_file("rich.qzf", rich_lines);
  fs::create_directories(dir / "other");
  write_file(dir / "other" / "damaged.qzf", {"CELL 4 4", "SPGR P 1"});
  write_file(dir / "other" / "badwave.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "WAVE one"});
  struct Case {
    std::string what;
    std::function<void()> picker;
    bool error;
  };
  const auto choose = [this](const std::string& name) {
    return [this, name] { drv::answer_file("Quorin Files", (dir / "other" / name).string()); };
  };
  const std::vector<Case> cases = {
      {"the chooser cancelled",
       [] { drv::answer("Quorin Files", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); }); },
       false},
      {"the chooser closed by Escape", [] { drv::answer_escape("Quorin Files"); }, false},
      {"a cell short of its numbers", choose("damaged.qzf"), true},
      {"a wavelength that does not read", choose("badwave.qzf"), true},
      {"a file that is not there", choose("missing.qzf"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session(dir);
    open_through_menu(dir / "rich.qzf");
    ASSERT_EQ(q::model.input_error, 0);
    const Job_Values before = values_of_model();
    c.picker();
    drv::select_menu(40007);
    q::EVENT_LOOP();
    EXPECT_EQ(error_messages().size(), c.error ? 1u : 0u);
    EXPECT_EQ(values_of_model(), before);
    EXPECT_EQ(q::model.input_file, "rich.qzf");
    EXPECT_EQ(q::shell.input_code, "rich");
    EXPECT_EQ(q::model.input_error, 0);
    EXPECT_EQ(fs::current_path(), dir) << "the chooser's folder is left";
    EXPECT_EQ(drv::menu_state(40010, gk::ItemEnabled), 1) << "the job stays open";
  }
}

}  // namespace
}  // namespace quorin_test

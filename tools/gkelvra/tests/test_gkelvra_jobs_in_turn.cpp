// Jobs as the user takes them up one after another through the window: a
// job taken up after another holds what its file gives and the empty job's
// values, never the job before (its map, its map output, the rows of its
// grids), as the same job in a fresh window.
#include <algorithm>
#include <functional>

#include "gkelvra_test_support.h"
#include "tlvr_gui_test_views.h"

namespace gkelvra_test {
namespace {

using GkelvraJobsInTurn = Gkelvra_Test;

// The perovskite with every line the form shows: a bond-valence map with
// its output for the 3-D viewer, softBVS, restraints, a bond-valence
// parameter, a command for the scene file, and lines kept as they stand
// (an instruction the form does not show, an anisotropic line).
std::vector<std::string> with_map_lines() {
  std::vector<std::string> lines = srtio3_job;
  lines.insert(lines.begin() + 4, "U_ij 0.01 0.01 0.01 0 0 0");
  lines.insert(lines.end(), {"RESTRAINTS", "SOFTBVS", "MAP 50 50 70 Li+1 8.0 0.2", "OUTMAP GORV",
                             "BVPARM Sr+2 O-2 2.118 0.37", "PXT_CMD bonds Sr O 0 3.0", "TOL 15", "VDIST"});
  return lines;
}
// The same with an energy landscape and its x, y, z output.
std::vector<std::string> with_energy_lines() {
  std::vector<std::string> lines = srtio3_job;
  lines.insert(lines.end(), {"BVEL 40 40 40 Li+1 6.0 0.5", "OUTMAP", "BVPARM Ti+4 O-2 1.815 0.37",
                             "BVPARM Sr+2 O-2 2.118 0.37", "PXT_CMD poly Ti O"});
  return lines;
}
// The structure alone.
const std::vector<std::string> structure_lines = {"Title Iron alone", "Cell 2.8665 2.8665 2.8665 90 90 90",
                                                  "Spgr I m -3 m", "Atom Fe Fe 0 0 0 0.35 1.0"};
const std::vector<std::string> cif_lines = {
    "data_fe",          "_cell_length_a 2.8665",  "_cell_length_b 2.8665", "_cell_length_c 2.8665",
    "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
    "_symmetry_space_group_name_H-M 'I m -3 m'", "loop_", "_atom_site_label", "_atom_site_type_symbol",
    "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_B_iso_or_equiv",
    "Fe1 Fe 0 0 0 0.35"};

void write_jobs(const fs::path& dir) {
  write_file(dir / "map.qzf", with_map_lines());
  write_file(dir / "energy.qzf", with_energy_lines());
  write_file(dir / "iron.qzf", structure_lines);
  write_file(dir / "fe.cif", cif_lines);
  fs::remove(dir / "fe_qzf.qzf");
  fs::remove(dir / "saved.qzf");
}

// A file chosen through Open or Import CIF.
void choose(int command, const fs::path& file) {
  drv::answer_file("Kelvra GU-Interface", file.string());
  drv::select_menu(command);
  ASSERT_TRUE(serve_queued());
}

// The count field of a grid one up, as the user types it.
void one_row_more(int count_field) {
  const int n = std::stoi("0" + drv::field_text(g::dialog_job, count_field));
  drv::type_into(g::dialog_job, count_field, std::to_string(n + 1));
  ASSERT_TRUE(serve_queued());
}

// Every field of a job comes from its file or the empty job: each way a job
// is taken up (Open of a file that gives every line, Open of one that gives
// its structure alone, Import CIF, New), after a job with a bond-valence
// map, after one with an energy landscape and after one with its structure
// alone, shows the dialog and the window of the same job in a fresh window;
// a row more in each grid, as the user asks for one, shows no row of the job
// before; and Save as writes the same file. New keeps the map kind and the
// map output kind chosen (the radio buttons), as a new job takes the user's
// choice of them: its fresh window is a new job with the buttons chosen as
// the job before left them.
TEST_F(GkelvraJobsInTurn, EveryFieldOfAJobTakenUpAfterAnotherIsAsInAFreshWindow) {
  struct Way {
    std::string what;
    std::function<void(const fs::path&)> take_up;
    bool is_new;
  };
  const std::vector<Way> ways = {
      {"Open of a file that gives every line", [](const fs::path& d) { choose(g::command_open, d / "map.qzf"); },
       false},
      {"Open of a file that gives its structure alone",
       [](const fs::path& d) { choose(g::command_open, d / "iron.qzf"); }, false},
      {"Import CIF", [](const fs::path& d) { choose(g::command_import_cif, d / "fe.cif"); }, false},
      {"New",
       [](const fs::path&) {
         drv::select_menu(g::command_new);
         ASSERT_TRUE(serve_queued());
       },
       true},
  };
  const std::vector<int> commands = {g::command_new, g::command_open, g::command_save, g::command_save_as,
                                     g::command_run, g::command_import_cif};
  struct Outcome {
    std::vector<std::vector<std::string>> views;
    std::vector<std::string> saved, errors;
    int map_button = 0, output_button = 0;  // chosen when the job was taken up
  };
  // The way taken after `before` ("": in a fresh window, where New's radio
  // buttons are chosen as `buttons` has them).
  const auto outcome_of = [&](const std::string& before, const Way& way, const Outcome* buttons) {
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    g::Reset_Gkelvra_State();
    fs::current_path(dir);
    write_jobs(dir);
    open();
    if (!before.empty()) choose(g::command_open, dir / before);
    Outcome o;
    way.take_up(dir);
    if (way.is_new && buttons) {
      drv::click_check(g::dialog_job, buttons->map_button);
      drv::click_check(g::dialog_job, buttons->output_button);
      EXPECT_TRUE(serve_queued());
    }
    gk::WDialogSelect(g::dialog_job);
    gk::WDialogGetRadioButton(g::radio_bvs_map, o.map_button);
    gk::WDialogGetRadioButton(g::radio_no_output, o.output_button);
    const auto look = [&o, &commands] {
      o.views.push_back(drv::dialog_view(g::dialog_job));
      o.views.push_back(drv::window_view(0, 3, commands));
    };
    look();
    for (const int count : {g::field_natoms, g::field_nbvs, g::field_npxt}) one_row_more(count);
    look();
    drv::answer_file("Kelvra GU-Interface", (dir / "saved.qzf").string());
    drv::select_menu(g::command_save_as);
    EXPECT_TRUE(serve_queued());
    look();
    o.saved = file_lines(dir / "saved.qzf");
    o.errors = error_messages();
    return o;
  };
  for (const Way& way : ways) {
    for (const std::string before : {"map.qzf", "energy.qzf", "iron.qzf"}) {
      SCOPED_TRACE(way.what + " after " + before);
      const Outcome got = outcome_of(before, way, nullptr);
      const Outcome fresh = outcome_of("", way, &got);
      ASSERT_EQ(fresh.views.size(), 6u);
      ASSERT_EQ(got.views.size(), fresh.views.size());
      for (std::size_t v = 0; v < got.views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got.views[v], fresh.views[v]), std::vector<std::string>{}) << "view " << v;
      EXPECT_EQ(got.saved, fresh.saved);
      EXPECT_FALSE(fresh.saved.empty()) << "the job was saved";
      EXPECT_EQ(got.errors, fresh.errors);
      EXPECT_TRUE(fresh.errors.empty()) << (fresh.errors.empty() ? "" : fresh.errors.front());
    }
  }
  EXPECT_TRUE(drv::failures().empty());
}

// Open and Import CIF with the picker cancelled or a file refused leave the
// job shown, with the lines the form does not show (an instruction, an
// anisotropic line), its name and its directory: a save then writes that
// job where it came from. A cancel, and a file that is not there, leave the
// dialog with the user's edits; a file refused shows the job again, as it
// was last saved or checked.
TEST_F(GkelvraJobsInTurn, ACancelledOrRefusedOpenOrImportKeepsTheJob) {
  const auto cancel = [] {
    drv::answer("Kelvra GU-Interface", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  };
  struct Case {
    std::string what;
    int command;
    std::function<void(const fs::path&)> picker;
    std::vector<std::string> errors;  // "" for a message not compared
    bool edits_kept;
  };
  const std::vector<Case> cases = {
      {"Open, the picker cancelled", g::command_open, [&](const fs::path&) { cancel(); }, {}, true},
      {"Import CIF, the picker cancelled", g::command_import_cif, [&](const fs::path&) { cancel(); }, {}, true},
      {"Open of a file whose TOL kelvra refuses", g::command_open,
       [](const fs::path& d) { drv::answer_file("Kelvra GU-Interface", (d / "other" / "badtol.qzf").string()); },
       {"TOL in line 5 of badtol.qzf takes one number (the tolerance of the bond-length limits, in %): 'abc' is not "
        "a number: TOL abc"},
       false},
      {"Import CIF of a CIF without atoms, no job file beside it", g::command_import_cif,
       [](const fs::path& d) { drv::answer_file("Kelvra GU-Interface", (d / "other" / "noatoms.cif").string()); },
       {"", "Operation Cancelled: File does not exist (" + (dir / "other" / "noatoms").string() + ".qzf)"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    g::Reset_Gkelvra_State();
    fs::current_path(dir);
    write_jobs(dir);
    fs::create_directories(dir / "other");
    write_file(dir / "other" / "badtol.qzf", {"Title bad", "Cell 4 4 4 90 90 90", "Spgr P 1", "Atom Fe Fe 0 0 0 0.4 1",
                                              "TOL abc"});
    write_file(dir / "other" / "noatoms.cif", {cif_lines.begin(), cif_lines.begin() + 8});
    open();
    choose(g::command_open, dir / "map.qzf");
    // The job as saved, then an edit not saved yet.
    drv::type_into(g::dialog_job, g::field_title, "Perovskite, saved");
    drv::select_menu(g::command_save);
    ASSERT_TRUE(serve_queued());
    const std::vector<std::string> saved_file = file_lines(dir / "map.qzf");
    drv::type_into(g::dialog_job, g::field_title, "Perovskite, edited");
    const std::vector<std::string> shown = drv::dialog_view(g::dialog_job);
    std::vector<std::string> edited_file = saved_file;
    edited_file[0] = "Title Perovskite, edited";

    c.picker(dir);
    drv::select_menu(c.command);
    ASSERT_TRUE(serve_queued());
    std::vector<std::string> errors = error_messages();
    ASSERT_EQ(errors.size(), c.errors.size());
    for (std::size_t e = 0; e < errors.size(); ++e)
      if (!c.errors[e].empty()) {
        EXPECT_EQ(errors[e], c.errors[e]);
      }
    EXPECT_EQ(g::job.code, "map");
    EXPECT_EQ(fs::current_path(), dir);
    if (c.edits_kept) {
      EXPECT_EQ(drv::view_differences(drv::dialog_view(g::dialog_job), shown), std::vector<std::string>{});
    }
    drv::select_menu(g::command_save);
    ASSERT_TRUE(serve_queued());
    EXPECT_EQ(file_lines(dir / "map.qzf"), c.edits_kept ? edited_file : saved_file);
    EXPECT_NE(std::find(saved_file.begin(), saved_file.end(), "VDIST"), saved_file.end());
    EXPECT_NE(std::find(saved_file.begin(), saved_file.end(), "U_ij 0.01 0.01 0.01 0 0 0"), saved_file.end());
    EXPECT_EQ(file_lines(dir / "other" / "badtol.qzf").back(), "TOL abc");
  }
}

}  // namespace
}  // namespace gkelvra_test

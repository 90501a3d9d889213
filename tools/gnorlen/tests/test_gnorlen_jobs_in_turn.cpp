// Jobs as the user takes them up one after another through the window: a
// job opened after a job of another kind holds its own values and the
// cleared state (its twin block above all), never the job before; every way
// out of a job with and without edits (Exit, the close box, New, Open, and
// the question's Yes, No, Cancel and Escape); every refused or cancelled
// open leaves the job, the form and the files as they were.
#include <algorithm>
#include <functional>
#include <memory>

#include "gnorlen_test_support.h"
#include "tlvr_front_ends.h"
#include "tlvr_gui_test_views.h"
#include "ways_out_tests.h"

namespace gnorlen_test {
namespace {

using GnorlenJobsInTurn = Gnorlen_Test;
constexpr int form = gn::form_dialog;
namespace f = gn::field;

const std::vector<std::string> two_lines = {"TITLE Second case", "INPFIL two.hkl", "CELL 4.1 4.2 4.3 90 90 90",
                                            "SPGR P m m m"};

using ways_out_tests::save_questions;

void open_step(const fs::path& file) {
  drv::user_step([file] {
    drv::answer_file("Open Norlen Files", file.string());
    drv::select_menu(gn::cmd_open);
  });
}

// What the form shows of the twin block, field by field.
std::vector<std::string> twin_fields_shown() {
  std::vector<std::string> out;
  for (int field : {f::twin_name, f::diffractometer, f::twin_space_group, f::n_domains, f::ub_matrix,
                    f::ub_transformation})
    out.push_back(drv::field_text(form, field));
  for (int row = 1; row <= 3; ++row) out.push_back(drv::grid_cell_text(form, f::domains, 1, row));
  return out;
}

// The twin box ticked and the job saved under its own name: the lines written.
void tick_twin_and_save_step(const fs::path& file) {
  drv::user_step([file] {
    drv::click_check(form, f::twin);
    drv::answer_file("Save Norlen Files", file.string());
    drv::select_menu(gn::cmd_save);
  });
}

// The lines the writer gives of a record.
std::vector<std::string> lines_of(const gn::Red_Input_Type& record) {
  const gn::Red_Input_Type kept = gn::Red_Data;
  gn::Red_Data = record;
  std::vector<std::string> lines = gn::Red_File_Lines();
  gn::Red_Data = kept;
  return lines;
}

// A job opened after another shows and saves what a fresh window shows and
// saves of it: its own twin block, or none.
TEST_F(GnorlenJobsInTurn, AJobOpenedAfterAnotherHoldsItsOwnValuesAndTheClearedState) {
  const fs::path full = fs::path(GNORLEN_TEST_DATA_DIR) / "full.red";
  struct Case {
    std::string what;
    std::vector<std::string> before;  // opened first
    std::string file;                 // then this one, checked
    bool tick_twin;                   // ticked before Save (off in a file without a block)
  };
  const std::vector<Case> cases = {
      {"a job without a twin block after one with every line", {"full.red"}, "two.red", true},
      {"every line after a job without a twin block", {"two.red"}, "full.red", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same steps in a fresh window and after the other job.
    std::vector<std::vector<std::string>> shown, saved, domains_state;
    std::vector<gn::Red_Input_Type> records;
    for (bool after_another : {false, true}) {
      next_case();
      fs::copy_file(full, dir / "full.red", fs::copy_options::overwrite_existing);
      write_file(dir / "two.red", two_lines);
      if (after_another)
        for (const std::string& file : c.before) open_step(dir / file);
      open_step(dir / c.file);
      drv::user_step([&] {
        shown.push_back(twin_fields_shown());
        shown.back().push_back(drv::field_text(form, f::title));
        shown.back().push_back(drv::field_text(form, f::k_vector));
        records.push_back(gn::Red_Data);
      });
      const fs::path saved_as = dir / ("saved_" + c.file);
      if (c.tick_twin) {
        tick_twin_and_save_step(saved_as);
      } else {
        drv::user_step([saved_as] {
          drv::answer_file("Save Norlen Files", saved_as.string());
          drv::select_menu(gn::cmd_save);
        });
      }
      then_exit();
      EXPECT_EQ(run({}), 0);
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_TRUE(save_questions().empty()) << "no edits left at Exit";
      saved.push_back(file_lines(saved_as));
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], shown[0]) << "the form shows the job alone";
    EXPECT_EQ(saved[1], saved[0]) << "and Save writes the job alone";
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(lines_of(records[1]), lines_of(records[0])) << "the record is the job's alone";
  }
  // The job without a block writes the cleared block when Twin is ticked.
  const std::vector<std::string> lines = file_lines(dir / "saved_two.red");
  const auto twin = std::find(lines.begin(), lines.end(), "TWIN ");
  ASSERT_NE(twin, lines.end());
  EXPECT_EQ(std::vector<std::string>(twin, lines.end()),
            (std::vector<std::string>{"TWIN ", "TWIN_nam ", "TWIN_typ    1", "TWIN_mac ", "TWIN_end "}));
}

// A job with every line of the format, its twin block of five domains.
std::vector<std::string> every_lines() {
  std::vector<std::string> lines = file_lines(fs::path(GNORLEN_TEST_DATA_DIR) / "full.red");
  const auto end = std::find(lines.begin(), lines.end(), "TWIN_end ");
  lines.insert(end, {"TWIN_mat 0 0 1 0 1 0 -1 0 0", "TWIN_mat -1 0 0 0 -1 0 0 0 1", "TWIN_mat 0 1 0 0 0 1 1 0 0"});
  return lines;
}
// A job with its title and cell alone (a cell the form needs to save).
const std::vector<std::string> bare_lines = {"TITLE Bare case", "CELL 3.9 3.9 3.9 90 90 90"};

// Every field of a job comes from its file or the cleared state: each way a
// job is taken up (Open of a file that gives every line, Open of one that
// gives its cell alone, New), after a job that sets every field (a twin
// block of five domains or of two, the K-vector and its domains, every
// option) and after one that sets none, shows the form, the window and the record of
// the same job in a fresh window, reacts to the user's tick of Twin as
// there, and Save writes the same file.
TEST_F(GnorlenJobsInTurn, EveryFieldOfAJobTakenUpAfterAnotherIsAsInAFreshWindow) {
  struct Way {
    std::string what;
    std::string file;  // opened through File > Open; "" for New
  };
  const std::vector<Way> ways = {{"Open of a file that gives every line", "every.red"},
                                 {"Open of a file that gives its cell alone", "bare.red"},
                                 {"New", ""}};
  const std::vector<int> commands = {gn::cmd_new, gn::cmd_open, gn::cmd_save, gn::cmd_print, gn::cmd_run};
  // What the user sees and what Save writes, at each step of a case.
  struct Outcome {
    std::vector<std::vector<std::string>> views;
    std::vector<std::string> record, saved, errors;
    std::string code, file_name;
  };
  const auto outcome_of = [&](const std::string& before, const Way& way) {
    next_case();
    write_file(dir / "every.red", every_lines());
    write_file(dir / "bare.red", bare_lines);
    fs::copy_file(fs::path(GNORLEN_TEST_DATA_DIR) / "full.red", dir / "two_domains.red",
                  fs::copy_options::overwrite_existing);
    fs::remove(dir / "saved.red");
    if (!before.empty()) open_step(dir / before);
    if (way.file.empty())
      drv::user_step([] { drv::select_menu(gn::cmd_new); });
    else
      open_step(dir / way.file);
    auto o = std::make_shared<Outcome>();
    const auto look = [this, o, commands] {
      o->views.push_back(drv::dialog_view(form));
      std::vector<std::string> window = drv::window_view(0, 6, commands);
      // The working directory as a folder: the chooser's name of it ends
      // with the separator, the start's does not.
      std::error_code ec;
      if (fs::equivalent(drv::status_text(2), dir, ec)) window[2] = "status 2: the test's folder";
      o->views.push_back(window);
    };
    drv::user_step([o, look] {
      look();
      o->record = gn::Red_File_Lines();
      o->code = gn::Code;
      o->file_name = gn::File_Name;
      drv::click_check(form, f::twin);
    });
    drv::user_step([this, look] {
      look();
      drv::answer_file("Save Norlen Files", (dir / "saved.red").string());
      drv::select_menu(gn::cmd_save);
    });
    drv::user_step([look] {
      look();
      drv::answer_button("Save", 2);
      drv::select_menu(gn::cmd_exit);
    });
    EXPECT_EQ(run({}), 0);
    o->saved = file_lines(dir / "saved.red");
    o->errors = errors();
    return o;
  };
  for (const Way& way : ways) {
    const auto fresh = outcome_of("", way);
    ASSERT_EQ(fresh->views.size(), 6u);
    if (!way.file.empty()) {
      EXPECT_FALSE(fresh->saved.empty()) << way.what << ": the job was saved";
      EXPECT_TRUE(fresh->errors.empty()) << way.what;
    }
    for (const std::string before : {"every.red", "two_domains.red", "bare.red"}) {
      SCOPED_TRACE(way.what + " after " + before);
      const auto got = outcome_of(before, way);
      ASSERT_EQ(got->views.size(), fresh->views.size());
      for (std::size_t v = 0; v < got->views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got->views[v], fresh->views[v]), std::vector<std::string>{}) << "view " << v;
      EXPECT_EQ(got->record, fresh->record);
      EXPECT_EQ(got->code, fresh->code);
      EXPECT_EQ(got->file_name, fresh->file_name);
      EXPECT_EQ(got->saved, fresh->saved);
      EXPECT_EQ(got->errors, fresh->errors);
    }
  }
}

// The ways out of a job (Exit, the close box) and the commands that replace
// it (New, Open): without edits at once; with edits after the question,
// whose Yes saves through the Save chooser, No leaves the edits, and
// Cancel, Escape and a cancelled chooser keep them.
TEST_F(GnorlenJobsInTurn, EveryWayOutOfAJobWithAndWithoutEdits) {
  const auto open_other = [this] {
    drv::answer_file("Open Norlen Files", (dir / "two.red").string());
    drv::select_menu(gn::cmd_open);
  };
  const auto yes = [this] {
    drv::answer_button("Save", 1);
    drv::answer_file("Save Norlen Files", (dir / "case1.red").string());
  };
  std::vector<ways_out_tests::Case> cases = ways_out_tests::every_way_out(
      {{"Exit", [] { drv::select_menu(gn::cmd_exit); }},
       {"the close box", [] { drv::request_close(0); }},
       {"New", [] { drv::select_menu(gn::cmd_new); }},
       {"Open", open_other}},
      yes);
  // Yes, then the Save chooser cancelled: nothing written, the job stays.
  cases.push_back({"Exit, edits, Yes and the chooser cancelled", true,
                   [] {
                     drv::answer_button("Save", 1);
                     drv::answer("Save Norlen Files",
                                 [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
                   },
                   [] { drv::select_menu(gn::cmd_exit); }, true, false, false});
  for (const ways_out_tests::Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_case();
    write_file(dir / "case1.red", {"TITLE Case one", "CELL 5.4 5.4 5.4 90 90 90"});
    write_file(dir / "two.red", two_lines);
    const auto after = ways_out_tests::script(
        c, [] { drv::type_into(form, f::title, "Case one, edited"); }, [] { return drv::field_text(form, f::title); },
        [] { drv::select_menu(gn::cmd_exit); });
    EXPECT_EQ(run({"case1.red"}), 0);
    ways_out_tests::expect_followed(c, *after, "Case one", "Case one, edited");
    EXPECT_EQ(file_lines(dir / "case1.red")[0], c.saved ? "TITLE Case one, edited" : "TITLE Case one");
    EXPECT_EQ(file_lines(dir / "two.red"), two_lines);
  }
}

// A cancelled or refused open leaves the job, the form with its edits, the
// names, the file commands and the job's file as they were, and asks nothing.
TEST_F(GnorlenJobsInTurn, ARefusedOrCancelledOpenChangesNothing) {
  fs::create_directories(dir / "other");
  write_file(dir / "other" / "badcell.red", {"TITLE bad", "CELL 5.4 5.4"});
  write_file(dir / "other" / "badtwin.red", {"TITLE bad", "TWIN", "TWIN_typ 7", "TWIN_end"});
  struct Case {
    std::string what;
    std::function<void()> picker;
    bool error;
  };
  const auto choose = [this](const std::string& name) {
    return [this, name] { drv::answer_file("Open Norlen Files", (dir / "other" / name).string()); };
  };
  const std::vector<Case> cases = {
      {"the picker cancelled",
       [] {
         drv::answer("Open Norlen Files", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
       },
       false},
      {"the picker closed by Escape", [] { drv::answer_escape("Open Norlen Files"); }, false},
      {"a cell short of its numbers", choose("badcell.red"), true},
      {"a twin type out of range", choose("badtwin.red"), true},
      {"a file that is not there", choose("missing.red"), true},
  };
  const std::vector<std::string> full_lines = file_lines(fs::path(GNORLEN_TEST_DATA_DIR) / "full.red");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_case();
    fs::copy_file(fs::path(GNORLEN_TEST_DATA_DIR) / "full.red", dir / "full.red",
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> form_before, form_after, status_before, status_after;
    std::vector<std::string> lines_before;
    std::array<int, 3> states{};
    std::string directory_after;
    drv::user_step([] { drv::type_into(form, f::title, "Full case, edited"); });
    drv::user_step([&] {
      form_before = tlvr::front_ends::form_contents(form);
      for (int part : {2, 4}) status_before.push_back(drv::status_text(part));
      lines_before = gn::Red_File_Lines();
      c.picker();
      drv::select_menu(gn::cmd_open);
    });
    drv::user_step([&] {
      form_after = tlvr::front_ends::form_contents(form);
      for (int part : {2, 4}) status_after.push_back(drv::status_text(part));
      states = {drv::menu_state(gn::cmd_save, gk::ItemEnabled), drv::menu_state(gn::cmd_print, gk::ItemEnabled),
                drv::menu_state(gn::cmd_run, gk::ItemEnabled)};
      directory_after = fs::current_path().string();
      drv::answer_button("Save", 2);
      drv::select_menu(gn::cmd_exit);
    });
    EXPECT_EQ(run({"full.red"}), 0);
    EXPECT_EQ(errors().size(), c.error ? 1u : 0u);
    EXPECT_EQ(save_questions().size(), 1u) << "only Exit asks";
    EXPECT_EQ(form_after, form_before) << "the form keeps the edits";
    EXPECT_EQ(status_after, status_before);
    EXPECT_EQ(gn::Red_File_Lines(), lines_before) << "the record is the job's";
    EXPECT_EQ(gn::Code, "full");
    EXPECT_EQ(gn::File_Name, "full.red");
    EXPECT_EQ(states, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(directory_after, dir.string());
    EXPECT_EQ(file_lines(dir / "full.red"), full_lines);
  }
}

}  // namespace
}  // namespace gnorlen_test

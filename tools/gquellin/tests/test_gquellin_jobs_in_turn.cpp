// Jobs as the user takes them up one after another through the window: a
// job opened after a job of another kind holds its own values and the
// cleared state, never the job before; every way out of a job with and
// without edits (Exit, the close box, New, Open, and the question's Yes,
// No, Cancel and Escape); every refused or cancelled open leaves the job,
// the form and the files as they were.
#include "gquellin_test_support.h"

#include <functional>
#include <memory>
#include <tuple>

#include "tlvr_front_ends.h"
#include "tlvr_gui_test_views.h"
#include "ways_out_tests.h"

namespace gquellin_test {
namespace {

using GquellinJobsInTurn = Gquellin_Test;
constexpr int form = gq::form_dialog;
namespace f = gq::field;

// Manganese and cobalt in P n m a with every option of the file.
const std::vector<std::string> full_lines = {"TITLE Mn and Co, every line", "SPGR P n m a",
                                             "FULL_GROUP_IR    2   2  1  1", "KVEC 0.123456 0 0.0004 GP",
                                             "BASIR AXIAL CEL", "ATOM Mn1 Mn 0.05 0.25 0.98",
                                             "ATOM Co1 Co 0.5 0.0 0.0"};
// Iron in P -1, nothing but the lines it needs.
const std::vector<std::string> little_lines = {"TITLE Little", "SPGR P -1", "KVEC 0.5 0.0 0.0 X", "BASIR",
                                               "ATOM Fe Fe 0.1 0.2 0.3"};
// Two iron sublattices given explicitly.
const std::vector<std::string> sub_lines = {"TITLE Sublattices", "SPGR P 1", "KVEC 0 0 0.5 Z", "BASIR",
                                            "SUBL Fe 2", "At 0.0 0.0 0.0", "At 0.5 0.5 0.0"};

// A job as one comparable value (the atoms named, placed and of a species).
using Atom_Values = std::tuple<std::string, std::string, std::array<float, 3>>;
struct Job_Values {
  std::string title, space_group, zone_label;
  bool polar, atoms_in_cell, explicit_sublattices, full_irreps;
  std::array<float, 3> k;
  std::vector<Atom_Values> atoms;
  bool operator==(const Job_Values&) const = default;
};

Job_Values values_of(const gq::Smb_Input_Type& r) {
  Job_Values v{r.title, r.space_group, r.zone_label, r.polar, r.atoms_in_cell, r.explicit_sublattices,
               r.full_irreps, r.k_vector, {}};
  for (int i = 0; i < r.n_atoms; ++i) {
    const gq::Smb_Atom& a = r.atoms[static_cast<std::size_t>(i)];
    v.atoms.emplace_back(a.label, a.species, a.xyz);
  }
  return v;
}

std::ostream& operator<<(std::ostream& os, const Job_Values& v) {
  os << v.title << " | " << v.space_group << " | " << v.zone_label << " polar " << v.polar << " cel "
     << v.atoms_in_cell << " subl " << v.explicit_sublattices << " full " << v.full_irreps << " k " << v.k[0] << " "
     << v.k[1] << " " << v.k[2];
  for (const auto& [label, species, xyz] : v.atoms)
    os << " [" << label << " " << species << " " << xyz[0] << " " << xyz[1] << " " << xyz[2] << "]";
  return os;
}

void open_step(const fs::path& file) {
  drv::user_step([file] {
    drv::answer_file("Quellin Gui Interface", file.string());
    drv::select_menu(gq::cmd_open);
  });
}

using ways_out_tests::save_questions;

TEST_F(GquellinJobsInTurn, AJobOpenedAfterAnotherHoldsItsOwnValuesAndTheClearedState) {
  write_file(dir / "full.smb", full_lines);
  write_file(dir / "little.smb", little_lines);
  write_file(dir / "sub.smb", sub_lines);
  const Job_Values full = {"Mn and Co, every line", "P n m a", "GP", false, true, false, true,
                           {0.123456f, 0.0f, 0.0004f},
                           {{"Mn1", "Mn", {0.05f, 0.25f, 0.98f}}, {"Co1", "Co", {0.5f, 0.0f, 0.0f}}}};
  const Job_Values little = {"Little", "P -1", "X", true, false, false, false, {0.5f, 0.0f, 0.0f},
                             {{"Fe", "Fe", {0.1f, 0.2f, 0.3f}}}};
  const Job_Values sub = {"Sublattices", "P 1", "Z", true, false, true, false, {0.0f, 0.0f, 0.5f},
                          {{"Fe_1", "", {0.0f, 0.0f, 0.0f}}, {"Fe_2", "", {0.5f, 0.5f, 0.0f}}}};
  struct Case {
    std::string what;
    std::vector<std::string> files;  // opened in turn through File > Open
    Job_Values expected;
  };
  const std::vector<Case> cases = {
      {"a small job in a fresh window", {"little.smb"}, little},
      {"the same job after one with every option", {"full.smb", "little.smb"}, little},
      {"every option after explicit sublattices", {"sub.smb", "full.smb"}, full},
      {"explicit sublattices after every option", {"full.smb", "sub.smb"}, sub},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_case();
    for (const std::string& file : c.files) open_step(dir / file);
    std::optional<Job_Values> opened;
    std::string stem;
    drv::user_step([&] {
      opened = values_of(gq::Smb_Data);
      stem = drv::field_text(form, f::stem);
      // The check takes the form back: the form showed the job whole.
      gq::Check_Smb_Data();
    });
    then_exit();
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(save_questions().empty()) << "no edits, no question";
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, c.expected);
    EXPECT_FALSE(gq::Data_Error);
    EXPECT_EQ(values_of(gq::Smb_Data), c.expected) << "as the form showed it";
    EXPECT_EQ(stem, c.files.back().substr(0, c.files.back().find('.')));
    EXPECT_EQ(file_lines(dir / "full.smb"), full_lines) << "opening writes nothing";
  }
}

// Every field of a job comes from its file or the cleared state: each way a
// job is taken up (Open of a file that gives every option, of one of
// explicit sublattices, of one that gives its group alone, New), after a
// job that sets every field and after one that sets none, shows the form
// and the window of the same job in a fresh window, and its atoms grid
// raised to two rows by the user and Save give what they give there (no
// atoms of the job before come back into the rows). New
// keeps the two options of the form ("Use Full Physically Irreps" and
// "Explicit Sublattices"), as a new job takes the user's choice of them:
// its fresh window is a new job with the options ticked as the job before
// left them.
TEST_F(GquellinJobsInTurn, EveryFieldOfAJobTakenUpAfterAnotherIsAsInAFreshWindow) {
  const std::vector<std::string> group_alone = {"SPGR P 1"};
  struct Way {
    std::string what;
    std::string file;  // opened through File > Open; "" for New
  };
  const std::vector<Way> ways = {{"Open of a file that gives every option", "full.smb"},
                                 {"Open of a file of explicit sublattices", "sub.smb"},
                                 {"Open of a file that gives its group alone", "group.smb"},
                                 {"New", ""}};
  const std::vector<int> commands = {gq::cmd_new, gq::cmd_open, gq::cmd_save, gq::cmd_save_as, gq::cmd_run};
  struct Outcome {
    std::vector<std::vector<std::string>> views;
    std::vector<std::string> saved, errors;
    bool full_irreps = false, explicit_sublattices = false;  // as the job before left them
  };
  // `before` opened first ("" none), then the way; in a fresh window of
  // New the options are ticked as `options` has them.
  const auto outcome_of = [&](const std::string& before, const Way& way, const Outcome* options) {
    next_case();
    write_file(dir / "full.smb", full_lines);
    write_file(dir / "sub.smb", sub_lines);
    write_file(dir / "group.smb", group_alone);
    fs::remove(dir / "saved.smb");
    auto o = std::make_shared<Outcome>();
    if (!before.empty()) open_step(dir / before);
    drv::user_step([o] {
      o->full_irreps = gq::Smb_Data.full_irreps;
      o->explicit_sublattices = gq::Smb_Data.explicit_sublattices;
    });
    if (way.file.empty()) {
      drv::user_step([] { drv::select_menu(gq::cmd_new); });
      if (options)
        drv::user_step([options] {
          if (options->full_irreps) drv::click_check(form, f::full_irreps);
          if (options->explicit_sublattices) drv::click_check(form, f::explicit_sublattices);
        });
    } else {
      open_step(dir / way.file);
    }
    const auto look = [o, commands] {
      o->views.push_back(drv::dialog_view(form));
      o->views.push_back(drv::window_view(0, 3, commands));
    };
    drv::user_step([look] {
      look();
      drv::type_into(form, f::n_atoms, "2");
    });
    drv::user_step([this, look] {
      look();
      drv::type_into(form, f::stem, "saved");
      drv::type_into(form, f::working_directory, dir.string());
      drv::select_menu(gq::cmd_save);
    });
    drv::user_step([look] {
      look();
      drv::answer_button("Save", 2);
      drv::select_menu(gq::cmd_exit);
    });
    EXPECT_EQ(run({}), 0);
    o->saved = file_lines(dir / "saved.smb");
    o->errors = errors();
    return o;
  };
  for (const Way& way : ways) {
    for (const std::string before : {"full.smb", "sub.smb", "group.smb"}) {
      SCOPED_TRACE(way.what + " after " + before);
      const auto got = outcome_of(before, way, nullptr);
      const auto fresh = outcome_of("", way, way.file.empty() ? got.get() : nullptr);
      ASSERT_EQ(fresh->views.size(), 6u);
      ASSERT_EQ(got->views.size(), fresh->views.size());
      for (std::size_t v = 0; v < got->views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got->views[v], fresh->views[v]), std::vector<std::string>{}) << "view " << v;
      EXPECT_EQ(got->saved, fresh->saved);
      // Two rows of atoms the user gave no atoms are refused by the check.
      EXPECT_EQ(fresh->saved.empty(), way.file != "full.smb" && way.file != "sub.smb");
      EXPECT_EQ(got->errors, fresh->errors);
    }
  }
}

// The ways out of a job (Exit, the close box) and the commands that replace
// it (New, Open): without edits at once; with edits after the question,
// whose Yes saves, No leaves the edits, and Cancel and Escape keep them.
TEST_F(GquellinJobsInTurn, EveryWayOutOfAJobWithAndWithoutEdits) {
  const auto open_other = [this] {
    drv::answer_file("Quellin Gui Interface", (dir / "sub.smb").string());
    drv::select_menu(gq::cmd_open);
  };
  const std::vector<ways_out_tests::Case> cases = ways_out_tests::every_way_out(
      {{"Exit", [] { drv::select_menu(gq::cmd_exit); }},
       {"the close box", [] { drv::request_close(0); }},
       {"New", [] { drv::select_menu(gq::cmd_new); }},
       {"Open", open_other}},
      [] { drv::answer_button("Save", 1); });
  for (const ways_out_tests::Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_case();
    write_file(dir / "little.smb", little_lines);
    write_file(dir / "sub.smb", sub_lines);
    const auto after = ways_out_tests::script(
        c, [] { drv::type_into(form, f::title, "Little, edited"); }, [] { return drv::field_text(form, f::title); },
        [] { drv::select_menu(gq::cmd_exit); });
    drv::user_step([] { drv::select_menu(gq::cmd_exit); });
    EXPECT_EQ(run({"little.smb"}), 0);
    ways_out_tests::expect_followed(c, *after, "Little", "Little, edited");
    EXPECT_EQ(file_lines(dir / "little.smb")[0], c.saved ? "TITLE Little, edited" : "TITLE Little");
    EXPECT_EQ(file_lines(dir / "sub.smb"), sub_lines);
  }
}

// A cancelled or refused open leaves the job, the form with its edits, the
// working directory and the job's file as they were, and asks nothing.
TEST_F(GquellinJobsInTurn, ARefusedOrCancelledOpenChangesNothing) {
  fs::create_directories(dir / "other");
  write_file(dir / "other" / "short.smb", {"TITLE bad", "SPGR P 1", "KVEC 0.5 0 0 X", "BASIR", "SUBL Fe 2",
                                           "At 0.1 0.2 0.3"});
  write_file(dir / "other" / "badat.smb", {"TITLE bad", "SPGR P 1", "KVEC 0.5 0 0 X", "BASIR", "SUBL Fe 1",
                                           "At 0.1 0.2"});
  write_file(dir / "other" / "cutk.smb", {"TITLE bad", "SPGR P 1", "KVEC 0.5 0", "BASIR", "ATOM Fe Fe 0 0 0"});
  write_file(dir / "other" / "badatom.smb", {"TITLE bad", "SPGR P 1", "KVEC 0.5 0 0 X", "BASIR",
                                             "ATOM Fe Fe 0.1 0.2x 0.3"});
  tool_tests::write_file(dir / "other" / "picture.smb", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  struct Case {
    std::string what;
    std::function<void()> picker;
    bool error;
  };
  const auto choose = [this](const std::string& name) {
    return [this, name] { drv::answer_file("Quellin Gui Interface", (dir / "other" / name).string()); };
  };
  const std::vector<Case> cases = {
      {"the picker cancelled",
       [] {
         drv::answer("Quellin Gui Interface",
                     [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
       },
       false},
      {"the picker closed by Escape", [] { drv::answer_escape("Quellin Gui Interface"); }, false},
      {"a sublattice short of its positions", choose("short.smb"), true},
      {"a position short of a coordinate", choose("badat.smb"), true},
      {"a KVEC line cut after two components", choose("cutk.smb"), true},
      {"an ATOM line with a coordinate that is no number", choose("badatom.smb"), true},
      {"a file that is no text", choose("picture.smb"), true},
      {"a file that is not there", choose("missing.smb"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_case();
    write_file(dir / "little.smb", little_lines);
    std::vector<std::string> form_before, form_after;
    std::optional<Job_Values> before;
    std::string directory_after;
    drv::user_step([&] {
      drv::type_into(form, f::title, "Little, edited");
      drv::type_into(form, f::zone_label, "Y");
    });
    drv::user_step([&] {
      before = values_of(gq::Smb_Data);
      form_before = tlvr::front_ends::form_contents(form);
      c.picker();
      drv::select_menu(gq::cmd_open);
    });
    drv::user_step([&] {
      form_after = tlvr::front_ends::form_contents(form);
      directory_after = fs::current_path().string();
      drv::answer_button("Save", 2);
      drv::select_menu(gq::cmd_exit);
    });
    EXPECT_EQ(run({"little.smb"}), 0);
    EXPECT_EQ(errors().size(), c.error ? 1u : 0u);
    ASSERT_TRUE(before);
    EXPECT_EQ(values_of(gq::Smb_Data), *before);
    EXPECT_EQ(gq::Code, "little");
    EXPECT_EQ(gq::Stem, "little");
    EXPECT_EQ(form_after, form_before) << "the form keeps the edits";
    EXPECT_EQ(directory_after, dir.string()) << "the picker's folder is left";
    EXPECT_EQ(save_questions().size(), 1u) << "only Exit asks";
    EXPECT_EQ(file_lines(dir / "little.smb"), little_lines);
  }
}

}  // namespace
}  // namespace gquellin_test

// Jobs as the user takes them up one after another through the window: a
// job opened after a job of another kind holds its own values and the
// defaults, never the job before; every way out of a job with and without
// edits (Exit, the close box, New, Open, and the question's Yes, No, Cancel
// and Escape); every refused or cancelled open leaves the job, the form and
// the files as they were; an occupancy the file never gave follows the site.
#include "trindle_test_support.h"

#include <algorithm>
#include <functional>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_front_ends.h"
#include "ways_out_tests.h"

namespace trindle_test {
namespace {

using TrindleJobsInTurn = Trindle_Window_Test;
namespace t = trindle;

// Rock salt by X-rays, with every keyword of a job file.
const std::vector<std::string> nacl_lines = {
    "Title  Rock salt",        "Cell 5.64 5.64 5.64 90 90 90", "Spgr F m -3 m",       "Jobtype   X-rays",
    "Lambda 1.594",            "UVWX 0.01 -0.01 0.05 0.002",   "Pattern 5.0 0.02 120.0", "Backgd 5.0",
    "Size_LG 1000.0 2000.0",   "Reflist",                      "SupCel 2 2 2 Y",      "RandomB 0.1",
    "POWfile nacl_pattern.dat", "Atom Na Na 0 0 0 1.0 1.0",     "Atom Cl Cl 0.5 0.5 0.5 1.0 1.0"};

// Iron as a CIF: a structure alone.
const std::vector<std::string> fe_lines = {
    "data_fe",          "_cell_length_a 2.8665",  "_cell_length_b 2.8665", "_cell_length_c 2.8665",
    "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
    "_symmetry_space_group_name_H-M 'I m -3 m'", "loop_", "_atom_site_label", "_atom_site_type_symbol",
    "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_B_iso_or_equiv",
    "Fe1 Fe 0 0 0 0.35"};

// A job file that gives its title and structure alone.
const std::vector<std::string> sparse_lines = {"Title  Perovskite alone", "Cell 3.9 3.9 3.9 90 90 90",
                                               "Spgr P m -3 m", "Atom Sr Sr 0.5 0.5 0.5 0.44 1.0"};

// Opens a file through File > Open; `answer` is the button of the question
// on unsaved edits, when one is to come.
void open_through_menu(const fs::path& file, int answer = 0) {
  drv::answer_file("Powder Pattern Calculation", file.string());
  if (answer != 0) drv::answer_button("Save", answer);
  drv::select_menu(t::command_open);
  ASSERT_TRUE(serve_queued());
}

// A fresh window in the test's folder, as at the program's start, every
// error box answered.
void fresh_window(const fs::path& dir) {
  t::Reset_Trindle_State();
  drv::start();
  drv::answer_button("Error Message", 1, true);
  fs::current_path(dir);
  t::Trindle_Open_Window();
}


// What a job holds besides its structure, as one comparable record.
struct Job_Values {
  std::string title;
  int job_type;
  float lambda, u, v, w, x, size_l, size_g, thmin, step, thmax, background;
  std::string output;
  bool supercell_on;
  std::array<int, 3> supercell_n;
  float random_b;
  bool save_all_atoms, save_reflections;
  bool operator==(const Job_Values&) const = default;
};

Job_Values values_of(const t::Powder_Pattern_Job& j) {
  return {j.title, j.job_type, j.lambda, j.u, j.v, j.w, j.x, j.size_l, j.size_g, j.thmin, j.step, j.thmax,
          j.background, j.output_data_name, j.supercell_on, j.supercell_n, j.random_b, j.save_all_atoms,
          j.save_reflections};
}

std::ostream& operator<<(std::ostream& os, const Job_Values& v) {
  return os << v.title << " type " << v.job_type << " lambda " << v.lambda << " uvwx " << v.u << " " << v.v << " "
            << v.w << " " << v.x << " sizes " << v.size_l << " " << v.size_g << " range " << v.thmin << " " << v.step
            << " " << v.thmax << " bg " << v.background << " out " << v.output << " supercell " << v.supercell_on
            << " random_b " << v.random_b << " options " << v.save_all_atoms << v.save_reflections;
}

// The defaults with the pattern file of a code.
Job_Values defaults_named(const std::string& output) {
  Job_Values v = values_of(t::Default_Pattern_Job());
  v.output = output;
  return v;
}

TEST_F(TrindleJobsInTurn, AJobOpenedAfterAnotherHoldsItsOwnValuesAndTheDefaults) {
  write_file(dir / "nacl.qzf", nacl_lines);
  write_file(dir / "fe.cif", fe_lines);
  write_file(dir / "sparse.qzf", sparse_lines);
  const Job_Values nacl = {"Rock salt", 0, 1.594f, 0.01f, -0.01f, 0.05f, 0.002f, 1000.0f, 2000.0f, 5.0f, 0.02f,
                           120.0f, 5.0f, "nacl_pattern.dat", true, {2, 2, 2}, 0.1f, true, true};
  struct Case {
    std::string what;
    std::vector<std::string> files;  // opened in turn; the last is checked
    Job_Values expected;
    int atoms;
    std::string title_line;  // the first line Save writes
  };
  const std::vector<Case> cases = {
      {"a CIF in a fresh window", {"fe.cif"}, defaults_named("fe_trindle.dat"), 1,
       "Title Default Powder Pattern (neutrons)"},
      {"the same CIF after a job of another kind", {"nacl.qzf", "fe.cif"}, defaults_named("fe_trindle.dat"), 1,
       "Title Default Powder Pattern (neutrons)"},
      {"a whole job file after a CIF", {"fe.cif", "nacl.qzf"}, nacl, 2, "Title Rock salt"},
      {"a job file that gives little after one that gives all", {"nacl.qzf", "sparse.qzf"},
       [] {
         Job_Values v = defaults_named("sparse_trindle.dat");
         v.title = "Perovskite alone";
         return v;
       }(),
       1, "Title Perovskite alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_window(dir);
    for (const std::string& file : c.files) open_through_menu(dir / file);
    EXPECT_TRUE(error_messages().empty());
    EXPECT_TRUE(ways_out_tests::save_questions().empty()) << "no edits, no question";
    EXPECT_EQ(values_of(t::job), c.expected);
    EXPECT_EQ(t::job.atoms.natoms, c.atoms);
    // The window shows the job's own values.
    EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), c.expected.title);
    EXPECT_EQ(drv::field_text(t::dialog_job, t::field_output_name), c.expected.output);
    EXPECT_EQ(drv::grid_cell_text(t::dialog_job, t::field_range, 3, 1), c.expected.thmax == 140.0f ? "140.00" : "120.00");
    // The pattern file is headed by the job's own title and wavelength, and
    // Save writes the job's own title.
    drv::select_menu(t::command_calculate);
    ASSERT_TRUE(serve_queued());
    const std::vector<std::string> pattern = file_lines(dir / c.expected.output);
    ASSERT_FALSE(pattern.empty());
    EXPECT_EQ(pattern[0].substr(0, c.expected.title.size() + 1), "!" + c.expected.title);
    EXPECT_NE(pattern[0].find(c.expected.lambda == 1.56f ? "1.5600" : "1.5940"), std::string::npos) << pattern[0];
    drv::select_menu(t::command_save);
    ASSERT_TRUE(serve_queued());
    const fs::path saved = dir / (t::Code_Of_Name(c.files.back()) + ".qzf");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(file_lines(saved)[0], c.title_line);
    write_file(dir / "nacl.qzf", nacl_lines);  // Save of the rock salt job rewrote it
    fs::remove(dir / "fe.qzf");
    fs::remove(dir / c.expected.output);
  }
}

// Everything a window holds of the job it shows, and what the job gives
// when it is saved and calculated: each member compared on its own, so that
// a difference names what was kept.
struct Job_Outcome {
  Job_Values values;
  std::string file_name, code;
  std::vector<std::string> job_lines;  // the job as its writer has it: cell, group, atoms
  std::vector<std::string> form;       // every control of the form but the work directory
  std::vector<int> states;             // the supercell and atom controls enabled or not
  std::vector<std::string> errors;
  std::vector<std::string> saved, pattern, listing;
};

void expect_same(const Job_Outcome& got, const Job_Outcome& fresh) {
  EXPECT_EQ(got.values, fresh.values);
  EXPECT_EQ(got.file_name, fresh.file_name);
  EXPECT_EQ(got.code, fresh.code);
  EXPECT_EQ(got.job_lines, fresh.job_lines);
  EXPECT_EQ(got.form, fresh.form);
  EXPECT_EQ(got.states, fresh.states);
  EXPECT_EQ(got.errors, fresh.errors);
  EXPECT_EQ(got.saved, fresh.saved);
  EXPECT_EQ(got.pattern, fresh.pattern);
  EXPECT_EQ(got.listing, fresh.listing);
}

// The window's job as it stands, then Save and Pattern Calculation as the
// user chooses them (the supercell's displacements drawn from one seed).
Job_Outcome outcome_of_window(const fs::path& dir) {
  Job_Outcome o;
  o.values = values_of(t::job);
  o.file_name = t::job.job_file_name;
  o.code = t::job.job_code;
  o.job_lines = t::Pattern_Qzf_Lines(t::job);
  o.form = tlvr::front_ends::form_contents(t::dialog_job, {t::field_work_directory});
  for (const int field : {t::field_supercell_on, t::field_random_b, t::field_supercell_n, t::field_save_all_atoms,
                          t::field_atoms, t::field_natoms})
    o.states.push_back(drv::field_state(t::dialog_job, field));
  const std::size_t before = error_messages().size();
  drv::select_menu(t::command_save);
  EXPECT_TRUE(serve_queued());
  if (error_messages().size() == before && !o.code.empty()) o.saved = file_lines(dir / (o.code + ".qzf"));
  t::supercell_seed = std::vector<int>{12345, 678, 9};
  drv::select_menu(t::command_calculate);
  EXPECT_TRUE(serve_queued());
  const std::string pattern(t::job.output_data_name);
  if (!pattern.empty() && fs::exists(dir / pattern)) {
    o.pattern = file_lines(dir / pattern);
    fs::remove(dir / pattern);
  }
  if (!o.code.empty() && fs::exists(dir / (o.code + ".powder"))) {
    for (const std::string& line : file_lines(dir / (o.code + ".powder")))
      if (line.find("run of ") == std::string::npos) o.listing.push_back(line);  // the date line aside
    fs::remove(dir / (o.code + ".powder"));
  }
  o.errors = error_messages();
  return o;
}

// Every field of a job comes from its file or the defaults: each way a job
// is taken up (Open of a job file that sets every keyword and of one that
// sets none, Open of a CIF, Template, New), after a job that sets every
// field (supercell, random distortion, the two options, the pattern file)
// and after one that sets none, gives the window, the saved file and the
// calculated pattern of the same job in a fresh window.
TEST_F(TrindleJobsInTurn, EveryFieldOfAJobTakenUpAfterAnotherIsAsInAFreshWindow) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
      {"nacl.qzf", nacl_lines}, {"fe.cif", fe_lines}, {"sparse.qzf", sparse_lines}};
  const auto write_files = [&] {
    for (const auto& [name, lines] : files) write_file(dir / name, lines);
  };
  const std::string template_name = "SrTiO3_Template.qzf";
  struct Way {
    std::string what;
    std::function<void()> take_up;  // in the window
    std::string file;               // the file the job is read from ("" for New)
  };
  const auto open_file = [this](const std::string& name) { return [this, name] { open_through_menu(dir / name); }; };
  const std::vector<Way> ways = {
      {"Open of a job file that sets every keyword", open_file("nacl.qzf"), "nacl.qzf"},
      {"Open of a job file that sets none", open_file("sparse.qzf"), "sparse.qzf"},
      {"Open of a CIF", open_file("fe.cif"), "fe.cif"},
      {"Template",
       [this, template_name] {
         drv::answer_file("Saving Template for Powder Pattern Calculation", (dir / template_name).string());
         drv::select_menu(t::command_template);
         ASSERT_TRUE(serve_queued());
       },
       template_name},
      {"New",
       [] {
         drv::select_menu(t::command_new);
         ASSERT_TRUE(serve_queued());
       },
       ""},
  };
  const std::vector<std::string> befores = {"nacl.qzf", "sparse.qzf"};
  for (const Way& way : ways) {
    for (const std::string& before : befores) {
      SCOPED_TRACE(way.what + " after " + before);
      write_files();
      fresh_window(dir);
      open_through_menu(dir / before);
      ASSERT_EQ(t::job.job_file_name, before);
      way.take_up();
      EXPECT_TRUE(ways_out_tests::save_questions().empty()) << "no edits, no question";
      // The file the job was read from, as it was read: the template as
      // the window wrote it (with the instrument values of the job before).
      const std::vector<std::string> read_from = way.file.empty() ? std::vector<std::string>{}
                                                                  : file_lines(dir / way.file);
      const Job_Outcome got = outcome_of_window(dir);

      write_files();
      if (!way.file.empty()) write_file(dir / way.file, read_from);
      fresh_window(dir);
      if (way.file.empty()) {
        way.take_up();
      } else {
        open_through_menu(dir / way.file);
      }
      const Job_Outcome fresh = outcome_of_window(dir);
      expect_same(got, fresh);
      if (!way.file.empty()) {
        EXPECT_FALSE(fresh.saved.empty()) << "the job was saved";
        EXPECT_FALSE(fresh.pattern.empty()) << "and calculated";
      }
      fs::remove(dir / template_name);
    }
  }
}

// A job calculated after one of the same counts of atoms and operators but
// of another species, group or cell, or of another wavelength, gives the
// window, the saved file, the pattern and the listing of the same job in a
// fresh window: the scattering tables are those of the job calculated.
TEST_F(TrindleJobsInTurn, AJobCalculatedAfterOneOfTheSameCountsIsAsInAFreshWindow) {
  const auto job = [](const std::string& cell, const std::string& group, const std::string& lambda,
                      const std::vector<std::string>& atoms) {
    std::vector<std::string> lines = {"Title  Same counts", "Cell " + cell, "Spgr " + group, "Jobtype   X-rays",
                                      "Lambda " + lambda, "Pattern 5.0 0.05 90.0"};
    lines.insert(lines.end(), atoms.begin(), atoms.end());
    return lines;
  };
  const std::vector<std::string> rock_salt = {"Atom Na Na 0 0 0 1.0 1.0", "Atom Cl Cl 0.5 0.5 0.5 1.0 1.0"};
  const std::vector<std::string> sylvite = {"Atom K K 0 0 0 1.0 1.0", "Atom Cl Cl 0.5 0.5 0.5 1.0 1.0"};
  const std::vector<std::string> general = {"Atom Fe Fe 0.11 0.23 0.37 0.4 1.0", "Atom O O 0.41 0.07 0.19 0.8 1.0"};
  struct Case {
    std::string what;
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"an atom of another species", job("5.64 5.64 5.64 90 90 90", "F m -3 m", "1.5406", rock_salt),
       job("5.64 5.64 5.64 90 90 90", "F m -3 m", "1.5406", sylvite)},
      {"a group of other operators", job("5 6 7 90 90 90", "P 2 2 2", "1.5406", general),
       job("5 6 7 90 90 90", "P m m 2", "1.5406", general)},
      {"a cell a little longer", job("5 6 7 90 90 90", "P 2 2 2", "1.5406", general),
       job("5.02 6 7 90 90 90", "P 2 2 2", "1.5406", general)},
      {"another wavelength", job("5 6 7 90 90 90", "P 2 2 2", "1.5406", general),
       job("5 6 7 90 90 90", "P 2 2 2", "0.7107", general)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir / "before.qzf", c.before);
    write_file(dir / "after.qzf", c.after);
    fresh_window(dir);
    open_through_menu(dir / "after.qzf");
    const Job_Outcome fresh = outcome_of_window(dir);
    ASSERT_FALSE(fresh.pattern.empty()) << "the job is calculated";
    fresh_window(dir);
    open_through_menu(dir / "before.qzf");
    const Job_Outcome before = outcome_of_window(dir);
    ASSERT_FALSE(before.pattern.empty());
    EXPECT_NE(before.pattern, fresh.pattern);
    open_through_menu(dir / "after.qzf");
    expect_same(outcome_of_window(dir), fresh);
  }
}

// The ways out of a job (Exit and the close box) and the commands that
// replace it (New, Open): without edits at once; with edits after the
// question, whose Yes saves (and stays when the save does not write), No
// leaves the edits, and Cancel and Escape keep them.
TEST_F(TrindleJobsInTurn, EveryWayOutOfAJobWithAndWithoutEdits) {
  write_file(dir / "nacl.qzf", nacl_lines);
  write_file(dir / "fe.cif", fe_lines);
  struct Case {
    std::string what;
    std::function<void()> edit;             // after nacl.qzf is open; nothing: no edit
    std::function<void()> answer;           // the user's answers, scripted
    std::function<bool()> leave;            // the way out: false when the program ended
    bool asked;
    bool ended;                             // the program ended, or the job was replaced
    std::string title_on_file;              // the first line of nacl.qzf afterwards
  };
  const auto edit_title = [] { drv::type_into(t::dialog_job, t::field_title, "Rock salt, edited"); };
  const auto exit_menu = [] {
    drv::select_menu(t::command_exit);
    return serve_queued();
  };
  const auto close_box = [] {
    drv::request_close(0);
    return serve_queued();
  };
  const auto new_job = [] {
    drv::select_menu(t::command_new);
    serve_queued();
    return t::job.title == "Rock salt" || t::job.title == "Rock salt, edited";
  };
  const auto open_other = [this] {
    drv::answer_file("Powder Pattern Calculation", (dir / "fe.cif").string());
    drv::select_menu(t::command_open);
    serve_queued();
    return t::job.job_code == "nacl";
  };
  const auto yes = [] { drv::answer_button("Save", 1); };
  const auto no = [] { drv::answer_button("Save", 2); };
  const auto cancel = [] { drv::answer_button("Save", 3); };
  const auto escape = [] { drv::answer_escape("Save"); };
  const std::string kept = "Title  Rock salt", saved = "Title Rock salt, edited";
  std::vector<Case> cases;
  for (const auto& [way, leave] :
       std::vector<std::pair<std::string, std::function<bool()>>>{{"Exit", exit_menu}, {"the close box", close_box},
                                                                  {"New", new_job}, {"Open", open_other}}) {
    cases.push_back({way + " without edits", nullptr, [] {}, leave, false, true, kept});
    cases.push_back({way + ", edits, Yes", edit_title, yes, leave, true, true, saved});
    cases.push_back({way + ", edits, No", edit_title, no, leave, true, true, kept});
    cases.push_back({way + ", edits, Cancel", edit_title, cancel, leave, true, false, kept});
    cases.push_back({way + ", edits, Escape", edit_title, escape, leave, true, false, kept});
  }
  // Yes with a form that does not read: the error, and the job stays.
  cases.push_back({"Exit, edits that do not read, Yes",
                   [] { drv::edit_cell(t::dialog_job, t::field_range, 2, 1, "step"); }, yes, exit_menu, true, false,
                   kept});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir / "nacl.qzf", nacl_lines);
    fresh_window(dir);
    open_through_menu(dir / "nacl.qzf");
    if (c.edit) {
      c.edit();
      ASSERT_TRUE(serve_queued());
    }
    c.answer();
    const bool went_on = c.leave();
    EXPECT_EQ(!went_on, c.ended);
    EXPECT_EQ(ways_out_tests::save_questions().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(ways_out_tests::save_questions()[0], "Do you want to save the changes ?");
    }
    EXPECT_EQ(file_lines(dir / "nacl.qzf")[0], c.title_on_file);
    if (!c.ended && c.edit) {
      EXPECT_EQ(t::job.job_code, "nacl") << "the job stays";
      EXPECT_NE(drv::field_text(t::dialog_job, t::field_title), "") << "and the form with the edits";
    }
    EXPECT_TRUE(drv::failures().empty());
  }
}

// A cancelled or refused open leaves the job, the form with its edits and
// the job's file as they were, and asks nothing.
TEST_F(TrindleJobsInTurn, ARefusedOrCancelledOpenChangesNothing) {
  write_file(dir / "nacl.qzf", nacl_lines);
  write_file(dir / "damaged.qzf", {"Title  damaged", "Cell 3.9 3.9", "Spgr P q q q", "Atom Sr Sr a b c"});
  write_file(dir / "badkey.qzf", {"Title  bad", "Cell 3.9 3.9 3.9 90 90 90", "Spgr P m -3 m", "Lambda one",
                                  "Atom Sr Sr 0.5 0.5 0.5 0.44 1.0"});
  write_file(dir / "job.txt", nacl_lines);
  struct Case {
    std::string what;
    std::function<void()> picker;
    bool error;
  };
  const auto choose = [this](const std::string& name) {
    return [this, name] { drv::answer_file("Powder Pattern Calculation", (dir / name).string()); };
  };
  const std::vector<Case> cases = {
      {"the picker cancelled",
       [] {
         drv::answer("Powder Pattern Calculation",
                     [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
       },
       false},
      {"the picker closed by Escape", [] { drv::answer_escape("Powder Pattern Calculation"); }, false},
      {"a damaged structure", choose("damaged.qzf"), true},
      {"a keyword line that does not read", choose("badkey.qzf"), true},
      {"an unknown extension", choose("job.txt"), true},
      {"a file that is not there", choose("missing.qzf"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_window(dir);
    open_through_menu(dir / "nacl.qzf");
    drv::type_into(t::dialog_job, t::field_title, "Rock salt, edited");
    ASSERT_TRUE(serve_queued());
    const Job_Values before = values_of(t::job);
    const std::vector<std::string> form = tlvr::front_ends::form_contents(t::dialog_job);
    c.picker();
    drv::select_menu(t::command_open);
    ASSERT_TRUE(serve_queued());
    EXPECT_EQ(error_messages().size(), c.error ? 1u : 0u);
    EXPECT_TRUE(ways_out_tests::save_questions().empty());
    EXPECT_EQ(values_of(t::job), before);
    EXPECT_EQ(t::job.job_code, "nacl");
    EXPECT_EQ(t::job.atoms.natoms, 2);
    EXPECT_EQ(tlvr::front_ends::form_contents(t::dialog_job), form) << "the form keeps the edits";
    EXPECT_EQ(file_lines(dir / "nacl.qzf"), nacl_lines);
    EXPECT_TRUE(drv::failures().empty());
  }
}

// An occupancy the file never gave is the site's: written as not given, and
// following the site when the atom moves; one the user types is given.
TEST_F(TrindleJobsInTurn, AnOccupancyTheFileNeverGaveFollowsTheSite) {
  write_file(dir / "zn.qzf", {"Title  Zinc on 2d", "Cell 3.2 3.2 5.2 90 90 120", "Spgr P -3 m 1",
                              "Atom Zn1 Zn 0.333333 0.666667 0.0 0.5", "Atom O1 O 0 0 0.5 0.6 0.0833333"});
  open_through_menu(dir / "zn.qzf");
  ASSERT_EQ(t::job.group.Multiplicity, 12);
  EXPECT_NEAR(t::job.atoms.atom[0].occ, 2.0f / 12.0f, 1e-6f) << "2d of P -3 m 1";
  EXPECT_EQ(drv::grid_cell_text(t::dialog_job, t::field_atoms, 7, 1), "0.1667");
  const auto atom_lines = [this] {
    std::vector<std::string> lines;
    for (const std::string& l : file_lines(dir / "zn.qzf"))
      if (l.starts_with("Atom")) lines.push_back(l);
    return lines;
  };
  struct Step {
    std::string what;
    std::function<void()> edit;
    float zn_occupancy;  // in the job after Save
    bool zn_written;     // the occupancy stands on Zn1's line
  };
  const std::vector<Step> steps = {
      {"saved as read", [] {}, 2.0f / 12.0f, false},
      {"moved to a general position", [] { drv::edit_cell(t::dialog_job, t::field_atoms, 3, 1, "0.25"); }, 1.0f,
       false},
      {"an occupancy typed", [] { drv::edit_cell(t::dialog_job, t::field_atoms, 7, 1, "0.75"); }, 0.75f, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.edit();
    ASSERT_TRUE(serve_queued());
    drv::select_menu(t::command_save);
    ASSERT_TRUE(serve_queued());
    ASSERT_TRUE(error_messages().empty());
    EXPECT_NEAR(t::job.atoms.atom[0].occ, s.zn_occupancy, 1e-6f);
    const std::vector<std::string> lines = atom_lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::size_t values = std::count(lines[0].begin(), lines[0].end(), '.');
    EXPECT_EQ(values, s.zn_written ? 5u : 4u) << lines[0];
    EXPECT_EQ(lines[1], "Atom O1         O        0.0000        0.0000        0.5000      0.6000   0.0833333")
        << "the occupancy given stays, every digit";
    // Read back by a fresh open: the same occupancy.
    t::Reset_Trindle_State();
    drv::start();
    fs::current_path(dir);
    t::Trindle_Open_Window();
    open_through_menu(dir / "zn.qzf");
    EXPECT_NEAR(t::job.atoms.atom[0].occ, s.zn_occupancy, 1e-6f);
  }
  // The reader placed Zn1 on 2d (0.666667 lies within its digits of 2/3):
  // its y is the third as held, written with the digits that give it back.
  EXPECT_EQ(atom_lines()[0], "Atom Zn1       Zn        0.2500     0.6666667        0.0000      0.5000      0.7500")
      << "the digits of a coordinate the field would round are kept";
}

// Template: the code ends at the first "." of the name chosen, the pattern
// file follows it; a cancelled picker changes nothing.
TEST_F(TrindleJobsInTurn, ATemplateSavedAsMyJobGetsTheCodeMy) {
  drv::answer_file("Saving Template for Powder Pattern Calculation", (dir / "my.job.qzf").string());
  drv::select_menu(t::command_template);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(t::job.job_code, "my");
  EXPECT_EQ(t::job.output_data_name, "my_trindle.dat");
  EXPECT_EQ(file_lines(dir / "my.job.qzf")[9], "POWfile my_trindle.dat");
  drv::answer("Saving Template for Powder Pattern Calculation",
              [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::select_menu(t::command_template);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(t::job.job_code, "my");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace trindle_test

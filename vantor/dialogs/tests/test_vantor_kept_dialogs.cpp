// The dialogs that keep their items between showings, each shown for one
// job, then for the next job of the same counts and other values (another
// file opened, a value set by another command): the fields show the values
// of the job open now and OK leaves them as a dialog shown the first time
// would; what the user left in a field whose value nothing else changed is
// shown again.
#include <functional>
#include <string>
#include <vector>

#include "instrument_resolution.h"
#include "legend_dialogs.h"
#include "plot_option_dialogs.h"
#include "program_dialogs.h"
#include "resolution_dialogs.h"
#include "save_dialogs.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

const std::string REGIONS = "Enter excluded regions limits:";
const std::string REFLEXION = "- Reflexion text -";
const std::string PROFILE_FORMATS = "      Format of Rietveld data file      ";

// A profile file of the engine in its column layout: two phases of one
// reflection each, three points from `first`, and the excluded regions
// given.
std::string profile_file(const std::string& title, float first,
                         const std::vector<std::pair<float, float>>& regions = {}) {
  std::string t = title + "\n" + fio::fmt("(I3,I7,5F12.5)", 2, 3, 1.5406f, 1.5444f, 0.0f, 0.0f, 0.0f) + "\n";
  t += "    1    1    0    0" + fio::fmt("(I5)", static_cast<int>(regions.size())) + "\n";
  for (const auto& [low, high] : regions) t += fio::fmt("(2F14.5)", low, high) + "\n";
  t += " 2Theta      Yobs      Ycal Yobs-Ycal    Backg\n";  // the 46 columns of the layout
  for (int i = 0; i < 3; ++i)
    t += fio::fmt("(F12.4,4(A,F8.0))", first + static_cast<float>(i), " ", 100.0f, " ", 95.0f, " ", 5.0f, " ", 50.0f) +
         "\n";
  for (int phase = 1; phase <= 2; ++phase) {
    const float position = first + 0.5f * static_cast<float>(phase);
    std::string line = fio::fmt("(F12.4)", position);
    line.resize(36, ' ');
    t += line + fio::fmt("(F12.4,A,F8.0,2X,3I3,2X,2I3)", position, " ", -5.0f * static_cast<float>(phase), 1, phase, 0,
                         0, 1) +
         "\n";
  }
  return t;
}

class VantorKeptDialogs : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("kept dialogs", "[OPTIONS]\n");
    open_main_window();
    drv::answer_button("Vantor message:", 1, true);
    drv::answer_button("Vantor message: ", 1, true);
  }
  // File > Open of a graphics file, and of a profile file of the engine.
  void open_graphics_file(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    drv::answer_file("Select a file:", dir->file(name));
    run_command(112);
    ASSERT_TRUE(vp.Lecture_ok) << name;
  }
  void open_profile_file(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    answer_choice(PROFILE_FORMATS, 4);  // the engine's profile file, format 101
    drv::answer_file("Select a Rietveld file:", dir->file(name));
    run_command(103);
    ASSERT_TRUE(vp.Lecture_ok) << name << ": " << last_box_message();
  }
  // Plot > Excluded regions: the count typed, then the limits dialog
  // answered.
  static void excluded_regions(int count, const drv::Responder& limits) {
    answer_typed("", 2, std::to_string(count));
    drv::answer(REGIONS, limits);
    run_command(216);
  }
  // An instrumental-resolution file of the HG/HL form read.
  void read_irf(const std::string& parameters) {
    write_file(dir->file("instr.irf"), "title\nJOBT X-rays\n" + parameters + "\n");
    vp.IRF_file_name = dir->file("instr.irf");
    vp.IRESO = 1;
    vp.Lecture_ok = true;
    read_irf_file("no");
    ASSERT_TRUE(vp.Lecture_ok);
  }
};

std::vector<float> region_limits() {
  std::vector<float> v;
  for (int i = 1; i <= vp.nombre_de_regions_exclues; ++i) v.insert(v.end(), {vp.ALOW(i), vp.AHIGH(i)});
  return v;
}
std::vector<std::string> as_field_texts(const std::vector<float>& values) {
  std::vector<std::string> t;
  for (float v : values) t.push_back(transf_variable_text_formate(v));
  return t;
}

}  // namespace

// The user's path of the lost limits: a profile with two excluded regions,
// the dialog shown and closed; the engine writes the profile again with two
// other regions (a run after the control file was edited) and the user
// reloads it; the dialog shows the new limits and OK keeps them.
TEST_F(VantorKeptDialogs, ExcludedRegionsShowTheLimitsOfTheProfileOpenNow) {
  open_profile_file("run.prf", profile_file("first run", 20.0f, {{20.0f, 22.0f}, {30.0f, 31.5f}}));
  ASSERT_EQ(region_limits(), std::vector<float>({20.0f, 22.0f, 30.0f, 31.5f}));
  excluded_regions(2, [](const drv::Prompt_Info&) { return drv::Prompt_Reply{rw::IDOK}; });
  // The user types a limit and cancels: nothing else changed the limits,
  // so the field shows the text left in it.
  excluded_regions(2, [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "21");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  std::string left;
  excluded_regions(2, [&left](const drv::Prompt_Info& p) {
    left = drv::field_text(p.dialog, 4);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  EXPECT_EQ(left, "21");
  EXPECT_EQ(region_limits(), std::vector<float>({20.0f, 22.0f, 30.0f, 31.5f})) << "Cancel keeps the limits";

  write_file(dir->file("run.prf"), profile_file("second run", 20.0f, {{40.0f, 41.25f}, {50.5f, 52.0f}}));
  run_command(703);  // Reload PRF file
  ASSERT_TRUE(vp.Lecture_ok);
  const std::vector<float> second = region_limits();
  ASSERT_EQ(second, std::vector<float>({40.0f, 41.25f, 50.5f, 52.0f}));
  std::vector<std::string> shown;
  excluded_regions(2, [&shown](const drv::Prompt_Info& p) {
    for (int f : {4, 5, 7, 8}) shown.push_back(drv::field_text(p.dialog, f));
    return drv::Prompt_Reply{rw::IDOK};
  });
  // As in a fresh window: the fields show the limits of the profile open
  // now, and OK leaves them.
  EXPECT_EQ(shown, as_field_texts(second));
  EXPECT_EQ(region_limits(), second);
  EXPECT_TRUE(vp.plot_in_excluded_regions);
}

// Two profiles of two phases each: the reflection texts chosen for the first
// are not carried over to the second, whose flags the reset of File > Open
// cleared.
TEST_F(VantorKeptDialogs, PhaseTextsShowTheFlagsOfTheProfileOpenNow) {
  open_profile_file("a.prf", profile_file("first profile", 20.0f));
  ASSERT_EQ(vp.NPHASE, 2);
  const auto flags = [] {
    std::vector<bool> f;
    for (int i = 1; i <= 2; ++i)
      f.insert(f.end(), {phase_flag(vp.write_indices_reflexion, i, false), phase_flag(vp.write_position_reflexion, i, false),
                         phase_flag(vp.write_d_reflexion, i, false)});
    return f;
  };
  drv::answer(REFLEXION, [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 7);  // phase 2's indices box
    drv::click_check(p.dialog, 9);  // phase 2's d box
    return drv::Prompt_Reply{rw::IDOK};
  });
  run_command(801);
  ASSERT_EQ(flags(), std::vector<bool>({false, false, false, true, false, true}));

  open_profile_file("b.prf", profile_file("second profile", 30.0f));
  ASSERT_EQ(vp.NPHASE, 2);
  const std::vector<bool> second = flags();
  ASSERT_NE(second, std::vector<bool>({false, false, false, true, false, true})) << "the reset cleared them";
  drv::answer_button(REFLEXION, rw::IDOK);
  run_command(801);
  EXPECT_EQ(flags(), second) << "OK leaves the flags of the profile open now";
  EXPECT_EQ(vp.indices_hkl.write, second[0] || second[3]);
}

// Every other kept dialog: shown for one job, then for the next one (a value
// set since by a file read or another command), untouched and closed with
// OK. Its fields show the job open now and OK leaves the job as it is.
TEST_F(VantorKeptDialogs, EachKeptDialogShowsTheJobOpenNow) {
  struct Case {
    std::string name, title;
    std::function<void()> first;   // the first job, the dialog shown and closed
    std::function<void()> second;  // the next job: same counts, other values
    std::function<void()> open;    // the dialog opened again
    std::vector<int> fields;       // edit fields that show the job's values
    std::function<std::vector<float>()> job;  // the values shown
  };
  const auto ok = [](const std::string& title, int click = 0) {
    drv::answer(title, [click](const drv::Prompt_Info& p) {
      if (click > 0) drv::click_check(p.dialog, click);
      return drv::Prompt_Reply{rw::IDOK};
    });
  };
  const std::vector<Case> cases{
      {"peak thresholds, the background threshold set by its own dialog", "",
       [&] {
         ok("");
         dialog_box_peak_thresholds();
       },
       [&] {
         answer_typed("", 2, "0.08");
         dialog_box_background_threshold();
         ASSERT_FLOAT_EQ(vp.background_critere, 0.08f);
       },
       [] { dialog_box_peak_thresholds(); },
       {2, 4, 6},
       [] { return std::vector<float>{vp.peak_critere, vp.shoulder_critere, vp.background_critere}; }},
      {"background threshold, set by the peak dialog", "",
       [&] {
         ok("");
         dialog_box_background_threshold();
       },
       [&] {
         answer_typed("", 6, "0.09");
         dialog_box_peak_thresholds();
         ASSERT_FLOAT_EQ(vp.background_critere, 0.09f);
       },
       [] { dialog_box_background_threshold(); },
       {2},
       [] { return std::vector<float>{vp.background_critere}; }},
      {"one reflection box, a reflection file loaded after peak results", REFLEXION,
       [&] {
         vp.reflexion_file = false;
         vp.write_position = false;
         ok(REFLEXION, 1);
         reflexion_text_dialog_box1();
         ASSERT_TRUE(vp.write_position);
       },
       [] {
         vp.reflexion_file = true;
         vp.indices_hkl.write = false;
       },
       [] { reflexion_text_dialog_box1(); },
       {},
       [] { return std::vector<float>{static_cast<float>(vp.indices_hkl.write), static_cast<float>(vp.write_position)}; }},
      {"positions and d-spacings, the positions turned off by the peak dialog", REFLEXION,
       [&] {
         vp.write_position = false;
         ok(REFLEXION, 1);
         reflexion_text_dialog_box_2t_d();
         ASSERT_TRUE(vp.write_position);
       },
       [&] {
         ok("");
         dialog_box_peak_thresholds();
         ASSERT_FALSE(vp.write_position);
       },
       [] { reflexion_text_dialog_box_2t_d(); },
       {},
       [] { return std::vector<float>{static_cast<float>(vp.write_position), static_cast<float>(vp.peak_search_write_d)}; }},
      {"grid, a plot file with the X grid on", "- Plot Grid -",
       [&] {
         vp.grille_X = vp.grille_Y = false;
         ok("- Plot Grid -");
         dialog_box_grille();
       },
       [] { vp.grille_X = true; },
       [] { dialog_box_grille(); },
       {},
       [] { return std::vector<float>{static_cast<float>(vp.grille_X), static_cast<float>(vp.grille_Y)}; }},
      {"page orientation, a command file's PostScript export", "      Orientation",
       [&] {
         ok("      Orientation", 2);  // portrait
         orientation_box();
         ASSERT_FALSE(vp.orientation_paysage);
       },
       [] { vp.orientation_paysage = true; },
       [] { orientation_box(); },
       {},
       [] { return std::vector<float>{static_cast<float>(vp.orientation_paysage)}; }},
      {"sections, another multi-detector file", "- Select sections to plot -",
       [&] {
         for (int s = 1; s <= 7; ++s) vp.trace_section(s) = true;
         ok("- Select sections to plot -", 2);
         dialog_box_select_sections();
         ASSERT_FALSE(vp.trace_section(2));
       },
       [] {
         for (int s = 1; s <= 7; ++s) vp.trace_section(s) = true;
       },
       [] { dialog_box_select_sections(); },
       {},
       [] {
         std::vector<float> v;
         for (int s = 1; s <= 7; ++s) v.push_back(static_cast<float>(vp.trace_section(s)));
         return v;
       }},
      {"detectors, another multi-detector file", "- Select detectors to plot -",
       [&] {
         vp.num_section_to_plot = 1;
         for (int p = 1; p <= 10; ++p) vp.trace_pattern(p) = true;
         ok("- Select detectors to plot -", 3);
         dialog_box_select_detecteurs();
         ASSERT_FALSE(vp.trace_pattern(3));
       },
       [] {
         for (int p = 1; p <= 10; ++p) vp.trace_pattern(p) = true;
       },
       [] { dialog_box_select_detecteurs(); },
       {},
       [] {
         std::vector<float> v;
         for (int p = 1; p <= 10; ++p) v.push_back(static_cast<float>(vp.trace_pattern(p)));
         return v;
       }},
      {"IRF parameters, another IRF file", "Instrumental resolution:",
       [&] {
         read_irf("0.01 -0.02 0.03 0 0.05 0");
         drv::answer_button("Instrumental resolution:", rw::IDCANCEL);
         irf_calculation();
       },
       [&] { read_irf("0.04 -0.05 0.06 0.001 0.07 0.002"); },
       [] { irf_calculation(); },
       {5, 7, 9, 11, 13, 15},
       [] { return std::vector<float>{vp.my_U, vp.my_V, vp.my_W, vp.my_X, vp.my_Y, vp.my_Z}; }},
      {"Caglioti parameters, another IRF file", "Instrumental resolutions:",
       [&] {
         read_irf("0.01 -0.02 0.03 0 0.05 0.004");
         float lo = 10.0f, hi = 150.0f;
         drv::answer_button("Instrumental resolutions:", rw::IDCANCEL);
         dialog_box_caglioti_params(lo, hi);
       },
       [&] { read_irf("0.04 -0.05 0.06 0.001 0.07 0.002"); },
       [] {
         float lo = 10.0f, hi = 150.0f;
         dialog_box_caglioti_params(lo, hi);
       },
       {4, 6, 8, 10},
       [] { return std::vector<float>{vp.my_U, vp.my_V, vp.my_W, vp.my_Z}; }},
      {"user's U, V, W, Z, another IRF file", "Instrumental resolutions:",
       [&] {
         read_irf("0.01 -0.02 0.03 0 0.05 0.004");
         drv::answer_button("Instrumental resolutions:", rw::IDCANCEL);
         dialog_box_u_v_w();
       },
       [&] { read_irf("0.04 -0.05 0.06 0.001 0.07 0.002"); },
       [] { dialog_box_u_v_w(); },
       {4, 6, 8, 10},
       [] { return std::vector<float>{vp.my_U, vp.my_V, vp.my_W, vp.my_Z}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.first();
    c.second();
    const std::vector<float> now = c.job();
    std::vector<std::string> shown;
    drv::answer(c.title, [&c, &shown](const drv::Prompt_Info& p) {
      for (int f : c.fields) shown.push_back(trimmed(adjustl(program_text(drv::field_text(p.dialog, f)))));
      return drv::Prompt_Reply{rw::IDOK};
    });
    c.open();
    // A fresh window shows the job's values in its fields and OK leaves them.
    if (!c.fields.empty()) {
      std::vector<std::string> fresh;
      for (const std::string& t : as_field_texts(now)) fresh.push_back(trimmed(adjustl(t.substr(0, 16))));
      EXPECT_EQ(shown, fresh);
    }
    EXPECT_EQ(c.job(), now);
  }
}

// The one-box reflection dialog is labelled for the flag it sets.
TEST_F(VantorKeptDialogs, TheReflectionBoxNamesTheFlagItSets) {
  for (const bool comments : {false, true, false}) {
    vp.reflexion_file = comments;
    std::string label;
    drv::answer(REFLEXION, [&label](const drv::Prompt_Info& p) {
      label = drv::field_text(p.dialog, 1);
      return drv::Prompt_Reply{rw::IDCANCEL};
    });
    reflexion_text_dialog_box1();
    EXPECT_EQ(label, comments ? "Write reflexions comments" : "Write reflexions position");
  }
}

// The 3-D step of a pattern of 1000 points, then of another of 2000: the
// range is the new pattern's, and a step of 1500 is kept.
TEST_F(VantorKeptDialogs, ThreeDimensionalStepTakesTheRangeOfThePatternOpenNow) {
  ASSERT_TRUE(load_quietly(dir->file("a.xy"), gaussian_pattern(false, 1000), 1));
  answer_typed("Enter the step to plot 3D lines (1-   999):", 1, "500");
  run_command(210);
  ASSERT_EQ(vp.plot_3D_lines_step, 500);
  ASSERT_TRUE(load_quietly(dir->file("b.xy"), gaussian_pattern(false, 2000), 1));
  ASSERT_EQ(vp.nombre_de_points(vp.Npat), 2000);
  answer_typed("Enter the step to plot 3D lines (1-  1999):", 1, "1500");
  run_command(210);
  EXPECT_EQ(vp.plot_3D_lines_step, 1500);
  EXPECT_EQ(prompts_titled("Enter the step to plot 3D lines (1-  1999):"), 1);
}

// The column dialogs are set from the patterns at every showing: after two
// other patterns are loaded the labels name them.
TEST_F(VantorKeptDialogs, SaveColumnsNameThePatternsOpenNow) {
  const auto labels = [](int patterns) {
    std::vector<std::string> shown;
    drv::answer("Select X and Y columns to save:", [&shown, patterns](const drv::Prompt_Info& p) {
      for (int k = 0; k < patterns; ++k) shown.push_back(drv::field_text(p.dialog, 2 + 3 * k));
      return drv::Prompt_Reply{rw::IDCANCEL};
    });
    std::vector<bool> x(2), y(2);
    save_colonnes_dialog_box(patterns, x, y);
    return shown;
  };
  ASSERT_TRUE(load_quietly(dir->file("a.xy"), gaussian_pattern(false, 20), 1));
  ASSERT_TRUE(load_quietly(dir->file("b.xy"), gaussian_pattern(false, 20), 1));
  EXPECT_EQ(labels(2), std::vector<std::string>({pattern_label(1), pattern_label(2)}));
  start_in("kept dialogs", "[OPTIONS]\n");
  open_main_window();
  ASSERT_TRUE(load_quietly(dir->file("c.xy"), gaussian_pattern(false, 20), 1));
  ASSERT_TRUE(load_quietly(dir->file("d.xy"), gaussian_pattern(false, 20), 1));
  const std::vector<std::string> shown = labels(2);
  EXPECT_EQ(shown, std::vector<std::string>({pattern_label(1), pattern_label(2)}));
  EXPECT_NE(shown.front().find("c.xy"), std::string::npos);
}

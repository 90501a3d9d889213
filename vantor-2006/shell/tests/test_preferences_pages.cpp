// The pages of the preferences dialog driven headless: each page filled
// from the preferences, edited and applied, then saved and read back; the
// profile-file page with and without a file; the clamps of the contour
// page; the row reactions and colour buttons of the profile styles; the
// palette; and stored values beyond the entries a list offers.
#include <cstdlib>
#include <string>
#include <vector>

#include "preferences_dialog_fixtures.h"
#include "file_commands.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// The buttons Apply, Save and Exit belong to the dialog itself and are pushed through this id.
// Fields are reached by the id of their page plus their own, so the helpers below take a page and
// never this one.
constexpr int dialog = dialog_preferences;
// The colour expected in the swatch of a fill colour that is not in use. The stored colour itself
// is not grey; it keeps its value behind the swatch.
constexpr int grey = rgb(192, 192, 192);

// Entries count from 1, so the 0 set before the call also stands for "no entry chosen", which is
// what a stored marker beyond the whole list gives. The page is selected first because the menu
// call names only the field, and it stays the selected page afterwards.
int entry_of(int page, int field) {
  gk::WDialogSelect(page);
  int entry = 0;
  gk::WDialogGetMenu(field, entry);
  return entry;
}

// A swatch carries its colour as decimal text, so the number can be compared directly with a value
// from rgb(). Text that is not a number makes std::stoi throw instead of giving a wrong colour.
int colour_of(int page, int swatch) { return std::stoi(drv::field_text(page, swatch)); }

// Each test sets the global preferences, hands run_preferences a list of steps that act on the
// open dialog, and checks the globals after it returns. A click or press and the reading of its
// effect stand in separate steps, so that the dialog can react in between. The last step pushes
// Exit, and edits that wait for Apply are lost without that push.
class Preference_Pages : public Vantor2006_Test {};

// One edit on each page; Apply takes them all, and the saved file reads
// back equal to the record in memory.
TEST_F(Preference_Pages, EveryPageFilledEditedAppliedAndSaved) {
  // A reference, not a copy: the same name sets the values the dialog is filled from and later
  // sees what Apply wrote into the global record.
  auto& p = Plot_Preferences;
  p.single_title = "One";
  p.title.font = 2;
  p.y_label.position = 9;
  p.legend_size = 17;
  p.graph3d_title = "Stacked";
  p.surface_type = 2;
  p.profiles[1].marker_type = 4;
  p.profiles[1].marker_size = 12;
  p.calc_curve.line_style = 2;
  p.contour_type = 3;
  Startup_Config.text_editor = "gedit";
  Startup_Config.console_prefix = "nice";
  // The texts are copied out while the dialog is open, before the same step types over several of
  // these fields. They are compared only after the run.
  struct Shown {
    std::string single_title, title_font, ylabel_position, legend_size, graph3d_title, surface_kind, marker, size,
        calc_style, contour_kind, editor, prefix;
  } shown;
  run_preferences({[&] {
                     // The braces fill the members in the order of their declaration. All twelve
                     // are strings, so two swapped lines would still compile and only show up as
                     // wrong expectations below.
                     shown = {drv::field_text(page_graph2d, field_single_title),
                              drv::field_text(page_graph2d, list_title_font),
                              drv::field_text(page_graph2d, list_ylabel_position),
                              drv::field_text(page_graph2d, spin_legend_size),
                              drv::field_text(page_graph3d, field_graph3d_title),
                              drv::field_text(page_graph3dsurf, list_surface_kind),
                              drv::field_text(page_profiles_data, profile_style_fields[1].marker),
                              drv::field_text(page_profiles_data, profile_style_fields[1].marker_size),
                              drv::field_text(page_prf, list_calc_style),
                              drv::field_text(page_contour, list_contour_kind),
                              drv::field_text(page_environment, field_pref_editor),
                              drv::field_text(page_environment, field_pref_console_prefix)};
                     type_on(page_environment, field_pref_editor, "nedit");
                     // The prefix and the editor are typed on the environment page but belong to
                     // Startup_Config, not to the plot preferences. One Apply has to serve both
                     // records.
                     type_on(page_environment, field_pref_console_prefix, "nohup");
                     type_on(page_graph2d, field_single_title, "My single");
                     choose_on(page_graph2d, list_title_font, 3);
                     type_on(page_graph2d, spin_title_size, "33");
                     choose_on(page_graph2d, list_legend_position, 4);
                     type_on(page_graph3d, field_graph3d_title, "My 3D");
                     choose_on(page_graph3dsurf, list_surface_kind, 3);
                     choose_on(page_profiles_data, profile_style_fields[1].marker, 1);
                     type_on(page_profiles_data, profile_style_fields[1].marker_size, "9");
                     // On this page a line style code is the entry less one: the stored 2 was
                     // shown as "Dashed", the third entry, and choosing entry 2 must store 1. The
                     // font, surface and contour lists have no such shift.
                     choose_on(page_prf, list_calc_style, 2);
                     // A click flips the box. The expectation of false after Apply therefore rests
                     // on hide_negative being true in the default preferences, as the test does
                     // not set it.
                     click_on(page_prf, check_hide_negative);
                     choose_on(page_contour, list_contour_kind, 5);
                     type_on(page_contour, spin_contour_levels, "12");
                     // The reply for the colour chooser has to be in place before the press,
                     // because the press is what opens the chooser.
                     answer_colour(rgb(9, 8, 7));
                     press_on_page(page_quick_view, button_quick_background);
                   },
                   [] {
                     // The second colour gets a step of its own, apart from the press on the quick
                     // view page, and a different value, so that the two backgrounds cannot be
                     // mistaken for each other.
                     answer_colour(rgb(7, 8, 9));
                     press_on_page(page_graph3d, button_graph3d_background);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_save_global); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(shown.single_title, "One");
  EXPECT_EQ(shown.title_font, "Helvetica/Arial");
  EXPECT_EQ(shown.ylabel_position, "Bott/Rot-");
  EXPECT_EQ(shown.legend_size, "17");
  EXPECT_EQ(shown.graph3d_title, "Stacked");
  EXPECT_EQ(shown.surface_kind, "Uniform colour");
  EXPECT_EQ(shown.marker, "custom2");
  EXPECT_EQ(shown.size, "12");
  EXPECT_EQ(shown.calc_style, "Dashed");
  EXPECT_EQ(shown.contour_kind, "Fill base - granulated");
  EXPECT_EQ(shown.editor, "gedit");
  EXPECT_EQ(shown.prefix, "nice");

  EXPECT_EQ(Startup_Config.text_editor, "nedit");
  EXPECT_EQ(Startup_Config.console_prefix, "nohup");
  EXPECT_EQ(p.single_title, "My single");
  EXPECT_EQ(p.title.font, 3);
  EXPECT_EQ(p.title.size, 33);
  EXPECT_EQ(p.legend_position, 4);
  EXPECT_EQ(p.graph3d_title, "My 3D");
  EXPECT_EQ(p.graph3d_background, rgb(7, 8, 9));
  EXPECT_EQ(p.surface_type, 3);
  EXPECT_EQ(p.profiles[1].marker_type, 1);
  EXPECT_EQ(p.profiles[1].marker_size, 9);
  // Entry 2 less one, against the 2 stored before the dialog was opened.
  EXPECT_EQ(p.calc_curve.line_style, 1);
  EXPECT_FALSE(p.hide_negative);
  EXPECT_EQ(p.contour_type, 5);
  EXPECT_EQ(p.contour_levels, 12);
  EXPECT_EQ(p.quick_background, rgb(9, 8, 7));

  // A real copy is needed here: p refers to the global record, which is reset two lines further
  // on, so p could not serve as the yardstick for what was read back.
  const Plot_Preferences_Type applied = p;
  const Startup_Config_Type config = Startup_Config;
  // Back to the defaults, so that equality with the applied record can only come from the file and
  // not from values left in memory.
  Plot_Preferences = Plot_Preferences_Type{};
  Startup_Config.text_editor.clear();
  int ierr = 0;
  std::string message;
  Read_Preferences((home / ".pxs" / Startup_Config.prefs_file_name).string(), ierr, message);
  // ASSERT ends the test if the file cannot be read; the comparisons below would otherwise only
  // report the defaults as a long row of follow-up errors.
  ASSERT_EQ(ierr, 0) << message;
  EXPECT_TRUE(Plot_Preferences == applied);
  EXPECT_EQ(Startup_Config.text_editor, config.text_editor);
  EXPECT_EQ(Startup_Config.console_prefix, config.console_prefix);
  EXPECT_TRUE(drv::failures().empty());
}

// A size typed beyond the spin's range keeps the stored size.
TEST_F(Preference_Pages, ASizeOutsideItsRangeKeepsTheStoredOne) {
  Plot_Preferences.title.size = 20;
  run_preferences({[] {
                     // The title size accepted 33 in the test above, while 61 lies past the end of
                     // the range, so Apply must leave the 20 set here.
                     type_on(page_graph2d, spin_title_size, "61");
                     // The same rule for text that is no number at all. This test never sets the
                     // marker size, so the value to be kept is the default one, taken from a fresh
                     // record below.
                     type_on(page_profiles_data, profile_style_fields[0].marker_size, "x");
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(Plot_Preferences.title.size, 20);
  EXPECT_EQ(Plot_Preferences.profiles[0].marker_size, Plot_Preferences_Type{}.profiles[0].marker_size);
}

// Three states of the page: no profile file, one of kind PRF and one of kind MONO. The last
// switches off the style and pitch lists of the calculated and difference curves, while the other
// fields checked stay on in all three cases.
TEST_F(Preference_Pages, TheProfileFilePage) {
  struct Case {
    std::string kind;  // blank: no profile file loaded
    int active;
    // The number is right-aligned in five places and names one of the 12 profile styles, not the
    // slot: slot 14 is shown as 2, because 14 - 12 = 2, and slot 1 as 1. Without a file it is
    // three dashes.
    std::string number, file;
    // The one state expected of all four style and pitch lists together.
    int curve_lists;
  };
  const std::vector<Case> cases{{"", 0, "---", "--- No file PRF loaded --", gk::FieldEnabled},
                                {"PRF", 14, "    2", "run.prf", gk::FieldEnabled},
                                {"MONO", 1, "    1", "mono.prf", gk::FieldDisabled}};
  for (const Case& c : cases) {
    // Every case starts afresh; the slots filled for slot 14 would otherwise still be there when
    // the next case puts its file in slot 1.
    reset_program_state();
    if (!c.kind.empty()) {
      // Fills the slots before the active one, so that the file's profile can take slot c.active:
      // 13 line profiles for slot 14 and none at all for slot 1.
      for (int slot = 1; slot < c.active; ++slot) line_profile(slot, 0.0f);
      prf_profile(c.active, c.kind, c.file);
    }
    Plot_State.PlotMode = "single";
    std::string number, file;
    std::vector<int> lists, others;
    run_preferences({[&] {
      number = drv::field_text(page_prf, label_prf_number);
      file = drv::field_text(page_prf, label_prf_file);
      for (int f : {list_calc_style, list_calc_pitch, list_diff_style, list_diff_pitch})
        lists.push_back(drv::field_state(page_prf, f));
      for (int f : {button_calc_colour, button_diff_colour, list_calc_marker, list_diff_marker, list_refl_pitch})
        others.push_back(drv::field_state(page_prf, f));
      drv::push_button(dialog, button_pref_exit);
    }});
    EXPECT_EQ(number, c.number) << c.kind;
    EXPECT_EQ(file, c.file) << c.kind;
    // The state is compared for all four lists at once, so a single list that differs fails the
    // case; the kind is printed to tell the cases apart.
    EXPECT_EQ(lists, std::vector<int>(4, c.curve_lists)) << c.kind;
    EXPECT_EQ(others, std::vector<int>(5, gk::FieldEnabled)) << c.kind;
  }
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Preference_Pages, TheProfileFileLinesAndBoxes) {
  auto& p = Plot_Preferences;
  // The box starts clear and the two colours differ, so the swatch shows whether the first click
  // really took over the frame foreground.
  p.excl_match_foreground = false;
  p.excl_colour = rgb(1, 1, 1);
  p.frame_foreground = rgb(2, 2, 2);
  // rgb() colours are not negative, so a swatch still at -1 would mean that its step never ran.
  int match_on = -1, match_off = -1, swatch_on = -1;
  run_preferences({[&] {
                     EXPECT_EQ(drv::field_state(page_prf, button_excl_colour), gk::FieldEnabled);
                     click_on(page_prf, check_excl_match);
                   },
                   [&] {
                     match_on = drv::field_state(page_prf, button_excl_colour);
                     swatch_on = colour_of(page_prf, swatch_excl_colour);
                     // The second click clears the box again. It gives the button back but not the
                     // earlier colour: the excluded regions keep the frame foreground they took
                     // when the box was checked.
                     click_on(page_prf, check_excl_match);
                   },
                   [&] {
                     match_off = drv::field_state(page_prf, button_excl_colour);
                     // Entry 4 is code 3, as the style lists of this page start at code 0. The
                     // pitch lists and the marker list have no shift: entry 3 stores 3, entry 5
                     // stores 5 and entry 8 stores 8.
                     choose_on(page_prf, list_diff_style, 4);
                     choose_on(page_prf, list_diff_pitch, 3);
                     choose_on(page_prf, list_refl_pitch, 5);
                     click_on(page_prf, check_refl_live);
                     click_on(page_prf, check_excl_ignore_sides);
                     choose_on(page_prf, list_diff_marker, 8);
                     type_on(page_prf, spin_diff_marker_size, "30");
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(match_on, gk::FieldDisabled);
  EXPECT_EQ(swatch_on, rgb(2, 2, 2));
  EXPECT_EQ(match_off, gk::FieldEnabled);
  EXPECT_EQ(p.excl_colour, rgb(2, 2, 2));
  EXPECT_FALSE(p.excl_match_foreground);
  EXPECT_EQ(p.diff_curve.line_style, 3);
  EXPECT_EQ(p.diff_curve.pitch, 3);
  EXPECT_EQ(p.refl_pitch, 5);
  EXPECT_TRUE(p.refl_live_mode);
  EXPECT_TRUE(p.excl_ignore_sides);
  EXPECT_EQ(p.diff_curve.marker_type, 8);
  EXPECT_EQ(p.diff_curve.marker_size, 30);
  EXPECT_TRUE(drv::failures().empty());
}

// The frame foreground's chooser, cancelled while the excluded regions
// match it, still sets their colour to the (unchanged) frame foreground.
TEST_F(Preference_Pages, TheForegroundChooserCancelledStillMatchesTheExcludedRegions) {
  auto& p = Plot_Preferences;
  p.excl_match_foreground = true;
  // The record starts out of step with its own flag: matching is on, yet the colours differ. Only
  // then can the test see that the reaction ran although the chooser was cancelled.
  p.excl_colour = rgb(1, 1, 1);
  p.frame_foreground = rgb(2, 2, 2);
  int swatch = -1;
  run_preferences({[] {
                     cancel_colour();
                     press_on_page(page_graph2d, button_frame_foreground);
                   },
                   [&] {
                     // The button is on the 2-D page and this swatch on the profile-file page, so
                     // the reaction has to reach across pages, and the swatch must be right before
                     // Apply is pushed.
                     swatch = colour_of(page_prf, swatch_excl_colour);
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(swatch, rgb(2, 2, 2));
  EXPECT_EQ(p.excl_colour, rgb(2, 2, 2));
  EXPECT_EQ(p.frame_foreground, rgb(2, 2, 2));
  EXPECT_TRUE(drv::failures().empty());
}

// The levels are held to 3 to 50 and corrected in the preferences as soon as the page is filled.
// The colour count only picks a list entry and is left as it was stored.
TEST_F(Preference_Pages, TheContourLevelsAndColourCountAreClamped) {
  struct Case {
    int levels, granularity;
    int shown_levels, shown_entry;
  };
  // Entry n stands for 4n colours. The cases agree with a whole division by four held to 1 to 5:
  // 10 gives 2, 0 and -5 give 1, 25 would give 6 and is held to 5, and 16 gives 4. For the levels,
  // 60 falls to 50 and 1 rises to 3, while 3 and 50 are the ends and stay.
  const std::vector<Case> cases{{60, 10, 50, 2}, {1, 0, 3, 1}, {30, -5, 30, 1}, {3, 25, 3, 5}, {50, 16, 50, 4}};
  for (const Case& c : cases) {
    reset_program_state();
    Plot_Preferences.contour_levels = c.levels;
    Plot_Preferences.granularity = c.granularity;
    std::string levels;
    int entry = 0, stored_at_once = 0;
    run_preferences({[&] {
      levels = drv::field_text(page_contour, spin_contour_levels);
      entry = entry_of(page_contour, list_granularity);
      // Read while the dialog is still open and with no Apply pushed, which shows that filling the
      // page is what writes the corrected value.
      stored_at_once = Plot_Preferences.contour_levels;
      drv::push_button(dialog, button_pref_exit);
    }});
    EXPECT_EQ(levels, std::to_string(c.shown_levels)) << c.levels;
    EXPECT_EQ(stored_at_once, c.shown_levels) << c.levels;
    EXPECT_EQ(Plot_Preferences.contour_levels, c.shown_levels) << "kept after Exit";
    EXPECT_EQ(entry, c.shown_entry) << c.granularity;
    EXPECT_EQ(Plot_Preferences.granularity, c.granularity) << "the count reaches the preferences at Apply";
  }
  EXPECT_TRUE(drv::failures().empty());
}

// With 8 colours the buttons and swatches of colours 9 to 20 are off; a
// larger count turns them on; "Palette A" replaces the colours in use only.
TEST_F(Preference_Pages, TheCustomColoursInUseAndPaletteA) {
  auto& p = Plot_Preferences;
  p.granularity = 8;
  // Colour k is simply the number k + 1, so every slot can be recognised afterwards and a shifted
  // or swapped one is seen at once.
  for (std::size_t k = 0; k < p.fill_colours.size(); ++k) p.fill_colours[k] = static_cast<int>(k) + 1;
  std::vector<int> states8, swatches8, states16, swatches16, after_palette;
  // Relies on the ids of the 20 buttons, and of the 20 swatches, following one another without a
  // gap; the slot number is just added to the first id.
  const auto read = [](std::vector<int>& states, std::vector<int>& swatches) {
    for (int k = 0; k < 20; ++k) {
      states.push_back(drv::field_state(page_contour, first_fill_button + k));
      swatches.push_back(colour_of(page_contour, first_fill_swatch + k));
    }
  };
  run_preferences({[&] {
                     read(states8, swatches8);
                     press_on_page(page_contour, button_palette_a);
                   },
                   [&] {
                     // Taken from the dialog's working record, because the new palette is not in
                     // the preferences before Apply. It also holds the true colours of slots 9 to
                     // 20, whose swatches are grey at this moment.
                     for (int k = 0; k < 20; ++k) after_palette.push_back(Pref_Edit_State.fill_colours[static_cast<std::size_t>(k)]);
                     // Entry 4 means 16 colours, so slots 9 to 16 come into use and must show the
                     // colours they kept while they were off.
                     choose_on(page_contour, list_granularity, 4);
                   },
                   [&] {
                     read(states16, swatches16);
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  // The same function the button is expected to use; the literal list further down pins its
  // values, so the two cannot be wrong together unnoticed.
  const std::vector<int> palette8 = Palette_A(8);
  for (int k = 0; k < 20; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_EQ(states8[i], k < 8 ? gk::FieldEnabled : gk::FieldDisabled) << k + 1;
    EXPECT_EQ(swatches8[i], k < 8 ? k + 1 : grey) << k + 1;
    // Slots 1 to 8 take the palette. Slot 9 still holds 9, not grey: being out of use changes what
    // is shown and not what is stored.
    EXPECT_EQ(after_palette[i], k < 8 ? palette8[i] : k + 1) << k + 1;
    EXPECT_EQ(states16[i], k < 16 ? gk::FieldEnabled : gk::FieldDisabled) << k + 1;
    EXPECT_EQ(swatches16[i], k < 16 ? after_palette[i] : grey) << k + 1;
    // Apply stores all 20 colours, including the four that are still off with 16 in use.
    EXPECT_EQ(p.fill_colours[i], after_palette[i]);
  }
  EXPECT_EQ(p.granularity, 16);
  EXPECT_EQ(palette8, (std::vector<int>{rgb(255, 255, 192), rgb(255, 255, 0), rgb(192, 255, 0), rgb(0, 255, 0),
                                        rgb(0, 128, 128), rgb(0, 0, 255), rgb(128, 0, 128), rgb(255, 0, 0)}));
  // These are the second, fourth, sixth and eighth colours of the palette of eight.
  EXPECT_EQ(Palette_A(4), (std::vector<int>{rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0)}));
  EXPECT_EQ(Palette_A(12).size(), 12u);
  EXPECT_EQ(Palette_A(12)[9], rgb(64, 0, 192));
  const std::vector<int> p16 = Palette_A(16), p20 = Palette_A(20);
  // Both sizes are asserted before the checks below, which index p16, walk p20 over the length of
  // p16 and step 16 places into p20; a shorter vector would be read past its end.
  ASSERT_EQ(p16.size(), 16u);
  ASSERT_EQ(p20.size(), 20u);
  EXPECT_EQ(p16[8], rgb(200, 193, 255));
  // The palette of 20 is the palette of 16 with four colours added at the end, so going from 16 to
  // 20 leaves the first sixteen alone.
  EXPECT_TRUE(std::equal(p16.begin(), p16.end(), p20.begin()));
  EXPECT_EQ(std::vector<int>(p20.begin() + 16, p20.end()),
            (std::vector<int>{rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)}));
  // A count that is none of 4, 8, 12, 16 and 20, such as this 10, gives an empty palette, so a
  // caller has to expect fewer colours than it asked for.
  EXPECT_TRUE(Palette_A(10).empty());
  EXPECT_TRUE(drv::failures().empty());
}

// "-None-" for every row: codes -1 and the 13 pitch lists off; "Solid"
// turns them on again; the list goes back to its first entry each time.
TEST_F(Preference_Pages, AllLineStyleNoneAndSolid) {
  std::vector<int> pitch_none, pitch_solid, codes_none;
  std::string all_after, row_after;
  // The lists for all rows begin with a "------" entry that a row's own list does not have. Here
  // "-None-" is therefore entry 2 and "Solid" entry 3, while in a row they are entries 1 and 2;
  // the style code is the entry less three here and less two there.
  run_preferences({[] { choose_on(page_profiles_data, list_all_line_style, 2); },
                   [&] {
                     for (const auto& f : profile_style_fields) pitch_none.push_back(drv::field_state(page_profiles_data, f.pitch));
                     // The thirteenth pitch list is the one for all rows; it goes on and off
                     // together with the twelve others.
                     pitch_none.push_back(drv::field_state(page_profiles_data, list_all_pitch));
                     // Read from the working record, since nothing has been applied yet at this
                     // step.
                     for (const auto& s : Pref_Edit_State.profiles) codes_none.push_back(s.line_style);
                     all_after = drv::field_text(page_profiles_data, list_all_line_style);
                     // The fifth row stands for the others: its own list must show the new style,
                     // not just the code behind it.
                     row_after = drv::field_text(page_profiles_data, profile_style_fields[4].line_style);
                     choose_on(page_profiles_data, list_all_line_style, 3);
                   },
                   [&] {
                     for (const auto& f : profile_style_fields) pitch_solid.push_back(drv::field_state(page_profiles_data, f.pitch));
                     pitch_solid.push_back(drv::field_state(page_profiles_data, list_all_pitch));
                     // The pitch list for all rows has the same extra first entry, so entry 4
                     // stores 3. Likewise entry 9 of its marker list, chosen in the next step,
                     // stores 8.
                     choose_on(page_profiles_data, list_all_pitch, 4);
                   },
                   [] { choose_on(page_profiles_data, list_all_marker, 9); },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(pitch_none, std::vector<int>(13, gk::FieldDisabled));
  EXPECT_EQ(codes_none, std::vector<int>(12, -1));
  EXPECT_EQ(all_after, "------");
  EXPECT_EQ(row_after, "-None-");
  EXPECT_EQ(pitch_solid, std::vector<int>(13, gk::FieldEnabled));
  for (const auto& s : Plot_Preferences.profiles) {
    EXPECT_EQ(s.line_style, 0);
    EXPECT_EQ(s.pitch, 3);
    EXPECT_EQ(s.marker_type, 8) << "the All marker list rebuilt the row lists with all 8 entries";
  }
  EXPECT_TRUE(drv::failures().empty());
}

// A row's list of its own: "-None-" turns its pitch list off, another
// style on again.
TEST_F(Preference_Pages, ARowsLineStyleAndPitch) {
  std::vector<int> states;
  // Entry 1 of a row's list is "-None-", code -1. Entry 4, chosen in the next step, gives code 4 -
  // 2 = 2. The row's pitch list has no shift, so entry 5 stores 5.
  run_preferences({[] { choose_on(page_profiles_data, profile_style_fields[3].line_style, 1); },
                   [&] {
                     states.push_back(drv::field_state(page_profiles_data, profile_style_fields[3].pitch));
                     // The neighbouring row is read as well, to show that only the row that was
                     // changed loses its pitch list.
                     states.push_back(drv::field_state(page_profiles_data, profile_style_fields[2].pitch));
                     choose_on(page_profiles_data, profile_style_fields[3].line_style, 4);
                   },
                   [&] {
                     states.push_back(drv::field_state(page_profiles_data, profile_style_fields[3].pitch));
                     choose_on(page_profiles_data, profile_style_fields[3].pitch, 5);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(states, (std::vector<int>{gk::FieldDisabled, gk::FieldEnabled, gk::FieldEnabled}));
  EXPECT_EQ(Plot_Preferences.profiles[3].line_style, 2);
  EXPECT_EQ(Plot_Preferences.profiles[3].pitch, 5);
  EXPECT_EQ(Plot_Preferences.profiles[2].line_style, 0);
}

// Unchecking one Match box clears that row's flag only and keeps its marker
// colour; its marker button turns on.
TEST_F(Preference_Pages, UncheckingOneMatchBox) {
  // A copy of the whole array, made before the run, because Apply writes into the original.
  const std::array<Profile_Style, 12> before = Plot_Preferences.profiles;
  int button_before = -1, button_after = -1;
  run_preferences({[&] {
                     button_before = drv::field_state(page_profiles_data, profile_style_fields[2].marker_button);
                     click_on(page_profiles_data, profile_style_fields[2].match);
                   },
                   [&] {
                     button_after = drv::field_state(page_profiles_data, profile_style_fields[2].marker_button);
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(button_before, gk::FieldDisabled);
  EXPECT_EQ(button_after, gk::FieldEnabled);
  for (std::size_t r = 0; r < 12; ++r) {
    // Only index 2 was clicked. That the other eleven flags are true comes from the default
    // preferences, which this test leaves as they are.
    EXPECT_EQ(Plot_Preferences.profiles[r].match_colour, r != 2) << r + 1;
    EXPECT_EQ(Plot_Preferences.profiles[r].marker_colour, before[r].marker_colour) << r + 1;
  }
  EXPECT_TRUE(drv::failures().empty());
}

// A checked Match box makes the marker take the line colour at once.
TEST_F(Preference_Pages, CheckingAMatchBoxTakesTheLineColour) {
  // The row stays where it is in the fixed-size array, so this reference still shows the right row
  // after Apply.
  auto& row = Plot_Preferences.profiles[5];
  row.match_colour = false;
  row.line_colour = rgb(1, 2, 3);
  row.marker_colour = rgb(4, 5, 6);
  int swatch_before = -1, swatch_after = -1;
  run_preferences({[&] {
                     swatch_before = colour_of(page_profiles_data, profile_style_fields[5].marker_swatch);
                     click_on(page_profiles_data, profile_style_fields[5].match);
                   },
                   [&] {
                     swatch_after = colour_of(page_profiles_data, profile_style_fields[5].marker_swatch);
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(swatch_before, rgb(4, 5, 6));
  EXPECT_EQ(swatch_after, rgb(1, 2, 3));
  EXPECT_TRUE(row.match_colour);
  EXPECT_EQ(row.marker_colour, rgb(1, 2, 3));
}

// "Same color" for markers with rows 1 and 5 matched leaves those two and
// recolours the ten others; "Same color" for lines recolours every line and
// the markers of the matched rows; a cancelled chooser changes nothing.
TEST_F(Preference_Pages, SameColourForMarkersAndForLines) {
  auto& rows = Plot_Preferences.profiles;
  for (std::size_t r = 0; r < 12; ++r) {
    // Matched rows get a marker equal to their line, as the flag demands. Every other colour
    // carries its row number in the blue part, so no two rows can be confused.
    rows[r].match_colour = r == 0 || r == 4;
    rows[r].line_colour = rgb(10, 0, static_cast<int>(r));
    rows[r].marker_colour = rows[r].match_colour ? rows[r].line_colour : rgb(20, 0, static_cast<int>(r));
  }
  // auto without & makes a copy, although rows itself is a reference; the values before the run
  // would otherwise change along with it.
  const auto before = rows;
  const int markers = rgb(0, 99, 0), lines = rgb(0, 0, 99);
  int chooser_start = -1;
  run_preferences({[&] {
                     // Answered by a function of its own instead of answer_colour, so that the
                     // colour the chooser opens with can be caught before the reply is given. An
                     // empty list of numbers leaves -1, which no rgb() value equals.
                     drv::answer("Colour", [&](const drv::Prompt_Info& info) {
                       chooser_start = info.numbers.empty() ? -1 : info.numbers[0];
                       return drv::Prompt_Reply(gk::CommonOK, "", {markers});
                     });
                     press_on_page(page_profiles_data, button_all_marker_colour);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  // The chooser opens with the marker colour of the first row, even though that row is matched
  // here and is not recoloured itself.
  EXPECT_EQ(chooser_start, before[0].marker_colour);
  for (std::size_t r = 0; r < 12; ++r) {
    // The whole condition r == 0 || r == 4 decides between the two colours, as ?: binds more
    // loosely than ||.
    EXPECT_EQ(rows[r].marker_colour, r == 0 || r == 4 ? before[r].marker_colour : markers) << r + 1;
    EXPECT_EQ(rows[r].line_colour, before[r].line_colour) << r + 1;
  }

  // The state after the first run and the yardstick for the second: the unmatched rows must still
  // hold the marker colour they were given above.
  const auto marked = rows;
  run_preferences({[] {
                     cancel_colour();
                     press_on_page(page_profiles_data, button_all_line_colour);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] {
                     // Has to be the same colour as lines, which the expectations below compare
                     // with.
                     answer_colour(rgb(0, 0, 99));
                     press_on_page(page_profiles_data, button_all_line_colour);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  for (std::size_t r = 0; r < 12; ++r) {
    EXPECT_EQ(rows[r].line_colour, lines) << r + 1;
    EXPECT_EQ(rows[r].marker_colour, r == 0 || r == 4 ? lines : marked[r].marker_colour) << r + 1;
  }
  EXPECT_TRUE(drv::failures().empty());
}

// A new line colour moves the marker colour of a matched row only; a
// marker button of an unmatched row sets its marker alone.
TEST_F(Preference_Pages, ARowsLineAndMarkerColours) {
  auto& rows = Plot_Preferences.profiles;
  // The marker colour of this row is not set, since the new line colour has to replace whatever it
  // was.
  rows[1].match_colour = true;
  rows[3].match_colour = false;
  rows[3].marker_colour = rgb(3, 3, 3);
  std::vector<int> swatches;
  run_preferences({[] {
                     answer_colour(rgb(0, 2, 0));
                     press_on_page(page_profiles_data, profile_style_fields[1].line_button);
                   },
                   [&] {
                     // Both swatches are read in the step after the press and before Apply, so the
                     // matched marker must have followed the line on the page already.
                     swatches.push_back(colour_of(page_profiles_data, profile_style_fields[1].line_swatch));
                     swatches.push_back(colour_of(page_profiles_data, profile_style_fields[1].marker_swatch));
                     answer_colour(rgb(0, 4, 0));
                     press_on_page(page_profiles_data, profile_style_fields[3].line_button);
                   },
                   [] {
                     answer_colour(rgb(0, 5, 0));
                     // Pressed after the row's line colour was changed, so the line colour checked
                     // below also shows that the marker button left it alone.
                     press_on_page(page_profiles_data, profile_style_fields[3].marker_button);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(swatches, (std::vector<int>{rgb(0, 2, 0), rgb(0, 2, 0)}));
  EXPECT_EQ(rows[1].line_colour, rgb(0, 2, 0));
  EXPECT_EQ(rows[1].marker_colour, rgb(0, 2, 0));
  EXPECT_EQ(rows[3].line_colour, rgb(0, 4, 0));
  EXPECT_EQ(rows[3].marker_colour, rgb(0, 5, 0));
  EXPECT_TRUE(drv::failures().empty());
}

// Every colour button of the other pages sets its colour at Apply.
TEST_F(Preference_Pages, TheColourButtonsOfThePages) {
  auto& p = Plot_Preferences;
  // The pointer leads into the global preferences. Apply writes into that same record, so it can
  // be followed after the run without looking the member up again.
  struct Case {
    int page, button, swatch;
    int* value;
  };
  const std::vector<Case> cases{
      {page_graph2d, button_title_colour, swatch_title_colour, &p.title.colour},
      {page_graph2d, button_xlabel_colour, swatch_xlabel_colour, &p.x_label.colour},
      {page_graph2d, button_ylabel_colour, swatch_ylabel_colour, &p.y_label.colour},
      {page_graph2d, button_xscale_colour, swatch_xscale_colour, &p.x_scale.colour},
      {page_graph2d, button_yscale_colour, swatch_yscale_colour, &p.y_scale.colour},
      {page_graph3dsurf, buttons_surface[0], swatches_surface[0], &p.surface_background},
      {page_graph3dsurf, buttons_surface[1], swatches_surface[1], &p.surface_lattice},
      {page_graph3dsurf, buttons_surface[2], swatches_surface[2], &p.surface_min_z},
      {page_graph3dsurf, buttons_surface[3], swatches_surface[3], &p.surface_max_z},
      {page_quick_view, button_quick_foreground, swatch_quick_foreground, &p.quick_foreground},
      {page_prf, button_diff_colour, swatch_diff_colour, &p.diff_curve.colour},
      {page_prf, button_refl_colour, swatch_refl_colour, &p.refl_colour},
      {page_contour, buttons_contour[0], swatches_contour[0], &p.contour_background},
      {page_contour, buttons_contour[1], swatches_contour[1], &p.contour_foreground},
      {page_contour, buttons_contour[2], swatches_contour[2], &p.contour_min_z},
      {page_contour, buttons_contour[3], swatches_contour[3], &p.contour_max_z},
      {page_contour, first_fill_button + 19, first_fill_swatch + 19, &p.fill_colours[19]}};
  // These two settings turn on buttons that would otherwise be off: the excluded regions' own
  // button, used after the loop, and the twentieth fill colour, which is in use only with a count
  // of 20.
  p.excl_match_foreground = false;
  p.granularity = 20;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    // The case number goes into the green part, so each of the 17 cases has a colour of its own,
    // and one that an earlier case stored elsewhere cannot pass for the expected one.
    const int colour = rgb(100, static_cast<int>(k), 1);
    int swatch = -1;
    // The dialog is opened anew for every case, so each colour goes through filling, pressing and
    // applying by itself.
    run_preferences({[&] {
                       answer_colour(colour);
                       press_on_page(c.page, c.button);
                     },
                     [&] {
                       swatch = colour_of(c.page, c.swatch);
                       drv::push_button(dialog, button_pref_apply);
                     },
                     [] { drv::push_button(dialog, button_pref_exit); }});
    EXPECT_EQ(swatch, colour) << c.button;
    EXPECT_EQ(*c.value, colour) << c.button;
  }
  // The excluded-region colour's own button while its box is clear.
  run_preferences({[] {
                     answer_colour(rgb(3, 2, 1));
                     press_on_page(page_prf, button_excl_colour);
                   },
                   [] { drv::push_button(dialog, button_pref_apply); },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(p.excl_colour, rgb(3, 2, 1));
  EXPECT_TRUE(drv::failures().empty());
}

// Stored values beyond the entries a list offers when it is filled are
// shown (the list filled up to them) and read back unchanged; a value
// beyond every entry shows none and is kept.
TEST_F(Preference_Pages, StoredValuesBeyondTheOfferedEntries) {
  auto& p = Plot_Preferences;
  // Marker 7 is "custom5" and marker 8 "custom6". Stored values like these must lengthen the list
  // of their row, or no entry would stand for them.
  p.profiles[0].marker_type = 7;
  p.profiles[1].marker_type = 8;
  p.profiles[2].line_style = 4;
  p.profiles[3].marker_type = 6;
  p.profiles[4].marker_type = 12;
  // The same code 4 is entry 5 on the profile-file page and entry 6 in a row's list, as the two
  // kinds of list start at different codes; both must show "DotDotDash".
  p.calc_curve.line_style = 4;
  // A copy of the whole record, so the comparison at the end also covers the values that are not
  // looked at one by one, such as marker 6 in the fourth row.
  const Plot_Preferences_Type stored = p;
  std::string marker1, marker2, style3, calc;
  int marker5 = -1;
  run_preferences({[&] {
                     marker1 = drv::field_text(page_profiles_data, profile_style_fields[0].marker);
                     marker2 = drv::field_text(page_profiles_data, profile_style_fields[1].marker);
                     style3 = drv::field_text(page_profiles_data, profile_style_fields[2].line_style);
                     // Asked for as an entry and not as text, because marker 12 has none. The 0
                     // found here must not be written back: after Apply the row still has to hold
                     // 12.
                     marker5 = entry_of(page_profiles_data, profile_style_fields[4].marker);
                     calc = drv::field_text(page_prf, list_calc_style);
                     drv::push_button(dialog, button_pref_apply);
                   },
                   [] { drv::push_button(dialog, button_pref_exit); }});
  EXPECT_EQ(marker1, "custom5");
  EXPECT_EQ(marker2, "custom6");
  EXPECT_EQ(style3, "DotDotDash");
  EXPECT_EQ(marker5, 0);
  EXPECT_EQ(calc, "DotDotDash");
  EXPECT_TRUE(p == stored);
  EXPECT_TRUE(drv::failures().empty());
}

// The two switches of the environment page reach the preferences at once
// and stay after Exit; the editor's field and button follow the internal
// editor's switch.
TEST_F(Preference_Pages, TheEnvironmentSwitchesAtOnce) {
  Startup_Config.use_internal_editor = true;
  Startup_Config.save_context = false;
  std::vector<int> states;
  // Both start at the opposite of what is expected, so a second step that never ran would fail the
  // checks.
  bool editor_at_once = true, context_at_once = false;
  run_preferences({[&] {
                     states.push_back(drv::field_state(page_environment, field_pref_editor));
                     states.push_back(drv::field_state(page_environment, button_pref_editor));
                     click_on(page_environment, check_pref_internal_editor);
                     click_on(page_environment, check_pref_save_context);
                   },
                   [&] {
                     editor_at_once = Startup_Config.use_internal_editor;
                     context_at_once = Startup_Config.save_context;
                     states.push_back(drv::field_state(page_environment, field_pref_editor));
                     states.push_back(drv::field_state(page_environment, button_pref_editor));
                     // Exit with no Apply before it; whatever has changed in Startup_Config was
                     // therefore written by the clicks themselves.
                     drv::push_button(dialog, button_pref_exit);
                   }});
  // The order is that of the readings: field and button with the internal editor on, then field
  // and button after it was switched off.
  EXPECT_EQ(states, (std::vector<int>{gk::FieldDisabled, gk::FieldDisabled, gk::FieldEnabled, gk::FieldEnabled}));
  EXPECT_FALSE(editor_at_once);
  EXPECT_TRUE(context_at_once);
  EXPECT_FALSE(Startup_Config.use_internal_editor);
  EXPECT_TRUE(Startup_Config.save_context);
  EXPECT_TRUE(drv::failures().empty());
}

// The surface kind and contour kind lists, the Format lists of the scales
// and the empty type list of the 3-D page.
TEST_F(Preference_Pages, TheKindListsAndTheListsOff) {
  std::vector<int> states;
  run_preferences({[&] {
    // The three lists read here and in the next statement, two for the scale formats and the 3-D
    // type, are expected to be off; the last has no text either, so nothing is chosen in it.
    for (int f : {list_xscale_format, list_yscale_format}) states.push_back(drv::field_state(page_graph2d, f));
    states.push_back(drv::field_state(page_graph3d, list_graph3d_type));
    EXPECT_EQ(drv::field_text(page_graph3d, list_graph3d_type), "");
    // The test sets no preferences, so this text and the one of the surface kind are those of the
    // default values.
    EXPECT_EQ(drv::field_text(page_contour, list_contour_kind), "Line base - fine");
    EXPECT_EQ(drv::field_text(page_graph3dsurf, list_surface_kind), "Graduated contouring, smooth shading");
    drv::push_button(dialog, button_pref_exit);
  }});
  EXPECT_EQ(states, std::vector<int>(3, gk::FieldDisabled));
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace

namespace {

// Every colour's swatch stands next to its button, in one row, on the page
// as the user sees it.
TEST_F(Preference_Pages, EverySwatchStandsBesideItsButton) {
  // Swatch before button, the other way round from the cases of the colour buttons above. Both are
  // plain ints, so a swapped pair would compile and then fail the check of the positions.
  struct Pair {
    int page, swatch, button;
  };
  std::vector<Pair> pairs{{page_graph2d, swatch_frame_background, button_frame_background},
                          {page_graph2d, swatch_frame_foreground, button_frame_foreground},
                          {page_graph2d, swatch_title_colour, button_title_colour},
                          {page_graph2d, swatch_xlabel_colour, button_xlabel_colour},
                          {page_graph2d, swatch_ylabel_colour, button_ylabel_colour},
                          {page_graph2d, swatch_xscale_colour, button_xscale_colour},
                          {page_graph2d, swatch_yscale_colour, button_yscale_colour},
                          {page_graph3d, swatch_graph3d_background, button_graph3d_background},
                          {page_quick_view, swatch_quick_background, button_quick_background},
                          {page_quick_view, swatch_quick_foreground, button_quick_foreground},
                          {page_prf, swatch_refl_colour, button_refl_colour},
                          {page_prf, swatch_calc_colour, button_calc_colour},
                          {page_prf, swatch_diff_colour, button_diff_colour},
                          {page_prf, swatch_excl_colour, button_excl_colour}};
  for (std::size_t k = 0; k < 4; ++k) {
    // This loop alternates between two pages, so the check below changes the page for every pair
    // added here; that costs time but does not alter the result.
    pairs.push_back({page_graph3dsurf, swatches_surface[k], buttons_surface[k]});
    pairs.push_back({page_contour, swatches_contour[k], buttons_contour[k]});
  }
  for (int k = 0; k < 20; ++k) pairs.push_back({page_contour, first_fill_swatch + k, first_fill_button + k});
  for (const auto& f : profile_style_fields) {
    pairs.push_back({page_profiles_data, f.line_swatch, f.line_button});
    pairs.push_back({page_profiles_data, f.marker_swatch, f.marker_button});
  }
  std::vector<std::string> apart;
  run_preferences({[&] {
    // 0 stands for "no page yet", so that the first pair brings its page to the front.
    int shown = 0;
    for (const Pair& p : pairs) {
      if (p.page != shown) {
        to_front(p.page);
        // The rectangles are read only after the page has been brought forward and drawn. The
        // picture is not looked at here, and each change of page writes over the same file.
        drv::render_dialog_png(dialog, (root / "page.png").string());
        shown = p.page;
      }
      // A rectangle is used as left, top, width, height, so s[0] + s[2] is the right edge of the
      // swatch and s[1] + s[3] / 2 the height of its middle.
      const auto s = drv::field_rect(p.page, p.swatch), b = drv::field_rect(p.page, p.button);
      // The button must start 0 to 39 units right of the swatch, with the two middles no further
      // apart than half the button's height. Swatch {10, 100, 20, 20} and button {40, 98, 60, 24}
      // have a gap of 10 and both middles at 110, so they pass; with its left edge at 70 the gap
      // is 40 and the pair fails.
      const bool beside = b[0] >= s[0] + s[2] && b[0] - (s[0] + s[2]) < 40 &&
                          std::abs((s[1] + s[3] / 2) - (b[1] + b[3] / 2)) <= b[3] / 2;
      // All pairs are looked at before the test fails, so every misplaced one is gathered here as
      // swatch and button id.
      if (!beside) apart.push_back(std::to_string(p.swatch) + "/" + std::to_string(p.button));
    }
    drv::push_button(dialog, button_pref_exit);
  }});
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(apart.empty()) << apart.front();
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace

namespace {

// A field-change message reacts only when it names one field as the one
// left and the one entered; a move of the focus does nothing.
TEST_F(Preference_Pages, OnlyAChangeOfAFieldsValueReacts) {
  std::vector<int> moved, changed;
  run_preferences({[&] {
    // The calls that follow name only a field, so its page has to be the selected one.
    gk::WDialogSelect(page_profiles_data);
    gk::WDialogPutOption(list_all_line_style, 2);  // "-None-", set as the program does: no message
    // The message is given straight to the handler with two different fields, as when the focus
    // moves on. Although the list already stands at "-None-", all rows must keep code 0, the
    // default.
    FieldChanged_Pref(list_all_line_style, profile_style_fields[0].line_style);
    for (const auto& s : Pref_Edit_State.profiles) moved.push_back(s.line_style);
    // The same field twice means its value changed, and now all rows go to -1. This call has to
    // come second, as it alters the working record that the first check reads.
    FieldChanged_Pref(list_all_line_style, list_all_line_style);
    for (const auto& s : Pref_Edit_State.profiles) changed.push_back(s.line_style);
    drv::push_button(dialog, button_pref_exit);
  }});
  EXPECT_EQ(moved, std::vector<int>(12, 0));
  EXPECT_EQ(changed, std::vector<int>(12, -1));
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace

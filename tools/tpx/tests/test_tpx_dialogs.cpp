// The settings dialog 108, the dimension file with dialog 101, and the
// script dialog 103, driven as the user does; every dialog shown whole.
#include <array>
#include <utility>

#include "tlvr_string_utilities_dimension.h"
#include "tpx_test_support.h"

namespace tpx_test {
namespace {

// These lines are compared verbatim, so the blanks count. The name is padded to ten columns, the
// value is set right in the seven columns after the equals sign, and four blanks lead to the
// remark. For example, 500 gets four blanks in front and 70000 gets two. The real value is written
// with three decimals.
const std::vector<std::string> written_defaults{
    "MaxPOINT  =  70000    ! Maximum number of data points per pattern",
    "MaxREFLX  =  20000    ! Maximum number of reflections",
    "MaxPARAM  =    500    ! Maximum number of free parameters",
    "MaxOVERL  =   2024    ! Maximum number of reflections contributing to a point",
    "shorten   =  0.700    ! Control the size of the window corresponding to the wpx2k program"};

// What the dialog's fields are typed with: field and text.
using Typed = std::vector<std::pair<int, std::string>>;

// Points PRADEX at a directory under the test's root, so the dialog reads and writes the
// pradex.dim that dim() names. The variable is set before the toolbar opens, so whatever the
// toolbar reads from it at opening already names this directory.
class Tpx_Dimension_Test : public Tpx_Test {
 protected:
  void SetUp() override {
    Tpx_Test::SetUp();
    suite = root / "suite";
    fs::create_directories(suite);
    setenv("PRADEX", suite.c_str(), 1);
    open_toolbar();
  }
  fs::path dim() const { return suite / "pradex.dim"; }
  // Opens the dialog, reads what it shows, types the given texts into their
  // fields and presses the button.
  std::vector<std::string> run_dialog(int button, const Typed& typed = {}) {
    // Filled inside the step below, which runs while the dialog is open. The dispatch returns
    // after the dialog has closed, so capturing the local variables by reference is sound.
    std::vector<std::string> shown;
    // The step has to be queued before the command is dispatched. The dialog holds the dispatch
    // until a button ends it, so nothing after the dispatch could still reach its fields.
    drv::user_step([&] {
      // The fields are read before anything is typed, so the result is what the dialog took from
      // the file and not what the test entered. The order is the four limits, then the value of
      // shorten.
      for (int field : {1048, 1049, 1050, 1051, 1052}) shown.push_back(drv::field_text(101, field));
      for (const auto& [field, text] : typed) drv::type_into(101, field, text);
      drv::push_button(101, button);
    });
    tpx::Toolbar_Command_Dispatch(tpx::command_dimensions);
    return shown;
  }
  // The four limits the dialog shows.
  std::array<int, 4> shown_limits() {
    // Cancel leaves the file as it is, so a test can look at the limits between two saves without
    // disturbing what it checks next. The fifth text is a real number and is left out here.
    const auto shown = run_dialog(gk::IdCancel);
    return {std::stoi(shown[0]), std::stoi(shown[1]), std::stoi(shown[2]), std::stoi(shown[3])};
  }
  fs::path suite;
};

float shown_real(const std::string& text) { return std::stof(text); }

// With no file at all, OK writes the full set of five lines although nothing was typed. This
// differs from a file that exists but lacks a limit: there an unchanged standard value is not
// added.
TEST_F(Tpx_Dimension_Test, WithoutAFileTheDefaultsAreShownAndWritten) {
  const auto shown = run_dialog(gk::IdOk);
  // Stops the test here if the step never ran, since the indexing below would then reach past the
  // end of an empty vector.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(std::stoi(shown[0]), 70000);
  EXPECT_EQ(std::stoi(shown[1]), 20000);
  EXPECT_EQ(std::stoi(shown[2]), 500);
  EXPECT_EQ(std::stoi(shown[3]), 2024);
  // 0.7 has no exact binary form, so the comparison allows the few last-place units of
  // EXPECT_FLOAT_EQ.
  EXPECT_FLOAT_EQ(shown_real(shown[4]), 0.7f);
  EXPECT_EQ(file_lines(dim()), written_defaults);
  EXPECT_TRUE(drv::failures().empty());
}

// MaxPARAM stands before MaxREFLX in this file, so reading by position would exchange 123 and
// 4567. The value abc is no number, and MaxPOINT falls back to 70000 without affecting the other
// three.
TEST_F(Tpx_Dimension_Test, ValuesAreReadByNameAndBadOnesGiveTheEngineStandard) {
  write_file(dim(), {"MaxPOINT = abc ! comment", "MaxPARAM  =    123    ! params", "MaxREFLX  =   4567    ! refl",
                     "MaxOVERL  =     89    ! overl"});
  EXPECT_EQ(shown_limits(), (std::array<int, 4>{70000, 4567, 123, 89}));
}

// Each file shows the limits the engine takes from it; OK with the typed
// values writes back only the lines it changes, every other line kept in
// its order, and the engine's reader then takes the values shown.
TEST_F(Tpx_Dimension_Test, FilesShowWhatTheEngineTakesAndKeepEveryOtherLine) {
  // One file taken through the dialog: its lines, the limits shown in the order MaxPOINT,
  // MaxREFLX, MaxPARAM, MaxOVERL, the texts typed, and the lines expected after OK. With nothing
  // typed, the case shows what a plain OK does to the file.
  struct Case {
    const char* what;
    std::vector<std::string> file;
    std::array<int, 4> shown;
    Typed typed;
    std::vector<std::string> written;
  };
  const std::vector<Case> cases = {
      {"a real with an exponent reads whole",
       {"MaxPOINT  = 8.0e4     ! points", "MaxREFLX  = 20000     ! r", "MaxPARAM  =   500     ! a",
        "MaxOVERL  =  2024     ! o"},
       {80000, 20000, 500, 2024},
       {},
       {"MaxPOINT  =  80000    ! points", "MaxREFLX  =  20000    ! r", "MaxPARAM  =    500    ! a",
        "MaxOVERL  =   2024    ! o"}},
      {"MaxREFLX on line 1 is MaxREFLX; MaxPOINT, not given, is written in place of a remark",
       {"MaxREFLX  =  5000     ! r", "! my remark", "MaxPARAM  =   400     ! a", "MaxOVERL  =  3000     ! o",
        "shorten   =  0.5      ! s", "unknown line"},
       {70000, 5000, 400, 3000},
       {{1048, "90000"}, {1049, "6000"}},
       {"MaxREFLX  =   6000    ! r", "MaxPOINT  =  90000    ! Maximum number of data points per pattern",
        "MaxPARAM  =    400    ! a", "MaxOVERL  =   3000    ! o", "! my remark", "shorten   =  0.500    ! s",
        "unknown line"}},
      {"an unchanged standard value is not written",
       {"MaxREFLX  =  5000     ! r", "Remark = kept", "MaxPARAM  =   400     ! a", "MaxOVERL  =  3000     ! o"},
       {70000, 5000, 400, 3000},
       {},
       {"MaxREFLX  =   5000    ! r", "Remark = kept", "MaxPARAM  =    400    ! a", "MaxOVERL  =   3000    ! o"}},
      {"a short file keeps its lines and gains the changed limits",
       {"MaxPARAM  =   600     ! a"},
       {70000, 20000, 600, 2024},
       {{1051, "4000"}},
       {"MaxPARAM  =    600    ! a", "MaxOVERL  =   4000    ! Maximum number of reflections contributing to a point"}},
      {"the unreadable line of a limit takes its new value",
       {"MaxPOINT  = many      ! points", "MaxREFLX = 1/2", "MaxPARAM  =   500     ! a", "MaxOVERL  =  2024     ! o"},
       {70000, 20000, 500, 2024},
       {{1048, "75000"}, {1049, "21000"}},
       {"MaxPOINT  =  75000    ! points", "MaxREFLX  =  21000    ! Maximum number of reflections",
        "MaxPARAM  =    500    ! a", "MaxOVERL  =   2024    ! o"}},
      {"a value wider than seven columns is written whole",
       {"MaxPOINT  = 50000     ! points"},
       {50000, 20000, 500, 2024},
       {{1048, "123456789"}},
       {"MaxPOINT  = 123456789 ! points"}},
  };
  // The cases share one toolbar and one file path. Writing the file anew at the start of the round
  // removes what the previous case saved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dim(), c.file);
    const auto shown = run_dialog(gk::IdOk, c.typed);
    EXPECT_EQ((std::array<int, 4>{std::stoi(shown[0]), std::stoi(shown[1]), std::stoi(shown[2]),
                                  std::stoi(shown[3])}),
              c.shown);
    const auto written = file_lines(dim());
    EXPECT_EQ(written, c.written);
    // Read, save, read: the dialog and the engine's reader take what was saved.
    std::array<int, 4> saved = c.shown;
    // The position of a field number here is the index of its limit. Typing 6000 into 1049, for
    // instance, finds k = 1 and replaces the 5000 of MaxREFLX in the expected values.
    const std::array<int, 4> fields{1048, 1049, 1050, 1051};
    for (const auto& [field, text] : c.typed)
      for (std::size_t k = 0; k < 4; ++k)
        if (fields[k] == field) saved[k] = std::stoi(text);
    // Opens the dialog a second time, so these values come from the saved file and not from what
    // was typed.
    EXPECT_EQ(shown_limits(), saved);
    // The dialog and the engine must agree on the same lines. A limit that has no line yields no
    // value here and takes the engine's standard, as MaxPOINT does in the third case with 70000.
    const auto read = tlvr::string_utilities::read_dimension_limits(written);
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(read.value[k].value_or(tlvr::string_utilities::dimension_standard_limits[k]), saved[k]);
    // Saving a file that was just saved must change nothing. A layout that shifted blanks or moved
    // remarks on each pass would show up here.
    run_dialog(gk::IdOk);
    EXPECT_EQ(file_lines(dim()), written);
  }
}

TEST_F(Tpx_Dimension_Test, CancelLeavesTheFileByteForByte) {
  // The text holds what a rewrite would be likely to alter: trailing blanks, an empty line, lines
  // without a name and value, and uneven spacing.
  const std::string text = "MaxPOINT  = 1   ! a  \nweird\n\nx\nshorten = 0.9 ! s\n";
  // This overload takes the raw text instead of a list of lines, so the exact bytes are under the
  // test's control.
  tool_tests::write_file(dim(), text);
  run_dialog(gk::IdCancel);
  EXPECT_EQ(file_text(dim()), text);
}

TEST_F(Tpx_Dimension_Test, EveryLineOfALongFileIsKept) {
  std::vector<std::string> lines(written_defaults.begin(), written_defaults.end());
  // Counting from 6 makes the number in the text equal to the line number: five default lines and
  // 35 more give 40. The last of them is therefore at index 39.
  for (int i = 6; i <= 40; ++i) lines.push_back("extra line " + std::to_string(i) + "   ");
  write_file(dim(), lines);
  run_dialog(gk::IdOk);
  const auto after = file_lines(dim());
  ASSERT_EQ(after.size(), 40u);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 5), written_defaults);
  // The line was written with three trailing blanks and is compared without them, so the test
  // fixes the text and place of the line but not the blanks at its end.
  EXPECT_EQ(after[39], "extra line 40");
}

TEST_F(Tpx_Dimension_Test, AFourLineFileGainsShortenOnlyWhenItChanges) {
  const std::vector<std::string> four(written_defaults.begin(), written_defaults.begin() + 4);
  write_file(dim(), four);
  // Nothing is typed, so shorten keeps its standard 0.7 and no fifth line may appear.
  run_dialog(gk::IdOk);
  EXPECT_EQ(file_lines(dim()), four);
  run_dialog(gk::IdOk, {{1052, "0.5"}});
  auto expected = four;
  // The typed 0.5 is written with three decimals, and the new line gets the standard remark
  // because the file had none to keep.
  expected.push_back("shorten   =  0.500    ! Control the size of the window corresponding to the wpx2k program");
  EXPECT_EQ(file_lines(dim()), expected);
}

TEST_F(Tpx_Dimension_Test, NarrowFieldsAreRewrittenInTheDefaultLayout) {
  // The first line has no blanks around the equals sign or the remark, the second has no remark,
  // and the last two already have the written layout.
  write_file(dim(), {"MaxPOINT=1!points", "MaxREFLX = 2", "MaxPARAM  =    300    ! p", "MaxOVERL  =   2000    ! o"});
  run_dialog(gk::IdOk);
  const auto after = file_lines(dim());
  ASSERT_EQ(after.size(), 4u);
  // The remark is kept exactly as it stood, without a blank after its mark, while the value moves
  // into its columns. The next line had no remark and gains the standard one.
  EXPECT_EQ(after[0], "MaxPOINT  =      1    !points");
  EXPECT_EQ(after[1], "MaxREFLX  =      2    ! Maximum number of reflections");
  EXPECT_EQ(after[2], "MaxPARAM  =    300    ! p");
}

TEST_F(Tpx_Dimension_Test, AFailedWriteKeepsTheOldFileAndSaysSo) {
  write_file(dim(), {"MaxPOINT  = 1 ! a", "b", "c", "d"});
  const std::string old = file_text(dim());
  // A directory that is not empty occupies the name pradex.dim.new, so it can neither be opened
  // for writing nor be taken away by a simple remove. Unlike missing write permission, this also
  // makes the write fail when the tests run as root.
  fs::create_directories(suite / "pradex.dim.new" / "in-the-way");
  run_dialog(gk::IdOk);
  // The old file must survive whole, so it may not be emptied or replaced before the new text has
  // been written completely.
  EXPECT_EQ(file_text(dim()), old);
  EXPECT_EQ(box_messages("Error Message"),
            std::vector<std::string>{"The dimension file " + dim().string() + " could not be written"});
}

TEST_F(Tpx_Test, SettingsDialogFillsAndReadsBack) {
  write_file(settings_file(), {"r_fourier", "  Editor = /e/ed", "  Tools Defined = /t/one Text= One",
                               "  Tools Defined = /t/two Text= Two", "  Prefix = my-term -x"});
  // The toolbar reads the settings as it opens, so the file has to be in place before this call.
  open_toolbar();
  std::string editor, prefix, first, fourier;
  drv::user_step([&] {
    editor = drv::field_text(108, 1014);
    prefix = drv::field_text(108, 1045);
    first = drv::field_text(108, 1005);
    fourier = std::to_string(gk::WInfoFieldState(1011));
    // An empty path takes the first tool out of the list on OK. The second then moves up: one tool
    // remains, /t/two is at index 0, the first menu item reads Two, and the second item is
    // disabled.
    drv::type_into(108, 1005, "");
    drv::click_check(108, 1030);
    drv::push_button(108, gk::IdOk);
  });
  tpx::Toolbar_Command_Dispatch(tpx::command_settings);
  EXPECT_EQ(editor, "/e/ed");
  EXPECT_EQ(prefix, "my-term -x");
  EXPECT_EQ(first, "/t/one");
  EXPECT_EQ(tpx::settings.external_count, 1);
  EXPECT_EQ(tpx::settings.external[0].path, "/t/two");
  EXPECT_EQ(drv::menu_text(tpx::command_external_1), "Two");
  EXPECT_EQ(drv::menu_state(tpx::command_external_2, gk::ItemEnabled), 0);
  // The check of field 1030 has two effects that must stay together: the flag is set, and the
  // engine name becomes px2k.
  EXPECT_TRUE(tpx::settings.console_engine);
  EXPECT_EQ(tpx::settings.engine, "px2k");
  // This came from the line r_fourier of the file, and no step touched it, so OK must hand it back
  // unchanged.
  EXPECT_TRUE(tpx::settings.run_fourier);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Tpx_Test, SettingsDialogSaveCancelAndBrowse) {
  open_toolbar();
  const fs::path before = fs::current_path();
  // Three steps are queued for a single opening of the dialog. The buttons 1033 and 1054 leave it
  // open, so the next step still finds its fields; Cancel in the third step ends it.
  drv::user_step([&] {
    drv::type_into(108, 1014, "/typed/editor");
    drv::push_button(108, 1033);
  });
  drv::user_step([&] {
    // The answer is prepared before the button is pushed, because the picker opens within that
    // push and takes its reply there.
    drv::answer_file("Select VESTA program", "/opt/v/vesta");
    drv::push_button(108, 1054);
  });
  drv::user_step([&] {
    drv::type_into(108, 1015, "/typed/browser");
    drv::push_button(108, gk::IdCancel);
  });
  tpx::Toolbar_Command_Dispatch(tpx::command_settings);
  EXPECT_EQ(box_messages("Information Message"),
            std::vector<std::string>{" Preferences have been saved in " + settings_file().string() + " setting file"});
  // The save happened in the first step, so the later Cancel does not take the typed editor back
  // out of the file.
  EXPECT_EQ(file_lines(settings_file())[3], "  Editor = /typed/editor");
  EXPECT_EQ(tpx::settings.vesta, "/opt/v/vesta");      // chosen by Browse: stays
  EXPECT_EQ(tpx::settings.browser, "firefox");         // typed, then cancelled
  // Neither the picker nor the save may leave the process in another directory.
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Tpx_Test, ScriptDialogStartsThePathBehindThePrefix) {
  open_toolbar();
  drv::user_step([] {
    drv::type_into(103, 1046, "/home/u/my script.sh");
    drv::push_button(103, gk::IdOk);
  });
  tpx::Toolbar_Command_Dispatch(tpx::command_script);
  ASSERT_EQ(drv::processes().size(), 1u);
  // The prefix is split at its blank into two arguments, while the blank inside the typed path
  // does not split it.
  EXPECT_EQ(drv::processes()[0].argv, (Argv{"my-term", "-x", "/home/u/my script.sh"}));
  EXPECT_EQ(drv::processes()[0].flags, 0);

  std::string shown;
  touch(root / "run.sh");
  // The picker writes its choice into field 1046 and the dialog stays open. The next step reads
  // the field and then cancels.
  drv::user_step([&] {
    drv::answer_file("Select Script/Program", (root / "run.sh").string());
    drv::push_button(103, 1047);
  });
  drv::user_step([&] {
    shown = drv::field_text(103, 1046);
    drv::push_button(103, gk::IdCancel);
  });
  tpx::Toolbar_Command_Dispatch(tpx::command_script);
  EXPECT_EQ(shown, (root / "run.sh").string());
  // The count is still the one from the first part of the test: a picked path followed by Cancel
  // starts nothing.
  EXPECT_EQ(drv::processes().size(), 1u);
  // The script was picked from another folder, and that folder does not become the working
  // directory, unlike a choice made in the file pickers.
  EXPECT_EQ(tpx::state.working_directory, dir.string() + "/");
}

// Each dialog, opened from its command as the user opens it, shows every
// label, field and button whole at the kit's default font.
TEST_F(Tpx_Test, EveryDialogShowsWhole) {
  open_toolbar();
  struct Case {
    std::string name;
    int dialog;
    int command;
    bool modal;  // answered as a prompt of its title, else while the toolbar waits
    std::string title;
  };
  const Case cases[] = {
      {"dimensions", tpx::dialog_dimensions, tpx::command_dimensions, false, ""},
      {"script", tpx::dialog_script, tpx::command_script, false, ""},
      {"settings", tpx::dialog_settings, tpx::command_settings, false, ""},
      {"about", tpx::dialog_about, tpx::command_about, true, "About..."},
  };
  for (const Case& c : cases) {
    // Stays false if the dialog never opens. Without it, an empty list of faults would pass
    // although nothing had been measured.
    bool shown = false;
    std::vector<std::string> faults;
    // Has to run while the dialog is on screen, so both branches below call it from inside the
    // dialog's own handling and not after the dispatch.
    auto measure = [&] {
      shown = drv::dialog_shown(c.dialog);
      faults = drv::layout_faults(c.dialog);
    };
    if (c.modal) {
      // A modal box is answered through a callback, which measures first and then returns the
      // reply that closes it.
      drv::answer(c.title, [&](const drv::Prompt_Info&) {
        measure();
        return drv::Prompt_Reply{gk::IdOk};
      });
    } else {
      // The other dialogs run while the toolbar waits, so a queued step measures them and then
      // pushes Cancel. Without that push the dispatch below would not return.
      drv::user_step([&] {
        measure();
        drv::push_button(c.dialog, gk::IdCancel);
      });
    }
    tpx::Toolbar_Command_Dispatch(c.command);
    std::string listed;
    for (const std::string& f : faults) listed += "\n  " + f;
    EXPECT_TRUE(shown) << c.name;
    EXPECT_TRUE(faults.empty()) << c.name << ":" << listed;
  }
  EXPECT_EQ(drv::failures(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tpx_test

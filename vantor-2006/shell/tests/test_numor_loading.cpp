// Numors into profiles by number range and as picked files, their headers
// listed, and the retrieval program's input line, with numors of our own
// (the numor module's test numors copied under the names of numbers).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "profile_list.h"
#include "main_window.h"
#include "tlvr_numor_data.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::box_messages;
using vantor2006_test::file_text;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

const fs::path numor_fixtures = VANTOR2006_NUMOR_FIXTURES;

// Fixture for the numor commands. A test queues the answers and user steps first and then calls
// the command, which meets them as its dialogs and prompts open; a step queued after the call
// would come too late. Results are read from the profile list, the recorded boxes and the files
// left on disk.
class Numors : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    // Kept apart from the data folders under work, so that a test can ask whether the commands
    // left this one empty.
    temp = root / "temp";
    fs::create_directories(temp);
    setenv("TEMP", temp.c_str(), 1);
    // Set once for the whole test, although a test may raise this box more than once.
    drv::answer_button("Information Message", 1, true);
  }
  void TearDown() override {
    unsetenv("TEMP");
    Vantor2006_Test::TearDown();
  }
  // A KW3 numor of ours under a numor's name.
  fs::path numor(const fs::path& dir, const std::string& name) {
    // The contents are the same whatever the name, so a numor named "001236.Z" is not really
    // compressed. Tests that expect different treatment of two such files therefore rest on the
    // name or the folder alone.
    fs::create_directories(dir);
    fs::copy_file(numor_fixtures / "kw3_102577_layout2.num", dir / name, fs::copy_options::overwrite_existing);
    return dir / name;
  }
  // The retrieval dialog filled as a user does, then OK.
  void retrieval_dialog(const std::string& data_dir, int first, int last, std::vector<int> ticks = {}) {
    // The step runs after this helper has returned, so the lambda takes its arguments by value;
    // references to them would dangle by then.
    drv::user_step([=] {
      drv::type_into(dialog_retrieval, field_ret_data_dir, data_dir);
      drv::type_into(dialog_retrieval, field_ret_first, std::to_string(first));
      drv::type_into(dialog_retrieval, field_ret_last, std::to_string(last));
      for (int field : ticks) drv::click_check(dialog_retrieval, field);
      drv::push_button(dialog_retrieval, gk::IdOk);
    });
  }
  // Profiles of ours in slots 1 and 2.
  void two_profiles() {
    // Count and titles are set directly, without any points: enough to tell afterwards whether a
    // command kept the list or replaced it.
    nperfiles = 2;
    Profile_Pattern(1).title = "mine 1";
    Profile_Pattern(2).title = "mine 2";
  }
  fs::path temp;
};

TEST_F(Numors, NamesPathsAndTheRetrievalLine) {
  // The number is padded with zeros to six digits, and the flag adds the suffix of a compressed
  // numor.
  EXPECT_EQ(Numor_File_Name(1234, false), "001234");
  EXPECT_EQ(Numor_File_Name(1234, true), "001234.Z");
  struct Place {
    std::string path, instrument;
  };
  // The instrument is the folder after "data", "data-1" or a cycle number, in the case it is
  // written in and cut to four characters, so "Brisket" gives "Bris". A path without such a folder
  // gives a blank, and so does "data/KW3/1", where no slash stands before "data".
  for (const Place& p : {Place{"/nrxdata/data/KW3/001234", "KW3"}, Place{"/cycle/103/KU9/", "KU9"},
                         Place{"/x/data-1/kx7/1", "kx7"}, Place{"/x/data/Brisket/1", "Bris"},
                         Place{"/home/me/numors/001234", ""}, Place{"/x/000/KW3/1", ""}, Place{"data/KW3/1", ""}})
    EXPECT_EQ(Instrument_From_Path(p.path), p.instrument) << p.path;

  Retrieval_Options o;
  o.instrument = "KW3";
  o.data_dir = "/d";
  o.first = 123456;
  o.last = 123460;
  o.monitor = 10000.0f;
  EXPECT_EQ(Retrieval_Line(o), "-ins KW3 -dir \"/d\" -num 123456  123460 -nor 10000.00 -fmt 1");
  // With 10000 the line carries "-nor 10000.00"; with 99 the whole -nor part is gone. The same
  // options object is used to the end, so later lines keep every part set earlier.
  o.monitor = 99.0f;
  o.inst5_format = true;
  o.code_file = true;
  o.code = "run a";
  o.temperature_label = true;
  o.add_mode = 2;
  o.block = 12;
  EXPECT_EQ(Retrieval_Line(o), "-ins KW3 -dir \"/d\" -num 123456  123460 -fmt 2 -cod \"run a\" -lab T -add N 12");
  // The block of 12 is still set but belongs to mode 2, which writes "-add N 12"; mode 3 writes a
  // bare "-add", and mode 4 writes the temperature step with three decimals.
  o.add_mode = 3;
  EXPECT_EQ(Retrieval_Line(o), "-ins KW3 -dir \"/d\" -num 123456  123460 -fmt 2 -cod \"run a\" -lab T -add");
  o.add_mode = 4;
  o.delta_t = 0.5f;
  EXPECT_EQ(Retrieval_Line(o), "-ins KW3 -dir \"/d\" -num 123456  123460 -fmt 2 -cod \"run a\" -lab T -add T 0.500");

  // Only names that are plain numbers count in a directory scan.
  const fs::path dir = work / "scan";
  numor(dir, "001234");
  numor(dir, "001236.Z");
  write_lines(dir / "notes", {"x"});
  // The limits start crossed, so the first number found replaces both. Were "001236.Z" counted,
  // the largest would be 1236 instead of 1234.
  int smallest = 999999, largest = 0;
  Numor_Range_Of_Directory(dir.string(), smallest, largest);
  EXPECT_EQ(smallest, 1234);
  EXPECT_EQ(largest, 1234);
}

TEST_F(Numors, ARangeOfNumorsBecomesOneProfileEach) {
  const fs::path data = work / "data";
  numor(data, "001234");
  numor(data, "001235");
  // Two profiles stand before the command and two after it, so the count alone would not show a
  // replacement; the kinds, file names and titles below do.
  two_profiles();
  retrieval_dialog(data.string(), 1234, 1235);
  Open_Instrm_Numors();
  EXPECT_TRUE(box_messages("Error Message").empty());
  ASSERT_EQ(nperfiles, 2);
  for (int slot = 1; slot <= 2; ++slot) {
    const auto& profile = Profile_Record(slot);
    const auto& pattern = Profile_Pattern(slot);
    EXPECT_EQ(profile.kind, "DATA");
    EXPECT_EQ(profile.data_format, "KW3");
    EXPECT_EQ(profile.file_dir, "");
    // Numors read by range carry their full path in file_name and leave file_dir blank, while
    // picked ones are listed by their bare name.
    EXPECT_EQ(profile.file_name, (data / (slot == 1 ? "001234" : "001235")).string());
    EXPECT_GT(pattern.npoints, 100);
    EXPECT_LT(pattern.x_min, pattern.x_max);
    EXPECT_NE(pattern.title.find("Instr: KW3"), std::string::npos) << pattern.title;
  }
  EXPECT_TRUE(Uniform_Profiles);
  // The last numor read stands first among the recent files.
  EXPECT_EQ(recent_file(1), (data / "001235").string());
  // The first numor set the present x-space, the second was taken into it.
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
}

TEST_F(Numors, AMissingNumorShowsTheModulesMessageAndKeepsWhatWasRead) {
  const fs::path data = work / "data";
  numor(data, "001234");
  // 1235 and 1236 are both absent, yet one box is expected: reading stops at the first numor that
  // fails, and 1234 stays loaded.
  retrieval_dialog(data.string(), 1234, 1236);
  Open_Instrm_Numors();
  ASSERT_EQ(box_messages("Error Message").size(), 1u);
  // A result of 0 from rfind with start 0 means that the message begins with this text; what
  // follows it is left open.
  EXPECT_EQ(box_messages("Error Message")[0].rfind(" Problems trying to read the Numor for KW3 Instrument", 0), 0u)
      << box_messages("Error Message")[0];
  EXPECT_EQ(nperfiles, 1);
  // The loader's end was skipped.
  EXPECT_FALSE(Uniform_Profiles);
}

TEST_F(Numors, ACompressedNumorIsExtractedByTheConfiguredProgram) {
  // The program of the test "extracts" by renaming: name.Z becomes name.
  const fs::path stub = root / "unpack.sh";
  // The shell's "${1%.Z}" drops the suffix, so "001234.Z" is moved to "001234".
  write_lines(stub, {"#!/bin/sh", "mv \"$1\" \"${1%.Z}\""});
  fs::permissions(stub, fs::perms::owner_all);
  Startup_Config.compress_prog = stub.string();
  // The stub has to run for real, because the loader goes on to read the file that it renames.
  drv::run_processes(true);
  const fs::path data = work / "data";
  numor(data, "001234.Z");
  retrieval_dialog(data.string(), 1234, 1234, {field_ret_compressed});
  Open_Instrm_Numors();
  // The index after << is evaluated only when the check fails, that is, when there is a message to
  // show.
  EXPECT_TRUE(box_messages("Error Message").empty()) << box_messages("Error Message")[0];
  ASSERT_EQ(nperfiles, 1);
  ASSERT_FALSE(drv::processes().empty());
  // The program gets the bare name, not a path, so it depends on being started in the folder that
  // holds the copy.
  EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{stub.string(), "001234.Z"}));
  EXPECT_EQ(drv::processes().back().flags, gk::ProcBlocked);
  // The profile keeps the path of the extracted copy, although that file is deleted by the end of
  // the command.
  EXPECT_EQ(Profile_Record(1).file_name, (temp / "001234").string());
  // The copies in the temporary directory are gone, the numor stays.
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(fs::exists(data / "001234.Z"));
}

TEST_F(Numors, SaveOnlyTheRetrievalInputLoadsNothing) {
  two_profiles();
  const fs::path save = work / "out";
  fs::create_directories(save);
  drv::answer_file("Select Directory to store dat files and Odrin input file", save.string());
  drv::user_step([] {
    drv::type_into(dialog_retrieval, field_ret_data_dir, "/d");
    drv::type_into(dialog_retrieval, field_ret_first, "123456");
    drv::type_into(dialog_retrieval, field_ret_last, "123460");
    // With the file name emptied, the line goes to "odrin.inp" in the directory chosen by the
    // browse button.
    drv::type_into(dialog_retrieval, field_ret_file_name, "");
    drv::click_check(dialog_retrieval, field_ret_only_file);
    drv::push_button(dialog_retrieval, field_ret_browse_save);
  });
  // OK waits for a step of its own, so that the directory prompt opened by the browse button is
  // answered first.
  drv::user_step([] { drv::push_button(dialog_retrieval, gk::IdOk); });
  Open_Instrm_Numors();
  EXPECT_EQ(file_text(save / "odrin.inp"), "-ins KW3 -dir \"/d\" -num 123456  123460 -nor 10000.00 -fmt 1\n");
  EXPECT_EQ(nperfiles, 2);
  EXPECT_EQ(Profile_Pattern(1).title, "mine 1");
  const auto info = box_messages("Information Message");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0], "Input File for Odrin: " + (save / "odrin.inp").string() + " has been created \n" +
                         "The directory to store data files is: \n" + save.string() + "\n" +
                         "The written command line is: \n" +
                         "-ins KW3 -dir \"/d\" -num 123456  123460 -nor 10000.00 -fmt 1");

  // A last numor below the first: the message, nothing written.
  drv::user_step([] {
    drv::type_into(dialog_retrieval, field_ret_first, "20");
    drv::type_into(dialog_retrieval, field_ret_last, "10");
    drv::click_check(dialog_retrieval, field_ret_save_file);
    drv::push_button(dialog_retrieval, gk::IdOk);
  });
  std::string instrument, dir;
  int first = 0, last = 0;
  // Both start as true, so that finding them false shows that the call has set them.
  bool compressed = true, only = true;
  Write_Retrieval_Input(instrument, dir, first, last, compressed, only);
  EXPECT_EQ(box_messages("Information Message").back(), "No Numors for allocating are present!!!");
  EXPECT_FALSE(compressed);
  EXPECT_FALSE(only);
  EXPECT_FALSE(fs::exists(work / "odrin.inp"));

  // Browse over a directory sets both numor fields; Cancel gives a blank instrument.
  const fs::path data = work / "scan";
  numor(data, "001234");
  numor(data, "001236.Z");
  drv::answer_file("Select Data Directory", data.string());
  int shown_first = 0, shown_last = 0;
  drv::user_step([] { drv::push_button(dialog_retrieval, field_ret_browse_data); });
  // The fields are read one step after the browse button, when the scan has filled them. Capturing
  // by reference works here because the step runs inside the call below, while both variables
  // still exist.
  drv::user_step([&] {
    shown_first = std::stoi(drv::field_text(dialog_retrieval, field_ret_first));
    shown_last = std::stoi(drv::field_text(dialog_retrieval, field_ret_last));
    drv::push_button(dialog_retrieval, gk::IdCancel);
  });
  Write_Retrieval_Input(instrument, dir, first, last, compressed, only);
  EXPECT_EQ(shown_first, 1234);
  // Last equals first, since "001236.Z" is passed over by the scan.
  EXPECT_EQ(shown_last, 1234);
  EXPECT_EQ(instrument, "");
}

TEST_F(Numors, PickedNumorsTakeTheInstrumentFromTheirFolderOrTheDialog) {
  const fs::path kw3 = work / "nrx" / "data" / "KW3";
  numor(kw3, "001234");
  numor(kw3, "001235");
  two_profiles();
  drv::answer_files("Select Numors to open", kw3.string(), {"001234", "001235"});
  Open_Numors();
  EXPECT_TRUE(box_messages("Error Message").empty());
  ASSERT_EQ(nperfiles, 2);
  EXPECT_EQ(Profile_Record(1).file_name, "001234");
  EXPECT_EQ(Profile_Record(2).file_name, "001235");
  EXPECT_EQ(Profile_Record(2).data_format, "KW3");
  EXPECT_FALSE(drv::dialog_shown(dialog_numor_select));

  // A folder that names no instrument: the dialog; "Brisk" of the first
  // group gives "Bris", which the numor module cannot read.
  const fs::path plain = work / "plain";
  numor(plain, "001234");
  drv::answer_file("Select Numors to open", (plain / "001234").string());
  std::vector<std::string> types;
  drv::user_step([] {
    drv::choose_entry(dialog_numor_select, field_sel_group, 3);  // time of flight
  });
  // Each choice changes what the other fields offer, so reading the result of group 3 and choosing
  // from group 1 wait for later steps.
  drv::user_step([&] {
    types = {drv::field_text(dialog_numor_select, field_sel_type), drv::field_text(dialog_numor_select, field_sel_name)};
    drv::choose_entry(dialog_numor_select, field_sel_group, 1);
  });
  drv::user_step([] { drv::choose_entry(dialog_numor_select, field_sel_name, 6); });
  drv::user_step([] { drv::push_button(dialog_numor_select, gk::IdOk); });
  Open_Numors();
  // Steps that went wrong in the driver are reported with their own text, which explains the
  // failed checks that would follow.
  for (const auto& f : drv::failures()) ADD_FAILURE() << f;
  EXPECT_EQ(types, (std::vector<std::string>{"Time of Flight Spectrometers", "MZ1"}));
  ASSERT_EQ(box_messages("Error Message").size(), 1u);
  EXPECT_NE(box_messages("Error Message")[0].find("Bris"), std::string::npos) << box_messages("Error Message")[0];
  // An unreadable numor leaves the list empty, the earlier profiles being gone, whereas Cancel
  // below keeps them; hence the list is filled again first.
  EXPECT_EQ(nperfiles, 0);

  // Cancel in the dialog ends the command with the list as it was.
  two_profiles();
  drv::answer_file("Select Numors to open", (plain / "001234").string());
  drv::user_step([] { drv::push_button(dialog_numor_select, gk::IdCancel); });
  Open_Numors();
  EXPECT_EQ(nperfiles, 2);
}

TEST_F(Numors, TheHeadersAreListedAndTheProfilesLeftAsTheyWere) {
  const fs::path kw3 = work / "cycle" / "241" / "KW3";
  numor(kw3, "001234");
  two_profiles();
  Win_Root.numor_dir = work.string() + "/";
  drv::answer_file("Select Numors to open", (kw3 / "001234").string());
  View_Numor_Header();
  EXPECT_TRUE(box_messages("Error Message").empty());
  EXPECT_EQ(nperfiles, 2);
  EXPECT_EQ(Profile_Pattern(1).title, "mine 1");
  // Kept in a local because closing the window sets Win_Root.header_window to -1, and the check
  // after it needs the old number.
  const int window = Win_Root.header_window;
  ASSERT_GT(window, 0);
  EXPECT_EQ(drv::window_title(window), "Internal Viewer Window");
  EXPECT_TRUE(drv::editor_read_only(window));
  EXPECT_NE(drv::editor_text(window).find("Header Information about the NUMOR"), std::string::npos);
  EXPECT_TRUE(fs::exists(work / "headerinfo.tmp"));
  Close_Header_Window();
  EXPECT_FALSE(drv::window_open(window));
  EXPECT_FALSE(fs::exists(work / "headerinfo.tmp"));

  // An instrument the viewer cannot read: the box, and the listing of what
  // was read before.
  const fs::path other = work / "data" / "MZ1";
  // The contents are those of a readable KW3 numor, so the refusal comes from the folder name MZ1.
  numor(other, "000001");
  drv::answer_file("Select Numors to open", (other / "000001").string());
  View_Numor_Header();
  EXPECT_EQ(box_messages("Information Message").back(), "Impossible to read Numor of Instrument MZ1");
  Close_Header_Window();
}

// The main window's commands: the listing in the folder current at the
// first numor command, the profiles untouched, and closing its window
// deletes it.
TEST_F(Numors, TheMainWindowListsHeadersInTheFolderOfItsFirstNumorCommand) {
  const fs::path kw3 = work / "data" / "KW3";
  numor(kw3, "001234");
  two_profiles();
  drv::answer_file("Select Numors to open", (kw3 / "001234").string());
  Root_Command(40210);
  ASSERT_GT(Win_Root.header_window, 0);
  EXPECT_EQ(Win_Root.header_listing, (work / "headerinfo.tmp").string());
  EXPECT_EQ(nperfiles, 2);
  // This command asks for numors too; cancelling its prompt must leave the two profiles in place.
  drv::answer("Select Numors to open", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  Root_Command(40212);
  EXPECT_EQ(nperfiles, 2);
  Close_Header_Window();
  EXPECT_FALSE(fs::exists(work / "headerinfo.tmp"));
  EXPECT_EQ(Win_Root.header_window, -1);
}

}  // namespace

// Run files by purpose: names, units, the alternative names tried in turn,
// and the message left when none opens.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

// Control code x; pattern 1 has the data code d.
void set_codes(bool suffix_on, const std::string& extension = "") {
  Control_Code = "x";
  at1(Data_Codes, 1) = "d";
  at1(Data_Codes, 2) = "d";
  at1(Data_Codes, 12) = "d";
  at1(Data_Extensions, 1) = extension;
  Pattern_Suffix_On = suffix_on;
}

TEST(RunFiles, NamesUnitsAndMessagesByPurpose) {
  struct Case {
    std::string name;
    int purpose, n, p;
    bool suffix_on;
    std::vector<std::string> existing;  // files present before the call
    std::string extension;              // Data_Extensions(1) before the call
    std::string opened;                 // the file open afterwards; empty: the call fails
    int unit;
    std::string message;                // Error_Message of a failure
  };
  const std::string data_message =
      " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=d Unit: 4";
  const std::vector<Case> cases = {
      {"control file", 1, 0, 0, false, {"x.pcr"}, "", "x.pcr", 1, ""},
      {"missing control file", 1, 0, 0, false, {}, "", "", 1, " => Error opening file: x.pcr Unit: 1"},
      {"updated control file read", -1, 0, 0, false, {"x.new"}, "", "x.new", 1, ""},
      {"updated control file written", 16, 0, 0, false, {}, "", "x.new", 19, ""},
      {"phase contributions", 19, 2, 3, true, {}, "", "x3_2.sub", 23, ""},
      {"phase contributions, one pattern", 19, 1, 3, false, {}, "", "x3.sub", 23, ""},
      {"phase contributions, pattern 12", 19, 12, 3, true, {}, "", "x3_12.sub", 23, ""},
      {"phase 17", 19, 1, 17, false, {}, "", "", 23, " => Illegal phase number 17 for nopf:19 (phases 1 to 16)"},
      {"phase 0", 6, 1, 0, false, {"x0.hkl"}, "", "", 15, " => Illegal phase number 0 for nopf:6 (phases 1 to 16)"},
      {"profile, option -17", 11, 1, -17, false, {}, "", "", 17,
       " => Illegal phase number 17 for nopf:11 (phases 1 to 16)"},
      {"rpa appended", 4, 0, 0, false, {"x.rpa"}, "", "x.rpa", 2, ""},
      {"rpa created", 4, 0, 0, false, {}, "", "x.rpa", 2, ""},
      {"microstructure", 24, 2, 3, true, {}, "", "x3_2.mic", 29, ""},
      {"extracted intensities", 22, 2, 3, true, {}, "", "x3_2_cltr.int", 26, ""},
      {"extracted intensities of pattern 1", 22, 1, 3, true, {}, "", "x3_cltr.int", 26, ""},
      {"correction file of the run", 21, 0, 0, true, {"x_.cor", "cor_.cor"}, "", "x_.cor", 25, ""},
      {"correction file, second name", 21, 0, 0, true, {"cor_.cor"}, "", "cor_.cor", 25, ""},
      {"correction file missing", 21, 0, 0, true, {}, "", "", 25, " => Error opening file: cor_.cor Unit:25"},
      {"data file by the known extensions", 5, 1, 0, false, {"d.csv", "d.jcp"}, "", "d.csv", 4, ""},
      {"data file under its extension", 5, 1, 0, false, {"d.xys", "d.dat"}, ".xys", "d.xys", 4, ""},
      {"data file: .dat only for a blank extension", 5, 1, 0, false, {"d.dat"}, ".xys", "", 4, data_message},
      {"profile, option -3", 11, 2, -3, true, {}, "", "x_23.prf", 17, ""},
      {"profile, option 0", 11, 2, 0, true, {}, "", "x_2.prf", 17, ""},
      {"profile, option 1", 11, 2, 1, true, {}, "", "x_2.prf", 17, ""},
      {"profile, option -1", 11, 2, -1, true, {}, "", "x_2.prf", 17, ""},
      {"profile, option -4", 11, 2, -4, true, {}, "", "x_24.prf", 17, ""},
      {"SHELX file", 17, 0, 0, true, {}, "", "x.ins", 21, ""},
      {"Fourier input", 17, 2, 0, true, {}, "", "x_2.inp", 21, ""},
      {"numerical profile", 20, 0, 0, false, {"global.shp"}, "", "global.shp", 24, ""},
      {"numerical profile missing", 20, 0, 0, false, {}, "", "", 24, " => Error opening file: global.shp Unit:24"},
      {"background of the data", 12, 1, 0, false, {"d.bac"}, "", "d.bac", 12, ""},
      {"background of the run first", 12, 1, 0, false, {"x.bac", "d.bac"}, "", "x.bac", 12, ""},
      {"background of the run unreadable", 12, 1, 0, false, {"x.bac/", "d.bac"}, "", "d.bac", 12, ""},
      {"background missing", 12, 1, 0, false, {}, "", "", 12, " => Error opening a BAC-file: x.bac   - or - d.bac"},
      {"background written", -12, 1, 0, false, {}, "", "x.bac", 12, ""},
      {"reflection list missing", 6, 2, 1, true, {}, "", "", 15,
       " => Error opening a (hkl)-file: x1.hkl,hkl1.hkl,d_2.int Unit:15"},
      {"listing that cannot be written", 2, 0, 0, false, {"x.out/"}, "", "", 7, " => Error opening file: x.out Unit: 7"},
      {"purpose 0", 0, 0, 0, false, {}, "", "", 0, " => Illegal option nopf:0"},
      {"purpose 23", 23, 0, 0, false, {}, "", "", 0, " => Illegal option nopf:23"},
      {"purpose 27", 27, 0, 0, false, {}, "", "", 0, " => Illegal option nopf:27"},
      {"purpose -2", -2, 0, 0, false, {}, "", "", 0, " => Illegal option nopf:-2"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    set_codes(c.suffix_on, c.extension);
    for (const std::string& file : c.existing) {
      if (file.ends_with('/'))  // a directory: exists, cannot be opened as a file
        std::filesystem::create_directory(file);
      else
        write_file(file);
    }
    Open_Run_File(c.purpose, c.n, c.p);
    if (c.opened.empty()) {
      EXPECT_TRUE(Error_Flag) << c.name;
      EXPECT_EQ(Error_Message, c.message) << c.name;
      if (c.unit > 0) {
        EXPECT_FALSE(fio::is_unit_open(c.unit)) << c.name;
      }
    } else {
      EXPECT_FALSE(Error_Flag) << c.name << ": " << Error_Message;
      EXPECT_EQ(fio::file_of_unit(c.unit), c.opened) << c.name;
      EXPECT_TRUE(std::filesystem::exists(c.opened)) << c.name;
    }
  }
}

TEST(RunFiles, DataFileExtensionIsTheOneOpened) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  write_file("d.csv");
  Open_Run_File(5, 1, 0);
  EXPECT_EQ(at1(Data_Extensions, 1), ".csv");

  // When no file opens, the extension the job was given stays: the next
  // run of the job, once the file is there, looks for it from the start
  // (not under the last extension tried).
  for (const std::string given : {".xys", ""}) {
    SCOPED_TRACE("given '" + given + "'");
    std::filesystem::remove("d.csv");
    std::filesystem::remove("d.dat");
    std::filesystem::remove("d.xys");
    at1(Data_Extensions, 1) = given;
    Error_Flag = false;
    Open_Run_File(5, 1, 0);
    EXPECT_TRUE(Error_Flag);
    EXPECT_EQ(at1(Data_Extensions, 1), given);
    const std::string put = given.empty() ? ".dat" : given;
    write_file("d" + put);
    Error_Flag = false;
    Open_Run_File(5, 1, 0);
    EXPECT_FALSE(Error_Flag) << Error_Message;
    EXPECT_EQ(at1(Data_Extensions, 1), put);
    fio::close_unit(4);
  }
}

TEST(RunFiles, DataFileMessageWithoutADataCode) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Control_Code = "x";
  Open_Run_File(5, 1, 0);
  EXPECT_EQ(Error_Message, " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=  Unit: 4");
}

// The background a run writes is the run's own <code><_n>.bac: when it
// cannot be opened the open fails under that name, and nothing is written
// under the data file's name in its place.
TEST(RunFiles, BackgroundFilesThatCannotBeWritten) {
  for (const bool suffix_on : {false, true}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    set_codes(suffix_on);
    const std::string own = suffix_on ? "x_1.bac" : "x.bac";
    std::filesystem::create_directory(own);
    Open_Run_File(-12, 1, 0);
    EXPECT_TRUE(Error_Flag) << own;
    EXPECT_EQ(Error_Message, " => Error opening a BAC-file: " + own);
    EXPECT_FALSE(fio::is_unit_open(12)) << own;
    EXPECT_FALSE(std::filesystem::exists("d.bac")) << own;
  }
}

TEST(RunFiles, LongNamesAreNotCutInTheMessages) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Control_Code = std::string(150, 'c');
  at1(Data_Codes, 1) = std::string(150, 'd');
  Open_Run_File(12, 1, 0);
  EXPECT_EQ(Error_Message, " => Error opening a BAC-file: " + Control_Code + ".bac   - or - " + at1(Data_Codes, 1) +
                               ".bac");
}

TEST(RunFiles, ResolutionFileIsNamedByTheControlFile) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  at1(Resolution_File_Names, 2) = "inst.irf";
  Open_Run_File(13, 2, 0);
  EXPECT_TRUE(Error_Flag);
  EXPECT_EQ(Error_Message, "Error opening Instrumental Resolution File: inst.irf");
  Error_Flag = false;
  write_file("inst.irf");
  Open_Run_File(13, 2, 0);
  EXPECT_FALSE(Error_Flag);
  EXPECT_EQ(fio::file_of_unit(13), "inst.irf");
}

TEST(RunFiles, AnAlternativeReflectionListRenamesTheWrittenOne) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  write_file("hkl1.hkl");
  Open_Run_File(6, 1, 1);
  ASSERT_FALSE(Error_Flag) << Error_Message;
  EXPECT_EQ(fio::file_of_unit(15), "hkl1.hkl");
  fio::close_unit(15);  // the reader is done with the list before it is written
  Open_Run_File(10, 1, 1);
  EXPECT_EQ(fio::file_of_unit(16), "hkl_out1.hkl");

  // Found under its first name again: the written list is named by the code.
  write_file("x1.hkl");
  Open_Run_File(6, 1, 1);
  EXPECT_EQ(fio::file_of_unit(15), "x1.hkl");
  fio::close_unit(15);
  Open_Run_File(10, 1, 1);
  EXPECT_EQ(fio::file_of_unit(16), "x1.hkl");
}

TEST(RunFiles, ReflectionsInTheDataFile) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false, ".int");
  at1(Reflections_In_Data_File, 1) = true;
  write_file("d.int");
  write_file("x1.hkl");
  Open_Run_File(6, 1, 1);
  EXPECT_EQ(fio::file_of_unit(15), "d.int");
}

TEST(RunFiles, SavedFileIsAppendedAcrossOpenings) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  for (const char* line : {" first run", " second run"}) {
    Open_Run_File(9, 0, 0);
    ASSERT_FALSE(Error_Flag) << Error_Message;
    fio::write_record(11, line);
    fio::close_unit(11);
  }
  EXPECT_EQ(file_lines("x.sav"), (std::vector<std::string>{" first run", " second run"}));
}

TEST(RunFiles, AUnitStillConnectedIsClosedFirst) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  Open_Run_File(3, 0, 0);
  fio::write_record(3, " symmetry of x");
  Control_Code = "y";
  Open_Run_File(3, 0, 0);
  EXPECT_FALSE(Error_Flag) << Error_Message;
  EXPECT_EQ(fio::file_of_unit(3), "y.sym");
  EXPECT_EQ(file_lines("x.sym"), std::vector<std::string>{" symmetry of x"});
}

TEST(RunFiles, SuffixSwitchChangesNoFileAndNoError) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  Open_Run_File(1000, 0, 0);
  EXPECT_TRUE(Pattern_Suffix_On);
  EXPECT_FALSE(Error_Flag);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  Open_Run_File(11, 2, 0);
  EXPECT_EQ(fio::file_of_unit(17), "x_2.prf");
}

// The outputs that no unit holds: written whole, a folder in the way (the
// file said on the screen and kept among the outputs not opened) or the full
// device behind the name (kept among the runtime's failed writes). Either
// failure makes the run's failed-write report fail the run.
TEST(RunFiles, OutputsWrittenWholeOrNamedAsFailed) {
  struct Case {
    const char* what;
    bool folder, full;
    bool written, not_opened, failed_write;
  };
  const Case cases[] = {{"written", false, false, true, false, false},
                        {"a folder of its name", true, false, false, true, false},
                        {"the full device behind it", false, true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.full && !std::filesystem::exists("/dev/full")) continue;
    Engine_Test_State state;
    Scratch_Directory dir;
    if (c.folder) std::filesystem::create_directories("x.vesta/inside");
    if (c.full) std::filesystem::create_symlink("/dev/full", "x.vesta");
    EXPECT_EQ(Write_Output_Lines("x.vesta", {"#VESTA_FORMAT_VERSION 3", "TITLE"}), c.written);
    if (c.written) {
      EXPECT_EQ(file_lines("x.vesta"), (std::vector<std::string>{"#VESTA_FORMAT_VERSION 3", "TITLE"}));
    }
    EXPECT_EQ(Outputs_Not_Opened, c.not_opened ? std::vector<std::string>{"x.vesta"} : std::vector<std::string>{});
    EXPECT_EQ(has_line(Recorded_Messages.screen, " => Error opening file: x.vesta"), c.not_opened);
    EXPECT_EQ(fio::failed_writes_so_far(), c.failed_write ? std::vector<std::string>{"x.vesta"} : std::vector<std::string>{});
    Run_Failed = false;
    EXPECT_EQ(Report_Failed_Writes(), !c.written);
    EXPECT_EQ(Run_Failed, !c.written);
    EXPECT_TRUE(Outputs_Not_Opened.empty());
  }
}

// An output kept once however often it fails, and a library writer's
// message naming a file that did not open; another message names none.
TEST(RunFiles, OutputsNotOpenedAreKeptOnceByName) {
  Engine_Test_State state;
  Note_Output_Not_Opened("x1.pxt");
  Report_Output_Not_Opened("x1.pxt ");
  Note_Output_Not_Opened_In("Error opening the file: x_dens_1.vts");
  Note_Output_Not_Opened_In("Error writing the file: x_dens_1.ggrid");
  Note_Output_Not_Opened_In("the grid has no points");
  EXPECT_EQ(Outputs_Not_Opened, (std::vector<std::string>{"x1.pxt", "x_dens_1.vts"}));
  // A file tried again in every cycle is said the first time only.
  for (int cycle = 1; cycle <= 3; ++cycle) Report_Output_Not_Opened("simann.pxt");
  EXPECT_EQ(std::count(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                       " => Error opening file: simann.pxt"),
            1);
  EXPECT_EQ(Outputs_Not_Opened.back(), "simann.pxt");
}

// A writer whose Open_Run_File failed keeps the file it tried and stops with
// the pending error; with the error clear it does nothing.
TEST(RunFiles, AnOutputThatDoesNotOpenStopsNamingItsFile) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_codes(false);
  Stop_On_Output_Open_Error();
  EXPECT_TRUE(Outputs_Not_Opened.empty());
  std::filesystem::create_directories("x.fou/inside");
  Open_Run_File(7, 1, 0);
  EXPECT_THROW(Stop_On_Output_Open_Error(), Program_Stop);
  EXPECT_EQ(Outputs_Not_Opened, std::vector<std::string>{"x.fou"});
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " => Error opening file: x.fou Unit: 9");
}

}  // namespace

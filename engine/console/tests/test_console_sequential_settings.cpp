// The settings of a sequential series from its command text and from the
// questions, the refusals of malformed texts and answers, and the numbering
// of the data files.
#include <unistd.h>  // getpid

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;

// The run state the settings touch, as at program start.
void reset_series_state() {
  // The settings code writes its results into these engine globals as well as into the series
  // record, so a count or temperature file read in one case would still be there in the next. The
  // tests call this before each case and once more at their end, which also leaves nothing behind
  // for later tests in the same process.
  Control_Code.clear();
  Numfile = 0;
  Save_Calc_Files = false;
  Use_Temperature_File = false;
  Temperature_File_Name.clear();
  Message_Unit = screen_unit;
}

// Everything the settings decide, in one record to compare.
struct Settings {
  // The order of the members matters: the case tables below fill this record by position, so a
  // member added or moved here shifts every brace list.
  std::string control, series, extension;
  int first = 0, last = 0;
  std::string keep;  // the kept files and calculated patterns: "PHMDC", "-" for off
  bool closing_prompt = true;
  int count = 0;
  std::string temperatures;  // the file, "-" when none is used
  // The defaulted comparison covers each member, including one added later, so a new setting
  // cannot be left out of the checks by accident.
  bool operator==(const Settings&) const = default;
};

// GoogleTest finds this operator through the argument's type and uses it to print both records
// when a comparison fails; without it the failure would show only raw bytes.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  return out << s.control << "|" << s.series << "|" << s.extension << "|" << s.first << "|" << s.last << "|"
             << s.keep << "|" << s.closing_prompt << "|" << s.count << "|" << s.temperatures;
}

// Half of the record comes from the series and half from the engine's globals, so it must be taken
// after the call under test and before the next reset.
Settings settings_of(const Sequential_Series_Type& series) {
  // One place for each kind of output, in the order of the option letters: the options "yynny" set
  // places 0, 1 and 4 and give "PH--C".
  std::string keep = "-----";
  if (series.Keep_Prf_Files) keep[0] = 'P';
  if (series.Keep_Hkl_Files) keep[1] = 'H';
  if (series.Keep_Mic_Files) keep[2] = 'M';
  if (series.Keep_Dis_Files) keep[3] = 'D';
  if (Save_Calc_Files) keep[4] = 'C';
  // The flag decides, not the name: a temperature file name left in the global with the flag off
  // still compares as "-".
  return {Control_Code,     series.Series_Code, series.Extension,
          series.First,     series.Last,        keep,
          series.Closing_Prompt_Flag, Numfile,  Use_Temperature_File ? Temperature_File_Name : "-"};
}

TEST(EngineConsoleSequentialSettings, CommandTexts) {
  struct Case {
    std::string text;
    Settings settings;
  };
  // The extension starts at the first dot after the last slash and is cut to six characters with
  // its dot: "../d.v2/yy.abc.dat" keeps the folder's dot in the code and gives ".abc.d". Blanks
  // between option letters and their case make no difference. A sixth letter n turns the closing
  // prompt off, and a count that cannot be read, such as "x7", leaves 0 without an error.
  const std::vector<Case> cases = {
      {"xx yy 1 10", {"xx", "yy", ".dat", 1, 10, "-----", true, 0, "-"}},
      {"xx yy 10 1", {"xx", "yy", ".dat", 10, 1, "-----", true, 0, "-"}},
      {"xx yy.xy 1 3", {"xx", "yy", ".xy", 1, 3, "-----", true, 0, "-"}},
      {"xx yy.abc.dat 1 3", {"xx", "yy", ".abc.d", 1, 3, "-----", true, 0, "-"}},
      {"xx ../d.v2/yy 1 3", {"xx", "../d.v2/yy", ".dat", 1, 3, "-----", true, 0, "-"}},
      {"xx ../d.v2/yy.abc.dat 1 3", {"xx", "../d.v2/yy", ".abc.d", 1, 3, "-----", true, 0, "-"}},
      {"xx.pcr yy 1 2", {"xx.pcr", "yy", ".dat", 1, 2, "-----", true, 0, "-"}},
      {"xx yy 1,3", {"xx", "yy", ".dat", 1, 3, "-----", true, 0, "-"}},
      {"  xx   yy   -4   3  ", {"xx", "yy", ".dat", -4, 3, "-----", true, 0, "-"}},
      {"xx yy 1 5 yynny", {"xx", "yy", ".dat", 1, 5, "PH--C", true, 0, "-"}},
      {"xx yy 1 5 y y n n y", {"xx", "yy", ".dat", 1, 5, "PH--C", true, 0, "-"}},
      {"xx yy 1 5 YyNnY", {"xx", "yy", ".dat", 1, 5, "PH--C", true, 0, "-"}},
      {"xx yy 1 5 nnyy", {"xx", "yy", ".dat", 1, 5, "--MD-", true, 0, "-"}},
      {"xx yy 1 3 yynnyn 100", {"xx", "yy", ".dat", 1, 3, "PH--C", false, 100, "-"}},
      {"xx yy 1 5 nnnnnN 100", {"xx", "yy", ".dat", 1, 5, "-----", false, 100, "-"}},
      {"xx yy 1 5 nnnnny 7", {"xx", "yy", ".dat", 1, 5, "-----", true, 7, "-"}},
      {"xx yy 1 5 nnnnnn x7", {"xx", "yy", ".dat", 1, 5, "-----", false, 0, "-"}},
      {"xx yy 1 5 nnnnnn -temp temps.dat", {"xx", "yy", ".dat", 1, 5, "-----", false, 0, "temps.dat"}},
      {"xx yy 1 5 nnnnnn 3 -temp   my temps.dat", {"xx", "yy", ".dat", 1, 5, "-----", false, 3, "my temps.dat"}},
      // With five options the hyphen is the sixth character: no temperature file.
      {"xx yy 1 5 nnnnn -temp temps.dat", {"xx", "yy", ".dat", 1, 5, "-----", true, 0, "-"}},
      // The plotting program's line: a sixth switch keeping the prompt, then the file.
      {"xx yy 1 5 y n n n n y -temp temps.dat", {"xx", "yy", ".dat", 1, 5, "P----", true, 0, "temps.dat"}},
      {"xx multi_pattern 1 3", {"xx", "multi_pattern", ".dat", 1, 3, "-----", true, 0, "-"}},
  };
  for (const Case& c : cases) {
    reset_series_state();
    Sequential_Series_Type series;
    Read_Sequential_Command_Text(c.text, series);
    EXPECT_EQ(settings_of(series), c.settings) << c.text;
    // The text cannot tell whether the numbers have leading zeros, so reading it leaves the width
    // at 0; Find_Number_Width works it out from the files on disk.
    EXPECT_EQ(series.Number_Width, 0) << c.text;
  }
  reset_series_state();
}

// What a call wrote to standard output, with standard input reading `input`,
// and the exit status of the stop that ended it (0 when it returned).
struct Screen_Result {
  int status = 0;
  std::string output;
};

// Both redirections are locals, so they last for this one call. The program under test reports
// fatal input by stopping; Run_Until_Stop hands that stop back as a status, which lets the table
// loops carry on with their next case.
template <class Call>
Screen_Result on_the_screen(const std::string& input, Call call) {
  fio::Unit_Redirect in(fio::stdin_unit, input);
  fio::Unit_Redirect out(fio::stdout_unit);
  Screen_Result result;
  result.status = Run_Until_Stop(call);
  // The text has to be fetched here, while the redirection object still exists.
  result.output = out.output();
  return result;
}

TEST(EngineConsoleSequentialSettings, MalformedCommandTextsEndTheProgram) {
  struct Case {
    std::string text, line;
  };
  const std::string error = "  ==> Error in command line! cmd_line=";
  // The echoed part shows how far the reading got: "xx yy a b" loses its two codes and reports "a
  // b", while "xx yy" loses only the first and reports "yy". 99999999999 is refused because it
  // does not fit a 32-bit integer. The tab is reported with a message of its own instead of the
  // echoed text.
  const std::vector<Case> cases = {
      {"xx", error + "xx"},
      {"xx yy", error + "yy"},
      {"xx yy a b", error + "a b"},
      {"xx yy 1", error + "1"},
      {"xx yy 1 b yynny", error + "1 b yynny"},
      {"xx yy 3.5 4", error + "3.5 4"},
      {"xx yy 1 99999999999", error + "1 99999999999"},
      {"xx y\ty 1 2", " => The code of the data files holds a control character"},
  };
  for (const Case& c : cases) {
    reset_series_state();
    Sequential_Series_Type series;
    const Screen_Result result = on_the_screen("", [&] { Read_Sequential_Command_Text(c.text, series); });
    EXPECT_NE(result.status, 0) << c.text;
    // The whole output is compared, so a prompt or a second message printed beside the error line
    // fails the case too.
    EXPECT_EQ(result.output, c.line + "\n") << c.text;
  }
  reset_series_state();
}

const std::string prompts_up_to_the_data_code =
    "  ==> Code of the starting *.pcr file (xx for xx.pcr): "
    "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  \n";
const std::string number_prompts =
    "  ==> Number of the starting *.dat file: "
    "  ==> Number of the     last *.dat file: ";
// There is no question about the calculated patterns, the fifth option letter of the command text,
// so the last place of the kept files stays "-" in the question tests.
const std::string keep_prompts =
    "  ==> Do you want to save PRF files (<cr>=n)?: "
    "  ==> Do you want to save HKL files of each phase (<cr>=n)?: "
    "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: "
    "  ==> Do you want to save DIS files of each phase (<cr>=n)?: ";

TEST(EngineConsoleSequentialSettings, QuestionsInTheirOrder) {
  struct Case {
    std::string input;
    Settings settings;
    std::string data_prompt;  // the second line of the data-code question
  };
  const std::string long_code(20, 'c');
  // A blank data code takes over the control file's code, and blank numbers give 0. Only the first
  // number of an answer counts: "1 2" gives 1 and "3,4" gives 3. The default in the prompt is
  // padded with blanks to a fixed width, but the code of 20 characters is shown whole. Where the
  // input runs out early, the remaining questions are still printed and count as n.
  const std::vector<Case> cases = {
      {"xx\nyy\n1\n3\ny\nn\nY\nno\n", {"xx", "yy", ".dat", 1, 3, "P-M--", true, 0, "-"}, "xx               "},
      {"xx\n\n2\n4\n\n\n\n\n", {"xx", "xx", ".dat", 2, 4, "-----", true, 0, "-"}, "xx               "},
      {"xx\n  yy.xy\n1 2\n3,4\nyes\n", {"xx", "yy", ".xy", 1, 3, "P----", true, 0, "-"}, "xx               "},
      {"xx.pcr\nyy\n\n\n", {"xx.pcr", "yy", ".dat", 0, 0, "-----", true, 0, "-"}, "xx.pcr           "},
      {long_code + "\nyy\n5\n1\n", {long_code, "yy", ".dat", 5, 1, "-----", true, 0, "-"}, long_code},
  };
  for (const Case& c : cases) {
    reset_series_state();
    Sequential_Series_Type series;
    const Screen_Result result = on_the_screen(c.input, [&] { Ask_Sequential_Settings(series); });
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(settings_of(series), c.settings) << c.input;
    EXPECT_EQ(result.output, prompts_up_to_the_data_code + "                               (<cr> =" + c.data_prompt +
                                 "): " + number_prompts + keep_prompts)
        << c.input;
  }
  reset_series_state();
}

// Input that ends after the first code is no error: the 7 is kept, the last number stays 0 and the
// call returns normally. Input that ends before the first code does stop the program, as the next
// test shows.
TEST(EngineConsoleSequentialSettings, EndOfInputKeepsTheDefaults) {
  reset_series_state();
  Sequential_Series_Type series;
  const Screen_Result result = on_the_screen("xx\nyy.xy\n7\n", [&] { Ask_Sequential_Settings(series); });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(settings_of(series), (Settings{"xx", "yy", ".xy", 7, 0, "-----", true, 0, "-"}));
  reset_series_state();
}

TEST(EngineConsoleSequentialSettings, AnswersThatEndTheProgram) {
  struct Case {
    std::string input, end;  // the screen's last line
  };
  const std::string typed = prompts_up_to_the_data_code + "                               (<cr> =xx               ): ";
  // An empty input, an empty line and a line of blanks all count as no control file. The two long
  // answers are each one character over their limit, 513 against 512 and 257 against 256.
  const std::vector<Case> cases = {
      {"", "  ==> Code of the starting *.pcr file (xx for xx.pcr):  =>   No input file has been provided!"},
      {"\n", "  ==> Code of the starting *.pcr file (xx for xx.pcr):  =>   No input file has been provided!"},
      {"   \n", "  ==> Code of the starting *.pcr file (xx for xx.pcr):  =>   No input file has been provided!"},
      {"xx\nyy\nabc\n", "                               (<cr> =xx               ): "
                        "  ==> Number of the starting *.dat file:  => The answer is not an integer: abc"},
      {"xx\nyy\n1\n2.5\n", "                               (<cr> =xx               ): " + number_prompts +
                               " => The answer is not an integer: 2.5"},
      {std::string(513, 'x') + "\n",
       "  ==> Code of the starting *.pcr file (xx for xx.pcr):  => The code of the starting *.pcr file is longer "
       "than 512 characters"},
      {"xx\n" + std::string(257, 'y') + "\n",
       "                               (<cr> =xx               ):  => The code of the data files is longer than 256 "
       "characters"},
  };
  for (const Case& c : cases) {
    reset_series_state();
    Sequential_Series_Type series;
    const Screen_Result result = on_the_screen(c.input, [&] { Ask_Sequential_Settings(series); });
    EXPECT_NE(result.status, 0) << c.input;
    // The search starts before the closing newline, so it finds the one that ends the line above.
    // When the output is a single line nothing is found, and npos + 1 wraps to 0, which takes the
    // whole text.
    const std::string last = result.output.substr(result.output.rfind('\n', result.output.size() - 2) + 1);
    EXPECT_EQ(last, c.end + "\n") << c.input;
  }
  reset_series_state();
}

// A directory of data files for the numbering, removed afterwards.
class Data_Directory {
 public:
  explicit Data_Directory(const std::vector<std::string>& files) {
    static int made = 0;
    // The process id keeps test programs running at the same time apart, and the counter does so
    // for the directories made within one program.
    path_ = fs::temp_directory_path() / ("tlvr_series_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
    // Process ids are reused, so a directory left by an earlier run that ended early could hold
    // files that would change the numbering found.
    fs::remove_all(path_);
    fs::create_directories(path_);
    // The stream is a temporary, closed at the end of the statement, so each file is complete on
    // disk before the test looks for it.
    for (const std::string& name : files) std::ofstream(path_ / name) << "data\n";
  }
  ~Data_Directory() {
    // With an error code the removal reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same directory a second time, possibly while the other object is still
  // using it.
  Data_Directory(const Data_Directory&) = delete;
  Data_Directory& operator=(const Data_Directory&) = delete;
  std::string stem(const std::string& code) const { return (path_ / code).string(); }

 private:
  fs::path path_;
};

TEST(EngineConsoleSequentialSettings, NumberingFoundFromTheFirstFileOfTheSeriesThatExists) {
  struct Case {
    std::vector<std::string> files;
    std::string extension;
    int first, last;
    bool any_file;
    // No value means that no numbering was found, which differs from 0, the numbering without
    // leading zeros.
    std::optional<int> width;
  };
  // With only yy003.dat, the series 1 to 5 finds nothing for 1 and 2 and takes width 3 from the
  // third number. Where several names fit the same number, yy1 wins over yy001, and yy001 over
  // yy01. Eight digits are the widest padding found, so yy012345678.dat with its nine gives no
  // value. A negative first number gives none either, even with yy0.dat present, unless any file
  // is accepted, which gives 0 without looking for one.
  const std::vector<Case> cases = {
      {{"yy1.dat", "yy001.dat"}, ".dat", 1, 10, false, 0},
      {{"yy001.dat"}, ".dat", 1, 10, false, 3},
      {{"yy001.dat"}, ".dat", 10, 1, false, 3},
      {{"yy10.dat"}, ".dat", 10, 1, false, 0},  // found from 10: the series' first file missing
      {{"yy003.dat"}, ".dat", 1, 5, false, 3},
      {{"yy00000001.dat"}, ".dat", 1, 2, false, 8},
      {{"yy01.dat", "yy001.dat"}, ".dat", 1, 3, false, 3},
      {{"yy0099.dat"}, ".dat", 99, 120, false, 4},
      {{"yy0.dat"}, ".dat", 0, 3, false, 0},
      {{"yy000.dat"}, ".dat", 0, 3, false, 3},
      {{"yy001.xy"}, ".xy", 1, 3, false, 3},
      {{"yy001.xy"}, ".dat", 1, 3, false, std::nullopt},
      {{}, ".dat", 1, 3, false, std::nullopt},
      {{"yy0.dat", "yy1.dat"}, ".dat", -1, 3, false, std::nullopt},
      {{}, ".dat", -1, 3, true, 0},
      {{}, ".dat", 1, 3, true, 0},
      {{"yy12345678.dat"}, ".dat", 12345678, 12345679, false, 0},
      {{"yy012345678.dat"}, ".dat", 12345678, 12345679, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const Data_Directory dir(c.files);
    Sequential_Series_Type series;
    series.Series_Code = dir.stem("yy");
    series.Extension = c.extension;
    series.First = c.first;
    series.Last = c.last;
    EXPECT_EQ(Find_Number_Width(series, c.any_file), c.width)
        << (c.files.empty() ? "-" : c.files.front()) << " " << c.first << " " << c.last;
  }
}

TEST(EngineConsoleSequentialSettings, CodesOfTheNumbers) {
  struct Case {
    int width, n;
    std::string code;
  };
  // The width is a minimum and never cuts a number: 1000 at width 3 stays "yy1000". Width 0 writes
  // the digits as they are, and a negative number then keeps blanks before its sign.
  const std::vector<Case> cases = {
      {0, 1, "yy1"},     {0, 10, "yy10"},  {0, 0, "yy0"},         {3, 1, "yy001"},   {3, 999, "yy999"},
      {3, 1000, "yy1000"}, {2, 0, "yy00"}, {8, 7, "yy00000007"}, {0, 123456789, "yy123456789"},
      {0, -1, "yy       -1"},
  };
  for (const Case& c : cases) {
    Sequential_Series_Type series;
    series.Series_Code = "yy";
    series.Number_Width = c.width;
    EXPECT_EQ(Series_File_Code(series, c.n), c.code) << c.width << " " << c.n;
  }
}

}  // namespace

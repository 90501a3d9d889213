// The option parser, the joining of the program's arguments and the
// directive file, as tables of command lines and what they set or say.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "odrin.h"
#include "odrin_testing.h"
#include "tlvr_fortran_io.h"

namespace {

namespace fio = tlvr::fortran_io;
using odrin::Parse_Odrin_Arguments;
using odrin::Run_Settings;

// What one call of the parser leaves behind: its status, the text it wrote to unit 6 and the
// settings as it changed them.
struct Parsed {
  int status = 0;
  std::string said;
  Run_Settings settings;
};

// The settings come in by value and are handed back in the result, so the caller's own object
// never changes. A test that wants values to carry over must pass them in and take them from the
// result.
Parsed parse(const std::string& line, Run_Settings settings = {}) {
  Parsed p;
  {
    // The redirect lasts only for this block: the text has to be fetched before it ends, and unit
    // 6 is free again for whatever follows.
    fio::Unit_Redirect out(6);
    p.status = Parse_Odrin_Arguments(line, settings);
    p.said = out.output();
  }
  p.settings = settings;
  return p;
}

// base() supplies a valid instrument and an existing directory, so a refusal in a case comes from
// the option added after it. It names no numors, and its closing blank lets the next option be
// appended directly.
class OdrinArguments : public ::testing::Test {
 protected:
  tool_tests::Scratch_Directory scratch{"odrin_arguments"};
  std::string dir() const { return scratch.path.string(); }
  std::string base() const { return "-ins KW3 -dir " + dir() + " "; }
};

// Each line must end with status 1 and exactly the expected text, blanks and line end included.
// The wording is therefore part of what is tested, and changing a message in the parser means
// changing it here.
TEST_F(OdrinArguments, MessagesOfRefusedCommandLines) {
  struct Case {
    std::string line;
    std::string said;  // "" for a silent failure
  };
  // Cases that look alike take different paths: a third number after -num is a step, while one
  // with a dash is a count to skip, so `100 110 0` and `100 110 -0` are refused with different
  // messages. Likewise `-add q 1` lists both forms of the option, but `-add t` only the one for T.
  const Case cases[] = {
      {"ins KW3 num 100", " => Message Error: Not valid arguments on the command line\n"},
      {base() + "-num 100 110 -zer -0.5",
       " => Message Error: The option -zer needs one number, the zero shift: -0.5 starts with the - of an option, so a "
       "negative zero shift cannot be given\n"},
      {base() + "-num 100 110 -zer", " => Message Error: The option -zer needs one number, the zero shift: none is "
                                     "given\n"},
      {base() + "-num 100 110 -zer nan", " => Message Error: The option -zer needs one number, the zero shift: nan\n"},
      {"-ins -dir " + dir() + " -num 100 110",
       " => Message Error: The option -ins needs the name of the instrument (KX7, KW3, KU9, KV5, KT2, KS8, KR4 or "
       "KP1)\n"},
      {base() + "-num 10 20 30 40 50", " => Message Error: The number of blocks for Numors are wrong!\n"},
      {base() + "-num 0 5", " => Message Error: Numors numbers are not valid!\n"},
      {base() + "-num 100 110 -lab x", " => Message Error: At the moment the only option is -label T\n"},
      {base() + "-num 100 110 -xyz 1", " => Message Error:  Command line: -xyz 1\n"},
      {base() + "-num 100 110 -add q 1", " => Message Error: The correct format for 'add' is: -add T dT  or -add N n\n"},
      {base() + "-num 100 110 -add t", " => Message Error: The correct format for 'add' is: -add T dT\n"},
      {base() + "-num 100 110 -fmt", " => Message Error: Code not valid for Output Format!\n"},
      {base() + "-num 100 110 -cod", " => Message Error: The Codefile is empty!\n"},
      {base() + "-num 100 110 -nor", " => Message Error: A value for Monitor normalization should be given!\n"},
      {base() + "-num 100 110 -det", " => Message Error: Need the number of detector!\n"},
      // A code and a detector are whole numbers; a normalisation is one above
      // 0.01 (a smaller one would not normalise), each named as the option's.
      {base() + "-num 100 110 -fmt 1.5", " => Message Error: Code not valid for Output Format!\n"},
      {base() + "-num 100 110 -det 1.5", " => Message Error: Need the number of detector!\n"},
      {base() + "-num 100 110 -nor 0",
       " => Message Error: The value of -nor is the monitor to normalise to, above 0.01: 0\n"},
      {base() + "-num 100 110 -tor 0.005",
       " => Message Error: The value of -tor is the counting time to normalise to, above 0.01: 0.005\n"},
      {base() + "-num 100 110 -tor nan", " => Message Error: A value for Time normalization should be given!\n"},
      {base() + "-num 100 110 -tor", " => Message Error: A value for Time normalization should be given!\n"},
      {"-ins KW3 -num 100 110", " => Message Error: Directory Data for Numors for Windows System have to be written!\n"},
      {"-dir " + dir() + " -num 100 110", " => Message Error: Instrument name was not provided!\n"},
      {base(), " => Message Error: No numors were written!\n"},
      {"-ins KW3 -num 1 2 -dir /no/such/folder",
       " => Message Error:   The Directory /no/such/folder/  doesn't exist!\n"},
      // Divisions by zero and tables exceeded are refused, naming the value.
      {base() + "-num 100 110 0", " => Message Error: The step between numors in -num cannot be 0: 100 110 0\n"},
      {base() + "-num 100 110 -0", " => Message Error: The value of numors to skip in -num cannot be 0: -0\n"},
      {base() + "-num 100 110 -dex 1 200", " => Message Error: Detectors of -dex are numbered 1 to 128: 200\n"},
      {base() + "-num 100 110 -cex 7000", " => Message Error: Cells of -cex are numbered 1 to 6400: 7000\n"},
      {base() + "-num 100 1000000", " => Message Error: Numors above 999999 cannot be named in -num: 1000000\n"},
      {base() + "-num 100 99999999999999999999999",
       " => Message Error: Numors above 999999 cannot be named in -num: 99999999999999999999999\n"},
      // A numor is a whole number written as one: a word read only as far
      // as it reads would name other numors.
      {base() + "-num 7.7777e4 77777", " => Message Error: The numors of -num are whole numbers, written as such: "
                                        "7.7777e4 is none (-num 7.7777e4 77777)\n"},
      {base() + "-num 77777.9 77777", " => Message Error: The numors of -num are whole numbers, written as such: "
                                       "77777.9 is none (-num 77777.9 77777)\n"},
      {base() + "-num 77777 77777abc", " => Message Error: The numors of -num are whole numbers, written as such: "
                                        "77777abc is none (-num 77777 77777abc)\n"},
      {base() + "-num 77777.0", " => Message Error: The numors of -num are whole numbers, written as such: "
                                 "77777.0 is none (-num 77777.0)\n"},
      {base() + "-num 1e3 2000 1", " => Message Error: The numors of -num are whole numbers, written as such: "
                                    "1e3 is none (-num 1e3 2000 1)\n"},
      {base() + "-num 100 200 2.5", " => Message Error: The numors of -num are whole numbers, written as such: "
                                     "2.5 is none (-num 100 200 2.5)\n"},
      {base() + "-num 100 200 -3.5", " => Message Error: The value of numors to skip in -num is a whole number, "
                                      "written as such: -3.5 is none\n"},
      {base() + "-num 100 200 -3e0", " => Message Error: The value of numors to skip in -num is a whole number, "
                                      "written as such: -3e0 is none\n"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.line);
    EXPECT_EQ(p.status, 1) << c.line;
    EXPECT_EQ(p.said, c.said) << c.line;
  }
}

TEST_F(OdrinArguments, SettingsOfAcceptedCommandLines) {
  // The dash turns the third value into a skip of 3, stored without its sign, and the step keeps
  // its value of 1.
  const Parsed skip = parse(base() + "-num 100 200 -3");
  ASSERT_EQ(skip.status, 0) << skip.said;
  EXPECT_EQ(skip.settings.blocks, (std::vector<odrin::Numor_Block>{{100, 200}}));
  EXPECT_TRUE(skip.settings.skip);
  EXPECT_EQ(skip.settings.skip_value, 3);
  EXPECT_EQ(skip.settings.step, 1);

  // A block given backwards is put in ascending order, so 5 1 becomes 1 to 5; the 8 after it is
  // the step.
  const Parsed step = parse(base() + "-num 5 1 8");
  EXPECT_EQ(step.settings.blocks, (std::vector<odrin::Numor_Block>{{1, 5}}));
  EXPECT_EQ(step.settings.step, 8);

  // Numors written with leading zeros, as the files are named, or a sign.
  EXPECT_EQ(parse(base() + "-num 077777 +77778").settings.blocks, (std::vector<odrin::Numor_Block>{{77777, 77778}}));

  // Four numbers make two blocks, each ordered on its own: 20 10 becomes 10 to 20 and 30 40 stays
  // as it is.
  const Parsed blocks = parse(base() + "-num 20 10 30 40");
  EXPECT_EQ(blocks.settings.blocks, (std::vector<odrin::Numor_Block>{{10, 20}, {30, 40}}));

  // Values that are too small are raised instead of refused: a width of 0.001 becomes 0.01 and a
  // count of 0 becomes 1. The letter after -add may be in either case.
  const Parsed width = parse(base() + "-num 1 2 -add t 0.001");
  EXPECT_TRUE(width.settings.add);
  EXPECT_FLOAT_EQ(width.settings.add_width, 0.01f);
  EXPECT_EQ(parse(base() + "-num 1 2 -add n 0").settings.add_count, 1);
  EXPECT_EQ(parse(base() + "-num 1 2 -add N 4").settings.add_count, 4);

  // The instrument keeps the case in which it was typed, yet is still recognised as a powder one.
  // Without -cod the code takes the instrument's name. The ks8 line shows that the powder flag
  // depends on the instrument.
  const Parsed lower = parse("-ins kw3 -num 7 -dir " + dir() + " -fmt 7 -lab T");
  ASSERT_EQ(lower.status, 0);
  EXPECT_EQ(lower.settings.instrument, "kw3");
  EXPECT_TRUE(lower.settings.powder);
  EXPECT_EQ(lower.settings.code, "kw3");
  EXPECT_EQ(lower.settings.format, 7);
  EXPECT_TRUE(lower.settings.label);
  EXPECT_FALSE(parse("-ins ks8 -num 7 -dir " + dir()).settings.powder);

  // -det 0 is a detector given, which the run refuses as no bank.
  const Parsed bank0 = parse(base() + "-num 1 2 -det 0");
  ASSERT_EQ(bank0.status, 0) << bank0.said;
  EXPECT_TRUE(bank0.settings.detector_given);
  EXPECT_FALSE(parse(base() + "-num 1 2").settings.detector_given);

  // With -tor the signed value is negative while the plain one stays positive. Detectors and cells
  // are numbered from 1 on the command line but stored from 0, so 128 sets entry 127 and 6400 sets
  // entry 6399.
  const Parsed norm = parse(base() + "-num 1 2 -tor 60 -cod \"ab\" -dex 3 128 -cex 6400");
  EXPECT_FLOAT_EQ(norm.settings.normalisation, 60.0f);
  EXPECT_FLOAT_EQ(norm.settings.signed_normalisation, -60.0f);
  EXPECT_EQ(norm.settings.code, "ab");
  EXPECT_TRUE(norm.settings.excluded_detectors[2] && norm.settings.excluded_detectors[127]);
  EXPECT_TRUE(norm.settings.excluded_cells[6399]);
}

// Every option ends at a blank, a tab or a comma alike, the run of them
// after it one separator, and a tab separates its values as a blank does:
// each command below reads to the settings of the one written with blanks.
TEST_F(OdrinArguments, EveryOptionEndsAtABlankATabOrAComma) {
  // Every entry has at least one value, because the lambda below looks for the blank after the
  // option's name and uses its position unchecked.
  const std::vector<std::string> options = {"-ins KW3", "-dir " + dir(), "-num 100 200", "-cod ab", "-zer 2.5",
                                            "-fmt 0", "-add n 4", "-tor 60", "-dex 3 7", "-cal " + dir() + "/c.dat",
                                            "-per 31.25", "-det 2", "-lab T", "-yc 2024 3"};
  // Has to exist before the first parse, since -cal refuses a file that is not there.
  tool_tests::write_file(scratch / "c.dat", "calibration\n");
  const auto command = [&](const std::string& after_option, char between_values) {
    std::string line;
    for (const std::string& o : options) {
      std::string written = o;
      const std::size_t blank = written.find(' ');
      // The blanks between values are changed first, while `blank` still marks the right place;
      // the separator put in afterwards may be longer than one character. With a comma and a tab,
      // `-num 100 200` becomes `-num,100<tab>200`.
      std::replace(written.begin() + static_cast<std::ptrdiff_t>(blank) + 1, written.end(), ' ', between_values);
      written.replace(blank, 1, after_option);
      line += written + " ";
    }
    return line;
  };
  // The reference for all comparisons. It must be accepted itself, or the loop would only compare
  // failures with each other.
  const Parsed blanks = parse(command(" ", ' '));
  ASSERT_EQ(blanks.status, 0) << blanks.said;
  // Flattens the settings into one string, so that a single comparison covers them all and a
  // mismatch prints both sides. A setting not written here is not compared, so a new option in the
  // list needs its field added. Excluded detectors appear by stored index: -dex 3 7 shows as 2 and
  // 6.
  const auto settings_of = [](const Run_Settings& s) {
    std::ostringstream out;
    out << s.instrument << '|' << s.directory << '|' << s.code << '|' << s.zero_shift << '|' << s.format << '|'
        << s.add << s.add_count << '|' << s.normalisation << '|' << s.calibration_file << '|' << s.cell_percent << '|'
        << s.detector << '|' << s.label << '|' << s.year << ' ' << s.cycle << '|';
    for (const auto& b : s.blocks) out << b.first << '-' << b.last << ' ';
    for (std::size_t d = 0; d < s.excluded_detectors.size(); ++d)
      if (s.excluded_detectors[d]) out << d << ' ';
    return out.str();
  };
  // Every separator run is tried with blanks and with tabs between the values, so an option that
  // handles only one of the pairings fails here.
  for (const std::string& after : tool_tests::separator_runs()) {
    for (const char between : {' ', '\t'}) {
      const Parsed p = parse(command(after, between));
      // Names the combination in words, because tabs and blanks look the same in a failure report.
      SCOPED_TRACE(tool_tests::shown_run(after) + (between == ' ' ? " blanks" : " tabs") + " between the values");
      ASSERT_EQ(p.status, 0) << p.said;
      EXPECT_EQ(settings_of(p.settings), settings_of(blanks.settings));
    }
  }
}

// The dash inside the quotes must not be taken for the start of an option. The folder is created
// first because a missing directory is refused, and the parser adds the closing slash.
TEST_F(OdrinArguments, QuotedDirectoryKeepsItsDash) {
  const std::filesystem::path dashed = scratch / "raw-data";
  std::filesystem::create_directories(dashed);
  const Parsed p = parse("-ins KW3 -num 1 2 -dir \"" + dashed.string() + "\"");
  ASSERT_EQ(p.status, 0) << p.said;
  EXPECT_EQ(p.settings.directory, dashed.string() + "/");
  // Arguments handed one by one keep their inner dash through the joining.
  EXPECT_EQ(odrin::Joined_Command_Line({"-dir", dashed.string(), "-num", "100", "200", "-3", "-zer", "1e-3"}),
            "-dir \"" + dashed.string() + "\" -num 100 200 -3 -zer 1e-3");
}

// A second command line parsed on top of the first one's settings keeps the zero shift, the count
// of -add and the cell percentage, but the `add` switch itself goes back to off. The count of 3
// therefore stays stored without being asked for.
TEST_F(OdrinArguments, SettingsOutsideTheResetCarryOver) {
  Run_Settings s;
  ASSERT_EQ(parse(base() + "-num 1 2 -zer 0.5 -add n 3 -per 31.25", s).status, 0);
  // The check before this left `s` unchanged, as parse works on a copy, so the same line is parsed
  // again to keep its result.
  s = parse(base() + "-num 1 2 -zer 0.5 -add n 3 -per 31.25", s).settings;
  const Parsed next = parse(base() + "-num 4 5", s);
  EXPECT_FLOAT_EQ(next.settings.zero_shift, 0.5f);
  EXPECT_EQ(next.settings.add_count, 3);
  EXPECT_FALSE(next.settings.add);
  EXPECT_FLOAT_EQ(next.settings.cell_percent, 31.25f);
  // The image switches of a KV5 run.
  const Parsed image = parse(base() + "-num 1 2 -ang -prm");
  ASSERT_EQ(image.status, 0) << image.said;
  EXPECT_TRUE(image.settings.angular_positions);
  EXPECT_TRUE(image.settings.permutation);
}

// Each case gives the text of a directive file, the commands it must yield in order, and the
// result that ends the reading.
TEST_F(OdrinArguments, DirectiveFileCommands) {
  struct Case {
    std::string text;
    std::vector<std::string> commands;
    odrin::Directive_Result last;
  };
  // An & at the end of a line joins the next one to it, but text after the & is a failure. A blank
  // line or one starting with ! ends the reading, so the KX7 and `-ins b` lines are never
  // returned. An empty file fails, and a last line without a line end still counts. Each command
  // comes back with a leading blank.
  const Case cases[] = {
      {"-ins KW3 &\n -num 1 2\n\n-ins KX7 -num 3\n", {" -ins KW3  -num 1 2"}, odrin::Directive_Result::finished},
      {"-ins a\n! stop\n-ins b\n", {" -ins a"}, odrin::Directive_Result::finished},
      {"-ins a & ignored\n", {}, odrin::Directive_Result::failed},
      {"", {}, odrin::Directive_Result::failed},
      {"-ins a\n-ins b", {" -ins a", " -ins b"}, odrin::Directive_Result::finished},
  };
  for (const Case& c : cases) {
    // The redirect feeds the text to unit 30, which has to be the unit given to the reader below.
    fio::Unit_Redirect in(30, c.text);
    odrin::Directive_Reader reader{30, 0};
    std::vector<std::string> got;
    std::string command;
    odrin::Directive_Result r;
    while ((r = odrin::Next_Directive(reader, command)) == odrin::Directive_Result::command) got.push_back(command);
    EXPECT_EQ(got, c.commands) << c.text;
    EXPECT_EQ(r, c.last) << c.text;
    // Only returned commands are counted; the call that reports the end or the failure adds
    // nothing.
    EXPECT_EQ(reader.processed, static_cast<int>(c.commands.size()));
  }
}

}  // namespace

namespace {

// The UB file of -mat (three rows, then perhaps the wavelength) and the
// calibration file of -cal, present, missing or damaged.
TEST_F(OdrinArguments, UbMatrixAndCalibrationFiles) {
  const std::string ub = dir() + "/ub.raf";
  // The unnamed stream closes at the end of this statement, so the file is completely written
  // before the parser opens it. Its fourth line supplies the wavelength.
  std::ofstream(ub) << "0.1 0.0 0.0\n0.0 0.2 0.0\n0.0 0.0 0.3\n1.54\n";
  Parsed p = parse(base() + "-num 100 110 -mat " + ub);
  EXPECT_EQ(p.status, 0) << p.said;
  EXPECT_TRUE(p.settings.ub_given);
  EXPECT_FLOAT_EQ(p.settings.ub[1][1], 0.2f);
  EXPECT_FLOAT_EQ(p.settings.ub[2][2], 0.3f);
  EXPECT_TRUE(p.settings.ub_wavelength_given);
  EXPECT_FLOAT_EQ(p.settings.ub_wavelength, 1.54f);

  // A missing matrix file gives a message and leaves `ub_given` off, so the matrix of the numor is
  // used instead.
  p = parse(base() + "-num 100 110 -mat " + dir() + "/none.raf");
  EXPECT_FALSE(p.settings.ub_given);
  EXPECT_EQ(p.said, "  The UB-matrix file does not exist!, Numor UB-matrix will be used ... \n");

  // Opening the stream again empties the earlier file. The word in the second row cannot be read
  // as a number, and the one good row before it must not be enough to count as a matrix.
  std::ofstream(ub) << "0.1 0.0 0.0\n0.0 zero 0.0\n";
  p = parse(base() + "-num 100 110 -mat " + ub);
  EXPECT_FALSE(p.settings.ub_given);
  EXPECT_EQ(p.said, "  Error reading the UB-matrix!, Numor UB-matrix will be used ... \n");

  // Unlike the matrix, a missing calibration file refuses the whole command line. The same command
  // passes once the file exists, and its single word of content shows that the parser does not ask
  // for valid calibration data.
  const std::string calibration = dir() + "/calib.dat";
  p = parse(base() + "-num 100 110 -cal " + calibration);
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.said, " => Message Error:   The calibration file is not found in " + calibration + "\n");
  std::ofstream(calibration) << "calibration\n";
  p = parse(base() + "-num 100 110 -cal " + calibration);
  EXPECT_EQ(p.status, 0) << p.said;
  EXPECT_EQ(p.settings.calibration_file, calibration);
}

}  // namespace

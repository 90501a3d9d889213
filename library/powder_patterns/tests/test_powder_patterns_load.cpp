// Loading a pattern file by mode: the table of modes, the texts the loader
// sets, file names, failures, and damaged files of every format read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::fixture_path;
using powder_patterns_test::Pattern_Files;

namespace {

// Loads small pattern files under different modes and checks what comes back: the error flag and
// message first, then the pattern's texts, axis and arrays. The input is either a stored fixture
// or a file written through the helpers inherited from Pattern_Files. Err_Patterns and
// Err_Patterns_Message are shared by all loads, so a test must look at them before its next load.
// Where a load has to fail, the tests also check what the pattern still holds and that no Fortran
// unit stays connected to the file. The last test also calls the format readers directly on text
// in memory.
class LoadPattern : public Pattern_Files {};

// A two-column XYSigma file whose points run from 100 to `last_x`.
std::string xy_file(float last_x, const std::string& comment = "") {
  std::string text = "title\n" + comment;
  for (int i = 0; i < 12; ++i) {
    // Multiplying before dividing makes the last point exact: for 180.5, 11 * 80.5 / 11 is 80.5
    // again. The axis test needs this, since its cases lie right at 180.
    const float x = 100.0f + static_cast<float>(i) * (last_x - 100.0f) / 11.0f;
    text += std::to_string(x) + " 10\n";
  }
  return text;
}

TEST_F(LoadPattern, ModesGiveKindAxisAndLabel) {
  struct Case {
    std::string fixture;
    // With nullopt the overload without a mode is called, which must give the same result as
    // "FreeFormat".
    std::optional<std::string> mode;
    std::string kind, instrument, scattering_variable, x_legend;
    bool constant_step;
    int npoints;
  };
  // The label is a number in a field of three and then the mode as the caller spelled it, so
  // "gsastof3" stays in lower case. The free format is the exception, with a fixed text.
  const Case cases[] = {
      {"pattern.dat", std::nullopt, "unknown", "  0  - Free format", "2theta", "2theta (deg)", true, 15},
      {"pattern.dat", "FreeFormat", "unknown", "  0  - Free format", "2theta", "2theta (deg)", true, 15},
      {"pattern.kx7", "kx7", "neutrons_cw", "  6  - kx7", "2theta", "2theta(degrees)", true, 20},
      {"pattern.kx7", "HC6", "neutrons_cw", "  6  - HC6", "2theta", "2theta(degrees)", true, 20},
      {"pattern_old.kx7", "OldKV5", "neutrons_cw", "  1  - OldKV5", "2theta", "2theta(degrees)", true, 10},
      {"pattern.nls", "NLS", "xrays_cw", "  4  - NLS", "2theta", "2theta(degrees)", true, 13},
      {"pattern.xys", "XYSigma", "unknown", " 10  - XYSigma", "2theta", "", true, 16},
      {"pattern.gsas", "GSAS", "constant_wavelength", " 12  - GSAS", "2theta", "2theta(degrees)", true, 23},
      {"pattern.uxd", "Socabim", "xrays_cw", "  9  - Socabim", "2theta", "2theta(degrees)", true, 23},
      // The bank is the character after GSASTOF: 1 when there is none.
      {"pattern_tof.gsas", "GSASTOF", "neutrons_tof", " 12  - GSASTOF", "TOF", "TOF(micro-seconds)", true, 12},
      {"pattern_tof.gsas", "gsastof3", "neutrons_tof", " 12  - gsastof3", "TOF", "TOF(micro-seconds)", true, 12},
      {"pattern_tof.gsas", "GSASTOF12", "neutrons_tof", " 12  - GSASTOF12", "TOF", "TOF(micro-seconds)", true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture + " " + c.mode.value_or("(no mode)"));
    Powder_Pattern_Type p;
    if (c.mode)
      Load_Powder_Pattern(fixture_path(c.fixture), p, *c.mode);
    else
      Load_Powder_Pattern(fixture_path(c.fixture), p);
    // ASSERT leaves the whole test at the first failed load, since the values compared below would
    // mean nothing.
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.instrument, c.instrument);
    EXPECT_EQ(p.scattering_variable, c.scattering_variable);
    EXPECT_EQ(p.x_legend, c.x_legend);
    EXPECT_EQ(p.constant_step, c.constant_step);
    EXPECT_EQ(p.npoints, c.npoints);
    // An empty optional is unequal to "XYSigma", so a load without a mode must have the intensity
    // legend; only XYSigma leaves it empty.
    EXPECT_EQ(p.y_legend, c.mode == "XYSigma" ? "" : "Intensity (arb. units)");
    EXPECT_EQ(p.file_name, c.fixture);
    // The directory part keeps its closing slash, so path and name can be joined as they are.
    EXPECT_EQ(p.file_path, std::string(TLVR_TEST_DATA_DIR) + "/");
  }
}

TEST_F(LoadPattern, GsasTimeOfFlightBankFromTheMode) {
  // The banks of the fixture are told apart by their first x: 1000 for bank 1, which is also the
  // default, and 2000 for bank 3.
  const std::pair<std::string, float> cases[] = {{"GSASTOF", 1000.0f}, {"GSASTOF3", 2000.0f}, {"GSASTOF1", 1000.0f}};
  for (const auto& [mode, x_min] : cases) {
    SCOPED_TRACE(mode);
    Powder_Pattern_Type p;
    Load_Powder_Pattern(fixture_path("pattern_tof.gsas"), p, mode);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.x_min, x_min);
    // The twelfth point lies 44 above the first, so bank 3 ends at 2044.
    EXPECT_EQ(p.x[11], x_min + 44.0f);
    // p.sigma holds variances, not deviations: a deviation of 10.5 is kept as 110.25.
    EXPECT_FLOAT_EQ(p.sigma[11], 10.5f * 10.5f);
  }
}

// An FXYE bank as reduction software writes it: a heading of five lines,
// logarithmic bins and counts multiplied by the bin widths, one bin that
// gave nothing.
TEST_F(LoadPattern, GsasFxyeBankOfLogarithmicBinsDividedByTheirWidths) {
  Powder_Pattern_Type p;
  Load_Powder_Pattern(fixture_path("pattern_fxye.gsas"), p, "GSASTOF");
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.title, "Silicon, time of flight, bank 1");
  EXPECT_EQ(p.kind, "neutrons_tof");
  ASSERT_EQ(p.npoints, 5);
  EXPECT_FALSE(p.constant_step);
  // Each start is the one before times 1.0004. The bin that would start near 10016.01 is the one
  // that gave nothing, hence the jump from 10012.0048 to 10020.01601 and five points.
  const float starts[] = {10000.0f, 10004.0f, 10008.0016f, 10012.0048f, 10020.01601f};
  const float counts[] = {400, 480, 560, 640, 720}, deviations[] = {20, 22, 24, 26, 28};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // For the first bin the width is 10000 * 0.0004 = 4, so x is the centre 10002, y is 400 / 4 =
    // 100 and the variance is 20 * 20 / (4 * 4) = 25.
    const float width = starts[i] * 0.0004f;
    EXPECT_NEAR(p.x[i], starts[i] + 0.5f * width, 1.0e-3f);
    EXPECT_NEAR(p.y[i], counts[i] / width, 1.0e-4f * p.y[i]);
    EXPECT_NEAR(p.sigma[i], deviations[i] * deviations[i] / (width * width), 1.0e-4f * p.sigma[i]);
  }
  // The limits follow the bin centres, not the edges given in the file.
  EXPECT_FLOAT_EQ(p.x_min, p.x[0]);
  EXPECT_FLOAT_EQ(p.x_max, p.x[4]);
}

TEST_F(LoadPattern, FailedReadsStillLabelThePattern) {
  struct Case {
    std::string mode, kind, instrument, scattering_variable, message;
  };
  const Case cases[] = {
      {"kw3", "neutrons_cw", "  3  - kw3", "2theta", " Error in Intensity file, check your instr parameter!"},
      {"HRPT", "neutrons_cw", "  8  - HRPT", "2theta",
       " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!"},
      {"gsas", "constant_wavelength", " 12  - gsas", "2theta", " => Error in the input GSAS-file: BANK not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Powder_Pattern_Type p;
    // The fixture is in the free format, so each of these modes fails on it with the message of
    // its own reader, yet the texts that depend only on the mode must be set.
    Load_Powder_Pattern(fixture_path("pattern.dat"), p, c.mode);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.instrument, c.instrument);
    EXPECT_EQ(p.scattering_variable, c.scattering_variable);
    EXPECT_EQ(p.y_legend, "Intensity (arb. units)");
  }
  // A keyword cut to 12 that then names no row is read in the free format.
  Powder_Pattern_Type p;
  // Cut to 12 characters this is "KW3_and_more", which must not be taken for KW3. The loop left
  // the error flag set, so the check below also shows that a load clears it.
  Load_Powder_Pattern(fixture_path("pattern.dat"), p, "KW3_and_more_text");
  EXPECT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.instrument, "  0  - Free format");
}

TEST_F(LoadPattern, PanalyticalNamesTheExtensionItCannotReadAndKeepsTheArraysOfAFailedRead) {
  struct Case {
    std::string name, message;
  };
  // The extension is matched without regard to case, so .Xrdml reaches the XRDML reader, and it is
  // reported in capitals. The first two names are refused for their extension; the other two reach
  // a reader that finds no data before the end of the file.
  const Case cases[] = {
      {"scan.txt", " Pattern files of mode PANALYTICAL end in .CSV, .UDF, .JCP or .XRDML, not in .TXT"},
      {"scan", " Pattern files of mode PANALYTICAL end in .CSV, .UDF, .JCP or .XRDML: scan has no extension"},
      {"scan.csv", " Error reading a profile CSV-DATA file: end of file"},
      {"scan.Xrdml", " Error reading a profile XRDML-DATA file: end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    New_Powder_Pattern(p, 3);
    // Recognisable values, so that the comparison at the end of the loop can tell arrays left
    // alone from arrays cleared or partly overwritten.
    p.y = {1.0f, 2.0f, 3.0f};
    Load_Powder_Pattern(write_file(c.name, "anything\n"), p, "PANalytical");
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(p.kind, "xrays_cw");
    EXPECT_EQ(p.instrument, " 13  - PANalytical");
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 2.0, 3.0}));
  }
}

TEST_F(LoadPattern, XYSigmaAxisFromTheLastX) {
  struct Case {
    std::string text, scattering_variable;
  };
  // The limit is exclusive: 180.5 gives TOF while 180.0 is still 2theta. A comment line naming the
  // variable wins over the limit, or 5000 would give TOF.
  const Case cases[] = {
      {xy_file(180.5f), "TOF"},
      {xy_file(180.0f), "2theta"},
      {xy_file(5000.0f, "! Scattering variable: d-spacing\n"), "d-spacing"},
      {"no points\n", "2theta"},  // the read fails: there is no last x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Powder_Pattern_Type p;
    // The error flag is not checked here because the last case is meant to fail and still get its
    // default axis.
    Load_Powder_Pattern(write_file("axis.xys", c.text), p, "XYSIGMA");
    EXPECT_EQ(p.scattering_variable, c.scattering_variable);
    EXPECT_EQ(p.kind, "unknown");
    EXPECT_TRUE(p.x_legend.empty());
  }
}

TEST_F(LoadPattern, FreeFormatAxisAndFailure) {
  std::string tof = "1000.0 10.0 1200.0\n";
  // The header gives (1200 - 1000) / 10 + 1 = 21 points, so 21 intensities must follow.
  for (int i = 0; i < 21; ++i) tof += "5\n";
  Powder_Pattern_Type p;
  Load_Powder_Pattern(write_file("tof.dat", tof), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.scattering_variable, "TOF");
  EXPECT_EQ(p.x_legend, "TOF(micro-seconds)");

  // A failing free-format read sets no texts, and leaves the file closed so
  // that it can be loaded again at once.
  Powder_Pattern_Type q;
  // A marker text: if the failing load set the kind, it would be gone.
  q.kind = "earlier";
  const std::string bad = write_file("bad.dat", "1.0 0.1 1.9\n1 2 3\n");
  // The second attempt would meet a unit still connected by the first, and must give the same
  // message.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Load_Powder_Pattern(bad, q);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
    EXPECT_EQ(q.kind, "earlier");
    // -1 means that no unit is connected to the file.
    EXPECT_EQ(tlvr::fortran_io::unit_of_file(bad), -1);
  }
  // The name is recorded once the file is found, even though the read then fails; a missing file
  // leaves it empty.
  EXPECT_EQ(q.file_name, "bad.dat");
}

// A value beyond the reals (1e39 reads as infinite) makes no point, in any
// format: a column file names its line, the others the point; the file is
// closed and nothing is kept as read.
TEST_F(LoadPattern, ValuesBeyondTheRealsAreRefusedInEveryFormat) {
  std::string free_format = "10.0 1.0 24.0\n1";
  // Fifteen values fill the header's 10 to 24 in steps of 1, with the fourth replaced, so the
  // count is right and only the value can cause the failure.
  for (int i = 2; i <= 15; ++i) free_format += i == 4 ? " 1e39" : " " + std::to_string(i);
  struct Case {
    std::string name, text, mode, message;
  };
  const std::vector<Case> cases = {
      {"free.dat", free_format + "\n", "", " Error in Intensity file, point 4, line 2: the intensity is not a finite number"},
      {"free_lines.dat", "10.0 1.0 24.0\n1 2 3 4 5\n6 7\n8 -1e39 10\n11 12 13 14 15\n", "",
       " Error in Intensity file, point 9, line 4: the intensity is not a finite number"},
      {"scan.uxd", "_START=10\n_STEPSIZE=0.1\n_STEPCOUNT=3\n_2THETACOUNTS\n10.0 5\n10.1 1e39\n10.2 7\n", "SOCABIM",
       " Error on Socabim UXD Intensity file, line 6 holds a value that is not a finite number: 10.1 1e39"},
      {"free_x.dat", "10.0 1e39 24.0\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n", "",
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
      {"columns.xy", "title\n10 1 1\n11 2 1e39\n12 3 1\n", "XYSIGMA",
       " Error in Intensity file, a value is not a finite number at line 3: \"11 2 1e39\""},
      {"scan.csv", "No. of points,3\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,-1e39\n10.2,7\n", "PANALYTICAL",
       " Error reading a profile CSV-DATA file: point 2, line 5: \"10.1,-1e39\" (its value 2 is not a finite number)"},
      {"scan_x.csv", "No. of points,3\n[Scan points]\nAngle,Intensity\n10.0,5\n1e39,6\n10.2,7\n", "PANALYTICAL",
       " Error reading a profile CSV-DATA file: point 2, line 5: \"1e39,6\" (its value 1 is not a finite number)"},
      {"bank.gsa", "t\nBANK 1 3 3 CONST 1000 10 0 0 FXYE\n1000 5 1\n1010 6 1e39\n1020 7 1\n", "GSASTOF",
       "data file " + path("bank.gsa") +
           ", line 4, an x, y, e record of the FXYE bank: x, y and e must be finite numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    const std::string file = write_file(c.name, c.text);
    // An empty mode stands for the overload without one.
    if (c.mode.empty()) {
      Load_Powder_Pattern(file, p);
    } else {
      Load_Powder_Pattern(file, p, c.mode);
    }
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);  // whole, however long the file's name
    EXPECT_EQ(tlvr::fortran_io::unit_of_file(file), -1);
  }
}

TEST_F(LoadPattern, FileNamesAndMissingFiles) {
  Powder_Pattern_Type p;
  const std::string missing = path("missing.dat");
  // The blanks at the end must be dropped before the file is looked for, as the message shows the
  // name without them.
  Load_Powder_Pattern(missing + "   ", p);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, " The file " + missing + " doesn't exist");
  EXPECT_TRUE(p.file_name.empty());

  // A directory exists, so it passes the check for a missing file and must fail on opening, with a
  // different message.
  Load_Powder_Pattern(dir_.string(), p);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, " Error opening the file: " + dir_.string());

  // A name without a directory is in the working directory; a backslash is
  // part of a name on this system.
  write_file("a\\b.dat", file_text(fixture_path("pattern.dat")));
  // The working directory belongs to the whole process. It is put back before the ASSERT, which
  // could otherwise leave the test early and have later tests run in the wrong place.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  Load_Powder_Pattern("a\\b.dat", p);
  std::filesystem::current_path(before);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.file_name, "a\\b.dat");
  EXPECT_EQ(p.file_path, "./");
}

TEST_F(LoadPattern, ReadingKeepsTheRuntimeErrorStateAsFound) {
  // Starts from a clear state, so that a flag set afterwards can only come from the load.
  tlvr::fortran_io::init_err_fortran_io();
  Powder_Pattern_Type p;
  Load_Powder_Pattern(write_file("garbled.dat", "1.0 0.1 2.0\n1 2 x\n"), p);
  EXPECT_TRUE(Err_Patterns);
  // The bad number is reported through Err_Patterns alone; the runtime's own flag must not stay
  // set for the caller.
  EXPECT_FALSE(tlvr::fortran_io::fortran_io_error);
}

// Every fixture cut short at each length (loaded from files) and with each
// byte replaced (read from memory by the format's reader): each read ends,
// with the pattern consistent or a message, and each file is closed.
TEST_F(LoadPattern, DamagedFilesOfEveryFormatNeverCrash) {
  using Reader = void (*)(int, Powder_Pattern_Type&);
  // Mode and reader must name the same format: the mode serves the loads from file, the reader
  // those from memory. The lambdas capture nothing, so they convert to the plain function pointer.
  struct Format {
    std::string fixture, mode;
    Reader reader;
  };
  const Format formats[] = {{"pattern.dat", "DEFAULT", Parse_Free_Format_File},
                            {"pattern.xys", "XYSIGMA", Parse_XYSigma_File},
                            {"pattern.kx7", "KX7", Parse_KX7_File},
                            {"pattern_old.kx7", "KX7OLD", Parse_KX7_Old_File},
                            {"pattern.nls", "NLS", Parse_Nls_File},
                            {"pattern.gsas", "GSAS", [](int u, Powder_Pattern_Type& p) { Parse_Gsas_File(u, p); }},
                            {"pattern.uxd", "SOCABIM", Parse_Uxd_File},
                            {"pattern_tof.gsas", "GSASTOF3",
                             [](int u, Powder_Pattern_Type& p) { Parse_Gsas_File(u, p, "TOF3"); }},
                            {"pattern_fxye.gsas", "GSASTOF",
                             [](int u, Powder_Pattern_Type& p) { Parse_Gsas_File(u, p, "TOF"); }}};
  // Reads the shared error state, so it must be called right after the read it judges. Arrays may
  // be longer than npoints but not shorter, and a negative npoints is rejected before the sizes
  // are compared.
  const auto consistent = [](const Powder_Pattern_Type& p) {
    if (Err_Patterns) return !Err_Patterns_Message.empty();
    const auto n = static_cast<std::size_t>(p.npoints);
    return p.npoints >= 0 && p.x.size() >= n && p.y.size() >= n && p.sigma.size() >= n;
  };
  // Characters that split or join lines and fields, change a number, or open a quotation or
  // comment.
  const std::string replacements = "\n -9.xE,\"!\t";
  for (const Format& f : formats) {
    SCOPED_TRACE(f.fixture);
    const std::string original = file_text(fixture_path(f.fixture));
    // An empty fixture would run neither loop and let the test pass without a single read.
    ASSERT_FALSE(original.empty());
    // Starts with an empty file and stops one byte short of the whole.
    for (std::size_t n = 0; n < original.size(); ++n) {
      // A new file each time: replacing one makes the file system write it out.
      const std::string file = write_file(f.mode + std::to_string(n), original.substr(0, n));
      Powder_Pattern_Type p;
      Load_Powder_Pattern(file, p, f.mode);
      ASSERT_EQ(tlvr::fortran_io::unit_of_file(file), -1);
      ASSERT_TRUE(consistent(p)) << original.substr(0, n);
    }
    // There are eleven replacements for each byte, so a fixture of 500 bytes takes 5500 reads;
    // this is why they go through memory. A replacement equal to the original byte leaves the text
    // intact, which must pass as well.
    for (std::size_t i = 0; i < original.size(); ++i)
      for (char r : replacements) {
        std::string text = original;
        text[i] = r;
        Powder_Pattern_Type p;
        powder_patterns_test::read_text(f.reader, text, p);
        ASSERT_TRUE(consistent(p)) << text;
      }
  }
}

}  // namespace

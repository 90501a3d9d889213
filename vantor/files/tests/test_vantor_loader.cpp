// Pattern loading through the loader and the column-file reader.
#include <cmath>

#include "pattern_loader.h"
#include "store_setup.h"
#include "tlvr_powder_patterns.h"
#include "vantor_test_support.h"
#include "xysigma_wide_values.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorLoader : public Started_Test {
 protected:
  void start(const std::string& settings = "[OPTIONS]\n") {
    start_in("loader", settings);
    vp.run_Vantor_by_command_line = true;  // no reading boxes
  }
  bool load(const std::string& name, const std::string& text, int format = 1) {
    if (!text.empty()) write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = format;
    lecture_fichier();
    return vp.Lecture_ok;
  }
  std::string last_message() const { return drv::prompts().empty() ? "" : drv::prompts().back().message; }
};

}  // namespace

TEST_F(VantorLoader, TwoColumnsMakeOnePatternWithCountingSigmas) {
  start();
  ASSERT_TRUE(load("scan.xy", "! a comment\n# another\nrem a remark\nRem\nREM\n\n10.0 100.0\n10.05 0.0\n10.1 4.0\n"));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nb_pattern_to_plot, 1);
  EXPECT_EQ(vp.num_file_on_screen, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_EQ(vp.PX_format(1), 10);
  EXPECT_FLOAT_EQ(vp.X(2, 1), 10.05f);
  EXPECT_FLOAT_EQ(vp.sigY(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(vp.sigY(2, 1), 1.0f) << "a sigma at or below 1.0e-5 becomes 1.0";
  EXPECT_FLOAT_EQ(vp.sigY(3, 1), 2.0f);
  EXPECT_TRUE(vp.sigma(1));
  EXPECT_FALSE(vp.raw_sigma(1));
  EXPECT_EQ(vp.data_file(1).name, "scan.xy");
  EXPECT_EQ(vp.data_file(1).format, 1);
  EXPECT_EQ(vp.legend_X.text, "2 Theta (deg.)");
  EXPECT_EQ(vp.legend_Y.text, "Intensity (arb. units)");
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), vp.alpha1);
  EXPECT_EQ(vp.tmp_npts, 3) << "the snapshot of pattern 1";
  EXPECT_TRUE(vp.file_type.QUENDO);
}

TEST_F(VantorLoader, LayoutsOfTheColumnFiles) {
  start();
  // A sigma of 0 is no deviation: that of the count is taken, and said.
  drv::answer_button("Vantor warning:", 1);
  ASSERT_TRUE(load("sig.xy", "10 100 0.0\n11 100 3.5\n"));
  EXPECT_FLOAT_EQ(vp.sigY(1, 1), 10.0f) << "a sigma column of 0.0 gives the count's";
  EXPECT_EQ(last_message(), "! " + dir->file("sig.xy") + ": " + tlvr::powder_patterns::Zero_Sigma_Note(1, 1) + " !");
  EXPECT_FLOAT_EQ(vp.sigY(2, 1), 3.5f);
  EXPECT_TRUE(vp.raw_sigma(1));
  EXPECT_EQ(vp.PX_format(1), 10);
  ASSERT_TRUE(load("y.xy", "5\n6\n7\n"));
  EXPECT_EQ(vp.nombre_de_points(2), 3);
  EXPECT_FLOAT_EQ(vp.X(3, 2), 3.0f) << "one column plots against 1, 2, 3 ...";
  EXPECT_FLOAT_EQ(vp.Y(3, 2), 7.0f);
  ASSERT_TRUE(load("blank.xy", "10\t1\n11\t2\n\n"));
  EXPECT_EQ(vp.nombre_de_points(3), 2) << "a final blank line adds no point; tabs read as blanks";
  // A repeated X is refused at its line, as in .chi files: the file would
  // otherwise lose one of the two values without a word.
  drv::answer_button("Vantor message:", 1);
  EXPECT_FALSE(load("repeat.xy", "10 1\n10 5\n11 2\n"));
  EXPECT_EQ(last_message(), "!! Continuous points have same X =     10.00000 values at line 2 !!");
  ASSERT_TRUE(load("repeat.xy", "10 1\n10.5 5\n11 2\n"));
  EXPECT_EQ(vp.nombre_de_points(4), 3);
  ASSERT_TRUE(load("dash.xy", "a title\n---------- x\n20 1\n21 2\n"));
  EXPECT_FLOAT_EQ(vp.X(1, 5), 20.0f) << "the data follow the dashed line";
  std::string xy;
  for (int i = 0; i < 8; ++i) xy += std::to_string(30 + i) + " " + std::to_string(i) + "\n";
  ASSERT_TRUE(load("title.dat", "XYDATA\n\"My \"title\"\"\nh3\nh4\nh5\nh6\n! c1\n! c2\n" + xy));
  EXPECT_FLOAT_EQ(vp.X(1, 6), 30.0f) << "an XYDATA file with two ! lines starts its data at line 9";
  EXPECT_EQ(vp.nombre_de_points(6), 8);
  EXPECT_EQ(vp.legend_main.text, "\"My \"title\"\"");
  ASSERT_TRUE(load("igor.int", "IGOR\nh2\nh3\n1 10\n1 11\n2 12\nEND\n3 13\n"));
  EXPECT_EQ(vp.nombre_de_points(7), 3) << "an IGOR .int file keeps repeated X and ends at END";
  drv::answer_button("Vantor message:", 1);
  EXPECT_FALSE(load("same.chi", "title\nh2\nh3\n3\n12.5 1\n12.5 2\n13 3\n"));
  EXPECT_EQ(last_message(), "!! Continuous points have same X =     12.50000 values at line 6 !!");
  EXPECT_EQ(vp.Npat, 7) << "the counters are taken back";
  ASSERT_TRUE(load("good.chi", "title\nh2\nh3\n2\n12.5 1\n13 2\n"));
  EXPECT_EQ(vp.nombre_de_points(8), 2);
}

// Commas separate the columns as blanks do: a comma-separated file gives
// its x, y (and sigma) columns, never one column of its first values; an
// empty value between two commas is refused at its line.
TEST_F(VantorLoader, CommaSeparatedColumnsAreColumns) {
  start("[OPTIONS]\nsigma_arrays         = Y\n");
  struct Case {
    std::string name, text;
    std::vector<float> x, y, s;  // s empty: counting sigmas
  };
  const std::vector<Case> cases = {
      {"a.csv", "10.0,100\n10.5,110\n11.0,120\n11.5,90\n", {10.0f, 10.5f, 11.0f, 11.5f}, {100, 110, 120, 90}, {}},
      {"b.csv", "10.0, 100, 5\n10.5, 110, 6\n", {10.0f, 10.5f}, {100, 110}, {5, 6}},
      {"c.csv", "! x, y\n20,\t4\n21,\t9\n22,\t16,\n", {20, 21, 22}, {4, 9, 16}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load(c.name, c.text)) << last_message();
    const int p = vp.Npat;
    ASSERT_EQ(vp.nombre_de_points(p), static_cast<int>(c.x.size()));
    for (std::size_t k = 0; k < c.x.size(); ++k) {
      const int i = static_cast<int>(k) + 1;
      EXPECT_FLOAT_EQ(vp.X(i, p), c.x[k]);
      EXPECT_FLOAT_EQ(vp.Y(i, p), c.y[k]);
      EXPECT_FLOAT_EQ(vp.sigY(i, p), c.s.empty() ? std::sqrt(c.y[k]) : c.s[k]);
    }
  }
  const int shown = vp.Npat;
  drv::answer_button("Vantor message: ERROR in file " + dir->file("gap.csv"), 1);
  EXPECT_FALSE(load("gap.csv", "10.0,100\n10.5,,110\n11.0,120\n"));
  EXPECT_EQ(last_message(), "Error reading X and Y data at line 2: \"10.5,,110\" (its value 2 does not read as a number)");
  EXPECT_EQ(vp.Npat, shown);
}

TEST_F(VantorLoader, MultiColumnFilesGiveOnePatternPerColumn) {
  start("[DIMENSIONS OF ARRAYS]\n 3\n 1000\n 100\n");
  drv::answer_button("Select columns to plot -", 1);
  drv::answer_button("Vantor warning:", 1);
  ASSERT_TRUE(load("multi.dat", "10 1 2 3 4\n11 5 6 7 8\n12 9 10 11 12\n"));
  EXPECT_EQ(prompts_titled("Vantor warning:"), 1);
  EXPECT_EQ(drv::prompts().front().message,
            "! The file holds 4 Y columns: only the first 3 are read (Max_Patterns = 3 in Vantor.set) !")
      << "the column the store does not hold is said";
  EXPECT_EQ(vp.Npat, 3) << "five columns with three patterns: columns 2 to 4";
  EXPECT_EQ(vp.data_file(1).name, "column  2");
  EXPECT_EQ(vp.data_file(3).name, "column  4");
  EXPECT_FLOAT_EQ(vp.X(3, 3), 12.0f) << "X copied to every pattern";
  EXPECT_FLOAT_EQ(vp.Y(2, 3), 7.0f);
  EXPECT_FALSE(vp.sigma(3));
  EXPECT_EQ(prompts_titled("Select columns to plot -"), 1);
  EXPECT_EQ(vp.nb_item, 8);
  ASSERT_TRUE(load("next.xy", "10 1\n11 2\n"));
  EXPECT_EQ(vp.Npat, 3) << "the next file replaces the last pattern";
  EXPECT_EQ(vp.data_file(3).name, "next.xy");
}

TEST_F(VantorLoader, TimeOfFlightIsNotMixedWithConstantWavelength) {
  start();
  ASSERT_TRUE(load("tof.xy", "2000 1\n2001 2\n"));
  EXPECT_TRUE(vp.data_tof);
  EXPECT_FALSE(vp.data_2theta);
  EXPECT_EQ(vp.legend_X.text, "t.o.f. (microsec.)");
  vp = Vantor_Params{};
  start();
  ASSERT_TRUE(load("a.xy", "10 1\n11 2\n"));
  drv::answer_button("Vantor message: " + dir->file("b.xy"), 1);
  EXPECT_FALSE(load("b.xy", "2000 1\n2001 2\n"));
  EXPECT_EQ(last_message(), "! Constant wavelength data cannot be mixed with time of flight data !");
  EXPECT_EQ(vp.Npat, 1);
}

TEST_F(VantorLoader, FailuresLeaveTheStoreAsItWas) {
  start();
  ASSERT_TRUE(load("a.xy", "10 1\n11 2\n"));
  drv::answer_button("Vantor message:", 1, true);
  drv::answer_button("Vantor warning:", 1);
  EXPECT_FALSE(load("comments.xy", "! only\n# comments\n\nrem\n"));
  EXPECT_EQ(last_message(), dir->file("comments.xy") + " file contains no data !!");
  EXPECT_FALSE(load("a.xy", "", 9));
  EXPECT_EQ(last_message(), "Extension and data file format not compatible");
  EXPECT_EQ(drv::prompts().back().title, "Vantor warning:");
  EXPECT_FALSE(load("none.xy", ""));
  EXPECT_EQ(last_message(), "! ERROR OPENING THE " + dir->file("none.xy") + " FILE !");
  drv::answer_button("Vantor message: ERROR in file " + dir->file("bad.xy"), 1);
  EXPECT_FALSE(load("bad.xy", "10 1\n11 x\n"));
  EXPECT_EQ(drv::prompts().back().title, "Vantor message: ERROR in file " + dir->file("bad.xy"));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nb_pattern_to_plot, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 2);
  drv::answer_button("Vantor message: ERROR in file " + dir->file("a.xy"), 1);
  EXPECT_FALSE(load("a.xy", "", 4)) << "a column file read as a KW3 file ends inside its header";
  EXPECT_EQ(last_message(), "Error reading line 3");
  EXPECT_EQ(vp.Npat, 1);
}

// A line that does not read is named by its number in the file and shown;
// a binary file is refused before its bytes are taken for lines. The
// patterns shown stay as they were.
TEST_F(VantorLoader, DamagedColumnFilesNameTheLine) {
  start("[DIMENSIONS OF ARRAYS]\n 5\n 1000\n 100\n");
  ASSERT_TRUE(load("a.xy", "10 1\n11 2\n"));
  struct Case {
    std::string name, text, title, message;
  };
  const std::string error = "Vantor message: ERROR in file ";
  std::string binary = "PK";
  for (int i = 0; i < 600; ++i) binary += static_cast<char>((i * 37) % 256);
  const std::vector<Case> cases = {
      {"two.xy", "! heading\n10 1\n11 2\n12 x\n13 4\n", error, "Error reading X and Y data at line 4: \"12 x\" (its value 2 does not read as a number)"},
      {"one.xy", "5\n6\n7\n8..9\n", error, "Error reading Y data at line 4: \"8..9\" (its value 1 does not read as a number)"},
      {"three.xy", "10 1 1\n11 2 1\n12 3 y\n", error, "Error reading X, Y and sigmas data at line 3: \"12 3 y\" (its value 3 does not read as a number)"},
      {"many.xy", "10 1 2 3 4\n11 5 6 7 8\n12 9 10 11 1.2.3\n", error,
       "Error reading X and Y data at line 3: \"12 9 10 11 1.2.3\" (its value 5 does not read as a number)"},
      {"long.xy", "10 1\n11 " + std::string(80, '7') + "e9999\n", error,
       "Error reading X and Y data at line 2: \"11 " + std::string(57, '7') + " ...\" (its value 2 is not a finite number)"},
      // Values beyond the reals: 1e39 reads as infinite.
      {"intensity.xy", "10 1 1\n11 1e39 1\n12 3 1\n", error, "Error reading X, Y and sigmas data at line 2: \"11 1e39 1\" (its value 2 is not a finite number)"},
      {"sigma.xy", "10 1 1\n11 2 1e39\n12 3 1\n", error, "Error reading X, Y and sigmas data at line 2: \"11 2 1e39\" (its value 3 is not a finite number)"},
      {"x.xy", "10 1 1\n1e39 2 1\n12 3 1\n", error, "Error reading X, Y and sigmas data at line 2: \"1e39 2 1\" (its value 1 is not a finite number)"},
      // After XYDATA, its five heading lines and the headings of the
      // columns, a first point line with a word is refused at its line, as
      // the engine refuses it: a line that holds a number is no heading.
      {"xydata.xy", "XYDATA\nt\nh3\nh4\nh5\nh6\n2theta counts sigma\nabc 144.0 12.0\n20.05 130.0 11.4\n", error,
       "Error reading X, Y and sigmas data at line 8: \"abc 144.0 12.0\" (its value 1 does not read as a number)"},
      {"xydata_y.xy", "XYDATA\nt\nh3\nh4\nh5\nh6\n20.0 abc 12.0\n20.05 130.0 11.4\n", error,
       "Error reading X, Y and sigmas data at line 7: \"20.0 abc 12.0\" (its value 2 does not read as a number)"},
      {"image.xy", binary, "Vantor message: " + dir->file("image.xy"),
       "! " + dir->file("image.xy") + " is not a text file: it cannot be read as columns of numbers (format 1) !"},
  };
  drv::answer_button("Select columns to plot -", 1, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = c.title == error ? error + dir->file(c.name) : c.title;
    drv::answer(title, [](const drv::Prompt_Info&) { return drv::Prompt_Reply{1}; });
    EXPECT_FALSE(load(c.name, c.text));
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().title.substr(0, title.size()), title);
    EXPECT_EQ(last_message(), c.message);
    EXPECT_EQ(vp.Npat, 1);
    EXPECT_EQ(vp.nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(vp.Y(2, 1), 2.0f);
  }
  // Text in another code page is text: its stray bytes above 127 read.
  ASSERT_TRUE(load("latin.xy", "! \xE9" "chantillon \xC5\n10 1\n11 2\n"));
  // The headings of the columns after XYDATA's five heading lines are
  // heading lines, as the engine takes them.
  ASSERT_TRUE(load("columns.xy", "XYDATA\nt\nh3\nh4\nh5\nh6\n! a remark\n2theta counts sigma\n20.0 144.0 12.0\n20.05 130.0 11.4\n"));
  EXPECT_EQ(vp.nombre_de_points(vp.Npat), 2);
  EXPECT_FLOAT_EQ(vp.X(1, vp.Npat), 20.0f);
}

TEST_F(VantorLoader, NoPointBeyondTheLimit) {
  start("[DIMENSIONS OF ARRAYS]\n 15\n 50\n 100\n");
  std::string lines;
  for (int i = 0; i < 49; ++i) lines += std::to_string(10 + i) + " 1\n";
  ASSERT_TRUE(load("fits.xy", lines));
  EXPECT_EQ(vp.nombre_de_points(1), 49);
  ASSERT_TRUE(load("full.xy", lines + "99 1\n\n"));
  EXPECT_EQ(vp.nombre_de_points(2), 50) << "a file of exactly MaxPoints points loads whole";
  drv::answer_button("Vantor message:", 1);
  EXPECT_FALSE(load("over.xy", lines + "99 1\n100 1\n101 1\n"));
  EXPECT_EQ(last_message(), "! NPTS = 52. Please increase MaxPoints in \"vantor.set !") << "the file's own count";
  EXPECT_EQ(vp.Npat, 2);
}

// The x, y, e files reduction programs write begin with "'" comment lines:
// they are passed as "!" and "#" lines are, and the line numbers of a
// damaged file still count them.
TEST_F(VantorLoader, QuoteCommentLinesArePassed) {
  start();
  const std::string heading = "' File generated by a reduction program:\n' Instrument: a diffractometer\n"
                              "' The X-axis unit is: TOF\n' Data for spectra :0\n";
  drv::answer_button("Vantor warning:", 1);
  ASSERT_TRUE(load("bank.xye", heading + "10000 5 1.5\n10010 6 2\n10020 7 0\n")) << last_message();
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 10000.0f);
  EXPECT_FLOAT_EQ(vp.sigY(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(vp.sigY(3, 1), std::sqrt(7.0f)) << "its sigma of 0 is said, that of its count taken";
  EXPECT_EQ(last_message(), "! " + dir->file("bank.xye") + ": " + tlvr::powder_patterns::Zero_Sigma_Note(7, 1) + " !");
  EXPECT_TRUE(vp.data_tof);
  drv::answer_button("Vantor message: ERROR in file " + dir->file("bad.xye"), 1);
  EXPECT_FALSE(load("bad.xye", heading + "10000 5 1.5\n10010 x 2\n"));
  EXPECT_EQ(last_message(), "Error reading X, Y and sigmas data at line 6: \"10010 x 2\" (its value 2 does not read as a number)");
}

// Without a settings file, or with one without its section of limits, the
// store holds the patterns synchrotron instruments write (59497 points and
// more).
TEST_F(VantorLoader, TheDefaultLimitsHoldSynchrotronPatterns) {
  start();
  EXPECT_GE(vp.MaxPoints, 100000) << "a settings file without its section";
  std::string lines;
  for (int i = 0; i < 59497; ++i) lines += std::to_string(2.0 + 0.001 * i) + " " + std::to_string(100 + i % 17) + "\n";
  ASSERT_TRUE(load("11bm.xy", lines)) << last_message();
  EXPECT_EQ(vp.nombre_de_points(1), 59497);
  fs::remove(dir->file("vantor.set"));
  vp.MaxPoints = 1;
  get_dimensions_arrays();
  EXPECT_GE(vp.MaxPoints, 100000) << "no settings file";
}

TEST_F(VantorLoader, SigmaArraysKeepEachPatternsSigmas) {
  start("[OPTIONS]\nsigma_arrays = Y\n");
  ASSERT_TRUE(load("a.xy", "10 4\n11 9\n"));
  ASSERT_TRUE(load("b.xy", "10 16\n11 25\n"));
  ASSERT_TRUE(load("c.xy", "10 36\n11 49\n"));
  EXPECT_FLOAT_EQ(vp.sigY(1, 1), 2.0f) << "pattern 1's sigmas in column 1";
  EXPECT_FLOAT_EQ(vp.sigY(2, 2), 5.0f);
  EXPECT_FLOAT_EQ(vp.sigY(1, 3), 6.0f);
  EXPECT_FLOAT_EQ(vp.sigY(2, 3), 7.0f);
}

// An XYSigma file of the library's writer (the summed numors of the numor
// programs) with values F14.5 cannot hold or give back -- count sums of 1e8
// and more, deviations with digits below its decimals -- opens with every
// value as written.
TEST_F(VantorLoader, AnXYSigmaFileOfTheLibraryWriterReadsBackAsWritten) {
  start();
  namespace pp = tlvr::powder_patterns;
  const pp::Powder_Pattern_Type out = xysigma_wide_values::pattern();
  const std::size_t n = xysigma_wide_values::points().size();
  pp::Save_Pattern_XYSigma(dir->file("summed.xys"), out);
  ASSERT_FALSE(pp::Err_Patterns) << pp::Err_Patterns_Message;
  ASSERT_TRUE(load("summed.xys", "")) << last_message();
  ASSERT_EQ(vp.nombre_de_points(1), static_cast<int>(n));
  for (std::size_t k = 0; k < n; ++k) {
    const int i = static_cast<int>(k) + 1;
    EXPECT_EQ(vp.X(i, 1), out.x[k]) << i;
    EXPECT_EQ(vp.Y(i, 1), out.y[k]) << i;
    EXPECT_EQ(vp.sigY(i, 1), std::sqrt(out.sigma[k])) << i;
  }
}

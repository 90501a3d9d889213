// The control file's lines read whole, as px2k reads them: every data line of
// the demo and of the templates cut after each of its values, ended early by
// a remark and given a value too many, and the cases users met (relaxation
// factors left out, a remark inside the wavelength line, a region of one
// value, a count of two values, a contribution flag of 2).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console_test_program.h"

namespace {

using namespace tlvr::engine::console_test;

const std::string px2k = PX2K_PROGRAM;
const fs::path demo_dir = PX2K_DEMO_DIR;
const fs::path examples_dir = PX2K_EXAMPLES_DIR;

// The screen with each long message line joined again: the continuation
// lines of a message begin " =>     ".
std::string unwrapped(std::string text) {
  const std::string continuation = "\n =>     ";
  for (std::size_t at; (at = text.find(continuation)) != std::string::npos;) text.replace(at, continuation.size(), " ");
  return text;
}

bool has_text(const Program_Result& r, const std::string& text) {
  return unwrapped(r.output).find(text) != std::string::npos;
}

std::string check_line(int line) {
  const std::string number = "      " + std::to_string(line);
  return "Please check your input file at line: " + number.substr(number.size() - 6) + " !";
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (line[at] == '!') break;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool number_word(const std::string& word) {
  const std::size_t c = word[0] == '-' || word[0] == '+' ? 1 : 0;
  return c < word.size() && (std::isdigit(static_cast<unsigned char>(word[c])) != 0 || word[c] == '.');
}

// A data line of a control file: its number (from 1), its indentation and
// values, and whether it is an atom line (a label and a type first).
struct Data_Line {
  int number = 0;
  std::string indent;
  std::vector<std::string> values;
  bool atom = false;
  // The line of its first `n` values, as a user cuts it.
  std::string first(std::size_t n) const {
    std::string line = indent;
    for (std::size_t k = 0; k < n; ++k) line += (k == 0 ? "" : "  ") + values[k];
    return line;
  }
};

// The data lines the reader takes as records of values: every line but the
// comments, the title, the phase name (a word before the atom block) and
// the space-group symbol; the "Pattern to plot" line among them.
std::vector<Data_Line> data_lines(const Lines& lines) {
  std::vector<Data_Line> found;
  bool atoms = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '!' || line.find_first_not_of(' ') == std::string::npos) {
      if (line.rfind("!Atom", 0) == 0) atoms = true;
      continue;
    }
    if (line.find("<--") != std::string::npos) continue;
    const std::vector<std::string> values = words_of(line);
    if (values.empty()) continue;
    if (!number_word(values[0]) && !atoms) continue;
    Data_Line d;
    d.number = static_cast<int>(i) + 1;
    d.indent = line.substr(0, line.find_first_not_of(' '));
    d.values = values;
    d.atom = !number_word(values[0]);
    found.push_back(d);
  }
  return found;
}

// A control file of the bundled ones, with the lines where the format itself
// lets a line end before its last field (line, values).
struct Template {
  std::string code;
  std::string text;
  std::vector<std::pair<int, std::size_t>> shorter_forms;
};

std::vector<Template> templates() {
  std::vector<Template> t = {{"silicon", file_text(demo_dir / "silicon.pcr"), {}},
                             {"xray_bragg_brentano", file_text(examples_dir / "xray_bragg_brentano.pcr"), {}},
                             {"time_of_flight", file_text(examples_dir / "time_of_flight.pcr"), {}}};
  // In time of flight the cycle line ends after Thmax, the zero line after
  // the bank value (no codeword, MORE 0), as the writer writes them.
  const Lines tof = lines_of(t[2].text);
  for (std::size_t i = 1; i < tof.size(); ++i) {
    if (tof[i - 1].rfind("!NCY", 0) == 0) t[2].shorter_forms.push_back({static_cast<int>(i) + 1, 9});
    if (tof[i - 1].find("2ThetaBank") != std::string::npos) t[2].shorter_forms.push_back({static_cast<int>(i) + 1, 7});
  }
  return t;
}

// A reading of the control file: refused with its line named, or taken
// (the run then stops at the data file, which these runs do not have).
struct Reading {
  Program_Result result;
  bool refused() const { return has_text(result, "Error reading the PCR file"); }
};

Reading read_with_line(const Template& t, int number, const std::string& line) {
  Lines lines = lines_of(t.text);
  lines.at(static_cast<std::size_t>(number - 1)) = line;
  Program_Directory dir;
  dir.write(t.code + ".pcr", joined(lines));
  return {dir.start(px2k, {t.code})};
}

bool shorter_form(const Template& t, int number, std::size_t values) {
  for (const auto& [line, n] : t.shorter_forms)
    if (line == number && n == values) return true;
  return false;
}

// Every data line cut after each of its values is refused, naming the line
// and what it lacks; a value left out is never read as 0.
TEST(ConsoleLinesReadWhole, EveryLineCutAfterEachOfItsValuesIsRefusedNamingIt) {
  for (const Template& t : templates()) {
    for (const Data_Line& d : data_lines(lines_of(t.text))) {
      for (std::size_t k = 1; k < d.values.size(); ++k) {
        SCOPED_TRACE(t.code + ", line " + std::to_string(d.number) + " cut after value " + std::to_string(k) + ": " +
                     d.first(k));
        const Reading r = read_with_line(t, d.number, d.first(k));
        if (shorter_form(t, d.number, k)) {
          EXPECT_FALSE(r.refused()) << r.result.output;
          continue;
        }
        EXPECT_TRUE(r.refused()) << r.result.output;
        EXPECT_NE(r.result.status, 0);
        EXPECT_TRUE(has_text(r.result, check_line(d.number))) << r.result.output;
        // An atom line without its five numbers says so; any other line
        // names what it was read as and how far it goes.
        const std::string said = d.atom && k < 7 ? " numbers x, y, z, Biso and Occ after the label and the type"
                                                 : "Line " + std::to_string(d.number) + " ends after " +
                                                       std::to_string(k) + (k == 1 ? " value, where " : " values, where ");
        EXPECT_TRUE(has_text(r.result, said)) << said << "\n" << r.result.output;
      }
    }
  }
}

// A remark ends a line's values: one after the last value is a remark, one
// before it cuts the line, which is refused as ending at its remark.
TEST(ConsoleLinesReadWhole, ARemarkAfterEachValueEndsTheLineThere) {
  for (const Template& t : templates()) {
    for (const Data_Line& d : data_lines(lines_of(t.text))) {
      for (std::size_t k = 1; k <= d.values.size(); ++k) {
        const std::string line = d.first(k) + "  ! a remark, 1 2 3";
        SCOPED_TRACE(t.code + ", line " + std::to_string(d.number) + ": " + line);
        const Reading r = read_with_line(t, d.number, line);
        if (k == d.values.size() || shorter_form(t, d.number, k)) {
          EXPECT_FALSE(r.refused()) << r.result.output;
          continue;
        }
        EXPECT_TRUE(r.refused()) << r.result.output;
        EXPECT_TRUE(has_text(r.result, check_line(d.number))) << r.result.output;
        if (!d.atom || k >= 7) {
          EXPECT_TRUE(has_text(r.result, "Line " + std::to_string(d.number) + " ends at its remark \"! a remark, 1 2 3\""))
              << r.result.output;
        }
      }
    }
  }
}

// A value more than a line holds is refused at its line: which of the two
// was meant is not for the reader to guess.
TEST(ConsoleLinesReadWhole, AValueTooManyIsRefusedNamingTheLine) {
  for (const Template& t : templates()) {
    for (const Data_Line& d : data_lines(lines_of(t.text))) {
      const std::string line = d.first(d.values.size()) + "  7";
      SCOPED_TRACE(t.code + ", line " + std::to_string(d.number) + ": " + line);
      const Reading r = read_with_line(t, d.number, line);
      EXPECT_TRUE(r.refused()) << r.result.output;
      EXPECT_TRUE(has_text(r.result, "Line " + std::to_string(d.number) + " holds " +
                                         std::to_string(d.values.size() + 1) + " values, where "))
          << r.result.output;
      EXPECT_TRUE(has_text(r.result, ", \"7\", is one too many")) << r.result.output;
      EXPECT_TRUE(has_text(r.result, check_line(d.number))) << r.result.output;
    }
  }
}

const std::string demo_pcr = file_text(demo_dir / "silicon.pcr");
const std::string demo_dat = file_text(demo_dir / "silicon.dat");

// The demo with line `number` (from 1) replaced by the given lines.
std::string demo_with(int number, const std::string& line, const std::string& pcr = demo_pcr) {
  Lines lines = lines_of(pcr);
  lines.at(static_cast<std::size_t>(number - 1)) = line;
  return joined(lines);
}

// The line of the demo that follows the comment beginning with `comment`.
int demo_line_after(const std::string& comment, const std::string& pcr = demo_pcr) {
  const Lines lines = lines_of(pcr);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind(comment, 0) == 0) return static_cast<int>(i) + 2;
  ADD_FAILURE() << comment;
  return 0;
}

// The lines users met, each refused at its line with what it was read as and
// what it lacks or holds too many, the control file kept; the sound line
// beside each refines.
TEST(ConsoleLinesReadWhole, TheLinesUsersMetAreRefusedAtTheirLine) {
  const int plot = demo_line_after("!  2Th1/TOF1");
  const int wavelength = demo_line_after("! Lambda1"), cycle = demo_line_after("!NCY"),
            count = demo_line_after("!NCY") + 2, region = cycle + 1;
  // One excluded region (Nex 1 on the flag line), read after the range line.
  const std::string one_region = with_field(demo_pcr, 3, 5, "1");
  const auto with_region = [&](const std::string& line) {
    return demo_with(cycle, lines_of(demo_pcr).at(static_cast<std::size_t>(cycle - 1)) + "\n" + line, one_region);
  };
  // A distance restraint (Dis 1 on the phase line) after the profile block.
  const int phase_line = demo_line_after("!Nat");
  const std::string restrained = with_field(demo_pcr, phase_line, 2, "1");
  const auto with_restraint = [&](const std::string& line) {
    const int plot = demo_line_after("!  2Th1/TOF1", restrained) - 1;
    return demo_with(plot, "!Distance restraint\n" + line + "\n" + lines_of(restrained).at(static_cast<std::size_t>(plot - 1)),
                     restrained);
  };
  struct Case {
    std::string what;
    std::string pcr;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"the relaxation factors left out", demo_with(cycle, " 15  0.10"),
       {"Line 12 ends after 2 values, where the cycle line holds 11 values (NCY Eps R_at R_an R_pr R_gl Thmin Step Thmax",
        "R_at, R_an, R_pr, R_gl, Thmin, Step, Thmax, PSD and Sent0 are missing", check_line(cycle)}},
      {"R_gl left out", demo_with(cycle, " 20  0.10  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000"),
       {"Line 12 ends after 10 values, where the cycle line holds 11 values", "Sent0 is missing", check_line(cycle)}},
      {"a remark inside the wavelength line", demo_with(wavelength, " 1.540560 1.540560 0.00000 70.000 ! CuKa1 only"),
       {"Line 9 ends at its remark \"! CuKa1 only\" after 4 values, where the wavelength line of pattern 1 holds 10",
        "Wdt, Cthm, muR, AsyLim, Rpolarz and 2nd-muR are missing", check_line(wavelength)}},
      {"a region of one value", with_region("  0.00 ! region"),
       {"Line 13 ends at its remark \"! region\" after 1 value, where excluded region 1 of pattern 1 (Nex = 1) holds 2",
        "(LowT HighT): HighT is missing", check_line(region)}},
      {"a region from -5 alone", with_region("-5.00 ! from -5"),
       {"Line 13 ends at its remark \"! from -5\" after 1 value", check_line(region)}},
      // An imported file that puts its region after the background block:
      // the count line is read as the region and refused as one.
      {"a region after the background block",
       demo_with(demo_line_after("!   Background") + 1,
                 lines_of(demo_pcr).at(static_cast<std::size_t>(demo_line_after("!   Background"))) + "\n  0.00  25.00",
                 one_region),
       {"Line 14 ends at its remark \"!Number of refined param ...\" after 1 value, where excluded region 1 of pattern "
        "1 (Nex = 1) holds 2",
        check_line(count), "The excluded regions follow the line of Thmin, Step and Thmax"}},
      {"a region of three values", with_region("  0 25 30"),
       {"Line 13 holds 3 values, where excluded region 1 of pattern 1 (Nex = 1) holds 2 values (LowT HighT): its 3rd",
        "\"30\", is one too many", check_line(region)}},
      {"two counts of refined parameters", demo_with(count, "      5 6    !Number of refined parameters"),
       {"Line 14 holds 2 values, where the number of refined parameters holds 1 value: its 2nd value, \"6\", is one too",
        check_line(count)}},
      // The plot line, the demo's last: a pattern that is no whole number, or
      // the line cut to its range, once ran with the plot's defaults and
      // left the line out of the rewritten file.
      {"a pattern to plot of 1.", demo_with(plot, "   20.000     120.000       1."),
       {"integer field found real", check_line(plot)}},
      {"the plot line cut to its range", demo_with(plot, "   20.000     120.000"),
       {"Line " + std::to_string(plot) + " ends after 2 values, where the plot line holds 3 values",
        "Pattern is missing", check_line(plot)}},
      {"a distance restraint without its sigma", with_restraint("Si   Si   -1   0.0  0.0  0.0  2.35169"),
       {"ends after 7 values, where distance restraint 1 of phase 1 (Dis = 1) (the block of phase 1 of 1) holds 8 values "
        "(Atom1 Atom2 Code x y z",
        "Sigma is missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program_Directory dir;
    dir.write("silicon.pcr", c.pcr);
    dir.write("silicon.dat", demo_dat);
    const Program_Result r = dir.start(px2k, {"silicon"});
    EXPECT_NE(r.status, 0) << r.output;
    for (const std::string& text : c.said) EXPECT_TRUE(has_text(r, text)) << text << "\n" << r.output;
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), c.pcr);
    EXPECT_FALSE(fs::exists(dir.run() / "silicon.new"));
  }
  // The same lines whole read and refine.
  for (const std::string& pcr : {with_region("  0.00  25.00 ! region"),
                                 with_restraint("Si   Si   -1   0.0  0.0  0.0  2.35169  0.01 ! sigma")}) {
    Program_Directory dir;
    dir.write("silicon.pcr", pcr);
    dir.write("silicon.dat", demo_dat);
    const Program_Result r = dir.start(px2k, {"silicon"});
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// The !Contributions line of a control file the engine rewrote (the NPATT
// layout): one flag, 0 or 1, for each pattern; a flag too many or a flag of
// 2 is refused at its line.
TEST(ConsoleLinesReadWhole, TheContributionsLineGivesOneFlagOfZeroOrOneAPattern) {
  Program_Directory dir;
  dir.write("silicon.pcr", demo_with(demo_line_after("!NCY"), lines_of(demo_pcr).at(11).replace(1, 2, " 1")));
  dir.write("silicon.dat", demo_dat);
  ASSERT_EQ(dir.start(px2k, {"silicon"}).status, 0);
  const std::string rewritten = file_text(dir.run() / "silicon.pcr");
  ASSERT_NE(rewritten.find("NPATT"), std::string::npos) << rewritten;
  const int flags = demo_line_after("!Contributions", rewritten);
  struct Case {
    std::string line;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {" 1 1 1", {"holds 3 values, where the !Contributions line of phase 1 (one flag, 0 or 1, for each of the 1",
                  "its 2nd value, \"1\", is one too many"}},
      {" 2", {"The !Contributions line of phase 1 gives pattern 1 the flag 2: a phase contributes to a pattern (1) or not (0)"}},
      {" -1", {"gives pattern 1 the flag -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Program_Directory run;
    const std::string pcr = demo_with(flags, c.line, rewritten);
    run.write("silicon.pcr", pcr);
    run.write("silicon.dat", demo_dat);
    const Program_Result r = run.start(px2k, {"silicon"});
    EXPECT_NE(r.status, 0) << r.output;
    for (const std::string& text : c.said) EXPECT_TRUE(has_text(r, text)) << text << "\n" << r.output;
    EXPECT_TRUE(has_text(r, check_line(flags))) << r.output;
    EXPECT_EQ(file_text(run.run() / "silicon.pcr"), pcr);
  }
}

// The data of Ins 10 hold the values of the file's other lines on every
// line: an x alone (the last line cut, or a line in the middle) or a point
// without the deviation the others give stops the run at its line, the
// control file kept, no profile written from a point of counts the file
// never held; a CSV scan (Ins 13) holds x and the counts on each line.
TEST(ConsoleLinesReadWhole, AColumnDataLineCutShortIsRefusedAtItsLine) {
  const Lines data = lines_of(demo_dat);
  const int last = static_cast<int>(data.size());
  const auto cut = [&](int line, std::size_t values) {
    Lines changed = data;
    const std::vector<std::string> w = words_of(changed.at(static_cast<std::size_t>(line - 1)));
    std::string text = "  ";
    for (std::size_t k = 0; k < values && k < w.size(); ++k) text += (k == 0 ? "" : "  ") + w[k];
    changed.at(static_cast<std::size_t>(line - 1)) = text;
    return joined(changed);
  };
  // The demo's points as a CSV scan (Ins 13): its keyword lines, then x and
  // the counts on each line; `point` (from 1) written as `written` instead.
  const std::size_t first_point = 6;  // the demo's data lines begin after its heading
  const int points = last - static_cast<int>(first_point);
  const auto csv = [&](int point, const std::string& written) {
    std::string text = "[Measurement conditions]\nTitle 1,silicon\nNo. of points," + std::to_string(points) +
                       "\n[Scan points]\nAngle,Intensity\n";
    for (int k = 1; k <= points; ++k) {
      const std::vector<std::string> w = words_of(data.at(first_point + static_cast<std::size_t>(k - 1)));
      text += (k == point ? written : w[0] + "," + w[1]) + "\n";
    }
    return text;
  };
  const int csv_line = 5 + 200;  // point 200 of the scan
  struct Case {
    std::string what;
    std::string file, dat;
    int line;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"the last line cut to its x", "silicon.dat", cut(last, 1), last,
       ": the line does not hold the values of the file's other lines (it holds 1 value, a point needs 3)"},
      {"a line in the middle cut to its x", "silicon.dat", cut(200, 1), 200,
       ": the line does not hold the values of the file's other lines (it holds 1 value, a point needs 3)"},
      {"a point without its deviation", "silicon.dat", cut(200, 2), 200,
       ": the line does not hold the values of the file's other lines (it holds 2 values, a point needs 3)"},
      {"a CSV point cut to its x", "silicon.csv", csv(200, "29.9500"), csv_line,
       ": \"29.9500\" (it holds 1 value, a point needs 2)"},
      {"a CSV point of a third value", "silicon.csv", csv(200, "29.9500,150,12.2"), csv_line,
       ": \"29.9500,150,12.2\" (it holds 3 values, a point of this file holds 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pcr = c.file == "silicon.csv" ? with_field(demo_pcr, 6, 11, "13") : demo_pcr;
    Program_Directory dir;
    dir.write("silicon.pcr", pcr);
    dir.write(c.file, c.dat);
    const Program_Result r = dir.start(px2k, {"silicon"});
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_TRUE(has_text(r, "data file " + c.file + ", line " + std::to_string(c.line) + c.problem)) << r.output;
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), pcr);
    EXPECT_FALSE(fs::exists(dir.run() / "silicon.prf"));
  }
  // The whole scan refines.
  Program_Directory dir;
  dir.write("silicon.pcr", with_field(demo_pcr, 6, 11, "13"));
  dir.write("silicon.csv", csv(0, ""));
  EXPECT_EQ(dir.start(px2k, {"silicon"}).status, 0);
}

// Profile matching refines no atom: the run closes the numbers of the
// atom's codes, and the codes above the declared count are named as the
// file gives them, with the count it declares.
TEST(ConsoleLinesReadWhole, CodesAboveTheCountOfAProfileMatchingFileAreNamedAsTheFileGivesThem) {
  const int phase_line = demo_line_after("!Nat"), count = demo_line_after("!NCY") + 2;
  const std::string matching = with_field(with_field(demo_pcr, phase_line, 7, "2"), count, 1, "7");
  Program_Directory dir;
  dir.write("silicon.pcr", matching);
  dir.write("silicon.dat", demo_dat);
  const Program_Result r = dir.start(px2k, {"silicon"});
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_TRUE(has_text(r, " => Code above the number of refined parameters!, W-Cagl_ph1_pat1 coded 81.00 (parameter "
                          "8): the control file declares 7 refined parameters (line 14)"))
      << r.output;
  EXPECT_FALSE(has_text(r, "declares 6")) << r.output;
  EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), matching);
}

// The rewritten control file writes each value with its own digits, in its
// own field: a value typed in one field (1e-300, a subnormal, a zero of
// another form, 1.00000001) changes that field at most, never how a zero or
// a 1 of another field is written; and the file reads back.
TEST(ConsoleLinesReadWhole, EachValueIsRewrittenWithItsOwnDigitsInItsOwnField) {
  const int cycle = demo_line_after("!NCY"), zero = demo_line_after("!  Zero"), background = zero + 2,
            texture = demo_line_after("!  Pref1");
  // Three cycles, and one excluded region from 0 to 0 (a field the file gives).
  const std::string short_run = with_field(with_field(demo_pcr, cycle, 1, "3"), 3, 5, "1");
  const std::string base = demo_with(cycle, lines_of(short_run).at(static_cast<std::size_t>(cycle - 1)) +
                                                "\n        0.00        0.00",
                                     short_run);
  // The lines of the base: the region line follows the cycle line, the
  // demo's later lines one further on.
  const int region = cycle + 1;
  const auto in_base = [&](int demo_line) { return demo_line > cycle ? demo_line + 1 : demo_line; };
  struct Case {
    std::string what;
    int line, token;
    std::string typed;
    std::string written;  // the field in the rewritten file; "" when as the base's
  };
  const std::vector<Case> cases = {
      {"a zero shift of 1e-300", in_base(zero), 1, "1e-300", ""},
      {"a zero shift of 1e-310", in_base(zero), 1, "1e-310", ""},
      {"a zero shift of the least normal double", in_base(zero), 1, "2.2250738585072014e-308", ""},
      {"a background term of 1e-310", in_base(background), 3, "1e-310", ""},
      {"a Pref2 of 1e-310", in_base(texture), 2, "1e-310", "1e-310"},
      {"an excluded region to 1e-310", region, 2, "1e-310", "1e-310"},
      {"an R_at of 1.00000001", cycle, 3, "1.00000001", "1.00000001"},
  };
  const auto rewritten = [](const std::string& pcr) {
    Program_Directory dir;
    dir.write("silicon.pcr", pcr);
    dir.write("silicon.dat", demo_dat);
    const Program_Result r = dir.start(px2k, {"silicon"});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string text = file_text(dir.run() / "silicon.pcr");
    // The file reads back: a run from it ends normally.
    EXPECT_EQ(dir.start(px2k, {"silicon"}).status, 0);
    return text;
  };
  const Lines base_lines = lines_of(rewritten(base));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Lines lines = lines_of(rewritten(with_field(base, c.line, c.token, c.typed)));
    ASSERT_EQ(lines.size(), base_lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == base_lines[i]) continue;
      // Only the field typed may differ, and only as said.
      const std::vector<std::string> w = words_of(lines[i]), b = words_of(base_lines[i]);
      ASSERT_EQ(w.size(), b.size()) << lines[i] << "\n" << base_lines[i];
      for (std::size_t k = 0; k < w.size(); ++k) {
        if (w[k] == b[k]) continue;
        EXPECT_FALSE(c.written.empty()) << lines[i] << "\n" << base_lines[i];
        EXPECT_EQ(w[k], c.written) << lines[i];
      }
    }
  }
}

// A limit of the dimension file reads as the control file reads a number:
// tabs as blanks, a whole number written as a real or with an exponent of E
// or D; the value then holds the run (a limit too low is refused as the
// value read), and a line of two values gives the standard with its reason.
TEST(ConsoleLinesReadWhole, DimensionFileLimitsReadAsTheControlFileReadsNumbers) {
  struct Case {
    std::string line;  // the MaxREFLX line
    bool runs;
    std::string said;  // on the screen, or empty
  };
  const std::vector<Case> cases = {
      {"MaxREFLX\t=\t4602\t! r", true, ""},
      {"MaxREFLX = 4602.  ! r", true, ""},
      {"MaxREFLX = 4.602e3  ! r", true, ""},
      {"MaxREFLX = 4.602D3  ! r", true, ""},
      {"MaxREFLX = 5.0e0  ! r", false,
       "MaxREFLX = 5 (line 2 of the dimension file pradex.dim in the working directory) holds fewer than"},
      {"MaxREFLX = 4602 5000  ! r", true, "it gives 2 values (4602 5000), a limit is one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Program_Directory dir;
    dir.write("silicon.pcr", demo_pcr);
    dir.write("silicon.dat", demo_dat);
    dir.write("pradex.dim", "MaxPOINT = 70000 ! points\n" + c.line + "\nMaxPARAM = 500 ! p\nMaxOVERL = 2024 ! o\n");
    const Program_Result r = dir.start(px2k, {"silicon"});
    EXPECT_EQ(r.status == 0, c.runs) << r.output;
    EXPECT_EQ(has_text(r, "WARNING: error reading MaxREFLX"), c.said.find("values") != std::string::npos) << r.output;
    if (!c.said.empty()) {
      EXPECT_TRUE(has_text(r, c.said)) << r.output;
    }
  }
}

}  // namespace

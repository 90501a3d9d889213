// sorvan's control file and reflection files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sorvan.h"
#include "sorvan_test_support.h"
#include "tool_tests.h"

namespace {

using tlvr::sorvan::Box_Message;
using tlvr::sorvan::Observed_Reflections;
using tlvr::sorvan::Selection_Conditions;
using sorvan_tests::In_Scratch;

// Checks the two readers that feed the selection, read_sorvan_qzf for the control file and
// read_observed_reflections for powder, SHELX, free-format and CIF data. The tests write small
// files into a scratch directory that is also the current directory, call a reader by bare file
// name, and compare the returned message, the filled conditions or reflections, and the listing on
// disk. Two rules recur: a Box_Message is false when there is nothing to report, and a refused
// file must leave an existing listing untouched. The last test feeds damaged copies of the same
// kinds of file and checks only that reading ends within bounds.
struct Qzf_Case {
  const char* name;
  const char* text;
  char system;
  char centring;
  Box_Message::Kind kind;
  const char* message;  // part of the message expected
};

TEST(SorvanControlFile, KeywordsTable) {
  // 'M' and 'Y' are what the conditions hold when the file does not set them, so the cases without
  // SYST or CENT check the defaults. Only n switches centring off; a missing or unknown letter
  // leaves 'Y'. In the last case the bad value stands on the second line, and the message must
  // count from 1.
  const Qzf_Case cases[] = {
      {"system_lower_case", "Syst h\n", 'H', 'Y', Box_Message::Kind::none, ""},
      {"illegal_system", "SYST X\n", 'X', 'Y', Box_Message::Kind::stop, "Illegal crystal system: X"},
      {"no_system", "TITL something\n", 'M', 'Y', Box_Message::Kind::none, ""},
      {"blank_system", "SYST\n", ' ', 'Y', Box_Message::Kind::stop, "Crystallographic system was undefined!"},
      {"centring_n", "CENT n\n", 'M', 'N', Box_Message::Kind::none, ""},
      {"centring_alone", "CENT\n", 'M', 'Y', Box_Message::Kind::none, ""},
      {"centring_other", "CENT q\n", 'M', 'Y', Box_Message::Kind::none, ""},
      {"bad_threshold", "TITL t\nTHRE abc\n", 'M', 'Y', Box_Message::Kind::stop, "line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    In_Scratch s(std::string("qzf_") + c.name);
    s.write("abc.qzf", c.text);
    Selection_Conditions cond;
    const Box_Message m = tlvr::sorvan::read_sorvan_qzf("abc.qzf", cond);
    EXPECT_EQ(m.kind, c.kind);
    // Finding an empty string succeeds in any text, so the cases without a message are judged by
    // their kind alone.
    EXPECT_NE(m.text.find(c.message), std::string::npos) << m.text;
    // After a stop the conditions are not compared, so the system and centring of those table rows
    // are not checked.
    if (m.kind == Box_Message::Kind::none) {
      EXPECT_EQ(cond.crystal_system, c.system);
      EXPECT_EQ(cond.centring, c.centring);
      EXPECT_EQ(cond.check_centred, c.centring == 'Y');
    }
  }
}

// Every keyword ends at a blank, a tab or a comma alike, the run of them
// after it one separator, and is known by its first four letters however it
// is spelled on (SYSTEM, THRESHOLD): its value is the text after the run.
TEST(SorvanControlFile, EveryKeywordEndsAtABlankATabOrAComma) {
  // The values show their own conversions: the path loses its directories, o and n become
  // capitals, and CELL must pass six numbers.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"TITLE", "A title"}, {"FILE", "/a/b/c.hkl"}, {"SYSTEM", "o"},       {"THRESHOLD", "5.5"}, {"NSIGMA", "2"},
      {"HKL_", "2"},        {"LAMBDA", "1.5406"},   {"CELL", "4 5 6 90 91 92"}, {"ANGMAX", "120"},   {"DFWHM", "2.0"},
      {"CENTRING", "n"}};
  for (const std::string& separator : tool_tests::separator_runs()) {
    std::string text;
    for (const auto& [keyword, value] : lines) text += keyword + separator + value + "\n";
    SCOPED_TRACE(tool_tests::shown_run(separator));
    In_Scratch s("qzf_separators");
    // POWDER takes no value, so it is added once at the end, without a separator.
    s.write("abc.qzf", text + "POWDER\n");
    Selection_Conditions cond;
    ASSERT_FALSE(tlvr::sorvan::read_sorvan_qzf("abc.qzf", cond));
    EXPECT_EQ(cond.title, "A title");
    EXPECT_EQ(cond.hkl_file, "c.hkl");
    EXPECT_EQ(cond.crystal_system, 'O');
    EXPECT_EQ(cond.centring, 'N');
    EXPECT_FLOAT_EQ(cond.threshold, 5.5f);
    EXPECT_FLOAT_EQ(cond.n_sigma, 2.0f);
    EXPECT_EQ(cond.hkl_format, 2);
    EXPECT_FLOAT_EQ(cond.wavelength, 1.5406f);
    // The last of the six cell numbers, which comes out right only if the five before it were
    // split properly.
    EXPECT_FLOAT_EQ(cond.cell_angles[2], 92.0f);
    EXPECT_TRUE(cond.powder);
    EXPECT_FLOAT_EQ(cond.max_angle, 120.0f);
    EXPECT_FLOAT_EQ(cond.fwhm_factor, 2.0f);
  }
}

TEST(SorvanControlFile, ValuesAndFileNames) {
  In_Scratch s("qzf_values");
  // Covers keywords in lower case, a list where one number is wanted (NSIG 2, 9 keeps the 2) and a
  // line with no known keyword, which must pass without a message.
  s.write("abc.qzf",
          "TITL  A title\nFILE /a/b/c.hkl\nsyst o\nTHRE 5.5\nNSIG 2, 9\nHKL_ 2\nLAMB 1.5406\n"
          "CELL 4 5 6 90 91 92\nPOWD\nANGM 120\nDFWH 2.0\nremark line\n");
  Selection_Conditions cond;
  ASSERT_FALSE(tlvr::sorvan::read_sorvan_qzf("abc.qzf", cond));
  EXPECT_EQ(cond.title, "A title");
  EXPECT_EQ(cond.hkl_file, "c.hkl");
  EXPECT_EQ(cond.crystal_system, 'O');
  EXPECT_FLOAT_EQ(cond.threshold, 5.5f);
  EXPECT_FLOAT_EQ(cond.n_sigma, 2.0f);
  EXPECT_EQ(cond.hkl_format, 2);
  EXPECT_FLOAT_EQ(cond.wavelength, 1.5406f);
  EXPECT_FLOAT_EQ(cond.cell_lengths[2], 6.0f);
  EXPECT_FLOAT_EQ(cond.cell_angles[2], 92.0f);
  EXPECT_TRUE(cond.powder);
  EXPECT_FLOAT_EQ(cond.max_angle, 120.0f);
  EXPECT_FLOAT_EQ(cond.fwhm_factor, 2.0f);

  // A cell of five numbers is refused, naming the file, the line and the keyword.
  s.write("bad.qzf", "CELL 4 5 6 90 91\n");
  // Fresh conditions, so that nothing of the good file above can hide what the bad one does.
  Selection_Conditions c2;
  const Box_Message m = tlvr::sorvan::read_sorvan_qzf("bad.qzf", c2);
  EXPECT_EQ(m.kind, Box_Message::Kind::stop);
  EXPECT_NE(m.text.find("CELL"), std::string::npos);
  EXPECT_NE(m.text.find("bad.qzf, line 1"), std::string::npos);

  Selection_Conditions c3;
  EXPECT_EQ(tlvr::sorvan::read_sorvan_qzf("missing.qzf", c3).text, "Error opening the file: missing.qzf");
  // One that is there but cannot be read (a directory of that name) is said
  // to be so.
  std::filesystem::create_directory("folder.qzf");
  EXPECT_EQ(tlvr::sorvan::read_sorvan_qzf("folder.qzf", c3).text,
            "Error opening the file: The file folder.qzf cannot be read: it is a directory");
  std::filesystem::remove("folder.qzf");
  // An empty name is accepted without a message, unlike a name that is not found.
  EXPECT_FALSE(tlvr::sorvan::read_sorvan_qzf("", c3));
}

// A powder file of n reflections at the given angles.
std::string powder_file(const std::vector<float>& angles, float fwhm = 0.4f, int count = -1) {
  // The first line is the title, the second begins with the number of reflections; a negative
  // count argument means the number of angles given.
  std::ostringstream o;
  o << "Pattern of test Lambda: 1.5406 CELL: 4 4 4 90 90 90\n" << (count < 0 ? angles.size() : count) << " SPGr: P 1\n";
  // Intensities rise by 100 a line, so a maximum tells how far the reader looked: 600 means the
  // sixth line. The angle and the FWHM come last on the line.
  for (std::size_t i = 0; i < angles.size(); ++i)
    o << "1 0 " << i << " 1 " << 100.0f * (i + 1) << " 1.0 " << angles[i] << " " << fwhm << "\n";
  return o.str();
}

TEST(SorvanReflectionFiles, KindsTable) {
  // One set of conditions, reflections and listing stream serves all the steps below, so their
  // order matters, and the counts hold only if the reader empties obs.refl on each call.
  In_Scratch s("refl_kinds");
  Selection_Conditions cond;
  cond.code = "abc";
  Observed_Reflections obs;
  std::ofstream listing;

  // Name without "." gets ".hkl"; SHELX ending with 0 0 0 counts that line.
  s.write("data.hkl", "   1   2   3  100.00    1.00\n  -1   0   2   15000     100\n   0   0   0    0.00    0.00\n");
  cond.hkl_file = "data";
  ASSERT_FALSE(tlvr::sorvan::read_observed_reflections(cond, obs, listing));
  // The completed name is written back to the conditions, where the selection later takes it for
  // its listing.
  EXPECT_EQ(cond.hkl_file, "data.hkl");
  ASSERT_EQ(obs.refl.size(), 3u);
  EXPECT_FLOAT_EQ(obs.refl[1].intensity, 150.0f);  // two implied decimals
  EXPECT_FLOAT_EQ(obs.refl[1].sigma, 1.0f);
  EXPECT_FLOAT_EQ(obs.max_intensity, 150.0f);
  // The listing takes its name from cond.code, not from the reflection file.
  EXPECT_TRUE(s.exists("abc.spg"));

  // Free format.
  s.write("free.dat", "1 2 3 10.5 1\n2, 0, 0, 20.0, 2.0\nend\n4 4 4 1 1\n");
  // This name has a dot, so no ending is added to it.
  cond.hkl_file = "free.dat";
  cond.hkl_format = 1;
  ASSERT_FALSE(tlvr::sorvan::read_observed_reflections(cond, obs, listing));
  EXPECT_EQ(obs.refl.size(), 2u);
  EXPECT_EQ(obs.end_note,
            "The reflections of the file free.dat end at line 3, whose field 1 (h) does not read: end; 1 more line "
            "is not read");

  // CIF: a loop that names no k, l nor F squared is refused, naming them.
  cond.hkl_format = 2;
  s.write("empty.cif", "data_x\nloop_\n_refln_index_h\n_refln_F_squared_sigma\n_refln_observed_status\n");
  // cif_file is left as constructed here, and the file is still treated as CIF.
  cond.hkl_file = "empty.cif";
  EXPECT_EQ(tlvr::sorvan::read_observed_reflections(cond, obs, listing).text,
            "The loop of reflections of the CIF file empty.cif (line 3) has no _refln_index_k, _refln_index_l and "
            "_refln_F_squared_meas");

  // A two-line loop in fixed columns whose items do not name h, k, l and F
  // squared is refused too, not read by columns.
  std::ostringstream cif;
  // The loop does name h and sigma, so the message must list just the other three. The calculated
  // F squared does not stand in for the measured one.
  cif << "data_x\nloop_\n_refln_index_h\n_refln_F_squared_calc\n_refln_F_squared_sigma\n"
         "_refln_nonius_diffracted_cos_cstar\n";
  for (int i = 1; i <= 100; ++i) {
    char line[64];
    // The widths 4, 5, 5, 9 and 9 make 32 characters and a newline, well inside the buffer.
    // Numbers in such neat columns could tempt a reader to go by position.
    std::snprintf(line, sizeof line, "%4d%5d%5d%9d%9d\n", i % 7, i % 5, i, 1234567, 12345);
    cif << line << "   0.1 0.2 0.3\n";
  }
  s.write("two.cif", cif.str());
  cond.hkl_file = "two.cif";
  EXPECT_EQ(tlvr::sorvan::read_observed_reflections(cond, obs, listing).text,
            "The loop of reflections of the CIF file two.cif (line 3) has no _refln_index_k, _refln_index_l and "
            "_refln_F_squared_meas");
  // The two reflections of the free-format step must be gone after a refusal, so that a caller
  // cannot work on stale data.
  EXPECT_TRUE(obs.refl.empty());

  // A missing file: the message, and the old listing untouched.
  listing.close();
  // Written after the stream of the earlier reading is closed, so that only the call below could
  // change the file.
  s.write("abc.spg", "old listing\n");
  cond.hkl_file = "nothere.hkl";
  const Box_Message m = tlvr::sorvan::read_observed_reflections(cond, obs, listing);
  EXPECT_EQ(m.kind, Box_Message::Kind::error);
  EXPECT_EQ(m.text, "Sorry, not found the reflection file nothere.hkl");
  EXPECT_EQ(s.read("abc.spg"), "old listing\n");
}

// CIF reflection loops whose tags name their columns are read by the tags,
// whatever the layout of their lines; a record that cannot be read refuses
// the file, naming its line.
TEST(SorvanReflectionFiles, CifLoopsReadByTheirTags) {
  // One row is one file: either the reflections expected, or the message of a refusal with the
  // list left empty.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::array<float, 5>> expected;  // h, k, l, F squared, sigma
    std::string message;                         // of a refusal
  };
  const std::string fcf_head =
      "data_x\n_shelx_refln_list_code 4\nloop_\n _symmetry_equiv_pos_as_xyz\n 'x, y, z'\n '-x, -y, -z'\n"
      "loop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
      " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n";
  // Values must follow the tags. In the first case 399.73 is taken and not the 412.39 before it.
  // In the second, sigma precedes F squared, so "1 2", "3 0.5" and "10" join into h k l = 1 2 3, F
  // squared 10 and sigma 0.5, while 7 8 9 belongs to another loop. A 0 0 0 record ends the list
  // and is not counted, unlike the SHELX line above. One unreadable record refuses the whole file,
  // even after a good one.
  const Case cases[] = {
      {"indented tags, Fo squared after Fc squared",
       fcf_head + "   1   0   0    412.39    399.73     14.28 o\n  -2   1  11      5.00   1.2E+02      3.5 o\n",
       {{1, 0, 0, 399.73f, 14.28f}, {-2, 1, 11, 120.0f, 3.5f}},
       ""},
      {"records across lines, other columns, a comment and the end of the loop",
       "data_y\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_sigma\n"
       "_refln_F_squared_meas\n1 2\n3 0.5 # a comment\n10\n4 5 6 1 20\n\nloop_\n_other_tag\n7 8 9 1 1\n",
       {{1, 2, 3, 10.0f, 0.5f}, {4, 5, 6, 20.0f, 1.0f}},
       ""},
      {"a record 0 0 0 ends the list",
       fcf_head + "   1   1   1  1 2 3 o\n   0   0   0  0 0 0 o\n   2   2   2  1 2 3 o\n", {{1, 1, 1, 2.0f, 3.0f}}, ""},
      {"an unknown value", fcf_head + "   1   0   0  1 2 3 o\n   2   0   0  1 ? 3 o\n", {},
       "The reflection of line 16 of the file r.cif cannot be read: 2   0   0  1 ? 3 o"},
      {"a record cut short", fcf_head + "   1   0   0  1 2 3 o\n   2   0   0  1 2\n", {},
       "The reflection of line 16 of the file r.cif is cut short: the loop has 7 items a reflection"},
      {"no reflection loop", "data_z\n_cell_length_a 5\n", {},
       "The CIF file r.cif has no loop of reflections with _refln_index_h, _refln_index_k, _refln_index_l, "
       "_refln_F_squared_meas and _refln_F_squared_sigma"},
      {"a loop in fixed columns that does not name its items",
       "data_z\nloop_\n_refln_index_h\n_refln_F_squared_sigma\n   1    2    3    10.00     1.00\nabc def\n", {},
       "The loop of reflections of the CIF file r.cif (line 3) has no _refln_index_k, _refln_index_l and "
       "_refln_F_squared_meas"},
      {"a loop without sigma, found by its other items",
       "data_z\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n1 2 3 4\n", {},
       "The loop of reflections of the CIF file r.cif (line 3) has no _refln_F_squared_sigma"},
      {"names in upper case, quoted values",
       "data_u\nloop_\n_REFLN_INDEX_H\n_Refln_Index_K\n_refln_index_l\n_refln_F_squared_meas\n"
       "_refln_F_squared_sigma\n'1' 2 3 \"4.5\" 0.5\n",
       {{1, 2, 3, 4.5f, 0.5f}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    In_Scratch s("refl_cif_tags");
    s.write("r.cif", c.text);
    // An earlier listing is put in place so that both outcomes show: kept on a refusal, emptied on
    // success.
    s.write("abc.spg", "the listing of an earlier run\n");
    Selection_Conditions cond;
    cond.code = "abc";
    cond.hkl_file = "r.cif";
    cond.hkl_format = 2;
    cond.cif_file = true;
    Observed_Reflections obs;
    std::ofstream listing;
    const Box_Message m = tlvr::sorvan::read_observed_reflections(cond, obs, listing);
    // An empty expected message marks a file that has to be read.
    if (!c.message.empty()) {
      EXPECT_EQ(m.kind, Box_Message::Kind::error);
      EXPECT_EQ(m.text, c.message);
      // A refused file replaces no listing.
      EXPECT_FALSE(listing.is_open());
      EXPECT_EQ(s.read("abc.spg"), "the listing of an earlier run\n");
      continue;
    }
    ASSERT_FALSE(m) << m.text;
    EXPECT_TRUE(listing.is_open());
    // Closed before the file is read back, so that anything still in the stream's buffer would
    // show.
    listing.close();
    EXPECT_EQ(s.read("abc.spg"), "");  // replaced for the run
    ASSERT_EQ(obs.refl.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const auto& r = obs.refl[i];
      // The extra parentheses are needed: without them the macro would take the commas inside the
      // braces as separators of its arguments. The comparison is exact, not within a tolerance.
      EXPECT_EQ((std::array<float, 5>{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l),
                                      r.intensity, r.sigma}),
                c.expected[i]);
    }
  }
}

// An outside CIF reader (gemmi, when installed) finds in the same loop the
// values sorvan reads.
TEST(SorvanReflectionFiles, CifLoopAsAnOutsideReaderReadsIt) {
  In_Scratch s("refl_cif_outside");
  std::ostringstream fcf;
  fcf << "data_x\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
         " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n";
  // l is i and never 0, so no record is the 0 0 0 that would end the list, while h runs from -2 to
  // 1. Multiples of 2.25 and 0.125 are exact in binary and short enough to print in full, so both
  // readers can be compared for equality. The calculated column differs from the measured one, so
  // a mix-up would show.
  for (int i = 1; i <= 30; ++i) fcf << i % 4 - 2 << ' ' << i % 3 << ' ' << i << ' ' << i * 1.5 << ' ' << i * 2.25
                                    << ' ' << 0.125 * i << " o\n";
  s.write("x.fcf", fcf.str());
  // The script leaves with status 3 when gemmi cannot be imported, which sets that case apart from
  // a failure to read the file.
  s.write("reader.py",
          "import sys\ntry:\n    import gemmi\nexcept ImportError:\n    sys.exit(3)\n"
          "b = gemmi.cif.read_file('x.fcf').sole_block()\n"
          "for r in b.find(['_refln_index_h', '_refln_index_k', '_refln_index_l', '_refln_F_squared_meas',"
          " '_refln_F_squared_sigma']):\n    print(' '.join(r[i] for i in range(5)))\n");
  // Run in the scratch directory, because the script opens x.fcf by its bare name.
  const tool_tests::Program_Run run = tool_tests::run_program("/usr/bin/python3", {"reader.py"}, "", s.dir.path);
  // Besides the script's own 3, these statuses stand for an interpreter that did not start, 127
  // being the usual code for a command not found. Any other status but 0 fails the test.
  if (run.status == 3 || run.status == -1 || run.status == 127) GTEST_SKIP() << "gemmi is not installed";
  ASSERT_EQ(run.status, 0) << run.output;
  Selection_Conditions cond;
  cond.code = "abc";
  cond.hkl_file = "x.fcf";
  cond.hkl_format = 2;
  cond.cif_file = true;
  Observed_Reflections obs;
  std::ofstream listing;
  ASSERT_FALSE(tlvr::sorvan::read_observed_reflections(cond, obs, listing));
  std::istringstream outside(run.output);
  std::size_t n = 0;
  // Stops at the first row that does not give five numbers, so n counts complete rows only.
  for (std::array<float, 5> row{}; outside >> row[0] >> row[1] >> row[2] >> row[3] >> row[4]; ++n) {
    // Must come before the access below, which would run past the end if the outside reader found
    // more records.
    ASSERT_LT(n, obs.refl.size());
    const auto& r = obs.refl[n];
    EXPECT_EQ((std::array<float, 5>{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l),
                                    r.intensity, r.sigma}),
              row);
  }
  // Without this check an empty output would pass, since the loop would compare nothing.
  EXPECT_EQ(n, 30u);
  EXPECT_EQ(obs.refl.size(), 30u);
}

// A SHELX or free-format line that does not read ends the reflections; the
// screen is told where, naming the file, the line and the field, unless
// only blank lines are left.
TEST(SorvanReflectionFiles, ALineThatDoesNotReadEndsTheListAndIsNamed) {
  // The format is 0 for SHELX columns and 1 for free format; the note is empty when there is
  // nothing to tell.
  struct Case {
    const char* name;
    int format;
    std::string text;
    std::size_t read;
    std::string note;
  };
  // Lines count from 1, blank ones included, and the tail says how many follow the one that
  // stopped the reading: in the case with a blank second line, two reflections are left. The part
  // is dropped when nothing follows. The quoted line loses its leading blanks. In SHELX data the
  // closing 0 0 0 line is still counted, hence 2 in the first case.
  const Case cases[] = {
      {"SHELX read to its end", 0, "   1   2   3  100.00    1.00\n   0   0   0    0.00    0.00\n", 2, ""},
      {"SHELX: letters in l", 0, "   1   2   3  100.00    1.00\n   1   2  x3  100.00    1.00\n   2   2   2    1.00    1.00\n",
       1,
       "The reflections of the file r.hkl end at line 2, whose field 3 (l) does not read: 1   2  x3  100.00    1.00; 1 "
       "more line is not read"},
      {"SHELX: a remark after the data", 0, "   1   2   3  100.00    1.00\nEND of data\n", 1,
       "The reflections of the file r.hkl end at line 2, whose field 1 (h) does not read: END of data"},
      {"SHELX: sigma in letters", 0, "   1   2   3  100.00    1.00\n   1   2   3  100.00    abcd\n", 1,
       "The reflections of the file r.hkl end at line 2, whose field 5 (sigma) does not read: 1   2   3  100.00    "
       "abcd"},
      {"free format: trailing blank lines say nothing", 1, "1 2 3 10 1\n\n  \n", 1, ""},
      {"free format: a blank line before more data", 1, "1 2 3 10 1\n\n2 2 2 5 1\n4 4 4 5 1\n", 1,
       "The reflections of the file r.hkl end at line 2, a blank line; 2 more lines are not read"},
      {"free format: F squared missing", 1, "1 2 3 10 1\n1 2 3\n", 1,
       "The reflections of the file r.hkl end at line 2, whose field 4 (F squared) does not read: 1 2 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    In_Scratch s("refl_end");
    s.write("r.hkl", c.text);
    Selection_Conditions cond;
    cond.code = "abc";
    cond.hkl_file = "r.hkl";
    cond.hkl_format = c.format;
    Observed_Reflections obs;
    std::ofstream listing;
    // Ending early is not a refusal: no message comes back, and the reason is only in end_note,
    // which check_space_groups puts on the screen and in the listing.
    ASSERT_FALSE(tlvr::sorvan::read_observed_reflections(cond, obs, listing));
    EXPECT_EQ(obs.refl.size(), c.read);
    EXPECT_EQ(obs.end_note, c.note);
  }
}

TEST(SorvanReflectionFiles, PowderCountAndAngleLimit) {
  In_Scratch s("refl_powder");
  Selection_Conditions cond;
  cond.code = "pw";
  cond.powder = true;
  Observed_Reflections obs;
  std::ofstream listing;

  // A refused file leaves the listing of an earlier run as it was.
  s.write("pw.spg", "the listing of an earlier run\n");
  // Four reflections are one too few; the file with five further down is accepted.
  s.write("few.int", powder_file({10, 20, 30, 35}));
  cond.hkl_file = "few.int";
  const Box_Message m = tlvr::sorvan::read_observed_reflections(cond, obs, listing);
  EXPECT_EQ(m.text, "The number of reflections read  4 is too low!");
  EXPECT_EQ(s.read("pw.spg"), "the listing of an earlier run\n");

  // The second line has to begin with the count, so this file fails before any reflection is
  // looked at.
  s.write("bad.int", "Pattern\nnot a number\n");
  cond.hkl_file = "bad.int";
  EXPECT_EQ(tlvr::sorvan::read_observed_reflections(cond, obs, listing).text,
            "Error reading the number of reflections in file bad.int");
  EXPECT_EQ(s.read("pw.spg"), "the listing of an earlier run\n");

  // Max angle 40, 1.5 FWHMs: 40.5 (FWHM 0.4) is read, 41.0 ends the reading
  // uncounted but its intensity enters the maximum.
  s.write("lim.int", powder_file({10, 20, 30, 35, 40.5f, 41.0f, 50}));
  cond.hkl_file = "lim.int";
  ASSERT_FALSE(tlvr::sorvan::read_observed_reflections(cond, obs, listing));
  // The limit is 40 + 1.5 * 0.4 = 40.6, which lets 40.5 in and stops at 41.0.
  EXPECT_EQ(obs.refl.size(), 5u);
  // 600 is the intensity of the sixth line, the one that ended the reading. The seventh, with 700,
  // is not looked at.
  EXPECT_FLOAT_EQ(obs.max_intensity, 600.0f);
  EXPECT_EQ(cond.title, "Pattern of test Lambda: 1.5406 CELL: 4 4 4 90 90 90");
}

TEST(SorvanReflectionFiles, CifHeaderItems) {
  // The wavelength is unknown (?) under its own tag, and the number stands on the line below the
  // tag that ends in _id.
  const std::vector<std::string> lines = {"data_x", "_symmetry_cell_setting 'monoclinic'",
                                          "_diffrn_radiation_wavelength ?", "_diffrn_radiation_wavelength_id",
                                          "  0.71073 Mo"};
  std::string v = "keep";
  // The key is matched whatever its case, and the quotes round the value are dropped.
  tlvr::sorvan::read_cif_diffraction_header(lines, "SYMMETRY", v);
  EXPECT_EQ(v, "monoclinic");
  tlvr::sorvan::read_cif_diffraction_header(lines, "wave", v);
  // The question mark is not taken as a value, and only the first word of the last line is kept.
  EXPECT_EQ(v, "0.71073");
  v = "keep";
  tlvr::sorvan::read_cif_diffraction_header(lines, "other", v);
  // A key the function does not know leaves the value alone, whereas a known key whose tag is
  // missing empties it, as the last check shows.
  EXPECT_EQ(v, "keep");
  tlvr::sorvan::read_cif_diffraction_header({"data_x"}, "wave", v);
  EXPECT_EQ(v, "");
}

// Damaged copies of every kind of file: no crash, and what is read stays
// within the file.
TEST(SorvanReflectionFiles, DamagedFilesAreSurvived) {
  In_Scratch s("refl_damaged");
  // A fixed seed, so that a failing trial comes back on the next run.
  std::mt19937 random(162);
  std::ostringstream cif;
  cif << "loop_\n_refln_F_squared_sigma\n_nonius_refln_diffracted_cos_cstar\n";
  for (int i = 0; i < 20; ++i) cif << "   1    2    3   123456    12345\n x\n";
  // The order matters, since the index is the kind used below: 0 powder, 1 SHELX, 2 CIF, 3 control
  // file.
  const std::string files[] = {powder_file({10, 20, 30, 35, 40, 45, 50, 55}),
                               "   1   2   3  100.00    1.00\n   2   2   3  100.00    1.00\n", cif.str(),
                               "Syst h\nCELL 1 2 3 90 90 90\nTHRE 3\nFILE /x/y.hkl\n"};
  // The kinds take turns, which gives 50 damaged copies of each.
  for (int trial = 0; trial < 200; ++trial) {
    const int kind = trial % 4;
    s.write("d.hkl", tool_tests::damaged_copy(files[kind], 3, random));
    Selection_Conditions cond;
    cond.code = "dm";
    cond.hkl_file = "d.hkl";
    // For a control file it is enough that the call returns; a message or odd values are both
    // acceptable.
    if (kind == 3) {
      (void)tlvr::sorvan::read_sorvan_qzf("d.hkl", cond);
      continue;
    }
    cond.powder = kind == 0;
    cond.hkl_format = kind == 2 ? 2 : 0;
    // New for each trial, so the size checked below comes from this file alone.
    Observed_Reflections obs;
    std::ofstream listing;
    (void)tlvr::sorvan::read_observed_reflections(cond, obs, listing);
    // The undamaged files hold at most 20 records. A damaged count in the powder header may
    // announce far more, and the list must not grow to match it.
    EXPECT_LE(obs.refl.size(), 100u);
  }
}

}  // namespace

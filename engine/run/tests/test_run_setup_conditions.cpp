// The run conditions of each pattern: the data-file lines, the title, the
// header with the job, geometry, abscissa, weighting, background and peak
// shape texts, and the stop on an invalid job.
#include <gtest/gtest.h>

#include <algorithm>  // find, search
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_powderprofiles_finger.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

struct Listings {
  std::vector<std::string> out, sum;
};

// The lines of a file without their trailing blanks.
std::vector<std::string> trimmed_lines(const std::string& file) {
  std::vector<std::string> lines = file_lines(file);
  // For a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line
  // is erased and compares equal to "".
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// The units are closed first so that what was written is in the files before they are read. A test
// calls this after its last write; later output would not be in the result.
Listings close_listings() {
  fio::close_unit(7);
  fio::close_unit(8);
  return {trimmed_lines("x.out"), trimmed_lines("x.sum")};
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// `wanted` appears in `lines` as consecutive lines.
bool contains_run(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  // The match needs the lines in this order with nothing between them. This lets a case prove that
  // a line is absent: an extra one would break the run.
  return std::search(lines.begin(), lines.end(), wanted.begin(), wanted.end()) != lines.end();
}

// The leading text takes 19 characters, and "abc.dat" with 13 blanks fills up to 39, so the
// contribution starts at index 39, column 40. It is 33 characters long. In the second line it
// follows 20 letters of the code and covers letters 20 to 52, which is why the tail resumes at 53.
TEST(SetupDataFileLines, ContributionFromColumnFortyAndTheTitle) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(2, 1);
  Pcr_Title = "COMM a small test";
  at1(Data_Codes, 1) = "abc";
  at1(Data_Extensions, 1) = ".dat";
  Pattern_Slot(1).W_PAT = 0.5f;
  const std::string long_code(80, 'q');
  at1(Data_Codes, 2) = long_code;
  Pattern_Slot(2).W_PAT = 1.0f;
  Write_Data_File_Lines();
  const Listings l = close_listings();
  const std::string first = " => DAT file code: abc.dat" + std::string(13, ' ') + " -> Relative contribution: 0.5000";
  ASSERT_EQ(first.find(" -> Relative"), 39u);
  // The contribution overwrites the name from column 40; the name's tail
  // beyond the contribution stays.
  const std::string second =
      " => DAT file code: " + long_code.substr(0, 20) + " -> Relative contribution: 1.0000" + long_code.substr(53);
  EXPECT_EQ(l.out, (std::vector<std::string>{first, second}));
  // The title goes to the summary but not to the listing. The leading COMM is dropped and the
  // blank after it stays, which gives the space behind "Title:". A title without COMM follows the
  // colon directly, as the next test shows.
  EXPECT_EQ(l.sum, (std::vector<std::string>{first, second, " => Title: a small test"}));
}

TEST(SetupDataFileLines, NoPatternsWriteOnlyTheTitle) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(0, 1);
  Pcr_Title = "plain title";
  Write_Data_File_Lines();
  const Listings l = close_listings();
  EXPECT_TRUE(l.out.empty());
  EXPECT_EQ(l.sum, (std::vector<std::string>{" => Title:plain title"}));
}

TEST(SetupRunConditions, HeaderAndTextsByFlag) {
  struct Case {
    std::string name;
    std::function<void(Pattern_Flags_Type&)> set;
    // Where the case is about something left out, the neighbours are listed: for the neutron
    // calculation the title must follow the job line at once, so a geometry line between them
    // would fail.
    std::vector<std::string> listing;  // consecutive lines of the listing
    bool in_summary = false;           // the lines are in the summary too
  };
  // Each case changes a few flags of a fresh pattern and leaves the rest as the fixture set them,
  // which is a refinement of X-ray powder data.
  const std::vector<Case> cases = {
      {"header", [](Pattern_Flags_Type&) {},
       {"", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1", "", " => Global Refinement of X-ray powder diffraction data"},
       true},
      {"energy-dispersive X-rays", [](Pattern_Flags_Type& p) { p.Uni = 2; },
       {" => Global Refinement of X-ray powder diffraction data", " => Energy Dispersive X-ray data"}, true},
      {"neutron time of flight", [](Pattern_Flags_Type& p) { p.Job = -1; },
       {" => Global Refinement of neutron powder data", " => Neutron Time-Of-Flight data"}, true},
      {"electrons", [](Pattern_Flags_Type& p) { p.Job = 4; }, {" => Global Refinement of Electron diffraction data"}},
      {"X-ray calculation", [](Pattern_Flags_Type& p) { p.Job = 2; },
       {" => Pattern calculation, X-ray", "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"}},
      {"neutron calculation has no geometry line", [](Pattern_Flags_Type& p) { p.Job = -3; },
       {" => Pattern calculation, Neutrons", " => Title: t", ""}},
      {"synchrotron", [](Pattern_Flags_Type& p) { p.Ilo = 3; }, {"    Synchrotron Debye-Scherrer Geometry"}, true},
      {"Q abscissa", [](Pattern_Flags_Type& p) { p.Uni = 3; }, {" => Abcisa variable is Q in recipr. Angstr"}, true},
      {"counts", [](Pattern_Flags_Type& p) {
         p.Nex = 2;
         // The count of scattering factors is given as a negative number here and printed without
         // its sign, as 3.
         p.Nsc = -3;
       },
       {" => Number of phases:    1", " => Number of excluded regions:    2",
        " => Number of scattering factors supplied:    3"}},
      {"correction file", [](Pattern_Flags_Type& p) { p.Cor = 1; }, {" => Intensities corrections in file *.cor"}, true},
      {"March-Dollase", [](Pattern_Flags_Type& p) { p.Nor = 1; },
       {" => March-Dollase model for preferred orientation", " => Conventional weights: w=1.0/Variance(yobs)"}},
      {"unit weights", [](Pattern_Flags_Type& p) { p.Iwg = 2; }, {" => Unit weights will be applied"}},
      {"integrated weights", [](Pattern_Flags_Type& p) {
         p.Iwg = 1;
         // The weighting flag alone does not decide the text: the message about the average
         // variance is expected with the integrated-intensity flag set as well.
         p.Int = true;
       },
       {" => Same weights for all reflections will be applied, using average variance"}},
      {"SHELX-like weights", [](Pattern_Flags_Type& p) { p.Iwg = 3; },
       {" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
        "    with P = f*max(0,yobs)+(1-f)*ycal", "",
        "    User=gigen weighting coefficients:   a        b        d        f",
        "    WGHT" + std::string(28, ' ') + "   0.2000   0.0000   0.0000   0.3333"}},
      {"polynomial", [](Pattern_Flags_Type&) {},
       {" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)", " => Background refined by polynomial function"}},
      {"background file", [](Pattern_Flags_Type& p) { p.Nba = 1; }, {" => Background read from file"}},
      {"Debye-like", [](Pattern_Flags_Type& p) {
         p.Nba = 1;
         // The sign flag separates kinds that share a number: Nba 1 is a file when positive and
         // the Debye-like sum when negative. The cases below follow the same rule, with 4 and a
         // negative flag for the cosine series and 8 for a spline through 8 points.
         p.Nba_Sign = -1;
       },
       {" => Background refined by Debye-like and Polynomial functions"}},
      {"linear interpolation", [](Pattern_Flags_Type& p) { p.Nba = 12; },
       {" => Background linearly interpolated between the   12 points given"}},
      {"cosine series", [](Pattern_Flags_Type& p) {
         p.Nba = 4;
         p.Nba_Sign = -1;
       },
       {" => Background adjusted by 12/18-terms cosine Fourier series"}},
      {"spline", [](Pattern_Flags_Type& p) {
         p.Nba = 8;
         p.Nba_Sign = -1;
       },
       {" => Background interpolated by cubic splines between the    8 points given"}},
      {"default profile 7", [](Pattern_Flags_Type& p) { p.Npr = 7; },
       {" => The    7th default profile function was selected", " => T-C-H Pseudo-Voigt function"}},
      {"numerical profile", [](Pattern_Flags_Type& p) { p.Npr = 8; },
       {" => The    8th default profile function was selected",
        " => Numerical profile provided by user in file GLOBAL.SHP"}},
      {"profile outside the list", [](Pattern_Flags_Type& p) { p.Npr = 14; },
       {" => The   14th default profile function was selected"}, true},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pcr_Title = "COMM t";
    // The flags are changed after the fixture has built the pattern and before the echo, which
    // reads them.
    c.set(Pattern_Slot(1));
    Echo_Run_Conditions(1);
    const Listings l = close_listings();
    EXPECT_TRUE(contains_run(l.out, c.listing)) << c.name;
    // A case without this mark says nothing about the summary; it does not claim that the lines
    // are missing there.
    if (c.in_summary) {
      EXPECT_TRUE(contains_run(l.sum, c.listing)) << c.name;
    }
  }
}

// Echoing the conditions also changes state that later steps read, so it is more than output.
// Pattern 1 has its Ppl raised from 1 to 2 by the Fourier filter, and the radiation codes are set
// from the job: 1 for the X-ray default, 0 for job 1.
TEST(SetupRunConditions, FlagsSetOnTheWay) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(3, 1);
  Pattern_Slot(1).Nba = 2;
  Pattern_Slot(1).Nba_Sign = -1;
  Pattern_Slot(1).Ppl = 1;
  Pattern_Slot(2).Job = 1;
  Pattern_Slot(3).Npr = 12;
  // This flag is a global outside the pattern slots, so it is cleared first. Otherwise a
  // quadrature filled by an earlier test could make the check below pass.
  tlvr::powderprofiles_finger::prof_val_ready = false;
  for (int n = 1; n <= 3; ++n) Echo_Run_Conditions(n);
  // A Fourier-filtered background asks for the background file.
  EXPECT_EQ(Pattern_Slot(1).Ppl, 2);
  EXPECT_EQ(Pattern_Slot(1).Radiation_Code, 1);
  EXPECT_EQ(Pattern_Slot(2).Radiation_Code, 0);
  // Profile 12 fills the quadrature of the asymmetry.
  EXPECT_TRUE(tlvr::powderprofiles_finger::prof_val_ready);
  const Listings l = close_listings();
  EXPECT_TRUE(contains(l.out, " => Background adjusted by Fourier filtering"));
}

// The listing is compared as a whole, so geometry, weighting, background or profile lines would
// fail the test. Cor = 2 must give the same correction line as Cor = 1 does for powder data.
TEST(SetupRunConditions, IntegratedRunsWriteOnlyTheHeaderAndJob) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Run_Flags.Cry = 1;
  Pattern_Slot(1).Cor = 2;
  Echo_Run_Conditions(1);
  const Listings l = close_listings();
  EXPECT_EQ(l.out, (std::vector<std::string>{
                       "", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1", "",
                       " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)",
                       " => Intensities corrections in file *.cor"}));
}

TEST(SetupRunConditions, InvalidJobStops) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Pattern_Slot(1).Job = -5;
  // Uni = 1 selects the time-of-flight abscissa, whose line serves below as the mark of how far
  // the echo came before it stopped.
  Pattern_Slot(1).Uni = 1;
  EXPECT_NE(Run_Until_Stop([] { Echo_Run_Conditions(1); }), 0);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Invalid JOBTYP");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
  // The listing is read here without closing unit 7 in the test, so the lines written before the
  // stop must already be in the file when Run_Until_Stop returns.
  const std::vector<std::string> out = trimmed_lines("x.out");
  // After the abscissa line, before the title.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), " => Abcisa variable is T.O.F. in microsecs");
}

}  // namespace

// The Fourier listing of whole runs: the section headings, the sections a
// job asks for, the FFT block line by line, the reflection list and the
// short title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_fixed_text.h"
#include "tool_tests.h"

namespace {

using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::lines_of;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

const std::string job_lines = "titl A small cell\ncell 8 8 8 90 90 90\nspgr P -1\nfour fobs sflist\ngrid 8 8 8\n"
                              "f000 12.5 2\nfile fou\n";
const std::string reflections = "h k l fo fc ph\n1 0 0 10 9 0\n0 2 0 5.5 5 -90\n";

// The listing of the program run on the job in a fresh directory.
std::string listing_of(const std::string& job, const std::string& reflection_lines = reflections) {
  Scratch_Directory dir("fourier_listing");
  write_file(dir / "small.inp", job);
  write_file(dir / "small.fou", reflection_lines);
  const auto run = run_program(FOURIER_EXECUTABLE, {"small"}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  return file_text(dir / "small.fout");
}

// The lines after the heading of the named section (and its blank line), up
// to the next heading.
std::vector<std::string> section(const std::string& listing, const std::string& name) {
  const std::vector<std::string> lines = lines_of(listing);
  std::vector<std::string> body;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != " !----     " + name) continue;
    for (std::size_t k = i + 4; k < lines.size() && lines[k] != " !----"; ++k) body.push_back(lines[k]);
    break;
  }
  return body;
}

TEST(FourierListing, SectionsOfAJob) {
  const std::string listing = listing_of(job_lines + "atom Na 0 0 0\n");
  const std::vector<std::string> lines = lines_of(listing);
  // The six lines of a heading.
  const std::vector<std::string> heading{" !----", " !----  FOURIER  PROGRAM (Version: Windows XP/Vista/7)   ",
                                         " !----     Files Information", " !----  a small cell", " !----", " "};
  const auto first = std::find(lines.begin(), lines.end(), heading[2]);
  ASSERT_NE(first, lines.end()) << listing;
  EXPECT_EQ(std::vector<std::string>(first - 2, first + 4), heading);

  EXPECT_EQ(section(listing, "Files Information"),
            (std::vector<std::string>{"         Input Data:  small.inp", "        Output Data:  small.fout",
                                      "        HKL- F Data:  small.fou"}));
  for (const char* name : {"Cell parameters Information", "Space Group Information", "FFT Information",
                           "Atoms Information", "Structure factors list in the reflections file"})
    EXPECT_FALSE(section(listing, name).empty()) << name;
  EXPECT_TRUE(section(listing, "Scan Peaks Information").empty());

  // The map is 2/512 (12.5 + 10 cos 2 pi x + 5.5 sin 4 pi y): the inversion
  // writes the conjugate of the (0 2 0) coefficient last. Its maximum is
  // 2 x 28/512, its minimum -2 x 3/512, its mean 2 x 12.5/512 and its sigma
  // 2/512 sqrt(50 + 15.125).
  EXPECT_EQ(section(listing, "FFT Information"),
            (std::vector<std::string>{
                "       Type: Fourier Fo     ",
                " ",
                "       Grid Dimensions:    Nx =    8   Dx =  0.125",
                "                           Ny =    8   Dy =  0.125",
                "                           Nz =    8   Dz =  0.125",
                " ",
                "       Reflections used:        2",
                " ",
                "                           H max =    1     H min =    0",
                "                           K max =    2     K min =    0",
                "                           L max =    0     L min =    0",
                " ",
                "       F000 =     12.500             Scale =      2.000",
                " ",
                "       Density Max:        0.109     Density Min:       -0.012",
                "       Average Den:        0.049       Sigma Den:        0.032",
            }));

  const std::vector<std::string> list = section(listing, "Structure factors list in the reflections file");
  EXPECT_NE(std::find(list.begin(), list.end(), "  LIST OF HKL AND STRUCTURE FACTORS READ FROM small.fou"), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(),
                      "        0   2   0          5.50000       5.00000       270.000         0.12500"),
            list.end());
}

TEST(FourierListing, SectionsThatAJobDoesNotAskFor) {
  // No atoms: no atom sections, even when the atoms of the cell are asked for.
  const std::string listing = listing_of(
      "titl " + std::string(74, 't') + "\ncell 8 8 8 90 90 90\nspgr P -1\nfour fobs\nlist atom\nfile fou\nfile bin\n"
      "scan 3\n");
  EXPECT_TRUE(section(listing, "Atoms Information").empty());
  EXPECT_TRUE(section(listing, "Atoms List in the Unit Cell").empty());
  EXPECT_TRUE(section(listing, "Structure factors list in the reflections file").empty());
  const std::vector<std::string> files = section(listing, "Files Information");
  EXPECT_NE(std::find(files.begin(), files.end(), "        Binary Data:  small.bin"), files.end());
  EXPECT_NE(std::find(files.begin(), files.end(), "         Peaks Data:  small.pks"), files.end());
  // A title longer than 72 characters is cut with "...".
  EXPECT_TRUE(has_line(listing, " !----  " + std::string(72, 't') + "...")) << listing;
}

TEST(FourierListing, TheShortTitle) {
  fourier::Init_Fourier_Data();
  for (const std::string& title : {std::string(90, 'x'), std::string(73, 'y')}) {
    fourier::Fourier_Job.title = title;
    fourier::Set_Short_Title();
    EXPECT_EQ(fourier::short_title, title.substr(0, 72) + "..." + std::string(5, ' '));
  }
  fourier::Fourier_Job.title = "short";
  fourier::Set_Short_Title();
  EXPECT_EQ(fourier::short_title, tlvr::text::pad_to("short", 75));
}

TEST(FourierListing, DistancesBetweenTheAtomsWithoutScan) {
  const std::string listing =
      listing_of("titl Salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n"
                 "four fobs\nlist dist 2.0 3.0\nfile fou\n",
                 "1 1 1 20 19 0\n2 0 0 60 61 0\n");
  const std::vector<std::string> body = section(listing, "List of Distance/Angles (Atoms - Peaks)");
  ASSERT_FALSE(body.empty()) << listing;
  EXPECT_EQ(body[0], "   In the following list <Chem> corresponds to the number of the peak that ");
  // Na-Cl = a / 2 = 2.82 angstrom, within 2.0 to 3.0.
  std::string text;
  for (const std::string& line : body) text += line + "\n";
  EXPECT_NE(text.find("2.8200"), std::string::npos) << text;
}

}  // namespace

// The Fourier listing of whole runs: the section headings, the sections a
// job asks for, the FFT block line by line, the reflection list and the
// short title.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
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

// Rock salt, a = 5.64 angstrom, with two of its reflections.
const std::string rock_salt =
    "titl Salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n";
const std::string rock_salt_reflections = "1 1 1 20 19 0\n2 0 0 60 61 0\n";

// The lines as one text, each closed by a newline.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The listing of the program run on the job in a fresh directory.
std::string listing_of(const std::string& job, const std::string& reflection_lines = reflections) {
  Scratch_Directory dir("fourier_listing");
  write_file(dir / "small.inp", job);
  write_file(dir / "small.fou", reflection_lines);
  const auto run = run_program(FOURIER_EXECUTABLE, {"small"}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  return file_text(dir / "small.fout");
}

bool trimmed_empty(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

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

  // The map is 2/512 (12.5 + 20 cos 2 pi x + 11 sin 4 pi y): the inversion
  // writes the conjugate of the (0 2 0) coefficient last. Its maximum is
  // 2 x 43.5/512, its minimum -2 x 18.5/512, its mean 2 x 12.5/512 and its
  // sigma 2/512 sqrt(200 + 60.5).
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
                "       Density Max:        0.170     Density Min:       -0.072",
                "       Average Den:        0.049       Sigma Den:        0.063",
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
      listing_of(rock_salt + "four fobs\nlist dist 2.0 3.0\nfile fou\n", rock_salt_reflections);
  const std::vector<std::string> body = section(listing, "List of Distance/Angles (Atoms - Peaks)");
  ASSERT_FALSE(body.empty()) << listing;
  EXPECT_EQ(body[0], "   In the following list <Chem> corresponds to the number of the peak that ");
  // Na-Cl = a / 2 = 2.82 angstrom, within 2.0 to 3.0.
  const std::string text = joined(body);
  EXPECT_NE(text.find("2.8200"), std::string::npos) << text;
}

// The rows of the atom table in a section: the lines after its "=" rule up
// to the first empty line, each cut into its words.
std::vector<std::vector<std::string>> atom_rows(const std::vector<std::string>& body) {
  std::vector<std::vector<std::string>> rows;
  auto line = std::find_if(body.begin(), body.end(), [](const std::string& l) { return l.find("=====") != l.npos; });
  if (line == body.end()) return rows;
  for (++line; line != body.end() && !trimmed_empty(*line); ++line) {
    std::istringstream words(*line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

TEST(FourierListing, AtomsOfTheUnitCell) {
  struct Case {
    std::string name, structure;
    std::vector<std::string> labels;  // every atom of the cell, in order
  };
  const std::vector<Case> cases{
      {"rock salt", "cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n",
       {"Na", "Na_2", "Na_3", "Na_4", "Cl", "Cl_2", "Cl_3", "Cl_4"}},
      // A general position and a centre of symmetry.
      {"monoclinic", "cell 6 7 8 90 100 90\nspgr P 1 21/c 1\natom Fe1 0.1 0.2 0.3\natom O1 0 0 0\n",
       {"Fe1", "Fe1_2", "Fe1_3", "Fe1_4", "O1", "O1_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string listing =
        listing_of("titl Cell\n" + c.structure + "four fobs\ngrid 8 8 8\nlist atom\nfile fou\n");
    const auto model = atom_rows(section(listing, "Atoms Information"));
    const auto cell = atom_rows(section(listing, "Atoms List in the Unit Cell"));
    ASSERT_FALSE(model.empty()) << listing;
    // As many atoms in the cell as the multiplicities of the model add up to.
    int multiplicities = 0;
    for (const auto& row : model) multiplicities += std::stoi(row.at(7));
    EXPECT_EQ(static_cast<int>(cell.size()), multiplicities);
    std::vector<std::string> labels;
    for (const auto& row : cell) {
      labels.push_back(row.at(0));
      EXPECT_EQ(row.at(6), "1.0000") << row.at(0);  // each site of the cell filled once
    }
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(FourierListing, DistancesOverTheAtomsMergedWithThePeaks) {
  const std::string listing =
      listing_of(rock_salt + "four fobs\ngrid 16 16 16\nscan 3\nlist dist 2.0 3.0\nfile fou\n",
                 rock_salt_reflections);
  // The peaks: Na (peak 1) at the origin, a hole at 1/4 1/4 1/4 and Cl
  // (peak 3) at 1/2 0 0.
  const std::vector<std::string> body = section(listing, "List of Distance/Angles (Atoms - Peaks)");
  const auto merged = atom_rows(body);
  ASSERT_EQ(merged.size(), 3u) << listing;
  EXPECT_EQ((std::vector<std::string>{merged[0].at(0), merged[0].at(1)}), (std::vector<std::string>{"Na", "1"}));
  EXPECT_EQ((std::vector<std::string>{merged[1].at(0), merged[1].at(1)}), (std::vector<std::string>{"Cl", "3"}));
  EXPECT_TRUE(merged[2].at(0).starts_with("Pk_"));
  EXPECT_EQ(merged[2].at(1), "**");
  EXPECT_EQ((std::vector<std::string>{merged[2].at(2), merged[2].at(3), merged[2].at(4)}),
            (std::vector<std::string>{"0.2500", "0.2500", "0.2500"}));
  // Na-Cl = a / 2 = 2.82 and the hole to Na = a sqrt(3) / 4 = 2.4422.
  const std::string text = joined(body);
  EXPECT_NE(text.find("(Na   )-(Cl   ):   2.8200"), std::string::npos) << text;
  EXPECT_NE(text.find("(Na   )-(" + tlvr::text::pad_to(merged[2].at(0), 5) + "):   2.4422"), std::string::npos)
      << text;
}

}  // namespace

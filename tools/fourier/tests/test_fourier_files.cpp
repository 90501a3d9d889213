// The binary map file read back item by item by a reader of its layout,
// and maps taken from maximum-entropy density files: whole cells, fractions
// completed by the symmetry, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_atom_lists.h"
#include "tlvr_binary_records.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tool_tests.h"

namespace {

namespace br = tlvr::binary_records;
using fourier::Fourier_Job;
using fourier::Fourier_Map;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

// Everything a binary map file holds, read by its layout.
struct Binary_Map {
  // The texts come back at the fixed lengths they are read with in read_binary_map, 80 characters
  // for the title and 5 for the version.
  std::string title, version;
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  std::string input, binary, reflections, atoms_file;
  // One place for each kind of column, in the order h k l Fobs Fcalc sigma phase A B; an entry is
  // the column's number in the reflection file counted from 1, and 0 stands for a kind the file
  // does not have.
  std::array<int, 9> columns{};
  // n_peaks starts at -1, which differs from the 0 of a file without peaks, so a count that was
  // never filled in does not pass for "no peaks".
  int list_kind = 0, synthesis = 0, n_peaks = -1;
  float dist_min = 0, dist_max = 0, angle_max = 0, f000 = 0, scale = 0, s_min = 0, s_max = 0, sigma_cut = 0;
  std::array<int, 3> grid{};
  float rho_min = 0, rho_max = 0, rho_mean = 0, rho_sigma = 0;
  std::array<float, 2> x_limits{}, y_limits{}, z_limits{};
  std::array<float, 3> steps{};
  // Densities in the order of the file, grid[0] * grid[1] * grid[2] of them.
  std::vector<float> rho;
  // The atoms merged with the peaks, present when n_peaks > 0.
  tlvr::atom_lists::Structure_Atom_List_Type merged;
  // True when both readers, the cell, the group and the atoms were read without error, and also
  // the merged atoms where the file has them. The other members mean something only when this is
  // true.
  bool ok = false;
  // Nothing follows the last density. It is determined before the merged atoms are read, so it is
  // false for a file with peaks.
  bool ends_after_map = false;
  // Set only when n_peaks > 0; for a map without peaks it stays false and says nothing.
  bool ends_after_peaks = false;
};

// The order of the calls is the layout of the file: title and version, cell, group, atoms, the
// job's values, the map's values, the densities, and the merged atoms if there are peaks. They all
// advance one stream, so an item added to or moved in the file must be added or moved at the same
// place here, or everything after it is read from the wrong position.
Binary_Map read_binary_map(const std::string& name) {
  Binary_Map m;
  std::ifstream in(name, std::ios::binary);
  br::Record_Reader r(in);
  r.fields(br::fixed_text(m.title, 80), br::fixed_text(m.version, 5));
  bool cell_ok = false, group_ok = false, atoms_ok = false;
  tlvr::crystal_metrics::read_bin_crystal_cell(m.cell, in, cell_ok);
  tlvr::crystallographic_symmetry::read_bin_spacegroup(m.group, in, group_ok);
  tlvr::atom_lists::Load_Atom_List_Binary(m.atoms, in, atoms_ok);
  // The cell, group and atom loaders take the stream itself, so a second reader picks up where
  // they left it.
  br::Record_Reader groups(in);
  groups.fields(br::fixed_text(m.input, 150), br::fixed_text(m.binary, 150), br::fixed_text(m.reflections, 150),
                br::fixed_text(m.atoms_file, 150), m.columns, m.list_kind, m.dist_min, m.dist_max, m.angle_max);
  groups.fields(m.f000, m.scale, m.synthesis, m.s_min, m.s_max, m.sigma_cut, m.n_peaks);
  groups.fields(m.grid, m.rho_min, m.rho_max, m.x_limits, m.y_limits, m.z_limits, m.steps, m.rho_mean, m.rho_sigma);
  // The grid has just come from the file and sets how many densities are read. The cast on the
  // first factor makes the whole product a std::size_t instead of an int.
  m.rho.assign(static_cast<std::size_t>(m.grid[0]) * m.grid[1] * m.grid[2], 0.0f);
  for (float& v : m.rho) groups.fields(v);
  // The status is taken before the peek below, since a peek at the end of the file sets the
  // stream's end-of-file flag.
  m.ok = r.good() && cell_ok && group_ok && atoms_ok && groups.good();
  // peek also returns eof on a stream that has already failed, so this flag proves something only
  // together with ok; the tests assert ok first.
  m.ends_after_map = in.peek() == std::char_traits<char>::eof();
  if (m.n_peaks > 0) {
    bool merged_ok = false;
    tlvr::atom_lists::Load_Atom_List_Binary(m.merged, in, merged_ok);
    m.ok = m.ok && merged_ok;
    // The merged atoms are the last block, so a byte left here would mean that the layout and this
    // reader differ.
    m.ends_after_peaks = in.peek() == std::char_traits<char>::eof();
  }
  return m;
}

// Both output files and the reflection file go without a name here and take that of the job:
// job.bin and job.fou for a job called "job". "file bin" is the last line, so that a test can
// append further directives.
const std::string job_lines =
    "titl Binary Map\ncell 6 7 8 90 100 90\nspgr P 1 21/c 1\natom Fe1 0.1 0.2 0.3\natom O1 0.3 0.1 0.2\n"
    "four fcalc\nform h k l fo fc ph\ngrid 32 32 32\nf000 20 1.5\nrefl sran 0.05 0.4\nlist dist 1.5 2.8 100\n"
    "file fou\nfile bin\n";
// The heading has the words of the form directive above, in the same order, so columns 4, 5 and 6
// hold fo, fc and ph.
const std::string reflections = "h k l fo fc ph\n1 0 0 10 9 30\n0 1 1 6 7 120\n1 1 -1 5 4 210\n";

// A file of the run that cannot be written whole (behind a link to a full
// device) is named on the console and ends the run in error.
TEST(FourierOutputFiles, AFileNotWrittenWholeIsSaidAndEndsTheRunInError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // Each output file gets a run and a directory of its own, so only one file at a time fails and
  // the message must name that one.
  for (const char* full : {"job.fout", "job.bin"}) {
    SCOPED_TRACE(full);
    Scratch_Directory dir("fourier_full");
    write_file(dir / "job.inp", job_lines);
    write_file(dir / "job.fou", reflections);
    // The link must be in place before the run: the program then opens its usual output name and
    // its writes go to the full device.
    std::filesystem::create_symlink("/dev/full", dir / full);
    const auto run = run_program(FOURIER_EXECUTABLE, {"job"}, "", dir.path);
    EXPECT_EQ(run.status, 1) << run.output;
    // Looked for on the console and not in the listing, because in the first case the listing is
    // the very file that cannot be written.
    EXPECT_TRUE(has_line(run.output, " => Error writing file: " + std::string(full) +
                                         " (the disk is full or cannot be written): the file is incomplete"))
        << run.output;
    EXPECT_TRUE(has_line(run.output, "       Fourier Program finished in Error")) << run.output;
  }
}

// The executable writes the file, then the same job is run in this process, and the file is
// compared with the global job and map which that run fills. Values fixed by the input are
// compared with literals instead.
TEST(FourierBinaryFile, EveryItemReadBack) {
  Scratch_Directory dir("fourier_binary");
  write_file(dir / "job.inp", job_lines);
  write_file(dir / "job.fou", reflections);
  const auto run = run_program(FOURIER_EXECUTABLE, {"job"}, "", dir.path);
  ASSERT_EQ(run.status, 0) << run.output << file_text(dir / "job.fout");
  // The same job in this process gives the values to compare.
  fourier_testing::run_steps(job_lines.substr(0, job_lines.find("file fou")) + "file fou " +
                                 (dir / "job.fou").string() + "\n",
                             4);
  // The input of the run above is job_lines cut before "file fou", with the full path of the
  // reflection file put in so that it is found from any working directory. The cut also takes away
  // "file bin", so that run is not asked for a binary file.
  const auto& job = Fourier_Job;
  const auto& map = Fourier_Map;

  const Binary_Map m = read_binary_map((dir / "job.bin").string());
  ASSERT_TRUE(m.ok);
  EXPECT_TRUE(m.ends_after_map);  // no peaks block without peaks
  // Written "Binary Map" in the input: the title directive keeps its text in lower case.
  EXPECT_EQ(m.title, "binary map");
  EXPECT_EQ(m.version, "04.06");
  EXPECT_EQ(m.cell.Lengths, job.cell.Lengths);
  EXPECT_EQ(m.cell.Angles, job.cell.Angles);
  EXPECT_EQ(m.cell.Cr_Orth_cel, job.cell.Cr_Orth_cel);
  EXPECT_EQ(m.cell.Dir_Vol, job.cell.Dir_Vol);
  EXPECT_EQ(m.group.SymOp, job.group.SymOp);
  EXPECT_EQ(m.group.HM_Symbol, job.group.HM_Symbol);
  // An ASSERT, since the lines below index the atoms.
  ASSERT_EQ(m.atoms.natoms, 2);
  EXPECT_EQ(m.atoms.atom[0].label, "Fe1");
  EXPECT_EQ(m.atoms.atom[1].x, job.atoms.atom[1].x);
  EXPECT_EQ(m.input, "job.inp");
  EXPECT_EQ(m.binary, "job.bin");
  EXPECT_EQ(m.reflections, "job.fou");
  EXPECT_EQ(m.atoms_file, "");
  // From "form h k l fo fc ph": fo is column 4, fc column 5 and ph column 6, while sigma, A and B
  // are not in the file and stay 0.
  EXPECT_EQ(m.columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
  // 2 is the kind set by "list dist".
  EXPECT_EQ(m.list_kind, 2);
  EXPECT_FLOAT_EQ(m.dist_min, 1.5f);
  EXPECT_FLOAT_EQ(m.dist_max, 2.8f);
  EXPECT_FLOAT_EQ(m.angle_max, 100.0f);
  EXPECT_FLOAT_EQ(m.f000, 20.0f);
  EXPECT_FLOAT_EQ(m.scale, 1.5f);
  // 2 is the synthesis of "four fcalc".
  EXPECT_EQ(m.synthesis, 2);
  EXPECT_FLOAT_EQ(m.s_min, job.s_min);
  EXPECT_FLOAT_EQ(m.s_max, job.s_max);
  EXPECT_EQ(m.n_peaks, 0);
  EXPECT_EQ(m.grid, (std::array<int, 3>{32, 32, 32}));
  EXPECT_FLOAT_EQ(m.rho_min, map.rho_min);
  EXPECT_FLOAT_EQ(m.rho_max, map.rho_max);
  EXPECT_EQ(m.x_limits, (std::array<float, 2>{0.0f, 1.0f}));
  EXPECT_EQ(m.z_limits, (std::array<float, 2>{0.0f, 1.0f}));
  // 1/32 = 0.03125 has an exact float value, so the steps can be compared with == and need no
  // tolerance.
  EXPECT_EQ(m.steps, (std::array<float, 3>{0.03125f, 0.03125f, 0.03125f}));
  EXPECT_FLOAT_EQ(m.rho_mean, map.rho_mean);
  EXPECT_FLOAT_EQ(m.rho_sigma, map.rho_sigma);
  // 32 * 32 * 32 = 32768. This must hold before the comparison below, which reads as many values
  // from the map as m.rho has.
  ASSERT_EQ(m.rho.size(), 32768u);
  // Exact equality, value by value in storage order: it checks the order of the points as well as
  // their values.
  EXPECT_TRUE(std::equal(m.rho.begin(), m.rho.end(), map.rho.values().begin()));
}

// The peak lines of a peaks file: x, y, z and the occupancy of each.
std::vector<std::array<float, 4>> peaks_of(const std::string& pks_text) {
  std::vector<std::array<float, 4>> found;
  for (const std::string& line : tool_tests::lines_of(pks_text)) {
    std::istringstream words(line);
    std::string label;
    std::array<float, 4> peak{};
    // The numbers are read only once the label has been accepted, and all four must be there;
    // headings and other lines of the file are passed over.
    if (words >> label && label.starts_with("Pk_") && words >> peak[0] >> peak[1] >> peak[2] >> peak[3])
      found.push_back(peak);
  }
  return found;
}

// The peaks are written twice, as text in the .pks file and as atoms at the end of the binary
// file; the two must agree in number, order, place and occupancy.
TEST(FourierBinaryFile, PeaksOfTheScan) {
  struct Case {
    std::string name, directives, reflections;
    bool finds_peaks;
  };
  const std::vector<Case> cases{
      // Reflections of no amplitude: a map of F000 alone, without peaks.
      {"flat", "scan 5\n", "h k l fo fc ph\n1 0 0 10 0 30\n0 1 1 6 0 120\n", false},
      {"wavy", "scan 5\n", reflections, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir("fourier_binary_peaks");
    // The scan line comes after "file bin", at the end of the shared input.
    write_file(dir / (c.name + ".inp"), job_lines + c.directives);
    write_file(dir / (c.name + ".fou"), c.reflections);
    const auto run = run_program(FOURIER_EXECUTABLE, {c.name}, "", dir.path);
    ASSERT_EQ(run.status, 0) << file_text(dir / (c.name + ".fout"));
    const Binary_Map m = read_binary_map((dir / (c.name + ".bin")).string());
    ASSERT_TRUE(m.ok);
    const std::vector<std::array<float, 4>> peaks = peaks_of(file_text(dir / (c.name + ".pks")));
    // The count in the file is that of the peaks found and not that asked for: the flat map also
    // has "scan 5" and must give 0.
    EXPECT_EQ(m.n_peaks, static_cast<int>(peaks.size()));
    if (!c.finds_peaks) {
      EXPECT_EQ(m.n_peaks, 0);
      EXPECT_TRUE(m.ends_after_map);
      continue;
    }
    ASSERT_GT(m.n_peaks, 0);
    EXPECT_FALSE(m.ends_after_map);
    EXPECT_TRUE(m.ends_after_peaks);
    // Neither peak of this map lies near an atom: the two atoms as read,
    // then every peak as a "Pk_" atom at its place with its site occupancy.
    ASSERT_EQ(m.merged.natoms, 2 + m.n_peaks);
    EXPECT_EQ(m.merged.atom[0].label, "Fe1");
    EXPECT_EQ(m.merged.atom[1].label, "O1");
    for (int i = 0; i < m.n_peaks; ++i) {
      // The merged list begins with the 2 atoms of the input, so peak i is at index 2 + i.
      const auto& atom = m.merged.atom[static_cast<std::size_t>(2 + i)];
      const std::array<float, 4>& peak = peaks[static_cast<std::size_t>(i)];
      EXPECT_TRUE(atom.label.starts_with("Pk_")) << atom.label;
      EXPECT_EQ(atom.chem_symbol, "**");
      // One side has been through text and is rounded; 5e-5 is half a unit of the fourth decimal.
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(atom.x[k], peak[k], 5e-5f) << atom.label;
      EXPECT_NEAR(atom.occ, peak[3], 5e-5f) << atom.label;
    }
  }
}

// Here the name given for the binary file is that of the reflection file. The run must end in
// error with the message in the listing, and the reflections must be unchanged afterwards.
TEST(FourierBinaryFile, FilesOfTheRunAreNotOverwritten) {
  Scratch_Directory dir("fourier_binary_names");
  // A second "file bin" line, after the one without a name in job_lines.
  write_file(dir / "job.inp", job_lines + "file bin job.fou\n");
  write_file(dir / "job.fou", reflections);
  const auto run = run_program(FOURIER_EXECUTABLE, {"job"}, "", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(has_line(file_text(dir / "job.fout"), " => Message Error: Opening the Binary File: job.fou"));
  EXPECT_EQ(file_text(dir / "job.fou"), reflections);
}

// A maximum-entropy density file of the grid and limits given, with the
// value of point (i, j, k) from the function, eight to a line.
template <class Value>
std::string mem_file_text(const std::array<int, 3>& n, const std::array<float, 3>& maxima, Value value) {
  char line[96];
  std::snprintf(line, sizeof line, "Density of a test\n%4d%4d%4d\n", n[0], n[1], n[2]);
  std::string text = line;
  for (const float maximum : maxima) {
    std::snprintf(line, sizeof line, "%6.3f%6.3f\n", 0.0f, maximum);
    text += line;
  }
  text += "Values\n";
  int count = 0;
  // Indices count from 1 and the first one runs fastest.
  for (int k = 1; k <= n[2]; ++k)
    for (int j = 1; j <= n[1]; ++j)
      for (int i = 1; i <= n[0]; ++i) {
        // %10.3E keeps four significant digits, so a test that compares densities needs values of
        // no more than that. The function has to return a floating-point type, as %E expects one.
        std::snprintf(line, sizeof line, "%10.3E", value(i, j, k));
        text += line;
        if (++count % 8 == 0) text += "\n";
      }
  // Ends a last line of fewer than eight values; when the count is a multiple of 8 the line is
  // already ended, and a second newline would add an empty line.
  if (count % 8 != 0) text += "\n";
  return text;
}

// Writes the density file and runs a job on it in this process. The results are left in the
// globals Fourier_Job, Fourier_Map and Fourier_Error, so a test must look at them before it makes
// another Mem_Run. The directory belongs to the object.
struct Mem_Run {
  Scratch_Directory dir{"fourier_mem"};
  std::string listing;
  Mem_Run(const std::string& group, const std::string& file_text) {
    // The full path goes onto the four line, where a file name past column 80 is refused.
    const std::string name = (dir / "map.den").string();
    write_file(name, file_text);
    listing = fourier_testing::run_steps("cell 10 10 10 90 90 90\nspgr " + group + "\nfour fobs mem " + name + "\n", 4);
  }
};

TEST(FourierMemDensity, AWholeCellKeepsItsGrid) {
  // The density follows from the indices, so a value stored at the wrong point shows up.
  const auto value = [](int i, int j, int k) { return static_cast<float>(i + 10 * j + 100 * k); };
  Mem_Run run("P 1", mem_file_text({8, 16, 8}, {1, 1, 1}, value));
  ASSERT_FALSE(fourier::Fourier_Error) << run.listing;
  EXPECT_EQ(Fourier_Job.grid, (std::array<int, 3>{8, 16, 8}));
  // 16 points over the whole cell give a step of 1/16 = 0.0625.
  EXPECT_EQ(Fourier_Map.map_step[1], 0.0625f);
  // rho takes indices from 1, as the file does: 3 + 10 * 12 + 100 * 5 = 623.
  EXPECT_FLOAT_EQ(Fourier_Map.rho(3, 12, 5), 623.0f);
  EXPECT_FLOAT_EQ(Fourier_Map.rho_max, 8 + 160 + 800);
  // The FFT block of such a map: no reflection used, index ranges of 0.
  tlvr::fortran_io::Unit_Redirect block(fourier_testing::listing_test_unit);
  // Must come after the redirect is set up, which collects what goes to this unit.
  fourier::Write_Fourier_Statistics(fourier_testing::listing_test_unit);
  EXPECT_TRUE(has_line(block.output(), "       Reflections used:        0")) << block.output();
  EXPECT_TRUE(has_line(block.output(), "                           H max =    0     H min =    0"));
}

// The file holds half the cell along x and y and all of it along z; the inversion of P -1 supplies
// points of the rest.
TEST(FourierMemDensity, AFractionOfTheCellCompletedByTheSymmetry) {
  // The largest value is 1 + 16 + 256 + 8192 = 8465, four digits, so the file holds each one
  // exactly. The smallest is 274, so a 0 in the map can only be a point that got no density.
  const auto value = [](int i, int j, int k) { return static_cast<float>(1 + i + 16 * j + 256 * k); };
  Mem_Run run("P -1", mem_file_text({16, 16, 32}, {0.5f, 0.5f, 1.0f}, value));
  ASSERT_FALSE(fourier::Fourier_Error) << run.listing;
  // Points divided by the fraction covered: 16 / 0.5 = 32 along x and y, 32 / 1 = 32 along z.
  EXPECT_EQ(Fourier_Job.grid, (std::array<int, 3>{32, 32, 32}));
  EXPECT_EQ(Fourier_Map.map_limits[0], (std::array<float, 2>{0.0f, 1.0f}));
  // (0.25, 0.125, 0.5) gives its value to (0.75, 0.875, 0.5).
  EXPECT_FLOAT_EQ(Fourier_Map.rho(9, 5, 17), value(9, 5, 17));
  // Index = fraction * 32 + 1, so 0.75 is 25, 0.875 is 29 and 0.5 is 17; the value is 1 + 9 + 80 +
  // 4352 = 4442.
  EXPECT_FLOAT_EQ(Fourier_Map.rho(25, 29, 17), value(9, 5, 17));
  // The origin keeps its own value; (0.25, 0.75, 0.25) is reached by no orbit.
  EXPECT_FLOAT_EQ(Fourier_Map.rho(1, 1, 1), value(1, 1, 1));
  // Its y of 0.75 is outside the file, and its inverse (0.75, 0.25, 0.75) is outside along x.
  EXPECT_FLOAT_EQ(Fourier_Map.rho(9, 25, 9), 0.0f);
}

// The text with its seventh line (the first of the densities) replaced.
std::string with_line_7(const std::string& text, const std::string& line) {
  // The 7 is the length of "Values" and its newline, so start is the first character of the
  // densities.
  const std::size_t start = text.find("Values\n") + 7;
  return text.substr(0, start) + line + text.substr(text.find('\n', start));
}

TEST(FourierMemDensity, DamagedFilesNameTheirLine) {
  const auto value = [](int, int, int) { return 1.0f; };
  // 8 * 8 * 8 = 512 densities, eight to a line, make 64 lines: 7 to 70.
  const std::string good = mem_file_text({8, 8, 8}, {1, 1, 1}, value);
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const std::string prefix = " => Message Error: Reading the Maximum Entropy Density File ";
  for (const Case& c : std::vector<Case>{
           {"one line short", good.substr(0, good.rfind('\n', good.size() - 2) + 1), "the densities end at line 70"},
           {"a bad number", with_line_7(good, " 1.000E+00 1.000E+00     abcde"), "bad density at line 7"},
           {"no grid", "title\n", "no grid at line 2"},
           {"a grid of zero", "title\n   0   8   8\n", "bad grid at line 2"},
           {"no limits", "title\n   8   8   8\n 0.000 1.000\n", "no limits at line 4"},
       }) {
    SCOPED_TRACE(c.name);
    Mem_Run run("P 1", c.text);
    EXPECT_TRUE(fourier::Fourier_Error);
    // The file's name stands between the prefix and the error, so the two are searched for
    // separately.
    EXPECT_NE(run.listing.find(prefix), std::string::npos) << run.listing;
    EXPECT_NE(run.listing.find(": " + c.error), std::string::npos) << run.listing;
    // An error leaves no map, not even a partly filled one.
    EXPECT_EQ(Fourier_Map.rho.size(), 0u);
  }
}

TEST(FourierMemDensity, DamagedFilesEndInAMessageOrAreRead) {
  const auto value = [](int i, int j, int k) { return static_cast<float>(i * j - k); };
  // Half the cell along x, so that completion by the symmetry is reached too when the damage lets
  // the file be read.
  const std::string good = mem_file_text({8, 8, 16}, {0.5f, 1, 1}, value);
  // A fixed seed, so a failing trial can be repeated.
  std::mt19937 random(76);
  for (int trial = 0; trial < 100; ++trial) {
    const std::string damaged = tool_tests::damaged_copy(good, 1 + trial % 4, random);
    Mem_Run run("P 2/m", damaged);
    // Either outcome is accepted, but an error must come with a message, and a file that was read
    // must give a map whose size matches the grid of the job.
    if (fourier::Fourier_Error) {
      EXPECT_NE(run.listing.find(" => Message Error: "), std::string::npos) << run.listing;
    } else {
      EXPECT_EQ(Fourier_Map.rho.size(), static_cast<std::size_t>(Fourier_Job.grid[0]) * Fourier_Job.grid[1] *
                                            Fourier_Job.grid[2]);
    }
  }
}

}  // namespace

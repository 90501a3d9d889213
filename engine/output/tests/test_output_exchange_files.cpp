// The VESTA scene, the sequential-results file growing run by run, and the
// extracted intensities: their grouping, the integrated-intensity file read
// back through its own format line, and the structure-solution pair.
#include <gtest/gtest.h>

#include <algorithm>  // count
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

// Reads from the current directory, where the writers under test and write_file put their relative
// names.
std::vector<std::string> lines_of(const std::string& file) { return file_lines(std::filesystem::current_path() / file); }

// A small one-phase run whose outputs take the name "run" from Control_Code. The constructor
// rebuilds the shared engine arrays, so a test makes a new object for each independent case and
// sets its own values afterwards.
struct Exchange_Run {
  Engine_Test_State state;
  Scratch_Directory dir;
  Exchange_Run(int patterns = 1, int reflections = 20) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{patterns, 10, reflections, 20, 10};
    Allocate_Engine_Arrays();
    Profile_Parameters = Profile_Parameters_Type(patterns);
    Control_Code = "run";
    // The title begins with the letters COMM on purpose: the VESTA file drops them and shows "A
    // title of the run", while the CDR template prints the title whole.
    Pcr_Title = "COMMA title of the run";
    Run_Flags.Nph = 1;
  }
};

TEST(VestaFile, BoundaryBondsAndPolyhedraFromTheComments) {
  struct Case {
    const char* name;
    std::string cell_info;
    std::vector<std::string> remarks;
    int npatt;
    std::string bound;
    std::vector<std::string> bonds;
    const char* polys;
    const char* structure;
  };
  // The expected boundary line is this text without the word "box", in a field of 80 less those
  // three letters: 20 characters and 57 blanks make 77.
  const std::string box = "box   0 1  0 1 -0.2 1.2";
  // A remark becomes a bond when it starts with "conn" in either case shown; the keyword is
  // dropped and the bonds are numbered from 1. POLY in a remark raises the third of the five
  // closing numbers to 1 and is counted in the POLYS line. The remark "no words" gives no bond.
  const Case cases[] = {
      {"defaults", "", {"", "no words"}, 1, "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ", {}, "POLYS  0",
       "run.cif"},
      {"box, bonds and a polyhedron",
       box,
       {"conn Si O 0 1.8 POLY Si", "Conn O O 0 2.7"},
       1,
       "   0 1  0 1 -0.2 1.2" + std::string(80 - box.size(), ' '),
       {"  1  Si O 0 1.8 POLY Si  0  1  1  0  1", "  2  O O 0 2.7  0  1  0  0  1"},
       "POLYS  1",
       "run.cif"},
      {"several patterns name the first report", "", {}, 2,
       "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ", {}, "POLYS  0", "run_1.cif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exchange_Run run(c.npatt);
    at1(Phase_Blocks, 1).Cell_Info = c.cell_info;
    // Nat follows the number of remarks, so the writer has as many atoms as the case fills in; the
    // last case has none.
    at1(Phase_Flags, 1).Nat = static_cast<int>(c.remarks.size());
    for (std::size_t a = 0; a < c.remarks.size(); ++a) Atom_Parameters.Atom_Remark[a] = c.remarks[a];
    // No density is imported that no run made; a grid of the code that a
    // map of the Fourier program left is.
    for (const bool grid : {false, true}) {
      // The pass without a grid has to come first, because the second one creates run.pgrid in the
      // same directory.
      SCOPED_TRACE(grid ? "with run.pgrid" : "without a grid");
      if (grid) write_file("run.pgrid", {"a grid"});
      Write_Phase_Vesta();
      const std::vector<std::string> L = lines_of("run.vesta");
      // The density import takes three lines ahead of the boundary, so the boundary moves from
      // index 11 to 14 and what follows moves with it.
      const std::size_t g = grid ? 3 : 0;
      ASSERT_GE(L.size(), 21u + g);
      EXPECT_EQ(L[0], "#VESTA_FORMAT_VERSION 3.1.9");
      EXPECT_EQ(L[5], "  A title of the run");
      EXPECT_EQ(L[8], c.structure);
      EXPECT_EQ(std::count(L.begin(), L.end(), "IMPORT_DENSITY 1"), grid ? 1 : 0);
      if (grid) {
        EXPECT_EQ(L[11], "+1.000000E+000 run.pgrid");
      }
      EXPECT_EQ(L[11 + g], c.bound);
      EXPECT_EQ(L[13 + g], "SBOND");
      for (std::size_t m = 0; m < c.bonds.size(); ++m) EXPECT_EQ(L[14 + g + m], c.bonds[m]);
      // The bond list ends with a line of zeros, also when it is empty. With two bonds and no grid
      // they stand at 14 and 15 and the zeros at 16.
      EXPECT_EQ(L[14 + g + c.bonds.size()], "  0 0 0 0");
      EXPECT_EQ(L.back(), c.polys);
    }
    // The next case expects no density import in its first pass.
    std::filesystem::remove("run.pgrid");
  }
  // The title whole: only a leading "COMM" is the control file's mark.
  for (const auto& [title, shown] : std::vector<std::pair<std::string, std::string>>{
           {"Silicon, Cu Ka1 X-ray pattern", "  Silicon, Cu Ka1 X-ray pattern"},
           {"Rutile TiO2", "  Rutile TiO2"},
           {"COMM Rutile TiO2", "  Rutile TiO2"}}) {
    Exchange_Run run;
    Pcr_Title = title;
    Write_Phase_Vesta();
    EXPECT_EQ(lines_of("run.vesta")[5], shown) << title;
  }
}

TEST(SequentialResults, ASeriesGrowsByOneBlockPerRun) {
  Exchange_Run run;
  // A file of an earlier series is replaced by the first block.
  { std::ofstream("run.seq") << "old contents\n"; }
  // Rpa -3 makes the first call start the file anew. That call leaves -2, with which the later
  // calls append; the loop checks the flag after each one.
  Run_Flags.Rpa = -3;
  Run_Flags.Refined_Parameter_Count = 2;
  Parameter_Vector.NAMPAR(1) = "Scale_ph1_pat1";
  Parameter_Vector.VALX(1) = 0.5f;
  Parameter_Vector.SVALX(1) = 1.2f;  // more than twice the value: written as it is
  Parameter_Vector.NAMPAR(2) = "Zero_pat1";
  Parameter_Vector.VALX(2) = -0.02f;
  Parameter_Vector.SVALX(2) = 0.001f;
  at1(Measured_Patterns, 1).Tsamp = 295.5f;
  at1(Measured_Patterns, 1).Numor = 1234;
  Refinement_Control.Chi2 = 1.75f;
  // These tables count pattern and phase from 0, whereas at1 and the parameter arrays count from
  // 1.
  Final_Output_Results.R_Bragg_Table[0][0] = 4.25f;
  Final_Output_Results.Rf_Table[0][0] = 3.5f;
  // Only the data code and Numfile change between the calls, so the blocks can be told apart by
  // their first lines.
  for (const char* data : {"scan_001", "scan_002", "scan_003"}) {
    at1(Data_Codes, 1) = data;
    Numfile += 1;
    Write_Sequential_Results();
    EXPECT_EQ(Run_Flags.Rpa, -2);
  }
  const std::vector<std::string> L = lines_of("run.seq");
  std::vector<std::string> heads;
  for (const std::string& l : L)
    if (l.rfind("NEW_REFINEMENT", 0) == 0) heads.push_back(l);
  EXPECT_EQ(heads, (std::vector<std::string>{"NEW_REFINEMENT       scan_001", "NEW_REFINEMENT       scan_002",
                                             "NEW_REFINEMENT       scan_003"}));
  // A block has nine lines for one pattern and one phase, and one more per refined parameter: 11
  // here. The old contents would make the count larger than 33. The check must stop the test,
  // since the next line takes the first 11 lines.
  ASSERT_EQ(L.size(), 3u * 11u);
  const std::vector<std::string> first(L.begin(), L.begin() + 11);
  // The cell volume and the weight fraction are zero because the test gives them no value.
  const std::vector<std::string> expected = {
      "NEW_REFINEMENT       scan_001",
      "NUMPAR     2",
      "N_PATT     1",
      "NPHASE     1",
      "PARVAL     1    295.5000     1234",
      "GLOBAL_CHI_2      0.175000E+01",
      "     1         R_Bragg(%):    0.42500000E+01    0.35000000E+01",
      "     1   Unit_Cell_Volume:    0.00000000E+00    0.00000000E+00",
      "     1    Weight_Fraction:    0.00000000E+00    0.00000000E+00",
      "     1Scale_ph1_pat1          0.50000000E+00    0.12000000E+01",
      "     2Zero_pat1              -0.20000000E-01    0.10000000E-02",
  };
  EXPECT_EQ(first, expected);
}

// One profile-matching phase with n reflections in pattern 1, each stored
// as the reflection analysis leaves it (its number in FHASEN).
struct Extracted_Run : Exchange_Run {
  // The base allocates room for 20 reflections, so n must not exceed 20. jvi chooses the kind of
  // file: 11 and -11 write the integrated intensities, 12 the structure-solution pair.
  explicit Extracted_Run(int jvi, int n) : Exchange_Run(1, 20) {
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = 2;
    f.Jvi = jvi;
    at1(Phase_Commands, 1).Phase_Name = "Extracted phase";
    Phase_Pattern(1, 1).Jtyp = 0;
    Pattern_Slot(1).Lambda = {1.54056f, 1.54439f};
    Pattern_Slot(1).Uni = 0;
    for (int k = 1; k <= n; ++k) {
      Reflection_Arrays.IREFS(k, 1) = Pack_Reflection_Code(1, 1, {k, 0, 0}).value();
      Reflection_Arrays.MLT(k, 1) = 2;
      Reflection_Arrays.REFS(k, 1, 1) = 0.1f;               // FWHM
      // Neighbours are 10 apart and 0.1 wide, so none are grouped unless a test moves one.
      Reflection_Arrays.REFS(k, 2, 1) = 10.0f * static_cast<float>(k);  // well apart
      // Reflection 3 gets 5/3, the 1.66667 that ends its line in run.pow.
      Reflection_Arrays.REFS(k, 4, 1) = 5.0f / static_cast<float>(k);
      Reflection_Arrays.ASFA(k, 1) = 1.5f;
      Reflection_Arrays.FHASEN(k, 1) = static_cast<float>(k);
      Reflection_Arrays.FOBS(k, 1) = 100.0f * static_cast<float>(k);
      Reflection_Arrays.SIGM(k, 1) = 3.0f;
    }
    // The listing stays connected to the string after the constructor returns, so a test can read
    // what the writer reported there.
    fio::connect_unit_to_string(listing_file_unit);
  }
};

// A group puts its sum on one member; the others get intensity -1, size 0 and flag 0. With cw 1
// the limit for two widths of 0.1 is 0.1, so 20 and 20.05 join and 6 + 7 = 13 goes to the later
// one. With cw 0.5 the limit is 0.05, and a gap of 0.08 joins only beside a weak neighbour: 6 is
// 0.12 of 50, below ci 0.2, but 40 is 0.8 of it.
TEST(ExtractedIntensities, GroupingOfOverlappedNeighbours) {
  struct Case {
    const char* name;
    std::vector<float> position, fwhm, fobs;
    float cw, ci;
    std::vector<float> grouped;
    std::vector<int> size, flag;
  };
  const Case cases[] = {
      {"apart", {10, 20, 30}, {0.1f, 0.1f, 0.1f}, {5, 6, 7}, 1.0f, 0.2f, {5, 6, 7}, {1, 1, 1}, {1, 1, 1}},
      {"the last two closer than half their widths", {10, 20, 20.05f}, {0.1f, 0.1f, 0.1f}, {5, 6, 7}, 1.0f, 0.2f,
       {5, -1, 13}, {1, 0, 2}, {1, 0, 1}},
      {"a weak neighbour within the widths joins", {10, 10.08f, 30}, {0.1f, 0.1f, 0.1f}, {50, 6, 7}, 0.5f, 0.2f,
       {-1, 56, 7}, {0, 2, 1}, {0, 1, 1}},
      {"a strong one does not", {10, 10.08f, 30}, {0.1f, 0.1f, 0.1f}, {50, 40, 7}, 0.5f, 0.2f, {50, 40, 7},
       {1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call changes intensities and sigmas in place, so it is given copies and the table keeps
    // its input.
    std::vector<float> fobs = c.fobs, sigm(c.fobs.size(), 3.0f);
    // A different last sigma shows that the errors of a group add in squares: 3 and 4 give 5.
    sigm.back() = 4.0f;
    const Grouped_Intensities g = Group_Extracted_Intensities(fobs, sigm, c.position, c.fwhm, c.cw, c.ci);
    EXPECT_EQ(fobs, c.grouped);
    EXPECT_EQ(g.Size, c.size);
    EXPECT_EQ(g.Flag, c.flag);
    // Holds for the second case alone, where the last two reflections are merged.
    if (c.grouped[1] < 0) {
      EXPECT_FLOAT_EQ(sigm[2], 5.0f);  // sqrt(3^2 + 4^2)
    }
  }
}

TEST(ExtractedIntensities, TheIntegratedFileReadsBackThroughItsOwnFormat) {
  for (int jvi : {11, -11}) {
    SCOPED_TRACE(jvi);
    Extracted_Run run(jvi, 4);
    // The gap of 0.02 is below the limit of 0.1, so reflection 4 takes 300 + 400 = 700 with sigma
    // sqrt(9 + 9), and reflection 3 is left with -1 and its own sigma.
    Reflection_Arrays.REFS(4, 2, 1) = 30.02f;  // joins reflection 3
    Pattern_Slot(1).MuR = {0.25f, 0.0f};
    Write_Integrated_Intensities(4, 1, 1);
    const std::vector<std::string> L = lines_of("run1_cltr.int");
    ASSERT_GE(L.size(), 7u);
    EXPECT_EQ(L[0], "! Phase No:   1 Extracted phase                 Overlapped reflections re-grouped " +
                        std::string(jvi == -11 ? " -> Obs = |F|                           "
                                               : " -> Obs = j LP F^2                      "));
    EXPECT_EQ(L[1], "(3i4,2f16.5,i4,3f14.4)                  ");
    EXPECT_EQ(L[2], jvi == -11 ? "  1.54056   0   1    0.2500" : "  1.54056   0   2    0.2500");
    const std::size_t first = jvi == 11 ? 4 : 3;  // Jvi 11 with X-rays: the Cthm line
    if (jvi == 11) {
      EXPECT_EQ(L[3], "    0.9100    0.0000");
    }
    // The reflections end the file, and the merged one keeps its line, so there are still four.
    ASSERT_EQ(L.size(), first + 4);
    // The reflection lines read with the format the file gives.
    for (int k = 1; k <= 4; ++k) {
      int h = 0, kk = 0, l = 0, one = 0;
      float fobs = 0, sigma = 0, a = 0, b = 0, position = 0;
      // The format is the one the file itself states, trimmed of its padding. A result of 0 means
      // the line could be read with it, so this fails if the format line and the data drift apart.
      ASSERT_EQ(fio::read_formatted(L[first + static_cast<std::size_t>(k) - 1], std::string(tlvr::text::trimmed(L[1])), h, kk, l,
                                    fobs, sigma, one, a, b, position),
                0);
      EXPECT_EQ(h, k);
      EXPECT_EQ(one, 1);
      EXPECT_FLOAT_EQ(a, 1.5f);
      EXPECT_FLOAT_EQ(fobs, k == 3 ? -1.0f : k == 4 ? 700.0f : 100.0f * static_cast<float>(k));
      EXPECT_NEAR(sigma, k == 4 ? std::sqrt(18.0f) : 3.0f, 1e-4);
    }
    // The listing must state the two grouping limits that were applied.
    const std::string listing = fio::unit_output(listing_file_unit);
    EXPECT_NE(listing.find("   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("ci =  0.20"), std::string::npos);
  }
}

TEST(ExtractedIntensities, StructureSolutionPairWithItsLatticeAndContent) {
  Extracted_Run run(12, 3);
  tlvr::crystallographic_symmetry::set_spacegroup("I m -3 m", at1(Phase_Space_Group, 1));
  // Elements 1 to 3 are the cell lengths and 4 to 6 the angles.
  for (int i = 1; i <= 6; ++i) Profile_Parameters.Phase_Pattern_Cell(1, i, 1) = i <= 3 ? 3.1652f : 90.0f;
  Write_Integrated_Intensities(3, 1, 1);
  const std::vector<std::string> cdr = lines_of("run.cdr");
  ASSERT_GE(cdr.size(), 8u);
  EXPECT_EQ(cdr[0], " Template of CDR-file generated by Pradex: COMMA title of the run");
  EXPECT_EQ(cdr[1], "CELL   3.1652  3.1652  3.1652   90.00   90.00   90.00");
  EXPECT_EQ(cdr[2], "LATTICE");
  EXPECT_EQ(cdr[3], "-6");
  EXPECT_EQ(cdr[4], "SYMMETRY");
  EXPECT_EQ(cdr[5], std::string("X,Y,Z").append(45, ' '));
  // Five lines come before the symmetry operators, and there are as many operator lines as the
  // multiplicity, so CONTENT follows at 5 + Multiplicity.
  const std::size_t content = static_cast<std::size_t>(5 + at1(Phase_Space_Group, 1).Multiplicity);
  // Guards the indexing below, as the position depends on the space group.
  ASSERT_LT(content + 4, cdr.size());
  EXPECT_EQ(cdr[content], "CONTENT");
  // The numbers are a template for the user to replace; the run has set no atoms they could come
  // from.
  EXPECT_EQ(cdr[content + 1], "  7   22     <--- Put here the correct numbers");
  EXPECT_EQ(cdr.back(), "&CONTROL  IPOW=1, RVMIN=1 /");
  // Every reflection of the list, the last one too.
  const std::vector<std::string> pow = lines_of("run.pow");
  // The file has no heading, so three reflections give three lines. The last holds the indices,
  // intensity 100 * 3, multiplicity 2, position 10 * 3 and 5/3.
  ASSERT_EQ(pow.size(), 3u);
  EXPECT_EQ(pow[2], "   3   0   0        300.0000  2  1    1      30.000    1.66667");
}

}  // namespace

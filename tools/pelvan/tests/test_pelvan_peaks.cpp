// Peaks summed on the grid, the transform of a structure function, and the
// set-up steps on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_fortran_io.h"

namespace {

using pelvan::Data_Table;
using pelvan::PDF_Pattern;
using pelvan::Pdf_Job_Settings;
using Structure_Atom_List = pelvan::Structure_Atom_List_Type;

void set_grid(float first, float step, int n) {
  pelvan_testing::reset_module_data();
  pelvan::Allocate_Pdf_Pattern(PDF_Pattern, n);
  PDF_Pattern.xmin = first;
  PDF_Pattern.step = step;
  for (int i = 0; i < n; ++i) PDF_Pattern.x[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
  PDF_Pattern.xmax = PDF_Pattern.x.back();
}

float gaussian(float d, float h) { return pelvan::Gaussian_Values(std::vector<float>{d}, h)[0]; }

TEST(PelvanPeaks, WindowsOfThePeaks) {
  struct Case {
    float r, h;
    int first, last;  // points (from 1) that receive the peak
  };
  // Grid 1.0, 1.1, ..., 2.0: a window runs from the point just below R - 5H
  // to the last point strictly below R + 5H.
  for (const Case& c : std::vector<Case>{{1.5f, 0.02f, 4, 6},
                                         {0.2f, 0.1f, 1, 1},     // wholly below the grid
                                         {2.9f, 0.1f, 11, 11},   // wholly above
                                         {1.5f, 1.0f, 1, 11}}) {  // over the whole grid
    set_grid(1.0f, 0.1f, 11);
    pelvan::Calculate_All_Gaussians({{c.r}}, {{c.h}}, std::vector<float>{0.5f}, {{2}}, std::vector<int>{1});
    for (int p = 1; p <= 11; ++p) {
      const float x = PDF_Pattern.x[static_cast<std::size_t>(p - 1)];
      const float expected = p >= c.first && p <= c.last ? gaussian(x - c.r, c.h) : 0.0f;
      EXPECT_FLOAT_EQ(PDF_Pattern.ycalc[static_cast<std::size_t>(p - 1)], expected) << c.r << " " << p;
    }
  }
  // Counts of 0, widths of 0 and a second call: nothing, nothing, twice.
  set_grid(1.0f, 0.1f, 11);
  pelvan::Calculate_All_Gaussians({{1.5f}, {1.5f}}, {{0.1f}, {0.0f}}, std::vector<float>{1.0f, 1.0f}, {{1}, {1}},
                                  std::vector<int>{0, 1});
  for (const float g : PDF_Pattern.ycalc) EXPECT_EQ(g, 0.0f);
  for (int call = 0; call < 2; ++call)
    pelvan::Calculate_All_Gaussians({{1.5f}}, {{0.1f}}, std::vector<float>{1.0f}, {{1}}, std::vector<int>{5});
  EXPECT_FLOAT_EQ(PDF_Pattern.ycalc[5], 2.0f * gaussian(0.0f, 0.1f));
  std::vector<float> values{9.0f};
  pelvan::Gaussian_Profile(std::vector<float>{0.0f, 0.05f}, 0.1f, values);
  EXPECT_EQ(values, pelvan::Gaussian_Values(std::vector<float>{0.0f, 0.05f}, 0.1f));
  pelvan::Gaussian_Profile({}, 0.1f, values);
  EXPECT_TRUE(values.empty());
}

TEST(PelvanPeaks, DebugTimesTheSum) {
  set_grid(1.0f, 0.1f, 11);
  Pdf_Job_Settings.debug = true;
  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Calculate_All_Gaussians({{1.5f}}, {{0.1f}}, std::vector<float>{1.0f}, {{1}}, std::vector<int>{1});
  // A list-directed record: one blank before the text.
  EXPECT_EQ(console.output().rfind("  => CPU-time used to calculate all gaussians: ", 0), 0u) << console.output();
}

// S(Q) - 1 of a known G(r), a Gaussian of height 1 (odd in r), from its
// analytic sine transform F(Q) = s sqrt(2 pi) exp(-Q^2 s^2 / 2) sin(Q r0)
// with Q (S - 1) = F; the transform gives G back but for the termination.
TEST(PelvanTransform, KnownCurveComesBack) {
  set_grid(0.5f, 0.05f, 120);
  const double r0 = 3.0, s = 0.1;
  Data_Table data;
  for (int i = 1; i <= 800; ++i) {
    const double q = 0.05 * i;
    const double f = s * std::sqrt(2.0 * std::numbers::pi) * std::exp(-0.5 * q * q * s * s) * std::sin(q * r0);
    data.push_back({static_cast<float>(q), static_cast<float>(f / q), 7.0f});  // a third column is ignored
  }
  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Fourier_Transform_Data(data);
  EXPECT_EQ(console.output().rfind(" => Fourier transforming the data... please be patient!\n"
                                   " => CPU-time used to calculate FT: ",
                                   0),
            0u);
  for (std::size_t j = 0; j < PDF_Pattern.x.size(); ++j) {
    const double r = PDF_Pattern.x[j];
    const double expected = std::exp(-(r - r0) * (r - r0) / (2 * s * s)) - std::exp(-(r + r0) * (r + r0) / (2 * s * s));
    EXPECT_NEAR(PDF_Pattern.yobs[j], expected, 2e-3) << r;
  }
  const std::vector<float> vector_form = PDF_Pattern.yobs;
  pelvan::Fourier_Transform_Data_Mat(data);
  for (std::size_t j = 0; j < vector_form.size(); ++j) EXPECT_NEAR(PDF_Pattern.yobs[j], vector_form[j], 1e-4);
}

TEST(PelvanTransform, ModificationFunction) {
  // One row of y = 1 at the Q of interest: G = (2/pi) Q dQ sin(Q r) M, so M
  // comes out of the result. Far from r0 (W = 0) X = Q 2 pi / Q_last.
  set_grid(50.0f, 1.0f, 1);
  Pdf_Job_Settings.use_modification = true;
  Pdf_Job_Settings.modification = {0.95f, 10.0f, 0.0f};
  tlvr::fortran_io::Unit_Redirect console(6);
  const float q_last = 20.0f;
  struct Case {
    float x, m;
  };
  for (const Case& c : std::vector<Case>{{4.4934f, 0.0f}, {2.0f * std::numbers::pi_v<float>, -0.075991f}}) {
    const float q = c.x * q_last / (2.0f * std::numbers::pi_v<float>);
    const Data_Table data{{q, 1.0f}, {q + 0.01f, 0.0f}, {q_last, 0.0f}};
    pelvan::Fourier_Transform_Data(data);
    const float plain = static_cast<float>(2.0 / std::numbers::pi * q * 0.01f * std::sin(q * 50.0f));
    EXPECT_NEAR(PDF_Pattern.yobs[0] / plain, c.m, 2e-4) << c.x;
  }
  // A zero Q has M = 1, its limit.
  pelvan::Fourier_Transform_Data(Data_Table{{0.0f, 1.0f}, {1.0f, 0.0f}});
  EXPECT_EQ(PDF_Pattern.yobs[0], 0.0f);
  // Data it cannot transform leave yobs.
  PDF_Pattern.yobs[0] = 5.0f;
  pelvan::Fourier_Transform_Data(Data_Table{{1.0f, 1.0f}});
  pelvan::Fourier_Transform_Data_Mat(Data_Table{{1.0f}, {2.0f}});
  Pdf_Job_Settings.modification[1] = 0.0f;
  pelvan::Fourier_Transform_Data(Data_Table{{1.0f, 1.0f}, {2.0f, 1.0f}});
  EXPECT_EQ(PDF_Pattern.yobs[0], 5.0f);
  const std::string out = console.output();
  for (const char* text : {" => The data to transform need at least two rows of Q and S(Q)",
                           " => The data to transform need at least two columns, Q and S(Q)",
                           " => The width of the modification function is zero"})
    EXPECT_NE(out.find(text), std::string::npos) << text;
  EXPECT_EQ(pelvan::Outer_Product(std::vector<float>{1, 2}, std::vector<float>{3, 4, 5}),
            (Data_Table{{3, 4, 5}, {6, 8, 10}}));
  EXPECT_TRUE(pelvan::Outer_Product({}, std::vector<float>{1}).empty());
}

TEST(PelvanSetUp, ReplicateCellAtoms) {
  pelvan_testing::reset_module_data();
  const pelvan::Cell_Atom_Entries entries{{"Fe1_001", "O1_002"},
                                          {"Fe", "O"},
                                          {"FE3+", "O2-"},
                                          {"isotr", "aniso"},
                                          {1.0f, 0.5f},
                                          {{0.1f, -0.2f, 0.3f}, {0.4f, 0.0f, -0.5f}},
                                          {{0.01f, 0.01f, 0.01f, 0, 0, 0}, {0.02f, 0.03f, 0.04f, 0.001f, 0, 0}}};
  Structure_Atom_List list;
  pelvan::Replicate_Cell_Atoms(entries, 2, list);
  ASSERT_EQ(list.natoms, 2);
  EXPECT_EQ(list.atom[0].label, "Fe1_001_000000");
  EXPECT_EQ(list.atom[1].x, entries.coordinates[1]);
  EXPECT_EQ(list.atom[1].u, entries.u[1]);
  EXPECT_EQ(list.atom[1].scatterer_symbol, "O2-");
  EXPECT_EQ(list.atom[1].thermal_kind, "aniso");
  EXPECT_EQ(list.atom[1].occ, 0.5f);
  EXPECT_EQ(list.atom[1].mult, 1);
  Pdf_Job_Settings.cell_repeats = {1, 2, 3};
  pelvan::Replicate_Cell_Atoms(entries, 2, list);
  ASSERT_EQ(list.natoms, 12);
  EXPECT_EQ(list.atom[11].label, "O1_002_000102");
  EXPECT_FLOAT_EQ(list.atom[11].x[1], 0.5f);
  EXPECT_FLOAT_EQ(list.atom[11].x[2], (-0.5f + 2.0f) / 3.0f);
  pelvan::Replicate_Cell_Atoms(entries, 0, list);
  EXPECT_EQ(list.natoms, 0);
}

TEST(PelvanSetUp, PairTensorsAgain) {
  const auto run = pelvan_testing::read_job(pelvan_testing::cubic_job(
      "Atom Fe1 Fe 0 0 0 0.5 1.0\nAtom O1 O 0.5 0.5 0.5 0.8 1.0\nAtom Na1 Na 0 0.5 0 1.1 1.0\n", ""));
  ASSERT_FALSE(run.ended) << run.console;
  pelvan::Set_Radiation_Factors();
  const auto before = pelvan::Pair_Kind_Table.tensor;
  pelvan::Set_Pair_Tensors();
  EXPECT_EQ(pelvan::Pair_Kind_Table.tensor, before);
  // A change of the second atom's U rewrites the kinds with that atom only.
  Pdf_Job_Settings.atoms.atom[1].u[0] += 0.01f;
  pelvan::Set_Pair_Tensors();
  const auto& after = pelvan::Pair_Kind_Table.tensor;
  for (int k = 1; k <= 6; ++k) {
    const bool with_o1 = k == 2 || k == 4 || k == 5;  // (1,2), (2,2), (2,3)
    EXPECT_EQ(after[static_cast<std::size_t>(k - 1)] == before[static_cast<std::size_t>(k - 1)], !with_o1) << k;
  }
}

}  // namespace

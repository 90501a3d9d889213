// A propagation vector refined from several patterns at once: MnO measured
// twice with neutrons, each pattern calculated by the engine (with counting
// noise from a seed of its own) with the magnetic order of vector
// k = (0, 0, 0.46), then refined jointly by px2k from k = (0, 0, 0.4615) with
// the scale of each pattern. The vector is the phase's, one for all the
// patterns it contributes to: each cycle moves it by the shift its normal
// equations give, once, the run converges, as it says, to the k the
// patterns were made from, and the listing, the summary and the rewritten
// control file give k and its deviation as the one value it is.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

constexpr double true_kz = 0.46, start_kz = 0.4615;
const std::string start_kz_text = "0.4615000";

// The vector lines of a control file: k = (0, 0, kz) with the codes of its
// components.
std::string vector_lines(const std::string& kz, const std::string& kz_code) {
  return "   0.0000000   0.0000000   " + kz + "          Propagation Vector  1\n    0.000000    0.000000   " + kz_code +
         "\n";
}

// The calculation of one MnO pattern (Job 3) at the true vector, given once
// with Nvk -1 (k and -k, which are not equivalent).
std::string calculation() {
  std::string pcr = filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                          {"scale", "3.0000"}, {"c_scale", " 0.000"},
                                                          {"rx", "4.00000"}, {"c_rx", "  0.00"}}));
  pcr = replaced(pcr, "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0         0.000   1   5   0",
                 "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0         0.000  -1   5   0");
  return replaced(pcr, vector_lines("0.5000000", " 0.000000"), vector_lines("0.4600000", " 0.000000"));
}

// The joint refinement of the two patterns (NPATT 2 1 1), `ncy` cycles: the
// nuclear phase and the magnetic phase in both, the scale of each pattern
// (11, 21) shared by its two phases, the moment fixed at its 4 Bohr
// magnetons, and Kz (31) from its start.
std::string joint(const std::string& ncy) {
  std::string t = mno_pair_with_nuclear_phase("MnO twice, one vector for both patterns", "1 1", "2");
  t = replaced(t, "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  20", "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  " + ncy);
  t += "MnO magnetic\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   1  -1   0   0  0.0  -1   0\n" +
       phase_contributions("1 1") +
       "P 1                      <--Space group symbol\n!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM x,y,z\n"
       "MSYM u,v,w,0.0\n!\n!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
       "Mn    MMN2  1   0  0.00000 0.00000 0.00000 0.50000 1.00000  4.00000  0.00000  0.00000\n"
       "               0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
       "            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000\n"
       "               0.00    0.00    0.00    0.00    0.00    0.00    0.00\n" +
       mno_profile_lines("11.000") + mno_profile_lines("21.000") + "! Propagation vectors:\n" +
       vector_lines(start_kz_text, "31.000000");
  return t;
}

// The two patterns made in the run directory and the joint refinement of
// `ncy` cycles run on them.
Program_Result joint_run(const Program_Directory& dir, const std::string& ncy) {
  calculate_pattern(dir, "mno_calc", calculation(), "mno1.dat", "45");
  calculate_pattern(dir, "mno_calc", calculation(), "mno2.dat", "46");
  dir.write("joint.pcr", joint(ncy));
  return dir.start(px2k, {"joint"});
}

// The numbers of the vector lines of a listing (" => Propagation Vector  1
// [K]=": Kx, dKx, sKx, Ky, dKy, sKy, Kz, dKz, sKz), from line `from` on.
std::vector<std::vector<double>> vector_rows(const Lines& out, std::size_t from = 0) {
  std::vector<std::vector<double>> rows;
  for (std::size_t i = from; i < out.size(); ++i)
    if (starts_with(out[i], " => Propagation Vector  1 [K]=")) rows.push_back(numbers_in(out[i].substr(30)));
  return rows;
}

// The third component of the first vector line of a control file.
std::optional<double> written_kz(const fs::path& pcr) {
  for (const std::string& line : lines_of(file_text(pcr)))
    if (line.find("Propagation Vector  1") != std::string::npos) {
      const std::vector<double> v = numbers_in(line);
      if (v.size() == 3) return v[2];
    }
  return std::nullopt;
}

// One cycle: k moves by the shift the cycle's normal equations give it,
// which each pattern's block of the listing shows as dKz beside the new
// Kz, and the rewritten file holds that Kz; the final list of the refined
// parameters names Kz once, with the same value.
TEST(ConsoleEndToEndJointVectors, OneCycleMovesTheVectorByItsShiftOnce) {
  const Program_Directory dir;
  const Program_Result run = joint_run(dir, " 1");
  ASSERT_EQ(run.status, 0) << run.output;
  const Lines out = lines_of(file_text(dir.run() / "joint.out"));
  long cycle = -1;
  for (std::size_t i = 0; i < out.size() && cycle < 0; ++i)
    if (starts_with(out[i], " => CYCLE No.:    1")) cycle = static_cast<long>(i);
  ASSERT_GE(cycle, 0);
  const std::vector<std::vector<double>> rows = vector_rows(out, static_cast<std::size_t>(cycle));
  ASSERT_GE(rows.size(), 2u) << "a block of each pattern lists the vector";
  const std::vector<double>& first = rows[0];
  ASSERT_EQ(first.size(), 9u);
  const double kz = first[6], shift = first[7];
  EXPECT_GT(std::fabs(shift), 1.0e-3) << "the cycle moves k";
  EXPECT_NEAR(kz, start_kz + shift, 1.5e-4) << "Kz is the start moved by the shift once";
  EXPECT_EQ(rows[1], first) << "both patterns' blocks list the one vector alike";
  const std::optional<double> written = written_kz(dir.run() / "joint.pcr");
  ASSERT_TRUE(written);
  EXPECT_NEAR(*written, start_kz + shift, 1.5e-4) << "the rewritten file's Kz";
  EXPECT_NEAR(*written, kz, 0.6e-4);
  int named = 0;
  for (const std::string& line : out)
    if (line.find(" ->  Parameter number ") != std::string::npos && line.find(" : Kz_1_ph2 ") != std::string::npos)
      ++named;
  EXPECT_EQ(named, 1) << final_list(out);
  const std::optional<Refined> listed = final_parameter(out, "Kz_1_ph2");
  ASSERT_TRUE(listed) << final_list(out);
  EXPECT_NEAR(listed->value, *written, 1.0e-6);
}

// The whole run: each cycle moves k by its listed shift, and the run
// converges, as it says, to the k the patterns were made from, with the
// scales; the summary gives k with its deviation in each
// pattern's block, the value and deviation of the final list; the
// rewritten file gives k once, with the listing's value, and a run from it
// begins at the Chi2 it names.
TEST(ConsoleEndToEndJointVectors, TheVectorRefinesBackToTheOneThePatternsWereMadeFrom) {
  const Program_Directory dir;
  const Program_Result run = joint_run(dir, "20");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / "joint.out");
  // Every cycle: both patterns' blocks list one vector, the one of the
  // cycle before moved by the cycle's shift.
  const std::vector<std::vector<double>> rows = vector_rows(out.lines);
  ASSERT_GE(rows.size(), 4u);
  ASSERT_EQ(rows.size() % 2, 0u);
  double before = start_kz;
  for (std::size_t r = 0; r < rows.size(); r += 2) {
    SCOPED_TRACE("listed cycle " + std::to_string(r / 2 + 1));
    ASSERT_EQ(rows[r].size(), 9u);
    EXPECT_EQ(rows[r + 1], rows[r]);
    EXPECT_NEAR(rows[r][6], before + rows[r][7], 1.5e-4);
    before = rows[r][6];
  }
  const std::optional<Refined> kz = final_parameter(out.lines, "Kz_1_ph2");
  expect_within_three_sigma(kz, true_kz, "Kz");
  ASSERT_TRUE(kz);
  EXPECT_LT(kz->sigma, 1.0e-3) << "the satellites of both patterns fix k";
  expect_within_three_sigma(final_parameter(out.lines, "Scale_ph1_pat1"), 3.0, "the scale of pattern 1");
  expect_within_three_sigma(final_parameter(out.lines, "Scale_ph1_pat2"), 3.0, "the scale of pattern 2");
  // The summary: k and its deviations in each pattern's block of the
  // magnetic phase.
  const Lines summary = lines_of(file_text(dir.run() / "joint.sum"));
  int blocks = 0;
  for (std::size_t i = 0; i + 4 < summary.size(); ++i) {
    if (!starts_with(summary[i], " => Propagation vectors [K]:")) continue;
    ++blocks;
    const std::vector<double> k = numbers_in(summary[i + 2]), sigma = numbers_in(summary[i + 3]);
    ASSERT_EQ(k.size(), 3u) << summary[i + 2];
    ASSERT_EQ(sigma.size(), 3u) << summary[i + 3];
    EXPECT_NEAR(k[2], kz->value, 0.6e-5) << summary[i + 2];
    EXPECT_NEAR(sigma[2], kz->sigma, 0.6e-5 + 1.0e-3 * kz->sigma) << summary[i + 3];
  }
  EXPECT_EQ(blocks, 2);
  // The rewritten file: one vector line, the listing's value.
  int vector_lines_written = 0;
  for (const std::string& line : lines_of(file_text(dir.run() / "joint.pcr")))
    if (line.find("Propagation Vector") != std::string::npos) ++vector_lines_written;
  EXPECT_EQ(vector_lines_written, 1);
  const std::optional<double> written = written_kz(dir.run() / "joint.pcr");
  ASSERT_TRUE(written);
  EXPECT_NEAR(*written, kz->value, 0.6e-6);
  const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";
  const double named = named_chi2(dir.run() / "joint.pcr");
  ASSERT_GT(named, 0.0);
  const Program_Result again = dir.start(px2k, {"joint"});
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<double> began = factor_values(again.lines(), global_chi2);
  ASSERT_FALSE(began.empty()) << again.output;
  EXPECT_NEAR(began.front(), named, 5.0e-4 * named + 1.0e-3);
}

}  // namespace

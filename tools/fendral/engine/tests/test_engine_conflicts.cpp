// Atom-position conflicts: pairs close along every axis with a combined
// occupancy above one, images of a centrosymmetric layer, neighbours across
// the cell edge, layers pushed into the layer below, and the report limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"

using namespace engine_test;

namespace {

// Both texts carry their newline, since they are compared with the captured output as a whole.
constexpr const char* header = " => Checking for conflicts in atomic positions . . .\n";
constexpr const char* none = " => No overlap of atoms has been detected\n";

// Runs the check on one layer type stacked on itself, on a cell of 4 by 4 by 6 Angstrom. A
// difference of 0.0125 in x is therefore 0.05 Angstrom.
std::string check(const std::vector<Atom_Spec>& atoms, int symmetry = 0) {
  auto e = model(1, 4.0, 4.0, 6.0, 90);
  set_atoms(*e, 1, atoms, symmetry);
  set_transition(*e, 1, 1, 1.0, {0, 0, 1});
  // Set by hand: set_transition fills only the probability and the vector, and no preparation runs
  // here.
  e->transition_exists(1, 1) = true;
  return captured([&] { Check_Atom_Conflicts(*e); });
}

// The three lines of one warning, always for layer 1. The caller passes names padded to four
// characters and the occupancy already formatted, blanks included, because the comparison is
// exact.
std::string warning(const char* q, int nq, const char* p, int np, const char* text, const char* occupancy) {
  return tlvr::fortran_io::fmt("(4A,I3,4A,I3,A)", "WARNING: ", "Atom ", q, " (number ", nq, ")", " and atom ", p,
                               " (number ", np, ")") +
         "\n          " + text + "  1\nTheir combined occupancy is " + occupancy + "\n";
}

}  // namespace

TEST(AtomConflicts, CloseAtomsWithTooMuchOccupancy) {
  struct Case {
    const char* what;
    std::vector<Atom_Spec> atoms;
    bool reported;
  };
  // Distances are taken across the cell edge: x = 0.01 and 0.99 are 0.02 * 4 = 0.08 Angstrom
  // apart. Two halves add up to 1.0, which is allowed, while 0.6 + 0.5 = 1.1 is not. The last pair
  // shares x and y but lies 0.1 * 6 = 0.6 Angstrom apart along c, which is enough.
  for (const Case& c : {
           Case{"folded onto the origin", {{"O", 0.0, 0, 0, 0, 1.0, 1}, {"Fe", 0.99999, 0, 0, 0, 1.0, 2}}, true},
           Case{"0.05 A apart, half occupied", {{"O", 0.5, 0.5, 0.5, 0, 0.5, 1}, {"O", 0.5125, 0.5, 0.5, 0, 0.5, 2}}, false},
           Case{"0.05 A apart, 0.6 and 0.5", {{"O", 0.5, 0.5, 0.5, 0, 0.6, 1}, {"O", 0.5125, 0.5, 0.5, 0, 0.5, 2}}, true},
           Case{"across the cell edge", {{"O", 0.01, 0.3, 0.1, 0, 1.0, 1}, {"O", 0.99, 0.3, 0.1, 0, 1.0, 2}}, true},
           Case{"apart along c", {{"O", 0.2, 0.2, 0.1, 0, 1.0, 1}, {"O", 0.2, 0.2, 0.2, 0, 1.0, 2}}, false},
       }) {
    const std::string out = check(c.atoms);
    EXPECT_EQ(out.find("WARNING: Atom ") != std::string::npos, c.reported) << c.what << "\n" << out;
    EXPECT_EQ(out.find(none) != std::string::npos, !c.reported) << c.what;
  }
  // The later atom of the pair is named first, and the occupancy is the sum 1 + 1.
  EXPECT_EQ(check({{"O", 0.0, 0, 0, 0, 1.0, 1}, {"Fe", 0.99999, 0, 0, 0, 1.0, 2}}),
            std::string(header) + warning("Fe  ", 2, "O   ", 1, "are too close in layer", "  2.0000    "));
}

TEST(AtomConflicts, AtomOnTheInversionCentreMeetsItsImage) {
  // The image falls on the atom itself, so number 7 appears twice and its occupancy counts double:
  // 2.0 is reported, while 0.5 gives 1.0 and passes.
  EXPECT_EQ(check({{"Si", 0.0, 0.0, 0.0, 0, 1.0, 7}}, centrosymmetric_layer),
            std::string(header) + warning("Si  ", 7, "Si  ", 7, "(inverted) are too close in layer", "  2.0000    "));
  EXPECT_EQ(check({{"Si", 0.0, 0.0, 0.0, 0, 0.5, 7}}, centrosymmetric_layer), std::string(header) + none);
}

TEST(AtomConflicts, LayersExtendingIntoTheLayerBelow) {
  auto e = model(2, 4.0, 4.0, 6.0, 90);
  set_atoms(*e, 1, {{"O", 0, 0, -0.1}, {"O", 0.5, 0.5, 0.3}});
  set_atoms(*e, 2, {{"O", 0, 0, -0.2}, {"O", 0.5, 0.5, 0.1}});
  // 1 -> 2 with Rz 0.4: 0.4 - 0.3 + (-0.2) = -0.1 of c; 1 -> 1 would be as bad
  // but a layer on itself is never tested.
  set_transition(*e, 1, 2, 0.5, {0, 0, 0.4});
  set_transition(*e, 1, 1, 0.5, {0, 0, 0.3});
  // The way back is clear: 1.0 - 0.1 + (-0.1) = 0.8 of c, so only one warning is expected.
  set_transition(*e, 2, 1, 1.0, {0, 0, 1.0});
  // The target layer j is the first index, as in set_transition.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) e->transition_exists(j, i) = e->transition_prob(j, i) > 0;
  const std::string out = captured([&] { Check_Atom_Conflicts(*e); });
  // The closing line still appears after the layer warning, because it speaks only of pairs of
  // atoms.
  EXPECT_EQ(out, std::string(header) + "WARNING: Atoms from layer  2 extend into layer  1\n" + none);
}

TEST(AtomConflicts, ReportStopsAfterMoreThanAHundred) {
  // Fifteen atoms on one spot: 105 conflicting pairs.
  std::vector<Atom_Spec> atoms;
  for (int n = 1; n <= 15; ++n) atoms.push_back({"O", 0.25, 0.25, 0.25, 0, 1.0, n});
  const auto lines = lines_of(check(atoms));
  // The header, 101 warnings of three lines and the closing line make 305. The check stops at the
  // first pair beyond 100, so the last four of the 105 pairs are not reported.
  ASSERT_EQ(lines.size(), 1u + 101u * 3u + 1u);
  EXPECT_EQ(lines.back(), " => WARNING: Number of errors exceeds   100");
}

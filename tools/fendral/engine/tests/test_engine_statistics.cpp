// Layer statistics: existence probabilities against the stationary
// distribution of the stacking chain, random sequences against their
// expected frequencies, the binary digits of the thickness.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "tlvr_random_generators.h"

using namespace engine_test;

namespace {

// Layer types are numbered from 1 while the array starts at 0, so type t sits at element t - 1.
double existence(const Engine_Data& e, int t) { return e.layer_existence_prob[static_cast<std::size_t>(t - 1)]; }
// Positions also count from 1. A result of 0 means that no layer stands there.
int layer_at(const Engine_Data& e, int p) { return e.layer_sequence[static_cast<std::size_t>(p - 1)]; }

// GETLAY and the seeding call both take this pair, so the random tests draw the same numbers on
// every run and their tolerances cannot fail by chance.
const std::array<int, 2> fixed_seed = {12345, 678};

// Two layer types: 1 stays 1 with p11, 2 stays 2 with p22.
std::unique_ptr<Engine_Data> two_state_chain(double p11, double p22) {
  // Each row sums to 1, as a draw of the next layer needs. The existence probabilities are not set
  // here: a test runs GET_G or writes them by hand before GETLAY draws the first layer.
  auto e = model(2, 1, 1, 1, 90);
  set_transition(*e, 1, 1, p11, {});
  set_transition(*e, 1, 2, 1.0 - p11, {});
  set_transition(*e, 2, 1, 1.0 - p22, {});
  set_transition(*e, 2, 2, p22, {});
  return e;
}

}  // namespace

TEST(ExistenceProbabilities, ClosedFormsAndTheUnreachableWarning) {
  {
    auto e = model(1, 1, 1, 1, 90);
    set_transition(*e, 1, 1, 1.0, {0, 0, 1});
    EXPECT_TRUE(GET_G(*e));
    EXPECT_EQ(existence(*e, 1), 1.0);
  }
  {
    // Neither type ever leads to the other, so any mixture of the two would be stationary. The
    // expected answer is the even split, compared exactly.
    auto e = model(2, 1, 1, 1, 90);
    set_transition(*e, 1, 1, 1.0, {0, 0, 1});
    set_transition(*e, 2, 2, 1.0, {0, 0, 1});
    EXPECT_TRUE(GET_G(*e));
    EXPECT_EQ(existence(*e, 1), 0.5);
    EXPECT_EQ(existence(*e, 2), 0.5);
  }
  {
    // Two-state chain: g1 = p21 / (p12 + p21).
    auto e = two_state_chain(0.7, 0.4);
    // With p12 = 0.3 and p21 = 0.6 the formula gives 0.6 / 0.9 = 2/3 for type 1.
    EXPECT_TRUE(GET_G(*e));
    EXPECT_NEAR(existence(*e, 1), 2.0 / 3.0, 1e-14);
    EXPECT_NEAR(existence(*e, 2), 1.0 / 3.0, 1e-14);
  }
  {
    // Layers 1 and 2 alternate; layer 3 leads into them but nothing leads to it.
    auto e = model(3, 1, 1, 1, 90);
    // A strict alternation never settles when it is stepped forward from one layer, yet it has a
    // stationary distribution, one half each.
    set_transition(*e, 1, 2, 1.0, {});
    set_transition(*e, 2, 1, 1.0, {});
    set_transition(*e, 3, 1, 1.0, {});
    // An unreachable layer is only a warning, so GET_G still has to return true.
    const std::string out = captured([&] { EXPECT_TRUE(GET_G(*e)); });
    EXPECT_EQ(out, " => WARNING: Layer  3 does not occur in any significant quantity.\n");
    EXPECT_NEAR(existence(*e, 1), 0.5, 1e-14);
    EXPECT_NEAR(existence(*e, 2), 0.5, 1e-14);
  }
}

TEST(RandomSequences, SingleLayerAndReproducibleDraws) {
  auto e = two_state_chain(0.5, 0.5);
  e->layer_existence_prob[0] = 1.0;  // the first layer is always type 1
  e->layer_existence_prob[1] = 0.0;
  e->crystal_layer_count = 1.0f;
  const std::string out = captured([&] { EXPECT_TRUE(GETLAY(*e, fixed_seed)); });
  EXPECT_NE(out.find("Generating a random sequence of "), std::string::npos);
  EXPECT_NE(out.find(" layers."), std::string::npos);
  EXPECT_EQ(layer_at(*e, 1), 1);
  EXPECT_EQ(layer_at(*e, 2), 0) << "nothing beyond the crystal is written";

  e->crystal_layer_count = 200.0f;
  std::vector<int> first, second;
  for (std::vector<int>* run : {&first, &second}) {
    // Entries that are not 0 count as preset layers, so the first run's result must be cleared.
    // Left in place, it would be kept by the second run and the comparison would prove nothing.
    e->layer_sequence.fill(0);
    captured([&] { EXPECT_TRUE(GETLAY(*e, fixed_seed)); });
    // One element more than the 200 layers, to show that the position after the crystal stays 0.
    run->assign(e->layer_sequence.begin(), e->layer_sequence.begin() + 201);
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[200], 0);
}

TEST(RandomSequences, FrequenciesApproachTheExistenceProbabilities) {
  // Here p12 = 0.2 and p21 = 0.6, so type 1 should fill 0.6 / 0.8 = 0.75 of the crystal.
  auto e = two_state_chain(0.8, 0.4);
  ASSERT_TRUE(GET_G(*e));
  e->crystal_layer_count = 5000.0f;
  captured([&] { ASSERT_TRUE(GETLAY(*e, fixed_seed)); });
  int ones = 0, one_then_two = 0;
  for (int p = 1; p <= 5000; ++p) {
    ones += layer_at(*e, p) == 1;
    // The last layer has no successor inside the crystal, so position 5000 is left out of the pair
    // count. It still counts in ones, which shifts the ratio by far less than the tolerance.
    if (p < 5000 && layer_at(*e, p) == 1) one_then_two += layer_at(*e, p + 1) == 2;
  }
  EXPECT_NEAR(ones / 5000.0, existence(*e, 1), 0.03);  // 0.75
  EXPECT_NEAR(static_cast<double>(one_then_two) / ones, 0.2, 0.03);
}

TEST(RandomSequences, PresetRunsMoveWhenTheyCannotFollow) {
  // 1 -> 2 -> 3 -> 1 always. The preset 1 at position 3 cannot follow the 2
  // drawn at position 2: it moves to position 2 and position 3 is drawn again.
  auto e = model(3, 1, 1, 1, 90);
  set_transition(*e, 1, 2, 1.0, {});
  set_transition(*e, 2, 3, 1.0, {});
  set_transition(*e, 3, 1, 1.0, {});
  e->crystal_layer_count = 6.0f;
  e->layer_sequence[0] = 1;
  e->layer_sequence[2] = 1;
  captured([&] { EXPECT_TRUE(GETLAY(*e, fixed_seed)); });
  // Positions 1 and 2 hold the preset and the moved 1. From there each transition is certain (2,
  // 3, 1, 2), so the result does not depend on the seed. The seventh element lies beyond the
  // crystal.
  EXPECT_EQ((std::vector<int>(e->layer_sequence.begin(), e->layer_sequence.begin() + 7)),
            (std::vector<int>{1, 1, 2, 3, 1, 2, 0}));
}

TEST(RandomSequences, RowsSummingBelowOneFailAtTheirPosition) {
  auto e = model(1, 1, 1, 1, 90);
  // Each draw finds no next layer with a chance of 0.2, so a run of 5000 layers is practically
  // certain to stop early.
  set_transition(*e, 1, 1, 0.8, {});
  e->layer_existence_prob[0] = 1.0;
  e->crystal_layer_count = 5000.0f;
  const std::string out = captured([&] { EXPECT_FALSE(GETLAY(*e, fixed_seed)); });
  const auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u);
  // The loop below finds the first element still 0. As an index from 0 it is also the number of
  // layers placed, and one more gives the position that the message names.
  int failed_at = 0;
  while (failed_at < 5000 && e->layer_sequence[static_cast<std::size_t>(failed_at)] != 0) ++failed_at;
  ++failed_at;  // the first free position
  ASSERT_LE(failed_at, 5000);
  // The I4 format pads the number to four characters, so position 7 is printed with three blanks
  // before it.
  EXPECT_EQ(lines[1], " ERROR: GETLAY could not generate layer " + tlvr::fortran_io::fmt("(I4)", failed_at) + ".");
  EXPECT_EQ(e->engine_message.back(), '$');

  auto none = model(1, 1, 1, 1, 90);
  none->crystal_layer_count = 3.0f;
  const std::string first = captured([&] { EXPECT_FALSE(GETLAY(*none, fixed_seed)); });
  EXPECT_NE(first.find(" ERROR: GETLAY could not generate the first layer.\n"), std::string::npos);
}

TEST(BinaryPowers, DigitsOfTheThickness) {
  auto e = model(1, 1, 1, 1, 90);
  // Digits are stored lowest power first, and highest is the position of the top digit counted
  // from 1. For 5 = 1 + 4 the digits are 1, 0, 1 and highest is 3; a count of 0 has highest 0.
  struct Case {
    float count;
    std::array<int, binary_power_digits> bits;
    int highest;
  };
  std::array<int, binary_power_digits> all{};
  all.fill(1);
  // The fraction of a count is dropped, so 5.9 gives the digits of 5. The largest case, 2^24 - 1,
  // sets every digit.
  for (const Case& c : {Case{1023.0f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}, Case{0.0f, {}, 0},
                        Case{5.9f, {1, 0, 1}, 3}, Case{512.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 10},
                        Case{2001.0f, {1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1}, 11}, Case{16777215.0f, all, 24}}) {
    EXPECT_TRUE(BINPOW(*e, c.count)) << c.count;
    // The whole array is compared and the engine is shared by the cases, so BINPOW must also clear
    // old digits: the zero case follows 1023, which had set ten of them.
    EXPECT_EQ(e->binary_power_bits, c.bits) << c.count;
    EXPECT_EQ(e->max_binary_power, c.highest) << c.count;
    // The digits give the count back.
    long sum = 0;
    for (int b = 0; b < binary_power_digits; ++b) sum += static_cast<long>(e->binary_power_bits[static_cast<std::size_t>(b)]) << b;
    EXPECT_EQ(sum, static_cast<long>(c.count)) << c.count;
  }
  // 16777216 is 2^24, the first count that needs a 25th digit.
  const std::string out = captured([&] { EXPECT_FALSE(BINPOW(*e, 16777216.0f)); });
  EXPECT_EQ(out,
            "  ERROR in BINPOW: Invalid exponent    16777216\n"
            "  Maximum No. of layers allowed =    16777214\n"
            "  Maximum supported by Lamex is   16777215\n");
}

TEST(Transitions, DampingAndRandomRows) {
  auto e = model(4, 1, 1, 1, 90);
  Init_Transition_Damping(*e);
  EXPECT_EQ(e->transition_damping(4, 1), 0.999);
  EXPECT_EQ(e->transition_damping(5, 1), 0.0) << "only the n x n block";
  // Randomise_Transitions takes no seed, so the shared generator has to be seeded before the call.
  tlvr::random_generators::put_random_seed(fixed_seed);
  EXPECT_TRUE(Randomise_Transitions(*e));
  for (int i = 1; i <= 4; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 4; ++j) {
      EXPECT_GE(e->transition_prob(j, i), 0.0);
      // The table takes the target layer first and the source second, the reverse of the arguments
      // of set_transition. Summing over j with i fixed therefore adds up all the ways out of layer
      // i.
      sum += e->transition_prob(j, i);
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

// The normal-matrix sums against the plain double sums of the rank-one
// terms: any order, points of positive, zero and negative weight, more
// points than a block and a part block at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tlvr_engine_profile.h"

namespace {

using tlvr::engine::Normal_Sums;

// The points touch every column, or (`few`) a few columns each, as the
// points of one pattern of many do: the columns of a point's pattern and a
// shared one, the pattern changing every 300 points; sums made again after
// a reset (of the same size, which clears only what was summed) and sums
// added to sums.
TEST(NormalSums, EqualThePlainSumsOfTheTerms) {
  std::mt19937 random(108);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Normal_Sums sums, part;
  for (const bool few : {false, true}) {
    for (const int n : {1, 4, 37, 130}) {
      for (const int points : {1, Normal_Sums::block, 3 * Normal_Sums::block + 17}) {
        sums.reset(n);
        part.reset(n);
        std::vector<double> matrix(static_cast<std::size_t>(n * n), 0.0), size(matrix.size(), 0.0);
        std::vector<double> vector(static_cast<std::size_t>(n), 0.0), vector_size(vector.size(), 0.0);
        std::vector<double> d(static_cast<std::size_t>(n));
        for (int p = 0; p < points; ++p) {
          for (std::size_t k = 0; k < d.size(); ++k) {
            const int group = static_cast<int>(k) % 8, pattern = (p / 300) % 8;
            d[k] = !few || k == 0 || group == pattern ? uniform(random) * std::pow(10.0, 3.0 * uniform(random)) : 0.0;
          }
          // Mostly positive weights, some zero and some negative.
          const double w = p % 11 == 5 ? 0.0 : (p % 7 == 3 ? -0.3 : 1.0 + uniform(random));
          const double r = uniform(random);
          // With few columns, every other stretch of points goes to the part,
          // added at the end.
          (few && (p / 100) % 2 == 1 ? part : sums).add(d.data(), w, r);
          for (int m = 0; m < n; ++m) {
            vector[static_cast<std::size_t>(m)] += w * r * d[static_cast<std::size_t>(m)];
            vector_size[static_cast<std::size_t>(m)] += std::fabs(w * r * d[static_cast<std::size_t>(m)]);
            for (int k = 0; k <= m; ++k) {
              const double t = w * d[static_cast<std::size_t>(k)] * d[static_cast<std::size_t>(m)];
              matrix[static_cast<std::size_t>(m * n + k)] += t;
              size[static_cast<std::size_t>(m * n + k)] += std::fabs(t);
            }
          }
        }
        sums.fold();
        part.fold();
        sums.add_sums(part);
        for (int m = 0; m < n; ++m) {
          // Summed in one order the vector is the plain sum; in two parts, its
          // rounding.
          if (few)
            EXPECT_NEAR(sums.vector(m), vector[static_cast<std::size_t>(m)],
                        1e-14 * vector_size[static_cast<std::size_t>(m)]);
          else
            EXPECT_DOUBLE_EQ(sums.vector(m), vector[static_cast<std::size_t>(m)]);
          for (int k = 0; k <= m; ++k)
            ASSERT_NEAR(sums.matrix(k, m), matrix[static_cast<std::size_t>(m * n + k)],
                        1e-14 * size[static_cast<std::size_t>(m * n + k)])
                << "order " << n << " points " << points << " few " << few << " at " << k << "," << m;
        }
      }
    }
  }
}

}  // namespace

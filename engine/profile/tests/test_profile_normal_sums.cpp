// The normal-matrix sums against the plain double sums of the rank-one
// terms: any order, points of positive, zero and negative weight, more
// points than a block and a part block at the end; and points of few
// columns and the sums of blocks against the same sums over every column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tlvr_engine_profile.h"

namespace {

using tlvr::engine::Block_Normal_Sums;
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

namespace {

// Points of few columns each, as those of one pattern of many: the columns
// of a point's group (a pattern changing every 100 points) and a shared
// one, with weights positive, zero and negative; `d` holds the point's
// derivatives, 0 outside `columns`, which also name a column of 0.
struct Few_Columns_Points {
  std::vector<std::vector<double>> d;
  std::vector<std::vector<int>> columns;
  std::vector<double> w, r;
  Few_Columns_Points(int n, int points, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int p = 0; p < points; ++p) {
      std::vector<double> row(static_cast<std::size_t>(n), 0.0);
      std::vector<int> cols;
      const int group = (p / 100) % 5;
      for (int k = 0; k < n; ++k)
        if (k == 0 || k % 5 == group) {
          cols.push_back(k);
          // A column of the point's own that is 0 at this point.
          if (k != 0 && (p + k) % 13 == 0) continue;
          row[static_cast<std::size_t>(k)] = uniform(random) * std::pow(10.0, 3.0 * uniform(random));
        }
      d.push_back(row);
      columns.push_back(cols);
      w.push_back(p % 11 == 5 ? 0.0 : (p % 7 == 3 ? -0.3 : 1.0 + uniform(random)));
      r.push_back(uniform(random));
    }
  }
  int size() const { return static_cast<int>(w.size()); }
};

// The same value, or both not a number.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same_sums(const Normal_Sums& a, const Normal_Sums& b, int n) {
  for (int m = 0; m < n; ++m) {
    if (!same(a.vector(m), b.vector(m))) return false;
    for (int k = 0; k <= m; ++k)
      if (!same(a.matrix(k, m), b.matrix(k, m))) return false;
  }
  return true;
}

}  // namespace

// A point added with the columns its derivatives may be other than 0 in
// gives the sums of the point added over every column, bit for bit, in any
// mix of the two and after sums of every column used the same rows.
TEST(NormalSums, APointOfFewColumnsGivesTheSumsOfEveryColumnBitForBit) {
  for (const int n : {1, 4, 37, 130}) {
    for (const int points : {1, Normal_Sums::block, 3 * Normal_Sums::block + 17}) {
      const Few_Columns_Points pts(n, points, 7u + static_cast<unsigned>(n));
      Normal_Sums every, few, mixed;
      every.reset(n);
      few.reset(n);
      mixed.reset(n);
      for (int p = 0; p < pts.size(); ++p) {
        const std::size_t i = static_cast<std::size_t>(p);
        every.add(pts.d[i].data(), pts.w[i], pts.r[i]);
        few.add(pts.d[i].data(), pts.columns[i], pts.w[i], pts.r[i]);
        // Stretches of points of every column between those of few.
        if ((p / 50) % 2 == 0)
          mixed.add(pts.d[i].data(), pts.w[i], pts.r[i]);
        else
          mixed.add(pts.d[i].data(), pts.columns[i], pts.w[i], pts.r[i]);
      }
      every.fold();
      few.fold();
      mixed.fold();
      EXPECT_TRUE(same_sums(few, every, n)) << "order " << n << " points " << points;
      EXPECT_TRUE(same_sums(mixed, every, n)) << "order " << n << " points " << points;
    }
  }
}

// The sums of a point pass: each block of points summed from zero and the
// blocks added in order. A block folded over the columns it touches
// (fold_block) and added gives the sums of the block folded in sums of its
// own and added, bit for bit, with its points added over every column or
// over few, one pair of sums reused for every block; a weight that is not
// finite spreads over every column in both.
TEST(NormalSums, ABlockFoldedOverItsColumnsAddsAsTheBlockSummedApart) {
  for (const int n : {1, 4, 37, 130}) {
    for (const bool infinite_weight : {false, true}) {
      Few_Columns_Points pts(n, 3 * Normal_Sums::block + 17, 31u + static_cast<unsigned>(n));
      if (infinite_weight) pts.w[300] = std::numeric_limits<double>::infinity();
      Normal_Sums apart_total, folded_total, few_total, work, few_work;
      apart_total.reset(n);
      folded_total.reset(n);
      few_total.reset(n);
      Block_Normal_Sums block, few_block;
      for (int first = 0; first < pts.size(); first += Normal_Sums::block) {
        const int last = std::min(pts.size(), first + Normal_Sums::block);
        Normal_Sums apart;
        apart.reset(n);
        work.reset(n);
        few_work.reset(n);
        for (int p = first; p < last; ++p) {
          const std::size_t i = static_cast<std::size_t>(p);
          apart.add(pts.d[i].data(), pts.w[i], pts.r[i]);
          work.add(pts.d[i].data(), pts.w[i], pts.r[i]);
          few_work.add(pts.d[i].data(), pts.columns[i], pts.w[i], pts.r[i]);
        }
        apart.fold();
        apart_total.add_sums(apart);
        work.fold_block(block);
        folded_total.add_sums(block);
        few_work.fold_block(few_block);
        few_total.add_sums(few_block);
        for (int j = 0; j < block.size(); ++j) EXPECT_LT(block.column(j), n);
      }
      SCOPED_TRACE(testing::Message() << "order " << n << (infinite_weight ? ", an infinite weight" : ""));
      EXPECT_TRUE(same_sums(folded_total, apart_total, n));
      EXPECT_TRUE(same_sums(few_total, apart_total, n));
    }
  }
}

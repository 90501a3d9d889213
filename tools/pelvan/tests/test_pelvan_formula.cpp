// The chemical formula parser: entries in text order, multipliers of groups,
// distinct symbols, and the formulas it refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pelvan.h"
#include "tlvr_fortran_io.h"

namespace {

namespace fio = tlvr::fortran_io;
using Entries = std::vector<std::pair<std::string, float>>;

struct Parsed {
  bool ok = false;
  Entries entries;
  int distinct = -1;
  std::string console;
};

Parsed parse(const std::string& formula, int capacity = pelvan::formula_capacity) {
  fio::Unit_Redirect out(6);
  std::vector<std::string> symbols(static_cast<std::size_t>(capacity));
  std::vector<float> counts(static_cast<std::size_t>(capacity), 0.0f);
  Parsed p;
  int n = -1;
  p.ok = pelvan::Parse_Chemical_Formula(formula, symbols, counts, &n, &p.distinct);
  for (int k = 0; k < n; ++k) p.entries.emplace_back(symbols[static_cast<std::size_t>(k)], counts[static_cast<std::size_t>(k)]);
  p.console = out.output();
  return p;
}

TEST(PelvanFormula, EntriesAndDistinctSymbols) {
  struct Case {
    std::string formula;
    Entries entries;
    int distinct;
  };
  for (const Case& c : std::vector<Case>{
           {"Fe2O3", {{"Fe", 2}, {"O", 3}}, 2},
           {"Ca3(PO4)2", {{"Ca", 3}, {"P", 2}, {"O", 8}}, 3},
           {"Mg(OH)2", {{"Mg", 1}, {"O", 2}, {"H", 2}}, 3},
           {"CH3CH2OH", {{"C", 1}, {"H", 3}, {"C", 1}, {"H", 2}, {"O", 1}, {"H", 1}}, 3},
           {"Ti4.000O8.000", {{"Ti", 4}, {"O", 8}}, 2},
           {"Fe2 O3", {{"Fe", 2}, {"O", 3}}, 2},
           {"  Fe 2  O3 ", {{"Fe", 2}, {"O", 3}}, 2},
           {"2(H2O)", {{"H", 2}, {"O", 1}}, 2},
           {"(A(B)2)3", {{"A", 1}, {"B", 6}}, 2},
           {"(NH4)2SO4", {{"N", 2}, {"H", 8}, {"S", 1}, {"O", 4}}, 4},
           // Counts and groups are read whole, however long they are written.
           {"C12.3456", {{"C", 12.3456f}}, 1},
           {"O10.000Si10.000Al10.000Na10.000H10.000Mn10.000",
            {{"O", 10}, {"Si", 10}, {"Al", 10}, {"Na", 10}, {"H", 10}, {"Mn", 10}}, 6},
           {"O10.000 Si10.000 Al10.000 Na10.000 H10.000 Mn10.000",
            {{"O", 10}, {"Si", 10}, {"Al", 10}, {"Na", 10}, {"H", 10}, {"Mn", 10}}, 6},
           {"CO", {{"C", 1}, {"O", 1}}, 2},
           {"Co", {{"Co", 1}}, 1},
           {"fe2", {{"fe", 2}}, 1},
           {"Na+Cl", {{"Na", 1}, {"+", 1}, {"Cl", 1}}, 3},
           {"Fe()O", {{"Fe", 1}, {"O", 1}}, 2},
       }) {
    const Parsed p = parse(c.formula);
    EXPECT_TRUE(p.ok) << c.formula;
    EXPECT_EQ(p.entries, c.entries) << c.formula;
    EXPECT_EQ(p.distinct, c.distinct) << c.formula;
  }
}

TEST(PelvanFormula, FormulasBeyondTheCapacityOrUnreadable) {
  // Three groups in a capacity of two: the message, and no entries.
  Parsed p = parse("(A)(B)", 2);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.console, " Formula too much long! Limited to   2 elements\n");
  EXPECT_TRUE(p.entries.empty());
  EXPECT_EQ(p.distinct, -1);
  // Symbols of one group beyond the capacity.
  p = parse("ABC", 2);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.console, " Formula too much long! Limited to   2 elements\n");
  // A count with two decimal points.
  p = parse("Fe2.0.1O3");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.console, " => Formula: the number '2.0.1' cannot be read\n");
}

TEST(PelvanFormula, OneGroup) {
  std::vector<std::string> symbols(2);
  std::vector<float> counts(2, 0.0f);
  int n = 0;
  // The capacity is reached with the second symbol: its count is not read.
  std::string group = "ABC3";
  ASSERT_TRUE(pelvan::Parse_Formula_Group(group, symbols, counts, n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(symbols, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(counts, (std::vector<float>{1, 1}));
  // A number at the start of a group has no symbol: passed over.
  group = "3Si2";
  ASSERT_TRUE(pelvan::Parse_Formula_Group(group, symbols, counts, n));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(symbols[0], "Si");
  EXPECT_EQ(counts[0], 2.0f);
  EXPECT_TRUE(group.empty());
}

}  // namespace

// Shared by the tests of the bond-valence tables: the generator's plain-text
// listing of every row (tests/data/bond_valence_tables.txt), read as the
// independent copy of the constants the tables are filled from, and the fill
// and free steps every table goes through.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_one_based.h"

namespace tlvr::bond_valence_tables::testing {

// One listed row: its number, its key with the blanks it has, and its cells
// as the decimal texts of the listing.
struct Listed_Row {
  int row = 0;
  std::string symbol;
  std::vector<std::string> cells;
};

// Rows of one table ("ion", "cation" ...) in listing order; empty when the
// listing cannot be read.
inline std::vector<Listed_Row> listed_rows(const std::string& table) {
  std::vector<Listed_Row> rows;
  std::ifstream in(std::string(TLVR_TEST_DATA_DIR) + "/bond_valence_tables.txt");
  std::string line;
  while (std::getline(in, line)) {
    const auto open = line.find('|');
    const auto close = line.find('|', open + 1);
    if (line.empty() || line[0] == '#' || close == std::string::npos) continue;
    std::istringstream head(line.substr(0, open));
    std::string tag;
    Listed_Row r;
    head >> tag >> r.row;
    if (tag != table) continue;
    r.symbol = line.substr(open + 1, close - open - 1);
    std::istringstream tail(line.substr(close + 1));
    for (std::string cell; tail >> cell;) r.cells.push_back(cell);
    rows.push_back(r);
  }
  return rows;
}

// Fill and free in the order of the readers' calls: fill from absent, a reader
// changes a row, fill again (same storage, row restored), free twice, fill.
template <class Row>
void check_life(std::vector<Row>& table, void (*fill)(), void (*release)(), std::size_t rows, Row changed) {
  enum Action { fill_it, change_row, free_it };
  struct Step {
    Action action;
    bool present, same_storage, built_in;
  };
  const Step steps[] = {
      {free_it, false, false, false}, {fill_it, true, false, true},  {change_row, true, true, false},
      {fill_it, true, true, true},    {free_it, false, false, false}, {free_it, false, false, false},
      {fill_it, true, false, true},
  };
  fill();
  const std::vector<Row> built_in = table;
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    const Row* before = table.data();
    switch (s.action) {
      case fill_it: fill(); break;
      case change_row: tlvr::at1(table, 1) = changed; break;
      case free_it: release(); break;
    }
    EXPECT_EQ(!table.empty(), s.present);
    if (!s.present) continue;
    EXPECT_EQ(table.size(), rows);
    if (s.same_storage) {
      EXPECT_EQ(table.data(), before);
    }
    EXPECT_EQ(table == built_in, s.built_in);
  }
}

}  // namespace tlvr::bond_valence_tables::testing

// The generator's plain-text listing of every row of the bond-valence tables
// (tests/data/bond_valence_tables.txt), read by the tests as the independent
// copy of the constants the tables are filled from.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace tlvr::bond_valence_tables::testing

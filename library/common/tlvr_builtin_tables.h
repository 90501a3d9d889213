// Built-in tables held as module data: each is a vector of rows numbered from
// 1, empty while the table is absent. Filling one from its constant rows,
// releasing it, and the first-match row search of its readers.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "tlvr_one_based.h"

namespace tlvr::tables {

// Stores every constant row into the table, allocating it when it is absent
// and otherwise rewriting the rows in the storage it has.
template <class Row, class Data, std::size_t N, class Convert>
void store_rows(std::vector<Row>& table, const std::array<Data, N>& data, Convert row_of) {
  table.resize(N);
  for (std::size_t k = 0; k < N; ++k) table[k] = row_of(data[k]);
}

// Releases a table; an absent one stays absent.
template <class Row>
void release(std::vector<Row>& table) {
  std::vector<Row>().swap(table);
}

// Number (from 1) of the first row that satisfies the test, 0 when none does
// or the table is absent.
template <class Row, class Test>
int first_row(const std::vector<Row>& table, Test matches) {
  for (std::size_t k = 0; k < table.size(); ++k)
    if (matches(table[k])) return one_based(k);
  return 0;
}

}  // namespace tlvr::tables

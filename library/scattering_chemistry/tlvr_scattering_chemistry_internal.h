// Shared by the units of tlvr_scattering_chemistry: how a built-in table is
// filled from its constant rows and released.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace tlvr::scattering_chemistry::detail {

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

}  // namespace tlvr::scattering_chemistry::detail

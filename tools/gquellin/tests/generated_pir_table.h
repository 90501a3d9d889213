// A generated table in the layout of the table of physically irreducible
// representations, of its full size (10294 entries): the entries of each
// space group follow one another in group order, the groups whose ranges
// are known from the published table at those ranges, the others sharing
// the entries between them evenly. Each entry is the identity and the
// inversion with a one-dimensional irrep, repeated `operators` / 2 times.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace gquellin_test {

// The first and last entries of six groups in the published table.
inline const std::map<int, std::array<int, 2>> published_ranges{
    {1, {1, 9}}, {2, {10, 26}}, {14, {302, 327}}, {62, {2776, 2833}}, {221, {9791, 9862}}, {230, {10259, 10294}}};

// The group of each entry number (from 1).
inline std::array<int, 10295> generated_groups() {
  std::array<int, 10295> group{};
  int previous_group = 0, previous_last = 0;
  for (const auto& [g, range] : published_ranges) {
    // Groups previous_group + 1 .. g - 1 share previous_last + 1 .. range[0] - 1.
    const int groups = g - previous_group - 1, entries = range[0] - previous_last - 1;
    int n = previous_last + 1;
    for (int k = 0; k < groups; ++k) {
      const int count = entries / groups + (k < entries % groups ? 1 : 0);
      for (int c = 0; c < count; ++c) group[static_cast<std::size_t>(n++)] = previous_group + 1 + k;
    }
    for (int m = range[0]; m <= range[1]; ++m) group[static_cast<std::size_t>(m)] = g;
    previous_group = g;
    previous_last = range[1];
  }
  return group;
}

inline void write_generated_table(const std::filesystem::path& file, int operators = 2) {
  const auto group = generated_groups();
  std::ofstream out(file, std::ios::binary);
  out << "A generated table\nof the full size\nin the published layout\n";
  for (int n = 1; n <= 10294; ++n) {
    out << n << " " << group[static_cast<std::size_t>(n)] << " \"P-1\" \"GM1+\" 1 1 1 1 " << operators << "\n";
    out << " 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n";
    for (int i = 0; i < operators; ++i) {
      out << (i % 2 == 0 ? " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n" : " -1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1\n");
      out << (i % 2 == 0 ? " 1\n" : " -1\n");
    }
  }
}

}  // namespace gquellin_test

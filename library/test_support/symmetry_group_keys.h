// A space group modulo its lattice as a set of operator keys, and the hash
// of that set, formed exactly as the fixture generator forms them: every
// operator "r11 ... r33|t1 t2 t3" with the translation in 24ths reduced into
// [0, 24) and replaced by the smallest of its images under the lattice.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

namespace symmetry_group_keys {

using tlvr::crystallographic_symmetry::Mat3;
using tlvr::crystallographic_symmetry::Vec3;

struct Group_Summary {
  int lattice_points = 0;
  int distinct_operators = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const Group_Summary&, const Group_Summary&) = default;
};

inline std::uint64_t fnv1a64(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

inline int twenty_fourths(float t) {
  const long v = std::lround(24.0 * static_cast<double>(t));
  return static_cast<int>(((v % 24) + 24) % 24);
}

// Keys of the group made of `ops` (any order, repeats allowed), expanded by
// the lattice vectors `lattice` (the first the origin).
inline std::set<std::string> group_keys(const std::vector<std::pair<Mat3<int>, Vec3<float>>>& ops,
                                        const std::vector<Vec3<float>>& lattice) {
  std::set<std::string> keys;
  for (const auto& [r, t] : ops) {
    std::array<int, 3> best{99, 99, 99};
    for (const Vec3<float>& c : lattice) {
      std::array<int, 3> v{};
      for (int i = 0; i < 3; ++i) v[i] = (twenty_fourths(t[i]) + twenty_fourths(c[i])) % 24;
      best = std::min(best, v);
    }
    std::ostringstream key;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) key << (i + j ? " " : "") << r[i][j];
    key << '|' << best[0] << ' ' << best[1] << ' ' << best[2];
    keys.insert(key.str());
  }
  return keys;
}

inline Group_Summary summary_of(const std::set<std::string>& keys, int lattice_points) {
  std::string joined;
  for (const std::string& k : keys) joined += (joined.empty() ? "" : ";") + k;
  return {lattice_points, static_cast<int>(keys.size()), fnv1a64(joined)};
}

// The reduced set of a decoder combined with the inversion through `centre`
// (when centric) and with the current lattice.
inline std::vector<std::pair<Mat3<int>, Vec3<float>>> expanded(
    int n, const tlvr::crystallographic_symmetry::Decoded_Rotations& r,
    const tlvr::crystallographic_symmetry::Decoded_Translations& t, bool centric, const Vec3<float>& centre) {
  std::vector<std::pair<Mat3<int>, Vec3<float>>> ops;
  for (int k = 0; k < n; ++k) {
    ops.emplace_back(r[k], t[k]);
    if (!centric) continue;
    Mat3<int> minus{};
    Vec3<float> tm{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) minus[i][j] = -r[k][i][j];
      tm[i] = -t[k][i] + 2.0f * centre[i];
    }
    ops.emplace_back(minus, tm);
  }
  return ops;
}

inline std::vector<Vec3<float>> current_lattice() {
  using namespace tlvr::crystallographic_symmetry;
  return std::vector<Vec3<float>>(Lat_Tr.begin(), Lat_Tr.begin() + Lat_Num);
}

// Lines "key lattice_points distinct hash" of a fixture ('|' may end the key);
// lines starting with '#' or a blank are skipped.
inline std::map<std::string, Group_Summary> read_fixture(const std::string& path, char key_end) {
  std::map<std::string, Group_Summary> m;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    const std::size_t cut = line.find(key_end);
    if (cut == std::string::npos) continue;
    std::istringstream rest(line.substr(cut + 1));
    Group_Summary s;
    std::string hex;
    rest >> s.lattice_points >> s.distinct_operators >> hex;
    s.hash = std::stoull(hex, nullptr, 16);
    m[line.substr(0, cut)] = s;
  }
  return m;
}

// Rows whose full key list follows their line in the fixture.
inline std::map<std::string, std::set<std::string>> read_fixture_keys(const std::string& path) {
  std::map<std::string, std::set<std::string>> m;
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != ' ') {
      last = line.substr(0, line.find(' '));
      continue;
    }
    std::set<std::string> keys;
    std::stringstream ss(line.substr(2));
    std::string k;
    while (std::getline(ss, k, ';')) keys.insert(k);
    m[last] = keys;
  }
  return m;
}

}  // namespace symmetry_group_keys

// The binary map files: what is written is read back field for field and
// value for value, the values travel with x fastest (the order the map
// viewer and the Fourier program use), and damaged files are
// refused without reading past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "tlvr_density_maps.h"
#include "tool_tests.h"

namespace {

using namespace tlvr::density_maps;

Bin_Map_File small_map() {
  Bin_Map_File m;
  m.Title = "A small map";
  tlvr::crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, m.Cell, "A");
  tlvr::atom_lists::Allocate_Atom_List(1, m.Atoms);
  m.Atoms.atom[0].label = "Fedum";
  m.Atoms.atom[0].chem_symbol = "Fe";
  m.File_Texts = {"first", "", "third", ""};
  m.File_Integers = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.File_Reals = {2.0f, 2.0f, 0.0f};
  m.Variable_Integer = 1;
  m.Variable_Range = {0.0f, 1.0f, 2.0f};
  m.Points = {3, 4, 5};
  m.Maximum = 59.0f;
  m.Ranges = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  m.Steps = {0.5f, 1.0f / 3.0f, 0.25f};
  m.Tail = {5.0f, 0.0f};
  m.Values = Density_Map(3, 4, 5);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 4; ++y)
      for (int z = 1; z <= 5; ++z) m.Values(x, y, z) = static_cast<float>((x - 1) + 3 * (y - 1) + 12 * (z - 1));
  return m;
}

std::string written(const Bin_Map_File& m) {
  std::ostringstream out;
  write_bin_map_file(m, out);
  return out.str();
}

TEST(BinMapFile, ReadBackFieldForField) {
  const Bin_Map_File m = small_map();
  const std::string bytes = written(m);
  // The values close the file, x fastest and z slowest: value k is k.
  ASSERT_GT(bytes.size(), 60u * 4u);
  for (int k = 0; k < 60; ++k) {
    float v = 0.0f;
    std::memcpy(&v, bytes.data() + bytes.size() - 240 + 4 * k, 4);
    EXPECT_EQ(v, static_cast<float>(k));
  }
  std::istringstream in(bytes);
  Bin_Map_File back;
  bool ok = false;
  read_bin_map_file(back, in, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back.Title, m.Title);
  EXPECT_EQ(back.Version, "04.06");
  EXPECT_EQ(back.Cell.Lengths, m.Cell.Lengths);
  EXPECT_EQ(back.Atoms.atom[0].label, "Fedum");
  EXPECT_EQ(back.File_Texts, m.File_Texts);
  EXPECT_EQ(back.File_Integers, m.File_Integers);
  EXPECT_EQ(back.Points, m.Points);
  EXPECT_EQ(back.Steps, m.Steps);
  EXPECT_EQ(back.Tail, m.Tail);
  EXPECT_TRUE(std::equal(back.Values.values().begin(), back.Values.values().end(), m.Values.values().begin()));
  EXPECT_EQ(written(back), bytes);
}

TEST(BinMapFile, DamagedFilesAreRefused) {
  const std::string bytes = written(small_map());
  std::mt19937 random(11);
  for (int n = 0; n < 200; ++n) {
    std::istringstream in(tool_tests::damaged_copy(bytes, 4, random));
    Bin_Map_File back;
    bool ok = true;
    read_bin_map_file(back, in, ok);
    EXPECT_FALSE(ok);
  }
  // Extents that promise more values than the file holds.
  std::string huge = bytes;
  const std::size_t points_at = bytes.size() - 240 - 8 - 12 - 24 - 8 - 12;
  const int big = 1 << 30;
  std::memcpy(huge.data() + points_at, &big, 4);
  std::istringstream in(huge);
  Bin_Map_File back;
  bool ok = true;
  read_bin_map_file(back, in, ok);
  EXPECT_FALSE(ok);
}

}  // namespace

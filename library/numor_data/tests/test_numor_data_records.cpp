// Numor records: resetting a record, shaping its arrays, arrays of records.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;

namespace {

// Sets scalars, one descriptor and both arrays to non-default values, so a reset that misses one
// of them leaves a visible trace. The array shapes are set apart from the size fields:
// frame_values has 4 rows although n_angles is 2.
Powder_Scan_Type filled_powder_scan() {
  Powder_Scan_Type s;
  s.numor = 4711;
  s.title = "old title";
  s.monitor = 5.0f;
  s.n_pixels = 25;
  s.n_frames = 10;
  s.n_angles = 2;
  s.descriptors[3] = 9;
  s.frame_values.allocate(4, 10);
  s.counts.allocate(25, 10);
  return s;
}

// frame_values takes shape from angles and frames, counts from cells and frames, and each needs
// both of its sizes above zero. In the last case 3 angles and 4 frames give a 3 x 4 frame_values,
// while -5 cells leave counts unallocated, yet n_pixels still keeps -5.
TEST(NumorRecords, InitPowderScanShapesOnlyTheArraysItsSizesName) {
  struct Case {
    const char* what;
    std::optional<int> n_angles, n_pixels, n_frames;
    bool frame_values;
    int fv_rows, fv_columns;
    bool counts;
    int c_rows, c_columns;
  };
  const Case cases[] = {
      {"no sizes", {}, {}, {}, false, 0, 0, false, 0, 0},
      {"angles and frames", 3, {}, 10, true, 3, 10, false, 0, 0},
      {"all three", 3, 25, 10, true, 3, 10, true, 25, 10},
      {"no frames given", 3, 25, {}, false, 0, 0, false, 0, 0},
      {"zero frames", 3, 25, 0, false, 0, 0, false, 0, 0},
      {"negative cells", 3, -5, 4, true, 3, 4, false, 0, 0},
  };
  for (const Case& c : cases) {
    Powder_Scan_Type s = filled_powder_scan();
    Init_Powder_Scan(s, c.n_angles, c.n_pixels, c.n_frames);
    EXPECT_EQ(s.frame_values.allocated, c.frame_values) << c.what;
    EXPECT_EQ(s.frame_values.rows, c.fv_rows) << c.what;
    EXPECT_EQ(s.frame_values.columns, c.fv_columns) << c.what;
    EXPECT_EQ(s.counts.allocated, c.counts) << c.what;
    EXPECT_EQ(s.counts.rows, c.c_rows) << c.what;
    EXPECT_EQ(s.counts.columns, c.c_columns) << c.what;
    EXPECT_EQ(s.n_angles, c.n_angles.value_or(0)) << c.what;
    EXPECT_EQ(s.n_pixels, c.n_pixels.value_or(0)) << c.what;
    EXPECT_EQ(s.n_frames, c.n_frames.value_or(0)) << c.what;
    // Everything else is cleared.
    Powder_Scan_Type rest = s;
    // Arrays and sizes were compared one by one above. Blanking them in a copy lets a single
    // comparison with a default record cover the remaining fields, including ones added later.
    rest.frame_values = {};
    rest.counts = {};
    rest.n_angles = rest.n_pixels = rest.n_frames = 0;
    EXPECT_EQ(rest, Powder_Scan_Type{}) << c.what;
    // The old 4 x 10 array must not leave values in a newly shaped one, so its cells have to read
    // zero.
    for (float v : s.frame_values.data) EXPECT_EQ(v, 0.0f);
  }
}

TEST(NumorRecords, InitCrystalScanClearsTheFrameFileFields) {
  Crystal_Scan_Type s;
  s.file_name = "/data/kp1/000001";
  s.header_lines = 12;
  s.frame_lines = 40;
  s.selected_frames = {1, 2};
  s.ub[1][2] = 0.5f;
  s.counts.allocate(4, 4);
  // The arguments are angles, cells, frames. Zero cells leave counts unallocated, while 2 angles
  // and 5 frames still shape frame_values.
  Init_Crystal_Scan(s, 2, 0, 5);
  EXPECT_TRUE(s.frame_values.allocated);
  EXPECT_EQ(s.frame_values.rows, 2);
  EXPECT_EQ(s.frame_values.columns, 5);
  EXPECT_FALSE(s.counts.allocated);
  EXPECT_EQ(s.n_pixels, 0);
  Crystal_Scan_Type rest = s;
  rest.frame_values = {};
  rest.n_angles = rest.n_frames = 0;
  EXPECT_EQ(rest, Crystal_Scan_Type{});
}

TEST(NumorRecords, ArraysOfRecordsAreRecreated) {
  // A count of zero or below empties the vector; the second call repeats this on a vector that is
  // already empty.
  std::vector<Powder_Scan_Type> powder(3, filled_powder_scan());
  Free_Powder_Scans(0, std::nullopt, std::nullopt, std::nullopt, powder);
  EXPECT_TRUE(powder.empty());
  Free_Powder_Scans(-2, std::nullopt, std::nullopt, std::nullopt, powder);
  EXPECT_TRUE(powder.empty());

  std::vector<Crystal_Scan_Type> crystal(2);
  crystal[0].title = "kept?";
  crystal[1].counts.allocate(3, 3);
  // Growing from 2 to 4 must not keep the first two records: the old title and the 3 x 3 counts
  // have to vanish too.
  Free_Crystal_Scans(4, 0, 0, 0, crystal);
  ASSERT_EQ(crystal.size(), 4u);
  for (const Crystal_Scan_Type& s : crystal) EXPECT_EQ(s, Crystal_Scan_Type{});

  // The sizes are handed on in the order cells, angles, frames.
  Free_Powder_Scans(2, 25, 4, 10, powder);
  ASSERT_EQ(powder.size(), 2u);
  // The sizes 25, 4 and 10 all differ, so swapping two of them would show here. Init_Powder_Scan
  // takes angles before cells, the reverse of this call.
  for (const Powder_Scan_Type& s : powder) {
    EXPECT_EQ(s.n_pixels, 25);
    EXPECT_EQ(s.n_angles, 4);
    EXPECT_EQ(s.counts.rows, 25);
    EXPECT_EQ(s.frame_values.rows, 4);
    EXPECT_EQ(s.frame_values.columns, 10);
  }
}

TEST(NumorRecords, FrameArrayIsNumberedByColumnsFromOne) {
  Frame_Array a;
  EXPECT_FALSE(a.allocated);
  a.allocate(2, 3);
  a(1, 1) = 11.0f;
  a(2, 1) = 21.0f;
  a(1, 3) = 13.0f;
  // Storage runs down each column first: with 2 rows, (1, 3) lands at index (3 - 1) * 2 + (1 - 1)
  // = 4.
  EXPECT_EQ(a.data, (std::vector<float>{11, 21, 0, 0, 13, 0}));
  EXPECT_THROW(a(3, 1), std::out_of_range);
  EXPECT_THROW(a(1, 0), std::out_of_range);
  // A negative extent is stored as 0, but the array still counts as allocated. It has no cells, so
  // even (1, 1) is out of range.
  a.allocate(-1, 4);
  EXPECT_TRUE(a.allocated);
  EXPECT_EQ(a.rows, 0);
  EXPECT_EQ(a.columns, 4);
  EXPECT_THROW(a(1, 1), std::out_of_range);
  // Releasing also resets the extents; otherwise the 4 columns would break equality with a default
  // array.
  a.release();
  EXPECT_EQ(a, Frame_Array{});
}

TEST(NumorRecords, InitErrNumorClearsTheErrorState) {
  // The error state is global, so it is set by hand here to prove that the call clears both the
  // flag and the text.
  err_numor = true;
  err_numor_message = "something";
  Init_Err_Numor();
  EXPECT_FALSE(err_numor);
  EXPECT_EQ(err_numor_message, "");
}

}  // namespace

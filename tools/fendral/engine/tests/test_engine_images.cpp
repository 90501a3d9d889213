// Selected-area images read back from their files: a crystal whose intensity
// depends on l alone gives identical image columns, a pattern symmetric in l
// equal halves; the file size, the pixel range, the lowered upper l, a plane
// of one column, and the numbered names that never overwrite a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "tool_tests.h"

using namespace engine_test;

namespace {

// An ordered crystal of one atom at the origin scattering neutrons with
// length 1, each layer right above the last: the intensity depends on l alone.
std::unique_ptr<Engine_Data> l_only_crystal(bool symmetric_in_l) {
  auto e = ordered_model(3.0, 3.0, 4.0, 90);
  e->radiation_type = radiation_neutron;
  e->point_group_code = 1;
  EXPECT_EQ(ready_for_calculation(*e), Preparation_Status::done);
  e->sadp_l_symmetric = symmetric_in_l;
  e->sadp_plane = 2;
  e->sadp_l_upper = 3.0;
  return e;
}

struct Image {
  bool ok = false;
  std::string name, output;
  int bytes_per_pixel = 2;
  std::string bytes;
  int rows() const { return static_cast<int>(bytes.size()) / (sadp_row_pixels * bytes_per_pixel); }
  // Pixel p (from 1) of row r (from 0 at the top).
  int pixel(int r, int p) const {
    const std::size_t at = (static_cast<std::size_t>(r) * sadp_row_pixels + static_cast<std::size_t>(p - 1)) *
                           static_cast<std::size_t>(bytes_per_pixel);
    const auto byte = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    return bytes_per_pixel == 2 ? byte(at) * 256 + byte(at + 1) : byte(at);
  }
};

Image write_image(Engine_Data& e, const tool_tests::Scratch_Directory& dir) {
  Image image;
  image.bytes_per_pixel = e.sadp_bit_depth == 8 ? 1 : 2;
  image.ok = true;
  image.output = captured([&] { Open_Sadp(e, (dir / "stem.flts").string(), image.name, image.ok); });
  image.bytes = tool_tests::file_text(image.name);
  return image;
}

// The pixels (from 1) that image columns m = 0 .. count land on, right half.
std::vector<int> drawn_pixels(const Engine_Data& e, int count, double l_upper) {
  std::vector<int> pixels;
  const double u = 128.0 / l_upper * std::sqrt(e.recip_kk / e.recip_ll);
  for (int m = 0; m <= count; ++m) {
    const int d = static_cast<int>(std::lround(m * u));
    if (129 + d <= 256) pixels.push_back(129 + d);
  }
  return pixels;
}

}  // namespace

TEST(SelectedAreaImages, ColumnsOfAnIntensityOfLAloneAreIdentical) {
  struct Case {
    const char* name;
    bool symmetric;
    int depth;
    int rows;  // image rows before the closing row of zeros
  };
  for (const Case& c : {Case{"general, 16 bits", false, 16, 256}, Case{"symmetric, 16 bits", true, 16, 255},
                        Case{"general, 8 bits", false, 8, 256}}) {
    tool_tests::Scratch_Directory dir(std::string("sadp_columns_") + std::to_string(c.depth) + (c.symmetric ? "s" : "g"));
    auto e = l_only_crystal(c.symmetric);
    e->sadp_bit_depth = c.depth;
    const Image image = write_image(*e, dir);
    ASSERT_TRUE(image.ok) << c.name << image.output;
    EXPECT_EQ(image.name, (dir / "stem1.sadp").string());
    ASSERT_EQ(image.bytes.size(), static_cast<std::size_t>((c.rows + 1) * 256 * image.bytes_per_pixel)) << c.name;
    const int top = c.depth == 16 ? 32767 : 255;
    // Columns 0 .. 2 of the 0kl plane up to l = 3 (less half a row).
    const std::vector<int> pixels = drawn_pixels(*e, 2, 3.0 - 3.0 / 256);
    ASSERT_EQ(pixels.size(), 3u);
    int brightest = 0, rows_with_a_different_centre = 0;
    for (int r = 0; r < c.rows; ++r) {
      // Every drawn column beside the 00l column shows the same value, on
      // either side; in the symmetric case the 00l column differs only where
      // it holds the direct beam.
      EXPECT_EQ(image.pixel(r, pixels[1]), image.pixel(r, pixels[2])) << c.name << " row " << r;
      EXPECT_EQ(image.pixel(r, 258 - pixels[1]), image.pixel(r, 258 - pixels[2])) << c.name << " row " << r;
      if (image.pixel(r, pixels[0]) != image.pixel(r, pixels[1])) ++rows_with_a_different_centre;
      for (int p = 1; p <= 256; ++p) {
        brightest = std::max(brightest, image.pixel(r, p));
        const bool drawn = std::find(pixels.begin(), pixels.end(), p) != pixels.end() ||
                           std::find(pixels.begin(), pixels.end(), 258 - p) != pixels.end();
        if (!drawn) {
          EXPECT_EQ(image.pixel(r, p), 0) << c.name << " row " << r << " pixel " << p;
        }
        if (c.symmetric) {
          EXPECT_EQ(image.pixel(r, p), image.pixel(r, 258 - p)) << c.name << " row " << r;
        }
      }
    }
    if (c.symmetric) {
      EXPECT_EQ(rows_with_a_different_centre, 1) << c.name;
    }
    EXPECT_EQ(brightest, top - 1) << c.name << ": the strongest peak saturates";
    for (int p = 1; p <= 256; ++p) EXPECT_EQ(image.pixel(c.rows, p), 0) << c.name << ": closing row";
    for (int r = 0; c.symmetric && r < c.rows; ++r) EXPECT_EQ(image.pixel(r, 129), image.pixel(c.rows - 1 - r, 129)) << r;
  }
}

TEST(SelectedAreaImages, PixelsNeverPassTheLargestValue) {
  for (int depth : {16, 8}) {
    tool_tests::Scratch_Directory dir("sadp_bright_" + std::to_string(depth));
    auto e = l_only_crystal(false);
    e->sadp_bit_depth = depth;
    e->sadp_brightness = 4.0;
    const Image image = write_image(*e, dir);
    ASSERT_TRUE(image.ok);
    int brightest = 0;
    for (int r = 0; r < image.rows(); ++r)
      for (int p = 1; p <= 256; ++p) brightest = std::max(brightest, image.pixel(r, p));
    EXPECT_EQ(brightest, depth == 16 ? 32767 : 255);
  }
}

TEST(SelectedAreaImages, UpperLPast180DegreesIsLowered) {
  tool_tests::Scratch_Directory dir("sadp_180");
  auto e = l_only_crystal(true);
  e->sadp_l_upper = 10.0;
  const Image image = write_image(*e, dir);
  ASSERT_TRUE(image.ok);
  const std::vector<std::string> lines = lines_of(image.output);
  const auto at = std::find(lines.begin(), lines.end(), "Upper bound exceeds 180 degrees!");
  ASSERT_NE(at, lines.end());
  const std::string reduced = *(at + 1);
  ASSERT_EQ(reduced.substr(0, 23), "Upper bound reduced to ");
  EXPECT_NEAR(std::stod(reduced.substr(23)), 2.0 / (e->wavelength * std::sqrt(e->recip_ll)), 1e-4);
}

TEST(SelectedAreaImages, WidelySpacedPlaneHasOnlyTheAxialColumn) {
  tool_tests::Scratch_Directory dir("sadp_axial");
  auto e = l_only_crystal(false);
  e->sadp_l_upper = 1.2;  // sqrt(c*^2 / b*^2) x 1.2 < 1
  const Image image = write_image(*e, dir);
  ASSERT_TRUE(image.ok) << image.output;
  int lit = 0;
  for (int r = 0; r < image.rows(); ++r)
    for (int p = 1; p <= 256; ++p)
      if (image.pixel(r, p) != 0) {
        EXPECT_EQ(p, 129) << "row " << r;
        ++lit;
      }
  EXPECT_GT(lit, 0);
}

TEST(SelectedAreaImages, NumberedNamesSkipExistingFiles) {
  tool_tests::Scratch_Directory dir("sadp_names");
  tool_tests::write_file(dir / "stem1.sadp", "first");
  tool_tests::write_file(dir / "stem2.sadp", "second");
  auto e = l_only_crystal(true);
  const Image image = write_image(*e, dir);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.name, (dir / "stem3.sadp").string());
  EXPECT_EQ(tool_tests::file_text(dir / "stem1.sadp"), "first");
  EXPECT_EQ(tool_tests::file_text(dir / "stem2.sadp"), "second");
  // With replace_files the stem itself is taken, over an existing file.
  tool_tests::write_file(dir / "stem.sadp", "old");
  e->replace_files = true;
  const Image replaced = write_image(*e, dir);
  ASSERT_TRUE(replaced.ok);
  EXPECT_EQ(replaced.name, (dir / "stem.sadp").string());
  EXPECT_EQ(replaced.bytes.size(), image.bytes.size());
}

TEST(SelectedAreaImages, FileThatCannotBeOpenedFails) {
  auto e = l_only_crystal(true);
  bool ok = true;
  std::string name;
  const std::string out = captured([&] { Open_Sadp(*e, "/no_such_directory_here/stem.flts", name, ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines_of(out).at(0), "Problems opening output file /no_such_directory_here/stem1.sadp");
  EXPECT_FALSE(std::filesystem::exists(name));
}

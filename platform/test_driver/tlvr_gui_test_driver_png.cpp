// The driver's PNG reader over zlib's inflate and crc32: tests read back the
// pictures the kit writes, and those of other encoders.
#include <zlib.h>

#include <algorithm>  // equal
#include <cstdlib>    // abs
#include <fstream>
#include <iterator>

#include "tlvr_gui_test_driver.h"

namespace tlvr::gui_kit::driver {

namespace {

// Reads four bytes, most significant first, as PNG stores its numbers: 00 00 01 02 gives 258. The
// bytes are widened to unsigned before the shift, since a first byte of 128 or more shifted by 24
// would not fit a signed int.
std::uint32_t get_u32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. With 50,
// 60, 52 the estimate is 58, the distances are 8, 2, 6, and 60 is returned. Ties go to a, then b;
// the order is part of the PNG format, so changing it would garble rows.
int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

bool read_png(const std::string& filename, Rgba_Image& image, std::string& error) {
  // Cleared first, so that a failed read leaves an empty image and not the caller's previous one.
  image = Rgba_Image{};
  std::ifstream file(filename, std::ios::binary);
  if (!file) {
    error = filename + ": cannot be opened";
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 8 || !std::equal(png_signature.begin(), png_signature.end(), bytes.begin())) {
    error = filename + ": not a PNG file";
    return false;
  }
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour_type = -1, interlace = 0;
  std::vector<std::uint8_t> packed, palette;
  std::size_t pos = 8;
  bool ended = false;
  // 12 is the size of a chunk without data: length, type and checksum, four bytes each. The
  // condition also keeps the subtraction below from wrapping.
  while (pos + 12 <= bytes.size()) {
    std::uint32_t length = get_u32(&bytes[pos]);
    // Compared by subtraction because adding 12 to a length near the 32-bit limit could wrap. In a
    // file of 100 bytes, a chunk at 33 may hold at most 55.
    if (length > bytes.size() - pos - 12) {
      error = filename + ": chunk at byte " + std::to_string(pos) + " runs past the end";
      return false;
    }
    std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    const std::uint8_t* data = &bytes[pos + 8];
    // The checksum covers the type and the data but not the length field, hence the 4 added.
    uLong crc = crc32(0L, &bytes[pos + 4], length + 4);
    if (crc != get_u32(data + length)) {
      error = filename + ": chunk " + type + " has a bad checksum";
      return false;
    }
    // An IHDR of another length is skipped like an unknown chunk; with no usable one, colour_type
    // stays -1 and the file is refused below.
    if (type == "IHDR" && length == 13) {
      width = get_u32(data);
      height = get_u32(data + 4);
      depth = data[8];
      colour_type = data[9];
      interlace = data[12];
    } else if (type == "PLTE") {
      palette.assign(data, data + length);
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks at arbitrary bytes, so the parts are
      // joined before inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
      break;
    }
    pos += length + 12;
  }
  int channels = 0;
  switch (colour_type) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: break;
  }
  if (!ended || channels == 0 || depth != 8 || interlace != 0 || width == 0 || height == 0 ||
      width > 100000 || height > 100000 || (colour_type == 3 && palette.empty())) {
    error = filename + ": only complete, non-interlaced 8-bit PNG images are read";
    return false;
  }
  std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  // Each row is preceded by its filter byte: 3 x 2 RGB pixels have a stride of 9 and inflate to 20
  // bytes.
  std::vector<std::uint8_t> raw((stride + 1) * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // raw_size goes in as the buffer's capacity and comes back as the bytes written; comparing it
  // afterwards catches a stream that ends early.
  if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      raw_size != raw.size()) {
    error = filename + ": pixel data do not inflate to the image size";
    return false;
  }
  std::vector<std::uint8_t> pixels(stride * height);
  std::size_t bpp = static_cast<std::size_t>(channels);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    // Predictions use bytes already restored in `pixels`, so rows must run downwards and bytes
    // left to right. Neighbours outside the image count as 0.
    for (std::size_t i = 0; i < stride; ++i) {
      int a = i >= bpp ? out[i - bpp] : 0;
      int b = up ? up[i] : 0;
      int c = (up && i >= bpp) ? up[i - bpp] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default:
          error = filename + ": row " + std::to_string(y + 1) + " has an unknown filter";
          return false;
      }
      // The sum is kept modulo 256, as the filters require: 250 + 10 is stored as 4.
      out[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t p = 0; p < static_cast<std::size_t>(width) * height; ++p) {
    const std::uint8_t* s = &pixels[p * bpp];
    std::uint8_t* d = &image.rgba[p * 4];
    switch (colour_type) {
      case 0: d[0] = d[1] = d[2] = s[0]; d[3] = 255; break;
      case 4: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
      case 2: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; break;
      case 6: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3]; break;
      case 3: {
        std::size_t k = std::size_t{s[0]} * 3;
        // Entry 5 occupies bytes 15 to 17, so the palette must have at least 18.
        if (k + 2 >= palette.size()) {
          error = filename + ": palette index out of range";
          // Earlier pixels are already filled in here, so the image is emptied again.
          image = Rgba_Image{};
          return false;
        }
        d[0] = palette[k]; d[1] = palette[k + 1]; d[2] = palette[k + 2]; d[3] = 255;
        break;
      }
      default: break;
    }
  }
  return true;
}

}  // namespace tlvr::gui_kit::driver

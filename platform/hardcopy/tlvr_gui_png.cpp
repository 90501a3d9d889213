// PNG writer over zlib's deflate and crc32.
#include "tlvr_gui_png.h"

#include <zlib.h>

#include <fstream>

namespace tlvr::gui_kit {

namespace {

// Sends the most significant byte first, the order PNG uses for its integers on any host. A width
// of 400 leaves as 0, 0, 1, 144.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Exactly four characters are read from type, so it must point at four or more. The length written
// first counts data alone: 13 for the header chunk, 0 for the empty end chunk.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // Marked after the length went out, because the checksum covers the type and the data but not
  // the length.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool write_png(const std::string& filename, const Rgba_Image& image, std::string& error) {
  // Multiplying as size_t keeps large dimensions from overflowing int. The row loop relies on this
  // check to stay inside rgba; 2 by 3 pixels need exactly 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    error = filename + ": image has no pixels or a wrong pixel count";
    return false;
  }
  std::vector<std::uint8_t> raw;
  std::size_t row = static_cast<std::size_t>(image.width) * 4;
  raw.reserve((row + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter "none"
    auto begin = image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
    raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
  }
  // compressBound gives the worst case, then compress2 overwrites packed_size with the real
  // length. Without the later resize, unused bytes would end up in the image chunk.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    error = filename + ": deflate failed";
    return false;
  }
  packed.resize(packed_size);

  std::vector<std::uint8_t> out(png_signature.begin(), png_signature.end());
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(image.width));
  put_u32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});

  // Opened only once the image has been checked and compressed, so a failure there leaves a file
  // already at this path untouched.
  std::ofstream file(filename, std::ios::binary);
  if (!file) {
    error = filename + ": cannot be created";
    return false;
  }
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    error = filename + ": write failed";
    return false;
  }
  return true;
}

}  // namespace tlvr::gui_kit

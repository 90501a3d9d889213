// PNG images as the kit writes and reads them: 8-bit RGBA pixels, deflate
// streams through zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlvr::gui_kit {

struct Rgba_Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Writes the image; false with `error` naming the file on failure.
bool write_png(const std::string& filename, const Rgba_Image& image, std::string& error);
// Reads a non-interlaced PNG of 8-bit grey, grey-alpha, RGB, RGBA or palette
// pixels into RGBA; false with `error` naming the file and the fault.
bool read_png(const std::string& filename, Rgba_Image& image, std::string& error);

}  // namespace tlvr::gui_kit

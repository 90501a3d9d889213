// PNG images as the kit writes them: 8-bit RGBA pixels, deflate streams
// through zlib.
//
// The kit's hardcopy/: hard copy of a drawing (PostScript, PDF, SVG, PNG, the
// printer) and of text files, the export of a drawing target as PNG, BMP or
// SVG (declared in tlvr_gui_kit_graphics.h), and this PNG writer. It uses
// graphics/ and, through it, core/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tlvr::gui_kit {

// The eight bytes every PNG file begins with.
inline constexpr std::array<std::uint8_t, 8> png_signature = {137, 80, 78, 71, 13, 10, 26, 10};

struct Rgba_Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Writes the image; false with `error` naming the file on failure.
bool write_png(const std::string& filename, const Rgba_Image& image, std::string& error);

}  // namespace tlvr::gui_kit

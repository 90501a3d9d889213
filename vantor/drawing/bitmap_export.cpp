// The bitmap export through the kit's off-screen bitmaps.
#include "bitmap_export.h"

#include <filesystem>
#include <fstream>

#include "pattern_writers.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "system_applications.h"
#include "tlvr_gui_kit.h"  // WBitmapDestroy: the off-screen bitmap given back
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fs = std::filesystem;

void bmp_size(int& width, int& height) {
  const float h = vp.jzx_window.height > 0.0f ? vp.jzx_window.height : 1.0f;
  width = static_cast<int>(vp.screen_width * vp.jzx_window.width / h);
  height = static_cast<int>(vp.screen_height);
}

bool create_bmp_file(const std::string& mode, const std::string& name) {
  const bool cmd = mode.substr(0, 3) == "CMD";
  std::string file;
  if (cmd) {
    file = name;
    if (file.empty()) {
      const std::string current = trimmed(vp.current_file_name);
      file = current.find('.') == std::string::npos ? "vantor_bmp.BMP" : stem_before_last_dot(current) + ".BMP";
    }
  } else {
    file = vp.scroll_name(SCROLL_BMP);
    if (!rw::get_save_file_name(file, kit_text("Select a file name to save as Bitmap file:"), vp.data_directory,
                                kit_text("Bitmap file|*.BMP|")))
      return true;
    file = trimmed(file);
    if (file.empty()) return true;
    // The file written, with its extension, is the current and the last
    // selected file, which the viewers open.
    test_extension(file, ".BMP");
    vp.current_file_name = file;
    vp.scroll_name(SCROLL_SELECTED) = file;
    vp.scroll_name(SCROLL_BMP) = file;
    std::string bare, directory;
    get_name_directory(file, bare, directory);
    vp.data_directory = directory;
  }
  // The file must be one that can be made; it is opened by its full path.
  {
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) {
      vp.info_text = "! Error opening the " + file + " file !";
      vp.info_box = message_box(vp.info_text, "Vantor message:");
      return false;
    }
    probe.close();
    if (!existed) fs::remove(file, ec);
  }
  int width = 0, height = 0;
  bmp_size(width, height);
  const int bitmap = rw::create_bitmap(width, height);
  rw::Paint surface;
  rw::start_bitmap_draw(bitmap, surface);
  plot_patterns(surface);
  rw::end_bitmap_draw(surface);
  const int dib = rw::bitmap_to_dib(bitmap);
  // The picture is in the block: the bitmap is given back at once, so that
  // a run of many pictures holds one.
  tlvr::gui_kit::WBitmapDestroy(bitmap);
  const bool saved = dib != 0 && rw::save_dib(dib, file) != 0;
  if (dib != 0) rw::free_global(dib);
  if (!saved) {
    // Only the failure is told: no file was made.
    vp.info_box = message_box("! Unable to save as Bitmap file !", "Vantor message:");
    return false;
  }
  if (!cmd) {
    vp.info_text = "Bitmap " + file + " file has been created";
    vp.info_box = message_box(vp.info_text, "Vantor message:");
    launch_appli("BMP");
  }
  return true;
}

}  // namespace vantor

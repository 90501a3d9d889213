// Graphics export of the current drawing target from its display list, at
// the target's size in pixels: PNG, BMP, or SVG (the display list replayed
// into scalable vector graphics).
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

namespace detail {

std::string lower_extension(const std::string& filename) {
  std::size_t dot = filename.find_last_of('.');
  std::size_t slash = filename.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string ext = filename.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool write_image_bmp(const QImage& image, const std::string& filename) {
  QImageWriter writer(to_qt(filename), "bmp");
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
    set_error(ErrFileAccess);
    return false;
  }
  return true;
}

bool write_target_svg(const Draw_Target& target, int width, int height, const std::string& filename) {
  QSvgGenerator svg;
  svg.setFileName(to_qt(filename));
  // At the 96 dots an inch of SVG's pixel unit, the size is the target's in pixels.
  svg.setResolution(96);
  svg.setSize(QSize(width, height));
  svg.setViewBox(QRect(0, 0, width, height));
  QPainter painter;
  if (!painter.begin(&svg)) {
    set_error(ErrFileAccess);
    return false;
  }
  painter.fillRect(QRect(0, 0, width, height), target.background);
  paint_target(painter, target, width, height);
  painter.end();
  // The generator reports no write failure: the file tells.
  QFileInfo written(to_qt(filename));
  if (!written.exists() || written.size() == 0) {
    set_error(ErrFileAccess);
    return false;
  }
  return true;
}

}  // namespace detail

using namespace detail;

void IGrSaveImage(const std::string& filename) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // The frame of a GL target as it stands.
  if (gl_context_active()) gl_show_frame(t);
  int width = 1, height = 1;
  target_pixels(width, height);
  std::string ext = lower_extension(filename);
  if (ext == "svg") write_target_svg(*t, width, height, filename);
  else if (ext == "bmp") write_image_bmp(render_target(*t, width, height), filename);
  else write_image_png(render_target(*t, width, height), filename);
}

}  // namespace tlvr::gui_kit

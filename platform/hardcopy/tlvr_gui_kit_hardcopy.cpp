// Hard copy: a page that takes all drawing between its start and its end,
// written as encapsulated PostScript (our own writer, from the display
// list, text kept as text), PDF, SVG, PNG or BMP, or sent to the system
// printer; and text files printed as pages of fixed-pitch text.
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace detail {

// The page size serves as points for PostScript and PDF and as pixels for images. An orientation
// other than Portrait gives the landscape page, 842 by 595.
void hardcopy_page(int& width, int& height) {
  bool portrait = kit().hardcopy.orientation == Portrait;
  width = portrait ? HardCopyHeight : HardCopyWidth;
  height = portrait ? HardCopyWidth : HardCopyHeight;
}

}  // namespace detail

namespace {

// Sets the text and the error code together, so a caller may look at either. A later failure
// replaces the text of an earlier one.
void fail(const std::string& text) {
  kit().hardcopy_error = text;
  set_error(ErrHardCopy);
}

std::string trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// ---- PostScript

std::string number(double v) {
  char buffer[32];
  // Values that would round to zero are written as plain 0, so -0.003 gives "0.00" and not
  // "-0.00".
  std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  return buffer;
}

// A PostScript string: parentheses and backslashes escaped, bytes outside
// printable ASCII written in octal.
std::string ps_string(const std::string& text) {
  std::string out = "(";
  // The loop variable must be unsigned: a byte above 127 held in a signed char would be negative
  // and would not print as three octal digits. Byte 233 becomes \351.
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

// Colour parts with four decimals, so that each reads back as its own byte.
std::string ps_colour(const QColor& c) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f %.4f %.4f setrgbcolor\n", c.redF(), c.greenF(), c.blueF());
  return buffer;
}

// The lengths are in points. Solid lines write an empty pattern, so each item states its dash in
// full.
std::string ps_dash(int line_type) {
  switch (line_type) {
    case DottedLine: return "[1 2] 0 setdash\n";
    case DashedLine: return "[4 2] 0 setdash\n";
    case DotDashLine: return "[4 2 1 2] 0 setdash\n";
    default: return "[] 0 setdash\n";
  }
}

// Points are fractions of the page measured from the bottom left, as in PostScript, so y needs no
// flip: (0.1, 0.1) on an 842 by 595 page is 84.20 59.50. The outer gsave and grestore keep an
// item's clip, colour, dash and moved origin from reaching the next item.
void write_item(std::ostream& out, const Draw_Item& item, int width, int height) {
  const Draw_Style& s = item.style;
  auto x = [&](const QPointF& f) { return number(f.x() * width); };
  auto y = [&](const QPointF& f) { return number(f.y() * height); };
  auto point = [&](const QPointF& f) { return x(f) + " " + y(f); };
  out << "gsave\n";
  if (item.clip) {
    // The clip corners may come in either order. The box grows by one point to the right and one
    // downwards: fractions 0.2 to 0.6 of a height of 595 run from 119 to 357, and the clip from
    // 118 to 357.
    double x1 = std::min(item.clip_rect[0], item.clip_rect[2]) * width;
    double y1 = std::min(item.clip_rect[1], item.clip_rect[3]) * height;
    double w = std::fabs(item.clip_rect[2] - item.clip_rect[0]) * width + 1.0;
    double h = std::fabs(item.clip_rect[3] - item.clip_rect[1]) * height + 1.0;
    out << number(x1) << " " << number(y1 - 1.0) << " " << number(w) << " " << number(h) << " rectclip\n";
  }
  // Lines are never thinner than one point, whatever width the style holds.
  out << ps_colour(s.colour) << ps_dash(s.line_type) << number(std::max(1.0f, s.line_width)) << " setlinewidth\n";
  bool solid = s.fill == FillSolid;
  auto path = [&](const std::vector<QPointF>& points, bool close) {
    if (points.empty()) return;
    out << "newpath " << point(points[0]) << " moveto\n";
    for (std::size_t i = 1; i < points.size(); ++i) out << point(points[i]) << " lineto\n";
    if (close) out << "closepath\n";
  };
  // Filling uses up the current path. The inner gsave and grestore bring it back, so that the
  // outline can be stroked after the fill.
  auto paint = [&] { out << (solid ? "gsave fill grestore stroke\n" : "stroke\n"); };
  switch (item.shape) {
    case ShapeLine:
      path(item.points, false);
      out << "stroke\n";
      break;
    case ShapePolyline:
      path(item.points, false);
      out << "stroke\n";
      break;
    case ShapeSegments:
      out << "newpath\n";
      // Points are taken in pairs, each a separate line. An odd point at the end has no partner
      // and is left out.
      for (std::size_t i = 0; i + 1 < item.points.size(); i += 2)
        out << point(item.points[i]) << " moveto " << point(item.points[i + 1]) << " lineto\n";
      out << "stroke\n";
      break;
    case ShapeRectangle: {
      const QPointF& a = item.points[0];
      const QPointF& b = item.points[1];
      path({a, QPointF(b.x(), a.y()), b, QPointF(a.x(), b.y())}, true);
      paint();
      break;
    }
    case ShapePolygon:
      path(item.points, true);
      paint();
      break;
    case ShapeEllipse: {
      // The radius is scaled by the page width alone, for both directions, so a circle stays round
      // on a page that is not square. A reach of 0.1 on a width of 842 gives 84.20, and an aspect
      // of 0.5 makes the half-height 42.10.
      double r = std::fabs(item.points[1].x() - item.points[0].x()) * width;
      // An aspect of zero or less is drawn as a circle, like an aspect of 1.
      if (item.aspect > 0.0f && item.aspect != 1.0f) {
        // The path of a unit circle scaled about the centre; the stroke
        // after the matrix is restored keeps its width.
        out << "newpath matrix currentmatrix " << point(item.points[0]) << " translate " << number(r) << " "
            << number(r * item.aspect) << " scale 0 0 1 0 360 arc closepath setmatrix\n";
      } else {
        out << "newpath " << point(item.points[0]) << " " << number(r) << " 0 360 arc closepath\n";
      }
      paint();
      break;
    }
    case ShapeMarker: {
      // Markers have a fixed size in points and do not grow with the page. For a centre of (100,
      // 100) the square spans 98 to 102 both ways, and the dot covers 99 to 102 across and 98 to
      // 101 up.
      double cx = item.points[0].x() * width, cy = item.points[0].y() * height, h = 2.0;
      auto at = [&](double u, double v) { return number(cx + u) + " " + number(cy + v); };
      if (item.marker == MarkerSquare)
        out << "newpath " << at(-h, -h) << " moveto " << at(h, -h) << " lineto " << at(h, h) << " lineto "
            << at(-h, h) << " lineto closepath stroke\n";
      else if (item.marker == MarkerDot)
        out << number(cx - 1) << " " << number(cy - 2) << " 3 3 rectfill\n";
      else if (item.marker == MarkerCircle)
        out << "newpath " << at(0, 0) << " " << number(h) << " 0 360 arc closepath stroke\n";
      else
        out << "newpath " << at(-h, -h) << " moveto " << at(h, h) << " lineto " << at(-h, h) << " moveto "
            << at(h, -h) << " lineto stroke\n";
      break;
    }
    case ShapeText: {
      // The character height is a fraction of the page height, rounded to whole points and at
      // least one: 0.02 of 595 is 11.9, so the font size is 12.
      double size = std::max(1.0, std::round(static_cast<double>(item.char_pixels_fraction) * height));
      // The origin moves to the text's point before the rotation, so the shift for justification
      // runs along the turned baseline. The shift comes from the width the interpreter itself
      // measures: minus half of it for 'C', minus all of it for 'R', and otherwise the width is
      // dropped and 0 used.
      out << "/Helvetica findfont " << number(size) << " scalefont setfont\n"
          << point(item.points[0]) << " translate " << number(s.rotation) << " rotate\n"
          << ps_string(item.text) << " dup stringwidth pop "
          << (s.justify == 'C' ? "-0.5 mul" : (s.justify == 'R' ? "neg" : "pop 0")) << " 0 moveto show\n";
      break;
    }
    case ShapeImage:
      if (item.image) {
        // Converting to RGB32 makes each pixel one QRgb, which the cast of the scan lines below
        // relies on.
        QImage image = item.image->convertToFormat(QImage::Format_RGB32);
        int w = image.width(), h = image.height();
        // Pixels from the top left of the page, rows downwards.
        out << number(item.image_x) << " " << number(height - item.image_y - h) << " translate " << w << " " << h
            << " scale\n/row " << 3 * w << " string def\n"
            << w << " " << h << " 8 [" << w << " 0 0 -" << h << " 0 " << h
            << "] {currentfile row readhexstring pop} false 3 colorimage\n";
        // The hex digits must follow the colorimage line directly, because the image procedure
        // reads them from the program file itself. Each row supplies the 3 * w bytes that the row
        // string holds; a part of 200 is written as c8 (12, then 8).
        static const char digits[] = "0123456789abcdef";
        for (int r = 0; r < h; ++r) {
          const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(r));
          std::string text;
          for (int c = 0; c < w; ++c)
            for (int v : {qRed(line[c]), qGreen(line[c]), qBlue(line[c])}) {
              text += digits[v >> 4];
              text += digits[v & 15];
            }
          out << text << "\n";
        }
      }
      break;
    default:
      break;
  }
  out << "grestore\n";
}

bool write_postscript_target(const Draw_Target& t, int width, int height, const std::string& filename) {
  std::ofstream out(filename, std::ios::binary | std::ios::trunc);
  if (!out) {
    fail("Cannot write the PostScript file " + filename);
    return false;
  }
  out << "%!PS-Adobe-3.0 EPSF-3.0\n"
      << "%%BoundingBox: 0 0 " << width << " " << height << "\n"
      << "%%Creator: tlvr GUI kit\n%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n"
      << "%%Page: 1 1\n"
      << "1 setlinejoin 0 setlinecap\n"
      << ps_colour(t.background) << "0 0 " << width << " " << height << " rectfill\n";
  // Items go out in display-list order over the background, so later ones cover earlier ones.
  for (const auto& item : t.items) write_item(out, item, width, height);
  out << "showpage\n%%Trailer\n%%EOF\n";
  // Closing flushes what is still buffered, so a failure such as a full disk may show only now;
  // the stream is therefore tested after the close.
  out.close();
  if (!out) {
    fail("Cannot write the PostScript file " + filename);
    return false;
  }
  return true;
}

// ---- PDF and printer

bool write_pdf_target(const Draw_Target& t, int width, int height, const std::string& filename) {
  QPdfWriter pdf(to_qt(filename));
  // At 72 dots an inch one painter unit is one point, so the page's width and height serve
  // unchanged as drawing coordinates. The zero margins let the drawing reach the page edges.
  pdf.setResolution(72);
  pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  if (!painter.begin(&pdf)) {
    fail("Cannot write the PDF file " + filename);
    return false;
  }
  painter.fillRect(QRect(0, 0, width, height), t.background);
  paint_target(painter, t, width, height);
  painter.end();
  // This test has to come after the painter has ended, which completes the file. A missing file
  // also reports size 0.
  if (QFileInfo(to_qt(filename)).size() <= 0) {
    fail("Cannot write the PDF file " + filename);
    return false;
  }
  return true;
}

// A printer of the options: a PDF file when they name one, else the named
// or default system printer; false with the refusal when there is none.
bool open_printer(QPrinter& printer) {
  const Hardcopy_Options& options = kit().hardcopy;
  printer.setCopyCount(std::max(1, options.copies));
  printer.setPageOrientation(options.orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // With a file named, no system printer is looked for. Whether the file can be written shows only
  // when the caller begins painting.
  if (!options.file.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(to_qt(options.file));
    return true;
  }
  if (!options.printer.empty()) printer.setPrinterName(to_qt(options.printer));
  if (QPrinterInfo::availablePrinters().isEmpty() || !printer.isValid()) {
    fail(options.printer.empty() ? std::string("No printer is available")
                                 : "The printer " + options.printer + " is not available");
    return false;
  }
  return true;
}

bool print_target(const Draw_Target& t, int width, int height) {
  QPrinter printer(QPrinter::HighResolution);
  if (!open_printer(printer)) return false;
  QPainter painter;
  if (!painter.begin(&printer)) {
    fail("The printer did not take the page");
    return false;
  }
  QRect page = painter.viewport();
  // One factor for both directions keeps the proportions. An 842 by 595 page on a 9000 by 6000
  // viewport gets the smaller of 10.69 and 10.08, filling the height and leaving space at the
  // right.
  double scale = std::min(page.width() / static_cast<double>(width), page.height() / static_cast<double>(height));
  painter.scale(scale, scale);
  painter.fillRect(QRect(0, 0, width, height), t.background);
  paint_target(painter, t, width, height);
  painter.end();
  return true;
}

// Null means only that there is no refusal text: unknown numbers get null too, so a caller that
// must rule them out also asks known_driver.
const char* refusal(int driver) {
  switch (driver) {
    case HardCopyDxf: return "Autocad (DXF) output is not available on this system";
    case HardCopyCgm: return "Computer Graphics Metafile (CGM) output is not available on this system";
    case HardCopyMetafile: return "Windows Metafile output is not available on this system";
    default: return nullptr;
  }
}

// The refused devices count as known, so they can be selected; the refusal comes when a copy is
// started.
bool known_driver(int driver) {
  return driver == HardCopyPostScript || driver == HardCopySvg || driver == HardCopyBitmap || driver == HardCopyDxf ||
         driver == HardCopyCgm || driver == HardCopyPrinter || driver == HardCopyMetafile || driver == HardCopyPdf;
}

void finish() {
  Kit_State& k = kit();
  if (!k.hardcopy_active) {
    fail("No hard copy is in progress");
    return;
  }
  // The earlier drawing target is put back before anything is written, so drawing returns to it
  // even when the write fails.
  k.hardcopy_active = false;
  k.draw_kind = k.hardcopy_kind_before;
  k.draw_handle = k.hardcopy_handle_before;
  int width = 1, height = 1;
  // The orientation is read here and not at the start. That works because the items are held as
  // fractions of the page.
  hardcopy_page(width, height);
  const Draw_Target& t = k.hardcopy_target;
  bool ok = true;
  switch (k.hardcopy_driver) {
    case HardCopyPostScript: ok = write_postscript_target(t, width, height, k.hardcopy_file); break;
    case HardCopyPdf: ok = write_pdf_target(t, width, height, k.hardcopy_file); break;
    case HardCopySvg: ok = write_target_svg(t, width, height, k.hardcopy_file); break;
    case HardCopyBitmap: {
      QImage image = render_target(t, width, height);
      // The extension alone chooses the format, in either case of letters; names not ending in
      // .bmp are written as PNG.
      ok = lower_extension(k.hardcopy_file) == "bmp" ? write_image_bmp(image, k.hardcopy_file)
                                                     : write_image_png(image, k.hardcopy_file);
      break;
    }
    case HardCopyPrinter: ok = print_target(t, width, height); break;
    default: break;
  }
  // The SVG and BMP writers set an error code but no text. This supplies one and leaves a more
  // exact message from another writer alone.
  if (!ok && k.hardcopy_error.empty()) fail("Cannot write the hard copy " + k.hardcopy_file);
  // Must stay after the writing, since t refers to this target.
  k.hardcopy_target = Draw_Target{};
}

}  // namespace

void IGrHardCopySelect(int option, int driver) {
  (void)option;
  // An unknown number leaves the earlier selection in force.
  if (!known_driver(driver)) {
    set_error(ErrOutOfRange);
    return;
  }
  kit().hardcopy_driver = driver;
}

void IGrHardCopyOptions(int option, int value) { kit().hardcopy_numbered_options[option] = value; }

// Reading does not clear the text. Starting a copy does, so after a finish an empty text means
// that the copy was written.
std::string InfoHardCopyError() { return kit().hardcopy_error; }

// Both tests are needed: 99 has no refusal text, yet is not a device.
bool InfoHardCopyAvailable(int driver) { return known_driver(driver) && refusal(driver) == nullptr; }

// Returns true when the caller should stop, after the user has been told; false shows no box.
bool WHardCopyUnavailable(int driver, const std::string& title) {
  if (InfoHardCopyAvailable(driver)) return false;
  const char* why = refusal(driver);
  WMessageBox(OKOnly, ExclamationIcon, 1, why ? why : "This hard-copy device is not available on this system", title);
  return true;
}

// "S" or "s" finishes the open page. Other text starts a copy into the file of that name, and a
// blank one takes the file from the options. Nothing is written until the finish.
void IGrHardCopy(const std::string& action) {
  Kit_State& k = kit();
  std::string a = trimmed(action);
  if (a == "S" || a == "s") {
    finish();
    return;
  }
  k.hardcopy_error.clear();
  // A start refused here or for want of a name returns before touching an open page, which goes on
  // collecting.
  if (const char* why = refusal(k.hardcopy_driver)) {
    fail(why);
    return;
  }
  std::string file = a.empty() ? trimmed(k.hardcopy.file) : a;
  if (file.empty() && k.hardcopy_driver != HardCopyPrinter) {
    fail("No file is named for the hard copy");
    return;
  }
  // An open page is written first, while its file name and items are still held. This also
  // restores the earlier drawing target, so that the lines below save that one and not a selection
  // made during the copy. The error text was cleared above, so a failure of this write stays
  // readable.
  if (k.hardcopy_active) finish();
  k.hardcopy_file = file;
  k.hardcopy_target = Draw_Target{};
  k.hardcopy_kind_before = k.draw_kind;
  k.hardcopy_handle_before = k.draw_handle;
  k.hardcopy_active = true;
}

bool write_postscript(const std::string& filename, int width, int height) {
  Draw_Target* t = current_target_or_error();
  if (!t) return false;
  kit().hardcopy_error.clear();
  // Sizes below one are raised to one, so the page has an area.
  return write_postscript_target(*t, std::max(1, width), std::max(1, height), filename);
}

void IGrHardCopyTextFile(const std::string& filename) {
  // Fonts and printing need the toolkit's application object, so it has to exist before the rest
  // runs.
  ensure_application();
  kit().hardcopy_error.clear();
  QFile file(to_qt(filename));
  if (!file.open(QIODevice::ReadOnly)) {
    set_error(ErrFileAccess);
    fail("Cannot read the file " + filename);
    return;
  }
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  // Text ending in a newline splits into one empty line too many, which could start a blank page
  // of its own.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  QPrinter printer(QPrinter::HighResolution);
  if (!open_printer(printer)) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    fail("The printer did not take the page");
    return;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  painter.setFont(font);
  QRect page = painter.viewport();
  int line_height = std::max(1, painter.fontMetrics().lineSpacing());
  // Four lines are kept free for the margins. A page 60 lines high takes 56, with baselines at
  // line heights 3 to 58. The lower limit of one keeps the remainder below from dividing by zero.
  int per_page = std::max(1, page.height() / line_height - 4);
  int margin = 2 * line_height;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0 && i % per_page == 0) printer.newPage();
    QString line = lines[i];
    line.remove('\r');
    // A tab becomes eight spaces wherever it stands and does not align to tab stops: in "ab", tab,
    // "c" the c comes after ten characters.
    line.replace('\t', "        ");
    painter.drawText(margin, margin + static_cast<int>(i % per_page + 1) * line_height, line);
  }
  painter.end();
}

}  // namespace tlvr::gui_kit

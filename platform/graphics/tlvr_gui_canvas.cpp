// 2-D drawing: graphics area and units, colours by RGB, palette number and
// name, line styles, fill, exclusive-or mode, lines, rectangles, polygons,
// circles, markers and text, recorded as a display list per target and
// replayed onto windows, off-screen bitmaps and PNG files.
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <iterator>

#include "tlvr_gui_kit_state.h"
#include "tlvr_gui_png.h"

namespace tlvr::gui_kit {

namespace {

// A colour packed as IRGB does it, with red in the lowest byte: Red is 0x0000FF and Blue 0xFF0000.
// The order of the table is also the order of the first palette numbers, so a new entry anywhere
// but at the end renumbers the others.
struct Named_Colour {
  const char* name;
  int rgb;
};

// The named colours, which are also the first entries of the palette at start.
constexpr Named_Colour named_colours[] = {
    {"Black", 0x000000},  {"Red", 0x0000FF},     {"Green", 0x008000},    {"Blue", 0xFF0000},
    {"Cyan", 0xFFFF00},   {"Magenta", 0xFF00FF}, {"Yellow", 0x00FFFF},   {"White", 0xFFFFFF},
    {"Grey", 0x808080},   {"Orange", 0x00A5FF},  {"Brown", 0x2A2AA5},    {"Pink", 0xCBC0FF},
    {"Purple", 0x800080}, {"DarkRed", 0x00008B}, {"DarkBlue", 0x8B0000}, {"LightGrey", 0xD3D3D3},
};

Qt::PenStyle pen_style(int line_type) {
  switch (line_type) {
    case DottedLine: return Qt::DotLine;
    case DashedLine: return Qt::DashLine;
    case DotDashLine: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

// Decides for add_item whether two exclusive-or shapes cancel. Density and angle count only for
// hatched shapes, since they do not change how any other fill is painted.
bool same_drawing(const detail::Draw_Item& a, const detail::Draw_Item& b) {
  return a.shape == b.shape && a.points == b.points && a.style.colour == b.style.colour &&
         a.style.line_type == b.style.line_type && a.style.line_width == b.style.line_width &&
         a.style.fill == b.style.fill &&
         (a.style.fill != FillHatched ||
          (a.style.hatch_density == b.style.hatch_density && a.style.hatch_angle == b.style.hatch_angle)) &&
         a.text == b.text && a.marker == b.marker && a.clip == b.clip &&
         a.clip_rect == b.clip_rect;
}

}  // namespace

namespace detail {

// Writes the 16 named colours and then 15 hues of 16 shades, 256 entries in all. PaletteSize must
// have room for them, because n is not checked against it.
std::array<int, PaletteSize> start_palette() {
  std::array<int, PaletteSize> entries{};
  std::size_t n = 0;
  for (const auto& c : named_colours) entries[n++] = c.rgb;
  constexpr int Hues = 15;
  constexpr int Shades = 16;
  for (int h = 0; h < Hues; ++h)
    for (int shade = 0; shade < Shades; ++shade) {
      // Value falls from full at the pure hue to a quarter at the darkest shade.
      int value = 255 - (shade * 191) / (Shades - 1);
      // Fifteen hues 24 degrees apart go once round the colour circle. The value is 255 at shade
      // 0, 166 at shade 7 and 64 at shade 15.
      QColor c = QColor::fromHsv(h * 24, 255, value);
      entries[n++] = IRGB(c.red(), c.green(), c.blue());
    }
  return entries;
}

QFont own_font(const Draw_Item& item) {
  QFont font(to_qt(item.font_family));
  // Qt accepts only point sizes above zero, hence the floor of one point.
  font.setPointSizeF(std::max(1.0f, item.font_points));
  font.setBold(item.font_bold);
  font.setItalic(item.font_italic);
  font.setUnderline(item.font_underline);
  font.setStrikeOut(item.font_strikeout);
  return font;
}

// An item with a font family keeps its point size on every target. The others take their height
// from the target, so the text scales with the picture, and are made smaller when they would run
// over the edge. Turned text is not fitted, because the room is measured along the row only.
QFont text_font(const Draw_Item& item, int width, int height) {
  if (!item.font_family.empty()) return own_font(item);
  QFont font;
  int pixels = std::max(1, static_cast<int>(std::lround(item.char_pixels_fraction * height)));
  font.setPixelSize(pixels);
  if (item.style.rotation != 0.0f || item.text.empty() || item.points.empty()) return font;
  const double x = std::clamp(item.points[0].x(), 0.0, 1.0);
  const char j = item.style.justify;
  // The free width on the side or sides the text grows to. With a width of 200 and x = 0.3 it is
  // 140 for left, 60 for right and 120 for centred text, which is bounded by the nearer edge on
  // both sides.
  const double room = width * (j == 'C' ? 2.0 * std::min(x, 1.0 - x) : (j == 'R' ? x : 1.0 - x));
  // The text is measured for an image of the same format as render_target draws on, so that the
  // metrics are those of an image and not of a screen.
  const QImage device(1, 1, QImage::Format_RGB32);
  const double drawn = QFontMetricsF(font, &device).horizontalAdvance(to_qt(item.text));
  // A text of 20 pixels that is 150 wide in a room of 120 becomes 16 pixels high. Rounding down
  // keeps it inside. With less than one pixel of room the size is left alone.
  if (drawn > room && room >= 1.0) font.setPixelSize(std::max(1, static_cast<int>(std::floor(pixels * room / drawn))));
  return font;
}

// The reverse of IRGB: red comes from the lowest byte, and bits above the third byte are ignored.
QColor colour_of(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The returned pointer belongs to the kit and points into its records, so it must not be kept
// beyond the destruction of that bitmap or window. It is null when the selected handle no longer
// exists.
Draw_Target* current_target() {
  Kit_State& k = kit();
  // A hard copy in progress takes all drawing, whatever target is selected.
  if (k.hardcopy_active) return &k.hardcopy_target;
  // Reached only when no hard copy is running, so a selected hard copy has nowhere to draw.
  if (k.draw_kind == DrawHardCopy) return nullptr;
  if (k.draw_kind == DrawBitmap) {
    auto it = k.bitmaps.find(k.draw_handle);
    return it == k.bitmaps.end() ? nullptr : &it->second.target;
  }
  Window_Record* w = find_window(k.draw_handle);
  return w ? &w->target : nullptr;
}

// The entry for drawing calls: a missing target sets the error here once, and the caller just
// returns.
Draw_Target* current_target_or_error() {
  Draw_Target* t = current_target();
  if (!t) set_error(ErrNoSuchWindow);
  return t;
}

// Follows the same choice of target as current_target, so the size belongs to the target that is
// drawn on. A handle that is not found leaves 1 x 1, which callers can still divide by.
void target_pixels(int& width, int& height) {
  Kit_State& k = kit();
  width = height = 1;
  if (k.hardcopy_active || k.draw_kind == DrawHardCopy) {
    hardcopy_page(width, height);
  } else if (k.draw_kind == DrawBitmap) {
    auto it = k.bitmaps.find(k.draw_handle);
    if (it != k.bitmaps.end()) {
      width = it->second.width;
      height = it->second.height;
    }
  } else if (Window_Record* w = find_window(k.draw_handle)) {
    QSize size = canvas_size(*w);
    width = size.width();
    height = size.height();
  }
}

// Maps units to fractions of the whole target, with y upwards. For units 0 to 10 and an area of
// 0.1 to 0.9, x = 5 gives 0.5. Values outside the units are not held back and land outside the
// area. A range of no width counts as 1, so there is no division by zero.
QPointF to_fraction(const Draw_Target& t, float x, float y) {
  float ux = t.units[2] - t.units[0], uy = t.units[3] - t.units[1];
  if (ux == 0.0f) ux = 1.0f;
  if (uy == 0.0f) uy = 1.0f;
  return QPointF(t.area[0] + (x - t.units[0]) / ux * (t.area[2] - t.area[0]),
                 t.area[1] + (y - t.units[1]) / uy * (t.area[3] - t.area[1]));
}

void pixel_to_units(const Draw_Target& t, float px, float py, int width, int height, float& x, float& y) {
  float fx = px / static_cast<float>(width);
  float fy = 1.0f - py / static_cast<float>(height);
  x = t.units[0] + (fx - t.area[0]) / (t.area[2] - t.area[0]) * (t.units[2] - t.units[0]);
  y = t.units[1] + (fy - t.area[1]) / (t.area[3] - t.area[1]) * (t.units[3] - t.units[1]);
}

// Adds an item drawn with the target's present style. In exclusive-or mode a
// shape drawn again over one of the exclusive-or shapes at the end of the
// list takes both out of it: exclusive-or drawings commute, so on the screen
// they cancel, and rubber shapes (a band, an arrow with its guide line) do
// not make the list grow.
void add_item(Draw_Target& t, Draw_Item item) {
  // The item takes a copy of the style, so later style calls do not change what is already
  // recorded. Whatever style the caller put into the item is overwritten.
  item.style = t.style;
  bool cancelled = false;
  if (item.style.exclusive_or)
    for (auto it = t.items.rbegin(); it != t.items.rend() && it->style.exclusive_or; ++it)
      if (same_drawing(*it, item)) {
        // A reverse iterator refers to the element before its base, so the base of the next one is
        // the element found. The loop has to end here, as the erase makes its iterators invalid.
        t.items.erase(std::next(it).base());
        cancelled = true;
        break;
      }
  if (!cancelled) t.items.push_back(std::move(item));
  // Also set after a cancellation, because the picture has changed then too.
  t.dirty = true;
}

// The path of a closed shape in pixels.
QPainterPath closed_path(const Draw_Item& item, const std::function<QPointF(const QPointF&)>& px) {
  QPainterPath path;
  if (item.shape == ShapeRectangle) {
    // Corners may come in any order and y is turned over on the way to pixels, so width or height
    // could be negative without normalized.
    path.addRect(QRectF(px(item.points[0]), px(item.points[1])).normalized());
  } else if (item.shape == ShapePolygon) {
    QPolygonF poly;
    for (const auto& f : item.points) poly << px(f);
    path.addPolygon(poly);
    path.closeSubpath();
  } else if (item.shape == ShapeEllipse) {
    QPointF c = px(item.points[0]);
    // The radius is the horizontal distance alone, so a circle stays round on a target that is not
    // square. An aspect of 0 means a circle; otherwise it multiplies the vertical radius.
    // ShapeEllipse in paint_target uses the same rule, and the two must agree.
    double r = std::fabs(px(item.points[1]).x() - c.x());
    path.addEllipse(c, r, item.aspect > 0.0f ? r * item.aspect : r);
  }
  return path;
}

// Parallel lines over the shape, on a grid of the whole target so that one
// shape drawn twice gives the same lines.
void paint_hatching(QPainter& p, const QPainterPath& path, const Draw_Style& s) {
  static constexpr double spacing[] = {16.0, 11.0, 7.0, 4.0};
  const double d = spacing[std::clamp(s.hatch_density, 1, 4) - 1];
  const int angle = s.hatch_angle >= HatchRising && s.hatch_angle <= HatchVertical ? s.hatch_angle : HatchRising;
  const QRectF box = path.boundingRect();
  p.save();
  // The hatching must respect a clip rectangle already set for the item, so the two are
  // intersected. Without one the shape becomes the clip itself.
  p.setClipPath(path, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p.setBrush(Qt::NoBrush);
  QVector<QLineF> lines;
  const double x0 = box.left(), x1 = box.right(), y0 = box.top(), y1 = box.bottom();
  if (angle == HatchHorizontal) {
    // Starts at the multiple of d at or above the top edge: for y0 = 25 and d = 11 that is 22.
    // What lies outside the shape is removed by the clip path.
    for (double y = std::floor(y0 / d) * d; y <= y1; y += d) lines.append(QLineF(x0, y, x1, y));
  } else if (angle == HatchVertical) {
    for (double x = std::floor(x0 / d) * d; x <= x1; x += d) lines.append(QLineF(x, y0, x, y1));
  } else {
    // Lines x + y = c (rising on the screen, y downwards) or x - y = c.
    const bool rising = angle == HatchRising;
    // The smallest and largest c of any line that touches the box. x + y is least at the upper
    // left corner, x - y at the lower left one.
    const double lo = rising ? x0 + y0 : x0 - y1, hi = rising ? x1 + y1 : x1 - y0;
    for (double c = std::floor(lo / d) * d; c <= hi; c += d)
      lines.append(rising ? QLineF(c - y1, y1, c - y0, y0) : QLineF(c + y0, y0, c + y1, y1));
  }
  p.drawLines(lines);
  // Takes back the clip path and the brush, so the next item starts from its own settings.
  p.restore();
}

// Paints the whole display list anew at the given size. Sizes below 1 become 1, so there is an
// image to paint on in any case.
QImage render_target(const Draw_Target& t, int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(t.background);
  QPainter p(&image);
  paint_target(p, t, image.width(), image.height());
  return image;
}

void paint_target(QPainter& p, const Draw_Target& t, int width, int height) {
  // Without smoothing a pixel has either the full colour or none. Exclusive-or drawing depends on
  // it to restore what was there, and the picture tests compare exact colours.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  // From fractions with y upwards to pixels with y downwards. Each item passes through it at
  // replay, which is how one list fits targets of different sizes.
  auto px = [&](const QPointF& f) { return QPointF(f.x() * width, (1.0 - f.y()) * height); };
  auto polygon = [&](const std::vector<QPointF>& points) {
    QPolygonF poly;
    for (const auto& f : points) poly << px(f);
    return poly;
  };
  for (const auto& item : t.items) {
    const Draw_Style& s = item.style;
    // Set for each item, since the painter keeps the mode of the item before.
    p.setCompositionMode(s.exclusive_or ? QPainter::RasterOp_SourceXorDestination
                                        : QPainter::CompositionMode_SourceOver);
    if (item.clip) {
      // clip_rect holds left, bottom, right and top as fractions with y upwards, so the upper left
      // pixel corner is made from entries 0 and 3.
      QRectF clip(px(QPointF(item.clip_rect[0], item.clip_rect[3])), px(QPointF(item.clip_rect[2], item.clip_rect[1])));
      // One pixel is added at the right and the bottom, because a rectangle from 20 to 80 covers
      // only pixels 20 to 79 and would cut off a line that lies exactly on its edge.
      p.setClipRect(clip.normalized().adjusted(0, 0, 1, 1));
    } else {
      p.setClipping(false);
    }
    QPen pen(s.colour);
    pen.setStyle(pen_style(s.line_type));
    // Width 0 is Qt's cosmetic pen, which draws one pixel wide under any transform.
    pen.setWidthF(s.line_width <= 1.0f ? 0.0 : s.line_width);
    p.setPen(pen);
    p.setBrush(s.fill == FillSolid ? QBrush(s.colour) : Qt::NoBrush);
    // Hatched closed shapes get their lines and no outline, so the switch is skipped. Lines,
    // markers and texts ignore the hatching and go on below.
    if (s.fill == FillHatched &&
        (item.shape == ShapeRectangle || item.shape == ShapePolygon || item.shape == ShapeEllipse)) {
      paint_hatching(p, closed_path(item, px), s);
      continue;
    }
    switch (item.shape) {
      case ShapeLine:
        p.drawLine(px(item.points[0]), px(item.points[1]));
        break;
      case ShapePolyline:
        p.drawPolyline(polygon(item.points));
        break;
      case ShapeSegments: {
        QVector<QLineF> lines;
        lines.reserve(static_cast<qsizetype>(item.points.size() / 2));
        // Each pair of points is one separate line; an odd point at the end is left out.
        for (std::size_t i = 0; i + 1 < item.points.size(); i += 2)
          lines.append(QLineF(px(item.points[i]), px(item.points[i + 1])));
        p.drawLines(lines);
        break;
      }
      case ShapeRectangle:
        p.drawRect(QRectF(px(item.points[0]), px(item.points[1])).normalized());
        break;
      case ShapePolygon:
        p.drawPolygon(polygon(item.points));
        break;
      case ShapeEllipse: {
        QPointF c = px(item.points[0]);
        double r = std::fabs(px(item.points[1]).x() - c.x());
        p.drawEllipse(c, r, item.aspect > 0.0f ? r * item.aspect : r);
        break;
      }
      case ShapeMarker: {
        QPointF c = px(item.points[0]);
        // Markers have a fixed size in pixels, 2 to each side of the centre, and do not grow with
        // the target. A type that is not listed is drawn as a cross.
        const double h = 2.0;
        if (item.marker == MarkerSquare) {
          p.setBrush(Qt::NoBrush);
          p.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
        } else if (item.marker == MarkerDot) {
          p.fillRect(QRectF(c.x() - 1, c.y() - 1, 3, 3), s.colour);
        } else if (item.marker == MarkerCircle) {
          p.setBrush(Qt::NoBrush);
          p.drawEllipse(c, h, h);
        } else {
          p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
          p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
        }
        break;
      }
      case ShapeText: {
        // The font is chosen for the size painted now, so the width and the shift for the
        // justification below have to be worked out again at each replay.
        p.setFont(text_font(item, width, height));
        QString text = detail::to_qt(item.text);
        double w = p.fontMetrics().horizontalAdvance(text);
        double dx = s.justify == 'C' ? -w / 2 : (s.justify == 'R' ? -w : 0.0);
        // A text of its own font hangs from its point, the others stand on it.
        double dy = item.font_family.empty() ? 0.0 : p.fontMetrics().ascent();
        p.save();
        p.translate(px(item.points[0]));
        // Qt turns clockwise for positive angles, so the sign is changed to make positive
        // rotations run counterclockwise. Moving the origin first makes the text turn about its
        // own point, and restore undoes both before the next item.
        p.rotate(-s.rotation);
        // Filled before the text is drawn, and in the turned frame, so the background turns with
        // the text.
        if (item.text_background)
          p.fillRect(QRectF(dx, dy - p.fontMetrics().ascent(), w, p.fontMetrics().height()), *item.text_background);
        p.drawText(QPointF(dx, dy), text);
        p.restore();
        break;
      }
      case ShapeImage:
        // A picture is copied as it is, at a pixel offset from the upper left corner, and is
        // neither scaled to the target nor combined by exclusive-or.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (item.image) p.drawImage(QPoint(item.image_x, item.image_y), *item.image);
        break;
      default:
        break;
    }
  }
}

bool write_image_png(const QImage& source, const std::string& filename) {
  // This format stores red, green, blue and alpha as bytes in that order, so the rows can be
  // copied straight into the output.
  QImage image = source.convertToFormat(QImage::Format_RGBA8888);
  Rgba_Image out;
  out.width = image.width();
  out.height = image.height();
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    const uchar* row = image.constScanLine(y);
    std::copy(row, row + out.width * 4, out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * out.width * 4);
  }
  std::string error;
  // The caller gets only the error code and false; the text of the error is not passed on.
  if (!write_png(filename, out, error)) {
    set_error(ErrFileAccess);
    return false;
  }
  return true;
}

}  // namespace detail

using namespace detail;

namespace {

// Expects points that are already fractions of the target. Shapes that need more than points and a
// marker type, such as ellipses with a ratio and texts, build their own item.
void add_shape(int shape, std::vector<QPointF> points, int marker = 0) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Draw_Item item;
  item.shape = shape;
  item.points = std::move(points);
  item.marker = marker;
  add_item(*t, std::move(item));
}

// A polyline or polygon through the points (x, y) in graphics units, drawn
// when it has at least `fewest` of them.
void add_path(int shape, const std::vector<float>& x, const std::vector<float>& y, std::size_t fewest) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  std::vector<QPointF> points;
  // The shorter of the two lists decides, so surplus coordinates are ignored.
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) points.push_back(to_fraction(*t, x[i], y[i]));
  // Too few points draw nothing and set no error.
  if (points.size() >= fewest) add_shape(shape, std::move(points));
}

}  // namespace

// Each part is held to 0 to 255 so it cannot spill into the next byte. IRGB(255, 0, 0) is 255 and
// IRGB(0, 0, 255) is 16711680.
int IRGB(int red, int green, int blue) {
  return std::clamp(red, 0, 255) + 256 * std::clamp(green, 0, 255) + 65536 * std::clamp(blue, 0, 255);
}

// The target is checked before anything is changed, so a failed call leaves the former selection
// in force. A hard copy can be selected only while one is running.
void IGrSelect(int kind, int handle) {
  Kit_State& k = kit();
  bool exists = kind == DrawBitmap ? k.bitmaps.count(handle) > 0
                                   : kind == DrawHardCopy ? k.hardcopy_active
                                                          : (kind == DrawWin && k.windows.count(handle) > 0);
  if (!exists) {
    set_error(kind == DrawBitmap || kind == DrawWin ? ErrNoSuchWindow : ErrOutOfRange);
    return;
  }
  k.draw_kind = kind;
  k.draw_handle = handle;
}

// Recorded shapes hold fractions of the target, so a new area or new units affect only what is
// drawn afterwards.
void IGrArea(float x1, float y1, float x2, float y2) {
  if (Draw_Target* t = current_target_or_error()) t->area = {x1, y1, x2, y2};
}

void IGrUnits(float x1, float y1, float x2, float y2) {
  if (Draw_Target* t = current_target_or_error()) t->units = {x1, y1, x2, y2};
}

void IGrAreaClear() {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // Only the exact full area empties the list. With a smaller area the older items stay and are
  // covered by a filled rectangle instead.
  if (t->area == std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}) {
    t->items.clear();  // the whole target: nothing drawn before shows any more
    t->dirty = true;
    return;
  }
  Draw_Item item;
  item.shape = ShapeRectangle;
  item.points = {QPointF(t->area[0], t->area[1]), QPointF(t->area[2], t->area[3])};
  // add_item copies the target's style, so the style is changed for this one item and then put
  // back. Exclusive-or must be off, or the rectangle would mix with the picture instead of
  // covering it.
  Draw_Style keep = t->style;
  t->style.colour = t->background;
  t->style.fill = FillSolid;
  t->style.exclusive_or = false;
  add_item(*t, std::move(item));
  t->style = keep;
}

void IGrColourRGB(int rgb) {
  if (Draw_Target* t = current_target_or_error()) t->style.colour = colour_of(rgb);
}

// The entry is looked up now, so changing the palette later does not recolour what is already
// drawn or the current colour.
void IGrColourN(int palette_number) {
  int rgb = InfoGrPalette(palette_number);
  if (rgb < 0) {
    set_error(ErrOutOfRange);
    return;
  }
  IGrColourRGB(rgb);
}

void IGrPaletteRGB(int palette_number, int rgb) {
  // Negative colours must stay out of the palette, because IGrColourN takes a negative entry as a
  // missing one.
  if (palette_number < 0 || palette_number >= PaletteSize || rgb < 0 || rgb > 0xFFFFFF) {
    set_error(ErrOutOfRange);
    return;
  }
  kit().palette[static_cast<std::size_t>(palette_number)] = rgb;
}

int InfoGrPalette(int palette_number) {
  if (palette_number < 0 || palette_number >= PaletteSize) return -1;
  return kit().palette[static_cast<std::size_t>(palette_number)];
}

// Capital and small letters are alike, so "black" finds Black. The search uses the fixed table and
// not the palette, so IGrPaletteRGB does not change what a name means. An unknown name gives -1.
int colour_from_name(const std::string& name) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string wanted = lower(name);
  for (const auto& c : named_colours)
    if (lower(c.name) == wanted) return c.rgb;
  return -1;
}

void IGrColour(const std::string& name) {
  int rgb = colour_from_name(name);
  if (rgb < 0) {
    set_error(ErrNoSuchItem);
    return;
  }
  IGrColourRGB(rgb);
}

void IGrLineType(int type) {
  if (Draw_Target* t = current_target_or_error()) t->style.line_type = type;
}

void IGrLineWidth(float pixels) {
  if (Draw_Target* t = current_target_or_error()) t->style.line_width = pixels;
}

void IGrFillPattern(int pattern, int density, int angle) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // Unknown patterns become outlines. Density and angle are brought into range here as well, so
  // the style holds only values that paint_hatching knows.
  t->style.fill = pattern == FillSolid || pattern == FillHatched ? pattern : FillOutline;
  t->style.hatch_density = std::clamp(density, 1, 4);
  t->style.hatch_angle = angle >= HatchRising && angle <= HatchVertical ? angle : HatchRising;
}

// Only the first letter counts: E in either case turns exclusive-or on, and anything else, an
// empty string included, turns it off.
void IGrPlotMode(const std::string& mode) {
  if (Draw_Target* t = current_target_or_error())
    t->style.exclusive_or = !mode.empty() && (mode[0] == 'E' || mode[0] == 'e');
}

// The pen position is kept in units and converted only by IGrLineTo, so a change of units in
// between also changes where the line starts.
void IGrMoveTo(float x, float y) {
  if (Draw_Target* t = current_target_or_error()) {
    t->pen_x = x;
    t->pen_y = y;
  }
}

void IGrLineTo(float x, float y) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // The line must be added before the pen moves, since it starts at the old position. The new one
  // makes the next call continue the path.
  add_shape(ShapeLine, {to_fraction(*t, t->pen_x, t->pen_y), to_fraction(*t, x, y)});
  t->pen_x = x;
  t->pen_y = y;
}

void IGrJoin(float x1, float y1, float x2, float y2) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  add_shape(ShapeLine, {to_fraction(*t, x1, y1), to_fraction(*t, x2, y2)});
}

void IGrArrowJoin(float x1, float y1, float x2, float y2) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  const QPointF a = to_fraction(*t, x1, y1), b = to_fraction(*t, x2, y2);
  int width = 1, height = 1;
  // The head is worked out for the pixel size the target has now, and is then stored in fractions
  // like everything else.
  target_pixels(width, height);
  // The head in pixels, back along the shaft at 25 degrees to either side.
  const double dx = (b.x() - a.x()) * width, dy = (b.y() - a.y()) * height;
  const double length = std::hypot(dx, dy);
  std::vector<QPointF> points{a, b};
  // An arrow without length has no direction, so only its shaft is recorded and the division by
  // the length is avoided.
  if (length > 0.0) {
    constexpr double head = 12.0, half_angle = 25.0 * 3.14159265358979323846 / 180.0;
    const double ux = -dx / length, uy = -dy / length;
    // Each side adds the tip and the end of one barb, so the list becomes three pairs for
    // ShapeSegments. For an arrow to the right the barbs end about 10.9 pixels behind the tip and
    // 5.1 above and below it.
    for (const double turn : {half_angle, -half_angle}) {
      const double hx = ux * std::cos(turn) - uy * std::sin(turn), hy = ux * std::sin(turn) + uy * std::cos(turn);
      points.push_back(b);
      points.emplace_back(b.x() + head * hx / width, b.y() + head * hy / height);
    }
  }
  add_shape(ShapeSegments, std::move(points));
}

void IGrRectangle(float x1, float y1, float x2, float y2) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  add_shape(ShapeRectangle, {to_fraction(*t, x1, y1), to_fraction(*t, x2, y2)});
}

void IGrPolyLine(const std::vector<float>& x, const std::vector<float>& y) { add_path(ShapePolyline, x, y, 2); }

void IGrPolygonComplex(const std::vector<float>& x, const std::vector<float>& y) { add_path(ShapePolygon, x, y, 3); }

void IGrCircle(float x, float y, float radius) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // The second point lies one radius to the right of the centre; painting takes the radius from
  // the horizontal distance between them.
  add_shape(ShapeEllipse, {to_fraction(*t, x, y), to_fraction(*t, x + radius, y)});
}

void IGrEllipse(float x, float y, float radius, float ratio) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Draw_Item item;
  item.shape = ShapeEllipse;
  item.points = {to_fraction(*t, x, y), to_fraction(*t, x + radius, y)};
  // A ratio of zero or less is stored as 0, which painting takes as a plain circle.
  item.aspect = ratio > 0.0f ? ratio : 0.0f;
  add_item(*t, std::move(item));
}

void IGrMarker(float x, float y, int type) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  add_shape(ShapeMarker, {to_fraction(*t, x, y)}, type);
}

void IGrCharOut(float x, float y, const std::string& text) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Draw_Item item;
  item.shape = ShapeText;
  item.points = {to_fraction(*t, x, y)};
  item.text = text;
  // The character height is relative to the area and is turned here into a fraction of the whole
  // target. A height of 0.05 in an area 0.8 high gives 0.04, or 8 pixels on a target of 200.
  item.char_pixels_fraction = t->style.char_height * (t->area[3] - t->area[1]);
  add_item(*t, std::move(item));
}

void IGrCharSize(float width, float height) {
  if (Draw_Target* t = current_target_or_error()) {
    t->style.char_width = width;
    t->style.char_height = height;
  }
}

void IGrCharJustify(char justify) {
  char j = static_cast<char>(std::toupper(static_cast<unsigned char>(justify)));
  // Any letter but C and R means left, so the painting code meets only these three.
  if (Draw_Target* t = current_target_or_error()) t->style.justify = (j == 'C' || j == 'R') ? j : 'L';
}

void IGrCharRotate(float degrees) {
  if (Draw_Target* t = current_target_or_error()) t->style.rotation = degrees;
}

void IGrCharFont(int font) {
  if (Draw_Target* t = current_target_or_error()) t->style.font = font;
}

void IGrUnitsFromPixels(int px, int py, float& x, float& y) {
  Draw_Target* t = current_target_or_error();
  // Without a target x and y keep the values the caller gave them.
  if (!t) return;
  int width = 1, height = 1;
  target_pixels(width, height);
  pixel_to_units(*t, static_cast<float>(px), static_cast<float>(py), width, height, x, y);
}

void IGrUnitsToPixels(float x, float y, int& px, int& py) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  int width = 1, height = 1;
  target_pixels(width, height);
  QPointF f = to_fraction(*t, x, y);
  // Rounded to the nearest pixel and not limited to the target, so points outside give negative or
  // too large numbers.
  px = static_cast<int>(std::lround(f.x() * width));
  py = static_cast<int>(std::lround((1.0 - f.y()) * height));
}

void WBitmapCreate(int& handle, int width, int height) {
  Kit_State& k = kit();
  if (width < 1 || height < 1) {
    set_error(ErrOutOfRange);
    // Handle 0 marks the failure for a caller that does not look at the error.
    handle = 0;
    return;
  }
  // The counter only goes up, so a destroyed bitmap's number does not come back for a later one.
  // The new bitmap is not selected by this call.
  handle = k.next_bitmap++;
  Bitmap_Record& b = k.bitmaps[handle];
  b.width = width;
  b.height = height;
}

void WBitmapDestroy(int handle) {
  Kit_State& k = kit();
  if (!k.bitmaps.erase(handle)) {
    set_error(ErrNoSuchWindow);
    return;
  }
  // If the bitmap was the drawing target, drawing goes back to the current window, so the
  // selection does not keep a handle that is gone.
  if (k.draw_kind == DrawBitmap && k.draw_handle == handle) {
    k.draw_kind = DrawWin;
    k.draw_handle = k.current_window;
  }
}

void WBitmapPut(int handle, int x, int y) {
  Kit_State& k = kit();
  // During a hard copy the drawing meant for the bitmap is already on the page.
  if (k.hardcopy_active) return;
  auto it = k.bitmaps.find(handle);
  Draw_Target* t = current_target();
  if (it == k.bitmaps.end() || !t) {
    set_error(ErrNoSuchWindow);
    return;
  }
  // A bitmap put again unchanged (a picture put back under moving marks) is
  // not rendered again.
  Bitmap_Record& b = it->second;
  if (!b.picture || b.target.dirty) {
    // A new image is made instead of painting into the old one, because items already in display
    // lists share the old picture and must go on showing it.
    b.picture = std::make_shared<const QImage>(render_target(b.target, b.width, b.height));
    b.target.dirty = false;
  }
  Draw_Item item;
  item.shape = ShapeImage;
  item.image = b.picture;
  item.image_x = x;
  item.image_y = y;
  int width = 1, height = 1;
  target_pixels(width, height);
  // A picture that covers the whole target hides all drawn before it.
  if (x <= 0 && y <= 0 && x + it->second.width >= width && y + it->second.height >= height) t->items.clear();
  // Put into the list directly and not through add_item, so the target's style and its
  // exclusive-or mode play no part in it.
  t->items.push_back(std::move(item));
  t->dirty = true;
}


}  // namespace tlvr::gui_kit

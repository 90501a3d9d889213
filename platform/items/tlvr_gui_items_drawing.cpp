// The item-record face's drawing: paint records on windows, bitmaps and the
// printer's page, pens, brushes, lines, rectangles, polygons, circles and
// texts in portions of the surface, fonts, the recorded (autopaint) and
// direct drawing of windows, the rubber band, pixels to portions, bitmaps
// saved as BMP and print jobs. Everything goes into the kit's display lists.
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_items_internal.h"
#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::realwin {

namespace gk = tlvr::gui_kit;

namespace detail {

// Finds the display list a paint record draws on, with its size in pixels. Both sizes start at 1
// and keep that value when the lookup fails, so callers can still divide by them. A missing target
// gives null without setting an error, which is left to the callers. The pointer leads into the
// kit's own state, so the caller must not free it. For the printer the handle plays no part.
kit::Draw_Target* paint_target(const Paint& paint, int& width, int& height) {
  kit::Kit_State& k = kit::kit();
  width = height = 1;
  if (paint.kind == PaintPrinter) {
    if (!k.hardcopy_active) return nullptr;
    kit::hardcopy_page(width, height);
    return &k.hardcopy_target;
  }
  if (paint.kind == PaintBitmap) {
    auto it = k.bitmaps.find(paint.handle);
    if (it == k.bitmaps.end()) return nullptr;
    width = it->second.width;
    height = it->second.height;
    return &it->second.target;
  }
  kit::Window_Record* w = core_record(paint.handle);
  if (!w) return nullptr;
  QSize size = kit::canvas_size(*w);
  width = size.width();
  height = size.height();
  return &w->target;
}

// Copies the font fields onto one draw item. Measuring and drawing both go through here, so a
// field added to Font_Data has to be copied here to affect either.
void give_font(kit::Draw_Item& item, const Font_Data& font) {
  item.font_family = font.name;
  item.font_points = static_cast<float>(font.size);
  item.font_bold = font.bold;
  item.font_italic = font.italic;
  item.font_underline = font.underline;
  item.font_strikeout = font.strikeout;
}

// Builds the font by way of a throwaway draw item, so that text_width measures with the same
// fields that write_text puts on the item it draws.
QFont qt_font(const Font_Data& font) {
  kit::Draw_Item probe;
  give_font(probe, font);
  return kit::own_font(probe);
}

namespace {

// The band is marked by a text of its own, which rectangles never show.
const std::string band_mark = "\x01rubber band";

}  // namespace

// Removes every item that carries the band's mark and leaves the rest of the list in order. An
// unknown window is ignored without an error.
void hide_rubber_band(int window) {
  kit::Window_Record* w = core_record(window);
  if (!w) return;
  auto& list = w->target.items;
  list.erase(std::remove_if(list.begin(), list.end(), [](const kit::Draw_Item& i) { return i.text == band_mark; }),
             list.end());
  w->target.dirty = true;
  kit::refresh_canvases();
}

void show_rubber_band(int window, const Rect& rect) {
  kit::Window_Record* w = core_record(window);
  if (!w) return;
  auto& list = w->target.items;
  // The previous band goes first, so repeated calls while the mouse moves leave one band and not a
  // trail of them.
  list.erase(std::remove_if(list.begin(), list.end(), [](const kit::Draw_Item& i) { return i.text == band_mark; }),
             list.end());
  QSize size = kit::canvas_size(*w);
  auto fx = [&](int x) { return static_cast<double>(x) / size.width(); };
  // Pixels count down from the top while the display list counts up from the bottom. On a canvas
  // of 200 by 100, the pixel (50, 25) becomes (0.25, 0.75).
  auto fy = [&](int y) { return 1.0 - static_cast<double>(y) / size.height(); };
  kit::Draw_Item band;
  band.shape = kit::ShapeRectangle;
  band.points = {QPointF(fx(rect.left), fy(rect.top)), QPointF(fx(rect.right), fy(rect.bottom))};
  band.style.colour = QColor(0, 0, 0);
  band.style.line_type = gk::DottedLine;
  band.text = band_mark;
  // The band is put straight on the list with a style of its own, so the target's current style
  // stays as the last drawing call left it.
  list.push_back(std::move(band));
  w->target.dirty = true;
  kit::refresh_canvases();
}

}  // namespace detail

using namespace detail;

namespace {

// A portion of the surface (y from the top) as a fraction of the target (y upwards).
QPointF fraction(float x, float y) { return QPointF(x, 1.0 - y); }

// Every pen style other than dash and dot is drawn solid.
int line_type(int pen_style) {
  return pen_style == PS_DASH ? gk::DashedLine : pen_style == PS_DOT ? gk::DottedLine : gk::SolidLine;
}

// For callers that need only the display list: the size is dropped, and a missing target sets the
// error before null is returned.
kit::Draw_Target* target_or_error(const Paint& paint) {
  int width = 1, height = 1;
  kit::Draw_Target* t = paint_target(paint, width, height);
  if (!t) kit::set_error(gk::ErrNoSuchWindow);
  return t;
}

// An outline in the pen's colour, style and width.
void add_outline(kit::Draw_Target& t, const Paint& paint, int shape, std::vector<QPointF> points) {
  // Every style field used here is set afresh before the item is added, because the target's style
  // is shared by all drawing on it and may still hold the fill settings of add_closed. A pen width
  // below 1 counts as 1.
  t.style.colour = kit::colour_of(paint.pen_colour);
  t.style.line_type = line_type(paint.pen_style);
  t.style.line_width = static_cast<float>(std::max(1, paint.pen_width));
  t.style.fill = gk::FillOutline;
  t.style.exclusive_or = false;
  kit::Draw_Item item;
  item.shape = shape;
  item.points = std::move(points);
  kit::add_item(t, std::move(item));
}

// A closed shape filled with the brush (when there is one), then outlined with the pen.
void add_closed(const Paint& paint, int shape, std::vector<QPointF> points) {
  kit::Draw_Target* t = target_or_error(paint);
  if (!t) return;
  int brush = brush_colour(paint.brush);
  // A negative brush colour means no fill, and only the outline is added.
  if (brush >= 0) {
    t->style.colour = kit::colour_of(brush);
    t->style.line_type = gk::SolidLine;
    t->style.line_width = 1.0f;
    t->style.fill = gk::FillSolid;
    t->style.exclusive_or = false;
    kit::Draw_Item fill;
    fill.shape = shape;
    // The points are copied here because the outline below still needs them. The fill is added
    // first so that the outline follows it in the list.
    fill.points = points;
    kit::add_item(*t, std::move(fill));
  }
  add_outline(*t, paint, shape, std::move(points));
}


// Width of a text in the paint record's font, as a portion of a surface of that width.
float text_width(const Paint& paint, const std::string& text, int width) {
  // The advance in pixels is divided by the surface width: a text 50 pixels long on a surface 200
  // wide gives 0.25.
  QFontMetricsF metrics(qt_font(font_data(paint.font)));
  return static_cast<float>(metrics.horizontalAdvance(kit::to_qt(text)) / std::max(1, width));
}

void begin_window_paint(int window, Paint& paint) {
  // The whole record returns to its defaults, so pens, brushes and fonts have to be chosen after
  // the start call, not before it.
  paint = Paint{};
  paint.kind = PaintWindow;
  paint.handle = window;
}

}  // namespace

// ---- fonts

// A font equal to one made before takes that one's handle (fonts are never
// changed or deleted), so that a program that asks for its fonts again, on
// every repaint or every reading of its settings, does not grow the store.
int select_font(const std::string& typeface, int size, bool italic, bool underline, bool strikeout, bool bold) {
  Font_Data wanted;
  // Name and size are put in their final form before the search. A name left empty by stripping
  // thus shares a handle with "Sans Serif", and size 0 or less shares one with size 10.
  wanted.name = std::string(tlvr::text::stripped(typeface));
  if (wanted.name.empty()) wanted.name = "Sans Serif";
  wanted.size = size > 0 ? size : 10;
  wanted.italic = italic;
  wanted.underline = underline;
  wanted.strikeout = strikeout;
  wanted.bold = bold;
  Items_State& s = items();
  for (const auto& [handle, d] : s.fonts)
    if (d.name == wanted.name && d.size == wanted.size && d.italic == wanted.italic &&
        d.underline == wanted.underline && d.strikeout == wanted.strikeout && d.bold == wanted.bold)
      return handle;
  const int handle = s.next_font++;
  s.fonts[handle] = std::move(wanted);
  return handle;
}

// On an unknown handle the error is set and the caller's data stays untouched.
bool get_font_data(int font, Font_Data& data) {
  auto it = items().fonts.find(font);
  if (it == items().fonts.end()) {
    kit::set_error(gk::ErrNoSuchItem);
    return false;
  }
  data = it->second;
  return true;
}

// Returns 0 when the dialog is not confirmed. Otherwise the choice goes through select_font, so
// the old font stays as it was and the result may be a handle that already exists. Underline and
// strikeout are not passed to the dialog and are carried over from the old font.
int choose_font(int font, const std::string& title) {
  Font_Data d = font_data(font);
  gk::Font_Choice choice;
  choice.family = d.name;
  choice.size = d.size;
  choice.bold = d.bold;
  choice.italic = d.italic;
  gk::WSelectFont(choice, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return 0;
  return select_font(choice.family, choice.size, choice.italic, d.underline, d.strikeout, choice.bold);
}

// Also turns the text back to no rotation, and the font has neither underline nor strikeout. To
// keep a rotation, call use_font.
void new_font(Paint& paint, const std::string& typeface, int size, bool italic, bool bold) {
  paint.rotation = 0.0f;
  paint.font = select_font(typeface, size, italic, false, false, bold);
}

void use_font(Paint& paint, int font, float rotation) {
  paint.font = font;
  paint.rotation = rotation;
}

// ---- pens, brushes and shapes

void new_pen(Paint& paint, int colour, int style, int width) {
  // Only the low 24 bits of the colour are kept.
  paint.pen_colour = colour & 0xFFFFFF;
  paint.pen_style = style;
  paint.pen_width = std::max(1, width);
}

void select_brush(Paint& paint, int brush) { paint.brush = brush; }

void draw_line(Paint& paint, float x1, float y1, std::optional<float> x2, std::optional<float> y2) {
  // A missing end coordinate takes the start's value, so from (0.1, 0.2) with only x2 = 0.5 the
  // line runs level to (0.5, 0.2). The end is noted in the record even when nothing is drawn.
  float ex = x2.value_or(x1), ey = y2.value_or(y1);
  paint.pen_x = ex;
  paint.pen_y = ey;
  if (!x2 && !y2) return;  // a start point alone marks where the path begins
  kit::Draw_Target* t = target_or_error(paint);
  if (!t) return;
  add_outline(*t, paint, kit::ShapeLine, {fraction(x1, y1), fraction(ex, ey)});
}

void draw_rectangle(Paint& paint, float x1, float y1, float x2, float y2) {
  add_closed(paint, kit::ShapeRectangle, {fraction(x1, y1), fraction(x2, y2)});
}

// Surplus values in the longer vector are ignored: five x and four y make four corners. Fewer than
// three corners draw nothing and set no error.
void draw_polygon(Paint& paint, const std::vector<float>& x, const std::vector<float>& y) {
  std::vector<QPointF> points;
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) points.push_back(fraction(x[i], y[i]));
  if (points.size() >= 3) add_closed(paint, kit::ShapePolygon, std::move(points));
}

// The shape is given by its centre and a point one radius to the right, so the radius is a portion
// of the surface's width.
void draw_circle(Paint& paint, float x, float y, float radius) {
  add_closed(paint, kit::ShapeEllipse, {fraction(x, y), fraction(x + radius, y)});
}

// ---- texts

void write_text(Paint& paint, const std::string& text, float x, float y, int colour, int background, int alignment,
                int background_colour) {
  int width = 1, height = 1;
  kit::Draw_Target* t = paint_target(paint, width, height);
  if (!t) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  Font_Data d = font_data(paint.font);
  float w = text_width(paint, text, width);
  // Continuing takes both coordinates from where the last text ended. Centring replaces only x: a
  // text 0.3 wide starts at 0.35. Justification is therefore left in either case.
  if (alignment == TEXT_CONTINUE) {
    x = paint.text_x;
    y = paint.text_y;
  } else if (alignment == TEXT_CENTRE) {
    x = 0.5f - w / 2.0f;
  }
  t->style.colour = kit::colour_of(colour);
  t->style.justify = 'L';
  t->style.rotation = paint.rotation;
  t->style.exclusive_or = false;
  kit::Draw_Item item;
  item.shape = kit::ShapeText;
  item.points = {fraction(x, y)};
  item.text = text;
  give_font(item, d);
  if (background == OPAQUE_TEXT) item.text_background = kit::colour_of(background_colour);
  kit::add_item(*t, std::move(item));
  // Notes the end of this text for a following TEXT_CONTINUE: a start at 0.1 and a width of 0.25
  // leave 0.35.
  paint.text_x = x + w;
  paint.text_y = y;
}

// Adds nothing to the display list and does not move the continue position, so a text can be
// measured before it is placed.
float get_text_extent(const Paint& paint, const std::string& text) {
  int width = 1, height = 1;
  paint_target(paint, width, height);
  return text_width(paint, text, width);
}

// ---- recorded and direct drawing of windows

void start_autopaint(int window, Paint& paint) {
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  if (!iw || !w) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  iw->recorded = true;
  // Starting empties the window's list, whereas restart_autopaint keeps it and adds to what is
  // there.
  w->target.items.clear();
  w->target.dirty = true;
  begin_window_paint(window, paint);
}

void restart_autopaint(int window, Paint& paint) {
  Item_Window* iw = live_window(window);
  if (!iw) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  iw->recorded = true;
  begin_window_paint(window, paint);
}

// Marks the window for redrawing and refreshes the canvases; the record itself is not changed.
void end_autopaint(Paint& paint) {
  if (kit::Window_Record* w = core_record(paint.handle)) w->target.dirty = true;
  kit::refresh_canvases();
}

// Neither clears the list nor marks the window as recorded; new items join those already there.
void start_direct_draw(int window, Paint& paint) {
  if (!live_window(window)) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  begin_window_paint(window, paint);
}

void end_direct_draw(Paint& paint) { end_autopaint(paint); }

// ---- pixels and portions

Rect get_rect(int window) {
  kit::Window_Record* w = core_record(window);
  if (!w) {
    kit::set_error(gk::ErrNoSuchWindow);
    return Rect{};
  }
  QSize size = kit::canvas_size(*w);
  QPoint origin = w->canvas->mapToGlobal(QPoint(0, 0));
  // Screen coordinates, with right and bottom one past the last pixel, so that right minus left is
  // the canvas width.
  return Rect{origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()};
}

// The pixel counts from the canvas's left edge, not the screen's: 50 on a canvas 200 wide gives
// 0.25. A width of zero gives 0 instead of a division by zero.
float x_pixel_to_portion(int window, int x) {
  Rect r = get_rect(window);
  int width = r.right - r.left;
  return width > 0 ? static_cast<float>(x) / static_cast<float>(width) : 0.0f;
}

// Counts from the top like the drawing calls, so the result can be passed to them without
// flipping.
float y_pixel_to_portion(int window, int y) {
  Rect r = get_rect(window);
  int height = r.bottom - r.top;
  return height > 0 ? static_cast<float>(y) / static_cast<float>(height) : 0.0f;
}

void point_to_portion(int window, const Point& pixel, float& x, float& y) {
  x = x_pixel_to_portion(window, pixel.x);
  y = y_pixel_to_portion(window, pixel.y);
}

// ---- bitmaps

int create_bitmap(int width, int height) {
  int handle = 0;
  gk::WBitmapCreate(handle, width, height);
  return handle;
}

// The record is set up even for an unknown bitmap; the error is set here and again by each later
// drawing call that finds no target.
void start_bitmap_draw(int bitmap, Paint& paint) {
  paint = Paint{};
  paint.kind = PaintBitmap;
  paint.handle = bitmap;
  if (!kit::kit().bitmaps.count(bitmap)) kit::set_error(gk::ErrNoSuchWindow);
}

void end_bitmap_draw(Paint& paint) { paint.handle = 0; }

// Renders the bitmap's display list at its own size and keeps the result under a new block number
// until free_global. Returns 0 for an unknown bitmap.
int bitmap_to_dib(int bitmap) {
  auto it = kit::kit().bitmaps.find(bitmap);
  if (it == kit::kit().bitmaps.end()) {
    kit::set_error(gk::ErrNoSuchWindow);
    return 0;
  }
  Items_State& s = items();
  int block = s.next_block++;
  s.blocks[block] = kit::render_target(it->second.target, it->second.width, it->second.height);
  return block;
}

// Returns 1 when the file was written and 0 otherwise. The block stays stored, so it can be saved
// again.
int save_dib(int dib, const std::string& file) {
  auto it = items().blocks.find(dib);
  if (it == items().blocks.end()) {
    kit::set_error(gk::ErrNoSuchItem);
    return 0;
  }
  return kit::write_image_bmp(it->second, std::string(tlvr::text::trimmed(file))) ? 1 : 0;
}

void free_global(int block) { items().blocks.erase(block); }

// ---- printing

bool start_print(Paint& paint) {
  gk::WHardcopyOptions();
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return false;
  gk::IGrHardCopySelect(1, gk::HardCopyPrinter);
  gk::IGrHardCopy("");
  // Confirming the dialog does not prove that the job opened, so this is checked before the record
  // is touched. When false is returned, the paint record is unchanged.
  if (!kit::kit().hardcopy_active) return false;
  paint = Paint{};
  paint.kind = PaintPrinter;
  return true;
}

void end_print(Paint& paint) {
  // The job is closed only through a printer record and while one is active; other records just
  // lose their handle.
  if (paint.kind == PaintPrinter && kit::kit().hardcopy_active) gk::IGrHardCopy("S");
  paint.handle = 0;
}

}  // namespace tlvr::realwin

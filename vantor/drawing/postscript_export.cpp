// The PostScript export. The file is built in memory line by line and
// written in one go through write_output_file, so that a failed write leaves
// no partial file and keeps an earlier file of that name.
#include "postscript_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "vector_exports.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "command_dispatcher.h"
#include "system_applications.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// The fields' limits: what F8.2, F5.2 and F4.1 hold.
float coordinate(float v) { return std::isfinite(v) ? std::clamp(v, -9999.99f, 99999.99f) : 0.0f; }

// The file being made.
class Ps_File {
 public:
  // Holds the whole program text as it grows. The drawing functions write to it in painting order,
  // so a later call paints over an earlier one, and postscript_plot moves it out at the end.
  std::string text;
  void line(const std::string& l) {
    text += l;
    text += '\n';
  }
  // x and y each as a blank and F8.2, then the operator.
  void pair(float x, float y, const char* op) { line(fio::fmt("(2(1X,F8.2),A)", coordinate(x), coordinate(y), op)); }
  // move starts a new subpath and sets the current point that show, to and relative start from, so
  // one of these calls needs a move somewhere before it.
  void move(float x, float y) { pair(x, y, " moveto"); }
  void to(float x, float y) { pair(x, y, " lineto"); }
  // With fill set, the path is painted at once. PostScript closes an open subpath by itself when
  // filling, and fill also clears the path, so no stroke has to follow.
  void relative(float dx, float dy, bool fill = false) { pair(dx, dy, fill ? " rlineto fill" : " rlineto"); }
  void colour(int c) { line(conversion_jzxcouleur_pscouleur(c) + " setrgbcolor"); }
  // def_font_ps: the name, the size times the scale in F5.2.
  void font(const std::string& name, float size, float scale) {
    // F5.2 holds at most 99.99, so the scaled size is clamped before formatting. Size 10 at scale
    // 1.25 gives 12.50.
    line("/" + trimmed(name) + " findfont " + fio::fmt("(F5.2)", std::clamp(size * scale, 0.0f, 99.99f)) +
         " scalefont setfont");
  }
  // The font line of a kit font: its typeface with the style suffixes, cut
  // by verif_ps_font and mapped to the standard families, at 0.75 of its size.
  void kit_font(int handle) {
    // When the handle gives no font data, d is reset to a default Font_Data, so that nothing left
    // over from the failed call reaches the name or the size.
    rw::Font_Data d;
    if (!rw::get_font_data(handle, d)) d = rw::Font_Data{};
    std::string name = d.name;
    if (d.italic) name += "-Italic";
    if (d.bold) name += "-Bold";
    if (d.underline) name += "-Underline";
    if (d.strikeout) name += "-Strikeout";
    verif_ps_font(name);
    font(standard_ps_font(name), static_cast<float>(d.size), 0.75f);
  }
  // ecrire_ps: a text at the current point, plain or centred on it.
  void show(const std::string& t, bool centred = false, bool program_text = false) {
    const std::string s = ps_string(t, program_text);
    if (!centred) {
      line("( " + s + ")  show");
      return;
    }
    // PostScript measures the text itself here. The string is duplicated, stringwidth leaves its
    // width and height, and pop drops the height. Half the width is then negated and used as a
    // relative move to the left before show. The blank after the opening parenthesis belongs to
    // the string and counts in the width.
    line("( " + s + ")  ");
    for (const char* l : {"dup stringwidth pop", "2 div", "0 exch sub", "0 rmoveto", "show"}) line(l);
  }
  // The clamp keeps the width within F4.1. A width of 0 is valid PostScript and gives the thinnest
  // line the device can draw.
  void width(float w) { line(fio::fmt("(F4.1)", std::clamp(w, 0.0f, 99.9f)) + " setlinewidth"); }
};

// ReEncodeSmall copies a font's dictionary without its FID, gives the copy its own Encoding array
// so that the base font stays unchanged, puts the code and name pairs of symbolvec into it and
// defines the result under a new name. The octal codes 301 to 304 must agree with the escapes
// ps_string writes, and the Times-Roman-Symbol names with those used in trace_cadre_ps and
// ecrire_texte_ps.
const char* const PROLOGUE[] = {
    " /reencsmalldict 12 dict def",
    " /ReEncodeSmall",
    "  { reencsmalldict begin",
    "    /newcodesandnames exch def",
    "    /newfontname exch def",
    "    /basefontname exch def",
    "    /basefontdict basefontname findfont def",
    "    /newfont basefontdict maxlength dict def",
    "    basefontdict",
    "     { exch dup /FID ne",
    "        {dup /Encoding eq",
    "         { exch dup length array copy",
    "            newfont 3 1 roll put}",
    "         {exch newfont 3 1 roll put}",
    "         ifelse",
    "        }",
    "        {pop pop}",
    "        ifelse",
    "     } forall",
    "    newfont /Fontname newfontname put",
    "    newcodesandnames aload pop",
    "    newcodesandnames length 2 idiv",
    "     { newfont /Encoding get 3 1 roll put}",
    "     repeat",
    "    newfontname newfont definefont pop",
    "    end",
    "  } def",
    " /symbolvec [",
    "  8#301 /Aring",
    "  8#302 /eacute",
    "  8#303 /egrave",
    "  8#304 /agrave",
    " ] def",
    " /Times-Roman /Times-Roman-Symbol symbolvec",
    "  ReEncodeSmall",
    " /Times-Bold /Times-Roman-Symbol-Bold symbolvec",
    "  ReEncodeSmall",
    " /Times-Italic /Times-Roman-Symbol-Italic symbolvec",
    "  ReEncodeSmall",
    " /Times-BoldItalic /Times-Roman-Symbol-BoldItalic symbolvec",
    "  ReEncodeSmall",
};

// I2.2 pads with a zero, so 7 becomes 07 in the date and the time.
std::string two(int v) { return fio::fmt("(I2.2)", v); }

void debut_fichier_ps(Ps_File& f, const std::string& box) {
  std::string field = box;
  // The bounding box is brought to a fixed field of 32 characters: a shorter text is filled with
  // blanks and a longer one would be cut.
  field.resize(32, ' ');
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  f.line("%!PS-Adobe-1.0");
  f.line("%%Title: Plot file from Vantor");
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
  f.line("%%CreationDate: " + two(t.tm_mday) + "-" + two(t.tm_mon + 1) + "-" + fio::fmt("(I4.4)", t.tm_year + 1900) +
         "  at " + two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec));
  f.line("%%Pages: (atend)");
  f.line("%%DocumentFonts: (atend)");
  f.line("%%BoundingBox: " + field);
  f.line("%%EndComments");
  f.line("%%EndProlog");
  f.line("%%Pageresources: (atend)");
}

// The page point of a data point.
float page_x(float x) { return vp.X1PS + (x - vp.first_X) * vp.coef_gr_X_PS; }
// Both mappings need the frame corner and the scales that postscript_plot stores in vp before it
// draws. PostScript's y grows upwards, so unlike a screen mapping this one has no change of sign.
float page_y(float y) { return vp.Y1PS + (y - vp.first_y) * vp.coef_gr_Y_PS; }

// Point i of pattern n on the page: false when its x is outside the frame
// (or not a number); its y is clamped into the frame.
bool visible(int i, int n, float& x, float& y) {
  x = page_x(vp.X(i, n));
  // The test is written as a negated range because comparisons with NaN are false. Asking whether
  // x is below X1PS or above X2PS would let a NaN through.
  if (!(x >= vp.X1PS && x <= vp.X2PS)) return false;
  y = page_y(vp.Y(i, n));
  // This must come before the clamp, which would hand a NaN back unchanged. An infinite y passes
  // and ends on the frame's upper or lower edge.
  if (std::isnan(y)) return false;
  y = std::clamp(y, vp.Y1PS, vp.Y2PS);
  return true;
}

// The area under a curve, closed through the frame's bottom corners.
void gestion_parties_cachees_ps(Ps_File& f, int n) {
  bool started = false;
  float sx = 0.0f, sy = 0.0f;
  for (int i = 1; i <= points_of(n); ++i) {
    float x = 0.0f, y = 0.0f;
    if (exports::hidden(i, n, true) || !visible(i, n, x, y)) continue;
    if (!started) {
      // Style 5 fills the area in the pattern's own colour. Other styles use the plot background,
      // so the fill acts as a mask over the curves drawn earlier.
      f.colour(vp.current_style == 5 ? vp.current_color : vp.back_plot_color);
      // The first visible point is kept because the outline returns to it after passing the bottom
      // corners.
      sx = x, sy = y;
      f.move(x, y);
      started = true;
    } else {
      f.to(x, y);
    }
  }
  // With no visible point there is no current point, and the lineto operators below would fail in
  // the PostScript interpreter.
  if (!started) return;
  // The outline goes to the frame's own corners, right then left, and not to the feet of the last
  // and first points. A curve that stops short of an edge therefore gets a slanted side.
  f.to(vp.X2PS, vp.Y1PS);
  f.to(vp.X1PS, vp.Y1PS);
  f.pair(sx, sy, " lineto fill");
  f.line("stroke");
}

void trace_symbole_ps(Ps_File& f, int type, float s, int style) {
  // The centre comes from vp.pixel_X and vp.pixel_Y and not from an argument, so the caller sets
  // them first, as plot_ps does for each marker.
  const float x = vp.pixel_X, y = vp.pixel_Y;
  auto segment = [&](float x1, float y1, float x2, float y2) {
    f.move(x1, y1);
    f.to(x2, y2);
    f.line("stroke");
  };
  // The outline starts at the lower left corner and goes up, right, down and back. The side is 2s,
  // so s = 3 gives a square of 6 points around the centre.
  auto square = [&](bool fill) {
    f.move(x - s, y - s);
    f.relative(0.0f, 2.0f * s);
    f.relative(2.0f * s, 0.0f);
    f.relative(0.0f, -2.0f * s);
    f.relative(-2.0f * s, 0.0f, fill);
    if (!fill) f.line("stroke");
  };
  switch (type) {
    // Type 1 is an upright cross and type 2 a diagonal one. Type 3 draws both by falling through
    // into the next case.
    case 1:
    case 3:
      segment(x - s, y, x + s, y);
      segment(x, y - s, x, y + s);
      if (type == 1) break;
      [[fallthrough]];
    case 2:
      segment(x - s, y - s, x + s, y + s);
      segment(x - s, y + s, x + s, y - s);
      break;
    case 4:
    case 5:
      // arc adds a line from the current point if there is one. The symbols end in stroke or fill,
      // which clear the path, so a circle that follows another marker starts without such a line.
      f.line(fio::fmt("(3(1X,F8.2),A)", coordinate(x), coordinate(y), coordinate(s),
                      type == 4 ? " 0.00 360.00  arc stroke" : " 0.00 360.00  arc fill"));
      return;
    case 6: square(false); break;
    case 7: square(true); break;
    // A vertical bar that reaches twice the marker size each way: s = 3 draws from y - 6 to y + 6.
    case 8: segment(x, y - 2.0f * s, x, y + 2.0f * s); break;
    default: return;
  }
  if (style == 1) {
    f.move(x, y);
    f.line("stroke");
  }
}

void plot_ps(Ps_File& f) {
  for (int n : exports::drawing_order()) {
    if (!vp.trace_pattern(n)) continue;
    const Pattern_Features_Type g = exports::features(n);
    // The features are copied to vp because gestion_parties_cachees_ps reads the style and colour
    // there. The values of the last pattern also remain for the error bars after the loop.
    vp.current_color = g.color;
    vp.current_type = g.marker;
    vp.current_size = g.size;
    vp.current_style = g.style;
    vp.current_pen_width = g.pen_width;
    // The mask is painted before this pattern's own markers and line, so it covers what earlier
    // patterns left below the curve and not the curve itself. The drawing order of the patterns
    // therefore decides which one is in front.
    if (!vp.hidden_part) gestion_parties_cachees_ps(f, n);
    // One unit of pen width is half a point on the page, so a pen of 3 gives 1.5. The width is set
    // after the fill, and the markers and the line below both use it.
    f.width(0.5f * static_cast<float>(vp.current_pen_width));
    f.colour(vp.current_color);
    const int points = points_of(n);
    // A size of practically zero means no markers, and then the loop over the points is skipped
    // altogether.
    if (vp.current_size > vp.eps) {
      f.line("newpath");
      for (int i = 1; i <= points; ++i) {
        float x = 0.0f, y = 0.0f;
        if (exports::hidden(i, n) || !visible(i, n, x, y)) continue;
        vp.pixel_X = x;
        vp.pixel_Y = y;
        trace_symbole_ps(f, vp.current_type, vp.current_size, vp.current_style);
      }
      f.line("stroke");
    }
    // Style 1 joins the visible points by a line, style 4 drops a vertical line from each to the
    // bottom of the frame, and style 5 fills the area under the curve.
    if (vp.current_style == 1 || vp.current_style == 4) {
      bool first = true;
      for (int i = 1; i <= points; ++i) {
        float x = 0.0f, y = 0.0f;
        // A skipped point does not break the line in style 1: the visible points on either side of
        // it are joined directly.
        if (exports::hidden(i, n) || !visible(i, n, x, y)) continue;
        if (vp.current_style == 4) {
          f.move(x, y);
          f.to(x, vp.Y1PS);
        } else if (first) {
          f.move(x, y);
        } else {
          f.to(x, y);
        }
        first = false;
      }
      f.line("stroke");
    } else if (vp.current_style == 5) {
      gestion_parties_cachees_ps(f, n);
    }
  }
  if (!vp.trace_sigma) return;
  // Error bars, in the colour of the last pattern drawn.
  for (int n : exports::error_bar_patterns()) {
    f.width(0.5f * static_cast<float>(vp.current_pen_width));
    for (int i = 1; i <= points_of(n); ++i) {
      float x = 0.0f, y = 0.0f;
      if (exports::hidden(i, n) || !visible(i, n, x, y)) continue;
      // Sigma is a length on the y axis, so it takes the scale alone, without the origin that
      // page_y adds.
      const float d = exports::sigma_of(i, n) * vp.coef_gr_Y_PS;
      f.move(x, y - d);
      f.to(x, y + d);
      // The caps at both ends are 4 points wide, whatever the scale of the plot.
      f.move(x - 2.0f, y + d);
      f.to(x + 2.0f, y + d);
      f.move(x - 2.0f, y - d);
      f.to(x + 2.0f, y - d);
    }
  }
  // The bars of all patterns form one path. One stroke is enough because colour and width are the
  // same for them.
  f.line("stroke");
}

void draw_ps_extra_minor_tics(Ps_File& f, const std::string& axis, float spacing) {
  Vantor_Params& v = vp;
  const bool x_axis = axis.substr(0, 1) == "x";
  if (!x_axis && axis.substr(0, 1) != "y") return;
  // These are page points per axis unit. They turn the axis limits, taken relative to the zoom's
  // lower limit, into the page positions that extra_minor_tics works with.
  const float kx = v.Largeur_cadre_ps / exports::x_range(), ky = v.Hauteur_cadre_ps / exports::y_range();
  exports::Extra_Tics t;
  if (x_axis)
    t = exports::extra_minor_tics(v.X1PS + (v.borne_inf_x - v.zoom_Xmin) * kx,
                                  v.X1PS + (v.borne_sup_x - v.zoom_Xmin) * kx, spacing, v.X_tics_number, v.X1PS,
                                  v.X2PS, false);
  else
    t = exports::extra_minor_tics(v.Y1PS + (v.borne_inf_y - v.zoom_Ymin) * ky,
                                  v.Y1PS + (v.borne_sup_y - v.zoom_Ymin) * ky, spacing, v.Y_tics_number, v.Y1PS,
                                  v.Y2PS, true);
  // Tics 4 points long, inwards on the sides whose lines are drawn.
  auto tic = [&](float at) {
    if (x_axis) {
      if (v.X_line_down) f.move(at, v.Y1PS), f.to(at, v.Y1PS + 4.0f);
      if (v.X_line_up) f.move(at, v.Y2PS), f.to(at, v.Y2PS - 4.0f);
    } else {
      if (v.Y_line_left) f.move(v.X1PS, at), f.to(v.X1PS + 4.0f, at);
      if (v.Y_line_right) f.move(v.X2PS, at), f.to(v.X2PS - 4.0f, at);
    }
  };
  f.line("1 setlinewidth");
  for (float at : t.below) tic(at);
  f.line("stroke");
  // The path of the upper tics is left unpainted here. trace_cadre_ps writes the stroke right
  // after the call, so another caller would have to do the same.
  for (float at : t.above) tic(at);
}

void trace_cadre_ps(Ps_File& f) {
  Vantor_Params& v = vp;
  const float w = v.Largeur_cadre_ps;
  f.colour(v.frame_color);
  f.line("2 setlinewidth");
  f.move(v.X1PS, v.Y1PS);
  f.to(v.X1PS, v.Y2PS);
  f.to(v.X1PS + w, v.Y2PS);
  f.to(v.X1PS + w, v.Y1PS);
  f.to(v.X1PS, v.Y1PS);
  f.line("closepath");
  f.line("stroke");
  f.font("Times-Roman-Symbol", 10.0f, 1.25f);
  f.line("newpath");
  // The clamp bounds the loops below: a negative count leaves the single graduation 0, and a very
  // large one stops at 1000.
  const int nx = std::clamp(v.grad_X.nb, 0, 1000), ny = std::clamp(v.grad_Y.nb, 0, 1000);
  const bool auto_x = v.auto_first_grad_X && v.auto_last_grad_X;
  const bool auto_y = v.auto_first_grad_Y && v.auto_last_grad_Y;
  // The result is a distance from the frame's left edge, not a page position, so X1PS is added
  // where it is used. The same holds for y_at and Y1PS.
  auto x_at = [&](int i) {
    return graduation_position(i, auto_x, v.borne_inf_x + static_cast<double>(i) * v.div_x, v.zoom_Xmin,
                               exports::x_range(), w, nx);
  };
  auto y_at = [&](int j) {
    return graduation_position(j, auto_y, v.borne_inf_y + static_cast<double>(j) * v.div_y, v.zoom_Ymin,
                               exports::y_range(), v.Hauteur_cadre_ps, ny);
  };
  // X graduations.
  const int decimals_x = axis_decimals(v.borne_inf_x, v.div_x, 0, nx, 4);
  // The distance between two graduations in points. The minor tics divide it, and the extra tics
  // beyond the end graduations take it as their spacing.
  const float dx = x_at(1) - x_at(0);
  for (int i = 0; i <= nx; ++i) {
    const float x = v.X1PS + x_at(i);
    f.colour(v.frame_color);
    if (!v.grille_X) {
      f.line("2 setlinewidth");
      f.move(x, v.Y1PS), f.to(x, v.Y1PS + 8.0f), f.move(x, v.Y2PS), f.to(x, v.Y2PS - 8.0f);
    } else {
      f.line("1 setlinewidth");
      f.move(x, v.Y1PS), f.to(x, v.Y2PS);
    }
    // Colour and width apply when a path is painted, not when it is built. The tics are therefore
    // stroked before the label changes the colour and the minor tics change the width.
    f.line("stroke");
    if (v.grad_X.write) {
      const std::string label = graduation_label(v.borne_inf_x + static_cast<double>(i) * v.div_x, decimals_x);
      // The label is centred by estimate, at 5 points to the left per character: one of four
      // characters starts 20 points left of its tic. The baseline lies 20 points under the frame.
      f.move(x - 10.0f * static_cast<float>(trimmed(label).size()) * 0.5f, v.Y1PS - 20.0f);
      f.colour(v.grad_X.color);
      // The font stays current in PostScript until it is replaced, so setting it at the first
      // label serves the whole X axis.
      if (i == 0) f.kit_font(v.grad_X.font);
      f.show(label);
    }
    // Minor tics are laid backwards from graduation i towards the one before it, which is why
    // graduation 0 has none. With X_tics_number = 5, four tics stand at 0.2, 0.4, 0.6 and 0.8 of
    // dx to the left of x.
    if (v.X_tics_number != 1 && i > 0) {
      f.line("1 setlinewidth");
      for (int k = 1; k < v.X_tics_number; ++k) {
        const float xk = x - (static_cast<float>(k) / static_cast<float>(v.X_tics_number)) * dx;
        f.move(xk, v.Y1PS), f.to(xk, v.Y1PS + 4.0f), f.move(xk, v.Y2PS), f.to(xk, v.Y2PS - 4.0f);
      }
      f.line("stroke");
    }
  }
  if (v.X_tics_number != 1 && v.minor_X_tics.extra && v.minor_X_tics.thickness != 0)
    draw_ps_extra_minor_tics(f, "x", dx);
  f.line("stroke");
  // Y graduations, with up to 8 decimals.
  const int decimals_y = axis_decimals(v.borne_inf_y, v.div_y, 0, ny, 8);
  const float dy = y_at(1) - y_at(0);
  rw::Font_Data yfont;
  if (!rw::get_font_data(v.grad_Y.font, yfont)) yfont = rw::Font_Data{};
  const float p = static_cast<float>(yfont.size);
  for (int j = 0; j <= ny; ++j) {
    const float y = v.Y1PS + y_at(j);
    f.colour(v.frame_color);
    if (!v.grille_Y) {
      f.line("2 setlinewidth");
      f.move(v.X1PS, y), f.to(v.X1PS + 8.0f, y), f.move(v.X2PS, y), f.to(v.X2PS - 8.0f, y);
    } else {
      f.line("1 setlinewidth");
      f.move(v.X1PS, y), f.to(v.X2PS, y);
    }
    f.line("stroke");
    const double value = v.borne_inf_y + static_cast<double>(j) * v.div_y;
    // Labels of negative values are left out unless write_neg_grad is set. Their tics are drawn in
    // either case.
    if (v.grad_Y.write && (value >= 0.0f || v.write_neg_grad)) {
      const std::string label = trimmed(graduation_label(value, decimals_y));
      // The offset grows with the text so that the label ends left of the axis. At size 12, a
      // label of three characters starts 10 + 18 = 28 points left of the frame, and a lone 0
      // starts 18 points left.
      float xl = label == "0" ? v.X1PS - 1.5f * p : v.X1PS - 10.0f - 0.5f * static_cast<float>(label.size()) * p;
      // A long label could start beyond the left edge of the page, so it is brought back to 10
      // points inside.
      if (xl < 0.0f) xl = 10.0f;
      // The text's baseline is lowered by 5 points to bring the middle of the digits near the tic.
      f.move(xl, y - 5.0f);
      f.colour(v.grad_Y.color);
      if (j == 1) f.kit_font(v.grad_Y.font);
      f.show(label);
    }
    if (v.Y_tics_number != 1 && j > 0) {
      f.line("1 setlinewidth");
      for (int k = 1; k < v.Y_tics_number; ++k) {
        const float yk = y - (static_cast<float>(k) / static_cast<float>(v.Y_tics_number)) * dy;
        f.move(v.X1PS, yk), f.to(v.X1PS + 4.0f, yk), f.move(v.X2PS, yk), f.to(v.X2PS - 4.0f, yk);
      }
      f.line("stroke");
    }
  }
  if (v.Y_tics_number != 1 && v.minor_Y_tics.extra && v.minor_Y_tics.thickness != 0)
    draw_ps_extra_minor_tics(f, "y", dy);
  f.line("stroke");
}

void trace_zero_difference_ps(Ps_File& f) {
  // The indices count from 1. The test below checks both points and the third column before
  // anything is read, and without them the line is left out.
  const int a = vp.premier_point, b = vp.dernier_point;
  if (vp.X.columns() < 3 || vp.PRF_pattern.size() < 3 || a < 1 || b < 1 || a > vp.X.rows() || b > vp.X.rows())
    return;
  f.colour(vp.PRF_pattern(3).color);
  f.line("1 setlinewidth");
  // This equals page_y(-PRF_decalage_difference), the height at which a difference of zero is
  // drawn.
  const float y = vp.Y1PS - (vp.PRF_decalage_difference + vp.first_y) * vp.coef_gr_Y_PS;
  f.move(page_x(vp.X(a, 3)), y);
  f.to(page_x(vp.X(b, 3)), y);
  f.line("stroke");
}

// The colour of a pattern's name in the legend of file names.
int file_name_colour(int n) {
  // The order of the tests matters: the colours of the profile formats come first, then those of
  // the XRF files, and the general pattern colours serve for the rest.
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  if ((n <= 4 && (k.Pradex || k.Rietan2000 || k.JANA2000_2006)) || (n <= 3 && (k.XND || k.Debvin)))
    return vp.PRF_pattern(n).color;
  if (n <= 5 && vp.file_type.XRF) return vp.XRF_pattern(n).color;
  return (vp.sup == 0 && !vp.modif_pattern_color ? vp.set_pattern(n) : vp.pattern(n)).color;
}

// The standard legend the X legend is a leading part of: 1 2theta, 2 time
// of flight, 3 sin(theta)/lambda, 0 none.
int standard_x_legend(const std::string& text) {
  const std::size_t l = trimmed(text).size();
  const std::string* legends[] = {&vp.legend_2theta, &vp.legend_tof, &vp.legend_stl};
  for (int k = 0; k < 3; ++k) {
    const std::string& s = *legends[k];
    // A match on the leading part is enough, and the first legend that fits wins. An empty text
    // would match the first one, so ecrire_texte_ps asks only when the trimmed legend is not
    // empty.
    if (s.size() >= l && s.compare(0, l, text, 0, l) == 0) return k + 1;
  }
  return 0;
}

void ecrire_texte_ps(Ps_File& f) {
  Vantor_Params& v = vp;
  const std::string x_text = trimmed(v.legend_X.text);
  if (!x_text.empty()) {
    f.colour(v.legend_X.color);
    f.move(v.X1PS + v.legend_X.position_X * v.Largeur_cadre_ps, v.Y1PS - 40.0f);
    // The standard legends in the re-encoded Times and the Symbol font.
    const char* const bold_italic = "Times-Roman-Symbol-BoldItalic";
    // show leaves the current point at the end of its text, so successive parts run on in one line
    // while the font changes. The texts are marked as program text to keep their octal escapes.
    auto part = [&](const char* font, const std::string& text) {
      f.font(font, 10.0f, 1.5f);
      f.show(text, false, true);
    };
    switch (standard_x_legend(v.legend_X.text)) {
      case 1:
        part(bold_italic, "2");
        // In the Symbol font's encoding q is theta, m is mu and l is lambda.
        part("Symbol", "q");
        part("Times-Roman-Symbol", " (\\353)");
        break;
      case 2:
        // The octal escapes 50 and 51 are the opening and closing parentheses. Written this way
        // they cannot end the PostScript string.
        part(bold_italic, "t.o.f. \\50");
        part("Symbol", "m");
        part(bold_italic, "sec.\\51");
        break;
      case 3:
        part(bold_italic, "sin");
        part("Symbol", "q");
        part(bold_italic, " / ");
        part("Symbol", "l");
        // The byte C5 is Å in Latin-1. ps_string turns it into code 301, which shows as Å because
        // this font was re-encoded in the prologue.
        part(bold_italic, " (\xC5-1)");
        break;
      default:
        f.kit_font(v.legend_X.font);
        f.show(v.legend_X.text);
        break;
    }
  }
  const std::string y_text = trimmed(v.legend_Y.text);
  if (!y_text.empty()) {
    f.colour(v.legend_Y.color);
    f.kit_font(v.legend_Y.font);
    // The legend stands further out when the Y graduations are written, to leave room for their
    // labels.
    f.move(v.grad_X.write ? v.X1PS - 75.0f : v.X1PS - 25.0f,
           v.Y1PS + 0.9f * v.Hauteur_cadre_ps - 10.0f * static_cast<float>(y_text.size()) * 0.5f);
    // The move comes before the rotation because PostScript keeps the current point in place when
    // the axes turn. The rotation back must follow the text, or later coordinates would be read in
    // the turned axes.
    f.line("90 rotate");
    f.show(v.legend_Y.text);
    f.line("-90 rotate");
  }
  if (!trimmed(v.legend_main.text).empty()) {
    f.colour(v.legend_main.color);
    f.kit_font(v.legend_main.font);
    f.move(v.X1PS + 0.5f * v.Largeur_cadre_ps, v.Y2PS + 0.075f * v.Hauteur_cadre_ps);
    f.show(v.legend_main.text, true);
  }
  if (v.legend_filename.write) {
    f.kit_font(v.legend_filename.font);
    if (v.file_type.RIETVELD) {
      f.colour(0);
      f.move(v.X2PS - 110.0f, v.Y2PS - 25.0f);
      f.show(trimmed(v.PRF_reduit) + ":");
    } else if (v.file_type.XRF) {
      f.colour(0);
      f.move(v.X2PS - 150.0f, v.Y2PS - 25.0f);
      f.show(trimmed(v.fichier_reduit) + ":");
    }
    float offset = 0.0f;
    for (int n : exports::drawing_order()) {
      if (!v.trace_pattern(n)) continue;
      v.current_color = file_name_colour(n);
      f.colour(v.current_color);
      // The offset grows before it is used, so the first name stands 40 points below the top of
      // the frame and the following ones 10 points apart.
      offset += 10.0f;
      f.move(v.X2PS - 100.0f, v.Y2PS - 30.0f - offset);
      // A pattern without a data file entry gets an empty name but keeps its row in the list.
      f.show(n <= v.data_file.size() ? v.data_file(n).name : std::string());
    }
  }
  if (v.indices_hkl.write || v.write_position) {
    f.colour(v.indices_hkl.color);
    f.kit_font(v.indices_hkl.font);
    // The test is handed to reflection_labels in data units and answers for the page frame, so the
    // choice of labels fits this plot and not the screen.
    const auto inside = [](float x) {
      const float px = page_x(x);
      return px >= vp.X1PS && px <= vp.X2PS;
    };
    for (const exports::Reflection_Label& l : exports::reflection_labels(inside)) {
      f.move(page_x(l.x), page_y(l.y));
      f.line("90 rotate");
      f.show(l.text);
      f.line("-90 rotate");
    }
  }
}

}  // namespace

// Gives the PostScript of a single marker without header or page, centred on the point currently
// in vp.pixel_X and vp.pixel_Y.
std::string postscript_marker(int type, float size, int style) {
  Ps_File f;
  trace_symbole_ps(f, type, size, style);
  return f.text;
}

std::string conversion_jzxcouleur_pscouleur(int colour) {
  // Red is the lowest byte, then green, then blue. Values above 24 bits are first brought back
  // into range: 16777471 becomes 255, which is pure red and gives 1.00 0.00 0.00. A negative
  // colour ends as black through the clamp on its components.
  long col = colour;
  while (col > 16777215) col -= 16777216;
  long b = col / 65536;
  if (b > 0) col -= 65536 * b;
  long g = col / 256;
  if (g > 0) col -= 256 * g;
  const long r = col;
  // This is 1/255, so a component of 128 is written as 0.50.
  constexpr float k = 0.003921569f;
  auto component = [&](long c) { return static_cast<float>(std::clamp(c, 0L, 255L)) * k; };
  return fio::fmt("(3F5.2)", component(r), component(g), component(b)) + " ";
}

void verif_ps_font(std::string& name) {
  // A blank or a slash would end a PostScript name and break the findfont line, so the name stops
  // before the first of these. A comma cuts it too: Arial,Bold becomes Arial.
  const std::size_t end = name.find_first_of(" ,/");
  if (end != std::string::npos) name = name.substr(0, end);
  // Arial matches none of the families listed in standard_ps_font, so such a text is finally set
  // in Helvetica.
  if (l_case(name.substr(0, 7)) == "calibri") name = "Arial";
}

std::string standard_ps_font(const std::string& name) {
  // The part before the first dash selects the family, and the rest gives the faces. Underline and
  // strikeout have no counterpart among the standard fonts and are ignored.
  const std::size_t dash = name.find('-');
  const std::string family = l_case(name.substr(0, dash));
  const std::string faces = dash == std::string::npos ? std::string() : name.substr(dash);
  const bool bold = faces.find("-Bold") != std::string::npos;
  const bool italic = faces.find("-Italic") != std::string::npos || faces.find("-Oblique") != std::string::npos;
  auto has = [&](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (family.find(w) != std::string::npos) return true;
    return false;
  };
  // The families are tried in this order and the first match wins. A name with both sans and mono
  // gives Courier, one with sans and serif passes the Times test and ends as Helvetica. Times has
  // Italic faces where the other two have Oblique ones.
  if (has({"symbol"})) return "Symbol";
  if (has({"courier", "mono", "consol", "fixed", "typewriter", "terminal", "console"}))
    return bold ? (italic ? "Courier-BoldOblique" : "Courier-Bold") : (italic ? "Courier-Oblique" : "Courier");
  if (has({"times", "roman", "georgia", "garamond", "cambria", "palatino", "book", "century", "schoolbook",
           "constantia", "baskerville"}) ||
      (has({"serif"}) && !has({"sans"})))
    return bold ? (italic ? "Times-BoldItalic" : "Times-Bold") : (italic ? "Times-Italic" : "Times-Roman");
  return bold ? (italic ? "Helvetica-BoldOblique" : "Helvetica-Bold") : (italic ? "Helvetica-Oblique" : "Helvetica");
}

std::string ps_string(const std::string& text, bool program_text) {
  const std::string t = trimmed(text);
  std::string s;
  s.reserve(t.size() + 16);
  for (const char c : t) {
    // The cast is needed where char is signed: 0xE9 would otherwise be negative and match no case.
    switch (static_cast<unsigned char>(c)) {
      case 0xC5: s += "\\301"; break;  // Å
      case 0xE9: s += "\\302"; break;  // é
      case 0xE8: s += "\\303"; break;  // è
      case 0xE0: s += "\\304"; break;  // à
      case 0xB0: s += "\\353"; break;  // °, shown as the ordinal º
      case ' ': s += "\\040"; break;
      case '(': s += "\\050"; break;
      case ')': s += "\\051"; break;
      // Program text carries its own octal escapes, so its backslashes pass unchanged. In a user's
      // text the backslash is doubled to print as itself, or the digits after it could be read as
      // a character code.
      case '\\': s += program_text ? "\\" : "\\\\"; break;
      default: s += c; break;
    }
  }
  return s;
}

// Besides returning the text, this stores the page frame and scales in vp. They must be set before
// plot_ps, trace_cadre_ps and ecrire_texte_ps, which place everything by them.
std::string postscript_plot() {
  Vantor_Params& v = vp;
  Ps_File f;
  f.text.reserve(4096);
  debut_fichier_ps(f, "0  0  612  792");
  const bool landscape = v.orientation_paysage;
  // The page is 612 by 792 points. Landscape uses it whole with the sides exchanged, while
  // portrait puts the plot in the upper half, from y = 396 to 792.
  const float W = landscape ? 792.0f : 612.0f, H = landscape ? 612.0f : 396.0f;
  const float x0 = 0.0f, y0 = landscape ? 0.0f : 396.0f, x1 = landscape ? 792.0f : 612.0f,
              y1 = landscape ? 612.0f : 792.0f;
  if (landscape) {
    f.line("%%landscape orientation");
    // The rotation alone would turn the drawing off the sheet, and the translation brings it back.
    // A point (x, y) lands at (612 - y, x), so (0, 0) falls on the lower right corner of the
    // upright page.
    f.line("90 rotate");
    f.line("0.00 -612.00 translate");
  } else {
    f.line("%%portrait orientation");
  }
  for (const char* l : PROLOGUE) f.line(l);
  // The page background.
  f.colour(v.back_screen_color);
  f.move(x0, y0);
  f.relative(0.0f, y1);
  f.relative(x1, 0.0f);
  f.relative(0.0f, -y1);
  f.relative(-x1, 0.0f, true);
  // The frame on the page.
  const float g = v.grad_Y.write ? 1.0f : 0.0f;
  const float wp = static_cast<float>(static_cast<int>(0.7f * W + 0.5f));
  // The factor 1.4285714 is 1/0.7 and undoes the 0.7 in wp, so cadre.largeur acts as a share of
  // the page width. Margins of 25 points, and 50 more for Y labels, are added. In landscape with a
  // share of 0.75 and labels, S is about 668.6 and mx is 62, which puts the frame between x = 137
  // and 730.
  const float S = v.cadre.largeur * wp * 1.4285714f + 50.0f * g + 25.0f;
  const float mx = static_cast<float>(static_cast<int>((W - S) * 0.5f + 0.5f));
  v.X1PS = x0 + mx + 50.0f * g + 25.0f;
  v.X2PS = x1 - mx;
  v.Largeur_cadre_ps = v.X2PS - v.X1PS;
  // The height is 0.7 of the drawing area, rounded to whole points, whatever cadre.hauteur is. In
  // landscape that gives 428 with margins of 92, so the frame runs from y = 92 to 520.
  const float hp = static_cast<float>(static_cast<int>(0.7f * H + 0.5f));
  v.Hauteur_cadre_ps = hp;
  const float mv = static_cast<float>(static_cast<int>((H - hp) * 0.5f + 0.5f));
  v.Y1PS = y0 + mv;
  v.Y2PS = y1 - mv;
  // Dividing by the frame's share and multiplying by its size in points carries the existing
  // scales over to the page. Both shares must be nonzero.
  v.coef_gr_X_PS = (v.coef_gr_X / v.cadre.largeur) * v.Largeur_cadre_ps;
  v.coef_gr_Y_PS = (v.coef_gr_Y / v.cadre.hauteur) * v.Hauteur_cadre_ps;
  // The plot area, then the drawing in its order.
  f.colour(v.back_plot_color);
  f.move(v.X1PS, v.Y1PS);
  const float h = v.Y2PS - v.Y1PS;
  f.relative(0.0f, h);
  f.relative(v.Largeur_cadre_ps, 0.0f);
  f.relative(0.0f, -h);
  f.relative(-v.Largeur_cadre_ps, 0.0f, true);
  // The curves come first, so the frame, tics and texts are painted over them and stay readable.
  plot_ps(f);
  trace_cadre_ps(f);
  if (v.plot_zero_difference) trace_zero_difference_ps(f);
  if (v.PX_Xtal && !v.sintheta_plot && v.plot_equiF2_line) {
    // Colour 255 is red. The line joins the lower left and upper right corners of the frame.
    f.colour(255);
    f.line("1 setlinewidth");
    f.move(v.X1PS, v.Y1PS);
    f.to(v.X2PS, v.Y2PS);
    f.line("stroke");
  }
  ecrire_texte_ps(f);
  f.line("showpage");
  f.line("%%EOF");
  // The text is a member and not a local variable, so without std::move the return would copy it.
  return std::move(f.text);
}

bool create_postscript_file(const std::string& mode) {
  // In CMD mode the name is derived from the current file and nothing is asked, shown or launched.
  // Other modes go through the file chooser.
  const bool cmd = mode.substr(0, 3) == "CMD";
  std::string file, bare;
  if (cmd) {
    const std::string current = trimmed(vp.current_file_name);
    file = current.find('.') == std::string::npos ? "vantor_eps.EPS" : stem_before_last_dot(current) + ".EPS";
    bare = file;
  } else {
    std::string chosen = vp.scroll_name(SCROLL_PS);
    // Cancelling the chooser counts as success, as does an empty name below: false is kept for a
    // failed write.
    if (!rw::get_save_file_name(chosen, kit_text("Select a file name to save as PostScript file:"),
                                vp.data_directory, kit_text("PostScript file|*.PS;*.EPS|")))
      return true;
    chosen = trimmed(chosen);
    vp.scroll_name(SCROLL_PS) = chosen;
    vp.current_file_name = chosen;
    if (chosen.empty()) return true;
    if (chosen.find('.') == std::string::npos) vp.current_file_name += ".EPS";
    // The file written is the last selected one, which the viewers open.
    vp.scroll_name(SCROLL_SELECTED) = vp.current_file_name;
    std::string directory;
    get_name_directory(vp.current_file_name, bare, directory);
    vp.data_directory = directory;
    // Opened by its full path: the chooser does not change the working folder.
    file = vp.current_file_name;
  }
  // The plot is complete in memory before the file is touched. On failure the function returns
  // before the message, the log entry and the viewer, so none of them reports a file that was not
  // written.
  if (!write_output_file(file, postscript_plot())) return false;
  if (!cmd) {
    vp.info_text = "PostScript " + bare + " file has been created";
    vp.info_box = message_box(vp.info_text, "Vantor message:");
    if (vp.log_file) {
      write_log_file(" ");
      vp.log_texte = " > Save current plot as a PostScript file: " + bare;
      write_log_file(vp.log_texte);
    }
    launch_appli("PS");
  }
  return true;
}

}  // namespace vantor

// The HP-GL export. The file is built in memory and written in one go
// through write_output_file; every coordinate is bounded into its F6.0
// field, so that lines far outside the plot still give a valid file.
#include "hpgl_export.h"

#include <algorithm>
#include <cmath>

#include "command_dispatcher.h"
#include "vector_exports.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "system_applications.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// What F6.0 and F6.2 hold.
float field(float v) { return std::isfinite(v) ? std::clamp(v, -9999.0f, 99999.0f) : 0.0f; }
// Six characters with two decimals leave room for -99.99 to 999.99. An infinite or NaN value
// becomes 0, because clamp alone would let NaN through into the file.
float radius(float v) { return std::isfinite(v) ? std::clamp(v, -99.99f, 999.99f) : 0.0f; }

// Collects the plotter commands in order, one per line. The pen position and the text direction
// live in the plotter, not here, so each command acts on the state left by those before it.
class Hp_File {
 public:
  std::string text;
  void line(const std::string& l) {
    text += l;
    text += '\n';
  }
  // Both numbers are bounded by field() to fit their six columns: a move to 6000, 1200 is written
  // " PU 6000., 1200.".
  void pair(const char* op, float x, float y) { line(fio::fmt("(A,F6.0,A,F6.0)", op, field(x), ",", field(y))); }
  // positionnement_hp and ligne_hp.
  void move(float x, float y) { pair(" PU", x, y); }
  // Draws from wherever the pen was left, so a line that is not joined to the last one needs a
  // move() first.
  void draw(float x, float y) { pair(" PD", x, y); }
  // ecrire_hp: the label and its terminator.
  void label(const std::string& t) { line(" LB " + trimmed(t) + '\x03' + ";"); }
  // The two numbers are the run and rise of the text line. A direction holds for all later labels
  // until the other one is sent.
  void horizontal() { line(" DI1.0000, 0.0000; "); }
  void vertical() { line(" DI0.0000, 1.0000; "); }
};

// Data to plotter units: first_X falls on X1HP, the left side of the frame. Valid only after
// hpgl_plot() has set the HP fields.
float plot_x(float x) { return (x - vp.first_X) * vp.coef_gr_X_HP + vp.X1HP; }
float plot_y(float y) { return (y - vp.first_y) * vp.coef_gr_Y_HP + vp.Y1HP; }

// Point i of pattern n in plotter units: false outside the frame's X range;
// y clamped into the frame.
bool visible(int i, int n, float& x, float& y) {
  x = plot_x(vp.X(i, n));
  // Written as a negated test so that a NaN position is refused too.
  if (!(x >= vp.X1HP && x <= vp.X2HP)) return false;
  y = plot_y(vp.Y(i, n));
  if (std::isnan(y)) return false;
  y = std::clamp(y, vp.Y1HP, vp.Y2HP);
  return true;
}

// Minor tics for the parts of an axis that the graduation intervals leave uncovered. `d` is the
// distance between two graduations in plotter units, and an axis name starting with neither "x"
// nor "y" draws nothing.
void draw_hp_extra_minor_tics(Hp_File& f, const std::string& axis, float d) {
  Vantor_Params& v = vp;
  const bool x_axis = axis.substr(0, 1) == "x";
  if (!x_axis && axis.substr(0, 1) != "y") return;
  exports::Extra_Tics t;
  if (x_axis)
    t = exports::extra_minor_tics((v.borne_inf_x - v.zoom_Xmin) / exports::x_range() * v.Largeur_cadre_HP + v.X1HP,
                                  (v.borne_sup_x - v.zoom_Xmin) / exports::x_range() * v.Largeur_cadre_HP + v.X1HP, d,
                                  v.X_tics_number, v.X1HP, v.X2HP, false);
  else
    t = exports::extra_minor_tics((v.borne_inf_y - v.zoom_Ymin) / exports::y_range() * v.Hauteur_cadre_HP + v.Y1HP,
                                  (v.borne_sup_y - v.zoom_Ymin) / exports::y_range() * v.Hauteur_cadre_HP + v.Y1HP, d,
                                  v.Y_tics_number, v.Y1HP, v.Y2HP, true);
  // Tics 40 units long, inwards on the sides whose lines are drawn.
  t.below.insert(t.below.end(), t.above.begin(), t.above.end());
  // The tics below the first graduation and above the last are drawn alike, hence the single
  // merged list.
  for (float at : t.below) {
    if (x_axis) {
      if (v.X_line_down) f.move(at, v.Y1HP), f.draw(at, v.Y1HP + 40.0f);
      if (v.X_line_up) f.move(at, v.Y2HP), f.draw(at, v.Y2HP - 40.0f);
    } else {
      if (v.Y_line_left) f.move(v.X1HP, at), f.draw(v.X1HP + 40.0f, at);
      if (v.Y_line_right) f.move(v.X2HP, at), f.draw(v.X2HP - 40.0f, at);
    }
  }
}

// Draws the frame, then the X and Y graduations with their tics, grid lines and labels. It leaves
// the text direction horizontal and the character size set for the labels that follow.
void trace_cadre_hp(Hp_File& f) {
  Vantor_Params& v = vp;
  f.move(v.X1HP, v.Y1HP);
  f.draw(v.X1HP, v.Y2HP);
  f.draw(v.X2HP, v.Y2HP);
  f.draw(v.X2HP, v.Y1HP);
  f.draw(v.X1HP, v.Y1HP);
  f.horizontal();
  f.line(" SI 0.285, 0.375");
  // The bounds keep a bad count from giving an endless file. A count of 0 still draws one
  // graduation, as the loops include both ends.
  const int nx = std::clamp(v.grad_X.nb, 0, 1000), ny = std::clamp(v.grad_Y.nb, 0, 1000);
  const bool auto_x = v.auto_first_grad_X && v.auto_last_grad_X;
  const bool auto_y = v.auto_first_grad_Y && v.auto_last_grad_Y;
  // Each value is worked out from its index in double precision rather than by adding the step
  // again and again, so that rounding does not build up along the axis.
  auto x_value = [&](int i) { return v.borne_inf_x + static_cast<double>(i) * v.div_x; };
  auto y_value = [&](int i) { return v.borne_inf_y + static_cast<double>(i) * v.div_y; };
  // Gives a distance from the left side of the frame, not a plotter coordinate; X1HP is added
  // where it is used.
  auto x_at = [&](int i) {
    return graduation_position(i, auto_x, x_value(i), v.zoom_Xmin, exports::x_range(), v.Largeur_cadre_HP, nx);
  };
  auto y_at = [&](int i) {
    return graduation_position(i, auto_y, y_value(i), v.zoom_Ymin, exports::y_range(), v.Hauteur_cadre_HP, ny);
  };
  // X graduations: the decimals from graduation 1 on.
  const int decimals_x = axis_decimals(v.borne_inf_x, v.div_x, 1, nx, 4);
  const float dx = x_at(1) - x_at(0);
  for (int i = 0; i <= nx; ++i) {
    const float x = v.X1HP + x_at(i);
    if (!v.grille_X) {
      f.move(x, v.Y1HP), f.draw(x, v.Y1HP + 80.0f), f.move(x, v.Y2HP), f.draw(x, v.Y2HP - 80.0f);
    } else {
      f.move(x, v.Y1HP), f.draw(x, v.Y2HP);
    }
    if (v.grad_X.write) {
      const std::string label = trimmed(graduation_label(x_value(i), decimals_x));
      // There is no text measure here, so the label is centred roughly by starting 100 units
      // further left per character: "10.5" starts 400 units left of its graduation.
      f.move(x - 100.0f * static_cast<float>(label.size()), v.Y1HP - 500.0f);
      f.label(label);
    }
    // Minor tics are laid back from each graduation towards the one before, so graduation 0 has
    // none. With dx = 900 and X_tics_number = 5, j runs from 1 to 4 and the tics stand 180, 360,
    // 540 and 720 units to the left.
    if (v.X_tics_number != 1 && i != 0)
      for (int j = 1; j < v.X_tics_number; ++j) {
        const float xj = x - static_cast<float>(j) * dx / static_cast<float>(v.X_tics_number);
        f.move(xj, v.Y1HP), f.draw(xj, v.Y1HP + 40.0f), f.move(xj, v.Y2HP), f.draw(xj, v.Y2HP - 40.0f);
      }
  }
  if (v.X_tics_number != 1 && v.minor_X_tics.extra && v.minor_X_tics.thickness != 0)
    draw_hp_extra_minor_tics(f, "x", dx);
  // Y graduations, with up to 8 decimals.
  const int decimals_y = axis_decimals(v.borne_inf_y, v.div_y, 1, ny, 8);
  const float dy = y_at(1) - y_at(0);
  for (int i = 0; i <= ny; ++i) {
    const float y = v.Y1HP + y_at(i);
    if (!v.grille_Y) {
      f.move(v.X1HP, y), f.draw(v.X1HP + 80.0f, y), f.move(v.X2HP - 80.0f, y), f.draw(v.X2HP, y);
    } else {
      f.move(v.X1HP, y), f.draw(v.X2HP, y);
    }
    // Labels below zero are written only when write_neg_grad asks for them; their tics are drawn
    // either way.
    if (v.grad_Y.write && (y_value(i) >= 0.0f || v.write_neg_grad)) {
      const std::string label = trimmed(graduation_label(y_value(i), decimals_y));
      // Longer labels start further left, so that they all end at about the same distance from the
      // frame. The 50 units down bring the text level with its tic.
      f.move(v.X1HP - 250.0f - 100.0f * static_cast<float>(label.size()), y - 50.0f);
      f.label(label);
    }
    if (v.Y_tics_number != 1 && i != 0)
      for (int j = 1; j < v.Y_tics_number; ++j) {
        const float yj = y - static_cast<float>(j) * dy / static_cast<float>(v.Y_tics_number);
        f.move(v.X1HP, yj), f.draw(v.X1HP + 40.0f, yj), f.move(v.X2HP - 40.0f, yj), f.draw(v.X2HP, yj);
      }
  }
  if (v.Y_tics_number != 1 && v.minor_Y_tics.extra && v.minor_Y_tics.thickness != 0)
    draw_hp_extra_minor_tics(f, "y", dy);
}

// The centre is taken from vp.pixel_X and vp.pixel_Y, which the caller must set first, in plotter
// units. A size of 2 gives a half-width of 40 units; an unknown type draws nothing.
void trace_symbole_hp(Hp_File& f, int type, float size, int style) {
  const float x = vp.pixel_X, y = vp.pixel_Y, r = 20.0f * size;
  auto plus = [&] {
    f.move(x - r, y), f.draw(x + r, y), f.move(x, y - r), f.draw(x, y + r);
  };
  auto cross = [&] {
    f.move(x - r, y - r), f.draw(x + r, y + r), f.move(x - r, y + r), f.draw(x + r, y - r);
  };
  // The rectangle commands take a width and height relative to the pen, so the pen goes to the
  // lower left corner first. " ER" draws the outline and " RR" fills it.
  auto side = [&](const char* op) {
    f.move(x - r, y - r);
    f.line(fio::fmt("(A,F6.2,A,F6.2)", op, radius(2.0f * r), ",", radius(2.0f * r)));
  };
  switch (type) {
    case 1: plus(); break;
    case 2: cross(); break;
    case 3: plus(), cross(); break;
    case 4:
      f.move(x, y);
      f.line(" CI " + fio::fmt("(F6.2)", radius(r)) + ";");
      return;
    case 5:
      // A wedge from 0 through 360 degrees is a filled disc.
      f.move(x, y);
      f.line(" WG " + fio::fmt("(F6.2)", radius(r)) + ", 0, 360; ");
      return;
    case 6: side(" ER"); break;
    case 7: side(" RR"); break;
    case 8: f.move(x, y - 2.0f * r), f.draw(x, y + 2.0f * r); break;
    default: return;
  }
  if (style == 1) f.move(x, y);
}

// Each pattern gets its markers in a first pass and its lines in a second, and the error bars come
// after all patterns. Later strokes lie over earlier ones, so drawing_order() decides which
// pattern is on top.
void plot_hp(Hp_File& f) {
  for (int n : exports::drawing_order()) {
    if (!vp.trace_pattern(n)) continue;
    const Pattern_Features_Type g = exports::features(n);
    const int points = points_of(n);
    // A size of practically zero means a pattern without markers.
    if (std::fabs(g.size) > 1.0e-5f)
      for (int i = 1; i <= points; ++i) {
        float x = 0.0f, y = 0.0f;
        if (exports::hidden(i, n) || !visible(i, n, x, y)) continue;
        vp.pixel_X = x;
        vp.pixel_Y = y;
        trace_symbole_hp(f, g.marker, g.size, g.style);
      }
    // Style 1 joins the points and style 4 drops a vertical line from each point to the bottom of
    // the frame. Any other style leaves the markers alone.
    if (g.style != 1 && g.style != 4) continue;
    bool first = true;
    for (int i = 1; i <= points; ++i) {
      float x = 0.0f, y = 0.0f;
      if (exports::hidden(i, n) || !visible(i, n, x, y)) continue;
      if (g.style == 4) {
        f.move(x, y);
        f.draw(x, vp.Y1HP);
      } else if (first) {
        f.move(x, y);
      } else {
        f.draw(x, y);
      }
      // Cleared only after a point is really drawn, so that points skipped at the start cannot
      // make the line begin at the pen's old place.
      first = false;
    }
  }
  if (!vp.trace_sigma) return;
  for (int n : exports::error_bar_patterns())
    for (int i = 1; i <= points_of(n); ++i) {
      float x = 0.0f, y = 0.0f;
      if (!visible(i, n, x, y)) continue;
      // Half the bar's length, the sigma scaled from data to plotter units: 10 at 5 units per step
      // gives 50 up and 50 down, each end closed by a cap 50 units wide.
      const float s = exports::sigma_of(i, n) * vp.coef_gr_Y_HP;
      f.move(x, y - s), f.draw(x, y + s);
      f.move(x - 25.0f, y + s), f.draw(x + 25.0f, y + s);
      f.move(x - 25.0f, y - s), f.draw(x + 25.0f, y - s);
    }
}

// Writes the axis legends, the title, the file names and last the reflection labels. Positions are
// fixed offsets from the plotter frame; those set for the screen legends are not used.
void ecrire_texte_hp(Hp_File& f) {
  Vantor_Params& v = vp;
  const std::string x_text = trimmed(v.legend_X.text);
  if (!x_text.empty()) {
    f.move(v.X1HP + 0.75f * v.Largeur_cadre_HP, v.Y1HP - 1000.0f);
    f.label(x_text);
  }
  const std::string y_text = trimmed(v.legend_Y.text);
  if (!y_text.empty()) {
    // The legend moves 1000 units further out when graduation labels stand between it and the
    // frame. As the text runs upwards, its start is lowered by 75 units per character.
    f.move(v.grad_X.write ? v.X1HP - 1500.0f : v.X1HP - 500.0f,
           v.Y1HP + 0.9f * v.Hauteur_cadre_HP - 75.0f * static_cast<float>(y_text.size()));
    f.vertical();
    f.label(y_text);
    // Back to level text, or the title and the file names would be written upwards.
    f.horizontal();
  }
  if (!trimmed(v.legend_main.text).empty()) {
    f.horizontal();
    const std::string title = trimmed(v.legend_main.text.substr(0, 48));
    const int l = static_cast<int>(title.size());
    // Centred by an estimate of 125 units per character. The half is a whole-number division: 9
    // characters give 1125 / 2 = 562 units to the left of the middle.
    f.move(v.X1HP + 0.5f * v.Largeur_cadre_HP - static_cast<float>((125 * l) / 2),
           v.Y2HP + 0.075f * v.Hauteur_cadre_HP);
    f.label(title);
  }
  if (v.legend_filename.write) {
    if (v.file_type.RIETVELD || v.file_type.XRF) {
      f.move(v.X2HP - 2200.0f, v.Y2HP - 400.0f);
      f.label(trimmed(v.file_type.RIETVELD ? v.PRF_reduit : v.fichier_reduit) + ":");
    }
    float y = v.Y2HP - 500.0f;
    for (int n : exports::drawing_order()) {
      if (!v.trace_pattern(n)) continue;
      // Lowered only for patterns that are drawn, so hidden ones leave no gap. With Y2HP at 6500
      // the first name stands at 5750 and the second at 5500.
      y -= 250.0f;
      f.move(v.X2HP - 2000.0f, y);
      f.label(n <= v.data_file.size() ? v.data_file(n).name : std::string());
    }
  }
  if (v.indices_hkl.write || v.write_position) {
    // Tests a reflection's place in plotter units, so that only labels within the sides of the
    // frame are asked for.
    const auto inside = [](float x) {
      const float px = plot_x(x);
      return px >= vp.X1HP && px <= vp.X2HP;
    };
    for (const exports::Reflection_Label& l : exports::reflection_labels(inside)) {
      f.move(plot_x(l.x), plot_y(l.y));
      // The direction stays vertical after the last label, so any text added after this block must
      // call horizontal() first.
      f.vertical();
      f.label(l.text);
    }
  }
}

}  // namespace

// Sets the plotter frame before anything else, because every drawing routine here reads those
// fields. The scales come from coef_gr_X, coef_gr_Y and cadre as they stand at the call.
std::string hpgl_plot() {
  Vantor_Params& v = vp;
  // The width follows the frame's share of the window: cadre.largeur = 0.7 gives 9000 units,
  // centred on 6000, hence X from 1500 to 10500.
  v.Largeur_cadre_HP = 9000.0f * v.cadre.largeur * 1.4285714f;
  // The height is fixed, whatever the window's shape. It must equal Y2HP - Y1HP (6500 - 1200), and
  // the same 5300 appears again in coef_gr_Y_HP.
  v.Hauteur_cadre_HP = 5300.0f;
  v.X1HP = 6000.0f - 0.5f * v.Largeur_cadre_HP;
  v.X2HP = v.X1HP + v.Largeur_cadre_HP;
  v.Y1HP = 1200.0f;
  v.Y2HP = 6500.0f;
  // Dividing by the frame's share turns the window scale into a fraction of the frame per data
  // unit: 0.07 / 0.7 * 9000 gives 900 plotter units.
  v.coef_gr_X_HP = v.coef_gr_X / v.cadre.largeur * v.Largeur_cadre_HP;
  v.coef_gr_Y_HP = v.coef_gr_Y / v.cadre.hauteur * 5300.0f;
  Hp_File f;
  // Resets the plotter, takes pen 1 and sets no rotation; it must come first, since a reset undoes
  // earlier settings.
  f.line(" IN; PS4;SP1;RO 0;");
  trace_cadre_hp(f);
  plot_hp(f);
  if (v.plot_zero_difference) {
    const int a = v.premier_point, b = v.dernier_point;
    // The line spans the X values of column 3 between the two points, so the column and both rows
    // are checked before they are read.
    if (v.X.columns() >= 3 && a >= 1 && b >= 1 && a <= v.X.rows() && b <= v.X.rows()) {
      // The same height as plot_y(-PRF_decalage_difference), written out.
      const float y = v.Y1HP - (v.PRF_decalage_difference + v.first_y) * v.coef_gr_Y_HP;
      f.move(plot_x(v.X(a, 3)), y);
      f.draw(plot_x(v.X(b, 3)), y);
    }
  }
  if (v.draw_horiz_line) {
    f.move(v.X1HP, plot_y(v.Y_line_value));
    f.draw(plot_x(v.last_X), plot_y(v.Y_line_value));
  }
  if (v.draw_vert_line) {
    f.move(plot_x(v.X_line_value), v.Y1HP);
    f.draw(plot_x(v.X_line_value), plot_y(v.last_y));
  }
  if (v.PX_Xtal && !v.sintheta_plot && v.plot_equiF2_line) {
    f.move(v.X1HP, v.Y1HP);
    f.draw(v.X2HP, v.Y2HP);
  }
  ecrire_texte_hp(f);
  // A member of a local object is not moved by itself on return; the explicit move saves copying
  // the whole file text.
  return std::move(f.text);
}

bool create_hpgl_file() {
  std::string chosen = vp.scroll_name(SCROLL_HGL);
  // A cancelled dialog counts as success: the caller's false is kept for a file that could not be
  // written.
  if (!rw::get_save_file_name(chosen, kit_text("Select a file name to save as .HGL file:"), vp.data_directory,
                              kit_text("HPGL file|*.HGL;*.HPGL|")))
    return true;
  chosen = trimmed(chosen);
  vp.scroll_name(SCROLL_HGL) = chosen;
  vp.current_file_name = chosen;
  if (chosen.empty()) return true;
  test_extension(vp.current_file_name, ".HGL");
  // The file written is the last selected one, which the viewers open.
  vp.scroll_name(SCROLL_SELECTED) = vp.current_file_name;
  // `bare` is the name without its directory, for the message and the log; the directory becomes
  // the one the next dialog opens in.
  std::string bare, directory;
  get_name_directory(vp.current_file_name, bare, directory);
  vp.data_directory = directory;
  // Opened by its full path: the chooser does not change the working folder.
  const std::string file = vp.current_file_name;
  // The plot is built only now, after the name is settled. A failed write leaves before the
  // success message, the log entry and the viewer.
  if (!write_output_file(file, hpgl_plot())) return false;
  vp.info_text = "HPGL " + bare + " file has been created";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  if (vp.log_file) write_log_file(" > Save current plot as a HPGL file: " + bare);
  launch_appli("HGL");
  return true;
}

}  // namespace vantor

// The Y scales.
#include "y_scales.h"

#include <cmath>
#include <functional>
#include <limits>

#include "small_routines.h"
#include "screen_drawing.h"
#include "pattern_shifts.h"
#include "x_space.h"
#include "mouse_modes.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

enum class Scale { linear, sqrt, log, yq2 };

// Values at or below this floor have no logarithm: they become 0.
constexpr float LOG_FLOOR = 1.0e-5f;
// The longest text a bracketed legend may hold (256 less the brackets).
constexpr std::size_t SQRT_LEGEND = 251, LOG_LEGEND = 252;

Scale scale_in_force() {
  if (vp.scale_Y.sqrt) return Scale::sqrt;
  if (vp.scale_Y.log) return Scale::log;
  if (vp.scale_Y.yq2) return Scale::yq2;
  return Scale::linear;
}

// Every point of every pattern of the store, shown or not, each to its own
// count; f gets the point's X and its Y to change.
void for_each_point(const std::function<void(double, double&)>& f) {
  for (int p = 1; p <= last_pattern(); ++p)
    for (int i = 1; i <= points_of(p) && i <= vp.Y.rows(); ++i) f(vp.X(i, p), vp.Y(i, p));
}

// Y times Q^2 (forward) or back: each point scaled by its own factor, and
// its sigma with it. A point at X = 0 has no linear value left: going back
// it keeps the stored values.
void q2_scaling(bool forward) {
  for (int p = 1; p <= last_pattern(); ++p) {
    const int column = own_sigma_column(p);
    for (int i = 1; i <= points_of(p) && i <= vp.Y.rows(); ++i) {
      const double x = vp.X(i, p), q2 = x * x;
      if (!forward && x == 0.0) continue;
      const auto scale = [&](double& v) { v = forward ? v * q2 : v / q2; };
      scale(vp.Y(i, p));
      if (column != 0 && i <= vp.sigY.rows()) scale(vp.sigY(i, column));
    }
  }
}

void to_linear_from(Scale s) {
  switch (s) {
    case Scale::sqrt:
      for_each_point([](double, double& y) { y = y > 0.0 ? y * y : -(y * y); });
      break;
    case Scale::log:
      for_each_point([](double, double& y) { y = std::exp(y); });
      break;
    case Scale::yq2:
      q2_scaling(false);
      break;
    case Scale::linear:
      break;
  }
}

void apply(Scale s) {
  switch (s) {
    case Scale::sqrt:
      for_each_point([](double, double& y) { y = y > 0.0 ? std::sqrt(y) : -std::sqrt(std::fabs(y)); });
      break;
    case Scale::log:
      for_each_point([](double, double& y) { y = y > LOG_FLOOR ? std::log(y) : 0.0; });
      break;
    case Scale::yq2:
      q2_scaling(true);
      break;
    case Scale::linear:
      break;
  }
}

std::string bracketed(const std::string& head, std::size_t longest) {
  std::string inner = trimmed(vp.legend_intensity);
  if (inner.size() > longest) inner.resize(longest);
  return head + inner + "]";
}

// The steps every scale routine runs: undo the scale in force, apply the new
// one, note it, set the legend, place the profile rows, new limits, redraw.
void change_scale(Scale to, const std::string& mode) {
  const Scale from = scale_in_force();
  // Called while its own scale is in force a routine would transform the
  // values a second time: it does nothing.
  if (from == to) return;
  to_linear_from(from);
  apply(to);
  vp.scale_Y = Y_Scale_Record{};
  vp.scale_Y.linear = to == Scale::linear;
  vp.scale_Y.sqrt = to == Scale::sqrt;
  vp.scale_Y.log = to == Scale::log;
  vp.scale_Y.yq2 = to == Scale::yq2;
  switch (to) {
    case Scale::linear: vp.legend_Y.text = vp.legend_intensity; break;
    case Scale::sqrt: vp.legend_Y.text = bracketed("SQRT[", SQRT_LEGEND); break;
    case Scale::log: vp.legend_Y.text = bracketed("log[", LOG_LEGEND); break;
    case Scale::yq2: vp.legend_Y.text = "Y(Q).Q**2"; break;
  }
  if (vp.prof_fit_type.Pradex) position_y3y4();
  get_ymin_ymax();
  if (mode.compare(0, 4, "plot") == 0) dessin();
}

}  // namespace

void linear_y_scale(const std::string& mode) { change_scale(Scale::linear, mode); }
void sqrt_y_scale(const std::string& mode) { change_scale(Scale::sqrt, mode); }
void y_q2_scale(const std::string& mode) { change_scale(Scale::yq2, mode); }

void log_y_scale(const std::string& mode) {
  if (vp.scale_Y.log) return;
  if (vp.Ymini < 0.0f && !vp.prof_fit_type.Pradex) {
    message_box(" >> At least one point has a negative Y value: LOG(Y) can not be calculated !",
                "Vantor message: From linear to LOG scale:");
    return;
  }
  change_scale(Scale::log, mode);
}

void get_ymin_ymax() {
  calcul_yextrema_range();
  // Over the points of the patterns held, each to its own count: values left
  // beyond a pattern's points by an earlier, longer one are not its values.
  vp.Ymini = std::numeric_limits<float>::max();
  vp.Ymaxi = -std::numeric_limits<float>::max();
  for_each_point([](double, double& y) {
    vp.Ymini = std::min(vp.Ymini, static_cast<float>(y));
    vp.Ymaxi = std::max(vp.Ymaxi, static_cast<float>(y));
  });
  vp.user_zoom_ymin = vp.Ymini;
  vp.user_zoom_ymax = vp.Ymaxi;
}

}  // namespace vantor

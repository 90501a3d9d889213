// The smoothing commands of the Calculations menu and the Fourier low-pass
// filter; the five-point filter itself is LowPass_Filter1D.
#include "smoothing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "efficiency.h"
#include "plot_state.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "tlvr_fft.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::message_boxes::show_error_box;
using tlvr::text::trimmed;

void Real_FFT(std::span<float> data, int n, int isign) { tlvr::fft::Fft_Real_Packed(data, n, isign); }
void Complex_FFT(std::span<float> data, int nn, int isign) { tlvr::fft::Fft_Interleaved(data, nn, isign); }

// Windows the transform with max(0, 1 - (i * pts / m)^2), so a larger pts cuts off more of the
// high frequencies. The result replaces y in place; fewer than 3 values are left as they are,
// since there would be no inner point to copy to the ends.
void Fourier_Smooth(std::span<float> y, int n, float pts) {
  n = std::min(n, static_cast<int>(y.size()));
  if (n < 3) return;
  int m = 2;
  // The transform runs over half = m / 2 values, and this bound makes half at least n + pts. The
  // zeros behind the data keep the two ends of the pattern from mixing, as the transform treats
  // its input as periodic. With n = 100 and pts = 5, least is 210, m is 256 and half is 128,
  // leaving 28 zeros.
  const int least = static_cast<int>(2.0f * static_cast<float>(n) + 2.0f * pts);
  while (m < least) m *= 2;
  std::vector<float> w(static_cast<std::size_t>(m), 0.0f);
  std::copy_n(y.begin(), n, w.begin());
  const double c = (static_cast<double>(pts) / m) * (static_cast<double>(pts) / m);
  const int half = m / 2;
  const double nd = half;
  Real_FFT(w, half, 1);
  // The window is 1 at frequency zero, so this term takes only the scaling by 1 / nd.
  w[0] = static_cast<float>(w[0] / nd);
  // w[2i], w[2i + 1]: frequency i (the upper i reach into the zero padding,
  // which the transform does not read).
  double g = 1.0;
  for (int i = 1; i < half; ++i) {
    const auto k = static_cast<std::size_t>(2 * i);
    // g still holds the factor of the previous frequency. The window only falls as i grows, so
    // once it has reached 0 the remaining terms are cleared without computing it again. With pts =
    // 5 and m = 256 the factor is last positive at i = 51 and is 0 from i = 52.
    if (std::fabs(g) <= 1.0e-8) {
      w[k] = w[k + 1] = 0.0f;
    } else {
      g = std::max(0.0, (1.0 - static_cast<double>(i) * i * c) / nd);
      w[k] = static_cast<float>(w[k] * g);
      w[k + 1] = static_cast<float>(w[k + 1] * g);
    }
  }
  // The loop starts at w[2], so w[1] has to be scaled apart.
  w[1] = static_cast<float>(w[1] * std::max(0.0, (1.0 - 0.25 * static_cast<double>(pts) * pts) / nd));
  Real_FFT(w, half, -1);
  // Forward and inverse transform together need a factor 2 / half; 1 / nd went in with the window
  // and the 2 follows here.
  for (int i = 1; i < n - 1; ++i) y[static_cast<std::size_t>(i)] = 2.0f * w[static_cast<std::size_t>(i)];
  // The end points take the smoothed value of their neighbours; with n = 3 all three values become
  // equal.
  y[0] = y[1];
  y[static_cast<std::size_t>(n - 1)] = y[static_cast<std::size_t>(n - 2)];
}

namespace {

constexpr const char* not_permitted = "Operation not permitted over this profile type";
constexpr const char* full_list = "The maximum number of profiles has been attained!";

// What the dialog hands to the two commands. A target of 0, when neither radio button is reported,
// makes them change nothing.
struct Smoothing_Choice {
  int points = 5;
  int target = 1;  // 1 the first profile, 2 all profiles
  bool make_new = false;
  bool efficiency = false;
};

// Dialog 140 until OK (true) or Cancel (false); the choice read on OK. Only
// the radio buttons change the dialog meanwhile: "All profiles" disables the
// new-profile box.
bool smoothing_dialog(bool fourier, Smoothing_Choice& choice) {
  gk::WDialogLoad(dialog_smoothing);
  gk::WDialogSelect(dialog_smoothing);
  gk::WDialogPutString(field_smoothing_text, fourier ? "No. points for Fourier window" : "Select order polynomial");
  gk::WDialogPutInteger(field_smoothing_points, 5);
  gk::WDialogPutRadioButton(radio_smooth_first);
  // In plot mode "single" neither radio button can be changed, so the choice stays with the first
  // profile.
  const int state = Plot_State.PlotMode == "single" ? gk::FieldDisabled : gk::FieldEnabled;
  gk::WDialogFieldState(radio_smooth_first, state);
  gk::WDialogFieldState(radio_smooth_all, state);
  if (!fourier) gk::WDialogFieldState(check_smooth_efficiency, gk::FieldDisabled);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  // The five-point filter takes no width, so its dialog shows a fixed 5.
  if (!fourier) gk::WDialogFieldState(field_smoothing_points, gk::FieldDisabled);
  bool ok = false;
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::Expose && m.win == gk::MainWindow) {
      Plot_Refresh_Markers();
      continue;
    }
    // A close request for either window counts as Cancel.
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog_smoothing)) break;
    if (m.win != dialog_smoothing) continue;
    // The field calls name no dialog and act on the selected one, so it is selected again before
    // any of them.
    gk::WDialogSelect(dialog_smoothing);
    if (kind == gk::PushButton && m.value1 == gk::IdCancel) break;
    if (kind == gk::PushButton && m.value1 == gk::IdOk) {
      ok = true;
      break;
    }
    if (kind == gk::FieldChanged) {
      int chosen = 0;
      gk::WDialogGetRadioButton(radio_smooth_first, chosen);
      if (chosen == radio_smooth_first || chosen == radio_smooth_all)
        gk::WDialogFieldState(check_smooth_new, chosen == radio_smooth_all ? gk::FieldDisabled : gk::FieldEnabled);
    }
  }
  if (ok) {
    gk::WDialogGetInteger(field_smoothing_points, choice.points);
    int chosen = 0;
    gk::WDialogGetRadioButton(radio_smooth_first, chosen);
    choice.target = chosen == radio_smooth_first ? 1 : chosen == radio_smooth_all ? 2 : 0;
    int on = 0;
    gk::WDialogGetCheckBox(check_smooth_new, on);
    choice.make_new = on != 0;
    on = 0;
    gk::WDialogGetCheckBox(check_smooth_efficiency, on);
    // Stays false for the polynomial command whatever the box holds.
    choice.efficiency = fourier && on != 0;
  }
  // The dialog is still loaded on return, on both outcomes; the caller must run close_dialog on
  // every path.
  return ok;
}

void close_dialog() {
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(dialog_smoothing);
  gk::WindowSelect(gk::MainWindow);
}

// The count is limited to the values really stored, so the iterator ranges built from it cannot
// run past y.
int points_of(const Powder_Pattern_Type& p) {
  return std::clamp(p.npoints, 0, static_cast<int>(p.y.size()));
}

// The first profile copied into a new last slot labelled as smoothed; 0 with
// the error box when the list is full.
int new_smoothed_profile() {
  if (nperfiles >= MAX_PROFILES) {
    show_error_box(full_list);
    return 0;
  }
  const int m = nperfiles + 1;
  Copy_DiffPattern(Profile_Pattern(1), Profile_Pattern(m));
  Copy_Profile(Profile_Record(1), Profile_Record(m));
  nperfiles = m;
  auto& record = Profile_Record(m);
  // The prefix takes 21 characters, which leaves at most 159 for the file name.
  Profile_Pattern(m).title = ("Smoothing Fourier of " + std::string(trimmed(Profile_Record(1).file_name))).substr(0, 180);
  // With this kind the new profile can itself be smoothed again by Smoothing_Fourier.
  record.kind = "SMOO";
  record.file_name = "<smoothing>";
  return m;
}

// Works on a copy of the counted points; values of y beyond npoints stay untouched.
void five_point(Powder_Pattern_Type& p) {
  std::vector<float> v(p.y.begin(), p.y.begin() + points_of(p));
  LowPass_Filter1D(v);
  std::copy(v.begin(), v.end(), p.y.begin());
}

void fourier(Powder_Pattern_Type& p, float pts) {
  // The filter works in single precision.
  std::vector<float> v(p.y.begin(), p.y.begin() + points_of(p));
  Fourier_Smooth(v, points_of(p), pts);
  std::copy(v.begin(), v.end(), p.y.begin());
}

// Raw over smoothed for every point of the first profile (1.0 where the
// smoothed value is 0 or below), no shifts.
void write_ratio_file(const Powder_Pattern_Type& raw, const Powder_Pattern_Type& smoothed) {
  const int n = points_of(raw);
  std::vector<float> shifts(static_cast<std::size_t>(n), 0.0f), ratios(static_cast<std::size_t>(n), 1.0f);
  // The shorter of the two profiles ends the loop, and ratios not reached keep 1.0. A raw 120 over
  // a smoothed 100 gives 1.2.
  for (std::size_t i = 0; i < ratios.size() && i < smoothed.y.size(); ++i)
    if (smoothed.y[i] > 0.0f) ratios[i] = raw.y[i] / smoothed.y[i];
  if (!Write_Efficiency_File(efficiency_file_name, shifts, ratios)) show_error_box(efficiency_write_error);
}

}  // namespace

void Smoothing_Polynomial() {
  Smoothing_Choice choice;
  if (!smoothing_dialog(false, choice)) {
    close_dialog();
    return;
  }
  if (choice.points < 1 || choice.points > 20) {
    show_error_box("Incorrect value of parameter ");
    close_dialog();
    return;
  }
  // With an empty list neither branch does anything, and the dialog just closes.
  if (choice.target == 1 && nperfiles >= 1) {
    const auto kind = trimmed(Profile_Record(1).kind);
    if (kind == "PRF" || kind == "MONO") {
      show_error_box(not_permitted);
    } else if (choice.make_new) {
      if (const int m = new_smoothed_profile(); m != 0) five_point(Profile_Pattern(m));
    } else {
      five_point(Profile_Pattern(1));
    }
  } else if (choice.target == 2) {
    for (int k = 1; k <= nperfiles; ++k) {
      const auto kind = trimmed(Profile_Record(k).kind);
      if (kind == "PRF" || kind == "MONO")
        show_error_box("Profile " + std::string(trimmed(Profile_Record(k).file_name)) + '\r' +
                       "is of PRF type. It will be ignored");
      else
        five_point(Profile_Pattern(k));
    }
  }
  close_dialog();
}

void Smoothing_Fourier() {
  Smoothing_Choice choice;
  if (!smoothing_dialog(true, choice)) {
    close_dialog();
    return;
  }
  if (choice.points < 1 || choice.points > 250) {
    show_error_box("Incorrect value of parameter ");
    close_dialog();
    return;
  }
  const auto pts = static_cast<float>(choice.points);
  // Stricter than the polynomial command, which turns away only PRF and MONO: here every kind but
  // DATA and SMOO is refused.
  auto suitable = [](int k) {
    const auto kind = trimmed(Profile_Record(k).kind);
    return kind == "DATA" || kind == "SMOO";
  };
  if (choice.target == 1 && nperfiles >= 1) {
    if (!suitable(1)) {
      show_error_box(not_permitted);
    } else if (choice.make_new) {
      if (const int m = new_smoothed_profile(); m != 0) {
        fourier(Profile_Pattern(m), pts);
        // The ratio needs the raw and the smoothed values side by side, which only the new-profile
        // path has; smoothing in place overwrites the raw ones.
        if (choice.efficiency) write_ratio_file(Profile_Pattern(1), Profile_Pattern(m));
      }
    } else {
      fourier(Profile_Pattern(1), pts);
    }
  } else if (choice.target == 2) {
    // Each profile is overwritten in place; the new-profile and efficiency choices are not looked
    // at here. An unsuitable profile gets its own error box and the loop goes on.
    for (int k = 1; k <= nperfiles; ++k) {
      if (suitable(k))
        fourier(Profile_Pattern(k), pts);
      else
        show_error_box("Profile " + std::string(trimmed(Profile_Record(k).file_name)) + '\r' +
                       "is not of DATA type. It will be ignored");
    }
  }
  close_dialog();
}

}  // namespace vantor2006

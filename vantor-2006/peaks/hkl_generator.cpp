// The HKL generator: its set-up dialog, the generation of the reflections
// between the plot window's limits and the tool window with its sliders.
#include "hkl_generator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "plot_state.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "x_space.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"
#include "tlvr_reflections_utilities.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace ru = tlvr::reflections_utilities;
using tlvr::text::cut_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

enum Parameter { A = 0, B, C, Alpha, Beta, Gamma };

constexpr double four_pi = 12.566370614359172;
constexpr double degrees_per_half_radian = 114.59155902616465;  // 360 / pi
constexpr float dtt2_zero = 1.0e-20f;
constexpr std::size_t symbol_width = 30, system_width = 12, hm_width = 20, label_width = 30;
constexpr char cell_format[] = "(F10.3)";

enum System { Triclinic, Monoclinic, Orthorhombic, Tetragonal, Trigonal, Hexagonal, Cubic, Unknown };

System crystal_system(std::string_view text) {
  constexpr std::array<std::string_view, 7> names{"Triclinic",  "Monoclinic", "Orthorhombic", "Tetragonal",
                                                  "Trigonal",   "Hexagonal",  "Cubic"};
  for (std::size_t k = 0; k < names.size(); ++k)
    if (text == names[k]) return static_cast<System>(k);
  return Unknown;
}

System present_system() { return crystal_system(HKLGen_State.crystal_system); }

// Which parameters a system lets the user change; the others follow from them.
std::array<bool, 6> free_parameters(System s) {
  switch (s) {
    case Triclinic: return {true, true, true, true, true, true};
    case Monoclinic: return {true, true, true, false, true, false};
    case Orthorhombic: return {true, true, true, false, false, false};
    case Tetragonal: case Trigonal: case Hexagonal: return {true, false, true, false, false, false};
    case Cubic: return {true, false, false, false, false, false};
    case Unknown: break;
  }
  return {false, false, false, false, false, false};
}

// The constrained parameters of a system from the free ones.
void fix_constrained(System s, std::array<float, 6>& p) {
  switch (s) {
    case Triclinic: case Unknown: return;
    case Monoclinic: p[Alpha] = p[Gamma] = 90.0f; return;
    case Orthorhombic: p[Alpha] = p[Beta] = p[Gamma] = 90.0f; return;
    case Tetragonal: p[B] = p[A]; p[Alpha] = p[Beta] = p[Gamma] = 90.0f; return;
    case Trigonal: case Hexagonal: p[B] = p[A]; p[Alpha] = p[Beta] = 90.0f; p[Gamma] = 120.0f; return;
    case Cubic: p[B] = p[C] = p[A]; p[Alpha] = p[Beta] = p[Gamma] = 90.0f; return;
  }
}

Powder_Pattern_Type& first_profile() { return Profile_Pattern(1); }

void state(int field, int s) { gk::WDialogFieldState(field, s); }

// The end labels of slider k with a percentage text.
void put_end_labels(int k, std::string_view percent) {
  gk::WDialogPutString(left_label_hkl_cell[static_cast<std::size_t>(k)], "-" + std::string(trimmed(percent)));
  gk::WDialogPutString(right_label_hkl_cell[static_cast<std::size_t>(k)], "+" + std::string(trimmed(percent)));
}

// The label of a reflection: each index preceded by one blank, " 1 1 0".
std::string reflection_label(const std::array<int, 3>& hkl) {
  std::string label;
  for (const int index : hkl) label += " " + std::to_string(index);
  return cut_to(label, label_width);
}

// A position given by s = sin(theta)/lambda in the present x-space.
double position_in_xspace(std::string_view xspace, double s, double lambda, double t1, double t2) {
  if (xspace == "2theta") return degrees_per_half_radian * std::asin(lambda * s);
  if (xspace == "TOF") return t1 / (2.0 * s) + t2 / (4.0 * s * s);
  if (xspace == "d-space") return 1.0 / (2.0 * s);
  if (xspace == "q-space") return four_pi * s;
  return 2.0 * s;  // s-space
}

// The limits of s = sin(theta)/lambda of the plot window's x range; false
// with the message when the x-space has none or the window gives none.
bool window_stl_limits(float& s_min, float& s_max, std::string& message) {
  const auto& ps = Plot_State;
  const auto& p = first_profile();
  const double xmin = ps.WinXmin, xmax = ps.WinXmax;
  const double lambda = p.conversion[0];
  const std::string_view xspace = ps.PresentXspace;
  double lo = 0.0, hi = 0.0;
  if (xspace == "2theta") {
    constexpr double half_degree = 3.14159265358979323846 / 360.0;
    lo = std::sin(xmin * half_degree) / lambda;
    hi = std::sin(xmax * half_degree) / lambda;
  } else if (xspace == "TOF") {
    // The d of a time of flight: t = dtt1 d + dtt2 d^2, linear when dtt2 is negligible.
    const auto d = [&](double t) {
      return static_cast<double>(tof_to_d(static_cast<float>(t), p.conversion[0], p.conversion[1]));
    };
    lo = 1.0 / (2.0 * d(xmax));
    hi = 1.0 / (2.0 * d(xmin));
  } else if (xspace == "d-space") {
    lo = 1.0 / (2.0 * xmax);
    hi = 1.0 / (2.0 * xmin);
  } else if (xspace == "q-space") {
    lo = xmin / four_pi;
    hi = xmax / four_pi;
  } else if (xspace == "s-space") {
    lo = xmin / 2.0;
    hi = xmax / 2.0;
  } else {
    message = "xspace not permited";
    return false;
  }
  // A limit at d = 0 (a window reaching 0 in d or in time of flight) has no
  // finite s: no sphere of reflections can be generated up to it.
  if ((lo <= 0.0 && hi <= 0.0) || !std::isfinite(lo) || !std::isfinite(hi)) {
    message = "Bad window limits";
    return false;
  }
  s_min = static_cast<float>(lo);
  s_max = static_cast<float>(hi);
  if (s_min <= 1.0e-4f) s_min = 2.0e-4f;
  if (s_min * s_max < 1.0e-4f) {
    message = "Error liminf*limsup < 0.0001";
    return false;
  }
  return true;
}

// The library's message of a refusal, without its leading blanks.
std::string library_message(const std::string& text) { return std::string(stripped(text)); }

// No marks: the generated-reflection list emptied.
void clear_generated() {
  Peak_Lists.ngen_refl = 0;
  Peak_Lists.gen_refl.clear();
}

// The unique reflections of the group between the limits, in increasing s.
// The estimate of their number sizes the list first; when more qualify the
// list grows until every one fits.
std::vector<ru::Hkl_Short_Type> unique_reflections(const cs::Group_Symmetry_Type& group, const cm::Cell_Type& cell,
                                                  float s_min, float s_max, bool& refused) {
  int capacity = std::max(ru::get_maxnumref(s_max + 0.2f, cell.Dir_Vol, std::nullopt, group.Multiplicity), 1);
  std::vector<ru::Hkl_Short_Type> reflections(static_cast<std::size_t>(capacity));
  int count = 0;
  for (;;) {
    ru::hkl_uni_reflect(cell, group, true, s_min, s_max, "s", count, reflections);
    if (!(ru::refl_error && count == capacity)) break;
    capacity *= 2;
    reflections.resize(static_cast<std::size_t>(capacity));
  }
  refused = ru::refl_error;
  reflections.resize(static_cast<std::size_t>(refused ? 0 : std::max(count, 0)));
  return reflections;
}

}  // namespace

// ---------------------------------------------------------------------------
// The set-up dialog.

void HKLGen_Dialog(bool& error, std::string& message) {
  error = true;
  auto& p = first_profile();
  std::string buffer = cut_to(trimmed(HKLGen_State.symbol), symbol_width);
  gk::WDialogLoad(dialog_hkl_setup);
  gk::WDialogPutString(field_hkl_symbol, buffer);
  const std::string xspace = Plot_State.PresentXspace;
  const bool two_theta = xspace == "2theta", tof = xspace == "TOF";
  if (two_theta) {
    state(radio_hkl_2theta, gk::FieldEnabled);
    gk::WDialogPutRadioButton(radio_hkl_2theta);
    state(field_hkl_lambda, gk::FieldEnabled);
    gk::WDialogPutReal(field_hkl_lambda, p.conversion[0]);
    for (const int f : {radio_hkl_tof, field_hkl_dtt1, field_hkl_dtt2}) state(f, gk::FieldDisabled);
  } else if (tof) {
    for (const int f : {radio_hkl_2theta, field_hkl_lambda}) state(f, gk::FieldDisabled);
    state(radio_hkl_tof, gk::FieldEnabled);
    gk::WDialogPutRadioButton(radio_hkl_tof);
    state(field_hkl_dtt1, gk::FieldEnabled);
    state(field_hkl_dtt2, gk::FieldEnabled);
    gk::WDialogPutReal(field_hkl_dtt1, p.conversion[0]);
    gk::WDialogPutReal(field_hkl_dtt2, p.conversion[1]);
  } else if (xspace == "d-space" || xspace == "q-space" || xspace == "s-space") {
    // The constants are shown for information; none can be changed here.
    for (const int f : {radio_hkl_2theta, radio_hkl_tof, field_hkl_lambda, field_hkl_dtt1, field_hkl_dtt2})
      state(f, gk::FieldDisabled);
    if (trimmed(p.scattering_variable) == "2theta") {
      gk::WDialogPutReal(field_hkl_lambda, p.conversion[0]);
    } else if (trimmed(p.scattering_variable) == "TOF") {
      gk::WDialogPutReal(field_hkl_dtt1, p.conversion[0]);
      gk::WDialogPutReal(field_hkl_dtt2, p.conversion[1]);
    }
  } else {
    message = "xspace not permitted for this operation";
    gk::WDialogUnload(dialog_hkl_setup);
    return;
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modal);
  if (gk::WInfoDialog(gk::ExitButton) != gk::IdOk) {
    message = "Cancelled";
    gk::WDialogUnload(dialog_hkl_setup);
    return;
  }
  gk::WDialogSelect(dialog_hkl_setup);
  gk::WDialogGetString(field_hkl_symbol, buffer);
  buffer = cut_to(buffer, symbol_width);
  if (two_theta) {
    // A field that holds no number reads as 0 and is refused.
    float lambda = 0.0f;
    gk::WDialogGetReal(field_hkl_lambda, lambda);
    if (lambda <= 0.0f) {
      message = "Bad wavelength";
      gk::WDialogUnload(dialog_hkl_setup);
      return;
    }
    p.conversion[0] = lambda;
  } else if (tof) {
    float dtt1 = 0.0f, dtt2 = 0.0f;
    gk::WDialogGetReal(field_hkl_dtt1, dtt1);
    gk::WDialogGetReal(field_hkl_dtt2, dtt2);
    if (std::abs(dtt2) <= dtt2_zero && dtt1 <= 0.0f) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      gk::WDialogUnload(dialog_hkl_setup);
      return;
    }
    p.conversion[0] = dtt1;
    p.conversion[1] = dtt2;
  }
  gk::WDialogUnload(dialog_hkl_setup);
  gk::InfoError(1);
  const std::string symbol(stripped(buffer));
  if (symbol.empty()) {
    message = "Empty SPGR field";
    return;
  }
  cs::Group_Symmetry_Type group;
  cs::set_spacegroup(symbol, group);
  HKLGen_State.crystal_system = cut_to(group.Cryst_System, system_width);
  if (crystal_system(HKLGen_State.crystal_system) == Unknown) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  HKLGen_State.symbol = cut_to(group.HM_Symbol, hm_width);
  error = false;
}

// ---------------------------------------------------------------------------
// Generation.

void HKLGen_Generate(bool& error, std::string& message) {
  error = true;
  message = " ";
  auto& st = HKLGen_State;
  gk::WDialogSelect(dialog_hkl_generator);
  float s_min = 0.0f, s_max = 0.0f;
  if (!window_stl_limits(s_min, s_max, message)) return;

  // The free parameters from the window's fields (typed values reach the
  // state here), the constrained ones from them.
  const System system = present_system();
  const auto free = free_parameters(system);
  for (std::size_t k = 0; k < 6; ++k)
    if (free[k]) gk::WDialogGetReal(field_hkl_cell[k], st.cell[k]);
  gk::InfoError(1);
  fix_constrained(system, st.cell);
  if (std::any_of(st.cell.begin(), st.cell.end(), [](float v) { return v <= 0.0f; })) {
    message = "Wrong cell parameters";
    return;
  }

  cs::Group_Symmetry_Type group;
  cs::set_spacegroup(st.symbol, group);
  st.crystal_system = cut_to(group.Cryst_System, system_width);
  if (cs::symm_error) {
    message = library_message(cs::symm_error_text);
    clear_generated();
    return;
  }
  cm::init_err_crys();
  cm::set_crystal_cell({st.cell[A], st.cell[B], st.cell[C]}, {st.cell[Alpha], st.cell[Beta], st.cell[Gamma]},
                       st.cell_record);
  if (cm::crys_error) {
    // Angles that make no cell: no reflections of it.
    message = library_message(cm::crys_error_text);
    clear_generated();
    return;
  }
  bool refused = false;
  const auto reflections = unique_reflections(group, st.cell_record, s_min, s_max, refused);
  if (refused) {
    message = library_message(ru::refl_error_text);
    clear_generated();
    return;
  }

  const auto& p = first_profile();
  const double lambda = p.conversion[0], t1 = p.conversion[0], t2 = p.conversion[1];
  const int npoints = std::min(p.npoints, static_cast<int>(std::min(p.x.size(), p.y.size())));
  auto& list = Peak_Lists.gen_refl;
  list.assign(reflections.size(), Generated_Reflection{});
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    const auto& r = reflections[i];
    auto& g = list[i];
    g.label = reflection_label(r.Hkl);
    g.position = static_cast<float>(position_in_xspace(Plot_State.PresentXspace, r.Stl, lambda, t1, t2));
    // The first profile's intensity at the position; its end points beyond it.
    if (npoints >= 1) {
      const std::vector<float> xs(p.x.begin(), p.x.begin() + npoints);
      const int j = tlvr::math_general::locate_r(xs, npoints, g.position);
      g.intensity = p.y[static_cast<std::size_t>(std::clamp(j, 1, npoints) - 1)];
    }
  }
  Peak_Lists.ngen_refl = static_cast<int>(list.size());
  error = false;
}

// ---------------------------------------------------------------------------
// The tool window.

void HKLGen_Reset_Window() {
  const auto& st = HKLGen_State;
  gk::WDialogSelect(dialog_hkl_generator);
  state(button_hkl_start, gk::FieldEnabled);
  state(button_hkl_stop, gk::FieldDisabled);
  state(button_hkl_change, gk::FieldEnabled);
  gk::WDialogPutString(text_hkl_symbol, std::string(trimmed(st.symbol)));
  gk::WDialogPutString(text_hkl_system, std::string(trimmed(st.crystal_system)));
  for (const int f : slider_hkl_cell) state(f, gk::FieldDisabled);
  for (const int f : fine_hkl_cell) state(f, gk::FieldReadOnly);
  const System system = present_system();
  if (system == Unknown) return;
  fix_constrained(system, HKLGen_State.cell);
  const auto free = free_parameters(system);
  for (std::size_t k = 0; k < 6; ++k) state(field_hkl_cell[k], free[k] ? gk::FieldEnabled : gk::FieldReadOnly);
}

void HKLGen_Put_Cell() {
  gk::WDialogSelect(dialog_hkl_generator);
  for (std::size_t k = 0; k < 6; ++k) gk::WDialogPutReal(field_hkl_cell[k], HKLGen_State.cell[k], cell_format);
}

void HKLGen_Reset_Sliders() {
  gk::WDialogSelect(dialog_hkl_generator);
  for (int k = 0; k < 6; ++k) {
    put_end_labels(k, "50%");
    gk::WDialogPutCheckBox(fine_hkl_cell[static_cast<std::size_t>(k)], 0);
  }
  HKLGen_State.scale.fill(hkl_scale_normal);
}

void HKLGen_Open_Window() {
  Peak_Lists.ngen_refl = 0;
  Set_Calc_SubMode(4);
  gk::WDialogLoad(dialog_hkl_generator);
  HKLGen_Reset_Sliders();
  HKLGen_Reset_Window();
  HKLGen_Put_Cell();
  gk::WDialogSelect(dialog_hkl_generator);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modeless);
  Plot_State.hkl_window_open = true;
}

namespace {

void show_failure(bool error, const std::string& message) {
  if (error && trimmed(message) != "Cancelled") tlvr::message_boxes::show_error_box(std::string(trimmed(message)));
}

void start_generation() {
  auto& st = HKLGen_State;
  bool error = true;
  HKLGen_Generate(error, st.message);
  if (error) {
    tlvr::message_boxes::show_error_box(std::string(trimmed(st.message)));
    return;
  }
  gk::WMessageEnable(gk::FieldChanged, 1);
  Plot_Repaint();
  gk::WDialogSelect(dialog_hkl_generator);
  st.reference = st.cell;
  for (const int f : slider_hkl_cell) gk::WDialogPutTrackbar(f, 0);
  for (std::size_t k = 0; k < 6; ++k) {
    state(slider_hkl_cell[k], gk::FieldReadOnly);
    state(fine_hkl_cell[k], gk::FieldReadOnly);
  }
  const auto free = free_parameters(present_system());
  for (std::size_t k = 0; k < 6; ++k) {
    if (!free[k]) continue;
    state(slider_hkl_cell[k], gk::FieldEnabled);
    state(fine_hkl_cell[k], gk::FieldEnabled);
  }
  for (const int f : field_hkl_cell) state(f, gk::FieldReadOnly);
  state(button_hkl_start, gk::FieldDisabled);
  state(button_hkl_change, gk::FieldDisabled);
  state(button_hkl_stop, gk::FieldEnabled);
  HKLGen_Put_Cell();
}

void stop_generation() {
  HKLGen_Reset_Window();
  HKLGen_Put_Cell();
  gk::WMessageEnable(gk::FieldChanged, 0);
  Plot_Repaint();
}

void change_group() {
  bool error = true;
  HKLGen_Dialog(error, HKLGen_State.message);
  if (error) {
    show_failure(error, HKLGen_State.message);
    return;
  }
  HKLGen_Reset_Window();
  HKLGen_Put_Cell();
}

void close_window() {
  gk::WDialogSelect(dialog_hkl_generator);
  gk::WDialogUnload(dialog_hkl_generator);
  Plot_State.hkl_window_open = false;
  Set_Calc_SubMode(0);
  Set_Mode_Single();
  Plot_Repaint();
}

// Parameter k takes the value, in the state and in its field.
void set_parameter(int k, float value) {
  HKLGen_State.cell[static_cast<std::size_t>(k)] = value;
  gk::WDialogPutReal(field_hkl_cell[static_cast<std::size_t>(k)], value, cell_format);
}

// Slider k at position p: its parameter about its reference, with the
// parameters the crystal system ties to it.
void slider_moved(int k) {
  auto& st = HKLGen_State;
  gk::WDialogSelect(dialog_hkl_generator);
  int position = 0;
  gk::WDialogGetTrackbar(slider_hkl_cell[static_cast<std::size_t>(k)], position);
  const auto ku = static_cast<std::size_t>(k);
  const float value = st.reference[ku] * (1.0f + static_cast<float>(position) / st.scale[ku]);
  const System s = present_system();
  // A slider moves its parameter when the system lets it; a moves with it
  // the lengths the system ties to a.
  const std::array<bool, 6> free = free_parameters(s);
  if (free[ku]) {
    set_parameter(k, value);
    if (k == A)
      for (const int j : {B, C}) {
        const auto ju = static_cast<std::size_t>(j);
        if (free[ju]) continue;
        gk::WDialogPutTrackbar(slider_hkl_cell[ju], position);
        set_parameter(j, value);
      }
  }
  // A generation the new cell does not allow keeps its marks silently.
  bool error = true;
  HKLGen_Generate(error, st.message);
  gk::InfoError(1);
  Plot_Repaint();
}

// "Fine" box k: the slider re-centred on the present value, its scale and
// end labels by the box.
void fine_toggled(int k) {
  auto& st = HKLGen_State;
  const auto ku = static_cast<std::size_t>(k);
  gk::WDialogSelect(dialog_hkl_generator);
  st.reference[ku] = st.cell[ku];
  gk::WDialogPutTrackbar(slider_hkl_cell[ku], 0);
  int checked = 0;
  gk::WDialogGetCheckBox(fine_hkl_cell[ku], checked);
  const bool length = k <= C;
  if (checked != 0) {
    st.scale[ku] = length ? hkl_scale_fine_length : hkl_scale_fine_angle;
    put_end_labels(k, length ? "1%" : "5%");
  } else {
    st.scale[ku] = hkl_scale_normal;
    put_end_labels(k, "50%");
  }
}

int index_of(const std::array<int, 6>& fields, int field) {
  const auto it = std::find(fields.begin(), fields.end(), field);
  return it == fields.end() ? -1 : static_cast<int>(it - fields.begin());
}

}  // namespace

void HKLGen_Handler(int kind, const gk::Win_Message& message) {
  if (kind == gk::PushButton) {
    switch (message.value1) {
      case button_hkl_start: start_generation(); break;
      case button_hkl_stop: stop_generation(); break;
      case button_hkl_change: change_group(); break;
      case button_hkl_close: close_window(); break;
      default: break;
    }
  } else if (kind == gk::CloseRequest) {
    close_window();
  } else if (kind == gk::FieldChanged && message.value1 == message.value2) {
    if (const int k = index_of(slider_hkl_cell, message.value1); k >= 0) {
      slider_moved(k);
    } else if (const int f = index_of(fine_hkl_cell, message.value1); f >= 0) {
      fine_toggled(f);
    }
  }
}

}  // namespace vantor2006

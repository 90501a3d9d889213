// The propagation-vector search input: the dialog of its parameters and the
// .sat keyword file, one keyword a line, the peaks as a "2THETA_LIST" of
// position, intensity and background in 15 columns with 5 decimals.
#include "propagation_vector_input.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "program_dialogs.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

std::function<std::tm()>& clock_function() {
  static std::function<std::tm()> clock;
  return clock;
}

std::string cut(const std::string& text, std::size_t width) {
  const std::string t = trimmed(adjustl(text));
  return t.size() > width ? trimmed(t.substr(0, width)) : t;
}

std::string two(int v) { return fio::fmt("(I2.2)", v); }

// The peak lines: N the points of the last pattern counted, never more than
// the peak list holds.
std::vector<std::string> peak_lines() {
  int n = vp.Npat >= 1 && vp.Npat <= vp.nombre_de_points.size() ? vp.nombre_de_points(vp.Npat) : 0;
  const int listed = std::min({vp.npeak, vp.position_pic.size(), vp.intensite_pic.size(), vp.background_pic.size()});
  n = std::clamp(n, 0, std::max(listed, 0));
  std::vector<std::string> lines;
  const float base = vp.difference_shift;
  for (int i = 1; i <= n; ++i)
    lines.push_back(fio::fmt("(3F15.5)", vp.position_pic(i), vp.intensite_pic(i) + base, vp.background_pic(i) + base));
  return lines;
}

}  // namespace

float shown_wavelength(float previous) {
  auto wavelength_of = [](int p) {
    return p >= 1 && p <= vp.longueur_d_onde.size() ? std::optional<float>(vp.longueur_d_onde(p)) : std::nullopt;
  };
  std::optional<float> found;
  if (vp.nb_pattern_to_plot == 1) {
    found = wavelength_of(vp.num_file_on_screen);
  } else if (vp.step_file != 0) {
    for (int p = vp.first_file; vp.step_file > 0 ? p <= vp.last_file : p >= vp.last_file; p += vp.step_file) {
      if (p >= 1 && p <= vp.trace_pattern.size() && vp.trace_pattern(p)) {
        found = wavelength_of(p);
        break;
      }
    }
  }
  const float w = found.value_or(previous);
  return w < 0.001f ? 1.0f : w;
}

std::optional<std::string> choose_sat_file(const std::string& kind, const std::string& last) {
  std::string file = last;
  if (!rw::get_save_file_name(file, kit_text(kind), vp.data_directory, kit_text(kind + "|*.sat|"))) return {};
  std::string name, directory;
  get_name_directory(file, name, directory);
  test_extension(name, ".sat");
  vp.data_directory = directory;
  vp.current_file_name = name;
  return directory + name;
}

Dravik_Parameters& dravik_parameters() {
  static Dravik_Parameters parameters;
  return parameters;
}

std::tm input_file_time() {
  if (clock_function()) return clock_function()();
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

void set_input_file_clock(std::function<std::tm()> clock) { clock_function() = std::move(clock); }

void save_as_dravik_file() {
  dialog_box_dravik();
  if (!vp.click_on_ok) return;
  create_dravik_file();
  vp.selected_points_number = 0;
}

void dialog_box_dravik() {
  Dravik_Parameters& d = dravik_parameters();
  if (trimmed(d.title).empty()) d.title = cut(vp.PRF_title, 128);
  d.wavelength = shown_wavelength(d.wavelength);
  d.wavelength_text = transf_variable_text_formate(d.wavelength);
  auto label = [](const char* text, int y) {
    return rw::Dialog_t{.kind = rw::DI_STATIC, .label = text, .x = 10, .y = y, .width = 150, .height = 10};
  };
  auto edit = [](const std::string& text, int y, int width) {
    return rw::Dialog_t{.kind = rw::DI_EDIT, .text = trimmed(text), .x = 160, .y = y, .width = width, .height = 10};
  };
  auto radio = [](const char* text, bool set, int x, int width) {
    return rw::Dialog_t{.kind = rw::DI_RADIO, .label = text, .value = set ? 1 : 0, .x = x, .y = 122, .width = width};
  };
  std::vector<rw::Dialog_t> items{
      label("Title", 10),
      edit(d.title, 10, 200),
      label("Lattice type", 26),
      edit(vp.PRF_spgr, 26, 200),
      label("Cell parameters", 42),
      edit(vp.PRF_cell, 42, 200),
      label("Tolerance (TOF/2theta)", 58),
      edit(d.tolerance, 58, 200),
      label("K range (kx_min, kx_max, ky_min ...)", 74),
      edit(d.k_range, 74, 200),
      label("Number of points (Na*Nb*Nc)", 90),
      edit(d.grid, 90, 200),
      label("Wavelength (CW) / dtt1 (TOF)", 106),
      edit(d.wavelength_text, 106, 55),
      radio("Short output", true, 10, 95),
      radio("Long output", false, 110, 95),
      radio("No ouput of intermediate calculations", false, 210, 180),
      rw::Dialog_t{.kind = rw::DI_CHECK, .label = "Search of special k-vectors", .value = 1, .x = 10, .y = 138,
                   .width = 100},
      rw::Dialog_t{.kind = rw::DI_OK, .label = "OK", .x = 150, .y = 163},
      rw::Dialog_t{.kind = rw::DI_CANCEL, .label = "Cancel", .x = 250, .y = 163},
  };
  vp.click_on_ok = false;
  if (show_dialog(items, "Input parameters for Dravik", menu_module().fenetre_principale, 0.0f, 0.0f, 400, 183) !=
      rw::IDOK)
    return;
  auto text = [&](int item) { return items[static_cast<std::size_t>(item - 1)].text; };
  d.title = cut(text(2), 128);
  vp.PRF_spgr = cut(text(4), 64);
  vp.PRF_cell = cut(text(6), 64);
  d.tolerance = cut(text(8), 64);
  d.k_range = cut(text(10), 64);
  d.grid = cut(text(12), 64);
  d.wavelength_text = cut(text(14), 64);
  d.short_output = items[14].value == 1;
  d.long_output = items[15].value == 1;
  d.no_output = items[16].value == 1;
  d.special_k = items[17].value == 1;
  vp.click_on_ok = true;
}

void create_dravik_file() {
  Dravik_Parameters& d = dravik_parameters();
  if (const std::optional<std::string> chosen = choose_sat_file("Save as Dravik input file", d.last_file)) {
    const std::string& path = *chosen;
    const std::string name = vp.current_file_name;
    const std::tm t = input_file_time();
    std::string text = "! Input file for Dravik (QMB)\n";
    text += "! created by Vantor: " + two(t.tm_mday) + "-" + two(t.tm_mon + 1) + "-" +
            fio::fmt("(I4)", t.tm_year + 1900) + "  at " + two(t.tm_hour) + ":" + two(t.tm_min) + ":" +
            two(t.tm_sec) + "\n";
    text += "! PRF data file : " + trimmed(vp.scroll_name(SCROLL_PROFILE)) + "\n";
    text += "TITLE " + trimmed(d.title) + "\n";
    text += "SPGR  " + trimmed(vp.PRF_spgr) + "\n";
    text += "CELL  " + trimmed(vp.PRF_cell) + "\n";
    text += std::string(d.long_output ? "LONG-OUTPUT" : d.no_output ? "NO-OUTPUT" : "SHORT-OUTPUT") + "\n";
    if (d.special_k) text += "K_COMMENSURATE\n";
    text += "CWTOL " + trimmed(d.wavelength_text) + "    " + trimmed(d.tolerance) + "\n";
    text += "K_RANGE " + trimmed(d.k_range) + "\n";
    text += "K_DIV   " + trimmed(d.grid) + "\n";
    text += "! peak_position  peak_intensity  peak_background\n";
    const std::vector<std::string> peaks = peak_lines();
    text += "2THETA_LIST  " + fio::fmt("(I4)", static_cast<int>(peaks.size())) + "\n";
    for (const std::string& line : peaks) text += line + "\n";
    // A file that cannot be written is reported by name: no question then.
    if (!write_output_file(path, text)) return;
    d.last_file = path;
    vp.info_box = message_box(name + " has been created ", "Vantor message:");
  }
  // A cancelled chooser asks about the file chosen last, when there is one.
  if (trimmed(d.last_file).empty()) return;
  if (message_box("Edit Dravik input file ?", "", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDYES)
    edition_fichier(d.last_file);
  if (message_box("Run Dravik ?", "", rw::MB_YESNO | rw::MB_ICONQUESTION) != rw::IDNO)
    rw::spawn({"dravik", d.last_file});
}

}  // namespace vantor

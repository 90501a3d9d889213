/*
 * Turns a unit cell, a wavelength, a 2theta range and a space group into a sorted reflection list,
 * written to two text files and shown in a window. Control runs through hkl_generation: defaults
 * on first use, the dialog, the cell corrected to the group's metric, the range converted to
 * sin(theta)/lambda, then generation, sorting and output. The steps share one parameter record,
 * reached through hkl_gen_module, which outlives the command and also serves the space-group
 * reports. The metric correction depends on the group number chosen in the dialog, so it must
 * follow it.
 */
#include "reflection_list_generator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_realwin.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_symmetry_tables.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace ru = tlvr::reflections_utilities;

constexpr const char* message_title = "Vantor message:";
constexpr float PI = 3.14159265f;
constexpr std::size_t title_width = 32;
constexpr std::size_t symbol_width = 20;
// The list starts at the library's estimate, held to this size, and grows
// when the reflections of the range do not fit.
constexpr std::size_t first_capacity_limit = 1 << 20;
// Tested before the capacity is doubled, so the last list can be longer than this: 200,000,000
// entries would still grow to 400,000,000.
constexpr std::size_t capacity_limit = std::size_t{1} << 28;

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The header of both files; `lead` takes the place of the first blank of
// each text line (" " in gen_hkl.out, "!" in gen_hkl_out.txt).
std::string header(char lead, const Hkl_Gen_Parameters& h, int count) {
  const std::string l(1, lead);
  std::string t;
  auto line = [&t](const std::string& s) { t += s + "\n"; };
  line(l + "HKL list generation:");
  line(l + std::string(19, '-'));
  line(l);
  line(l + "Title:       " + padded(h.hkl_title, title_width));
  line(fio::fmt("(A,F10.5)", l + "Wavelength:  ", h.hkl_wavelength));
  line(fio::fmt("(A,F10.5)", l + "2theta_min:  ", h.hkl_two_theta_min));
  line(fio::fmt("(A,F10.5)", l + "2theta_max:  ", h.hkl_two_theta_max));
  line(l + "Space group: " + padded(h.hkl_spg.HM_Symbol, symbol_width));
  line(fio::fmt("(A,3F10.5)", l + "Cell parameters: ", h.hkl_cell[0], h.hkl_cell[1], h.hkl_cell[2]));
  line(fio::fmt("(A,3F10.5)", l + "Cell angles:     ", h.hkl_cell[3], h.hkl_cell[4], h.hkl_cell[5]));
  line(l);
  line(fio::fmt("(A,I6)", l + "> Number of reflexions: ", count));
  line(l);
  return t;
}

// The unique reflections of the range, or false with the library's
// message shown.
bool generate(const cm::Cell_Type& cell, const cs::Group_Symmetry_Type& group, Hkl_Gen_Parameters& h,
              std::vector<ru::Hkl_Short_Type>& list) {
  const int estimate = ru::get_maxnumref(h.hkl_stl_max, cell.Dir_Vol, h.hkl_stl_min);
  std::size_t capacity = std::min(static_cast<std::size_t>(std::max(estimate, 0)), first_capacity_limit);
  for (;;) {
    list.assign(capacity, ru::Hkl_Short_Type{});
    int count = 0;
    ru::hkl_gen(cell, group, true, h.hkl_stl_min, h.hkl_stl_max, count, list);
    // The estimate counts the lattice points of the shell: a thin shell may
    // hold more reflections than it says. A full list is made larger.
    const bool full = static_cast<std::size_t>(count) == capacity;
    // An error with room left in the list is not taken as a lack of room and goes to the message
    // below. The floor of 64 lets a capacity of 0 grow, since doubling alone would leave it at 0.
    if (ru::refl_error && full && capacity < capacity_limit) {
      capacity = std::max<std::size_t>(2 * capacity, 64);
      continue;
    }
    if (ru::refl_error) {
      message_box(ru::refl_error_text, message_title);
      ru::init_err_refl();
      return false;
    }
    // Recorded on success, so a failed run leaves the count of the run before. Cutting the list to
    // the count makes list.size() and hkl_nb_reflexions agree, which the sort in hkl_generation
    // relies on.
    h.hkl_nb_reflexions = count;
    list.resize(static_cast<std::size_t>(count));
    return true;
  }
}

}  // namespace

Hkl_Gen_Parameters& hkl_gen_module() {
  static Hkl_Gen_Parameters parameters;
  return parameters;
}

const std::array<std::string, space_group_count>& space_group_symbols() {
  static const std::array<std::string, space_group_count> symbols = [] {
    std::array<std::string, space_group_count> s;
    for (int n = 1; n <= space_group_count; ++n)
      s[static_cast<std::size_t>(n - 1)] = tlvr::symmetry_tables::standard_short_symbol(n);
    return s;
  }();
  return symbols;
}

// Group 14 gives " 14. P 21/C". The dialog code takes this text apart again at the dot, so the two
// must change together. n is not checked here and must lie between 1 and 230.
std::string space_group_entry(int n) {
  return fio::fmt("(I3)", n) + ". " + trimmed(space_group_symbols()[static_cast<std::size_t>(n - 1)]);
}

void init_hkl_generation_parameters() {
  Hkl_Gen_Parameters& h = hkl_gen_module();
  const Unit_Cell_Record& u = vp.unit_cell;
  for (std::size_t i = 0; i < 3; ++i) {
    h.hkl_cell[i] = u.length[i];
    h.hkl_cell[i + 3] = u.angle[i];
  }
  // A wavelength of 0.1 or more is kept, so one read earlier by read_pcr_file survives the first
  // use of the dialog.
  if (h.hkl_wavelength < 0.1f) h.hkl_wavelength = vp.wave_cu_Ka[0];
  h.hkl_two_theta_min = 0.0f;
  h.hkl_two_theta_max = 180.0f;
  h.hkl_title = std::string(title_width, ' ');
  h.hkl_init_done = 1;
}

bool get_hkl_generation_parameters() {
  Hkl_Gen_Parameters& h = hkl_gen_module();
  // Unset or tiny values are replaced in the record itself before the dialog opens, so the
  // defaults of 10 A and 90 degrees stay there even after a cancel.
  for (std::size_t i = 0; i < 3; ++i) {
    if (h.hkl_cell[i] < 0.1f) h.hkl_cell[i] = 10.0f;
    if (h.hkl_cell[i + 3] < 0.1f) h.hkl_cell[i + 3] = 90.0f;
  }
  if (h.hkl_spg_number < 1 || h.hkl_spg_number > space_group_count) h.hkl_spg_number = 1;

  std::vector<std::string> entries;
  for (int n = 1; n <= space_group_count; ++n) entries.push_back(space_group_entry(n));
  const int font = vp.dialog_box_font;
  std::array<rw::Dialog_t, 24> items;
  auto label = [&](int item, const char* text, int x, int y) {
    rw::set_dialog_item(items[static_cast<std::size_t>(item - 1)],
                        {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = 100, .font = font});
  };
  auto edit = [&](int item, const std::string& text, int x, int y, int width) {
    rw::set_dialog_item(items[static_cast<std::size_t>(item - 1)],
                        {.kind = rw::DI_EDIT, .text = adjustl(text), .x = x, .y = y, .width = width, .font = font});
  };
  label(1, "TITLE :", 10, 10);
  edit(2, trimmed(h.hkl_title), 45, 10, 100);
  static const std::array<const char*, 6> cell_labels{"a (A):",       "b (A):",       "c (A):",
                                                      "alpha (deg):", "beta (deg) :", "gamma (deg):"};
  // Lengths fill the left column, angles the right one. For i = 4, beta, the label is item 11 and
  // the field item 12, stored at items[11], both at y = 32 + 11 = 43.
  for (int i = 0; i < 6; ++i) {
    const bool angle = i >= 3;
    const int y = 32 + 11 * (i % 3);
    label(3 + 2 * i, cell_labels[static_cast<std::size_t>(i)], angle ? 100 : 10, y);
    edit(4 + 2 * i, fio::fmt(angle ? "(F10.3)" : "(F10.5)", h.hkl_cell[static_cast<std::size_t>(i)]),
         angle ? 155 : 45, y, 50);
  }
  label(15, "Enter wavelength (A):", 10, 76);
  edit(16, fio::fmt("(F10.5)", h.hkl_wavelength), 95, 76, 50);
  label(17, "2Theta_min (deg):", 10, 87);
  edit(18, transf_variable_text_formate(h.hkl_two_theta_min), 95, 87, 50);
  label(19, "2Theta_max (deg):", 10, 98);
  edit(20, transf_variable_text_formate(h.hkl_two_theta_max), 95, 98, 50);
  label(21, "Space group:", 10, 109);
  rw::set_dialog_item(items[21], {.kind = rw::DI_LIST, .value = h.hkl_spg_number, .x = 95, .y = 109, .width = 100,
                                  .height = 100, .entries = entries, .font = font});
  rw::set_dialog_item(items[22], {.kind = rw::DI_OK, .label = "OK", .x = 66, .y = 214, .width = 30});
  rw::set_dialog_item(items[23], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 133, .y = 214, .width = 30});
  const int code =
      show_dialog(items, "Enter HKL generation parameters:", menu_module().fenetre_principale, 0.3f, 0.3f, 0);
  if (code != rw::IDOK) return false;
  for (int i = 0; i < 6; ++i)
    if (trimmed(items[static_cast<std::size_t>(3 + 2 * i)].text).empty()) return false;

  h.hkl_title = padded(items[1].text.substr(0, std::min(items[1].text.size(), title_width)), title_width);
  // The cell and the wavelength, each stored as it is read.
  for (int i = 0; i < 7; ++i) {
    float value = 0.0f;
    if (!read_real(items[static_cast<std::size_t>(i < 6 ? 3 + 2 * i : 15)].text, value)) return false;
    (i < 6 ? h.hkl_cell[static_cast<std::size_t>(i)] : h.hkl_wavelength) = value;
    // The negated comparison refuses a NaN too. The refused value is already stored by now; a
    // length or angle this small is replaced by 10 or 90 when the dialog next opens.
    if (!(value >= 1.0e-6f)) return false;
  }
  float value = 0.0f;
  if (!read_real(items[17].text, value)) return false;
  h.hkl_two_theta_min = value < 1.0e-6f ? 0.0f : value;
  if (!read_real(items[19].text, value)) return false;
  h.hkl_two_theta_max = value < 1.0e-6f ? 180.0f : value;
  // A reversed range is widened, not swapped: 40 to 20 becomes 0 to 180. Equal limits pass
  // unchanged.
  if (h.hkl_two_theta_max < h.hkl_two_theta_min) {
    h.hkl_two_theta_min = 0.0f;
    h.hkl_two_theta_max = 180.0f;
  }

  // The group: the number before the "." of the chosen entry, the symbol
  // after it.
  const int chosen = std::clamp(items[21].value, 1, space_group_count);
  std::string entry = entries[static_cast<std::size_t>(chosen - 1)];
  // The 20 characters include the five of the number, dot and blank, so 15 remain for the symbol.
  entry = entry.substr(0, std::min(entry.size(), symbol_width));
  const std::size_t dot = entry.find('.');
  int number = chosen;
  if (dot != std::string::npos && read_integer(entry.substr(0, dot), number)) h.hkl_spg_number = number;
  h.hkl_spg_symbol = adjustl(dot == std::string::npos ? entry : entry.substr(dot + 1));

  // The program's cell takes the values as typed.
  for (std::size_t i = 0; i < 3; ++i) {
    // Copied before hkl_generation calls verif_cell_parameters, whose changes therefore reach the
    // list's cell and not the program's.
    vp.unit_cell.length[i] = h.hkl_cell[i];
    vp.unit_cell.angle[i] = h.hkl_cell[i + 3];
  }
  return true;
}

// Tests the group number from the highest system down, so a lower bound is enough in each branch.
// Dependent lengths are overwritten from a, not averaged: group 225 with lengths 5, 6, 7 becomes
// 5, 5, 5 with right angles. Groups 1 and 2 are triclinic and keep the cell as typed.
void verif_cell_parameters() {
  Hkl_Gen_Parameters& h = hkl_gen_module();
  std::array<float, 6>& c = h.hkl_cell;
  const int n = h.hkl_spg_number;
  if (n >= 195) {
    c[1] = c[2] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  } else if (n >= 143) {
    // Trigonal and hexagonal groups share this branch, so a rhombohedral group is given hexagonal
    // axes too.
    c[1] = c[0];
    c[3] = c[4] = 90.0f;
    c[5] = 120.0f;
  } else if (n >= 75) {
    c[1] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  } else if (n >= 16) {
    c[3] = c[4] = c[5] = 90.0f;
  } else if (n >= 3) {
    // Monoclinic with b as the unique axis: beta, c[4], is the free angle and stays as typed.
    c[3] = c[5] = 90.0f;
  }
}

// Computes 2 asin(x) through the arctangent. With wavelength 2 and stl 0.25, x is 0.5, the
// arctangent of 0.5 / 0.866 is 30 degrees and the result is 60. The test on x * x keeps out a zero
// divisor and a negative square root, which x = 1 or rounding just above it would bring.
float calcul_2theta(float stl, float wavelength) {
  const float x = wavelength * stl;
  if (x * x < 1.0f) return 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / PI;
  return 180.0f;
}

void hkl_generation() {
  Hkl_Gen_Parameters& h = hkl_gen_module();
  if (h.hkl_init_done == 0) init_hkl_generation_parameters();
  if (!get_hkl_generation_parameters()) return;
  verif_cell_parameters();
  // Dividing by 360 halves the angle and turns it into radians in one step: 2theta 60 with
  // wavelength 2 gives sin(30) / 2 = 0.25. The dialog has already refused a wavelength near zero.
  h.hkl_stl_min = std::sin(h.hkl_two_theta_min * PI / 360.0f) / h.hkl_wavelength;
  h.hkl_stl_max = std::sin(h.hkl_two_theta_max * PI / 360.0f) / h.hkl_wavelength;

  cm::init_err_crys();
  cm::Cell_Type cell;
  cm::set_crystal_cell({h.hkl_cell[0], h.hkl_cell[1], h.hkl_cell[2]}, {h.hkl_cell[3], h.hkl_cell[4], h.hkl_cell[5]},
                       cell);
  if (cm::crys_error) {
    message_box(cm::crys_error_text, message_title);
    cm::init_err_crys();
    return;
  }
  cs::Group_Symmetry_Type group;
  cs::set_spacegroup(h.hkl_spg_symbol, group);
  if (cs::symm_error) {
    message_box(cs::symm_error_text, message_title);
    cs::init_err_symm();
    return;
  }
  // Stored once the library has accepted the symbol, so a refused symbol leaves the former group
  // for the reports.
  h.hkl_spg = group;
  std::vector<ru::Hkl_Short_Type> list;
  if (!generate(cell, h.hkl_spg, h, list)) return;

  // Increasing sin(theta)/lambda, equal values in the order of the index
  // sort.
  const int n = h.hkl_nb_reflexions;
  std::vector<float> stl(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) stl[i] = list[i].Stl;
  std::vector<int> order;
  // The order comes back as positions counted from 1, hence the "- 1" when the loop below looks up
  // the list, which itself is not rearranged.
  if (n > 0) tlvr::math_general::sort_r(stl, n, order);

  std::error_code ec;
  const std::string directory = std::filesystem::current_path(ec).string();
  h.hkl_out_file = trimmed(directory) + separator + "gen_hkl.out";
  h.hkl_txt_file = trimmed(directory) + separator + "gen_hkl_out.txt";
  std::string out = header(' ', h, n) + "          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)\n \n";
  std::string txt = header('!', h, n) + "!         2theta(deg)    h   k   l\n!\n";
  for (int i = 1; i <= n; ++i) {
    const ru::Hkl_Short_Type& r = list[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)] - 1)];
    const float two_theta = calcul_2theta(r.Stl, h.hkl_wavelength);
    // From d = 1 / (2 stl): an stl of 0.25 gives 2 A.
    const float d = 0.5f / r.Stl;
    out += fio::fmt("(I6,1X,3I4,I6,6X,F8.5,4X,F8.5,8X,F7.3)", i, r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Refl_Mult, r.Stl,
                    d, two_theta) +
           "\n";
    txt += fio::fmt("(F7.3,3X,A,3I4,A)", two_theta, "(", r.Hkl[0], r.Hkl[1], r.Hkl[2], ")") + "\n";
  }
  // A file that cannot be written is named in the writer's box; the command
  // ends there.
  if (!write_output_file(h.hkl_out_file, out)) return;
  // If this second file fails, the first is already on disk, but no window opens and no closing
  // box appears.
  if (!write_output_file(h.hkl_txt_file, txt)) return;

  h.hkl_window = rw::create_window(kit_text("HKL list: " + trimmed(h.hkl_out_file)), rw::SCROLL_TEXT, 0.5f, 0.05f,
                                   0.45f, 0.45f, 0, rw::load_icon("vantor_icon"), h.hkl_out_file);
  rw::capture_mouse_events(h.hkl_window, drag_proc, rw::MOUSE_DRAG_OUT);
  message_box("hkl list stored in the " + trimmed(h.hkl_out_file) + " and " + trimmed(h.hkl_txt_file) + " file",
              message_title);
}

}  // namespace vantor

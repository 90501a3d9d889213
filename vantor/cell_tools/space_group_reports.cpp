/*
 * Writes the library's description of a space group to sg.out and shows it in a window, and reads
 * the cell, wavelength or group from a control file. Both parts meet in the record of
 * hkl_gen_module: read_pcr_file and the typing loop put a group there, and get_spg_info reports
 * the one it finds when called in its "PCR" mode. Window handles are kept in vp, so a new report
 * can replace the window of the last one.
 */
#include "space_group_reports.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cell_calculators.h"
#include "pattern_writers.h"
#include "reflection_list_generator.h"
#include "small_routines.h"
#include "mouse_modes.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_string_utilities.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace ru = tlvr::reflections_utilities;

constexpr const char* prompt_title = "Space group infos (sg.out):";
constexpr std::size_t symbol_width = 20;
constexpr std::size_t control_line_width = 256;
// The in-memory unit the library's report is written to.
constexpr int report_unit = 97;

// Worked out again at each call, so the writing, the window and the final removal agree only while
// the working directory stays the same.
std::string sg_out() {
  std::error_code ec;
  return trimmed(std::filesystem::current_path(ec).string()) + separator + "sg.out";
}

// Sets the caller's handle to 0 in every case, so a second call does nothing and a window the user
// has already closed is simply forgotten.
void close_window(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

// The report of the group into sg.out; false (the writer's box shown) when
// the file cannot be written.
bool write_report(const cs::Group_Symmetry_Type& group) {
  std::string text;
  {
    // Both library calls print to the unit, one after the other, and the redirection collects them
    // as one text. The text is taken out before the block ends and the redirection with it.
    fio::Unit_Redirect unit(report_unit);
    cs::write_spacegroup(group, report_unit, true);
    ru::search_extinctions_iunit(group, report_unit);
    text = unit.output();
  }
  return write_output_file(sg_out(), text);
}

// The report window on sg.out, in place of the one open.
void show_report(const std::string& title, float top) {
  close_window(vp.sg_infos_output_window);
  const int window = rw::create_window(kit_text(title), rw::SCROLL_TEXT, 0.15f, top, 0.7f, 0.6f, 0,
                                       rw::load_icon("vantor_icon"), sg_out());
  rw::write_scroll_line(window, "");
  rw::capture_mouse_events(window, drag_proc, rw::MOUSE_DRAG_OUT);
  vp.sg_infos_output_window = window;
}

void typing_loop() {
  close_window(vp.sg_infos_window);
  const int window = rw::create_window(kit_text(prompt_title), rw::SCROLL_TEXT, 0.15f, 0.01f, 0.7f, 0.24f, 0,
                                       rw::load_icon("vantor_icon"));
  vp.sg_infos_window = window;
  const std::string rule = "     " + std::string(47, '-');
  for (const std::string& line : {rule, std::string("            Space group program"),
                                  std::string("             (with the Talvor crystallographic library)"), rule,
                                  std::string()})
    rw::write_scroll_line(window, line);
  const std::string question = "   > Please enter space group (H-M, Hall, number): [exit=CR]";
  for (;;) {
    if (rw::window_exists(window)) {
      rw::write_scroll_line(window, "");
      rw::write_scroll_line(window, question);
    }
    const std::optional<std::string> answer = typed_line(window, prompt_title, question);
    if (!answer) {
      // The typing window was closed: the last report stays on the screen.
      close_window(vp.sg_infos_window);
      break;
    }
    if (trimmed(*answer).empty()) {
      close_window(vp.sg_infos_window);
      close_window(vp.sg_infos_output_window);
      break;
    }
    const std::string symbol = answer->substr(0, std::min(answer->size(), symbol_width));
    cs::Group_Symmetry_Type group;
    cs::set_spacegroup(symbol, group);
    // The held group and the last report stay as they were, because the new group is stored only
    // after this test.
    if (cs::symm_error) {
      message_box(cs::symm_error_text, "Vantor message:");
      cs::init_err_symm();
      continue;
    }
    // Only the group changes: hkl_spg_symbol and hkl_spg_number keep their values, so the
    // reflection-list dialog still opens on its former entry.
    hkl_gen_module().hkl_spg = group;
    if (!write_report(group)) continue;
    show_report(prompt_title, 0.25f);
  }
  std::error_code ec;
  // Reached from both ways out of the loop. The error_code form lets a missing sg.out pass without
  // an exception.
  std::filesystem::remove(sg_out(), ec);
}

// The lines of a control file, each cut to the reader's width.
std::optional<std::vector<std::string>> control_lines(const std::string& file) {
  std::ifstream in(trimmed(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (read_line(in, line, control_line_width) == 0) lines.push_back(line);
  return lines;
}

// The lines after the first one holding the marker (compared in upper case
// when `any_case`), as one text of records; nothing without such a line.
std::optional<std::string> after_marker(const std::vector<std::string>& lines, const std::string& marker,
                                        bool any_case = false) {
  using tlvr::string_utilities::u_case;
  const std::string wanted = any_case ? u_case(marker) : marker;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if ((any_case ? u_case(lines[i]) : lines[i]).find(wanted) == std::string::npos) continue;
    std::string text;
    // The lines are joined so that a list read from the text can run on over several of them. A
    // marker on the last line gives an empty text, which is not the same as no marker.
    for (std::size_t j = i + 1; j < lines.size(); ++j) text += lines[j] + "\n";
    return text;
  }
  return std::nullopt;
}

}  // namespace

void get_spg_info(const std::string& mode) {
  // substr accepts a mode shorter than three characters, which then goes to the typing loop.
  if (mode.substr(0, 3) != "PCR") {
    typing_loop();
    return;
  }
  const cs::Group_Symmetry_Type& group = hkl_gen_module().hkl_spg;
  if (group.Spg_Number == 0) return;
  if (!write_report(group)) return;
  show_report("PCR space group infos:", 0.05f);
}

void read_pcr_file(const std::string& file, const std::string& mode) {
  const std::optional<std::vector<std::string>> lines = control_lines(file);
  if (!lines) return;
  Hkl_Gen_Parameters& h = hkl_gen_module();
  fio::Runtime_Error_Kept kept;
  if (mode == "CELL") {
    if (const auto text = after_marker(*lines, "!     a          b         c        alpha      beta       gamma")) {
      // A "/" ends the list: the values after it stay as they are.
      std::array<float, 6> cell{vp.unit_cell.length[0], vp.unit_cell.length[1], vp.unit_cell.length[2],
                                vp.unit_cell.angle[0],  vp.unit_cell.angle[1],  vp.unit_cell.angle[2]};
      // The numbers go into a local copy first, so a failed read leaves both the program's cell
      // and the reflection list's untouched.
      if (fio::read_list(*text, cell) != 0) return;
      for (std::size_t i = 0; i < 3; ++i) {
        vp.unit_cell.length[i] = cell[i];
        vp.unit_cell.angle[i] = cell[i + 3];
      }
    }
    for (std::size_t i = 0; i < 3; ++i) {
      h.hkl_cell[i] = vp.unit_cell.length[i];
      h.hkl_cell[i + 3] = vp.unit_cell.angle[i];
    }
  } else if (mode == "WAVE") {
    // The engine heads the line "! Lambda1  Lambda2    Ratio".
    if (const auto text = after_marker(*lines, "! lambda1", true)) {
      float wavelength = 0.0f;
      // A value below 0.1 stored here is replaced by the copper wavelength if the list's defaults
      // have not been set yet.
      if (fio::read_list(*text, wavelength) == 0) h.hkl_wavelength = wavelength;
    }
  } else if (mode == "SPACE_GROUP") {
    const std::string marker = "<--Space group symbol";
    for (const std::string& line : *lines) {
      const std::size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      // With the marker at column 30 the first 20 characters are kept; with the marker at column 8
      // only the eight in front of it.
      std::string symbol = line.substr(0, std::min(at, symbol_width));
      h.hkl_spg_symbol = adjustl(symbol);
      cs::Group_Symmetry_Type group;
      cs::set_spacegroup(h.hkl_spg_symbol, group);
      if (cs::symm_error) {
        // An unknown symbol is dropped without a message. The empty group carries number 0, which
        // makes get_spg_info return without a report and the reflection-list dialog fall back to
        // group 1.
        group = cs::Group_Symmetry_Type{};
        cs::init_err_symm();
      }
      h.hkl_spg = group;
      h.hkl_spg_number = group.Spg_Number;
      break;
    }
  }
}

}  // namespace vantor

// The two text forms of a map: the keyword map file (.map), the structure in
// the library's keyword format followed by a grid line and the density
// values, converted here into a binary map file that the loader then reads;
// and the section file (.asc), the current layer of the resampled map
// written as text. An .asc name opens the file only: its map is the binary
// map file of the same stem.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gorvex.h"
#include "tlvr_density_maps.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_structure_files.h"

namespace gorvex {

using tlvr::fortran_io::fmt;
using tlvr::text::trimmed;

namespace {

constexpr std::size_t title_width = 80;

void failure(const std::string& message) {
  tlvr::message_boxes::show_error_box(message);
  Gorvex_Error = true;
}

// The tokens of free-format text: separated by blanks, tabs and commas.
template <class F>
bool for_each_token(const std::string& line, F&& take) {
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == ',' || line[p] == '\r')) ++p;
    if (p >= line.size()) break;
    std::size_t q = p;
    while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != ',' && line[q] != '\r') ++q;
    if (!take(line.substr(p, q - p))) return false;
    p = q;
  }
  return true;
}

bool whole_real(const std::string& token, float& value) {
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end == token.c_str() || *end != '\0' || !std::isfinite(v) || std::abs(v) > 3.0e38) return false;
  value = static_cast<float>(v);
  return true;
}

bool whole_integer(const std::string& token, int& value) {
  char* end = nullptr;
  const long v = std::strtol(token.c_str(), &end, 10);
  if (end == token.c_str() || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  value = static_cast<int>(v);
  return true;
}

bool is_grid_line(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  return first != std::string::npos && line.compare(first, 4, "GRID") == 0;
}

std::string rest_of_grid_line(const std::string& line) { return line.substr(line.find("GRID") + 4); }

}  // namespace

void Open_Ascii_Map_File() {
  std::ifstream in(std::string(trimmed(Ascii_Map_File)));
  if (!in) failure("Opening the Ascii File");
}

void Read_Density_Map_Ascii() {
  Gorvex_Error = false;
  namespace sf = tlvr::structure_files;
  const std::string map_name(trimmed(Ascii_Map_File));
  const std::string bin_name(trimmed(Binary_Map_File));
  // 1. The structure, by the library's reader in its keyword mode.
  Cell_Type cell;
  Group_Symmetry_Type group;
  Atom_List atoms;
  sf::init_err_structure_files();
  sf::read_structure_file(map_name, cell, group, atoms, std::string_view("qzf"));
  if (sf::structure_error) return failure(sf::structure_error_message);

  // 2. The text again: line 2 the title, then up to the grid line.
  std::ifstream in(map_name);
  if (!in) return failure("Opening the Ascii File");
  std::string line, title;
  std::getline(in, line);
  if (std::getline(in, line)) title = line.substr(0, std::min(line.size(), title_width));
  bool grid_found = false;
  while (std::getline(in, line)) {
    if (is_grid_line(line)) {
      grid_found = true;
      break;
    }
  }
  // 4. Nx, Ny, Nz and six integers that are not used; all nine must be there.
  std::array<int, 9> header{};
  std::size_t count = 0;
  if (grid_found) {
    const bool ok = for_each_token(rest_of_grid_line(line), [&](const std::string& t) {
      if (count >= header.size()) return true;
      return whole_integer(t, header[count++]);
    });
    if (!ok) count = 0;
  }
  const std::array<int, 3> n{header[0], header[1], header[2]};
  if (count < header.size() || n[0] <= 0 || n[1] <= 0 || n[2] <= 0)
    return failure("Opening the Ascii File in MAP format (Grid Dimensions)");
  // 5. The keyword line, from column 1.
  if (!std::getline(in, line) || line.compare(0, 11, "DENSITY_MAP") != 0)
    return failure("Keyword DENSITY_MAP not provided!");

  // 6. The values: a grid that could not fit in what is left of the file
  // (at least one character and one separator each) is refused before its
  // array is made.
  const long long points = static_cast<long long>(n[0]) * n[1] * n[2];
  const auto here = in.tellg();
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  in.seekg(here);
  if (here < 0 || end < 0 || points > (static_cast<long long>(end - here) + 1) / 2)
    return failure("Error reading the Ascii File in MAP format (data)");
  tlvr::density_maps::Density_Map work(n[0], n[1], n[2]);
  const auto values = work.values();
  std::size_t filled = 0;
  bool readable = true;
  while (readable && filled < values.size() && std::getline(in, line)) {
    readable = for_each_token(line, [&](const std::string& t) {
      if (filled >= values.size()) return true;
      return whole_real(t, values[filled++]);
    });
  }
  if (!readable || filled < values.size()) return failure("Error reading the Ascii File in MAP format (data)");
  in.close();

  // 3, 7, 8. The job of the converted map and its statistics and frame.
  Gorvex_Job_Type& job = Fourier_Job;
  job.title = title;
  job.synthesis = 1;
  job.f000 = 0.0f;
  job.scale = 1.0f;
  job.grid = n;
  float maximum = 0, minimum = 0, mean = 0, sigma = 0;
  tlvr::density_maps::Map_Statistics(work, maximum, minimum, mean, sigma);
  std::array<std::array<float, 2>, 3> limits{};
  Vec3 steps{};
  for (std::size_t d = 0; d < 3; ++d) {
    limits[d] = {0.0f, 1.0f};
    steps[d] = 1.0f / static_cast<float>(n[d]);
  }

  // 9-11. The binary map file, in the layout the loader reads, without
  // peaks; a file that could not be written whole is removed.
  std::ofstream out(bin_name, std::ios::binary | std::ios::trunc);
  if (!out) return failure("Opening the Binary File");
  tlvr::density_maps::Bin_Map_File file;
  file.Title = title;
  file.Version = gorvex_version;
  file.Cell = cell;
  file.Group = group;
  file.Atoms = atoms;
  file.File_Texts = {"", bin_name, "", std::string(trimmed(Atoms_File))};
  file.File_Integers = job.columns;
  file.File_Integer = job.list_kind;
  file.File_Reals = job.distances;
  file.Variable_Reals = {job.f000, job.scale};
  file.Variable_Integer = job.synthesis;
  file.Variable_Range = {job.s_min, job.s_max, job.sigma_cut};
  file.Peaks = 0;
  file.Points = n;
  file.Minimum = minimum;
  file.Maximum = maximum;
  for (std::size_t d = 0; d < 3; ++d) {
    file.Ranges[2 * d] = limits[d][0];
    file.Ranges[2 * d + 1] = limits[d][1];
  }
  file.Steps = steps;
  file.Tail = {mean, sigma};
  tlvr::density_maps::write_bin_map_file(file, work, out);
  out.close();
  if (!out) {
    std::error_code ignored;
    std::filesystem::remove(bin_name, ignored);
    return failure("Opening the Binary File");
  }
  Reflection_File.clear();
  Input_File.clear();
}

void Write_Map_Ascii() {
  Gorvex_Error = false;
  const std::string name(trimmed(Ascii_Map_File));
  std::ofstream out(name, std::ios::trunc);
  if (!out) return failure("Opening the Ascii File");
  std::string title = Map_Title;
  title.resize(title_width, ' ');
  out << title << '\n';
  out << "CELL " << fmt("(6F12.5)", Map_Cell.Lengths[0], Map_Cell.Lengths[1], Map_Cell.Lengths[2],
                        Map_Cell.Angles[0], Map_Cell.Angles[1], Map_Cell.Angles[2])
      << '\n';
  const Section_Frame s = section_frame(Section_Axis);
  const int layer = Layer_Index[static_cast<std::size_t>(Section_Axis - 1)];
  for (int i = 1; i <= s.divisions[0] + 1; ++i)
    for (int j = 1; j <= s.divisions[1] + 1; ++j) {
      float value = 0.0f;
      if (Section_Axis == 2)
        value = plot_grid(layer, i, j);
      else if (Section_Axis == 3)
        value = plot_grid(j, layer, i);
      else
        value = plot_grid(i, j, layer);
      const float h = s.start[0] + static_cast<float>(i - 1) * s.step[0];
      const float v = s.start[1] + static_cast<float>(j - 1) * s.step[1];
      out << fmt("(2F10.4,3X,F15.3)", h, v, value) << '\n';
    }
  out.close();
  if (!out) failure("Opening the Ascii File");
}

std::string export_file_name(const std::string& chosen, const std::string& extension) {
  const std::string name(trimmed(chosen));
  // The first "." of the file's own name: a "." in a folder of the path
  // names no extension.
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dot == std::string::npos ? name + "." + extension : name.substr(0, dot + 1) + extension;
}

void Export_Section_Ascii() {
  namespace gk = tlvr::gui_kit;
  std::string chosen = export_default_name("asc");
  gk::WSelectFile("Fourier Graphic File|*.asc|", gk::SaveDialog | gk::PromptOn, chosen, "Graphics File");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  Ascii_Map_File = export_file_name(chosen, "asc");
  Write_Map_Ascii();
}

}  // namespace gorvex

// Loading the binary map file that fourier writes: the header with the job,
// cell, group and atoms, the density block and the peaks merged with the
// atoms; and the command that runs fourier on an input file first.
#include <algorithm>  // max
#include <array>
#include <cmath>  // ceil, fabs, floor, isfinite
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gorvex.h"
#include "tlvr_binary_records.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace gorvex {

namespace br = tlvr::binary_records;
namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

void failure(const std::string& message) {
  if (!message.empty()) tlvr::message_boxes::show_error_box(message);
  Gorvex_Error = true;
}

// Bytes left in the stream from where it stands; -1 when it cannot tell.
long long bytes_left(std::istream& in) {
  const auto here = in.tellg();
  if (here < 0) return -1;
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  in.seekg(here);
  return end < 0 ? -1 : static_cast<long long>(end - here);
}

// A density no map of the Fourier program holds: beyond it the squares
// summed over the largest grid would overflow.
constexpr float largest_density = 1.0e15f;

// The name a refusal gives the file: "the binary map file x.bin".
std::string map_file_words(std::string_view file) {
  return file.empty() ? std::string("the binary map file") : "the binary map file " + std::string(file);
}

// The reals of a cell record in file order, the sigmas left out.
std::vector<float> derived_words(const tlvr::crystal_metrics::Cell_Type& c) {
  std::vector<float> words(c.Lengths.begin(), c.Lengths.end());
  const auto add = [&words](const auto& m) {
    for (const auto& row : m) words.insert(words.end(), row.begin(), row.end());
  };
  words.insert(words.end(), c.Angles.begin(), c.Angles.end());
  words.insert(words.end(), c.Rec_Lengths.begin(), c.Rec_Lengths.end());
  words.insert(words.end(), c.Rec_Angles.begin(), c.Rec_Angles.end());
  add(c.GD);
  add(c.GR);
  add(c.Cr_Orth_cel);
  add(c.Orth_Cr_cel);
  add(c.BL_M);
  add(c.BL_Minv);
  words.push_back(c.Dir_Vol);
  words.push_back(c.Rec_Vol);
  return words;
}

// Why the cell of a map is no cell: lengths or angles out of range (or no
// numbers), standard deviations that are no deviations of them, or derived
// values (metrics, matrices, volumes) that do not follow from them.
std::string cell_damage(const tlvr::crystal_metrics::Cell_Type& c) {
  namespace cm = tlvr::crystal_metrics;
  static constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  if (const std::optional<std::size_t> k = cm::cell_value_out_of_range(c.Lengths, c.Angles))
    return cm::cell_value_refusal(*k < 3 ? c.Lengths[*k] : c.Angles[*k - 3], *k, names[*k]);
  for (std::size_t k = 0; k < 3; ++k) {
    const bool length_sigma = std::isfinite(c.Lengths_Sig[k]) && c.Lengths_Sig[k] >= 0.0f &&
                              c.Lengths_Sig[k] < cm::largest_cell_length;
    const bool angle_sigma = std::isfinite(c.Angles_Sig[k]) && c.Angles_Sig[k] >= 0.0f && c.Angles_Sig[k] < 180.0f;
    if (!length_sigma || !angle_sigma) return "a standard deviation of its cell is no deviation of a cell value";
  }
  cm::Cell_Type fresh;
  cm::set_crystal_cell(c.Lengths, c.Angles, fresh, std::string(1, c.Cart_Frame));
  const bool built = !cm::crys_error;
  cm::init_err_crys();
  const std::vector<float> read = derived_words(c), made = derived_words(fresh);
  bool same = built;
  for (std::size_t k = 0; k < read.size() && same; ++k)
    same = std::isfinite(read[k]) && std::fabs(read[k] - made[k]) <= 1.0e-3f * std::max(1.0f, std::fabs(made[k]));
  return same ? std::string() : "its metric, matrices or volumes do not follow from its lengths and angles";
}

std::string stem_with(const std::string& name, const std::string& extension) {
  const std::string n(trimmed(name));
  const auto dot = n.rfind('.');
  return (dot == std::string::npos ? n + "." : n.substr(0, dot + 1)) + extension;
}

}  // namespace

void Read_Map_Binary_Header(std::istream& in, std::string_view file) {
  if (Gorvex_Error) return;
  // The job as the map's file records it; it becomes the job only when a map
  // file is the current file. The map of a run of the job's input file holds
  // what the run found (the range of the reflections used, the grid chosen,
  // the peaks): the job keeps what the user set.
  Gorvex_Job_Type job;
  br::Record_Reader r(in);
  std::string title, version;
  r.fields(br::fixed_text(title, 80));
  if (!r.good()) return failure("Error reading the binary file...(Title)");
  job.title = title;
  Map_Title = title;
  r.fields(br::fixed_text(version, 5));
  if (!r.good()) return failure("Version of Fourier-Gorvex NOT FOUND in the binary file");
  Map_Version = version;
  bool ok = false;
  tlvr::crystal_metrics::read_bin_crystal_cell(Map_Cell, in, ok);
  if (!ok) return failure("Error reading the binary file...(Cell...)");
  if (const std::string why = cell_damage(Map_Cell); !why.empty()) {
    std::string text = map_file_words(file) + " holds no cell: " + why;
    text[0] = 'T';
    return failure(text);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    job.cell[i] = Map_Cell.Lengths[i];
    job.cell[i + 3] = Map_Cell.Angles[i];
  }
  tlvr::crystallographic_symmetry::read_bin_spacegroup(Map_Group, in, ok);
  if (!ok) return failure("Error reading the binary file...(Symmetry...)");
  job.group_symbol = std::string(trimmed(Map_Group.HM_Symbol));
  Atom_List atoms;
  tlvr::atom_lists::Load_Atom_List_Binary(atoms, in, ok);
  if (!ok) return failure("Error reading the binary file...(Number of Atoms ...)");
  Map_Atoms = atoms;
  job.atoms = std::move(atoms);

  std::array<std::string, 4> names;
  r.fields(br::fixed_text(names[0], name_width), br::fixed_text(names[1], name_width),
           br::fixed_text(names[2], name_width), br::fixed_text(names[3], name_width), job.columns, job.list_kind,
           job.distances[0], job.distances[1], job.distances[2]);
  if (!r.good()) return failure("Error reading the binary file...(Files...)");

  r.fields(job.f000, job.scale, job.synthesis, job.s_min, job.s_max, job.sigma_cut, Map_Peaks);
  if (!r.good()) return failure("Error reading the binary file...(Variables...)");
  job.n_peaks = Map_Peaks;

  std::array<int, 3> grid{};
  r.fields(grid, Map_Density_Min, Map_Density_Max, Plot_Limits[0], Plot_Limits[1], Plot_Limits[2], Plot_Steps);
  if (!r.good()) return failure("Error reading the binary file...(Grid size of FFT...)");
  Map_Grid = grid;
  job.grid = grid;

  r.fields(Map_Mean, Map_Sigma);
  if (!r.good()) return failure("");
  if (Input_Kind == 0) return;
  // A map file opened: its record is the job. The limits it holds are the
  // range of the reflections the run used, which the four decimals of the
  // input file would cut: they are widened to the next written value, so
  // that the job saved from it takes the same reflections.
  if (std::fabs(job.s_min) > 0.0001f || std::fabs(job.s_max) > 0.0001f) {
    job.s_min = std::floor(job.s_min * 10000.0f) / 10000.0f;
    job.s_max = std::ceil(job.s_max * 10000.0f) / 10000.0f;
  }
  Fourier_Job = std::move(job);
  Input_File = names[0];
  Binary_Map_File = names[1];
  Reflection_File = names[2];
  Atoms_File = names[3];
}

void Allocate_Map_Arrays(std::istream* in) {
  if (Gorvex_Error) return;
  std::array<int, 3> n{};
  for (std::size_t i = 0; i < 3; ++i) n[i] = std::max(Map_Grid[i], 0);
  Map_Grid = n;
  const long long points = static_cast<long long>(n[0]) * n[1] * n[2];
  // A header that announces more densities than the file holds is damaged:
  // refused before anything is allocated for it.
  if (in != nullptr) {
    const long long left = bytes_left(*in);
    if (left >= 0 && points * 4 > left) return failure("Error reading the binary file...(Density Map...)");
  }
  try {
    if (Density_Extents != n || Density_Map.size() != static_cast<std::size_t>(points)) {
      Density_Map.assign(static_cast<std::size_t>(points), 0.0f);
      Density_Extents = n;
    }
    const std::array<int, 3> m{n[0] + 1, n[1] + 1, n[2] + 1};
    if (Plot_Grid_Extents != m) {
      Plot_Grid.assign(static_cast<std::size_t>(m[0]) * m[1] * m[2], 0.0f);
      Plot_Grid_Extents = m;
    }
  } catch (const std::bad_alloc&) {
    failure("");
  }
}

void Read_Map_Binary_Density(std::istream& in, std::string_view file) {
  if (Gorvex_Error) return;
  br::Record_Reader r(in);
  for (std::size_t k = 0; k < Density_Map.size(); ++k) {
    float& v = Density_Map[k];
    r.fields(v);
    if (!r.good()) return failure("Error reading the binary file...(Density Map...)");
    if (std::isfinite(v) && std::fabs(v) <= largest_density) continue;
    // The point as the map numbers it, x fastest, from 1.
    const std::size_t nx = static_cast<std::size_t>(std::max(Map_Grid[0], 1));
    const std::size_t ny = static_cast<std::size_t>(std::max(Map_Grid[1], 1));
    std::string text = map_file_words(file) + " holds a density " +
                       (std::isfinite(v) ? "beyond 1e15 in magnitude" : "that is not a number") + " at point (" +
                       std::to_string(k % nx + 1) + ", " + std::to_string(k / nx % ny + 1) + ", " +
                       std::to_string(k / (nx * ny) + 1) + ")";
    text[0] = 'T';
    return failure(text);
  }
  Extract_Map_Section();
}

void Read_Map_Binary_Peaks(std::istream& in) {
  if (Gorvex_Error || Map_Peaks < 1) return;
  Atom_List merged;
  bool ok = false;
  tlvr::atom_lists::Load_Atom_List_Binary(merged, in, ok);
  if (!ok) return failure("Error reading the binary file...( Peaks data...)");
  // The peaks are what the run found: they are drawn, never taken into the job.
  Map_Atoms = std::move(merged);
}

void Read_Map_Binary(std::istream& in, bool with_peaks, std::string_view file) {
  Read_Map_Binary_Header(in, file);
  Allocate_Map_Arrays(&in);
  Read_Map_Binary_Density(in, file);
  if (with_peaks) Read_Map_Binary_Peaks(in);
}

void Calculate_Fourier_Map() {
  if (Gorvex_Error) return;
  switch (Input_Kind) {
    case 0:
      Run_Fourier_Program();
      if (Gorvex_Error || Gorvex_Cancelled) return;
      Binary_Map_File = stem_with(Input_File, "bin");
      break;
    case 1:
      break;
    case 2:
      Binary_Map_File = stem_with(Ascii_Map_File, "bin");
      Open_Ascii_Map_File();
      if (Gorvex_Error) return;
      break;
    case 3:
      Binary_Map_File = stem_with(Ascii_Map_File, "bin");
      Read_Density_Map_Ascii();
      if (Gorvex_Error) return;
      break;
    default:
      return;
  }
  const std::string file(trimmed(Binary_Map_File));
  std::ifstream in(file, std::ios::binary);
  if (!in) return failure("Error opening the binary file");
  Reset_Graphics_Parameters();
  Read_Map_Binary(in, true, file);
  in.close();
  if (Gorvex_Error) return;
  Set_Menu_Group(menu_edit, true);
  Set_Menu_Group(menu_calculations, true);
  for (const int item : {cmd_plot, cmd_save, cmd_print}) gk::WMenuSetState(item, gk::ItemEnabled, 1);
  gk::WMenuSetState(cmd_fourier, gk::ItemEnabled, Input_Kind == 0 ? 0 : 1);
}

}  // namespace gorvex

// The generic graphics mode: a window of its own (menu 30004, toolbar 30108)
// that plots tabulated curves of a generic data file (.gdf) or of the
// engine's sequential-refinement results (.seq) as lines, markers, error
// bars, histograms, polar or pie charts, prints and exports them; its own
// message loop takes every message of the program while it runs.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vantor2006 {

inline constexpr int generic_menu = 30004, generic_toolbar = 30108;
inline constexpr int max_generic_curves = 40;
inline constexpr int dialog_seq_selection = 175;
inline constexpr int radio_seq_polyline = 1638, radio_seq_histogram = 1639, radio_seq_polar = 1640;
inline constexpr int field_seq_title = 1635, field_seq_x_axis = 1636, field_seq_y_axis = 1637;
inline constexpr int grid_seq_x = 1633, grid_seq_y = 1634;

struct Generic_Graph_Data_Type {
  int window_handle = 0;
  std::string plot_type = "polyl";  // "polyl", "scatt", "histo", "polar", "piech"
  int n_plots = 0;
  std::array<int, max_generic_curves> n_points{};
  std::array<std::string, max_generic_curves> curve_legend;
  std::array<bool, max_generic_curves> show_legend{}, show_errbar{}, show_marker{}, show_scatter{};
  std::string graph_title, legend_x, legend_y, graph_file;
  std::vector<std::string> file_lines;
  // The value tables: rows points (the largest count) by n_plots curves,
  // point i of curve k (both from 0) at i + rows k; 0 beyond a curve's points.
  int rows = 0;
  std::vector<float> x_values, y_values, e_values;

  float x(int i, int k) const { return at(x_values, i, k); }
  float y(int i, int k) const { return at(y_values, i, k); }
  float e(int i, int k) const { return at(e_values, i, k); }

 private:
  float at(const std::vector<float>& t, int i, int k) const {
    const auto index = static_cast<std::size_t>(i) + static_cast<std::size_t>(rows) * static_cast<std::size_t>(k);
    return i >= 0 && k >= 0 && i < rows && index < t.size() ? t[index] : 0.0f;
  }
};

inline Generic_Graph_Data_Type Generic_Graph_Data;

// What the sequential-result reader keeps between its calls.
struct Seq_Selection_Type {
  int n_blocks = 0;
  std::vector<std::pair<int, int>> seq_blocks;  // first and last line of each block, from 1
  int n_phases = 0;
  std::vector<std::string> param_names;
  int n_names = 0;
  std::vector<int> select_x, select_y, select_e, select_m, select_l;
};

inline Seq_Selection_Type Seq_Selection;

// The whole mode: the window opened with the welcome text, or (open at
// once) the file chooser; returns when the user leaves it.
void GenericGraphics_Main(bool open_at_once = false);
// A command of the mode's menu or toolbar: status 0, 1 (failed or
// cancelled), -1 (leave the mode).
void GenericGraphics_Handler(int command, int& status);
void Open_Generic_File(int& status);
void Reset_Generic_Graphics();
void Draw_Generic_Welcome();
void Redraw_Generic_Graphic();
// Reads a generic data file: status 0, or 1 after the error box.
void Read_Gdf_File(const std::string& path, int& status);
// Reads a sequential-result file (or, without re-reading, the one in
// memory) and lets the user choose the quantities in dialog 175.
void Read_Seq_File(const std::string& path, bool reread, int& status);
void Plot_Generic_XY();
void Plot_Generic_Histogram();
void Plot_Generic_Polar();
void Plot_Generic_Pie();
void Print_Generic_Graphic();
// Export as PostScript ("ps") or metafile ("emf", refused on this system).
void Export_Generic_Graphic(const std::string& format);

}  // namespace vantor2006

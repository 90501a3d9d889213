// The look and feel of vantor-2006 that the user adjusts and the
// preferences file keeps: the styles of the twelve profile colour slots and
// of the 2-D, PRF, contour, 3-D, surface and quick-view graphs. The main
// window's and the environment's preferences (window size, start-screen
// colours, confirm on exit, the outside programs, the engine and the console
// prefix) are fields of the start-up configuration that the file overwrites.
//
// Colours are red + 256 green + 65536 blue. A fresh record holds the
// defaults.
#pragma once

#include <array>
#include <string>

namespace vantor2006 {

constexpr int rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

inline constexpr std::size_t graph_title_width = 50;
inline constexpr std::size_t contour_title_width = 120;
inline constexpr int profile_style_rows = 12;

// One profile colour slot (profile n takes row ((n - 1) mod 12) + 1).
struct Profile_Style {
  int line_colour = 0;
  int line_style = 0;   // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash, 4 dot-dot-dash
  int pitch = 1;        // 1 to 5
  int marker_colour = 0;
  int marker_type = 2;  // 1 none, 2 circle, 3 to 8 custom
  int marker_size = 5;
  bool match_colour = true;  // the marker takes the line colour

  friend bool operator==(const Profile_Style&, const Profile_Style&) = default;
};

// A title or an axis label: colour, position, font, style, size.
struct Text_Style {
  int colour = 0;
  int position = 3;
  int font = 1;
  int style = 1;
  int size = 12;

  friend bool operator==(const Text_Style&, const Text_Style&) = default;
};

struct Scale_Style {
  int colour = 0;
  int number_format = 0;
  int font = 1;
  int style = 1;
  int size = 12;

  friend bool operator==(const Scale_Style&, const Scale_Style&) = default;
};

struct Curve_Style {
  int colour = 0;
  int line_style = 0;
  int pitch = 1;
  int marker_type = 2;
  int marker_size = 5;

  friend bool operator==(const Curve_Style&, const Curve_Style&) = default;
};

// Line colours red, blue, yellow, green, magenta, cyan, twice; markers alike.
inline std::array<Profile_Style, profile_style_rows> default_profile_styles() {
  constexpr std::array<int, 6> colours{rgb(255, 0, 0),   rgb(0, 0, 255),   rgb(255, 255, 0),
                                       rgb(0, 255, 0),   rgb(255, 0, 255), rgb(0, 255, 255)};
  std::array<Profile_Style, profile_style_rows> rows{};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r].line_colour = colours[r % colours.size()];
    rows[r].marker_colour = rows[r].line_colour;
  }
  return rows;
}


struct Plot_Preferences_Type {
  std::array<Profile_Style, profile_style_rows> profiles = default_profile_styles();

  // The 2-D graph.
  std::string single_title;
  std::string multi_title = "Plot multi file";
  int frame_background = rgb(150, 200, 150);
  int frame_foreground = rgb(235, 235, 235);
  Text_Style title{rgb(128, 0, 64), 3, 1, 1, 20};
  Text_Style x_label{rgb(0, 64, 128), 3, 1, 1, 15};
  Text_Style y_label{rgb(0, 64, 128), 7, 1, 1, 15};
  int legend_position = 3, legend_font = 1, legend_style = 1, legend_size = 10;
  Scale_Style x_scale{};
  Scale_Style y_scale{};

  // The engine's profile files.
  Curve_Style calc_curve{rgb(0, 0, 0), 0, 1, 2, 5};
  Curve_Style diff_curve{rgb(0, 0, 255), 0, 1, 2, 5};
  int refl_colour = rgb(0, 128, 0);
  int refl_pitch = 1;
  bool refl_live_mode = false;
  int excl_colour = rgb(192, 192, 192);
  bool excl_show = true;
  bool excl_ignore_sides = false;
  bool excl_match_foreground = true;
  bool hide_negative = true;

  // The 2-D contour graph.
  std::string contour_title = "Plot 2D contour multi file";
  int contour_background = rgb(214, 214, 214);
  int contour_foreground = rgb(255, 255, 202);
  int contour_min_z = rgb(50, 50, 235);
  int contour_max_z = rgb(235, 50, 50);
  int contour_type = 1;  // 1 line base fine ... 5 fill custom granulated
  int granularity = 20;
  int contour_levels = 30;
  std::array<int, 20> fill_colours{
      rgb(0, 0, 191),     rgb(0, 0, 251),    rgb(23, 23, 255),   rgb(62, 62, 255),   rgb(31, 131, 184),
      rgb(78, 176, 214),  rgb(128, 128, 255), rgb(3, 222, 222),  rgb(103, 254, 213), rgb(10, 245, 169),
      rgb(10, 245, 128),  rgb(16, 248, 33),  rgb(135, 222, 18),  rgb(199, 247, 53),  rgb(234, 234, 0),
      rgb(255, 255, 0),   rgb(255, 62, 62),  rgb(255, 60, 60),   rgb(255, 0, 0),     rgb(223, 0, 0)};

  // The 3-D graph and the 3-D surface.
  std::string graph3d_title = "Plot 3D multi file";
  int graph3d_background = rgb(220, 200, 253);
  std::string surface_title = "Plot 3D surface multi file";
  int surface_background = rgb(193, 193, 132);
  int surface_lattice = rgb(198, 255, 198);
  int surface_min_z = rgb(128, 0, 0);
  int surface_max_z = rgb(255, 255, 0);
  int surface_type = 1;

  // The quick view of profile files.
  int quick_background = rgb(164, 202, 246);
  int quick_foreground = rgb(255, 255, 255);
  bool quick_match_foreground = true;
  int quick_curve = rgb(192, 192, 192);

  friend bool operator==(const Plot_Preferences_Type&, const Plot_Preferences_Type&) = default;
};

inline Plot_Preferences_Type Plot_Preferences;

}  // namespace vantor2006

// The microstructure files and the two plot forms of their data.
#include "microstructure_files.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "command_dispatcher.h"
#include "store_setup.h"
#include "pattern_loader.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "reader_support.h"
#include "run_boxes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

constexpr int PXMIC = 201, WHP = 202, ASS = 203, IPC = 204;

// One point of a microstructure file as read, with its indices.
struct Mic_Point {
  float x = 0.0f, y = 0.0f;
  int h = 0, k = 0, l = 0;
  // The label of a satellite, whose indices are not integers; empty for a
  // main reflection, labelled from h, k, l.
  std::string label;
};

// What a reader found: its points, whether they carry indices, and whether
// the read ended well.
struct Mic_Read {
  std::vector<Mic_Point> points;
  bool indices = false;
  bool ok = true;
};

std::string hkl_label(int h, int k, int l) { return fio::fmt("(A,3I3,A)", "(", h, k, l, ")"); }

// The number of points a pattern holds.
int point_limit() { return std::max(0, std::min(vp.MaxPoints, vp.X.rows())); }

// Stores one point; at the limit the message of the store and the end of the
// data (the points read are kept). False when the data end here.
bool keep_point(Mic_Read& r, const Mic_Point& p) {
  r.points.push_back(p);
  if (static_cast<int>(r.points.size()) < point_limit()) return true;
  increase_maxpoints(vp.MaxPoints + 1);
  vp.Lecture_ok = true;
  return false;
}

// The first data line, read as text and stepped back over (it is read again
// as data); a read error goes to the common report with the message. The
// status of the read.
int first_data_line(std::string& line, std::optional<std::string_view> message) {
  const long long start = reading::position();
  const int status = reading::next_line(line);
  if (status > 0) {
    vp.ier = status;
    gestion_des_erreurs(vp.current_file_name, message);
    return status;
  }
  reading::back_to(start);
  return status;
}

// The size-strain form of a Williamson-Hall point read from a file.
void to_ass(Mic_Point& p) {
  const float x = p.x, y = p.y;
  p.x = y / (x * x);
  p.y = (y / x) * (y / x);
}

// The points into pattern Npat, the reflection records anew when they carry
// indices.
void commit(const Mic_Read& r) {
  const int n = static_cast<int>(r.points.size());
  for (int i = 1; i <= n; ++i) {
    const Mic_Point& p = r.points[static_cast<std::size_t>(i - 1)];
    vp.X(i, vp.Npat) = p.x;
    vp.Y(i, vp.Npat) = p.y;
  }
  vp.nombre_de_points(vp.Npat) = n;
  if (r.indices) {
    vp.H_ref.allocate(std::max(vp.MaxPoints, n));
    for (int i = 1; i <= n; ++i) {
      const Mic_Point& p = r.points[static_cast<std::size_t>(i - 1)];
      H_Ref_Type& h = vp.H_ref(i);
      h.h = p.h;
      h.k = p.k;
      h.l = p.l;
      h.hkl = p.label.empty() ? hkl_label(p.h, p.k, p.l) : p.label;
    }
  }
  vp.hkl_indices = r.indices;
}

Mic_Read read_pxmic() {
  Mic_Read r;
  r.indices = true;
  std::string line;
  while (true) {
    const int status = reading::next_line(line);
    if (status != 0) break;  // the end of the file ends the data
    // A reflection whose breadth the resolution accounts for has no
    // sample breadth: the engine writes it in a shorter layout with this
    // mark, and it is no point of the plot.
    if (line.find("<- Resolution limited") != std::string::npos) continue;
    std::array<float, 9> widths{};
    float size = 0.0f, strain = 0.0f, h_obs = 0.0f, eta = 0.0f, icalc = 0.0f, iobs = 0.0f, beta_tch = 0.0f,
          position = 0.0f;
    int h = 0, k = 0, l = 0;
    std::string label;
    int read = reading::formatted_values(line, "(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)", widths, size,
                                         strain, h, k, l, position, h_obs, eta, icalc, iobs, beta_tch);
    if (read > 0) {
      // A satellite: the engine writes its indices h + k as reals.
      std::array<float, 3> hkl{};
      read = reading::formatted_values(line, "(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)", widths, size,
                                       strain, hkl, position, h_obs, eta, icalc, iobs, beta_tch);
      if (read == 0) {
        h = static_cast<int>(std::lround(hkl[0]));
        k = static_cast<int>(std::lround(hkl[1]));
        l = static_cast<int>(std::lround(hkl[2]));
        label = fio::fmt("(A,3F6.2,A)", "(", hkl, ")");
      }
    }
    if (!reading::report(read > 0 ? read : 0, "!! Erroneous PXMIC format !!")) {
      r.ok = false;
      return r;
    }
    const float s = widths[0], beta = widths[7];
    if (s < vp.eps) break;
    Mic_Point p{s, beta, h, k, l, label};
    if (vp.ASS_plot) to_ass(p);
    if (!keep_point(r, p)) break;
  }
  return r;
}

Mic_Read read_whp_ass() {
  Mic_Read r;
  std::string line;
  const int first = first_data_line(line, std::nullopt);
  if (first > 0) {
    r.ok = false;
    return r;
  }
  const int columns = first == 0 ? nombre_de_colonnes(line.substr(0, 132)) : 0;
  if (columns != 2 && columns != 5) {
    vp.info_box = message_box("!! Erroneous format !!", "Vantor message:");
    r.ok = false;
    return r;
  }
  r.indices = columns == 5;
  std::vector<double> values;
  while (true) {
    int got = 0;
    const int status = reading::read_free(values, columns, got);
    if (status < 0) break;
    if (status > 0) {
      reading::report_plain(status);
      r.ok = false;
      return r;
    }
    Mic_Point p{static_cast<float>(values[0]), static_cast<float>(values[1]), 0, 0, 0, {}};
    if (r.indices) {
      p.h = static_cast<int>(std::lround(values[2]));
      p.k = static_cast<int>(std::lround(values[3]));
      p.l = static_cast<int>(std::lround(values[4]));
    }
    if (!keep_point(r, p)) break;
  }
  return r;
}

Mic_Read read_ipc() {
  Mic_Read r;
  std::string line;
  const int first = first_data_line(line, "Problem !");
  if (first > 0) {
    r.ok = false;
    return r;
  }
  r.indices = first == 0 && nombre_de_colonnes(line.substr(0, 256)) == 22;
  vp.Lecture_ok = true;
  while (true) {
    if (reading::next_line(line) != 0) break;
    line = line.substr(0, std::min<std::size_t>(line.size(), 256));
    if (trimmed(line).empty()) break;
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::array<float, 19> v{};
    int h = 0, k = 0, l = 0;
    const int status = r.indices ? reading::list_values(line, v, h, k, l) : reading::list_values(line, v);
    if (status < 0) break;  // a line of too few values ends the data
    if (status > 0) {
      reading::report(status, "!! Erroneous IPC format !!");
      r.ok = false;
      return r;
    }
    if (v[0] < vp.eps) break;
    Mic_Point p{v[0], v[14], h, k, l, {}};
    if (vp.ASS_plot) to_ass(p);
    if (!keep_point(r, p)) break;
  }
  return r;
}

// Turns every point of every loaded pattern by `convert`, which is false
// for a point without a real value: such points go, with their labels when
// the pattern is the one the reflection records describe.
template <class Convert>
void convert_all(Convert convert) {
  int dropped = 0;
  for (int p = 1; p <= std::min({vp.Npat, vp.X.columns(), vp.nombre_de_points.size()}); ++p) {
    const int n = std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
    const bool labels = vp.hkl_indices && p == vp.Npat && vp.H_ref.size() >= n;
    int kept = 0;
    for (int i = 1; i <= n; ++i) {
      float x = vp.X(i, p), y = vp.Y(i, p);
      if (!convert(x, y) || !std::isfinite(x) || !std::isfinite(y)) {
        ++dropped;
        continue;
      }
      ++kept;
      vp.X(kept, p) = x;
      vp.Y(kept, p) = y;
      if (labels && kept != i) vp.H_ref(kept) = vp.H_ref(i);
    }
    vp.nombre_de_points(p) = kept;
  }
  if (dropped > 0)
    vp.info_box = message_box(std::to_string(dropped) + " point(s) without a real converted value dropped !",
                              "Vantor warning:");
}

}  // namespace

void lecture_fichier_pxmic() {
  const Mic_Read r = read_pxmic();
  vp.Lecture_ok = r.ok;
  if (r.ok) commit(r);
}

void lecture_fichier_whp_ass() {
  const Mic_Read r = read_whp_ass();
  vp.Lecture_ok = r.ok;
  if (r.ok) commit(r);
}

void lecture_fichier_ipc() {
  const Mic_Read r = read_ipc();
  vp.Lecture_ok = r.ok;
  if (r.ok) commit(r);
}

void lecture_mic_file() {
  const std::string name = trimmed(vp.current_file_name);
  if (!open_data_channel(name)) return;
  Data_Channel& channel = data_channel();
  const int npat_before = vp.Npat, to_plot_before = vp.nb_pattern_to_plot, screen_before = vp.num_file_on_screen;
  const bool sup_file_before = vp.sup_file;
  if (!vp.fichier_tampon) {
    ++vp.Npat;
    ++vp.nb_pattern_to_plot;
    if (vp.nb_pattern_to_plot == 1) vp.num_file_on_screen = 1;
    vp.sup_file = vp.Npat != vp.MaxCourbes;
  }
  const auto give_back = [&] {
    vp.Npat = npat_before;
    vp.nb_pattern_to_plot = to_plot_before;
    vp.num_file_on_screen = screen_before;
    vp.sup_file = sup_file_before;
  };
  if (vp.Npat < 1 || vp.Npat > std::min({vp.X.columns(), vp.data_file.size(), vp.nombre_de_points.size()})) {
    channel.close();
    reading::max_patterns_warning();
    vp.Lecture_ok = false;
    give_back();
    return;
  }
  Data_File_Features_Type& record = vp.data_file(vp.Npat);
  const Data_File_Features_Type record_before = record;
  record.format = vp.Num_file_format;
  record.path = vp.current_file_name;
  vp.sup = 0;
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("read");
  lecture_lignes_commentaires(name);
  const int format = vp.Num_file_format;
  if (!vp.Lecture_ok) {
    // No data line: the skipper said so.
  } else if (format == PXMIC) {
    lecture_fichier_pxmic();
  } else if (format == IPC) {
    lecture_fichier_ipc();
  } else {
    lecture_fichier_whp_ass();
  }
  if (vp.Npat <= vp.sigma.size()) vp.sigma(vp.Npat) = false;
  vp.X_space = 0;
  channel.close();
  if (!vp.Lecture_ok) {
    record = record_before;
    give_back();
    close_reading_data_box();
    return;
  }
  get_name_directory(trimmed(record.path), record.name, record.directory);
  if (!vp.change_legende) {
    const bool whp = format == WHP || (format != ASS && vp.WHP_plot);
    const bool ass = format == ASS || (format != WHP && !vp.WHP_plot && vp.ASS_plot);
    if (whp) {
      vp.legend_X.text = vp.WHP_X_legende;
      vp.legend_Y.text = vp.WHP_Y_legende;
    } else if (ass) {
      vp.legend_X.text = vp.ASS_X_legende;
      vp.legend_Y.text = vp.ASS_Y_legende;
    }
  }
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("process");
  vp.Lecture_ok = true;
}

void change_from_whp_to_ass() {
  convert_all([](float& x, float& y) {
    if (!(x > 0.0f)) return false;
    const float d = x, beta = y;
    x = beta / (d * d);
    y = (beta / d) * (beta / d);
    return true;
  });
  vp.legend_X.text = vp.ASS_X_legende;
  vp.legend_Y.text = vp.ASS_Y_legende;
}

void change_from_ass_to_whp() {
  convert_all([](float& x, float& y) {
    if (!(x > 0.0f) || y < 0.0f) return false;
    const float a = x, b = y;
    x = std::sqrt(b) / a;
    y = b / a;
    return true;
  });
  vp.legend_X.text = vp.WHP_X_legende;
  vp.legend_Y.text = vp.WHP_Y_legende;
}

void save_as_mic_file() {
  std::string title, filter, form;
  if (vp.WHP_plot) {
    title = "Save data as a file for a Williamson Hall plot";
    filter = "Williamson Hall plot file (*.WHP)|*.WHP|";
    form = "! beta_star (A-1) = f[d_star(A-1)]";
  } else if (vp.ASS_plot) {
    title = "Save data as a file for a Average Size-Strain plot";
    filter = "Average Size-Strain plot file (*.ASS)|*.ASS|";
    form = "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]";
  } else {
    return;
  }
  std::string file;
  if (!rw::get_save_file_name(file, kit_text(title), vp.data_directory, kit_text(filter))) return;
  file = trimmed(file);
  if (file.empty()) return;
  std::string name, directory;
  get_name_directory(file, name, directory);
  const int p = vp.num_file_on_screen;
  if (p < 1 || p > std::min({vp.X.columns(), vp.nombre_de_points.size(), vp.data_file.size()})) return;
  std::string text = "! data file: " + trimmed(vp.data_file(p).name) + "\n" + form + "\n!" + std::string(64, '-') +
                     "\n";
  const int n = std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
  for (int i = 1; i <= n; ++i) {
    std::string line = fio::fmt("(2(2X,F12.5))", vp.X(i, p), vp.Y(i, p));
    if (vp.hkl_indices && i <= vp.H_ref.size()) {
      const std::string& label = vp.H_ref(i).hkl;
      const std::size_t last = label.find_last_not_of(' ');
      const std::string inner = last != std::string::npos && last > 1 ? label.substr(1, last - 1) : std::string();
      line += "     " + inner;
    }
    text += line + "\n";
  }
  write_output_file(file, text);
}

}  // namespace vantor

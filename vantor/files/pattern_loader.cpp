// Pattern loading and the column-file reader.
#include "pattern_loader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "program_dialogs.h"
#include "small_routines.h"
#include "raw_data_readers.h"
#include "reader_support.h"
#include "run_boxes.h"
#include "command_dispatcher.h"
#include "pattern_writers.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_realwin.h"
#include "tlvr_system_helpers.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace pp = tlvr::powder_patterns;

// ---------------------------------------------------------------- the channel

bool Data_Channel::open(const std::string& name) {
  close();
  if (unreadable_input(name)) return false;
  auto file = std::make_unique<std::ifstream>(name, std::ios::binary);
  if (!file->is_open()) return false;
  name_ = name;
  in_ = std::move(file);
  return true;
}

void Data_Channel::close() {
  in_.reset();
  name_.clear();
}

int Data_Channel::next(std::string& line) {
  if (!in_) {
    line.clear();
    return -1;
  }
  // The clock is looked at every 1024 lines only: reading stays fast.
  if ((++lines_read_ & 1023u) == 0) serve_window_while_reading();
  return read_line(*in_, line);
}

bool Data_Channel::rewind() {
  if (!in_) return false;
  in_->clear();
  in_->seekg(0);
  return static_cast<bool>(*in_);
}

Data_Channel& data_channel() {
  static Data_Channel channel;
  return channel;
}

namespace {

// The load in progress: its depth (a reader may load another file) and
// when the window was served last.
struct Reading_State {
  int depth = 0;
  std::chrono::steady_clock::time_point served;
};
Reading_State& reading_state() {
  static Reading_State state;
  return state;
}

}  // namespace

Window_Served_While_Reading::Window_Served_While_Reading() {
  Reading_State& r = reading_state();
  if (r.depth++ > 0) return;
  r.served = std::chrono::steady_clock::now();
  const int window = menu_module().fenetre_principale;
  if (window != 0 && tlvr::realwin::window_exists(window)) tlvr::realwin::release_mouse_events(window);
}

Window_Served_While_Reading::~Window_Served_While_Reading() {
  Reading_State& r = reading_state();
  if (--r.depth > 0) return;
  const int window = menu_module().fenetre_principale;
  if (window != 0 && tlvr::realwin::window_exists(window)) bind_mouse_routine(window);
}

bool reading_in_progress() { return reading_state().depth > 0; }

void serve_window_while_reading() {
  Reading_State& r = reading_state();
  if (r.depth == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - r.served < std::chrono::milliseconds(50)) return;
  tlvr::realwin::serve_pending_messages();
  r.served = std::chrono::steady_clock::now();
}

bool unreadable_input(const std::string& name) {
  namespace sh = tlvr::system_helpers;
  return sh::input_file_state(name) == sh::Input_File_State::unreadable;
}

std::string opening_failure(const std::string& name) {
  namespace sh = tlvr::system_helpers;
  std::string why;
  if (sh::input_file_state(name, &why) == sh::Input_File_State::unreadable)
    return "! " + name + " cannot be read: " + why + " !";
  return "! ERROR OPENING THE " + name + " FILE !";
}

bool open_data_channel(const std::string& name) {
  Data_Channel& channel = data_channel();
  channel.close();
  if (channel.open(name)) return true;
  vp.info_box = message_box(opening_failure(name), "Vantor message:");
  vp.Lecture_ok = false;
  return false;
}

namespace {

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// What the loader stores after the reader of each format number.
struct Format_Row {
  int number;
  int px_format;  // NO_CHANGE: left as the reader set it
  int sigma;      // 1 the pattern has sigmas, 0 none, NO_CHANGE left
  bool quendo;    // the data can go to the profile fitting
};
constexpr int NO_CHANGE = -1000;
const Format_Row format_rows[] = {
    {1, NO_CHANGE, 1, true}, {2, 0, 1, true},  {3, 1, 1, true},   {4, 3, 1, true},
    {5, 4, 1, true},         {6, 5, 1, true},  {7, 6, 1, true},   {8, 8, 1, true},
    {9, 9, 1, true},         {10, 11, 1, true}, {11, 12, 1, true}, {12, NO_CHANGE, 1, true},
    {13, 13, 1, true},       {14, NO_CHANGE, NO_CHANGE, true},    {15, NO_CHANGE, 1, true},
    {16, NO_CHANGE, 1, false}, {51, NO_CHANGE, 0, false},         {52, NO_CHANGE, 0, false},
    {53, NO_CHANGE, 0, false}, {54, NO_CHANGE, 1, true},          {55, NO_CHANGE, 1, true},
    {56, 9, 1, true},        {57, NO_CHANGE, 1, true},            {58, 13, 1, true}};

// The row of a format number; nullptr outside the table.
const Format_Row* format_row(int number) {
  for (const Format_Row& r : format_rows)
    if (r.number == number) return &r;
  return nullptr;
}

// The extension after the last "." of the name, lowered (empty without one).
std::string extension_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : l_case(trimmed(name.substr(dot + 1)));
}

// Takes the counters back after a failed load.
void take_back(int n) {
  vp.Npat = std::max(0, vp.Npat - n);
  vp.nb_pattern_to_plot = std::max(0, vp.nb_pattern_to_plot - n);
}

bool extension_check() {
  const int f = vp.Num_file_format;
  if (f != 9 && f != 13 && f != 15) return true;
  vp.PAN_file = PAN_File_Record{};
  vp.RIGAKU_file = vp.BAXS_file = Two_Kinds_Record{};
  const std::string ext = extension_of(vp.current_file_name);
  bool ok = true;
  if (f == 9) {
    if (ext == "uxd") vp.BAXS_file.first = true;
    else if (ext == "dql") vp.BAXS_file.second = true;
    else ok = false;
  } else if (f == 13) {
    if (ext == "udf") vp.PAN_file.UDF = true;
    else if (ext == "csv") vp.PAN_file.CSV = true;
    else if (ext == "jcp") vp.PAN_file.JCP = true;
    else if (ext == "xrdml") vp.PAN_file.XRDML = true;
    else if (!ext.empty()) ok = false;
  } else {
    if (ext == "txt") vp.RIGAKU_file.first = true;
    else if (ext == "asc") vp.RIGAKU_file.second = true;
    else ok = false;
  }
  if (!ok) vp.info_box = message_box("Extension and data file format not compatible", "Vantor warning:");
  return ok;
}

// The first pattern a read fills: the multi-pattern readers of these
// formats (and the multi-column files) fill the store from pattern 1, the
// others from the pattern being read.
int first_pattern_of_read(int slot) {
  const int f = vp.Num_file_format;
  const bool from_one = vp.file_type.multicolonnes || f == 51 || f == 52 || f == 53 || f == 56 || f == 58;
  return from_one ? 1 : slot;
}

// The reader of the format.
void dispatch_reader(int slot) {
  const int f = vp.Num_file_format;
  switch (f) {
    case 1:
    case 16: lecture_fichier_format1(); break;
    case 2: lecture_fichier_instrm0(); break;
    case 3: lecture_fichier_instrm1(); break;
    case 4: lecture_fichier_instrm3(); break;
    case 5: lecture_fichier_instrm4(); break;
    case 6: lecture_fichier_instrm5(); break;
    case 7: lecture_fichier_instrm6(); break;
    case 8: lecture_fichier_instrm8(); break;
    case 9:
      if (vp.BAXS_file.first) {
        vp.file_type.UXD = true;
        data_socabim("single");
      } else if (vp.BAXS_file.second) {
        vp.file_type.DQL = true;
        data_baxs_dql();
      }
      break;
    case 10: lecture_fichier_instrm11(); break;
    case 11: read_gsas(); break;
    case 12: data_cpi(); break;
    case 13:
      if (vp.PAN_file.UDF) data_panalytical_udf();
      else if (vp.PAN_file.JCP) data_panalytical_jcp();
      else if (vp.PAN_file.CSV) data_panalytical_csv();
      else if (vp.PAN_file.XRDML) data_panalytical_xrdml("single");
      else data_old_philips();
      break;
    case 14:
      lecture_fichier_instrm14();
      if (vp.Lecture_ok) vp.file_type.INSTRM14 = true;
      break;
    case 15:
      if (vp.RIGAKU_file.first) data_rigaku_txt();
      else if (vp.RIGAKU_file.second) data_rigaku_asc();
      break;
    case 51:
      data_esrf_multi_analysers();
      if (vp.Lecture_ok) {
        vp.file_type.ESRF_multi_anal = true;
        vp.nb_pattern_to_plot = vp.Npat;
        for (int p = 1; p <= vp.Npat; ++p) vp.sigma(p) = false;
      }
      break;
    case 52: {
      int counters = 50;
      // The flags tell a failed load how many counters it takes back: only
      // this load's.
      vp.file_type.DHE3 = vp.file_type.MPD = false;
      read_he3(counters);
      if (vp.Lecture_ok) {
        vp.file_type.DHE3 = true;
        vp.Npat = vp.nb_pattern_to_plot = counters;
        for (int p = 1; p <= counters; ++p) vp.sigma(p) = false;
      }
      break;
    }
    case 53:
      vp.file_type.DHE3 = vp.file_type.MPD = false;
      read_mpd();
      if (vp.Lecture_ok) {
        vp.file_type.MPD = true;
        vp.Npat = vp.nb_pattern_to_plot = 70;
        for (int p = 1; p <= 70; ++p) vp.sigma(p) = false;
      }
      break;
    case 54: data_hb4_hd8(); break;
    case 55: read_hg7(); break;
    case 56:
      vp.file_type.UXD = true;
      data_socabim("multi");
      break;
    case 57:
      read_hf5();
      if (vp.Lecture_ok) {
        vp.file_type.Dhf5 = true;
        vp.change_legende = true;
        vp.data_single_crystal = true;
      }
      break;
    case 58:
      vp.PAN_file.XRDML = true;
      data_panalytical_xrdml("multi");
      break;
    default:
      // No reader for that number: said, so that a list (a session, a
      // buffer list) that names it tells why its file is not shown.
      vp.info_box = message_box("! No reader for the data format number " + std::to_string(f) + " of the " +
                                    trimmed(vp.current_file_name) + " file !",
                                "Vantor message:");
      vp.Lecture_ok = false;
      break;
  }
  if (const Format_Row* r = format_row(f); r && vp.Lecture_ok) {
    vp.file_type.QUENDO = r->quendo;
    if (vp.Npat >= 1 && vp.Npat <= vp.MaxCourbes) {
      if (r->px_format != NO_CHANGE) vp.PX_format(vp.Npat) = r->px_format;
      // Every pattern of the read has its sigmas in its own column: each
      // is marked so, not only the last of a file of several.
      if (r->sigma != NO_CHANGE)
        for (int p = std::max(1, first_pattern_of_read(slot)); p <= vp.Npat; ++p)
          vp.sigma(p) = r->sigma == 1 && !(f == 1 && vp.file_type.multicolonnes);
    }
  }
}

std::string numbered(int i) { return fio::fmt(i < 10 ? "(I1)" : "(I2)", i); }

void pattern_names() {
  const int f = vp.Num_file_format;
  auto name_all = [](const std::string& stem, int last) {
    for (int i = 1; i <= last && i <= vp.MaxCourbes; ++i) vp.data_file(i).name = stem + numbered(i);
  };
  if (vp.file_type.MPD || vp.file_type.DHE3) {
    name_all("counter_", vp.Npat);
  } else if (vp.file_type.ESRF_multi_anal) {
    name_all("analyser_", vp.Npat);
  } else if (f == 11) {
    // Every bank the read gave is named, not only the last: by the file, or
    // by the number the bank has in the file (the reader's name), so that
    // a file of bank 2 alone is shown as BANK_2.
    const int first = vp.data_file(vp.Npat).number_in_file > 0 ? vp.Npat - vp.data_file(vp.Npat).number_in_file + 1
                                                                 : vp.Npat;
    for (int p = std::max(1, first); p <= vp.Npat; ++p) {
      Data_File_Features_Type& d = vp.data_file(p);
      if (trimmed(d.name).empty()) get_name_directory(vp.current_file_name, d.name, vp.data_directory);
    }
  } else if (f == 13 && vp.file_type.Old_Philips_multi) {
    name_all("scan_#", vp.Npat);
  } else if (f == 14) {
    name_all("BANK_", vp.Npat);
  } else if (f == 15 && vp.data_file(vp.Npat).number_in_file > 0) {
    // The blocks of a text export, each a scan of its own.
    const int first = vp.Npat - vp.data_file(vp.Npat).number_in_file + 1;
    for (int p = std::max(1, first); p <= vp.Npat; ++p) vp.data_file(p).name = "scan_#" + std::to_string(p - first + 1);
  } else if (vp.file_type.multicolonnes) {
    for (int i = 1; i <= vp.Npat; ++i) vp.data_file(i).name = column_name(i + 1);
    if (unattended() || vp.run_vantor_by_command_file) {
      // A command file never waits for an answer: every column is drawn and
      // the first Y column (column 2) is the one shown and saved.
      vp.nb_pattern_to_plot = vp.Npat;
      vp.num_file_on_screen = 1;
    } else if (vp.Npat <= 80) {
      vp.nb_item = 2 * (vp.Npat + vp.sup) + 2;
      dialog_box_select_files();
    }
  } else if ((f == 56 && vp.file_type.UXD) || (f == 58 && vp.PAN_file.XRDML)) {
    name_all("scan_#", vp.Npat);
  } else if (!vp.file_type.Dhf5) {
    get_name_directory(vp.current_file_name, vp.data_file(vp.Npat).name, vp.data_directory);
  }
}

// Each pattern of a read that gave several gets its place among them, so
// that a session can name it.
void number_patterns_of_read(int slot) {
  const int first = first_pattern_of_read(slot);
  if (vp.file_type.Dhf5 || first < 1 || vp.Npat > vp.MaxCourbes) return;
  for (int p = first; p <= vp.Npat; ++p) vp.data_file(p).number_in_file = vp.Npat > first ? p - first + 1 : 0;
}

void failed_load() {
  if (vp.file_type.MPD) {
    vp.file_type.MPD = false;
    take_back(70);
  } else if (vp.file_type.DHE3) {
    vp.file_type.DHE3 = false;
    take_back(vp.Npat);
  } else {
    take_back(1);
  }
  vp.file_type.UXD = false;
  vp.PAN_file.XRDML = false;
  close_reading_data_box();
  vp.Lecture_ok = false;
}

void snapshot_of_pattern_1() {
  if (vp.file_type.Dhf5) return;
  const int n = std::min(vp.nombre_de_points(vp.Npat), vp.MaxPoints);
  if (vp.Npat == 1) {
    const int m = std::min({n, vp.tmp_X.size(), vp.tmp_Y.size(), vp.tmp_sigY.size()});
    for (int i = 1; i <= m; ++i) {
      vp.tmp_X(i) = vp.X(i, 1);
      vp.tmp_Y(i) = vp.Y(i, 1);
      vp.tmp_sigY(i) = vp.sigY(i, 1);
    }
    vp.tmp_npts = m;
    vp.tmp_data_2theta = vp.data_2theta;
    vp.tmp_data_tof = vp.data_tof;
    vp.tmp_legende_principale = vp.legend_main.text;
    if (vp.num_file_on_screen >= 1 && vp.num_file_on_screen <= vp.data_file.size()) {
      vp.tmp_file_format = vp.data_file(vp.num_file_on_screen).format;
      vp.tmp_file_name = vp.data_file(vp.num_file_on_screen).path;
    }
    vp.tmp_fichier_reduit = trimmed(vp.fichier_reduit);
  }
}

}  // namespace

std::string column_name(int column) { return "column " + fio::fmt("(I2)", column); }

void lecture_fichier() {
  const Window_Served_While_Reading served;
  Data_Channel& channel = data_channel();
  vp.current_file_name = adjustl(vp.current_file_name);
  channel.close();
  if (!channel.open(vp.current_file_name)) {
    vp.info_text = opening_failure(vp.current_file_name);
    vp.info_box = message_box(vp.info_text, "Vantor message:");
    vp.Lecture_ok = false;
    return;
  }
  int added = 0;
  // Whether the next file replaces the last pattern: a file that fails to
  // read leaves it as it was.
  const bool multi_before = vp.file_type.multicolonnes;
  if (!vp.fichier_tampon) {
    if (!vp.file_type.multicolonnes && !vp.file_type.multi_scans) {
      if (vp.Npat >= vp.MaxCourbes) {
        // The store is full: nothing is written past its end.
        vp.info_box = message_box("!! Max_Patterns = " + fio::fmt("(I3)", vp.MaxCourbes) + " in Vantor.set !!",
                                  "Vantor Warning!");
        channel.close();
        vp.Lecture_ok = false;
        return;
      }
      ++vp.Npat;
      ++vp.nb_pattern_to_plot;
      added = 1;
    }
    if (vp.nb_pattern_to_plot == 1 && !vp.file_type.Dhf5) vp.num_file_on_screen = 1;
    vp.sup_file = vp.Npat < vp.MaxCourbes;
  }
  if (vp.Npat < 1 || vp.Npat > vp.MaxCourbes) {
    channel.close();
    take_back(added);
    vp.Lecture_ok = false;
    return;
  }
  vp.file_type.multicolonnes = false;
  vp.data_file(vp.Npat).format = vp.Num_file_format;
  vp.data_file(vp.Npat).path = vp.current_file_name;
  vp.data_file(vp.Npat).read_once = false;
  vp.data_file(vp.Npat).raw_path.clear();
  vp.data_file(vp.Npat).raw_format = 0;
  vp.data_file(vp.Npat).number_in_file = 0;
  vp.data_file(vp.Npat).wavelength_assumed = false;
  // The wavelength is the new file's, not that of a pattern read before into
  // the same place; the default of the settings when the file gives none.
  const int place = vp.Npat;
  const float wavelength_before = vp.longueur_d_onde(place);
  const auto wavelength_back = [&] { vp.longueur_d_onde(place) = wavelength_before; };
  vp.longueur_d_onde(place) = 0.0f;
  vp.sup = 0;
  if (!extension_check()) {
    wavelength_back();
    channel.close();
    take_back(1);
    vp.file_type.UXD = false;
    vp.PAN_file.XRDML = vp.Num_file_format == 13 ? false : vp.PAN_file.XRDML;
    vp.Lecture_ok = false;
    return;
  }
  if (!(vp.Num_file_format == 13 && vp.PAN_file.JCP)) {
    lecture_lignes_commentaires(vp.current_file_name);
    if (!vp.Lecture_ok) {
      wavelength_back();
      channel.close();
      take_back(1);
      return;
    }
  }
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("read");
  vp.raw_sigma(vp.Npat) = false;
  vp.Lecture_ok = true;
  const int slot = vp.Npat;
  dispatch_reader(slot);
  channel.close();
  if (!vp.Lecture_ok) {
    wavelength_back();
    failed_load();
    vp.file_type.multicolonnes = multi_before;
    return;
  }
  number_patterns_of_read(slot);
  pattern_names();
  definition_legendes();
  // Every pattern the read gave (each column of a file of several Y
  // columns) without a wavelength of its file takes the settings' default.
  for (int q = 1; q <= std::min(vp.Npat, vp.longueur_d_onde.size()); ++q)
    if (vp.longueur_d_onde(q) < vp.eps) {
      vp.longueur_d_onde(q) = vp.alpha1;
      if (q <= vp.data_file.size()) vp.data_file(q).wavelength_assumed = true;
    }
  snapshot_of_pattern_1();
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("process");
  vp.Lecture_ok = true;
}

void lecture_lignes_commentaires(const std::string& file_name) {
  Data_Channel& channel = data_channel();
  int count = 0;
  std::string line;
  while (true) {
    if (channel.next(line) != 0) {
      vp.info_box = message_box(trimmed(file_name) + " file contains no data !!", "Vantor message:");
      vp.Lecture_ok = false;
      return;
    }
    std::string a = line;
    replace_car(a, "\t", " ");
    a = adjustl(a);
    // "'" begins the comment lines of the column files reduction programs
    // write (the x, y, e files of time-of-flight banks).
    const bool comment = a.empty() || a.front() == '!' || a.front() == '#' || a.front() == '\'' ||
                         u_case(a.substr(0, 3)) == "REM";
    if (!comment) break;
    ++count;
  }
  channel.rewind();
  for (int k = 0; k < count; ++k) channel.next(line);
  vp.Lecture_ok = true;
}

void increase_maxpoints(int points) {
  vp.info_text = "! NPTS = " + adjustl(fio::list_record(points)) + ". Please increase MaxPoints in \"vantor.set !";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  log(" => ! Increase MaxPoints in \"Vantor.set\" to plot all data points !");
  log(" ");
  vp.Lecture_ok = false;
}

void definition_legendes() {
  if (vp.change_legende) return;
  if (vp.THmin > 180.0f) {
    vp.data_tof = true;
    vp.data_2theta = vp.data_energy = false;
  }
  if (vp.data_tof) vp.legend_X.text = vp.legend_tof;
  else if (vp.data_energy) vp.legend_X.text = vp.legend_energy;
  else if (vp.PX_Xtal) vp.legend_X.text = vp.sintheta_plot ? vp.legend_stl : vp.legend_F2obs;
  else vp.legend_X.text = vp.legend_2theta;
  if (vp.caglioti_IRF || vp.NPROF7_IRF) vp.legend_Y.text = vp.legend_fwhm;
  else if (vp.PX_Xtal && !vp.sintheta_plot) vp.legend_Y.text = vp.legend_F2calc;
  else vp.legend_Y.text = vp.legend_intensity;
}

void odrin_file_features() {
  vp.Npat = 1;
  if (!vp.file_type.Dhf5) vp.num_file_on_screen = 1;
  vp.nb_pattern_to_plot = vp.num_file_on_screen;
  const int n = std::min({vp.tmp_npts, vp.MaxPoints, vp.tmp_X.size()});
  vp.nombre_de_points(1) = n;
  for (int i = 1; i <= n; ++i) {
    vp.X(i, 1) = vp.tmp_X(i);
    vp.Y(i, 1) = vp.tmp_Y(i);
    vp.sigY(i, 1) = vp.tmp_sigY(i);
  }
  vp.Lecture_ok = true;
  vp.data_file(1).path = vp.tmp_file_name;
  get_name_directory(vp.tmp_file_name, vp.data_file(1).name, vp.data_directory);
  vp.data_2theta = vp.tmp_data_2theta;
  vp.data_tof = vp.tmp_data_tof;
  vp.X_space = 1;
  vp.file_type.QUENDO = true;
  definition_legendes();
  vp.legend_main.text = vp.tmp_legende_principale;
}

// ------------------------------------------------------- the column reader

namespace {

constexpr float SAME_X = 1.0e-6f;

float count_sigma(float y) {
  const float s = std::sqrt(std::fabs(y));
  return s <= 1.0e-5f ? 1.0f : s;
}

// Whether a line holds an empty value (two commas with only blanks between
// them, or a comma first) or a slash: a list-directed read would leave its
// value as it was, so that the value of another point would be taken.
bool empty_value(std::string_view line) {
  bool after_comma = true;  // the line's start counts as a comma
  for (char c : line) {
    if (c == '/') return true;
    if (c == ',') {
      if (after_comma) return true;
      after_comma = true;
    } else if (c != ' ' && c != '\t') {
      after_comma = false;
    }
  }
  return false;
}

// Reads list-directed values from one line; the status (0, < 0 too few, > 0
// a bad value, one beyond the range of a float among them, an empty value).
// Tabs read as blanks.
template <class... Args>
int read_line_values(std::string line, Args&... values) {
  replace_car(line, "\t", " ");
  if (empty_value(line)) return 1;
  fio::Runtime_Error_Kept kept;
  const int status = fio::read_list(line, values...);
  if (status == 0 && !(std::isfinite(static_cast<double>(values)) && ...)) return 1;
  return status;
}

// One read through the error report: false ends the reader.
bool reported(int status, std::string_view message) {
  vp.ier = status;
  gestion_des_erreurs(vp.current_file_name, message);
  return vp.Lecture_ok;
}

void store_point(int pattern, int n, double x, double y, double sigma) {
  vp.X(n, pattern) = x;
  vp.Y(n, pattern) = y;
  vp.sigY(n, pattern <= vp.sigY.columns() ? pattern : 1) = sigma;
}

// A data line by the rule every program reads the lines of a column file
// with (the library's point lines): 1 it gives a point (its values in
// `values`), 0 it holds none (blank, a comment) and is passed, -1 it is
// damaged and refused, its line named and what is wrong with it said.
int point_of(const std::string& line, std::span<double> values, std::string_view message, bool layout = false) {
  const pp::Point_Line_Reading r = layout ? pp::Read_Layout_Line(line, values) : pp::Read_Point_Line(line, values);
  if (r.kind == pp::Point_Line::point) return 1;
  if (r.kind == pp::Point_Line::passed) return 0;
  reported(1, std::string(message) + " at line " + std::to_string(reading::lines_before()) + ": \"" +
                  pp::Point_Line_Shown(line) + "\" (" +
                  pp::Point_Line_Problem(r, static_cast<int>(values.size())) + ")");
  return -1;
}

// The next point of the file: 1 with its values, 0 at the end of the file
// (or of an IGOR file's data, at its END line), -1 after a damaged line.
// Blank and comment lines are passed wherever they stand, so a blank line
// in the middle loses no point after it, and a line cut short, at the end of
// the file too, is refused rather than taken as the end of the data. With
// `layout` the line holds the file's layout of values exactly: one of a
// value more is refused too.
int next_point(std::string& line, std::span<double> values, std::string_view message, bool igor = false,
               bool layout = false) {
  while (data_channel().next(line) == 0) {
    if (igor && adjustl(line).rfind("END", 0) == 0) return 0;
    const int got = point_of(line, values, message, layout);
    if (got != 0) return got;
  }
  return 0;
}

// The points after the current line (to the end, or to an IGOR file's END
// line): how many more points a file holds than the store takes.
int points_after(int per_point, bool igor = false) {
  std::vector<double> values(static_cast<std::size_t>(per_point));
  std::string line;
  int count = 0;
  while (data_channel().next(line) == 0) {
    if (igor && adjustl(line).rfind("END", 0) == 0) break;
    if (pp::Read_Point_Line(line, values).kind == pp::Point_Line::point) ++count;
  }
  return count;
}

// Two consecutive points at the same X (within 1.0e-6): the file is
// refused at the line of the second, as it would plot two values at one
// place or lose one of them.
void same_x(float x) {
  vp.info_box = message_box("!! Continuous points have same X = " + fio::fmt("(F12.5)", x) + " values at line " +
                                std::to_string(reading::lines_before()) + " !!",
                            "Vantor message:");
  vp.Lecture_ok = false;
}

// A sigma below zero is no deviation: the file is refused at its line.
void negative_sigma(double sigma, const std::string& line) {
  reported(1, "Error reading X, Y and sigmas data at line " + std::to_string(reading::lines_before()) + ": \"" +
                  pp::Point_Line_Shown(line) + "\" (its sigma " + fio::list_record(sigma) + " is below zero)");
}

// A multi-column file of more Y columns than the store holds patterns: the
// first MaxCourbes are read, and the box says so.
void columns_beyond_the_store(int columns) {
  vp.info_text = "! The file holds " + std::to_string(columns) + " Y columns: only the first " +
                 std::to_string(vp.MaxCourbes) + " are read (Max_Patterns = " + std::to_string(vp.MaxCourbes) +
                 " in Vantor.set) !";
  vp.info_box = message_box(vp.info_text, "Vantor warning:");
  log(" => WARNING: " + vp.info_text);
  log(" ");
}

}  // namespace

void lecture_fichier_format1() {
  Data_Channel& channel = data_channel();
  const int pat = vp.Npat;
  const int max_points = vp.MaxPoints;
  const std::string name = vp.current_file_name;
  if (!reading::text_file(name)) {
    reading::own_message("! " + trimmed(name) + " is not a text file: it cannot be read as columns of numbers (format " +
                             std::to_string(vp.Num_file_format) + ") !",
                         reading::file_caption(), " => ! Problem: not a text file of columns of numbers !");
    return;
  }
  const std::size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : l_case(trimmed(name.substr(dot)));
  std::string line;
  if (!reported(channel.next(line) > 0 ? 1 : 0, "Error reading line 1")) return;
  const std::string first = adjustl(line);
  int n = 0;
  bool plain = false;  // no header but the comment lines

  if (first.rfind("XYDATA", 0) == 0) {
    if (!reported(channel.next(line) > 0 ? 1 : 0, "Error reading \"XYDATA\" line")) return;
    vp.legend_main.text = trimmed(line);
    for (int k = 0; k < 4; ++k)
      if (!reported(channel.next(line) > 0 ? 1 : 0, "Error reading comment line")) return;
    // The heading goes on over comment lines and the headings of the
    // columns, by the rule every reader of these files takes: a line that
    // holds a number begins the points.
    int more = 0;
    while (channel.next(line) == 0 && pp::Xydata_Heading_Line(line)) ++more;
    channel.rewind();
    for (int k = 0; k < more + 6; ++k)
      if (!reported(channel.next(line) > 0 ? 1 : 0, "Error reading comment line")) return;
  } else if (first.rfind("GENERAL", 0) == 0 && ext == ".int") {
    channel.rewind();
    for (int k = 0; k < 2; ++k)
      if (!reported(channel.next(line) > 0 ? 1 : 0, "Error reading comment line")) return;
  } else if (first.rfind("IGOR", 0) == 0 && ext == ".int") {
    channel.next(line);
    channel.next(line);
    // The points up to the END line; a repeated X stays.
    std::array<double, 2> v{};
    while (true) {
      const int got = next_point(line, v, "Error reading X and Y data", true);
      if (got < 0) return;
      if (got == 0) break;
      if (n >= max_points) return increase_maxpoints(n + 1 + points_after(2, true));
      ++n;
      store_point(pat, n, v[0], v[1], count_sigma(v[1]));
    }
    vp.nombre_de_points(pat) = n;
    return;
  } else {
    const int status = channel.next(line);
    if (status == 0 && adjustl(line).rfind("----------", 0) == 0) {
      // the data follow the dashed line
    } else {
      channel.rewind();
      lecture_lignes_commentaires(name);
      if (!vp.Lecture_ok) return;
      plain = true;
    }
  }

  // The first data line, which must hold no "-NaN" field.
  long long data_start = reading::position();
  if (channel.next(line) != 0) {
    vp.Lecture_ok = false;
    return;
  }
  // A first line of words (a title, the headings of the columns) is the
  // file's title, as every program reads it.
  std::optional<std::string> title;
  if (plain && ext != ".chi" && pp::Text_Line(line)) {
    title = trimmed(adjustl(line));
    data_start = reading::position();
    if (channel.next(line) != 0) {
      vp.info_box = message_box(trimmed(name) + " file contains no data !!", "Vantor message:");
      vp.Lecture_ok = false;
      return;
    }
  }
  std::string fields = line;
  replace_car(fields, "\t", " ");
  replace_car(fields, ",", " ");
  nombre_de_colonnes(fields);
  if (!vp.Lecture_ok) return;
  // The layout from every data line (commas separate the values as blanks
  // do, so that a comma-separated file gives its columns): a first line cut
  // short, or holding a value more, is refused at its line as any other.
  pp::Column_Layout layout;
  if (ext != ".chi") {
    do {
      layout.add(line);
    } while (channel.next(line) == 0);
  }
  reading::back_to(data_start);
  const int ncol = layout.values();

  if (ext == ".chi") {
    channel.next(line);
    for (int k = 0; k < 2; ++k)
      if (!reported(channel.next(line) > 0 ? 1 : 0, "! Error reading header line !")) return;
    int count = 0;
    if (channel.next(line) != 0 || read_line_values(line, count) != 0) {
      reported(1, " ! Error reading the number of points (line 4) !");
      return;
    }
    if (count > max_points) {
      vp.nombre_de_points(pat) = max_points;
      increase_maxpoints(count);
      return;
    }
    // The points the count declares: a file that ends before them is cut.
    std::array<double, 2> v{};
    for (int i = 1; i <= count; ++i) {
      const int got = next_point(line, v, "Error reading X and Y data");
      if (got < 0) return;
      if (got == 0) {
        reported(1, "Error reading X and Y data: the file ends after point " + std::to_string(n) + ", line 4 declares " +
                        std::to_string(count) + " points");
        return;
      }
      if (n >= 1 && std::fabs(v[0] - vp.X(n, pat)) < SAME_X) return same_x(v[0]);
      ++n;
      store_point(pat, n, v[0], v[1], count_sigma(v[1]));
    }
  } else {
    // One layout a file: Y alone, X and Y, X, Y and sigma, the .spc values
    // (X, a value not used, Y), or X and one Y a column.
    const bool multi = ncol >= 4;
    const bool with_sigma = ncol == 3 && vp.Num_file_format == 1;
    const bool spc = ncol == 3 && vp.Num_file_format == 16;
    const int m = multi ? std::min(ncol - 1, vp.MaxCourbes) : 1;
    const int per_point = multi ? m + 1 : ncol;
    const char* message = ncol == 1   ? "Error reading Y data"
                          : multi     ? "Error reading X and Y data"
                          : ncol == 2 ? "Error reading X and Y data"
                          : spc       ? "Error reading .spc LAMEX data"
                                      : "Error reading X, Y and sigmas data";
    if (multi) {
      vp.file_type.multicolonnes = true;
      // Columns beyond the store are said, as the readers of several scans
      // or banks say theirs.
      if (ncol - 1 > vp.MaxCourbes) columns_beyond_the_store(ncol - 1);
    }
    // Every value of the layout is read (a line holds them all), the first
    // per_point kept.
    std::vector<double> values(static_cast<std::size_t>(ncol));
    // The rows are kept until the file has read: a multi-column file's
    // patterns replace patterns 1 to m only then, so that a damaged file
    // leaves them as shown.
    std::vector<double> rows;
    double previous = 0.0;
    long long zero_sigma_line = 0, zero_sigmas = 0;
    while (true) {
      const int got = next_point(line, values, message, false, true);
      if (spc) message = "Error reading X, Y and sigmas data";
      if (got < 0) return;
      if (got == 0) break;
      const double x = ncol == 1 ? static_cast<double>(n + 1) : values[0];
      if (n >= 1 && ncol > 1 && std::fabs(x - previous) < SAME_X) return same_x(x);
      if (n >= max_points) return increase_maxpoints(n + 1 + points_after(ncol));
      previous = x;
      ++n;
      if (multi) {
        rows.insert(rows.end(), values.begin(), values.begin() + per_point);
        continue;
      }
      if (with_sigma && values[2] < 0.0) return negative_sigma(values[2], line);
      const double y = ncol == 1 ? values[0] : spc ? values[2] : values[1];
      // A sigma as written; one of 0 is no deviation: that of a count is
      // taken for it, and said.
      if (with_sigma && values[2] == 0.0 && zero_sigmas++ == 0) zero_sigma_line = reading::lines_before();
      store_point(pat, n, x, y, with_sigma && values[2] > 0.0 ? values[2] : count_sigma(y));
    }
    if (n == 0) {
      vp.info_box = message_box(trimmed(name) + " file contains no data !!", "Vantor message:");
      vp.Lecture_ok = false;
      return;
    }
    if (zero_sigmas > 0) {
      vp.info_text = "! " + trimmed(name) + ": " + pp::Zero_Sigma_Note(zero_sigma_line, zero_sigmas) + " !";
      vp.info_box = message_box(vp.info_text, "Vantor warning:");
      log(" => WARNING: " + vp.info_text);
      log(" ");
    }
    if (multi) {
      const auto width = static_cast<std::size_t>(per_point);
      for (int i = 1; i <= n; ++i) {
        const double* row = &rows[tlvr::zero_based(i) * width];
        for (int p = 1; p <= m; ++p) {
          vp.X(i, p) = row[0];
          vp.Y(i, p) = row[tlvr::zero_based(p + 1)];
        }
      }
      vp.Npat = m;
      // Every column is a pattern of the file: its saves name the file read.
      for (int p = 1; p <= m; ++p) {
        vp.nombre_de_points(p) = n;
        vp.data_file(p).format = vp.Num_file_format;
        vp.data_file(p).path = vp.current_file_name;
      }
    }
  }
  vp.nombre_de_points(vp.Npat) = n;
  if (ncol == 2 || (ncol == 3 && vp.Num_file_format == 1)) vp.PX_format(vp.Npat) = 10;
  if (ncol == 3 && vp.Num_file_format == 1) vp.raw_sigma(vp.Npat) = true;

  // The kind of data: an X above 180 is a time of flight.
  const bool was_tof = vp.data_tof;
  bool mixture = false;
  if (vp.X(1, vp.Npat) > 180.0f) {
    if (vp.Npat > 1 && !vp.file_type.multicolonnes && !was_tof) {
      mixture = true;
    } else {
      vp.data_tof = true;
      vp.data_2theta = vp.data_energy = false;
    }
  } else if (was_tof) {
    mixture = true;
  }
  if (mixture) {
    vp.info_box = message_box("! Constant wavelength data cannot be mixed with time of flight data !",
                              "Vantor message: " + trimmed(name));
    log(" => ! Problem: constant wavelength data cannot be mixed with time of flight data !");
    log(" ");
    vp.Lecture_ok = false;
    return;
  }
  if (title) vp.legend_main.text = *title;
}

// ------------------------------------------- the fitting procedure's profile

namespace {

// The layouts of the data lines: a point with its reflection, a point alone.
constexpr const char* XRF_PEAK_LINE = "(F10.4,4F10.2,F10.4,F10.2,1X,F10.2,2F8.4)";
constexpr const char* XRF_POINT_LINE = "(F10.4,4F10.2)";
constexpr int XRF_HEADER_LINES = 7, XRF_PATTERNS = 5;

// A count after the first colon of a line (the whole line without one).
bool count_after_colon(const std::string& line, int& count) {
  const std::size_t colon = line.find(':');
  const std::string text = colon == std::string::npos ? line : line.substr(colon + 1);
  count = 0;
  return read_line_values(text, count) == 0 && count >= 0;
}

}  // namespace

void lecture_fichier_xrf() {
  Data_Channel& channel = data_channel();
  std::string line;
  const auto header = [&](const char* message) {
    return reported(channel.next(line) != 0 ? 1 : 0, message);
  };
  if (!header("Error reading line 1")) return;
  const std::string title = trimmed(line);
  if (!header("Error reading line 2: filename") || !header("Error reading line 3: format") ||
      !header("Error reading line 4: wavelength:") || !header("Error reading line 5: number of points"))
    return;
  if (line.find(':') == std::string::npos) {
    vp.info_box = message_box("! Erroneous format !", "Vantor message:");
    vp.Lecture_ok = false;
    return;
  }
  int npts = 0, npeaks = 0;
  if (!reported(count_after_colon(line, npts) ? 0 : 1, "Error reading line 5: number of points")) return;
  if (!header("Error reading line 6: number of peaks")) return;
  if (!reported(count_after_colon(line, npeaks) ? 0 : 1, "Error reading line 6: number of peaks")) return;
  if (!header("Error reading line 7")) return;
  // The five patterns go to patterns 1 to 5: the store must hold them, and
  // their points.
  if (vp.MaxCourbes < XRF_PATTERNS || vp.X.columns() < XRF_PATTERNS) {
    vp.info_box = message_box("!! Max_Patterns = " + fio::fmt("(I3)", vp.MaxCourbes) + " in Vantor.set !!",
                              "Vantor Warning!");
    vp.Lecture_ok = false;
    return;
  }
  if (npts > vp.MaxPoints || npts > vp.X.rows()) {
    increase_maxpoints(npts);
    return;
  }
  // Only the points carry reflections: more reflections than points leave
  // those read.
  const int peaks = std::min(npts, npeaks);
  // Read whole before the store changes: a damaged or short file leaves the
  // patterns and the reflection list of the previous file as they were.
  std::vector<std::array<float, 5>> points(static_cast<std::size_t>(npts));
  std::vector<std::array<float, 2>> reflections(static_cast<std::size_t>(peaks));
  std::vector<float> peak_list(static_cast<std::size_t>(peaks) * 3);
  for (int j = 1; j <= npts; ++j) {
    const std::string message = "Error reading line " + std::to_string(XRF_HEADER_LINES + j);
    if (!reported(channel.next(line) != 0 ? 1 : 0, message.c_str())) return;
    auto& p = points[tlvr::zero_based(j)];
    int status = 0;
    {
      fio::Runtime_Error_Kept kept;
      if (j <= peaks) {
        auto& r = reflections[tlvr::zero_based(j)];
        float* peak = peak_list.data() + 3 * tlvr::zero_based(j);
        status = fio::read_formatted(line, XRF_PEAK_LINE, p[0], p[1], p[2], p[3], p[4], r[0], r[1], peak[0], peak[1],
                                     peak[2]);
      } else {
        status = fio::read_formatted(line, XRF_POINT_LINE, p[0], p[1], p[2], p[3], p[4]);
      }
    }
    // A value that is no finite number is no point of the profile.
    const auto is_finite = [](float v) { return std::isfinite(v); };
    bool finite = std::all_of(p.begin(), p.end(), is_finite);
    if (j <= peaks) {
      const auto& r = reflections[tlvr::zero_based(j)];
      const float* peak = peak_list.data() + 3 * tlvr::zero_based(j);
      finite = finite && std::all_of(r.begin(), r.end(), is_finite) && std::all_of(peak, peak + 3, is_finite);
    }
    if (!reported(status != 0 || !finite ? 1 : 0,
                  finite ? message : message + ": a value is not a finite number"))
      return;
  }
  for (int j = 1; j <= npts; ++j) {
    const auto& p = points[tlvr::zero_based(j)];
    for (int k = 1; k <= 4; ++k) vp.X(j, k) = p[0];
    for (int k = 1; k <= 4; ++k) vp.Y(j, k) = p[tlvr::zero_based(k) + 1];
  }
  for (int j = 1; j <= peaks; ++j) {
    vp.X(j, XRF_PATTERNS) = reflections[tlvr::zero_based(j)][0];
    vp.Y(j, XRF_PATTERNS) = reflections[tlvr::zero_based(j)][1];
  }
  for (int k = 1; k <= 4; ++k) vp.nombre_de_points(k) = npts;
  vp.nombre_de_points(XRF_PATTERNS) = peaks;
  vp.xrf_peak_list = std::move(peak_list);
  vp.legend_main.text = title;
  vp.Lecture_ok = true;
}

}  // namespace vantor

namespace vantor {

void lecture_rietveld_xrf() {
  Data_Channel& channel = data_channel();
  const std::string name = trimmed(vp.current_file_name);
  channel.close();
  if (!channel.open(name)) {
    vp.info_box = message_box(opening_failure(name), "Vantor message:");
    vp.Lecture_ok = false;
    return;
  }
  // The five patterns of the file go to patterns 1 to 5 and are counted
  // after the read; the first of them carries the file.
  const int npat = vp.Npat, to_plot = vp.nb_pattern_to_plot;
  if (!vp.fichier_tampon) {
    vp.Npat = 1;
    vp.nb_pattern_to_plot = 1;
  }
  const int first = std::clamp(vp.Npat, 1, std::max(1, vp.data_file.size()));
  if (!vp.run_Vantor_by_command_line) create_reading_data_box("read");
  lecture_fichier_xrf();
  channel.close();
  if (!vp.Lecture_ok) {
    vp.Npat = npat;
    vp.nb_pattern_to_plot = to_plot;
    close_reading_data_box();
    return;
  }
  // Every pattern of the plot is the file's, in format 100 (a plot file
  // lists them so).
  for (int p = first; p <= 5; ++p) {
    vp.data_file(p).path = name;
    vp.data_file(p).format = 100;
  }
  std::string directory;
  get_name_directory(name, vp.fichier_reduit, directory);
  vp.file_type.QUENDO = false;
  vp.file_type.XRF = true;
  vp.file_type.RIETVELD = true;
  vp.prof_fit_type.QUENDO = true;
  vp.Npat = 5;
  if (!vp.fichier_tampon) vp.nb_pattern_to_plot = 5;
  vp.num_file_on_screen = 1;
  vp.sup_file = vp.Npat < vp.MaxCourbes;
  for (int p = 1; p <= vp.Npat; ++p) {
    vp.sigma(p) = false;
    vp.trace_pattern(p) = true;
    if (vp.longueur_d_onde(p) < vp.eps) vp.longueur_d_onde(p) = vp.alpha1;
  }
  definition_legendes();
  vp.Lecture_ok = true;
}

}  // namespace vantor

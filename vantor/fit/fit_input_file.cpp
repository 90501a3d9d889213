// The fitting input file and the fits started from it.
#include "fit_input_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_realwin.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "vantor_params.h"
#include "fit_drivers.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
using tlvr::at1;

const std::string caption = "Vantor message:";
const std::string wrong_format = " ! Wrong PIK file format !";
const std::string too_many_background = " ! WARNING: too many background parameters !";
constexpr std::size_t max_line = 256;
constexpr std::size_t title_length = 132;

// The lines of an input file as the reader expects them: left-aligned,
// comments ("!" first) passed over, blank lines kept, each at most 256
// characters, with the number of the line last read.
class Pik_Lines {
 public:
  explicit Pik_Lines(const std::string& path) : in_(path, std::ios::binary) {}
  bool is_open() const { return in_.is_open(); }
  // The next expected line; false at the end of the file.
  bool next(std::string& line) {
    std::string raw;
    while (std::getline(in_, raw)) {
      ++number_;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      if (raw.size() > max_line) raw.resize(max_line);
      line = adjustl(raw);
      if (line.empty() || line.front() != '!') return true;
    }
    line.clear();
    return false;
  }
  int number() const { return number_; }

 private:
  std::ifstream in_;
  int number_ = 0;
};

// The free-form items of a line: separated by blanks, tabs or commas.
std::vector<std::string> items_of(const std::string& line) {
  std::vector<std::string> out;
  std::string item;
  for (char ch : line) {
    if (ch == ' ' || ch == '\t' || ch == ',') {
      if (!item.empty()) out.push_back(item);
      item.clear();
    } else {
      item += ch;
    }
  }
  if (!item.empty()) out.push_back(item);
  return out;
}

// Item i of a line read as a number; false when the line holds fewer items
// or the item is not a number of that kind.
template <class T>
bool item_value(const std::vector<std::string>& items, std::size_t i, T& value) {
  if (i >= items.size()) return false;
  fio::Runtime_Error_Kept kept;
  T v{};
  if (fio::read_list(items[i], v) != 0) return false;
  value = v;
  return true;
}

// The first n items as reals then integers: a background line (n reals,
// m codes), a global line, a peak line.
bool reals_and_codes(const std::vector<std::string>& items, std::span<float> reals, std::span<int> codes) {
  std::size_t k = 0;
  for (float& r : reals)
    if (!item_value(items, k++, r)) return false;
  for (int& c : codes)
    if (!item_value(items, k++, c)) return false;
  return true;
}

// A refused block: the box and the log, both naming the file, the line and
// what was expected there.
std::string last_refusal;
void refuse(const std::string& message, const std::string& file, int line, const std::string& what) {
  last_refusal = message;
  const std::string where = file + ", line " + std::to_string(line) + ": " + what;
  vp.info_box = message_box(message + "\n " + where, caption);
  detail::log_line(" => " + trimmed(message));
  detail::log_line(" => " + where);
}

// The chosen input file (step one of both starts): its path, or empty when
// the choice was cancelled.
std::string choose_input_file() {
  std::string file = trimmed(vp.file_name(FILE_NAME_PIK));
  if (!get_open_file_name(file, "Select Profile fitting input file to edit", trimmed(vp.data_directory),
                          "Profile fitting input files|*.PIK;*.NEW|")) {
    vp.click_on_ok = false;
    return {};
  }
  std::string name, directory;
  get_name_directory(file, name, directory);
  vp.data_directory = directory;
  vp.file_name(FILE_NAME_PIK) = name;
  vp.click_on_ok = true;
  return file;
}

// The head of the file: its title and the first `required` values of its
// control line; false (with the box) when either cannot be read.
bool read_head(const std::string& file, std::size_t required, std::size_t inst_item, const std::string& title_error,
               const std::string& control_error, int& inst, int& jobt) {
  Pik_Lines in(file);
  std::string line;
  if (!in.is_open() || !in.next(line)) {
    refuse(title_error, file, in.number(), "the title line cannot be read");
    return false;
  }
  const bool has_control = in.next(line);
  const std::vector<std::string> items = items_of(line);
  bool ok = has_control && items.size() >= required;
  for (std::size_t i = 0; ok && i < required; ++i) {
    float real = 0;
    int integer = 0;
    ok = i < 2 ? item_value(items, i, real) : item_value(items, i, integer);
  }
  if (!ok) {
    refuse(control_error, file, in.number(), "the control line needs " + std::to_string(required) + " values");
    return false;
  }
  item_value(items, inst_item, inst);
  item_value(items, required - 1, jobt);
  return true;
}

// The data format of the instrument code, in Num_file_format; false (with
// both boxes) for a code outside the table.
bool settle_format(const std::string& file, int inst) {
  const int format = pik_data_format(inst);
  if (format == 0) {
    vp.info_box = message_box("!  Format non compatible with Vantor !", caption);
    vp.info_box = message_box(trimmed(file), caption);
    detail::log_line(" => !  Format non compatible with Vantor ! (" + trimmed(file) + ": Inst = " +
                     std::to_string(inst) + ")");
    return false;
  }
  vp.Num_file_format = format;
  return true;
}

// A refined .NEW file is copied beside itself to the name up to its first
// "." followed by "pik", and the blocks are read from that copy. The path
// the blocks are read from.
std::string blocks_file(const std::string& file) {
  std::string name = trimmed(vp.file_name(FILE_NAME_PIK));
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || rw::lower_case(name.substr(dot, 4)) != ".new") return file;
  std::string short_name, directory;
  get_name_directory(file, short_name, directory);
  const std::string copy_name = name.substr(0, dot + 1) + "pik";
  const std::string copy = directory + copy_name;
  if (!rw::copy_file(file, copy)) {
    // Nothing is lost: the blocks are read from the refined file itself.
    detail::log_line(" => " + copy + " cannot be written: the blocks are read from " + file);
    return file;
  }
  vp.file_name(FILE_NAME_PIK) = copy_name;
  return copy;
}

// The data file of a fit of job type 1 or 2; false when the choice was
// cancelled.
bool choose_data_file(int format) {
  std::string filter = "|*.*|";
  if (format >= 1 && format <= vp.vantor_data_file.size())
    filter = trimmed(vp.vantor_data_file(format).description) + "|" + trimmed(vp.vantor_data_file(format).filter) + "|";
  std::string& chosen = vp.scroll_name(SCROLL_SELECTED);
  if (!get_open_file_name(chosen, "Select a data file:", trimmed(vp.data_directory), filter)) {
    vp.click_on_ok = false;
    return false;
  }
  std::string name, directory;
  get_name_directory(chosen, name, directory);
  vp.data_directory = directory;
  vp.fichier_reduit = name;
  vp.current_file_name = chosen;
  vp.fit_file_name = trimmed(chosen);
  vp.fit_file_format = format;
  return true;
}

// The control values of a block beyond the head: present values are taken,
// missing ones leave their settings; false when a present one is not a
// number of its kind.
template <class... T>
bool optional_values(const std::vector<std::string>& items, std::size_t first, T&... values) {
  std::size_t i = first;
  bool ok = true;
  auto one = [&](auto& v) {
    if (ok && i < items.size()) ok = item_value(items, i, v);
    ++i;
  };
  (one(values), ...);
  return ok;
}

// The global lines of a block: value and code of parameters 1 to count.
bool read_globals(Pik_Lines& in, const std::string& file, tlvr::optimization_lsq::Fit_Parameters_Type& params,
                  int count) {
  std::string line;
  for (int i = 1; i <= count; ++i) {
    std::array<float, 1> v{};
    std::array<int, 1> c{};
    if (!in.next(line) || !reals_and_codes(items_of(line), v, c)) {
      refuse(wrong_format, file, in.number(), "global parameter " + std::to_string(i) + ": value and code expected");
      return false;
    }
    at1(params.pv, i) = v[0];
    at1(params.code, i) = c[0];
  }
  return true;
}

// The background lines of a block (point i: its position, its height and
// code as parameter first_bg + i), the range [lo, hi] widened to the first
// and the last point, then the peak lines, per_peak values and as many codes
// each from the first peak's parameter on.
template <std::size_t per_peak, class Data>
bool read_points(Pik_Lines& in, const std::string& file, Data& f,
                 tlvr::optimization_lsq::Fit_Parameters_Type& params, int first_bg, float& lo, float& hi) {
  std::string line;
  for (int i = 1; i <= f.Nbac; ++i) {
    std::array<float, 2> v{};
    std::array<int, 1> c{};
    if (!in.next(line) || !reals_and_codes(items_of(line), v, c)) {
      refuse(wrong_format, file, in.number(),
             "background point " + std::to_string(i) + ": position, height and code expected");
      return false;
    }
    f.bg_pos(i) = v[0];
    at1(params.pv, first_bg + i) = v[1];
    at1(params.code, first_bg + i) = c[0];
  }
  if (f.bg_pos(1) < lo) lo = f.bg_pos(1);
  if (f.bg_pos(f.Nbac) > hi) hi = f.bg_pos(f.Nbac);
  for (int k = 1; k <= f.Npeak; ++k) {
    std::array<float, per_peak> v{};
    std::array<int, per_peak> c{};
    if (!in.next(line) || !reals_and_codes(items_of(line), v, c)) {
      refuse(wrong_format, file, in.number(),
             "peak " + std::to_string(k) + ": " + std::to_string(per_peak) + " values and as many codes expected");
      return false;
    }
    const int j = f.peak_index(k);
    for (std::size_t m = 0; m < per_peak; ++m) {
      at1(params.pv, j + static_cast<int>(m)) = v[m];
      at1(params.code, j + static_cast<int>(m)) = c[m];
    }
  }
  return true;
}

// Reads one constant-wavelength block into the fit data; false (with the
// box) when a line is missing or cannot be read.
bool read_cwl_block(Pik_Lines& in, const std::string& file) {
  Cwl_Fit_Data& f = cwl_fit;
  std::string line;
  if (!in.next(line)) {
    refuse(wrong_format, file, in.number(), "the file ends before the title line");
    return false;
  }
  f.title = line.substr(0, std::min(line.size(), title_length));

  if (!in.next(line)) {
    refuse(wrong_format, file, in.number(), "the file ends before the control line");
    return false;
  }
  std::vector<std::string> items = items_of(line);
  Cwl_Fit_Data g = f;  // the block's values, taken when the whole line reads
  if (!optional_values(items, 0, g.Ang_init, g.Ang_fin, g.Nbac, g.Npeak, g.Ncyc, g.Inte, g.Inst, g.Jobt, g.Cont,
                       g.Weight, g.Corr, g.Constr, g.Percent, g.IRF)) {
    refuse(wrong_format, file, in.number(), "a control value cannot be read");
    return false;
  }
  f.Ang_init = g.Ang_init;
  f.Ang_fin = g.Ang_fin;
  f.Nbac = g.Nbac;
  f.Npeak = g.Npeak;
  f.Ncyc = g.Ncyc;
  f.Inte = g.Inte;
  f.Inst = g.Inst;
  f.Jobt = g.Jobt;
  f.Cont = g.Cont;
  f.Weight = g.Weight;
  f.Corr = g.Corr;
  f.Constr = g.Constr;
  f.Percent = g.Percent;
  f.IRF = g.IRF;
  f.cwl_controls.icyc = f.Ncyc;
  f.cwl_controls.iw = f.Weight;
  f.cwl_controls.corrmax = f.Corr;
  f.cwl_controls.percent = f.Percent;
  if (f.Constr != 0) f.cwl_controls.constr = true;
  vp.create_IRF_file = f.IRF != 0;
  vp.npeak = f.Npeak;
  const int control_line = in.number();

  if (!in.next(line) || !item_value(items = items_of(line), 0, f.Lambda1) || !item_value(items, 1, f.Lambda2)) {
    refuse(wrong_format, file, in.number(), "Lambda1 and Lambda2 expected");
    return false;
  }
  if (f.Lambda1 == 0.0f) {
    refuse(wrong_format, file, in.number(), "Lambda1 must not be 0");
    return false;
  }
  f.lambda_ratio = f.Lambda2 / f.Lambda1;
  // Counts the tables cannot hold are refused and kept within them, so that
  // nothing reads past the tables afterwards.
  const bool too_many = f.Nbac > cwl_max_background;
  const bool wrong_counts = f.Nbac < 1 || f.Npeak < 0 || f.Npeak > cwl_max_peaks;
  if (too_many || wrong_counts) {
    if (too_many)
      refuse(too_many_background, file, control_line, "Nbac above " + std::to_string(cwl_max_background));
    else
      refuse(wrong_format, file, control_line,
             "Nbac must be at least 1 and Npeak within 0.." + std::to_string(cwl_max_peaks));
    f.Nbac = std::clamp(f.Nbac, 0, cwl_max_background);
    f.Npeak = std::clamp(f.Npeak, 0, cwl_max_peaks);
    vp.npeak = f.Npeak;
    return false;
  }

  auto& pv = f.cwl_params.pv;
  auto& code = f.cwl_params.code;
  if (!read_globals(in, file, f.cwl_params, 9)) return false;
  if (at1(pv, 2) > 1.0e-6f || at1(pv, 3) > 1.0e-6f) f.asymmetry_on = true;
  if (at1(pv, 3) <= 1.0e-6f) {
    f.asymmetry_sl_only = true;
    at1(pv, 3) = 0.0f;
  }

  if (!read_points<4>(in, file, f, f.cwl_params, 9, f.Ang_init, f.Ang_fin)) return false;
  if (f.Jobt == 2 || f.Jobt == 4) {
    at1(pv, 1) = 0.0f;
    at1(code, 1) = 0;
  }
  return true;
}

// Reads one time-of-flight block into the fit data; false (with the box)
// when a line is missing or cannot be read.
bool read_tof_block(Pik_Lines& in, const std::string& file) {
  Tof_Fit_Data& f = tof_fit;
  std::string line;
  if (!in.next(line)) {
    refuse(wrong_format, file, in.number(), "the file ends before the title line");
    return false;
  }
  if (!in.next(line)) {
    refuse(wrong_format, file, in.number(), "the file ends before the control line");
    return false;
  }
  std::vector<std::string> items = items_of(line);
  Tof_Fit_Data g = f;
  if (!optional_values(items, 0, g.TOF_init, g.TOF_fin, g.Nbac, g.Npeak, g.Ncyc, g.Inst, g.Jobt, g.Cont, g.Weight,
                       g.Corr, g.Constr, g.Percent)) {
    refuse(wrong_format, file, in.number(), "a control value cannot be read");
    return false;
  }
  f.TOF_init = g.TOF_init;
  f.TOF_fin = g.TOF_fin;
  f.Nbac = g.Nbac;
  f.Npeak = g.Npeak;
  f.Ncyc = g.Ncyc;
  f.Inst = g.Inst;
  f.Jobt = g.Jobt;
  f.Cont = g.Cont;
  f.Weight = g.Weight;
  f.Corr = g.Corr;
  f.Constr = g.Constr;
  f.Percent = g.Percent;
  f.tof_controls.icyc = f.Ncyc;
  f.tof_controls.iw = f.Weight;
  f.tof_controls.corrmax = f.Corr;
  f.tof_controls.percent = f.Percent;
  if (f.Constr != 0) f.tof_controls.constr = true;
  vp.npeak = f.Npeak;
  const int control_line = in.number();

  if (!in.next(line) || !item_value(items_of(line), 0, f.d_to_tof)) {
    refuse(wrong_format, file, in.number(), "the d-to-TOF coefficient expected");
    return false;
  }
  // Counts the tables cannot hold are refused and kept within them, so that
  // nothing reads past the tables afterwards.
  const bool too_many = f.Nbac > tof_max_background;
  const bool wrong_counts = f.Nbac < 1 || f.Npeak < 0 || f.Npeak > tof_max_peaks;
  if (too_many || wrong_counts) {
    if (too_many)
      refuse(too_many_background, file, control_line, "Nbac above " + std::to_string(tof_max_background));
    else
      refuse(wrong_format, file, control_line,
             "Nbac must be at least 1 and Npeak within 0.." + std::to_string(tof_max_peaks));
    f.Nbac = std::clamp(f.Nbac, 0, tof_max_background);
    f.Npeak = std::clamp(f.Npeak, 0, tof_max_peaks);
    vp.npeak = f.Npeak;
    return false;
  }

  if (!read_globals(in, file, f.tof_params, 6)) return false;
  if (!read_points<6>(in, file, f, f.tof_params, 6, f.TOF_init, f.TOF_fin)) return false;
  return true;
}

// The start shared by both kinds: the file, its head, the data file, then
// the blocks one after the other.
void profile_fitting_start(int& flag, const Fit_Job& fit, bool tof) {
  const std::string file = choose_input_file();
  if (file.empty()) return;

  int inst = 0, jobt = 0;
  const bool head = tof ? read_head(file, 7, 5, "! Unknown format !", "! Unknown format !", inst, jobt)
                        : read_head(file, 8, 6, "! read title: unknown format !",
                                    "! read ain, afin ...: unknown format !", inst, jobt);
  if (!head || !settle_format(file, inst)) return;

  const std::string blocks = blocks_file(file);
  if (jobt == 1 || jobt == 2) {
    if (!choose_data_file(vp.Num_file_format)) return;
  } else {
    vp.fichier_reduit = trimmed(vp.file_name(FILE_NAME_PIK));
  }

  Pik_Lines in(blocks);
  if (!in.is_open()) {
    refuse(wrong_format, blocks, 0, "the file cannot be opened");
    vp.click_on_ok = false;
    return;
  }
  while (true) {
    const bool ok = tof ? read_tof_block(in, blocks) : read_cwl_block(in, blocks);
    if (!ok) {
      if (last_refusal == wrong_format) vp.click_on_ok = false;
      return;
    }
    if (fit)
      fit(flag);
    else if (tof)
      tof_profile_fitting(flag);
    else
      cwl_profile_fitting(flag);
    if ((tof ? tof_fit.Cont : cwl_fit.Cont) == 0) break;
  }
}

}  // namespace

namespace {
// The data-format number of each instrument code 0 to 11 (0: none).
constexpr std::array<int, 12> instrument_formats = {2, 3, 0, 4, 5, 6, 7, 0, 8, 9, 1, 10};
}  // namespace

int pik_data_format(int inst) {
  return inst >= 0 && inst < static_cast<int>(instrument_formats.size())
             ? instrument_formats[static_cast<std::size_t>(inst)]
             : 0;
}

int pik_instrument_code(int format) {
  if (format <= 0) return -1;
  for (std::size_t k = 0; k < instrument_formats.size(); ++k)
    if (instrument_formats[k] == format) return static_cast<int>(k);
  return -1;
}

void cwl_profile_fitting_start(int& flag, const Fit_Job& fit) { profile_fitting_start(flag, fit, false); }

void tof_profile_fitting_start(int& flag, const Fit_Job& fit) { profile_fitting_start(flag, fit, true); }

}  // namespace vantor

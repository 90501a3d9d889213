// Bank files (format 11), .cpi files (format 12) and the .txt and .asc text
// exports (format 15). GSAS banks are read by the library's GSAS reader, the
// one the refinement engine reads them with, so that every file the engine
// takes opens here with the same points.
#include <algorithm>
#include <array>
#include <charconv>  // to_chars: the shortest text of an x in a message
#include <cmath>
#include <optional>

#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "program_dialogs.h"
#include "small_routines.h"
#include "reader_support.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "raw_data_readers.h"
#include "tlvr_gsas_files.h"
#include "tlvr_powder_patterns.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace gsas = tlvr::gsas_files;
namespace pp = tlvr::powder_patterns;

namespace {

// The unit the GSAS reader reads the file on, from its first line (the
// heading is the reader's, not the loader's comment lines).
constexpr int gsas_unit = 11;

// The unit open on the file while the banks are read.
class Gsas_Unit {
 public:
  explicit Gsas_Unit(const std::string& file) : open_(fio::open_unit(gsas_unit, file) == 0) {}
  ~Gsas_Unit() { fio::close_unit(gsas_unit); }
  Gsas_Unit(const Gsas_Unit&) = delete;
  Gsas_Unit& operator=(const Gsas_Unit&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// A refused bank: the box of its kind of failure (the reader's own words for
// a missing BANK line, a binning or a data type the data cannot have) over
// the reader's message, which names the file, the line and the field.
bool refused_bank(const gsas::Bank& bank) {
  const gsas::Bank_Line& b = bank.bank_line;
  std::string text, logged;
  switch (gsas::Err_Gsas_Kind) {
    case gsas::Gsas_Failure::no_bank_line:
      text = "=> Error in the input GSAS-file: BANK not found!";
      logged = "=> Problem: Error in the input GSAS-file: BANK not found!";
      break;
    case gsas::Gsas_Failure::binning:
      if (b.DATTYP == "ESD") {
        text = "=> Only BINTYP=CONST is allowed for ESD data";
        logged = "=> Problem: only BINTYP=CONST is allowed for ESD data";
      } else if (b.DATTYP == "ALT") {
        text = " => Only BINTYP=RALF or CONST is allowed for ALT data";
        logged = " => Problem: only BINTYP=RALF or CONST is allowed for ALT data";
      } else {
        text = " => Only BINTYP=CONST is allowed for standard data";
        logged = " => Problem: Only BINTYP=CONST is allowed for standard data";
      }
      break;
    case gsas::Gsas_Failure::data_type:
      text = logged = " !! " + trimmed(b.DATTYP) + " keyword not recognized by Vantor !!";
      break;
    default:
      text = "! Error in the GSAS file !";
      logged = " => ! Problem: error in the GSAS file !";
      break;
  }
  return own_message(text + "\n" + gsas::Err_Gsas_Message, "Vantor message: GSAS data",
                     logged + " (" + gsas::Err_Gsas_Message + ")");
}

// A bank as a pattern: the reader's points with the sigma of each, the
// square root of its variance (1.0 when not above 1.0e-5).
Scan scan_of(const gsas::Bank& bank) {
  Scan scan;
  // The reader's single-precision values as the file wrote them.
  for (const float x : bank.x) scan.x.push_back(fio::written_value(x));
  for (const float y : bank.y) scan.y.push_back(fio::written_value(y));
  scan.s.resize(bank.variance.size());
  std::transform(bank.variance.begin(), bank.variance.end(), scan.s.begin(),
                 [](float v) { return count_sigma(fio::written_value(v)); });
  return scan;
}

// Whether the file shows its data to be time of flight, so that the kind is
// not asked: bins other than constant steps (SLOG, RALF, TIME_MAP, ...) are
// those of time-of-flight banks, and a bank whose start, read as
// centidegrees, lies beyond 180 degrees is no constant-wavelength bank.
bool shows_time_of_flight(const gsas::Bank& bank, bool read) {
  const std::string& bins = bank.bank_line.BINTYP;
  if (bins != "CONST" && bins != "CONS") return true;
  return read && bank.first > 180.0f;
}

// The banks of the file, read one after another. The kind of the data
// (constant wavelength or time of flight) is taken at the first bank that
// is not ALT, from the file when it shows it, else from the question; when
// it is time of flight the file is read again in that kind, since the kind
// decides how the records and the coefficients read. False, with the box
// shown, when a bank is refused or the question refused or cancelled;
// `banks` then holds nothing the store takes.
bool read_banks(std::vector<gsas::Bank>& banks) {
  bool decided = false, tof = false;
  for (;;) {
    if (fio::rewind_unit(gsas_unit) != 0) return erroneous_format();
    banks.clear();
    gsas::File_Position at;
    bool again = false;
    while (gsas::Another_Bank_Follows(gsas_unit, at)) {
      if (vp.Npat + static_cast<int>(banks.size()) > vp.MaxCourbes) {
        max_patterns_warning();
        break;
      }
      gsas::Bank bank;
      const bool read = gsas::Read_Gsas_Bank(gsas_unit, {.time_of_flight = tof}, at, bank);
      // Records that do not read may be those of the other kind.
      const bool kind_matters = (read || gsas::Err_Gsas_Kind == gsas::Gsas_Failure::data) &&
                                bank.bank_line.DATTYP != "ALT";
      if (!decided && kind_matters) {
        decided = true;
        if (shows_time_of_flight(bank, read)) gsas_data_kind(true);
        else dialog_box_2theta_tof();
        if (!vp.Lecture_ok) return false;
        vp.gsas_type = vp.data_tof ? -1 : 1;
        if (vp.data_tof) {
          tof = again = true;
          break;
        }
      }
      if (!read) return refused_bank(bank);
      if (!fits(static_cast<int>(bank.y.size()))) return false;
      banks.push_back(std::move(bank));
    }
    if (!again) break;
  }
  return !banks.empty() || erroneous_format();
}

// A bank shorter than its BANK line opens with the points it holds; a box
// says how many the BANK line declares and how many were read, in the words
// of every program, and the log keeps it.
void tell_short_bank(const gsas::Bank& bank) {
  if (bank.whole()) return;
  const std::string text = gsas::Short_Bank_Message(bank);
  vp.info_box = message_box(text, file_caption());
  if (vp.log_file) {
    write_log_file(" => " + text);
    write_log_file(" ");
  }
}

}  // namespace

void read_gsas() {
  const Gsas_Unit unit(vp.current_file_name);
  if (!unit.open()) return void(erroneous_format());
  std::vector<gsas::Bank> banks;
  if (!read_banks(banks)) return;
  const int first = vp.Npat;
  std::vector<Scan> scans;
  for (const gsas::Bank& b : banks) {
    scans.push_back(scan_of(b));
    if (!finite_points(scans.back(), banks.size() > 1 ? " of bank " + std::to_string(b.bank_line.IBANK) : ""))
      return;
  }
  for (std::size_t q = 0; q < banks.size(); ++q) {
    const int p = first + static_cast<int>(q);
    const gsas::Bank& b = banks[q];
    if (!commit(p, scans[q])) return;
    vp.raw_sigma(p) = true;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
    // FXY and FXYE banks are shown under their number in the file; the
    // others under the file's name.
    const std::string& type = b.bank_line.DATTYP;
    vp.data_file(p).name = type == "FXY" || type == "FXYE" ? "BANK_" + std::to_string(b.bank_line.IBANK) : "";
    vp.THmin = b.first;
    vp.THmax = b.last;
    vp.step = b.step;
    if (vp.THmin > 180.0f) {
      vp.data_tof = true;
      vp.data_2theta = vp.data_energy = false;
    }
  }
  for (const gsas::Bank& b : banks) tell_short_bank(b);
  vp.npts = static_cast<int>(banks.back().y.size());
  vp.Npat = first + static_cast<int>(banks.size()) - 1;
  if (!vp.fichier_tampon) vp.nb_pattern_to_plot += static_cast<int>(banks.size()) - 1;
  vp.Lecture_ok = true;
}

void data_cpi() {
  std::string line;
  if (!header_line(line, ": line 1 (comment)")) return;
  std::vector<double> v;
  int read = 0;
  const auto value = [&](const char* message, float& target) {
    const int status = read_free(v, 1, read);
    if (!report(status != 0 ? 1 : 0, message + not_finite_part(status))) return false;
    target = v[0];
    return true;
  };
  if (!value(": line 2 (2Theta_min)", vp.THmin) || !value(": line3 (2Theta_max", vp.THmax)) return;
  if (!range_in_order(vp.THmin, vp.THmax, " => Problem: ! THmin <= THmax !")) return;
  if (!value(": line 4 (2theta_step)", vp.step)) return;
  const int n = grid_count(vp.THmin, vp.step, vp.THmax);
  if (!fits(n) || !enough_points(n)) return;
  if (!header_line(line, ": line 5 (target)")) return;
  float wave = 0;
  if (!value(": line 6 (wavelength)", wave)) return;
  bool scandata = false;
  while (next_line(line) == 0)
    if (adjustl(line).rfind("SCANDATA", 0) == 0) {
      scandata = true;
      break;
    }
  if (!scandata) return void(erroneous_format());
  Scan scan;
  scan.resize(n);
  for (int i = 0; i < n; ++i) {
    const int status = read_free(v, 1, read);
    if (status != 0) return void(data_error(i + 1, status));
    scan.y[static_cast<std::size_t>(i)] = v[0];
    scan.s[static_cast<std::size_t>(i)] = count_sigma(v[0]);
  }
  fill_grid(scan, vp.THmin, vp.step);
  if (!commit(vp.Npat, scan)) return;
  vp.longueur_d_onde(vp.Npat) = wave;
  vp.Lecture_ok = true;
}

void data_rigaku_txt() {
  std::string line, title;
  bool has_title = false;
  int line_number = lines_before();
  const auto next = [&](std::string& l) {
    const int status = next_line(l);
    if (status == 0) ++line_number;
    return status;
  };
  // The header: tab-separated keys up to "Step"; a file without one is read
  // from its first line.
  bool header_end = false;
  const int first_line = line_number;
  while (!header_end) {
    if (next(line) != 0) {
      rewind_file();
      line_number = 0;
      break;
    }
    const std::string a = adjustl(line);
    const std::size_t tab = a.find('\t');
    if (a.empty() || tab == std::string::npos || tab < 1) continue;
    const std::string key = trimmed(a.substr(0, tab)), value = a.substr(tab + 1);
    float f = 0;
    if (key == "Sample") {
      title = trimmed(value);
      has_title = true;
    } else if (key == "Start" || key == "Stop" || key == "Step") {
      const int status = list_values(value, f);
      if (!report(status > 0 ? 1 : 0, "Error readind the \"" + key + "\" field at line " +
                                           std::to_string(line_number) + not_finite_part(status)))
        return;
      if (status == 0) (key == "Start" ? vp.THmin : key == "Stop" ? vp.THmax : vp.step) = f;
      header_end = key == "Step";
    }
  }
  if (line_number == 0) {
    // No header: the loader's comment lines are passed again.
    for (int k = 0; k < first_line; ++k) next(line);
  }
  // The blocks of the file: the points up to a text line (the header of the
  // next block, a letter in the first column) make a pattern, the points
  // after it the next one, as the scans of a multiscan file do.
  std::vector<Scan> blocks(1);
  bool text_after_points = false;
  while (next(line) == 0) {
    const std::string a = adjustl(line);
    // Blank lines (of blanks or tabs) and comment lines are passed.
    if (blank_line(a) || a.front() == '!' || a.front() == '#') continue;
    // A text line is one that begins with a letter and whose first field
    // is no number ("nan" or "inf" begin a point, to be refused there).
    float first_value = 0;
    const int first_status =
        test_alpha_character(a) ? list_values(a.substr(0, a.find_first_of("\t, ")), first_value) : 0;
    if (first_status > 0 && first_status != NOT_FINITE) {
      text_after_points = blocks.back().size() > 0;
      continue;
    }
    const std::string at = " at line " + std::to_string(line_number);
    // The point by the rule of every column file; a line cut short, the
    // last one too, is refused at its line rather than taken as the end.
    std::array<double, 2> v{};
    const pp::Point_Line_Reading r = pp::Read_Point_Line(a, v);
    if (r.kind == pp::Point_Line::cut_short)
      return void(report(1, "Error reading X and Y data" + at + ": \"" + pp::Point_Line_Shown(a) + "\" (" +
                                pp::Point_Line_Problem(r, 2) + ")"));
    if (r.kind != pp::Point_Line::point) {
      const bool separated = a.find_first_of("\t,") != std::string::npos;
      const char* what = !separated ? "Error reading X and Y data" : r.value == 1 ? "Error reading X data" : "Error reading Y data";
      return void(report(1, what + at + not_finite_part(r.kind == pp::Point_Line::not_finite ? NOT_FINITE : 1)));
    }
    const double x = v[0], y = v[1];
    // A point after a text line begins the next block (only once it has
    // read, so that no block is empty).
    if (text_after_points) {
      if (vp.Npat + static_cast<int>(blocks.size()) > vp.MaxCourbes) {
        max_patterns_warning();
        break;
      }
      blocks.emplace_back();
      text_after_points = false;
    }
    Scan& scan = blocks.back();
    if (scan.size() >= vp.MaxPoints) return increase_maxpoints(vp.MaxPoints + 1);
    scan.x.push_back(x);
    scan.y.push_back(y);
    scan.s.push_back(count_sigma(y));
  }
  if (blocks.front().size() < 1) return void(erroneous_format());
  const int first = vp.Npat;
  for (std::size_t b = 0; b < blocks.size(); ++b)
    if (!finite_points(blocks[b], blocks.size() > 1 ? " of block " + std::to_string(b + 1) : "")) return;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const int p = first + static_cast<int>(b);
    const Scan& scan = blocks[b];
    if (!commit(p, scan)) return;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
    vp.THmin = scan.x.front();
    vp.THmax = scan.x.back();
    vp.step = scan.size() > 1 ? (vp.THmax - vp.THmin) / static_cast<float>(scan.size() - 1) : 0.0f;
  }
  if (has_title) vp.legend_main.text = title;
  const int added = static_cast<int>(blocks.size()) - 1;
  vp.Npat = first + added;
  if (!vp.fichier_tampon) vp.nb_pattern_to_plot += added;
  vp.Lecture_ok = true;
}

namespace {

// The shortest text that reads back as the value.
std::string shortest_text(float value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

}  // namespace

void data_rigaku_asc() {
  std::string line, title;
  bool has_title = false;
  float wave1 = -1, wave2 = -1;
  // The grid's numbers as written, with the line of each.
  struct Grid_Value {
    float value = 0.0f;
    std::string word;
    int line = 0;
  };
  std::optional<Grid_Value> start, stop, step;
  int npts = 0, count_line = 0;
  while (true) {
    if (next_line(line) != 0) return void(erroneous_format());  // the file ends inside its header
    const int number = lines_before();
    std::string a = adjustl(line);
    if (!a.empty() && a.back() == '\r') a.pop_back();
    // A keyword line as the writers write it: "*KEY<TAB>= value" or
    // "*KEY = value"; the keyword ends at a blank, a tab, a comma or "=".
    if (a.empty() || a.front() != '*') continue;
    if (a.rfind("*END", 0) == 0 || a.rfind("*EOF", 0) == 0) break;
    const std::string key = a.substr(0, a.find_first_of(" \t,="));
    const bool has_value = a.find('=') != std::string::npos;
    const std::string value = has_value ? trimmed(adjustl(after_first(a, '='))) : std::string();
    const std::string field = "Error readind the \"" + key + "\" field at line " + std::to_string(number);
    const bool grid = key == "*START" || key == "*STOP" || key == "*STEP";
    if (key == "*SAMPLE") {
      title = value;
      has_title = true;
    } else if (key == "*GROUP_COUNT") {
      // A file of several groups (scans) is read as one pattern: the
      // groups after the first would be lost.
      int groups = 1;
      if (!value.empty() && list_values(value, groups) == 0 && groups > 1)
        return void(report(1, field + ": the file holds " + std::to_string(groups) +
                                  " groups of points, and a .asc file is read as the one pattern of its first"));
    } else if (key == "*COUNT") {
      count_line = number;
      if (value.empty()) return void(report(1, field + ": it gives no count of points"));
      const int status = list_values(value, npts);
      if (!report(status > 0 ? 1 : 0, field)) return;
      if (npts < 1) return void(report(1, field + ": it gives no point"));
      break;
    } else if (grid || key == "*WAVE_LENGTH1" || key == "*WAVE_LENGTH2") {
      // The grid needs its start and step: a line cut before its value is
      // refused; a wavelength left blank is none.
      if (value.empty()) {
        if (key == "*START" || key == "*STEP") return void(report(1, field + ": it gives no value"));
        continue;
      }
      float f = 0;
      const int status = list_values(value, f);
      if (!report(status > 0 ? 1 : 0, field + not_finite_part(status))) return;
      if (key == "*WAVE_LENGTH1") wave1 = f;
      else if (key == "*WAVE_LENGTH2") wave2 = f;
      else (key == "*START" ? start : key == "*STOP" ? stop : step) = Grid_Value{f, words(value).front(), number};
    }
  }
  if (count_line == 0) return void(erroneous_format());
  if (npts > vp.MaxPoints) return increase_maxpoints(npts);
  // Where the points lie: from the start by the step, every point at an x
  // of its own, the last at the stop the header gives.
  const std::string header = "Error reading the header: ";
  if (!start)
    return void(report(1, header + "no *START line before the *COUNT line (line " + std::to_string(count_line) +
                              ") gives the x of the first point"));
  if (npts > 1 && !step)
    return void(report(1, header + "no *STEP line before the *COUNT line (line " + std::to_string(count_line) +
                              ") gives the step of the points"));
  if (npts > 1 && step->value == 0.0f)
    return void(report(1, "Error readind the \"*STEP\" field at line " + std::to_string(step->line) +
                              ": a step of 0 puts the " + std::to_string(npts) + " points at one x"));
  if (stop && npts > 1) {
    const double last = static_cast<double>(start->value) + (npts - 1) * static_cast<double>(step->value);
    const double within = pp::Half_Last_Digit(stop->word) + pp::Half_Last_Digit(start->word) +
                          (npts - 1) * pp::Half_Last_Digit(step->word) +
                          1.0e-6 * (std::fabs(start->value) + (npts - 1) * std::fabs(step->value));
    if (std::fabs(stop->value - last) > within)
      return void(report(1, "Error readind the \"*STOP\" field at line " + std::to_string(stop->line) + ": " +
                                stop->word + " is not where the start " + start->word + ", the step " + step->word +
                                " and the " + std::to_string(npts) + " points of *COUNT put the last point (" +
                                shortest_text(static_cast<float>(last)) + ")"));
  }
  vp.THmin = start->value;
  if (step) vp.step = step->value;
  if (stop) vp.THmax = stop->value;
  Scan scan;
  scan.resize(npts);
  int found = 0, end_line = 0;
  while (next_line(line) == 0) {
    std::string a = adjustl(line);
    if (a.rfind("*END", 0) == 0) {
      end_line = lines_before();
      break;
    }
    if (a.empty() || a.front() == '!' || a.front() == '#') continue;
    replace_car(a, ",", " ");
    replace_car(a, "\t", " ");
    const std::vector<std::string> w = words(a);
    const int fields = static_cast<int>(w.size());
    std::vector<double> v(w.size());
    if (list_values(a, v) != 0) {
      for (int k = 0; k < fields; ++k) {
        float one = 0;
        const int status = list_values(w[static_cast<std::size_t>(k)], one);
        if (status != 0) return void(data_error(found + k + 1, status));
      }
    }
    // More intensities than *COUNT declares: the file is not the pattern
    // its header says.
    if (found + fields > npts)
      return void(report(1, "Error reading the data: line " + std::to_string(lines_before()) + " holds point " +
                                std::to_string(npts + 1) + ", *COUNT declares " + std::to_string(npts) + " points"));
    for (int k = 0; k < fields; ++k) scan.y[static_cast<std::size_t>(found++)] = v[static_cast<std::size_t>(k)];
  }
  if (found < npts) return void(data_error(found + 1, -1));
  // After the group's *END only the end of the file (*EOF): a second
  // group would not be read.
  if (end_line > 0)
    while (next_line(line) == 0) {
      std::string a = trimmed(adjustl(line));
      if (!a.empty() && a.back() == '\r') a.pop_back();
      if (a.rfind("*EOF", 0) == 0) break;
      if (a.empty()) continue;
      return void(report(1, "Error reading the data: line " + std::to_string(lines_before()) + " follows the *END " +
                                "of the group at line " + std::to_string(end_line) +
                                ": a second group of points is not read (a .asc file is read as one pattern): " +
                                a.substr(0, 60)));
    }
  fill_grid(scan, vp.THmin, vp.step);
  for (int i = 0; i < npts; ++i) scan.s[static_cast<std::size_t>(i)] = count_sigma(scan.y[static_cast<std::size_t>(i)]);
  if (!commit(vp.Npat, scan)) return;
  if (has_title) vp.legend_main.text = title;
  if (wave1 >= 0) vp.alpha1 = wave1, vp.longueur_d_onde(vp.Npat) = wave1;
  if (wave2 >= 0) vp.alpha2 = wave2;
  vp.npts = npts;
  vp.Lecture_ok = true;
}

}  // namespace vantor

// Bank files (format 11), .cpi files (format 12) and the .txt and .asc text
// exports (format 15).
#include <algorithm>
#include <cmath>

#include "pattern_loader.h"
#include "program_dialogs.h"
#include "small_routines.h"
#include "reader_support.h"
#include "raw_data_readers.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;

namespace {

constexpr float FLOOR = 1.0e-5f;

bool gsas_message(const std::string& text, const std::string& log_text) {
  return own_message(text, "Vantor message: GSAS data", log_text);
}

// One bank as read: its pattern, its name (FXY and FXYE banks) and range.
struct Bank {
  Scan scan;
  std::string name;
  float thmin = 0, thmax = 0, step = 0;
};

std::string number_text(int i) { return fio::fmt(i < 10 ? "(I1)" : "(I2)", i); }

}  // namespace

void read_gsas() {
  std::vector<Bank> banks;
  std::string line;
  bool asked = false;
  float divisor = 1.0f;
  const int first = vp.Npat;
  while (true) {
    // The next BANK line among at most seven lines.
    bool found = false, ended = false;
    for (int k = 0; k < 7; ++k) {
      if (next_line(line) != 0) {
        ended = true;
        break;
      }
      if (line.rfind("BANK", 0) == 0) {
        found = true;
        break;
      }
    }
    if (ended && !banks.empty()) break;
    if (!found)
      return void(gsas_message("=> Error in the input GSAS-file: BANK not found!",
                               "=> Problem: Error in the input GSAS-file: BANK not found!"));
    if (first + static_cast<int>(banks.size()) > vp.MaxCourbes) {
      max_patterns_warning();
      break;
    }
    const std::vector<std::string> w = words(line.size() > 4 ? line.substr(4, 124) : std::string());
    int ibank = 0, nchan = 0, nrec = 0;
    std::string bintyp, type = "STD";
    float bcoef[4] = {0, 0, 0, 0};
    bool ok = true;
    auto word = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    if (w.size() > 0 && list_values(word(0), ibank) > 0) ok = false;
    if (w.size() > 1 && list_values(word(1), nchan) > 0) ok = false;
    if (w.size() > 2 && list_values(word(2), nrec) > 0) ok = false;
    bintyp = word(3);
    for (std::size_t k = 0; k < 4; ++k)
      if (w.size() > 4 + k && list_values(word(4 + k), bcoef[k]) > 0) ok = false;
    if (w.size() > 8) type = u_case(w[8].substr(0, 5));
    if (!ok || nchan < 1) return void(erroneous_format());
    const int npts = nchan;
    if (!fits(npts)) return;
    const bool cons = bintyp == "CONST", ralf = bintyp == "RALF";
    const bool alt = type == "ALT";
    if (type == "STD" || type == "FXY" || type == "FXYE") {
      if (!cons)
        return void(gsas_message(" => Only BINTYP=CONST is allowed for standard data",
                                 " => Problem: Only BINTYP=CONST is allowed for standard data"));
    } else if (type == "ESD") {
      if (!cons)
        return void(gsas_message("=> Only BINTYP=CONST is allowed for ESD data",
                                 "=> Problem: only BINTYP=CONST is allowed for ESD data"));
    } else if (alt) {
      if (!cons && !ralf)
        return void(gsas_message(" => Only BINTYP=RALF or CONST is allowed for ALT data",
                                 " => Problem: only BINTYP=RALF or CONST is allowed for ALT data"));
    } else {
      const std::string text = " !! " + trimmed(type) + " keyword not recognized by Vantor !!";
      return void(gsas_message(text, text));
    }
    if (!alt && !asked) {
      // The kind of the file's data, asked at its first bank of that kind.
      dialog_box_2theta_tof();
      if (!vp.Lecture_ok) return;
      asked = true;
      vp.gsas_type = vp.data_tof ? -1 : 1;
      divisor = vp.data_tof ? 1.0f : 100.0f;
    }
    Bank b;
    b.scan.resize(npts);
    std::vector<float> v;
    if (type == "STD") {
      if (!read_fixed_groups(v, npts, 10, "(F2.0,F6.0)", 2, 8)) return;
    } else if (type == "ESD") {
      if (!read_fixed_groups(v, npts, 5, "(F8.0,F8.0)", 2, 16)) return;
    } else if (alt) {
      if (!read_fixed_groups(v, npts, 4, "(F8.0,F7.4,F5.4)", 3, 20)) return;
    } else if (type == "FXYE") {
      if (!read_free_points(v, npts, 3)) return;
    } else {
      if (!read_free_points(v, npts, 2)) return;
    }
    Scan& s = b.scan;
    if (alt) {
      b.thmin = ralf ? 0.03125f * bcoef[0] : bcoef[0];
      b.step = ralf ? 0.03125f * bcoef[1] : bcoef[1];
    } else {
      b.thmin = bcoef[0] / divisor;
      b.step = bcoef[1] / divisor;
    }
    fill_grid(s, b.thmin, b.step);
    for (int i = 0; i < npts; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (type == "STD") {
        float cells = v[2 * k], y = v[2 * k + 1];
        if (y < FLOOR) y = 1.0f;
        if (cells < FLOOR) cells = 1.0f;
        s.y[k] = y;
        s.s[k] = std::sqrt(std::fabs(y / cells));
      } else if (type == "ESD") {
        s.y[k] = v[2 * k];
        s.s[k] = v[2 * k + 1] <= FLOOR ? 1.0f : v[2 * k + 1];
      } else if (alt) {
        s.x[k] = 0.03125f * v[3 * k];
        s.y[k] = v[3 * k + 1];
        s.s[k] = v[3 * k + 2] <= FLOOR ? 1.0f : v[3 * k + 2];
      } else {
        const bool e = type == "FXYE";
        const std::size_t m = e ? 3 : 2;
        // Constant-wavelength abscissae are centidegrees like the range.
        s.x[k] = v[m * k] / divisor;
        float y = v[m * k + 1];
        float sig = e ? v[m * k + 2] : std::sqrt(std::fabs(y));
        if (y < FLOOR) y = 1.0f;
        if (sig < FLOOR) sig = 1.0f;
        s.y[k] = y;
        s.s[k] = sig;
      }
    }
    if (alt) {
      if (ralf) {
        for (int i = 0; i + 1 < npts; ++i) {
          const auto k = static_cast<std::size_t>(i);
          const float width = s.x[k + 1] - s.x[k];
          if (width == 0.0f) return void(erroneous_format());
          const float wk = 1000.0f / width;
          s.y[k] *= wk;
          s.s[k] *= wk;
          if (i + 2 == npts) {
            s.y[k + 1] *= wk;
            s.s[k + 1] *= wk;
          }
        }
      }
      b.thmax = s.x.back();
    } else {
      b.thmax = b.thmin + static_cast<float>(npts - 1) * b.step;
    }
    if (type == "FXY" || type == "FXYE") b.name = "BANK_" + number_text(ibank);
    banks.push_back(std::move(b));
  }
  for (std::size_t q = 0; q < banks.size(); ++q) {
    const int p = first + static_cast<int>(q);
    const Bank& b = banks[q];
    commit(p, b.scan);
    vp.raw_sigma(p) = true;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
    vp.data_file(p).name = b.name;
    vp.THmin = b.thmin;
    vp.THmax = b.thmax;
    vp.step = b.step;
    if (vp.THmin > 180.0f) {
      vp.data_tof = true;
      vp.data_2theta = vp.data_energy = false;
    }
  }
  vp.npts = banks.back().scan.size();
  vp.Npat = first + static_cast<int>(banks.size()) - 1;
  if (!vp.fichier_tampon) vp.nb_pattern_to_plot += static_cast<int>(banks.size()) - 1;
  vp.Lecture_ok = true;
}

void data_cpi() {
  std::string line;
  if (!header_line(line, ": line 1 (comment)")) return;
  std::vector<float> v;
  int read = 0;
  const auto value = [&](const char* message, float& target) {
    if (!report(read_free(v, 1, read) != 0 ? 1 : 0, message)) return false;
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
    if (read_free(v, 1, read) != 0) return void(data_error(i + 1));
    scan.y[static_cast<std::size_t>(i)] = v[0];
    scan.s[static_cast<std::size_t>(i)] = count_sigma(v[0]);
  }
  fill_grid(scan, vp.THmin, vp.step);
  vp.longueur_d_onde(vp.Npat) = wave;
  commit(vp.Npat, scan);
  vp.Lecture_ok = true;
}

void data_rigaku_txt() {
  std::string line, title;
  bool has_title = false;
  // The header: tab-separated keys up to "Step"; a file without one is read
  // from its first line.
  bool header_end = false;
  while (!header_end) {
    if (next_line(line) != 0) {
      rewind_file();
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
      if (!report(status > 0 ? 1 : 0, "Error readind the \"" + key + "\" field")) return;
      if (status == 0) (key == "Start" ? vp.THmin : key == "Stop" ? vp.THmax : vp.step) = f;
      header_end = key == "Step";
    }
  }
  Scan scan;
  while (next_line(line) == 0) {
    const std::string a = adjustl(line);
    if (a.empty() || a.front() == '!' || a.front() == '#' || test_alpha_character(a)) continue;
    std::size_t sep = a.find('\t');
    if (sep == std::string::npos) sep = a.find(',');
    float x = 0, y = 0;
    if (sep != std::string::npos && sep >= 1) {
      std::string before = a.substr(0, sep), after = a.substr(sep + 1);
      replace_car(after, "\t", " ");
      int status = list_values(before, x);
      if (status < 0) break;
      if (!report(status > 0 ? 1 : 0, "Error reading X data")) return;
      status = list_values(after, y);
      if (status < 0) break;
      if (!report(status > 0 ? 1 : 0, "Error reading Y data")) return;
    } else {
      const int status = list_values(a, x, y);
      if (status < 0) break;
      if (!report(status > 0 ? 1 : 0, "Error reading X and Y data")) return;
    }
    scan.x.push_back(x);
    scan.y.push_back(y);
    scan.s.push_back(count_sigma(y));
    if (scan.size() >= vp.MaxPoints) return increase_maxpoints(vp.MaxPoints + 1);
  }
  const int n = scan.size();
  if (n < 1) return void(erroneous_format());
  if (has_title) vp.legend_main.text = title;
  vp.THmin = scan.x.front();
  vp.THmax = scan.x.back();
  vp.step = n > 1 ? (vp.THmax - vp.THmin) / static_cast<float>(n - 1) : 0.0f;
  commit(vp.Npat, scan);
  vp.Lecture_ok = true;
}

void data_rigaku_asc() {
  std::string line, title;
  bool has_title = false, counted = false;
  float wave1 = -1, wave2 = -1;
  int npts = 0;
  while (true) {
    if (next_line(line) != 0) return void(erroneous_format());  // the file ends inside its header
    const std::string a = adjustl(line);
    const std::size_t tab = a.find('\t');
    if (a.empty() || tab == std::string::npos || tab < 1) continue;
    if (a.rfind("*END", 0) == 0 || a.rfind("*EOF", 0) == 0) break;
    const std::string key = trimmed(a.substr(0, tab)), value = after_first(a, '=');
    const std::string message = "Error readind the \"" + key + "\" field";
    float f = 0;
    int status = 0;
    if (key == "*SAMPLE") {
      title = trimmed(adjustl(value));
      has_title = true;
    } else if (key == "*COUNT") {
      status = list_values(value, npts);
      if (!report(status > 0 ? 1 : 0, message)) return;
      counted = true;
      break;
    } else if (key == "*WAVE_LENGTH1" || key == "*WAVE_LENGTH2" || key == "*START" || key == "*STOP" ||
               key == "*STEP") {
      status = list_values(value, f);
      if (!report(status > 0 ? 1 : 0, message)) return;
      if (status != 0) continue;
      if (key == "*WAVE_LENGTH1") wave1 = f;
      else if (key == "*WAVE_LENGTH2") wave2 = f;
      else if (key == "*START") vp.THmin = f;
      else if (key == "*STOP") vp.THmax = f;
      else vp.step = f;
    }
  }
  if (!counted || npts < 1) return void(erroneous_format());
  if (npts >= vp.MaxPoints) return increase_maxpoints(npts);
  Scan scan;
  scan.resize(npts);
  int found = 0;
  while (next_line(line) == 0) {
    std::string a = adjustl(line);
    if (a.rfind("*END", 0) == 0) break;
    if (a.empty() || a.front() == '!' || a.front() == '#') continue;
    replace_car(a, ",", " ");
    replace_car(a, "\t", " ");
    const std::vector<std::string> w = words(a);
    const int fields = static_cast<int>(w.size());
    std::vector<float> v(w.size());
    if (list_values(a, v) != 0) {
      for (int k = 0; k < fields; ++k) {
        float one = 0;
        if (list_values(w[static_cast<std::size_t>(k)], one) != 0) return void(data_error(found + k + 1));
      }
    }
    for (int k = 0; k < fields && found < npts; ++k) scan.y[static_cast<std::size_t>(found++)] = v[static_cast<std::size_t>(k)];
  }
  if (found < npts) return void(data_error(found + 1));
  fill_grid(scan, vp.THmin, vp.step);
  for (int i = 0; i < npts; ++i) scan.s[static_cast<std::size_t>(i)] = count_sigma(scan.y[static_cast<std::size_t>(i)]);
  if (has_title) vp.legend_main.text = title;
  if (wave1 >= 0) vp.alpha1 = wave1, vp.longueur_d_onde(vp.Npat) = wave1;
  if (wave2 >= 0) vp.alpha2 = wave2;
  vp.npts = npts;
  commit(vp.Npat, scan);
  vp.Lecture_ok = true;
}

}  // namespace vantor

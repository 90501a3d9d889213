// What the tests of the raw-data readers share: a store started in a scratch
// directory, a load through the loader with a format number, the message box
// a load is expected to show, and the state of the store compared before and
// after a failed load.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "pattern_loader.h"
#include "raw_data_readers.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

namespace vantor_test {

class Reader_Test : public Started_Test {
 protected:
  void start(const std::string& settings = "[OPTIONS]\n") {
    start_in("readers", settings);
    vantor::vp.run_Vantor_by_command_line = true;  // no reading boxes, no questions
  }
  // Writes the file (unless text is empty) and loads it with the format.
  bool load(const std::string& name, const std::string& text, int format) {
    if (!text.empty()) write_file(dir->file(name), text);
    vantor::vp.current_file_name = dir->file(name);
    vantor::vp.Num_file_format = format;
    vantor::lecture_fichier();
    return vantor::vp.Lecture_ok;
  }
  // The boxes of batch runs answered, as nobody is there to: every message,
  // warning and normalisation box.
  void answer_batch_boxes() {
    drv::answer_button("Vantor message:", 1, true);
    drv::answer_button("Vantor message", 1, true);
    drv::answer_button("Vantor WARNING:", 1, true);
    drv::answer_button("Vantor message: constant time normalization", 1, true);
  }
  // The next box titled so is answered; its text afterwards.
  void expect_box(const std::string& title) { drv::answer_button(title, 1); }
  std::string error_title(const std::string& name) const {
    return "Vantor message: ERROR in file " + dir->file(name);
  }
  std::string file_title(const std::string& name) const { return "Vantor message: " + dir->file(name); }
  std::string last_message() const { return drv::prompts().empty() ? "" : drv::prompts().back().message; }
  std::string last_title() const { return drv::prompts().empty() ? "" : drv::prompts().back().title; }
  float x(int i, int p = 1) const { return vantor::vp.X(i, p); }
  float y(int i, int p = 1) const { return vantor::vp.Y(i, p); }
  float s(int i, int p = 1) const { return vantor::vp.sigY(i, p); }
  int n(int p = 1) const { return vantor::vp.nombre_de_points(p); }
};

// The store's counters and pattern 1 (its points and sigmas), to compare
// before and after a failed load.
struct Store_State {
  int npat = 0, to_plot = 0, points = 0;
  std::vector<float> x, y, s;
  static Store_State now() {
    Store_State t;
    t.npat = vantor::vp.Npat;
    t.to_plot = vantor::vp.nb_pattern_to_plot;
    if (vantor::vp.Npat >= 1) {
      t.points = vantor::vp.nombre_de_points(1);
      for (int i = 1; i <= t.points; ++i) {
        t.x.push_back(vantor::vp.X(i, 1));
        t.y.push_back(vantor::vp.Y(i, 1));
        t.s.push_back(vantor::vp.sigY(i, 1));
      }
    }
    return t;
  }
  bool operator==(const Store_State&) const = default;
};

// Text of n values, `per_line` a line, each by the edit descriptor.
inline std::string fixed_lines(const std::vector<float>& v, int per_line, const std::string& descriptor) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); i += static_cast<std::size_t>(per_line)) {
    const std::size_t m = std::min(v.size() - i, static_cast<std::size_t>(per_line));
    std::vector<float> part(v.begin() + static_cast<std::ptrdiff_t>(i),
                            v.begin() + static_cast<std::ptrdiff_t>(i + m));
    out += tlvr::fortran_io::fmt("(" + std::to_string(m) + descriptor + ")", part) + "\n";
  }
  return out;
}

// Integer fields right-aligned in the widths given, `per_line` groups of
// the fields a line (a group is one value of each column).
inline std::string integer_groups(const std::vector<std::vector<long>>& columns, const std::vector<int>& widths,
                                  int per_line) {
  std::string out;
  const std::size_t count = columns.front().size();
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      std::string v = std::to_string(columns[c][i]);
      out += std::string(static_cast<std::size_t>(widths[c]) > v.size() ? widths[c] - v.size() : 0, ' ') + v;
    }
    if ((i + 1) % static_cast<std::size_t>(per_line) == 0 || i + 1 == count) out += "\n";
  }
  return out;
}

// n values i + offset, `per_line` a line, blank-separated.
inline std::string free_values(int count, int per_line, float offset = 0.0f) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += std::to_string(static_cast<int>(static_cast<float>(i) + offset));
    out += (i % per_line == 0 || i == count) ? "\n" : " ";
  }
  return out;
}

}  // namespace vantor_test

// Helpers of the fendral tests: inputs built from sections, reading them with
// the console captured, and runs of the program in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fendral.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace fendral_testing {

using Lines = std::vector<std::string>;

// The sections of a one-layer hexagonal model, in file order.
struct Flts_Input {
  std::vector<std::pair<std::string, Lines>> sections = {
      {"TITLE", {"  one layer of carbon"}},
      {"INSTRUMENTAL", {"  RADIATION X-RAY", "  WAVELENGTH 1.5406", "  GAUSSIAN 0.001 0 0.001 0 100000", "    0 0 0 0 0"}},
      {"STRUCTURAL", {"  CELL 2.5 2.5 2.0 120", "    0 0 0 0", "  SYMM 6/MMM", "  NLAYERS 1", "  LWIDTH INFINITE"}},
      {"LAYER 1", {"  LSYM NONE", "  ATOM C 1 0 0 0 0 1", "    0 0 0 0 0"}},
      {"STACKING", {"  RECURSIVE", "  INFINITE"}},
      {"TRANSITIONS", {"  LT 1 0 0 1", "    0 0 0 0"}},
      {"CALCULATION", {"  SIMULATION", "  POWDER 10 100 0.02"}},
  };

  // Replaces the body of the section (the first whose header begins with name).
  Flts_Input& with(const std::string& name, const Lines& body) {
    for (auto& [header, lines] : sections)
      if (header.compare(0, name.size(), name) == 0) {
        lines = body;
        return *this;
      }
    sections.emplace_back(name, body);
    return *this;
  }
  // Replaces every LAYER section by the headers and bodies given.
  Flts_Input& with_layers(const std::vector<std::pair<std::string, Lines>>& layers) {
    std::vector<std::pair<std::string, Lines>> result;
    for (auto& s : sections) {
      if (s.first.compare(0, 5, "LAYER") == 0) {
        if (result.empty() || result.back().first.compare(0, 5, "LAYER") != 0)
          result.insert(result.end(), layers.begin(), layers.end());
        continue;
      }
      result.push_back(s);
    }
    sections = result;
    return *this;
  }
  Lines lines() const {
    Lines all;
    for (const auto& [header, body] : sections) {
      all.push_back(header);
      all.insert(all.end(), body.begin(), body.end());
    }
    return all;
  }
  std::string text() const {
    std::string t;
    for (const std::string& l : lines()) t += l + "\n";
    return t;
  }
};

struct Reading {
  bool ok = false;
  std::string console;
};

inline Reading read(const Lines& lines) {
  tlvr::fortran_io::Unit_Redirect console(6);
  fendral::Engine = tlvr::fendral::Engine_Data{};
  fendral::Model = fendral::Stacking_Model{};
  Reading r;
  r.ok = fendral::Read_Flts_Lines(lines);
  r.console = console.output();
  return r;
}

inline Reading read(const Flts_Input& input) { return read(input.lines()); }

// The outcome of a reading: ok, and the message in input_error_message or,
// for a failure without input_error, on the console. A message that names
// no place is followed in input_error_message by the place of the fault (the
// line and its text, or the section), unless it is a fault of the model as a
// whole.
inline void expect_outcome(const Reading& r, bool ok, const std::string& message) {
  EXPECT_EQ(r.ok, ok) << r.console;
  if (message.empty()) return;
  if (fendral::Model.input_error) {
    const std::string& got = fendral::Model.input_error_message;
    if (message.find(" at line ") != std::string::npos || message.find(" (section ") != std::string::npos) {
      EXPECT_EQ(got, message);
    } else {
      EXPECT_EQ(got.substr(0, message.size()), message);
      const std::string place = got.substr(std::min(got.size(), message.size()));
      // A fault of the model as a whole (its codes, its sizes) names no line.
      EXPECT_TRUE(place.empty() || place.rfind(" at line ", 0) == 0 || place.rfind(" (section ", 0) == 0 ||
                  place == " (the section is missing)")
          << got;
    }
  } else {
    EXPECT_TRUE(tool_tests::has_line(r.console, message)) << r.console;
  }
}

inline std::string scattering_dir() { return FENDRAL_SCATTERING_DIR; }

// Runs fendral in the directory with PRADEX at the program's data.sfc; a
// run that has not ended after the watchdog's seconds is stopped (status -1).
inline tool_tests::Program_Run fendral_run(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                           const std::string& input = "\n", unsigned watchdog_seconds = 0) {
  setenv("PRADEX", scattering_dir().c_str(), 1);
  return tool_tests::run_program(FENDRAL_EXECUTABLE, args, input, dir, watchdog_seconds);
}

// The intensities of a calculated pattern file, read in free format as the
// suite's readers take them, after the two header lines.
inline std::vector<float> pattern_values(const std::string& text) {
  const Lines lines = tool_tests::lines_of(text);
  std::vector<float> y;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    std::istringstream values(lines[k]);
    for (float v = 0.0f; values >> v;) y.push_back(v);
  }
  return y;
}

}  // namespace fendral_testing

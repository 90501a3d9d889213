// The reader of raw two-axis multi-detector powder files: one profile per
// detector, its abscissae the step angles less the detector's shift and its
// intensities the counts divided by the detector's efficiency.
//
// The file is read whole into working arrays first; the profile slots are
// only filled once every line has been read, so a file that fails anywhere
// leaves the slots and the count as they were.
#include <algorithm>  // min, max
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "plot_state.h"      // the flag to apply the efficiencies
#include "start_up_configuration.h"    // path_sep
#include "profile_list.h"  // Profile_Pattern, Reset_Pattern, MAX_PROFILES
#include "profile_record.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace vantor2006 {

namespace {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;

constexpr std::size_t raw_message_width = 200;
constexpr int raw_header_lines = 12;

struct Raw_Failure {
  std::string message;
};

bool blank_line(const std::string& line) { return tlvr::text::stripped(line).empty(); }

// The next line of the file without its line end; false at the end.
bool next_line(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The messages name the file after the reason, within the message's width.
std::string with_file(const std::string& reason, const std::string& path) {
  return tlvr::text::cut_to(reason + " (" + path + ")", raw_message_width);
}

struct Raw_Header {
  float lambda = 0.0f;
  std::vector<float> efficiencies;
  std::vector<float> shifts;
};

Raw_Header read_header(std::ifstream& in, int n_detectors, bool apply_efficiencies, const std::string& path) {
  static const char* const messages[raw_header_lines] = {
      "ERROR: Reading line #1",
      "ERROR: Reading line #2: wavelength",
      nullptr,
      "ERROR: Reading line #4:",
      "ERROR: Reading line #5: detectors shift",
      "ERROR: Reading line #6: alpha1 divergency",
      "ERROR: Reading line #7: monitor value",
      "ERROR: Reading line #8: omega",
      "ERROR: Reading line #9: sample temperature",
      "ERROR: Reading line #10: sample owner",
      nullptr,
      "ERROR: Reading line #12: descriptors",
  };
  Raw_Header header;
  header.efficiencies.assign(static_cast<std::size_t>(n_detectors), 1.0f);
  header.shifts.assign(static_cast<std::size_t>(n_detectors), 0.0f);
  std::string line;
  for (int number = 1; number <= raw_header_lines; ++number) {
    const bool read = next_line(in, line);
    if (!read) {
      // Lines 3 and 11 are not used: their absence is passed over (the
      // next line then fails in its turn).
      if (messages[number - 1] == nullptr) continue;
      throw Raw_Failure{with_file(messages[number - 1], path)};
    }
    if (number == 2) {
      // The wavelength after the first colon of a line holding "lambda :";
      // 0 when the line has none or the text there is not a number.
      if (line.find("lambda :") != std::string::npos) {
        float lambda = 0.0f;
        if (fio::read_list(std::string_view(line).substr(line.find(':') + 1), lambda) == 0) header.lambda = lambda;
      }
    } else if (number == 4) {
      std::vector<float> values(static_cast<std::size_t>(n_detectors), 0.0f);
      if (fio::read_list(std::string_view(line), values) == 0) header.efficiencies = values;
      for (float& e : header.efficiencies)
        if (e <= 0.0f) e = 1.0f;
    } else if (number == 5) {
      // Shifts a short line does not give stay 0.
      fio::read_list(std::string_view(line), header.shifts);
    }
  }
  if (!apply_efficiencies) header.efficiencies.assign(header.efficiencies.size(), 1.0f);
  return header;
}

}  // namespace

void Read_Raw_TwoAxis(std::string_view file_name, int n_detectors, int& n_profiles, bool& failed,
                      std::string& message) {
  const bool apply_efficiencies = Plot_State.raw_two_axis_option;
  failed = true;
  const std::string path(tlvr::text::trimmed(file_name));
  std::error_code error;
  if (!fs::exists(path, error)) {
    message = with_file("ERROR 00: File not found", path);
    return;
  }
  std::ifstream in(path);
  if (!in || fs::is_directory(path, error)) {
    message = with_file("Error open file", path);
    return;
  }
  if (n_detectors < 1 || n_profiles < 0 || n_profiles > MAX_PROFILES - n_detectors) {
    message = "The maximum number of profiles has been attained!";
    return;
  }

  // The name and the directory: the text after and before the last
  // separator; a separator in the first place gives no directory.
  const char sep = Startup_Config.path_sep;
  const std::size_t at = path.rfind(sep);
  std::string name = path, dir;
  if (at != std::string::npos && at >= 1) {
    dir = path.substr(0, at);
    name = path.substr(at + 1);
  } else if (at == 0) {
    name = path.substr(1);
  }

  try {
    const Raw_Header header = read_header(in, n_detectors, apply_efficiencies, path);

    // The data lines: the step angle, a count per detector, then a number
    // not used. Blank lines are neither points nor gaps.
    const auto n = static_cast<std::size_t>(n_detectors);
    std::vector<std::vector<double>> x(n), y(n);
    std::vector<double> values(n + 1, 0.0);
    std::string line;
    for (int number = raw_header_lines + 1; next_line(in, line); ++number) {
      if (blank_line(line)) continue;
      values.assign(n + 1, 0.0);
      const int status = fio::read_list(std::string_view(line), values);
      if (status != 0)
        throw Raw_Failure{with_file("ERROR: Reading line #" + std::to_string(number) + ": " +
                                        (status < 0 ? "fewer than " + std::to_string(n_detectors + 1) + " numbers"
                                                    : std::string("a value that is not a number")),
                                    path)};
      for (std::size_t j = 0; j < n; ++j) {
        x[j].push_back(values[0] - header.shifts[j]);
        y[j].push_back(values[j + 1] / header.efficiencies[j]);
      }
    }
    in.close();

    // Every line was read: the slots after n_profiles take the detectors.
    for (std::size_t j = 0; j < n; ++j) {
      const int slot = n_profiles + static_cast<int>(j) + 1;
      Powder_Pattern_Type& pattern = Profile_Pattern(slot);
      Profile_Type& profile = Profile_Record(slot);
      Reset_Pattern(pattern);
      Reset_Profile(profile);
      pattern.title = tlvr::text::cut_to("Detector No. " + fio::fmt("(I6)", static_cast<int>(j) + 1) + " of " + name,
                                         tlvr::powder_patterns::title_width);
      pattern.scattering_variable = "2theta";
      pattern.conversion[0] = pattern.conversion[1] = header.lambda;
      pattern.npoints = static_cast<int>(x[j].size());
      pattern.x = std::move(x[j]);
      pattern.y = std::move(y[j]);
      pattern.alloc_x = pattern.alloc_y = true;
      pattern.has_y = true;
      constexpr float largest = std::numeric_limits<float>::max();
      pattern.x_min = pattern.y_min = largest;
      pattern.x_max = pattern.y_max = -largest;
      for (std::size_t p = 0; p < pattern.x.size(); ++p) {
        pattern.x_min = std::min(pattern.x_min, static_cast<float>(pattern.x[p]));
        pattern.x_max = std::max(pattern.x_max, static_cast<float>(pattern.x[p]));
        pattern.y_min = std::min(pattern.y_min, static_cast<float>(pattern.y[p]));
        pattern.y_max = std::max(pattern.y_max, static_cast<float>(pattern.y[p]));
      }
      profile.file_name = tlvr::text::cut_to(name, profile_file_name_width);
      profile.file_dir = tlvr::text::cut_to(dir, profile_file_name_width);
      profile.kind = "RAW";
    }
    n_profiles += n_detectors;
    failed = false;
  } catch (const Raw_Failure& failure) {
    message = failure.message;
  } catch (const std::bad_alloc&) {
    message = with_file("ERROR: not enough memory to read the file", path);
  }
}

}  // namespace vantor2006

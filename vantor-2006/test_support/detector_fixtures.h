// The detector mode's test fixtures: the mode entered from the File menu
// with steps of the user run in it, and the library's KS8 test numor under
// numbers of our own in the archive's KS8 folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "detector_mode.h"
#include "tlvr_numor_data.h"
#include "vantor2006_test_support.h"

namespace vantor2006_test {

namespace nd = tlvr::numor_data;

class DetectorMode : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    vantor2006::Detector2D = vantor2006::Detector2D_State_Type{};
    kept_root_ = nd::Data_Directory;
    kept_instrm_ = nd::Instrm_Directory;
    const char* v = std::getenv("NRXDATA");
    kept_nrxdata_ = v != nullptr ? std::optional<std::string>(v) : std::nullopt;
  }
  void TearDown() override {
    vantor2006::Detector2D = vantor2006::Detector2D_State_Type{};
    nd::Data_Directory = kept_root_;
    nd::Instrm_Directory = kept_instrm_;
    nd::err_numor = false;
    if (kept_nrxdata_) {
      setenv("NRXDATA", kept_nrxdata_->c_str(), 1);
    } else {
      unsetenv("NRXDATA");
    }
    Vantor2006_Test::TearDown();
  }
  // The program as it starts, within the test: the driver fresh with its
  // boxes answered, the main window, and the program's state, the mode's and
  // the current instrument's with its orientation at their start values.
  static void start_afresh() {
    start_main_window();
    vantor2006::Detector2D = vantor2006::Detector2D_State_Type{};
    nd::Current_Instrm = nd::Instrument_Setup_Type{};
    nd::Current_Instrm_Set = nd::Current_UB_Set = false;
    nd::Current_UB_Wave = 0.0f;
    nd::Current_UB = nd::Current_UB_Inv = nd::Current_Setting = {};
    nd::err_numor = false;
  }
  // The archive root as the user gives it: the environment's NRXDATA.
  static void use_archive(const fs::path& archive) { setenv("NRXDATA", archive.c_str(), 1); }
  // The mode entered from the File menu, the steps run in it, then its close box.
  void in_mode(std::vector<std::function<void()>> steps) {
    for (auto& step : steps) drv::user_step(std::move(step));
    drv::user_step([] { drv::request_close(vantor2006::Detector2D.win_mode2d); });
    vantor2006::Root_Command(40169);
  }
  static std::vector<std::string> texts_in(int window, int colour) {
    std::vector<std::string> out;
    for (const auto& item : drv::drawn_items(window))
      if (item.shape == 7 && item.colour == colour) out.push_back(item.text);
    return out;
  }
  std::string kept_root_, kept_instrm_;
  std::optional<std::string> kept_nrxdata_;
};

// The library's KS8 test numor (3 frames of 4 cells, cell c of frame j
// counting 100 j + c) under another number.
inline std::vector<std::string> ks8_numor(int number) {
  std::vector<std::string> lines;
  std::ifstream in(std::string(VANTOR2006_NUMOR_FIXTURES) + "/ks8_000123.num");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  char first[32];
  std::snprintf(first, sizeof first, "%8d       0       0", number);
  if (lines.size() > 1) lines[1] = first;
  return lines;
}

// The KS8 numors of these numbers in the archive's KS8 folder, read as the
// range first..last once the mode is entered.
class DetectorNumors : public DetectorMode {
 protected:
  void numors(const std::vector<int>& numbers) {
    const fs::path folder = root / "archive" / "data" / "KS8";
    fs::create_directories(folder);
    for (int n : numbers) write_lines(folder / ("00" + std::to_string(n)), ks8_numor(n));
    use_archive(root / "archive");
  }
  static std::vector<std::function<void()>> read_range(int first, int last) {
    return {[] { drv::choose_entry(vantor2006::dialog_detector_panel, vantor2006::combo_instrument, 3); },
            [=] {
              drv::type_into(vantor2006::dialog_detector_panel, vantor2006::spin_read_from, std::to_string(first));
              drv::type_into(vantor2006::dialog_detector_panel, vantor2006::spin_read_to, std::to_string(last));
            },
            [] { drv::push_button(vantor2006::dialog_detector_panel, vantor2006::button_read); }};
  }
  static std::vector<std::string> bitmap_texts() {
    std::vector<std::string> out;
    for (const auto& item : drv::drawn_bitmap_items(vantor2006::Plot_State.PlotBitmap))
      if (item.shape == 7) out.push_back(item.text);
    return out;
  }
  static bool shows_text_starting(const std::string& start) {
    for (const std::string& t : bitmap_texts())
      if (t.starts_with(start)) return true;
    return false;
  }
};

}  // namespace vantor2006_test

// What gquellin's tests share: each test runs under the GUI kit's test
// driver in a scratch directory of its own (the current directory), with
// PRADEX unset, the program's state as at its start and every message box
// answered and kept; tables of physically irreducible representations of
// our own are written in the table's layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gquellin.h"
#include "gquellin_pir.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace gquellin_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace gq = tlvr::gquellin;
namespace pir = tlvr::gquellin::pir;

using tool_tests::file_text;

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  tool_tests::write_file(file, text);
}

inline std::vector<std::string> file_lines(const fs::path& file) { return tool_tests::lines_of(file_text(file)); }

// One entry of a table of our own, in the layout of the published table.
struct Table_Entry {
  int number = 1;
  int group = 1;
  std::string symbol = "P1";
  std::string label = "GM1";
  int dim = 1;
  int type = 1;
  int arms = 1;
  std::vector<std::array<int, 16>> kvectors{{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
  std::vector<std::array<int, 16>> operators;   // 4 x 4 by rows
  std::vector<std::array<int, 4>> translations;  // entries with free parameters
  std::vector<std::vector<double>> matrices;     // d x d by rows, one per operator
};

// The operator of a rotation (by rows) and a translation over a denominator.
inline std::array<int, 16> op(std::array<int, 9> r, std::array<int, 3> t = {0, 0, 0}, int denominator = 1) {
  return {r[0] * denominator, r[1] * denominator, r[2] * denominator, t[0], r[3] * denominator, r[4] * denominator,
          r[5] * denominator, t[1], r[6] * denominator, r[7] * denominator, r[8] * denominator, t[2], 0, 0, 0,
          denominator};
}
inline const std::array<int, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
inline const std::array<int, 9> inversion{-1, 0, 0, 0, -1, 0, 0, 0, -1};

inline void write_table(const fs::path& file, const std::vector<Table_Entry>& entries) {
  std::ofstream out(file, std::ios::binary);
  out << "A table of our own\nfor the tests\nof the reader\n";
  for (const auto& e : entries) {
    out << e.number << " " << e.group << " \"" << e.symbol << "\" \"" << e.label << "\" " << e.dim << " " << e.type
        << " " << e.arms << " " << e.kvectors.size() << " " << e.operators.size() << "\n";
    for (const auto& k : e.kvectors) {
      for (int v : k) out << " " << v;
      out << "\n";
    }
    for (std::size_t i = 0; i < e.operators.size(); ++i) {
      for (int v : e.operators[i]) out << " " << v;
      out << "\n";
      if (i < e.translations.size()) {
        for (int v : e.translations[i]) out << " " << v;
        out << "\n";
      }
      std::ostringstream m;
      m.precision(17);
      for (double v : e.matrices[i]) m << " " << v;
      out << m.str() << "\n";
    }
  }
}

// P -1 at Gamma: the even irrep first.
inline std::vector<Table_Entry> p_1_bar_gamma(int first_number = 10) {
  Table_Entry even;
  even.number = first_number;
  even.group = 2;
  even.symbol = "P-1";
  even.label = "GM1+";
  even.operators = {op(identity), op(inversion)};
  even.matrices = {{1}, {1}};
  Table_Entry odd = even;
  odd.number = first_number + 1;
  odd.label = "GM1-";
  odd.matrices = {{1}, {-1}};
  return {even, odd};
}

class Gquellin_Test : public testing::Test {
 protected:
  void SetUp() override {
    keep = fs::current_path();
    dir = fs::temp_directory_path() /
          ("gquellin_test_" + tool_tests::scratch_tag() + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    if (const char* p = std::getenv("PRADEX")) saved_pradex = p;
    unsetenv("PRADEX");
    gq::Reset_Gquellin_State();
    drv::start();
    answer_boxes();
  }
  void TearDown() override {
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
    drv::stop();
    gq::Reset_Gquellin_State();
    fs::current_path(keep);
    if (saved_pradex)
      setenv("PRADEX", saved_pradex->c_str(), 1);
    else
      unsetenv("PRADEX");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void next_case() {
    drv::start();
    answer_boxes();
    gq::Reset_Gquellin_State();
  }

  static void answer_boxes() {
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
  }

  static std::vector<std::string> errors() {
    std::vector<std::string> messages;
    for (const auto& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox && p.title == "Error Message") messages.push_back(p.message);
    return messages;
  }

  static void open_form() {
    gq::Open_Main_Window();
    gk::WMessageEnable(gk::FieldChanged, 1);
    gq::Show_Smb_Data();
  }

  static int run(const std::vector<std::string>& arguments) { return gq::Gquellin_Main(arguments); }
  static void then_exit() {
    drv::user_step([] { drv::select_menu(gq::cmd_exit); });
  }

  fs::path dir;
  fs::path keep;
  std::optional<std::string> saved_pradex;
};

}  // namespace gquellin_test

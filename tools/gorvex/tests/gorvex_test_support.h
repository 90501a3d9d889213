// What gorvex's tests share: a fresh working directory and HOME per test,
// the program state reset, the kit's test driver started, and a writer of
// binary map files in the layout fourier writes them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gorvex.h"
#include "tlvr_binary_records.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace gorvex_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace g = gorvex;
namespace br = tlvr::binary_records;

// Files of the test's directory through the tools' shared test helpers.
using tool_tests::file_text;
inline std::vector<std::string> file_lines(const fs::path& file) { return tool_tests::lines_of(file_text(file)); }
inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  tool_tests::write_file(file, text);
}

inline std::vector<std::string> box_messages(const std::string& title) {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
  return out;
}
inline std::vector<std::string> error_messages() { return box_messages("Error Message"); }
inline std::vector<std::string> info_messages() { return box_messages("Information Message"); }

// A map of our own: cell, group symbol, atoms, grid, density by a function
// of the fractional position, limits, peaks merged with the atoms.
struct Test_Map {
  std::string title = "test map";
  std::string version = "04.06";
  std::array<float, 3> lengths{5.0f, 5.0f, 5.0f};
  std::array<float, 3> angles{90.0f, 90.0f, 90.0f};
  std::string group = "P 1";
  std::vector<std::pair<std::string, g::Vec3>> atoms;
  std::vector<std::pair<std::string, g::Vec3>> peaks;  // written as "Pk_" entries after the atoms
  std::array<int, 3> grid{8, 8, 8};
  std::array<std::array<float, 2>, 3> limits{{{0, 1}, {0, 1}, {0, 1}}};
  std::function<float(float, float, float)> density = [](float x, float, float) { return x; };
  std::array<std::string, 4> names{"job.inp", "job.bin", "job.fou", ""};
};

inline tlvr::atom_lists::Structure_Atom_List_Type atom_list(const std::vector<std::pair<std::string, g::Vec3>>& a) {
  tlvr::atom_lists::Structure_Atom_List_Type list;
  list.natoms = static_cast<int>(a.size());
  for (const auto& [label, x] : a) {
    tlvr::atom_lists::Structure_Atom_Type atom;
    atom.label = label;
    atom.chem_symbol = label.substr(0, 1);
    atom.x = x;
    atom.occ = 1.0f;
    atom.mult = 1;
    list.atom.push_back(atom);
  }
  return list;
}

// Writes the map; returns the sizes of the file at the end of each record
// (title, version, cell, group, atoms, names, variables, grid, statistics,
// density, peaks).
inline std::vector<long long> write_map(const fs::path& file, const Test_Map& m) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<long long> ends;
  const auto mark = [&] { ends.push_back(static_cast<long long>(out.tellp())); };
  br::Record_Writer w(out);
  w.fields(br::fixed_text(m.title, 80));
  mark();
  w.fields(br::fixed_text(m.version, 5));
  mark();
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell(m.lengths, m.angles, cell);
  tlvr::crystal_metrics::write_bin_crystal_cell(cell, out);
  mark();
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::crystallographic_symmetry::set_spacegroup(m.group, group);
  tlvr::crystallographic_symmetry::write_bin_spacegroup(group, out);
  mark();
  tlvr::atom_lists::Save_Atom_List_Binary(atom_list(m.atoms), out);
  mark();
  const std::array<int, 9> columns{1, 2, 3, 4, 5, 0, 6, 0, 0};
  w.fields(br::fixed_text(m.names[0], 150), br::fixed_text(m.names[1], 150), br::fixed_text(m.names[2], 150),
           br::fixed_text(m.names[3], 150), columns, 0, 1.0f, 2.5f, 0.0f);
  mark();
  const int npeaks = static_cast<int>(m.peaks.size());
  w.fields(0.0f, 1.0f, 1, 0.0f, 0.6f, 0.0f, npeaks);
  mark();
  std::vector<float> rho;
  for (int k = 0; k < m.grid[2]; ++k)
    for (int j = 0; j < m.grid[1]; ++j)
      for (int i = 0; i < m.grid[0]; ++i)
        rho.push_back(m.density(static_cast<float>(i) / m.grid[0], static_cast<float>(j) / m.grid[1],
                                static_cast<float>(k) / m.grid[2]));
  float lo = 1e30f, hi = -1e30f, sum = 0;
  for (float v : rho) lo = std::min(lo, v), hi = std::max(hi, v), sum += v;
  std::array<float, 3> steps{};
  for (std::size_t a = 0; a < 3; ++a) steps[a] = (m.limits[a][1] - m.limits[a][0]) / static_cast<float>(m.grid[a]);
  w.fields(m.grid, lo, hi, m.limits[0], m.limits[1], m.limits[2], steps);
  mark();
  w.fields(rho.empty() ? 0.0f : sum / static_cast<float>(rho.size()), 1.0f);
  mark();
  for (float v : rho) w.fields(v);
  mark();
  if (npeaks > 0) {
    auto merged = m.atoms;
    int n = 1;
    for (const auto& p : m.peaks) merged.emplace_back("Pk_" + std::to_string(n++), p.second);
    tlvr::atom_lists::Save_Atom_List_Binary(atom_list(merged), out);
    mark();
  }
  return ends;
}

// A test in a directory of its own with its own HOME and no PRADEX.
class Gorvex_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("gorvex_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + tool_tests::scratch_tag());
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    start = fs::current_path();
    fs::current_path(dir);
    const char* h = std::getenv("HOME");
    old_home = h ? h : "";
    const char* p = std::getenv("PATH");
    old_path = p ? p : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("PRADEX");
    unsetenv("GORVEX");
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    g::Injected_Date = {5, 3, 2007};
    g::Reset_Gorvex_Job();
    g::Viewer_Window = -1;
    g::View_Bitmap = 0;
  }
  void TearDown() override {
    drv::stop();
    setenv("HOME", old_home.c_str(), 1);
    setenv("PATH", old_path.c_str(), 1);
    fs::current_path(start);
    fs::remove_all(dir);
  }
  // The built fourier first on the search path.
  void fourier_on_path() {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    fs::create_symlink(FOURIER_PROGRAM, bin / "fourier");
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  }
  fs::path dir, start;
  std::string old_home, old_path;
};

// Serves the queued messages as the main loop does; false when it would end.
inline bool serve_queued() {
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessagePeek(kind, message);
    if (kind == 0) return true;
    if (!g::Gorvex_Dispatch(kind, message)) return false;
  }
}

}  // namespace gorvex_test

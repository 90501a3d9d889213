// What the structure-file tests share: the fixture folder, structures read
// from files, files read back as lines, and the lines a writer puts on an
// in-memory unit.
#pragma once

#include <algorithm>  // max
#include <cmath>      // fabs
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include "structure_files_test_lines.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "tlvr_structure_files.h"

namespace structure_files_test {

// The folder of the module's fixtures.
inline const std::string data_dir = TLVR_TEST_DATA_DIR;

// A crystal structure as read_structure_file gives it.
struct Structure {
  tlvr::structure_files::Cell_Type cell;
  tlvr::structure_files::Group_Symmetry_Type group;
  tlvr::structure_files::Structure_Atom_List_Type atoms;
};

// The structure of the file (its phase, 1 when none is given) read in the
// mode (as read_structure_file takes it); the module's error state says
// whether it was read.
inline Structure read_structure(const std::string& path, std::optional<std::string_view> mode = std::nullopt,
                                std::optional<int> phase = std::nullopt) {
  Structure s;
  tlvr::structure_files::read_structure_file(path, s.cell, s.group, s.atoms, mode, phase);
  return s;
}

// The structure read_structure_file makes of lines held in a record, as if
// they were the file `name`, read in the mode.
inline Structure read_lines(const std::vector<std::string>& text, const std::string& name,
                            std::optional<std::string_view> mode) {
  tlvr::structure_files::File_Lines_Type lines;
  lines.line = text;
  lines.nlines = static_cast<int>(text.size());
  Structure s;
  tlvr::structure_files::read_structure_file(name, s.cell, s.group, s.atoms, mode, std::nullopt, nullptr, &lines);
  return s;
}

// The lines of the fixture as the module holds a file (file_to_lines).
inline std::vector<std::string> fixture_lines(const std::string& name) {
  tlvr::structure_files::File_Lines_Type f;
  tlvr::structure_files::file_to_lines(data_dir + "/" + name, f);
  return f.line;
}

// A scratch file's path of this test process: tests of one program run
// side by side in their own processes, so each writes its own files, and
// they are removed when the process ends.
inline std::string scratch_path(const std::string& name) {
  struct Scratch_Files {
    std::set<std::string> paths;
    ~Scratch_Files() {
      std::error_code ec;
      for (const std::string& p : paths) std::filesystem::remove(p, ec);
    }
  };
  static Scratch_Files files;
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  files.paths.insert(path);
  return path;
}

// The lines of a written file as the standard library reads them.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The lines written so far on an in-memory unit.
inline std::vector<std::string> unit_lines(int unit) { return split_lines(tlvr::fortran_io::unit_output(unit)); }

// What `write` puts on the unit, connected to in-memory text for the call.
template <class Write>
std::vector<std::string> written_lines(int unit, Write write) {
  tlvr::fortran_io::Unit_Redirect out(unit);
  write();
  return split_lines(out.output());
}

// The anisotropic tensor of the atom as U_ij in the cell, whatever kind it
// is held in.
inline tlvr::crystal_metrics::Tensor6 u_of(const tlvr::structure_files::Structure_Atom_Type& a,
                                           const tlvr::structure_files::Cell_Type& cell) {
  if (a.aniso_kind == "beta") return tlvr::crystal_metrics::convert_betas_u(a.u, cell);
  if (a.aniso_kind == "b_ij") return tlvr::crystal_metrics::convert_b_u(a.u);
  return a.u;
}

// Half a unit of the last decimal a writer gives a value with the standard
// deviation (its deviation written with 2 to 19 units of that decimal); 0
// for a deviation too small to be written.
inline double half_unit_of_deviation(float sd) {
  if (std::fabs(sd) < 1.0e-7f) return 0.0;
  double scale = 1.0;
  while (std::fabs(sd) * scale < 2.0) scale *= 10.0;
  return 0.5 / scale;
}

// Whether a value with a standard deviation came back rounded to the
// digits the writer gives its deviation, one without exactly as it was (to
// single precision).
inline bool within_its_deviation(float back, float value, float sd) {
  return std::fabs(back - value) <=
         half_unit_of_deviation(sd) * (1.0 + 1.0e-5) + 2.0e-6 * std::max(1.0f, std::fabs(value));
}

}  // namespace structure_files_test

// Reading a CIF of 5,000 atoms in 50,000 lines: the atom-site loop with its
// anisotropic loop, and the whole block with its group.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;

// A block of 5,000 atoms: a header, the atom loop, the anisotropic loop and
// comment lines between the rows, 50,000 lines in all.
std::vector<std::string> large_cif() {
  // The header, both loops and two blank lines take 10,027 lines, so 39,973 comment lines are
  // needed to reach n_lines.
  constexpr int n_atoms = 5000;
  constexpr int n_lines = 50000;
  std::vector<std::string> lines = {
      "data_large",
      "_cell_length_a 25.1234(5)",
      "_cell_length_b 26.2345(6)",
      "_cell_length_c 27.3456(7)",
      "_cell_angle_alpha 90",
      "_cell_angle_beta 101.25(2)",
      "_cell_angle_gamma 90",
      "_symmetry_space_group_name_H-M 'P 1 21/c 1'",
      "loop_",
      "_atom_site_label",
      "_atom_site_type_symbol",
      "_atom_site_fract_x",
      "_atom_site_fract_y",
      "_atom_site_fract_z",
      "_atom_site_occupancy",
      "_atom_site_U_iso_or_equiv",
      "_atom_site_adp_type",
  };
  // Builds a repeatable fraction with a standard uncertainty in brackets. Adding 1000 keeps the
  // number at four digits (1000 to 9999), so no leading zero is lost after "0.". For k = 1 and
  // axis 0, v is 37 and the text is "0.1037(2)".
  auto coordinate = [](int k, int axis) {
    const int v = (k * (37 + 11 * axis) + 13 * axis) % 9973;
    return "0." + std::to_string(1000 + v % 9000) + "(" + std::to_string(1 + k % 9) + ")";
  };
  // The values follow the order of the _atom_site_ names above, and a new column needs a change in
  // both places. 10 + k % 80 stays within two digits, which gives U values from 0.010 to 0.089.
  for (int k = 1; k <= n_atoms; ++k)
    lines.push_back("C" + std::to_string(k) + " C " + coordinate(k, 0) + " " + coordinate(k, 1) + " " +
                    coordinate(k, 2) + " 1 0.0" + std::to_string(10 + k % 80) + "(2) Uani");
  lines.push_back("");
  for (const char* name : {"loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                           "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                           "_atom_site_aniso_U_23"})
    lines.emplace_back(name);
  // The labels C1 to C5000 repeat those of the atom loop, so each anisotropic row has its atom.
  for (int k = 1; k <= n_atoms; ++k)
    lines.push_back("C" + std::to_string(k) + " 0.0210(3) 0.0220(3) 0.0230(3) 0.0010(2) 0.0020(2) -0.0005(2)");
  // The padding comes after both loops, so a reader that scans to the end of the block passes over
  // all of it.
  lines.push_back("");
  while (static_cast<int>(lines.size()) < n_lines) lines.push_back("# padding of a long deposition file");
  return lines;
}

void BM_CifAtomLoops(benchmark::State& state) {
  const std::vector<std::string> lines = large_cif();
  for (auto _ : state) {
    Structure_Atom_List_Type atoms;
    int n = 0, first = 1;
    cif_read_atoms(lines, first, static_cast<int>(lines.size()), n, atoms);
    benchmark::DoNotOptimize(atoms.atom.data());
  }
  // The rate is in atoms per second, not in lines, though the padding lines are within the range
  // handed over.
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CifAtomLoops)->Unit(benchmark::kMillisecond);

void BM_CifStructure(benchmark::State& state) {
  // The text is built once, ahead of the timed loop, and goes in as lines, so no file access is
  // measured here.
  const std::vector<std::string> lines = large_cif();
  for (auto _ : state) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_cif(lines, static_cast<int>(lines.size()), cell, group, atoms);
    benchmark::DoNotOptimize(atoms.atom.data());
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CifStructure)->Unit(benchmark::kMillisecond);

// A CIF file of 100 atoms on disk, read to its cell, group and atoms.
void BM_CifFile100Atoms(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "tlvr_bench_100_atoms.cif").string();
  {
    // The inner scope closes the stream, and so flushes the text to disk, before the first read.
    std::ofstream out(path);
    out << "data_small\n_cell_length_a 10.1234(5)\n_cell_length_b 11.2345(6)\n_cell_length_c 12.3456(7)\n"
           "_cell_angle_alpha 90\n_cell_angle_beta 101.25(2)\n_cell_angle_gamma 90\n"
           "_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
           "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
           "_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n";
    for (int k = 1; k <= 100; ++k) {
      // The same formula as in large_cif. Up to k = 100 neither remainder changes the value: k =
      // 100 on axis 2 gives v = 5926 and "0.6926(2)".
      auto coordinate = [k](int axis) {
        const int v = (k * (37 + 11 * axis) + 13 * axis) % 9973;
        return "0." + std::to_string(1000 + v % 9000) + "(" + std::to_string(1 + k % 9) + ")";
      };
      out << "C" << k << " C " << coordinate(0) << ' ' << coordinate(1) << ' ' << coordinate(2) << " 1 0.0"
          << 10 + k % 80 << "(2) Uiso\n";
    }
  }
  // The call gets only the path, so the time covers the file access as well as the parsing.
  for (auto _ : state) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    read_structure_file(path, cell, group, atoms, "cif");
    benchmark::DoNotOptimize(atoms.atom.data());
  }
  // Must stay after the loop, since each pass reads the file again. The library may call this
  // function several times to settle the number of iterations, and each call writes the file anew.
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CifFile100Atoms)->Unit(benchmark::kMillisecond);

}  // namespace

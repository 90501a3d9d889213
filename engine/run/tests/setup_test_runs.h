// A run prepared for the set-up's tests as the control-file reader would
// leave it: the arrays allocated for the patterns, the listing x.out and the
// summary x.sum open, every pattern a 2theta X-ray pattern from 10 to 20 by
// 0.05 with the given job and a polynomial background, every phase
// contributing to every pattern with one silicon atom and a cubic cell of 5
// angstrom in the space group P 1, its reflections read from integrated
// intensities (Irf 4: the file x<ph>.hkl of one reflection, see
// Write_Test_Integrated_File). A pattern of measured data
// reads p<n>.dat in the free format, 201 points of 100 counts. The run
// writes no updated control file (Pcr 0).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine::setup_test {

// A reflection of a list a test gives a phase: indices, multiplicity,
// position and Lorentz factor.
struct Test_Reflection {
  std::array<int, 3> hkl{};
  int mult = 1;
  float position = 0.0f;
  float lorentz = 1.0f;
};
// Stores the list as the reflections of phase ph in pattern p, after the
// blocks of the phases before it, as a reader of reflections would.
inline void Store_Test_Reflections(int p, int ph, const std::vector<Test_Reflection>& list) {
  int first = 1;
  for (int q = 1; q < ph; ++q) first += Phase_Reflection_Count(q, p);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int r = first + static_cast<int>(i);
    R.IREFS(r, p) = Pack_Reflection_Code(ph, 1, list[i].hkl).value_or(0);
    R.MLT(r, p) = list[i].mult;
    R.REFS(r, 1, p) = 0.1f;
    R.REFS(r, 2, p) = list[i].position;
    R.REFS(r, 3, p) = list[i].lorentz;
  }
  Phase_Reflection_Count(ph, p) = static_cast<int>(list.size());
}
// Writes the integrated-intensity file of phase ph under the first name the
// reader tries (x<ph>.hkl): F^2 data at the wavelength lambda with the
// reflections of `lines` (one reflection 1 0 0 of F^2 100 when none given).
inline void Write_Test_Integrated_File(int ph, float lambda = 1.5406f, std::vector<std::string> lines = {}) {
  if (lines.empty()) lines = {"   1   0   0    100.00      1.00   1"};
  std::vector<std::string> file = {" Reflections of a set-up test", "(3i4,2f10.2,i4)",
                                   fortran_io::fmt("(f8.4,a)", lambda, "   0   0")};
  file.insert(file.end(), lines.begin(), lines.end());
  test_support::write_file("x" + std::to_string(ph) + ".hkl", file);
}

// The lines of the run's listing x.out in the test's directory, as written
// so far.
inline std::vector<std::string> listing_of(const test_support::Scratch_Directory& dir) {
  fortran_io::flush_unit(7);
  return test_support::file_lines(dir.path() / "x.out");
}

class Setup_Test_Run {
 public:
  Setup_Test_Run(int patterns, int phases, int job = 0) {
    Dimension_Limits.NPATT = patterns;
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    Open_Run_File(2, 0, 0);
    Run_Flags.Nph = phases;
    // The set-up's tests write no updated control file (whose writer cannot
    // write the scale lines of integrated data yet).
    Run_Flags.Pcr = 0;
    for (int n = 1; n <= patterns; ++n) {
      Pattern_Flags_Type& p = Pattern_Slot(n);
      p.Job = job;
      p.Npr = 5;
      p.Nba = 0;
      p.Nba_Sign = 1;
      p.Thmin = 10.0f;
      p.Step = 0.05f;
      p.Thmax = 20.0f;
      p.Lambda = {1.5406f, 1.5444f};
      at1(Data_Codes, n) = "p" + std::to_string(n);
      for (int ph = 1; ph <= phases; ++ph) {
        Phase_Pattern(ph, n).Contribution = 1;
        Phase_Pattern(ph, n).Irf = 4;
        for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(ph, k, n) = k <= 3 ? 5.0f : 90.0f;
      }
      std::vector<std::string> data = {"  10.0  0.05  20.0"};
      data.insert(data.end(), 20, "  100  100  100  100  100  100  100  100  100  100");
      data.push_back("  100");
      test_support::write_file(at1(Data_Codes, n) + ".dat", data);
    }
    for (int ph = 1; ph <= phases; ++ph) {
      Write_Test_Integrated_File(ph);
      at1(Phase_Flags, ph).Nat = 1;
      at1(Atom_Parameters.Atom_Type, ph) = "Si";
      at1(Phase_Symmetry, ph).Space_Group_Symbol = "P 1";
      crystallographic_symmetry::set_spacegroup("P 1", at1(Phase_Space_Group, ph));
    }
  }
  ~Setup_Test_Run() {
    fortran_io::close_unit(7);
    fortran_io::close_unit(8);
    scattering_chemistry::free_element_table();
    scattering_chemistry::free_dispersion_table();
    scattering_chemistry::free_magnetic_ff_tables();
    scattering_chemistry::free_xray_ff_table();
  }
  Setup_Test_Run(const Setup_Test_Run&) = delete;
  Setup_Test_Run& operator=(const Setup_Test_Run&) = delete;
};

}  // namespace tlvr::engine::setup_test

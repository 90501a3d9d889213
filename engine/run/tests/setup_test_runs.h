// A run prepared for the set-up's tests as the control-file reader would
// leave it: the arrays allocated for the patterns, the listing x.out and the
// summary x.sum open, every pattern a 2theta X-ray pattern from 10 to 20 by
// 0.05 with the given job and a polynomial background, every phase
// contributing to every pattern with one atom, in the space group P 1. A
// pattern of measured data reads p<n>.dat in the free format, 201 points of
// 100 counts.
#pragma once

#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine::setup_test {

class Setup_Test_Run {
 public:
  Setup_Test_Run(int patterns, int phases, int job = 0) {
    Dimension_Limits.NPATT = patterns;
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    Open_Run_File(2, 0, 0);
    Run_Flags.Nph = phases;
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
      for (int ph = 1; ph <= phases; ++ph) Phase_Pattern(ph, n).Contribution = 1;
      std::vector<std::string> data = {"  10.0  0.05  20.0"};
      data.insert(data.end(), 20, "  100  100  100  100  100  100  100  100  100  100");
      data.push_back("  100");
      test_support::write_file(at1(Data_Codes, n) + ".dat", data);
    }
    for (int ph = 1; ph <= phases; ++ph) {
      at1(Phase_Flags, ph).Nat = 1;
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

// The set-up shared by the structure-factor tests: the engine's arrays for
// one pattern of a few reflections, and species j of pattern 1 with the four
// Gaussians, the constant and the atomic number of an X-ray form-factor row
// and the given f' and f''.
#pragma once

#include <string_view>

#include "tlvr_engine_state.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine::structure_factor_tests {

inline void Allocate_One_Pattern_Arrays(int max_param) {
  Dimension_Limits.NPATT = 1;
  Dimension_Limits.MaxREFLX = 20;
  Dimension_Limits.MaxPARAM = max_param;
  Dimension_Limits.MaxPOINT = 10;
  Dimension_Limits.MaxOVERL = 10;
  Allocate_Engine_Arrays();
}

inline void Set_Xray_Species(int j, std::string_view key, float fp = 0.0f, float fpp = 0.0f) {
  namespace sc = tlvr::scattering_chemistry;
  if (sc::xray_ff_table.empty()) sc::fill_xray_ff_table();
  const sc::Xray_Ff_Row_Type& row = at1(sc::xray_ff_table, sc::xray_ff_row_of(key));
  for (int k = 0; k < 4; ++k) {
    Species_Coeff(2 * k + 1, j, 1) = row.a[k];
    Species_Coeff(2 * k + 2, j, 1) = row.b[k];
  }
  Species_Coeff(9, j, 1) = row.c;
  Species_Coeff(11, j, 1) = static_cast<float>(row.z);
  Species_Dfp(j, 1) = fp;
  Species_Dfpp(j, 1) = fpp;
}

}  // namespace tlvr::engine::structure_factor_tests

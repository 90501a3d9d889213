// The anomalous-dispersion, magnetic form-factor and X-ray form-factor tables:
// filling, release, the first-match row searches of their readers and the
// dispersion column rules.
#include <cmath>  // fabs
#include <string>
#include <string_view>

#include "tlvr_builtin_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::scattering_chemistry {

namespace {

// Reference wavelengths (angstrom) of the two column rules.
constexpr std::array<float, 4> engine_wavelengths = {2.28962f, 1.93597f, 1.54051f, 0.70926f};
// An alias of the array in the header, so the column rule and the published wavelengths cannot
// drift apart.
constexpr const auto& tool_wavelengths = tool_dispersion_wavelengths;

// The values fill the row in member order, so a member added or moved in the row type must be
// matched here.
Dispersion_Row_Type dispersion_row(const Dispersion_Row_Data& d) {
  return Dispersion_Row_Type{text::pad_to(d.symbol, dispersion_symbol_width), d.f_prime, d.f_double_prime};
}

// Padding to the full width is what lets the exact comparison in magnetic_j0_row_of match a
// four-character code.
Magnetic_Ff_Row_Type magnetic_row(const Magnetic_Ff_Row_Data& d) {
  return Magnetic_Ff_Row_Type{text::pad_to(d.code, magnetic_code_width), d.coeff};
}

Xray_Ff_Row_Type xray_row(const Xray_Ff_Row_Data& d) {
  return Xray_Ff_Row_Type{text::pad_to(d.symbol, xray_ff_symbol_width), d.z, d.a, d.b, d.c};
}

}  // namespace

// ---- Anomalous-dispersion table ---------------------------------------------

void fill_dispersion_table() { tables::store_rows(dispersion_table, dispersion_rows, dispersion_row); }

void free_dispersion_table() { tables::release(dispersion_table); }

int dispersion_row_of(std::string_view symbol) {
  // Unlike the two form-factor searches below, this comparison ignores trailing blanks, so "h" and
  // "h " both find row 1.
  return tables::first_row(dispersion_table, [&](const Dispersion_Row_Type& row) {
    return text::blank_padded_equal(row.symbol, symbol);
  });
}

int engine_dispersion_column(float wavelength) {
  // The wavelengths fall from column to column, so the first one under the limit is the longest
  // that qualifies. For 1.54 the limit is 1.64: 2.28962 and 1.93597 are too long and 1.54051 gives
  // column 3.
  for (std::size_t k = 0; k < engine_wavelengths.size(); ++k)
    if (engine_wavelengths[k] < wavelength + 0.1f) return one_based(k);
  // Silver has no entry in the array and is reached by falling through: 0.56 gives a limit of
  // 0.66, below all four entries. A NaN wavelength also ends here.
  return dispersion_columns;
}

int nearest_dispersion_column(float wavelength) {
  std::size_t best = 0;
  // The strict comparison keeps the lower column on a tie. With a NaN wavelength no comparison
  // holds and column 1 is returned.
  for (std::size_t k = 1; k < tool_wavelengths.size(); ++k)
    if (std::fabs(tool_wavelengths[k] - wavelength) < std::fabs(tool_wavelengths[best] - wavelength)) best = k;
  return one_based(best);
}

// ---- Magnetic form-factor tables --------------------------------------------

void fill_magnetic_ff_tables() {
  tables::store_rows(magnetic_j0_table, magnetic_j0_data, magnetic_row);
  tables::store_rows(magnetic_j2_table, magnetic_j2_data, magnetic_row);
  tables::store_rows(magnetic_j4_table, magnetic_j4_data, magnetic_row);
  tables::store_rows(magnetic_j6_table, magnetic_j6_data, magnetic_row);
}

void free_magnetic_ff_tables() {
  tables::release(magnetic_j0_table);
  tables::release(magnetic_j2_table);
  tables::release(magnetic_j4_table);
  tables::release(magnetic_j6_table);
}

int magnetic_j0_row_of(std::string_view code) {
  // The search stops at the first match, so the second of the two "JHO2" rows cannot be reached
  // through it.
  return tables::first_row(magnetic_j0_table, [&](const Magnetic_Ff_Row_Type& row) { return row.code == code; });
}

// ---- X-ray form-factor table ------------------------------------------------

void fill_xray_ff_table() { tables::store_rows(xray_ff_table, xray_ff_rows, xray_row); }

void free_xray_ff_table() { tables::release(xray_ff_table); }

int xray_ff_row_of(std::string_view symbol) {
  // String equality includes the length, so an unpadded key never matches a stored four-character
  // symbol.
  return tables::first_row(xray_ff_table, [&](const Xray_Ff_Row_Type& row) { return row.symbol == symbol; });
}

}  // namespace tlvr::scattering_chemistry

/*
 * Defines the store and reaches parts of it by number. Two tables of member pointers turn a
 * position counted from 1 into a named field. scale_y_values changes a pattern's points in place
 * and asks own_sigma_column which sigma column, if any, must follow.
 */
#include "vantor_params.h"

#include <algorithm>  // clamp
#include <array>
#include <cmath>  // fabs

namespace vantor {

Vantor_Params vp;
General_Parameters general_parameters;

// The flags of file_type by the positions at which the program's routines
// address them.
bool& file_type_at(File_Type_Record& r, int position) {
  // The order is the numbering, from 1 for RIETVELD to 23 for PXSEQ_mic; moving an entry changes
  // what callers' positions mean.
  static const std::array<bool File_Type_Record::*, 23> table = {
      &File_Type_Record::RIETVELD,      &File_Type_Record::MIC,         &File_Type_Record::RAW,
      &File_Type_Record::multi_detector, &File_Type_Record::QUENDO,     &File_Type_Record::XRF,
      &File_Type_Record::UXD,           &File_Type_Record::multi_scans, &File_Type_Record::multicolonnes,
      &File_Type_Record::INSTRM14,      &File_Type_Record::ESRF_multi_anal, &File_Type_Record::DHE3,
      &File_Type_Record::MPD,           &File_Type_Record::single_scan, &File_Type_Record::multi_bank,
      &File_Type_Record::Dhf5,          &File_Type_Record::DQL,         &File_Type_Record::Old_Philips_multi,
      &File_Type_Record::XYY,           &File_Type_Record::PXSEQ_SEQ,   &File_Type_Record::PXSEQ_hkl,
      &File_Type_Record::PXSEQ_dist,    &File_Type_Record::PXSEQ_mic};
  return r.*tlvr::at1(table, position);
}

// The format numbers of file_format by position.
int file_format_at(const File_Format_Record& r, int position) {
  // Positions 19 to 22 hold the first and 23 to 26 the last number of each format range: by
  // default 19 gives 1 and 23 gives 16.
  static const std::array<int File_Format_Record::*, 26> table = {
      &File_Format_Record::XYY,       &File_Format_Record::SEQ,        &File_Format_Record::PGF,
      &File_Format_Record::XY,        &File_Format_Record::INSTRM0,    &File_Format_Record::UXD,
      &File_Format_Record::GSAS,      &File_Format_Record::CPI,        &File_Format_Record::PAN,
      &File_Format_Record::ISIS,      &File_Format_Record::RIGAKU,     &File_Format_Record::SPC,
      &File_Format_Record::MPD,       &File_Format_Record::HE3,        &File_Format_Record::HB4,
      &File_Format_Record::UXD_multi, &File_Format_Record::HF5,        &File_Format_Record::XRDML_multi,
      &File_Format_Record::first_raw, &File_Format_Record::first_multi, &File_Format_Record::first_prof,
      &File_Format_Record::first_mic, &File_Format_Record::last_raw,   &File_Format_Record::last_multi,
      &File_Format_Record::last_prof, &File_Format_Record::last_mic};
  return r.*tlvr::at1(table, position);
}

int own_sigma_column(int p) {
  // The bounds come first because vp.sigma(p) throws outside them.
  if (p < 1 || p > vp.sigma.size() || !vp.sigma(p)) return 0;
  // A single column belongs to pattern 1; giving it to pattern 2 would rescale the wrong sigmas.
  const int column = vp.sigma_arrays ? p : (p == 1 ? 1 : 0);
  return column >= 1 && column <= vp.sigY.columns() ? column : 0;
}

void scale_y_values(int p, double factor) {
  if (p < 1 || p > vp.Y.columns() || p > vp.nombre_de_points.size()) return;
  // Clamped to the allocated rows, so the loop cannot throw halfway and leave a pattern partly
  // scaled.
  const int n = std::clamp(vp.nombre_de_points(p), 0, vp.Y.rows());
  const int column = own_sigma_column(p);
  // A sigma stays positive: factor -2 turns 10 with sigma 3 into -20 with sigma 6.
  const double magnitude = std::fabs(factor);
  for (int i = 1; i <= n; ++i) {
    vp.Y(i, p) *= factor;
    if (column != 0 && i <= vp.sigY.rows()) vp.sigY(i, column) *= magnitude;
  }
}

}  // namespace vantor

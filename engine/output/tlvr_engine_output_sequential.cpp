// The sequential-results file <code>.seq: one block per run with the data
// file, the counts, the temperatures and file numbers of the patterns, the
// global chi2, the R-factors, volumes and weight fractions of the phases in
// pattern 1 and every refined parameter with its standard deviation, so that
// a series of runs can be followed parameter by parameter.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

float vector_value(const Engine_Array<float, 1>& a, int k) { return a.allocated() && a.contains({k}) ? a(k) : 0.0f; }

}  // namespace

std::vector<std::string> Sequential_Results_Block() {
  std::vector<std::string> L;
  const int npatt = std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns);
  const int nph = std::clamp(Run_Flags.Nph, 0, Max_Phases);
  const int refined = Run_Flags.Refined_Parameter_Count;
  L.push_back("NEW_REFINEMENT       " + std::string(text::trimmed(at1(Data_Codes, 1))));
  L.push_back(fio::fmt("(A,I5)", "NUMPAR ", refined));
  L.push_back(fio::fmt("(A,I5)", "N_PATT ", npatt));
  L.push_back(fio::fmt("(A,I5)", "NPHASE ", nph));
  std::vector<fio::detail::Out_Item> items;
  const std::string parval_key = "PARVAL ";
  fio::detail::push_item(items, parval_key);
  fio::detail::push_item(items, Numfile);
  for (int n = 1; n <= npatt; ++n) {
    fio::detail::push_item(items, at1(Measured_Patterns, n).Tsamp);
    fio::detail::push_item(items, at1(Measured_Patterns, n).Numor);
  }
  const std::string parval = fio::detail::format_items("(A,I5,2X,25(F10.4,I9))", items);
  for (std::size_t b = 0, e; b <= parval.size(); b = e + 1) {
    e = parval.find('\n', b);
    if (e == std::string::npos) e = parval.size();
    L.push_back(parval.substr(b, e - b));
  }
  L.push_back(fio::fmt("(A,E17.6)", "GLOBAL_CHI_2 ", Refinement_Control.Chi2));

  // The weight fractions of pattern 1, so that the block describes one
  // pattern; the final output's own fractions are left as they were.
  Final_Output_Results_Type& results = Final_Output_Results;
  const std::vector<float> kept = results.Weight_Fraction, kept_sd = results.Weight_Fraction_Sd;
  if (npatt >= 1) Compute_Weight_Fractions(1, Max_Phases);
  const std::vector<float> fraction = results.Weight_Fraction, fraction_sd = results.Weight_Fraction_Sd;
  results.Weight_Fraction = kept;
  results.Weight_Fraction_Sd = kept_sd;
  auto at = [](const std::vector<float>& v, int m) {
    return static_cast<std::size_t>(m) <= v.size() ? v[static_cast<std::size_t>(m - 1)] : 0.0f;
  };
  const Profile_Parameters_Type& P = Profile_Parameters;
  for (int m = 1; m <= nph; ++m) {
    const float rb = at1(at1(results.R_Bragg_Table, 1), m), rf = at1(at1(results.Rf_Table, 1), m);
    L.push_back(fio::fmt("(I6,A,2E18.8)", m, "         R_Bragg(%):", rb, rf));
    const bool cells = P.Phase_Volume_Terms.allocated() && P.Patterns() >= 1;
    const float v = cells ? P.Phase_Volume_Terms(m, 1, 1) : 0.0f;
    const float var = cells ? P.Phase_Volume_Terms(m, 2, 1) : 0.0f;
    L.push_back(fio::fmt("(I6,A,2E18.8)", m, "   Unit_Cell_Volume:", v, std::sqrt(std::fabs(var))));
    L.push_back(fio::fmt("(I6,A,2E18.8)", m, "    Weight_Fraction:", at(fraction, m), at(fraction_sd, m)));
  }
  const Parameter_Vector_Type& V = Parameter_Vector;
  // Each refined value and its standard deviation as the listing gives them,
  // each in its column, however large the deviation.
  for (int i = 1; i <= refined; ++i) {
    const float v = vector_value(V.VALX, i), s = vector_value(V.SVALX, i);
    const std::string name = V.NAMPAR.allocated() && V.NAMPAR.contains({i}) ? V.NAMPAR(i) : std::string();
    L.push_back(fio::fmt("(I6,A,2E18.8)", i, text::pad_to(name, parameter_name_width), v, s));
  }
  return L;
}

void Write_Sequential_Results() {
  const std::string name = std::string(text::trimmed(Control_Code)) + ".seq";
  const bool fresh = Run_Flags.Rpa == -3;
  if (!Write_Output_Lines(name, Sequential_Results_Block(), !fresh)) return;
  if (fresh) Run_Flags.Rpa = -2;
}

}  // namespace tlvr::engine

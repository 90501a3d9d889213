// Names of the profile-fit parameters.
#include "profile_fit_names.h"

#include <array>
#include <string>

namespace vantor2006 {

namespace {

// Here j counts parameters from 1. A number outside nampar is dropped silently, so a layout longer
// than the name list only loses its last names.
void name(int j, const std::string& text) {
  auto& names = Profile_Fit.params.nampar;
  if (j >= 1 && static_cast<std::size_t>(j) <= names.size()) names[static_cast<std::size_t>(j - 1)] = text;
}

void blank_all() {
  for (auto& n : Profile_Fit.params.nampar) n.clear();
}

// The caller passes the count of parameters ahead of the background: with first = 9, background_1
// names parameter 10.
void background_names(int first, int nbck) {
  for (int j = 1; j <= nbck; ++j) name(first + j, "background_" + std::to_string(j));
}

}  // namespace

void Set_CW_Parameter_Names(int nbck, int np) {
  // Clearing comes first because a shorter layout would otherwise keep an earlier, longer one's
  // names past its end.
  blank_all();
  const std::array<const char*, 9> globals = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                              "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  for (int j = 1; j <= 9; ++j) name(j, globals[static_cast<std::size_t>(j - 1)]);
  background_names(9, nbck);
  const std::array<const char*, 4> stems = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  // With nbck = 2, peak 2 starts at 9 + 2 + 4 + 1 = 16, the index first_peak_parameter gives in
  // the run.
  for (int k = 1; k <= np; ++k)
    for (int m = 1; m <= 4; ++m)
      name(9 + nbck + 4 * (k - 1) + m, stems[static_cast<std::size_t>(m - 1)] + std::to_string(k));
}

void Set_TOF_Parameter_Names(int nbck, int np) {
  blank_all();
  const std::array<const char*, 6> globals = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                                              "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int j = 1; j <= 6; ++j) name(j, globals[static_cast<std::size_t>(j - 1)]);
  background_names(6, nbck);
  const std::array<const char*, 6> stems = {"TOF___Pos_", "Intensity_", "Shf_Sigma_",
                                            "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  // Six parameters per peak here: with nbck = 2, peak 2 starts at 6 + 2 + 6 + 1 = 15.
  for (int k = 1; k <= np; ++k)
    for (int m = 1; m <= 6; ++m)
      name(6 + nbck + 6 * (k - 1) + m, stems[static_cast<std::size_t>(m - 1)] + std::to_string(k));
}

}  // namespace vantor2006

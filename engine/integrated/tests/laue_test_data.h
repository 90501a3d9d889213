// A small Laue data set of a P 21/c crystal for the tests of Laue data, in
// process and through the console engine: the control file (keys in braces
// filled by the test), the observations of its unique reflections and the
// two Laue reflection files they make.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine::laue_test {

namespace fio = tlvr::fortran_io;

// A Laue pattern of a P 21/c crystal measured with neutrons (Job 1) on two
// images; the incident spectrum, efficiency, extinction and the codes are
// filled by the test.
inline const std::string laue_pcr = R"(COMM Laue pattern of a P21/c crystal, neutrons
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   {iwg}   0   0   0   0   0   1  10   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
! Files Spectrum Absorption Efficiency  s_min  s_max  Delta
   2   {spectrum}   {absorption}   {efficiency}   0.05  0.40  0.002
laue1.int
laue2.int
{spectrum_lines}{efficiency_lines}!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
     {refined}    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   {more_flag}
{more}P 1 21/c 1               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.12000  0.23000  0.34000  0.50000  1.00000   0   0   0    0
              {c_fe}
O1     O      {x_o1}  0.12000  0.07000  0.80000  1.00000   0   0   0    0
              {c_o1}
O2     O      0.77000  0.38000  0.21000  0.90000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  {scale}    {scale2}    0.00000    0.00000    0.00000    0.00000{nscale}
  {c_scale}       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
  {ext}   0.00000   {ext_model}
  {c_ext}
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
)";

// Five points of the incident spectrum between 0.8 and 2.0 angstrom: their
// fluxes, and their codes from parameter `first` on (the middle one fixed,
// since the scale carries the level; none with first 0).
inline std::string spectrum_points(const std::array<float, 5>& flux, int first) {
  std::string lines;
  int code = first;
  for (int j = 0; j < 5; ++j) {
    const float c = j == 2 || first == 0 ? 0.0f : static_cast<float>(10 * code++ + 1);
    lines += fio::fmt("(3F10.4)", 0.8f + 0.3f * static_cast<float>(j), flux[static_cast<std::size_t>(j)], c) + "\n";
  }
  return lines;
}

inline const std::array<float, 5> true_flux = {0.6f, 1.0f, 1.3f, 1.1f, 0.7f};

inline std::map<std::string, std::string> base_keys() {
  return {{"iwg", "0"},
          {"spectrum", "5"},
          {"absorption", "0"},
          {"efficiency", "0"},
          {"spectrum_lines", spectrum_points(true_flux, 0)},
          {"efficiency_lines", ""},
          {"ncy", "  1"},
          {"refined", "0"},
          {"c_fe", "  0.00     0.00     0.00     0.00     0.00"},
          {"x_o1", "0.41000"},
          {"c_o1", "  0.00     0.00     0.00     0.00     0.00"},
          {"scale", "2.00000"},
          {"scale2", "1.50000"},
          {"c_scale", "  0.00       0.00"},
          {"ext", "   0.50000   0.00000   0.00000   0.00000   0.00000   0.00000"},
          {"ext_model", "1"},
          {"c_ext", "  0.00       0.00       0.00       0.00       0.00       0.00       0.00"},
          {"more_flag", "0"},
          {"more", ""},
          {"nscale", "    2"}};
}


// One observation of the Laue files: indices, intensity, sigma, beta and
// wavelength (d from the cell).
struct Laue_Line {
  std::array<int, 3> hkl;
  float intensity = 1.0f, sigma = 1.0f;
  float beta = 0.0f, lambda = 1.0f;
  int code = 1;  // 2: the observation takes Scale2 (only in its own files)
};

// The unique reflections of the crystal with 0.05 <= s <= 0.40, each seen at
// one wavelength, every third again as an equivalent at another one and
// every fifth once more as a harmonic-like repeat, the wavelength spread over
// the spectrum and beta over 0..40 degrees; sin(theta) stays below 0.9.
inline std::vector<Laue_Line> observations() {
  namespace ru = tlvr::reflections_utilities;
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({5.2f, 6.1f, 7.3f}, {90.0f, 104.0f, 90.0f}, cell);
  crystallographic_symmetry::Group_Symmetry_Type group;
  crystallographic_symmetry::set_spacegroup("P 1 21/c 1", group);
  std::vector<ru::Hkl_Short_Type> list(400);
  int count = 0;
  ru::hkl_uni_reflect(cell, group, true, 0.05f, 0.40f, "s", count, list);
  std::vector<Laue_Line> lines;
  for (int j = 0; j < count; ++j) {
    const ru::Hkl_Short_Type& u = list[static_cast<std::size_t>(j)];
    const float s = u.Stl;
    const auto wavelength = [&](int k) {
      const float f = std::fmod(0.618034f * static_cast<float>(k + 1), 1.0f);
      // As the file writes it.
      return std::round(std::min(0.82f + 1.16f * f, 0.9f / s) * 1.0e5f) / 1.0e5f;
    };
    const float beta = std::fmod(13.0f * static_cast<float>(j), 40.0f);
    lines.push_back({u.Hkl, 1.0f, 1.0f, beta, wavelength(j)});
    if (j % 3 == 0)
      lines.push_back({{-u.Hkl[0], u.Hkl[1], -u.Hkl[2]}, 1.0f, 1.0f, 40.0f - beta, wavelength(j + 7)});
    if (j % 5 == 0) lines.push_back({u.Hkl, 1.0f, 1.0f, beta, wavelength(j + 3)});
  }
  return lines;
}

inline float d_spacing(const std::array<int, 3>& hkl) {
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({5.2f, 6.1f, 7.3f}, {90.0f, 104.0f, 90.0f}, cell);
  const std::array<float, 3> h = {static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
  return 0.5f / tlvr::reflections_utilities::hs_r(h, cell);
}

// The two Laue files of the observations, split in the middle.
inline std::vector<std::pair<std::string, std::vector<std::string>>> laue_files(const std::vector<Laue_Line>& lines) {
  std::vector<std::string> first = {"first image"}, second = {"second image"};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Laue_Line& l = lines[k];
    const std::string text = fio::fmt("(3I4,2F14.5,F5.1,F10.6,2F7.2,F9.5,2F5.1)", l.hkl, l.intensity, l.sigma, 0.0f,
                                      d_spacing(l.hkl), 0.0f, l.beta, l.lambda, 0.0f, 0.0f);
    (k < lines.size() / 2 ? first : second).push_back(text);
  }
  return {{"laue1.int", first}, {"laue2.int", second}};
}


}  // namespace tlvr::engine::laue_test

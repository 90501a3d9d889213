// The control file of the searches' fixture, shared by their tests and the
// benchmark of the annealing: one pattern of X-ray single-crystal data of a
// P 21/c phase (Fe, an anomalous scatterer with anisotropic betas, and two
// oxygens; extinction; two scale factors), its keys filled by the caller.
#pragma once

#include <map>
#include <string>

namespace tlvr::engine::search_test {

// {nph} and {second_phase}: the phases and the block of a second one;
// {group}: the space group; {x_o1}, {y_o2}: two coordinates with their codes
// {c_o1}, {c_o2}; {occ_o1}, {c_occ_o1}: the occupancy of O1 and its code;
// {c_fe}: the codes of the coordinates of Fe; {c_scale}: the code of the
// first scale; {nre}, {cry}, {refined};
// {closing}: the records after the phase block.
inline const std::string search_pcr = R"(COMM P21/c crystal, X-rays
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   {nph}   0   0   0   0   0   {iwg}   0   0   0   0   {nre}   {cry}   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    {thmax}   0.000   0.000
     {refined}    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
{group}               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.12000  0.23000  0.34000  0.40000  1.00000   0   0   2    0
              {c_fe}     0.00     0.00
  0.00500  0.00350  0.00250  0.00030  0.00060 -0.00020
  0.00 0.00 0.00 0.00 0.00 0.00
O1     O      {x_o1}  0.12000  0.07000  0.80000  {occ_o1}   0   0   0    0
              {c_o1}     0.00     0.00     0.00  {c_occ_o1}
O2     O      0.77000  {y_o2}  0.21000  0.90000  1.00000   0   0   0    0
                0.00   {c_o2}     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  {scale}    1.50000    0.00000    0.00000    0.00000    0.00000    2
      {c_scale}       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.01000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
{second_phase}{closing})";

inline const std::map<std::string, std::string> search_defaults = {
    {"iwg", "0"},
    {"nph", "1"},
    {"second_phase", ""},
    {"nre", "0"},
    {"cry", "1"},
    {"thmax", "80.0000"},
    {"refined", " 0"},
    {"group", "P 1 21/c 1"},
    {"c_fe", "  0.00     0.00     0.00"},
    {"x_o1", "0.41000"},
    {"c_o1", "  0.00"},
    {"y_o2", "0.38000"},
    {"c_o2", "  0.00"},
    {"occ_o1", "1.00000"},
    {"c_scale", "0.00"},
    {"c_occ_o1", "   0.00"},
    {"scale", " 2.00000"},
    {"closing", ""},
};

// The control file with the keys of `changed` and the defaults for the
// others.
inline std::string Filled_Search_Pcr(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> values = search_defaults;
  for (const auto& [k, v] : changed) values[k] = v;
  std::string text = search_pcr;
  for (const auto& [key, value] : values) {
    const std::string token = "{" + key + "}";
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), value);
  }
  return text;
}

}  // namespace tlvr::engine::search_test

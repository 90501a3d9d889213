// A refinement run of integrated data prepared in-process as px2k prepares
// it: the control file x.pcr (one pattern of X-ray single-crystal data,
// Cry 1) and the reflections x1.hkl written by the test, read and set up.
// The phase is P 21/c with Fe (anisotropic, an anomalous scatterer) and two
// oxygens; the keys of the control file are filled by the test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::integrated_test {

// {more}: the second flag line of the phase (empty, or the line with its
// header when "1" stands in {more_flag}); {scale_line}: the scale values
// (with the count unless the phase has domains).
inline const std::string crystal_pcr = R"(COMM P21/c crystal, X-rays
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   {iwg}   0   0   0   0   0   1   0   0   0   0
{weights}!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   {prf}   0   0   0   {hkl}   {fou}   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
     {refined}    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   {more_flag}
{more}P 1 21/c 1               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.12000  0.23000  0.34000  0.00000  1.00000   0   0   2    0
              {c_fe}
  0.00500  0.00350  0.00250  0.00030  0.00060 -0.00020
  {c_b}
O1     O      0.41000  0.12000  0.07000  0.80000  1.00000   0   0   0    0
              {c_o1}
O2     O      0.77000  0.38000  0.21000  0.90000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
{scale_line}
  {c_scale}       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
  {ext}    0.00000    0.00000    0.00000    0.00000    0.00000   {ext_model}
  {c_ext}       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
  {lambda_half}    0.00000    0.00000    0.00000    0.00000
  {c_lambda_half}       0.00       0.00       0.00       0.00
)";

inline const std::map<std::string, std::string> crystal_defaults = {
    {"iwg", "0"},
    {"weights", ""},
    {"prf", "0"},
    {"hkl", "0"},
    {"fou", "0"},
    {"refined", "0"},
    {"more_flag", "0"},
    {"more", ""},
    {"c_fe", "  0.00     0.00     0.00     0.00     0.00"},
    {"c_b", "0.00 0.00 0.00 0.00 0.00 0.00"},
    {"c_o1", "  0.00     0.00     0.00     0.00     0.00"},
    {"scale_line", "   2.00000    1.50000    0.00000    0.00000    0.00000    0.00000    2"},
    {"c_scale", "  0.00       0.00"},
    {"ext", "   0.01000    0.00000"},
    {"ext_model", "1"},
    {"c_ext", "  0.00       0.00"},
    {"lambda_half", " 0.00000"},
    {"c_lambda_half", "  0.00"},
};

// The text with every {key} of the defaults replaced by its value, the
// changed keys by theirs.
inline std::string filled_keys(std::string text, std::map<std::string, std::string> values,
                               const std::map<std::string, std::string>& changed) {
  for (const auto& [k, v] : changed) values[k] = v;
  for (const auto& [key, value] : values) {
    const std::string token = "{" + key + "}";
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), value);
  }
  EXPECT_EQ(text.find('{'), std::string::npos) << "a key of the control file was left unfilled";
  return text;
}

inline std::string filled_pcr(const std::map<std::string, std::string>& changed) {
  return filled_keys(crystal_pcr, crystal_defaults, changed);
}

// One reflection line of x1.hkl in the format (3i4,2f13.4,i3,4f8.4).
struct Test_Line {
  std::array<int, 3> hkl;
  float fobs = 100.0f, sigma = 1.0f;
  int code = 1;
};

inline std::vector<std::string> hkl_file(const std::vector<Test_Line>& lines, const std::string& header) {
  std::vector<std::string> file = {"Reflections of a test", "(3i4,2f13.4,i3,4f8.4)", header};
  for (const Test_Line& l : lines)
    file.push_back(fortran_io::fmt("(3I4,2F13.4,I3,4F8.4)", l.hkl, l.fobs, l.sigma, l.code, std::array<float, 4>{}));
  return file;
}

// Writes x.pcr and x1.hkl, reads and sets up the run as the run driver does.
class Integrated_Refinement_Run {
 public:
  Integrated_Refinement_Run(const std::map<std::string, std::string>& pcr, const std::vector<Test_Line>& lines,
                            const std::string& header = "1.5406 0 1")
      : Integrated_Refinement_Run(filled_pcr(pcr), {{"x1.hkl", hkl_file(lines, header)}}) {}
  // Any control file text, with the data files it reads (name, lines).
  Integrated_Refinement_Run(const std::string& text,
                            const std::vector<std::pair<std::string, std::vector<std::string>>>& files) {
    Control_Code = "x";
    std::vector<std::string> pcr_lines;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find('\n', from);
      pcr_lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
      from = end == std::string::npos ? text.size() : end + 1;
    }
    test_support::write_file("x.pcr", pcr_lines);
    for (const auto& [name, file_lines] : files) test_support::write_file(name, file_lines);
    Open_Run_File(2, 0, 0);
    Open_Run_File(1, 0, 0);
    Read_Control_File(Symmetry_Constraints);
    const string_utilities::Message_Lines_Type& m = string_utilities::findfmt_messages;
    EXPECT_EQ(string_utilities::findfmt_status, 0)
        << "the control file does not read: " << (m.count > 0 ? m.lines[0] : std::string());
    Setup_Run();
  }
  ~Integrated_Refinement_Run() {
    for (int unit : {1, 7, 8, 9, 10, 15, 17, 30, 77}) fortran_io::close_unit(unit);
  }
  Integrated_Refinement_Run(const Integrated_Refinement_Run&) = delete;
  Integrated_Refinement_Run& operator=(const Integrated_Refinement_Run&) = delete;

  static int Refined() { return Run_Flags.Refined_Parameter_Count; }

  // The calculated value of every observation used, by its slot, with its
  // derivatives.
  struct Observation {
    int j = 0;
    float ic = 0.0f;
    std::vector<float> L;
  };
  static std::vector<Observation> Observations(bool domains = false, int np = -1) {
    std::vector<Observation> out;
    detail::Walk_Integrated_Observations(1, np < 0 ? Refined() : np, domains,
                                         [&](int, int j, float ic, const std::vector<float>& L) {
                                           out.push_back({j, ic, L});
                                         });
    return out;
  }

  // The value that refined parameter k moves: an atom slot, a profile slot
  // of phase 1 in pattern 1, or a domain population.
  static float* Parameter(int k) {
    Atom_Parameters_Type& A = Atom_Parameters;
    for (int a = 1; a <= at1(Phase_Flags, 1).Nat; ++a)
      for (int s = 1; s <= Atom_Parameter_Slots; ++s)
        if (A.Atom_Number(a, s) == k) return &A.Atom_Value(a, s);
    Profile_Parameters_Type& P = Profile_Parameters;
    for (int s = 1; s <= Profile_Parameter_Slots; ++s)
      if (P.Profile_Number(1, s, 1) == k) return &P.Profile_Value(1, s, 1);
    for (Magnetic_Domain_Set_Type& set : Magnetic_Domain_Sets)
      for (int d = 0; d < Max_Domains; ++d)
        for (int c = 0; c < 2; ++c)
          if (set.Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] == k)
            return &set.Population[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
    return nullptr;
  }

  // The listing as written so far.
  std::vector<std::string> Listing() const {
    fortran_io::flush_unit(7);
    return test_support::file_lines(dir_.path() / "x.out");
  }
  const test_support::Scratch_Directory& Directory() const { return dir_; }

 private:
  test_support::Engine_Test_State state_;
  test_support::Scratch_Directory dir_;
};

}  // namespace tlvr::engine::integrated_test

// The instrumental-resolution (.irf) file as the profile-fitting set-ups read
// it: one record of keyword values with a given-flag per keyword, filled from
// the file the user picks with "Load IRF file".
#pragma once

#include <array>
#include <string>

namespace vantor2006 {

// Indices of the given-flags of Irf_Fit_Type::given.
enum Irf_Flag : int {
  irf_jobt = 0, irf_prof, irf_geom, irf_thrg, irf_six_numbers, irf_wave, irf_cthm, irf_rkk, irf_asym,
  irf_tofrg, irf_sigma, irf_d2tot, irf_alfbe, irf_alfbt, irf_twoth, irf_d2tof, irf_gamma, irf_flag_count
};

inline constexpr int irf_max_table_rows = 60;
inline constexpr int irf_max_six_lines = 2;
inline constexpr std::size_t irf_title_width = 150;

struct Irf_Fit_Type {
  std::array<int, irf_flag_count> given{};  // 1 = read
  std::string title;                        // the first line, at most 150 characters
  int ireso = 0;
  int job = 0;       // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  int profile = 0;   // PROF's integer
  int geometry = 0;  // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  int npoints = 0;   // a line holding one number
  int nsix = 0;      // number of six-number lines read (0..2)
  float geometry_value = 0.0f;
  float cthm = 0.0f;
  float rkk = 0.0f;
  float twoth = 0.0f;
  std::array<float, 2> asym{};    // S_L, D_L
  std::array<float, 2> d2tof{};
  std::array<float, 3> prof_values{};
  std::array<float, 3> range{};   // THRG or TOFRG, the last read
  std::array<float, 3> wave{};    // lambda1, lambda2, ratio
  std::array<float, 3> sigma{};   // Sig-2, Sig-1, Sig-0
  std::array<float, 3> gamma{};
  std::array<float, 4> d2tot{};
  std::array<float, 4> alfbe{};
  std::array<float, 4> alfbt{};
  // six[r][line]: r1..r6 (0-based r) of the first (line 0) and second line.
  std::array<std::array<float, 2>, 6> six{};
  int ntable = 0;                 // rows of `table` filled
  std::array<std::array<float, 3>, irf_max_table_rows> table{};
};

// The record of the last read; reset at every call of Read_Irf_Fitting.
inline Irf_Fit_Type Irf_Fit_Record;

// Reads `name` (the file name without its extension) + ".irf", or, when no
// such file exists, `name` + ".IRF" (the fit writes its resolution table with
// the upper-case extension). error_flag 0 read, 1 failed with an error box
// naming name + ".irf". Lines beyond the record's 60 table rows and 2
// six-number lines are ignored.
void Read_Irf_Fitting(const std::string& name, int& error_flag);

}  // namespace vantor2006

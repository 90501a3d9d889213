// What the console's end-to-end tests share: the programs they start, a
// control file filled from its keys, the refined values read back from the
// listing of a run, and the runs that calculate a pattern (Job 2) and refine
// it back, converging as the engine declares it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>  // snprintf
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_test_program.h"

namespace tlvr::engine::console_test {

inline const std::string px2k = PX2K_PROGRAM;
inline const std::string generator = GENERATE_CALCULATED_PATTERN_PROGRAM;
inline const fs::path demo_dir = PX2K_DEMO_DIR;
inline const std::string fourier_program = FOURIER_PROGRAM;

// The Fourier program run on <code>.inp in the run directory, as a user
// runs it on the pair a refinement wrote: its status, its listing
// <code>.fout and the number of reflections the listing says it used (-1
// when it says none).
struct Fourier_Run {
  int status = -1;
  std::string listing;
  int reflections_used = -1;
  bool finished_ok() const { return listing.find("Fourier Program finished OK") != std::string::npos; }
};
inline Fourier_Run run_fourier(const Program_Directory& dir, const std::string& code) {
  Fourier_Run f;
  f.status = dir.start(fourier_program, {code}).status;
  f.listing = file_text(dir.run() / (code + ".fout"));
  const std::size_t at = f.listing.find("Reflections used:");
  if (at != std::string::npos) f.reflections_used = std::stoi(f.listing.substr(at + 17));
  return f;
}

// The control file with every {key} replaced by its value.
inline std::string filled(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    const std::string token = "{" + key + "}";
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), value);
  }
  EXPECT_EQ(text.find('{'), std::string::npos) << "a key of the control file was left unfilled";
  return text;
}

// The text with its first occurrence of `from` replaced by `to`; a test
// fails when the text does not hold it.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The demo's line of further flags of its phase (Jvi, Jdi), and the lines
// that Jdi 3 or 4 reads after it.
inline std::string further_flags(int jvi, int jdi) {
  std::string line = "   " + std::to_string(jvi) + "   " + std::to_string(jdi) +
                     "   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0       0\n";
  if (jdi == 3 || jdi == 4) line += "!   Max_dst(dist)     (angles)  Bond-Valence Calc.\n   2.6000       2.6000      NO\n";
  return line;
}

// The demo's control file with the lines of further_flags after the flag
// line of its phase (line 27), whose More (field 15) becomes 1.
inline std::string with_further_flags(std::string text, const std::string& more) {
  text = with_field(text, 27, 15, "1");
  return replaced(text, "F d -3 m ", "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n" +
                                         more + "F d -3 m ");
}

// The numbers of a listing line, in order (a minus sign may follow the
// previous number without a blank).
inline std::vector<double> numbers_in(const std::string& line) {
  static const std::regex number(R"([-+]?\d+\.\d*(?:[EeDd][-+]?\d+)?)");
  std::vector<double> values;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

inline bool starts_with(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// The lines that hold a number written as stars (a field too narrow for its
// value): a run of three stars or more in a line that is not one of the
// banner's rows of stars.
inline Lines lines_with_stars(const Lines& lines) {
  Lines found;
  for (const std::string& line : lines) {
    if (line.find("***") == std::string::npos) continue;
    const std::size_t text = line.find_first_not_of(" =>");
    if (text != std::string::npos && line.find_first_not_of('*', text) == std::string::npos) continue;
    found.push_back(line);
  }
  return found;
}

struct Refined {
  double value = 0.0, sigma = 0.0;
};

// What the listing of a run tells of its last cycle.
struct Listing {
  Lines lines;

  // The index of the last line beginning with the prefix, or -1.
  long last(const std::string& prefix) const {
    for (long i = static_cast<long>(lines.size()) - 1; i >= 0; --i)
      if (starts_with(lines[static_cast<std::size_t>(i)], prefix)) return i;
    return -1;
  }
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  // Chi2 of the points of the pattern, from the last cycle's reliability factors.
  std::optional<double> chi2() const {
    const long at = last(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:");
    if (at < 0) return std::nullopt;
    for (std::size_t i = static_cast<std::size_t>(at); i < lines.size(); ++i) {
      const std::size_t chi = lines[i].find("Chi2:");
      if (starts_with(lines[i], " => R-Factors:") && chi != std::string::npos) {
        const std::vector<double> v = numbers_in(lines[i].substr(chi));
        if (!v.empty()) return v[0];
      }
    }
    return std::nullopt;
  }
  // The zero shift: value, shift and standard deviation.
  std::optional<Refined> zero() const {
    const long at = last(" => Zero-point:");
    if (at < 0) return std::nullopt;
    const std::vector<double> v = numbers_in(lines[static_cast<std::size_t>(at)]);
    if (v.size() < 3) return std::nullopt;
    return Refined{v[0], v[2]};
  }
  // Column `item` (0 x, 1 y, 2 z, 3 B, 4 occupancy) of the atom's last row of
  // new parameters, shifts and standard deviations.
  std::optional<Refined> atom(const std::string& label, int item) const {
    const long at = last(" " + label + " ");
    if (at < 0) return std::nullopt;
    const std::vector<double> v = numbers_in(lines[static_cast<std::size_t>(at)]);
    const std::size_t k = static_cast<std::size_t>(3 * item);
    if (v.size() < k + 3) return std::nullopt;
    return Refined{v[k], v[k + 2]};
  }
  // A refined parameter by its name, from the final list of the values and
  // standard deviations of the refined parameters, when the listing has it.
  std::optional<Refined> final_value(const std::string& name) const {
    for (const std::string& line : lines) {
      if (line.find(" ->  Parameter number ") == std::string::npos || line.find(" : " + name + " ") == std::string::npos)
        continue;
      const std::vector<double> v = numbers_in(line.substr(line.find(" : " + name + " ") + name.size() + 3));
      if (v.size() == 2) return Refined{v[0], v[1]};
    }
    return std::nullopt;
  }
  // The six cell parameters (value, shift, standard deviation each) of the
  // profile-parameter listing of the last cycle, when the listing has it.
  std::optional<std::vector<Refined>> cell() const {
    const long at = last(" => Cell parameters:");
    if (at < 0 || static_cast<std::size_t>(at) + 6 >= lines.size()) return std::nullopt;
    std::vector<Refined> cell;
    for (std::size_t i = 1; i <= 6; ++i) {
      const std::vector<double> v = numbers_in(lines[static_cast<std::size_t>(at) + i]);
      if (v.size() != 3) return std::nullopt;
      cell.push_back({v[0], v[2]});
    }
    return cell;
  }
};

inline Listing listing_of(const fs::path& file) { return Listing{lines_of(file_text(file))}; }

// A refined parameter from the final list of a listing, whose names stand
// right-aligned in their column.
inline std::optional<Refined> final_parameter(const Lines& lines, const std::string& name) {
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(" : ");
    if (line.find(" ->  Parameter number ") == std::string::npos || colon == std::string::npos) continue;
    const std::size_t at = line.find(" " + name + " ", colon);
    if (at == std::string::npos || line.find_first_not_of(' ', colon + 2) != at + 1) continue;
    const std::vector<double> v = numbers_in(line.substr(at + name.size() + 1));
    if (v.size() == 2) return Refined{v[0], v[1]};
  }
  return std::nullopt;
}

// The first number after the prefix on each line that begins with it, in
// the order of the lines (an agreement factor of every call, say).
inline std::vector<double> factor_values(const Lines& lines, const std::string& prefix) {
  std::vector<double> values;
  for (const std::string& line : lines)
    if (starts_with(line, prefix)) {
      const std::vector<double> v = numbers_in(line.substr(prefix.size()));
      if (!v.empty()) values.push_back(v[0]);
    }
  return values;
}

// The Chi2 a control file names in its "! Current global Chi2 (Bragg
// contrib.) =" comment (four significant digits), -1 for none.
inline double named_chi2(const fs::path& pcr) {
  for (const std::string& line : lines_of(file_text(pcr)))
    if (starts_with(line, "! Current global Chi2 (Bragg contrib.) =")) return numbers_in(line).at(0);
  return -1.0;
}

// The final list of the refined parameters, for a failure message.
inline std::string final_list(const Lines& lines) {
  std::string list;
  for (const std::string& line : lines)
    if (line.find(" ->  Parameter number ") != std::string::npos && line.find(" : ") != std::string::npos)
      list += line + "\n";
  return list;
}

inline void expect_within_three_sigma(const std::optional<Refined>& refined, double truth, const std::string& what) {
  ASSERT_TRUE(refined.has_value()) << what << " is not in the listing";
  EXPECT_GT(refined->sigma, 0.0) << what;
  EXPECT_LE(std::fabs(refined->value - truth), 3.0 * refined->sigma)
      << what << ": " << refined->value << " +- " << refined->sigma << ", true " << truth;
}

inline bool screen_has_prefix(const Program_Result& run, const std::string& prefix) {
  const Lines screen = run.lines();
  return std::any_of(screen.begin(), screen.end(), [&](const std::string& l) { return starts_with(l, prefix); });
}

// Runs px2k with these arguments and reads the listing <code>.out of the
// run: the run converges and ends with a chi2 of the pattern between 0.8 and
// 1.3, as a fit of counting noise does.
inline Listing converged_run(const Program_Directory& dir, const std::vector<std::string>& arguments,
                      const std::string& code, Program_Result& run) {
  run = dir.start(px2k, arguments);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  Listing out = listing_of(dir.run() / (code + ".out"));
  const std::optional<double> chi2 = out.chi2();
  EXPECT_TRUE(chi2.has_value()) << "no chi2 in " << code << ".out";
  if (chi2) {
    EXPECT_GE(*chi2, 0.8);
    EXPECT_LE(*chi2, 1.3);
  }
  return out;
}

// Makes <data> in the run directory from the calculation control file
// <code>.pcr written there.
inline void calculate_pattern(const Program_Directory& dir, const std::string& code, const std::string& pcr,
                       const std::string& data, const std::string& seed) {
  dir.write(code + ".pcr", pcr);
  const Program_Result made = dir.start(generator, {code, data, seed});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(fs::exists(dir.run() / data));
}

// A row of the final reflection listing of a phase in a pattern: its text
// from H on, its indices and multiplicity, its numbers from H on, and its
// last column, CORR.
struct Reflection_Row {
  std::string text;
  int h = 0, k = 0, l = 0, m = 0;
  std::vector<double> numbers;
  double corr = 0.0;
};

// The rows of the last reflection listing of phase `phase` in pattern
// `pattern` ("Pattern#  p Phase No:   n"), over its pages.
inline std::vector<Reflection_Row> Pattern_Reflection_Rows(const Lines& out, int pattern, int phase = 1) {
  char head[64];
  std::snprintf(head, sizeof head, " Pattern#%3d Phase No:%4d", pattern, phase);
  long at = -1;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (starts_with(out[i], head)) at = static_cast<long>(i);
  std::vector<Reflection_Row> rows;
  if (at < 0) return rows;
  bool table = false;
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < out.size(); ++i) {
    const std::string& line = out[i];
    if (line.find("No.  Code     H   K   L") != std::string::npos) {
      table = true;
      continue;
    }
    // The table runs in pages, each after a blank line and its heading.
    if (!table || line.find_first_not_of(' ') == std::string::npos) continue;
    Reflection_Row r;
    int number = 0, code = 0;
    if (!(std::istringstream(line) >> number >> code >> r.h >> r.k >> r.l >> r.m)) break;
    r.numbers = numbers_in(line.substr(12));
    r.corr = r.numbers.empty() ? 0.0 : r.numbers.back();
    r.text = line.substr(12);
    rows.push_back(r);
  }
  return rows;
}

// The points of a calculated X, Y, sigma file (the generator's, under its
// six heading lines): x and y.
inline std::vector<std::array<double, 2>> calculated_points(const fs::path& file) {
  std::vector<std::array<double, 2>> points;
  std::istringstream in(file_text(file));
  std::string line;
  for (int k = 0; k < 6; ++k) std::getline(in, line);
  double x = 0, y = 0, sigma = 0;
  while (in >> x >> y >> sigma) points.push_back({x, y});
  return points;
}

// The point lines of a profile file of the column layout (Prf 3): lines of
// five numbers, x, Yobs, Ycalc, the difference and the background.
inline std::vector<std::array<double, 5>> profile_points(const fs::path& prf) {
  std::vector<std::array<double, 5>> points;
  for (const std::string& line : lines_of(file_text(prf))) {
    std::istringstream in(line);
    std::array<double, 5> p{};
    std::string rest;
    if (in >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] && !(in >> rest)) points.push_back(p);
  }
  return points;
}

// The silicon phase up to its profile lines (profile function Npr 5).
inline const std::string silicon_atoms = R"(Si
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
F d -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Si     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)";

// The aluminium phase up to its profile lines (profile function Npr 5).
inline const std::string aluminium_atoms = R"(Al
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Al     AL     0.00000  0.00000  0.00000  0.60000  0.02083   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)";

// The silicon phase with another profile function.
inline std::string silicon_atoms_with_profile(int npr) {
  std::string atoms = silicon_atoms;
  const std::string flags = "   0   5   0\n";
  atoms.replace(atoms.find(flags), flags.size(), "   0   " + std::to_string(npr) + "   0\n");
  return atoms;
}

// The atom lines of a rigid group of three atoms (degrees, spherical
// internal coordinates): C1 on the group origin {x0} 0.3 0.1, turned by
// {theta} and 30 degrees and chi 20, C2 and C3 placed from it; {c_theta} and
// {c_x0} the codes of theta and x0.
inline const std::string rigid_group_atoms = R"(!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
C1     C      0.00000  0.00000  0.00000  0.50000  1.00000  1.00000 {theta} 30.00000   0
         0.00     0.00     0.00     0.00     0.00     0.00  {c_theta}     0.00
  0.00000  0.00000  0.00000  {x0}  0.30000  0.10000 20.00000  0.00000    1    0
         0.00     0.00     0.00  {c_x0}     0.00     0.00     0.00
C2     C      0.00000  0.00000  0.00000  0.50000  1.00000  0.00000  0.00000  0.00000   0
         0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
  1.50000 90.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
         0.00     0.00     0.00     0.00     0.00     0.00     0.00
C3     O      0.00000  0.00000  0.00000  0.50000  1.00000  0.00000  0.00000  0.00000   0
         0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
  1.40000 60.00000 120.0000  0.00000  0.00000  0.00000  0.00000  0.00000
         0.00     0.00     0.00     0.00     0.00     0.00     0.00
)";

// The pattern part of the control files: the X, Y, sigma data of
// generate_calculated_pattern, Cu Ka1 (with Ka2 by its ratio), a flat
// background.
inline const std::string pattern_lines = R"({title}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   {nph}   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 {lambda2}  {ratio}   50.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   {step}    {thmax}   0.000   0.000
      {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  (Polynomial of 6th degree)
   {background}      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
)";

// The profile lines of a phase after its atoms.
inline const std::string profile_lines = R"(!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u}  {v}   {w}   0.000000   0.000000   0.000000   0.000000    0
     {c_u}     {c_v}     {c_w}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a}   {a}   {c}  90.000000  90.000000  90.000000
   {c_a}   {c_a}   {c_c}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// Silicon on a shorter range: the calculation and the refinement differ in
// Job, the number of cycles, the scale and zero shift and their codewords.
inline const std::string silicon_pcr = pattern_lines + silicon_atoms + profile_lines;

inline std::map<std::string, std::string> silicon_values(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> values = {
      {"title", "Silicon, Cu Ka1"}, {"step", "0.040000"}, {"thmax", " 80.0000"}, {"background", "120.000"},
      {"nph", "1"},                 {"lambda2", "1.540560"}, {"ratio", "0.00000"},
      {"u", "0.010000"},            {"v", "-0.008000"},   {"w", "0.006000"},      {"c_u", " 0.000"},
      {"c_v", " 0.000"},            {"c_w", " 0.000"},    {"a", "5.431000"},      {"c", "5.431000"},
      {"c_a", "  0.00000"},         {"c_c", "  0.00000"}};
  for (const auto& [key, value] : changed) values[key] = value;
  return values;
}

// One pattern of silicon refined with others: its data file, its zero and
// the zero's code, and the code of its scale.
struct Silicon_Pattern {
  std::string file, zero, zero_code, scale_code;
};

// A control file of silicon refined over several patterns in the NPATT
// layout after `head` (its COMM, NPATT and W_PAT lines): each pattern Cu
// Ka1 from 20 to 80 degrees as silicon_pcr, 15 cycles, its scale from
// 0.0040, and the cell `cell` with `cell_code` on a, b and c (written in
// 11 columns) in every pattern.
inline std::string joint_silicon_pcr(const std::string& head, const std::vector<Silicon_Pattern>& patterns, int refined,
                                     const std::string& cell, const std::string& cell_code) {
  const auto each = [&patterns](const std::string& line) {
    std::string t;
    for (std::size_t k = 0; k < patterns.size(); ++k) t += line;
    return t;
  };
  std::string t = head + "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n" +
                  each("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                       "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n") +
                  "!File names\n";
  for (const Silicon_Pattern& p : patterns) t += p.file + "\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n" +
       each("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0  10   0   0   0\n") +
       each("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
            " 1.540560 1.540560  0.00000   50.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n") +
       "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  15  0.10  1.00  1.00  1.00  1.00\n" +
       each("!     Thmin       Step       Thmax    PSD    Sent0\n  20.0000  0.040000  80.0000  0.000  0.000\n") + "   " +
       std::to_string(refined) + "    !Number of refined parameters\n";
  for (const Silicon_Pattern& p : patterns)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n  " + p.zero + "  " + p.zero_code +
         "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "   120.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n";
  t += "Si\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   0   0   0   0  0.0   0   0\n"
       "!Contributions\n" + each(" 1") + "\n" +
       each("!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5   0   0   0\n! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc\n"
            "  0.0  0.0  1.0  1.0  0.0  0.0  0.0\n") +
       "F d -3 m                 <--Space group symbol\n"
       "Si     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0\n"
       "                0.00     0.00     0.00     0.00      0.00\n";
  for (const Silicon_Pattern& p : patterns)
    t += "  0.0040       0.40000   0.00000   0.00000   0.00000   0.00000       0\n    " + p.scale_code +
         "     0.000     0.000     0.000     0.000     0.000\n"
         "   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "   " + cell + "   " + cell + "   " + cell + "  90.000000  90.000000  90.000000\n" + cell_code + cell_code +
         cell_code + "    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return t;
}

// The head of a control file of two patterns (NPATT layout) with `flags`
// and `phases` phases, both patterns of kind `job` (0 X-rays, 1 neutrons),
// Cu Ka1 from 20 to 80 degrees, read from <stem>1.dat and <stem>2.dat; up to
// the line of the number of refined parameters.
inline std::string two_pattern_head(const std::string& title, const std::string& flags, const std::string& phases,
                                    const std::string& job, const std::string& stem) {
  std::string t = "COMM " + title + "\nNPATT 2 " + flags + "\nW_PAT 1.0 1.0\n";
  t += "!Nph Dum Ias Nre Cry Opt Aut\n   " + phases +
       "   0   0   0   0   0   0\n!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (int p = 0; p < 2; ++p) t += "   " + job + "   5   0   0   0   0   0   0   0   0   0   0   0   0\n";
  t += "!File names of data(patterns) files\n" + stem + "1.dat\n" + stem +
       "2.dat\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  for (int p = 0; p < 2; ++p)
    t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0  10   0   0   0\n";
  for (int p = 0; p < 2; ++p)
    t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.540560  0.00000   50.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  20  0.10  1.00  1.00  1.00  1.00\n";
  for (int p = 0; p < 2; ++p) t += "!     Thmin       Step       Thmax    PSD    Sent0\n  20.0000  0.040000  80.0000  0.000  0.000\n";
  return t;
}

// The profile lines of MnO in a pattern of the NPATT layout: its scale from
// 2.4 with the code `code`, its widths and its cell of 4.2 A, none refined.
inline std::string mno_profile_lines(const std::string& code) {
  return "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  2.4000       0.40000   0.00000   0.00000   0.00000   0.00000       0\n    " +
         code +
         "     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.020000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   4.200000   4.200000   4.200000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The contributions of a phase to the patterns of the NPATT layout ("1 0":
// to pattern 1 alone), with the profile flags of each pattern it contributes
// to (Npr 5).
inline std::string phase_contributions(const std::string& contributions) {
  std::string s = "!Contributions\n " + contributions + "\n";
  for (char c : contributions)
    if (c == '1')
      s += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5   0   0   0\n! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc\n"
           "  0.0  0.0  1.0  1.0  0.0  0.0  0.0\n";
  return s;
}

// The control file of MnO measured twice with neutrons (NPATT layout, the
// head of two_pattern_head with `flags` and `phases` phases, three refined
// parameters) up to the phases after the nuclear one: the zero and flat
// background of each pattern, then the nuclear phase in both patterns, the
// scale of each pattern coded 11 and 21.
inline std::string mno_pair_with_nuclear_phase(const std::string& title, const std::string& flags,
                                               const std::string& phases) {
  std::string t = two_pattern_head(title, flags, phases, "1", "mno");
  t += "    3    !Number of refined parameters\n";
  for (int p = 0; p < 2; ++p)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "   150.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n";
  return t +
         "MnO nuclear\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   2   0   0   0   0   0   0  0.0   0   0\n" +
         phase_contributions("1 1") +
         "P m -3 m                 <--Space group symbol\n"
         "Mn     MN     0.00000  0.00000  0.00000  0.50000  0.02083   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n"
         "O      O      0.50000  0.50000  0.50000  0.60000  0.02083   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n" +
         mno_profile_lines("11.000") + mno_profile_lines("21.000");
}

// A neutron pattern of a nuclear phase and its antiferromagnetic order with
// k = (0, 0, 1/2): CsCl-type MnO and the moments of Mn along a, alternating
// from cell to cell along c (one magnetic phase of magnetic symmetry
// operators). The engine calculates it (Job 3), then refines the moment back
// from 2.5 to 4 Bohr magnetons together with the shared scale.
inline const std::string magnetic_pcr = pattern_lines + R"(MnO nuclear
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
P m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Mn     MN     0.00000  0.00000  0.00000  0.50000  0.02083   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O      O      0.50000  0.50000  0.50000  0.60000  0.02083   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)" + profile_lines + R"(MnO magnetic
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   1   0  -1   0   0         0.000   1   5   0
P 1                      <--Space group symbol
!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM x,y,z
MSYM u,v,w,0.0
!
!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
Mn    MMN2  1   0  0.00000 0.00000 0.00000 0.50000 1.00000  {rx}  0.00000  0.00000
               0.00    0.00    0.00    0.00    0.00  {c_rx}    0.00    0.00
            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000
               0.00    0.00    0.00    0.00    0.00    0.00    0.00
)" + profile_lines + R"(! Propagation vectors:
   0.0000000   0.0000000   0.5000000          Propagation Vector  1
    0.000000    0.000000    0.000000
)";

inline std::map<std::string, std::string> magnetic_values(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> values = {
      {"title", "MnO, neutrons"}, {"step", "0.040000"}, {"thmax", " 80.0000"}, {"background", "150.000"},
      {"nph", "2"},                {"lambda2", "1.540560"}, {"ratio", "0.00000"},
      {"u", "0.020000"},           {"v", "-0.010000"},   {"w", "0.010000"},      {"c_u", " 0.000"},
      {"c_v", " 0.000"},           {"c_w", " 0.000"},    {"a", "4.200000"},      {"c", "4.200000"},
      {"c_a", "  0.00000"},        {"c_c", "  0.00000"}, {"zero", "0.00000"},    {"c_zero", " 0.0"}};
  for (const auto& [key, value] : changed) values[key] = value;
  return values;
}

}  // namespace tlvr::engine::console_test

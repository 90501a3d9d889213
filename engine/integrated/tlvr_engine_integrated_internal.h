// Inside the integrated-intensity units: the listing of the run, the units
// they read, and the stop of a damaged integrated-intensity file.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_integrated.h"  // Scale_Slot_Table
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

inline constexpr int integrated_listing_unit = 7;
inline constexpr int integrated_file_unit = 15;

// Writes a record by the format to the run's listing when it is open.
template <class... T>
void integrated_listing(std::string_view format, const T&... items) {
  if (fortran_io::is_unit_open(integrated_listing_unit))
    fortran_io::write_formatted(integrated_listing_unit, format, items...);
}

// Ends the run for an integrated-intensity file that cannot be used: the
// location ("integrated-intensity file x1.hkl, line 7, field h: ...") goes
// to the screen and the listing after " => ", then the stop box shows its
// text. Unit 15 is closed first.
[[noreturn]] void Stop_On_Integrated_File(std::string_view box_text, std::string_view location);

// What the header of an integrated-intensity file gives the reading of its
// reflection lines, and where the reading stands in the file.
struct Integrated_File_Header {
  std::string file;  // the file's name, for the messages
  int line = 0;      // lines read so far
  std::string format;  // of the reflection lines, extended to the reals they need
  std::string file_format;  // the format as the file gives it: the fields every line holds
  float lambda = 0.0f;
  int itypdata = 0;
  int ipow = 0;
  float polarp = 0.0f, polarm = 0.0f;
  int ub_mat = 0;
  int header_ext_type = 0;
  int nuclear_sf_given = 0;
  // Of powder peak clusters: cos^2(2 theta) of the monochromator, the
  // polarisation constant and mu R.
  float cos2_monochromator = 0.0f, polarisation_constant = 0.0f, mur = 0.0f;
  int rest_column = 1;  // first column of a line's remainder (extraSXinfo)
};

// The reals x1 .. xm after the code of a reflection line: 4 for time of
// flight, 5 for flipping ratios of a phase without propagation vectors (6
// with the nuclear structure factor), 3 otherwise.
inline int Reflection_Line_Reals(int jtyp, const Integrated_File_Header& h, bool with_vectors) {
  if (jtyp == -1) return 4;
  if (h.itypdata == 2 && !with_vectors) return h.nuclear_sf_given != 0 ? 6 : 5;
  return 3;
}

// The largest magnitude an observation or its standard deviation may have:
// the least squares square both, which a real holds up to about 1.8E+19.
inline constexpr float Largest_Observation = 1.8e19f;
// An observed value the least squares can take: a finite number within
// Largest_Observation.
inline bool Usable_Observation(float value) { return std::isfinite(value) && std::abs(value) <= Largest_Observation; }

// "integrated-intensity file <name>, line <n>" for the location of a message.
std::string Integrated_File_Place(const Integrated_File_Header& h, int line);

// The reflection lines of phase k in pattern n after the header: stores the
// kept reflections at the top of the arrays, gathers and closes their
// statistics and checks the counts (Read_Integrated_Intensities).
void Read_Integrated_Reflections(int n, int k, Integrated_File_Header& h);

// The magnetic part of a reflection summed over the domains of a set: the
// intensity of each domain (and of its second chirality) times its
// population. routine: 0 helices, 1 basis functions, 2 magnetic symmetry
// operators. With derivatives, those of the populations are added to DERIV,
// the last population being the dependent one.
struct Magnetic_Domain_Contributions_Call {
  int n, j, phase, nsym, nat, offset, cen;
  const std::array<float, 3>& q;
  float s2;
  const Magnetic_Domain_Set_Type* set;
  int routine;
  bool with_chirality;  // the second chiralities of a chiral set
  bool derivatives;
};
// The intensities of the domains of the last reflection (first and second
// chirality) and how many there are (0 when no domain loop ran).
struct Magnetic_Domain_Contributions {
  int count = 0;
  bool chiral = false;
  std::array<float, Max_Domains> g1{}, g2{};
};
float Magnetic_Part_Of_Domains(const Magnetic_Domain_Contributions_Call& call, Magnetic_Domain_Contributions& work);
// The scale factor of reflection code `code` (its |code| through
// Scale_Slot_Table) of phase ph in pattern n.
inline float Code_Scale(int ph, int n, int code) {
  return Profile_Parameters.Profile_Value(ph, Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(code), 0, 24))], n);
}

// The magnetic-domain set of the phase, or none.
inline Magnetic_Domain_Set_Type* Phase_Domain_Set(int phase) {
  if (phase < 1 || phase > Max_Phases) return nullptr;
  const int set = at1(Phase_Commands, phase).Domain_Set;
  if (set < 1 || set > Max_Domain_Sets) return nullptr;
  return &at1(Magnetic_Domain_Sets, set);
}

// The line of reflection q in <code>_mdom.hkl (unit 30, opened by the run
// set-up) with its magnetic part and the domains' intensities, in the first
// cycle of a phase with a domain set in a pattern with Hkl 10.
void Write_Domain_Contributions_Line(const Magnetic_Domain_Set_Type* set, int n, const std::array<float, 3>& q,
                                     float magnetic_part, const Magnetic_Domain_Contributions& work);

// One reflection for Table_Sf_Dispatch: pattern n, top the highest slot of
// the block the atom-reflection table was filled for, slot j, the phase and
// its counts, the integer indices, q (with the propagation vector) and s2.
struct Table_Sf_Call {
  int n, top, j, phase, nsym, nat, offset, cen;
  const std::array<int, 3>& hkl;
  const std::array<float, 3>& q;
  float s2;
};
// What one pass over reflections carries from call to call: the domain mode,
// "N" at the start of the pass and "T" from the first twin domain set on;
// whether fundamentals of types 10 and -10 take their reduced magnetic part
// also for a phase marked with magnetic symmetry (the searches' cost does,
// the simulation looks at MagMat and Nvk alone). Left by each call: the
// reflection's magnetic part and the intensities of its domains.
struct Table_Sf_Pass {
  char Domain_Mode = 'N';
  bool Magnetic_Symmetry_Flag = true;
  float Magnetic_Part = 0.0f;
  Magnetic_Domain_Contributions Contributions;
};
// The intensity factor of the reflection from the atom-reflection table by
// the phase type, without derivatives: the partial structure factor (0, and
// the fundamentals of 10, -10), the rigid-body one (4), the mode-displaced
// one (6, -6), the conical model (5, -5), the full magnetic part (1, -1, the
// satellites of 10, -10) with domains or mixed chiralities, the flipping
// ratio (10, -10 with flipping ratios). Magnetic parts are kept in
// Magnetic_FF. Nothing for the other types.
std::optional<float> Table_Sf_Dispatch(const Table_Sf_Call& c, Table_Sf_Pass& pass);

// The Shelx-like extinction factor y of models 1 (Ext1) and 4 (Ext1..Ext6 on
// the products of the indices) of phase `phase` in pattern `pattern` for a
// reflection of squared structure factor ff, with d ln y / d Ext_i and
// d ln y / d ln ff; other models give y = 1. A negative Ext1 of model 1 is
// reset to 1e-5 in the parameter table. formed is false where y has no
// real value.
struct Shelx_Extinction {
  float y = 1.0f;
  std::array<float, 6> dlny_dext{};
  float dlny_dlnff = 0.0f;
  bool formed = true;
};
Shelx_Extinction Shelx_Extinction_Of(int pattern, int phase, float ff, float lambda, float sin_2theta, float s2,
                                     const std::array<float, 3>& hkl);

// The weighted observation fo (sigma) of reflection j of phase ph in pattern
// n against the calculated value ic with its derivatives L (by the refined
// parameters 1 .. np), added to VX and the upper triangle of RJAC by the
// pattern's weighting scheme; with relative_contribution the pattern's
// weight in the joint refinement multiplies it.
void Add_Integrated_Observation_To_Normal_Equations(int n, int ph, int j, float fo, float sigma, float ic,
                                                    const std::vector<float>& L, int np, bool relative_contribution,
                                                    std::vector<int>& used);

// True when the test override has done the work of the routine named
// (Integrated_Routine_Override); false when none is set.
bool Integrated_Routine_Replaced(std::string_view routine, int pattern, int phase);

// The reflection block of phase ph in pattern n, walked from `last` down to
// `first` (first > last when the phase has none), and the first of the
// lambda/2 partner slots below all blocks (MaxREFLX - S(Nph), the partner u
// at lambda_half_base - u).
struct Integrated_Block {
  int first = 1, last = 0;
  int lambda_half_base = 0;
};
Integrated_Block Integrated_Block_Of(int n, int ph);
// The reflections of the block: those read from the phase's file, or in a
// calculation run (Cry 4) those generated for it.
int Integrated_Reflection_Count(int n, int ph);

// The indices of the packed code and the scattering vector with the
// reflection's propagation vector; s2 from the metric slots 6..11 of the
// phase in the pattern.
struct Integrated_Reflection {
  std::array<int, 3> hkl{};
  int t = 0;
  std::array<float, 3> q{};
};
Integrated_Reflection Integrated_Reflection_Of(int j, int n, int ph);
float Integrated_S2(int n, int ph, const std::array<float, 3>& q);

// The walk of the calculators over the integrated phases of pattern n:
// FF and CORR of every reflection, and for every observation used (the
// closing one of a group) its calculated value ic and the derivatives L of
// ic by the refined parameters 1 .. np (L[i - 1] by parameter i).
using Integrated_Observation_Visitor = std::function<void(int ph, int j, float ic, const std::vector<float>& L)>;
// With negative_joins every negative observation joins the next one (the
// groups of Laue data), else only those of powder and twinned data.
void Walk_Integrated_Observations(int n, int np, bool with_domains, const Integrated_Observation_Visitor& visit,
                                  bool negative_joins = false);

// The walk of the Laue calculator over pattern n (Uni 10): the unique
// structure factors, FF and CORR of every observation, the correction
// listing, and for every observation that closes a group its calculated
// value ic (the group's sum) and the derivatives L of ic.
void Walk_Laue_Observations(int n, int np, const Integrated_Observation_Visitor& visit);

// The atoms of the phases before ph.
int Integrated_Atom_Offset(int ph);

// The refined parameters that belong to phase ph in pattern n: its atoms'
// slots, its profile slots in the pattern and its domain populations (the
// parameter count of its reduced chi2).
int Integrated_Phase_Parameter_Count(int ph, int n);

// The lambda/2 contribution of a phase in a pattern is active when the
// fraction (slot 35) is refined or above 0.0001.
bool Lambda_Half_Active(int n, int ph);

// Starts a pass of the flipping ratios of a pattern: a reflection whose I-
// vanishes is warned of again.
void Start_Flipping_Ratio_Pass(int pattern);

// ------------------------------------------ shared by the agreement factors
// A division whose denominator is 0 gives 0; the root of a quotient whose
// denominator is not positive gives 0.
inline float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
inline float root_ratio(float a, float b) { return b > 0.0f ? std::sqrt(std::max(a / b, 0.0f)) : 0.0f; }

// The agreement factors of one phase in one pattern, in percent, and its
// chi2; the fundamental (_f) and satellite (_s) parts.
struct Agreement_Factors {
  float rf2 = 0, rf2w = 0, rf = 0, chi2 = 0;
  float rflip = 0, rflipw = 0;
  float rf2_f = 0, rf_f = 0, rf2w_f = 0;
  float rf2_s = 0, rf_s = 0, rf2w_s = 0;
};
// Mode 0: the factors in the cycle report; mode 1: the summary blocks of
// the final report to the listing (.out) and the summary (.sum), with the
// fundamental and satellite lines when the phase has propagation vectors.
void Print_Agreement_Factors(int n, int ph, int mode, const Agreement_Factors& f, int nvk);

// The scale of a reflection of code `code` of phase ph in pattern n: with
// domains (N_Domains > 0) Scale1 times the fraction of domain |code|, else
// the scale of the code's slot (Scale_Slot_Table).
float Integrated_Reflection_Scale(int n, int ph, int code);

// The variance of an observation fo (sigma, at sin(theta)/lambda sr)
// against the calculated sum g of its group by the pattern's Iwg, and the
// factor qw of the scheme (1 but under Iwg 3); times the stored chi2 of the
// phase when RMuc > 0.9 and that chi2 exceeds 0.1.
float Agreement_Variance(int n, int ph, float fo, float sigma, float g, float sr, float& qw);

// The final report's profile file (unit 17, when Prf is set) with its two
// header lines, and the phase line of the Fourier file (|Fou| 1 or 2).
void Open_Agreement_Outputs(int n, int ph);

// One entry of the profile file: s, Gobs, Gcal, sigma, Dif/sigma; h k l ivk;
// the additional information.
struct Agreement_Profile_Entry {
  std::array<int, 4> hklt{};
  std::array<float, 5> values{};
  std::string info;
};
// The entries in increasing sin(theta)/lambda on unit 17.
void Write_Agreement_Profile_Entries(const std::vector<Agreement_Profile_Entry>& profile, bool ratios);

// A member of a group for the Fourier lines: its slot and scale.
struct Agreement_Group_Member {
  int j = 0;
  float scale = 0.0f;
};
// The Fourier lines (unit 9, by |Fou|) of a group closed by `closing` with
// the observation fo (sigma) and the calculated sum g; one line per member
// with a code (the flipping ratios one line of the closing reflection).
void Write_Agreement_Fourier_Lines(int n, int ph, const Integrated_Reflection& closing, bool ratios, float fo,
                                   float sigma, float g, const std::vector<Agreement_Group_Member>& members);

// ------------------------------------------ merging of equivalent reflections
// A reflection to merge: indices, propagation-vector index, the value to
// average with its sigma, sin(theta)/lambda, its calculated value and the
// caller's own index of it.
struct Merge_Input {
  std::array<int, 3> hkl{};
  int ivk = 0;
  float fobs = 0.0f, sigma = 0.0f, s = 0.0f;
  float fcalc = 0.0f;
  int code = 0;
  int tag = 0;
};
// A group of equivalents: its count, the sorted positions (from 1) of its
// first and of its last member found, the weighted mean and its deviation.
struct Merge_Group {
  int neqv = 0, ini = 0, fin = 0;
  float mean = 0.0f, sd = 0.0f;
};
struct Merge_Outcome {
  std::vector<int> order;          // sort_r's permutation by ascending s (1-based)
  std::vector<Merge_Input> sorted;  // the reflections in that order
  std::vector<int> mark;           // per sorted position: the first member of its group
  std::vector<Merge_Group> groups;
  int equivalent = 0;  // members of the groups of two or more
  float r_internal = 0.0f, r_weighted = 0.0f;
  float sd_sum = 0.0f;  // of the deviations of all groups
};
using Merge_Equivalence = std::function<bool(const Merge_Input& first, const Merge_Input& other)>;
// A member line (its sorted position, that of its group's first member).
using Merge_Member_Line = std::function<void(int position, int first, const Merge_Input& r)>;
// The line of a group after its members, with its first member.
using Merge_Group_Line = std::function<void(const Merge_Group& g, const Merge_Input& first)>;
// Orders the reflections by s; each reflection not yet in a group starts
// one and claims the reflections equivalent to it within 1e-5 in s of it
// (a reflection outside the window ends the scan); the group's weighted
// mean (weights 1/sigma^2, a sigma of 0 taking the smallest positive one of
// its group, 1 when none), its deviation max(S, sqrt(V)) with S the sigmas
// of every position from Ini to Fin over max(1, Fin - Ini); R-internal and
// R-weighted over the groups of two or more.
Merge_Outcome Merge_Equivalent_Reflections(const std::vector<Merge_Input>& in, const Merge_Equivalence& equivalent,
                                           const Merge_Member_Line& member_line, const Merge_Group_Line& group_line);
// The same merge with the equivalents found by the class each reflection
// belongs to (its key: the largest member of its orbit, say), whatever its
// s: a measured sin(theta)/lambda differs between equivalents. Every class
// is one group, in the order of its first member by s, its members in that
// order; S is the sum of the members' sigmas over max(1, NEqv - 1), which
// for members at neighbouring positions is the sum over Ini..Fin above.
using Merge_Class_Key = std::array<int, 3>;
using Merge_Class = std::function<Merge_Class_Key(const Merge_Input& r)>;
Merge_Outcome Merge_Equivalence_Classes(const std::vector<Merge_Input>& in, const Merge_Class& class_of,
                                        const Merge_Member_Line& member_line, const Merge_Group_Line& group_line);
// The six summary lines of a data-reduction listing on `unit`.
void Write_Merge_Summary(int unit, int read, const Merge_Outcome& m);

// The header lines of an integrated-intensity file of a phase in pattern n:
// the title, the format of its data lines, and the wavelength line (with the
// polarisations and the UB matrix when the phase gives one).
std::vector<std::string> Int_File_Header(int phase, int n, std::string_view data_format);

}  // namespace tlvr::engine::detail

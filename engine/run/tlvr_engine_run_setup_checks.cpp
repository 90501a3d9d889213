// The last checks of the set-up: the table of the parameters to vary with
// their names and starting values, the holes of the normal matrix, points
// without counts, the room of the point arrays for the points and the
// reflections of a pattern, and the rescaling of a badly scaled model of
// flipping ratios.
#include <algorithm>  // min, clamp
#include <array>
#include <cmath>  // abs, sqrt
#include <limits>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"  // Refined_Parameter_Count_Line
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

int pattern_count() { return std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns); }
int phase_count() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }
int profile_pattern_count() {
  return Profile_Parameters.Profile_Value.allocated() ? std::min(pattern_count(), Profile_Parameters.Patterns()) : 0;
}

[[noreturn]] void stop(const std::string& text) {
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

// A name of a search run: cut before its last "_ph1", its first eight
// characters right-adjusted within them.
std::string search_name(const std::string& name) {
  const std::size_t at = name.rfind("_ph1");
  if (at == std::string::npos) return name;
  std::string cut = text::pad_to(name.substr(0, at), parameter_name_width);
  const std::string head(text::trimmed(cut.substr(0, 8)));
  return std::string(8 - head.size(), ' ') + head + cut.substr(8);
}

std::string right_adjusted(std::string_view name, std::size_t width) {
  std::string t(text::trimmed(name));
  if (t.size() >= width) return t.substr(0, width);
  return std::string(width - t.size(), ' ') + t;
}

Magnetic_Domain_Set_Type* domain_set_of(int phase) {
  const int set = at1(Phase_Commands, phase).Domain_Set;
  if (set < 1 || set > Max_Domain_Sets) return nullptr;
  return &at1(Magnetic_Domain_Sets, set);
}

// The atom slots of phase ph: the first and how many.
struct Atom_Range {
  int first;
  int count;
};
Atom_Range atoms_of(int ph) { return {detail::first_atom_of(ph), detail::atom_count(ph)}; }

}  // namespace

void List_Varied_Parameters() {
  const int np = Run_Flags.Refined_Parameter_Count;
  if (np <= 0) return;
  Set_Parameter_Names(np);
  Parameter_Vector_Type& P = Parameter_Vector;
  const int named = std::min(np, P.NAMPAR.allocated() ? P.NAMPAR.upper(0) : 0);
  if (Run_Flags.Cry != 0)
    for (int i = 1; i <= named; ++i) P.NAMPAR(i) = std::string(text::trimmed(search_name(P.NAMPAR(i))));

  for (int p = 1; p <= profile_pattern_count(); ++p)
    for (int ph = 1; ph <= phase_count(); ++ph) {
      const int laue = at1(Phase_Symmetry, ph).Laue;
      const bool a_and_c = laue >= 8 && laue <= 12;
      for (int k = 1; k <= 6; ++k) {
        if (a_and_c && k != 1 && k != 3) continue;
        const int number = Profile_Parameters.Profile_Number(ph, 5 + k, p);
        if (number == 0 || !P.VALX.contains({number})) continue;
        P.VALX(number) = Profile_Parameters.Phase_Pattern_Cell(ph, k, p);
      }
    }

  const std::string dashes(62, '-');
  to_listing(" ");
  to_listing("     " + dashes);
  to_listing("      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  to_listing("     " + dashes);
  to_listing(" ");
  for (int i = 1; i <= np; ++i) {
    const std::string name = i <= named ? P.NAMPAR(i) : std::string();
    const float value = P.VALX.contains({i}) ? P.VALX(i) : 0.0f;
    to_listing(fio::fmt_apart("(5x,a,i4,a,a,e18.8)", " ->  Parameter number ", i,
                              "   -> Symbolic Name: ", right_adjusted(name, parameter_name_width), value));
  }
}

namespace {

// Every numbered item of the refinement, in the order of the hole check: per
// pattern its global slots and then the profile slots of each phase, the
// atom parameters of each phase, the components of the propagation vectors,
// the populations of the magnetic domains. `f` gets the parameter number,
// the multiplier (the decoded codeword cell), a function that names the item
// and, for an atom parameter, its phase (0 otherwise).
template <class F>
void visit_numbered_items(F&& f) {
  const auto named = [](auto&& name_it) {
    return [name_it]() {
      std::string name;
      name_it(name);
      return name;
    };
  };
  for (int p = 1; p <= pattern_count(); ++p) {
    for (int i = 1; i <= Global_Parameter_Slots; ++i)
      f(Global_Parameters.Global_Number(i, p), Global_Parameters.Global_Code(i, p),
        named([=](std::string& n) { Global_Parameter_Name(i, p, n, parameter_name_width); }), 0);
    if (p > profile_pattern_count()) continue;
    for (int ph = 1; ph <= phase_count(); ++ph)
      for (int i = 1; i <= Profile_Parameter_Slots; ++i)
        f(Profile_Parameters.Profile_Number(ph, i, p), Profile_Parameters.Profile_Code(ph, i, p),
          named([=](std::string& n) { Pattern_Parameter_Name(ph, i, p, n, parameter_name_width); }), 0);
  }
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const Atom_Range atoms = atoms_of(ph);
    for (int a = atoms.first; a < atoms.first + atoms.count; ++a)
      for (int k = 1; k <= Atom_Parameter_Slots; ++k)
        f(Atom_Parameters.Atom_Number(a, k), Atom_Parameters.Atom_Code(a, k),
          named([=](std::string& n) { Phase_Parameter_Name(a, k, ph, n, parameter_name_width); }), ph);
  }
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const Phase_Block_Type& block = at1(Phase_Blocks, ph);
    const int vectors = std::clamp(at1(Phase_Flags, ph).Nvk, 0, static_cast<int>(block.K_Vector_Number.size()));
    for (int v = 0; v < vectors; ++v) {
      const std::size_t vs = static_cast<std::size_t>(v);
      for (int c = 0; c < 3; ++c) {
        const std::size_t cs = static_cast<std::size_t>(c);
        f(block.K_Vector_Number[vs][cs], vs < block.K_Vector_Code.size() ? block.K_Vector_Code[vs][cs] : 0.0f,
          named([=](std::string& n) { Pvk_Parameter_Name(ph, v + 1, c + 1, n, parameter_name_width); }), 0);
      }
    }
  }
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const Magnetic_Domain_Set_Type* set = domain_set_of(ph);
    if (set == nullptr) continue;
    for (int d = 0; d < std::clamp(set->Domain_Count, 0, Max_Domains); ++d)
      for (int w = 0; w < 2; ++w)
        f(set->Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(w)],
          set->Population_Code[static_cast<std::size_t>(d)][static_cast<std::size_t>(w)],
          named([=](std::string& n) { Domain_Parameter_Name(ph, w + 1, d + 1, n, parameter_name_width); }), 0);
  }
}

}  // namespace

void Mark_Parameter_Presence(std::vector<char>& present) {
  const int np = static_cast<int>(present.size()) - 1;
  for (int ph = 1; ph <= phase_count(); ++ph) at1(Phase_Atom_Summary, ph).Refined_Atom_Parameters = 0;
  visit_numbered_items([&](int number, float, const auto&, int atom_phase) {
    if (number < 1 || number > np || present[static_cast<std::size_t>(number)]) return;
    present[static_cast<std::size_t>(number)] = 1;
    if (atom_phase > 0) ++at1(Phase_Atom_Summary, atom_phase).Refined_Atom_Parameters;
  });
}

void Check_Normal_Matrix_Holes() {
  const int np = std::max(0, Run_Flags.Refined_Parameter_Count);
  std::vector<char> present(static_cast<std::size_t>(np) + 1, 0);
  Mark_Parameter_Presence(present);
  bool hole = false;
  for (int n = 1; n <= np; ++n) {
    if (present[static_cast<std::size_t>(n)]) continue;
    Write_Message_Value(" => Hole in the matrix!, missing element:", n, 0.0f, 1);
    to_listing(fio::fmt_apart("(a,i3,a)", " => Hole in the matrix!, element ", n, "in the Normal matrix is missing"));
    hole = true;
  }
  if (hole) stop(" Hole(s) in the Normal Matrix ");
}

void Check_Codes_Above_Count() {
  const int np = std::max(0, Run_Flags.Refined_Parameter_Count);
  const int line = Refined_Parameter_Count_Line();
  // The count and the codes as the file gives them: numbers the run closed
  // (items a profile-matching phase does not refine, say) renumbered the
  // run's parameters below the file's, and then the count is the file's.
  const std::vector<int>& file_numbers = Codeword_State.File_Numbers;
  const int file_count = line > 0 && !file_numbers.empty() ? Refined_Parameter_Count_Declared() : np;
  const auto file_number = [&](int n) {
    return n > 0 && n < static_cast<int>(file_numbers.size()) ? file_numbers[static_cast<std::size_t>(n)] : n;
  };
  const std::string declared = "the control file declares " + std::to_string(file_count) + " refined parameters" +
                               (line > 0 ? " (line " + std::to_string(line) + ")" : "");
  bool above = false;
  visit_numbered_items([&](int run_number, float multiplier, const auto& name, int) {
    if (run_number <= np) return;
    const int number = file_number(run_number);
    // Decoded, the cell holds the multiplier; encoded, the codeword itself
    // (in the run's numbering, the file's number then put in its place).
    const float codeword = Codeword_State.Codes_Decoded
                               ? Encode_Codeword(number, multiplier)
                               : Encode_Codeword(number, Decode_Codeword(multiplier).multiplier);
    const std::string code(text::stripped(fio::fmt("(F12.2)", codeword)));
    const std::string text = " => Code above the number of refined parameters!, " +
                             std::string(text::trimmed(name())) + " coded " + code + " (parameter " +
                             std::to_string(number) + "): " + declared;
    Write_Screen_Line(text);
    to_listing(text);
    above = true;
  });
  if (above) stop(" Code(s) above the Number of refined parameters ");
}

void Repair_Zero_Counts() {
  Pattern_Points_Type& Q = Pattern_Points;
  for (int p = 1; p <= pattern_count(); ++p) {
    if (Pattern_Slot(p).Int) continue;
    const int npts = std::min(at1(Measured_Patterns, p).NPTS, Q.VAR.allocated() ? Q.VAR.upper(0) : 0);
    for (int i = 1; i <= npts; ++i) {
      if (Q.VAR(i, p) > 1.0e-6f) continue;
      to_listing(fio::fmt_apart("(a,i7,a,f14.4,a)", " => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ",
                                Q.TXV(i, p), "  Intensity fixed to 1.0 and variance to 1E6"));
      Q.Y(i, p) = 1.0f;
      Q.VAR(i, p) = 1.0e6f;
    }
  }
}

void Check_Points_And_Reflections(int n) {
  long long total = 0;
  for (int ph = 1; ph <= phase_count(); ++ph) {
    total += Phase_Reflection_Count(ph, n);
    if (std::abs(at1(Phase_Flags, ph).Jbt) == 2) Phase_Pattern(ph, n).Irf = 2;
  }
  // The points and the reflections of the pattern share the count of its
  // point rows: a standard MaxPOINT grows to hold both.
  const long long needed = total + at1(Measured_Patterns, n).NPTS + 1;
  if (static_cast<long long>(Dimension_Limits.MaxPOINT) >= needed) return;
  if (!Limit_From_Dimension_File(Dimension_Limit::MaxPOINT) && needed <= std::numeric_limits<int>::max() &&
      Grow_Point_Arrays(static_cast<int>(needed)))
    return;
  const std::string counted = "the " + std::to_string(at1(Measured_Patterns, n).NPTS) + " points and " +
                              std::to_string(total) + " reflections of pattern " + std::to_string(n) +
                              ", and one row more";
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPOINT, needed, counted)) {
    to_listing(line);
    Write_Screen_Line(line);
  }
  stop(" Too many reflections or too many points! ");
}

void Rescale_Flipping_Ratios(int n, bool& raised) {
  for (int ph = 1; ph <= phase_count(); ++ph)
    if (Phase_Pattern(ph, n).Irf == 4 && Run_Flags.Cry != 4) raised = true;
  if (!raised || Run_Flags.Domains_Present || Dimension_Limits.NPATT >= 2 || Pattern_Slot(n).Uni == 10) return;
  std::array<float, Max_Phases> factors{};
  Simulate_Flipping_Ratios(n, factors);
  const int np = Run_Flags.Refined_Parameter_Count;
  Profile_Parameters_Type& P = Profile_Parameters;
  Atom_Parameters_Type& A = Atom_Parameters;
  static constexpr std::array<int, 24> scale_slots = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                      26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const float f = at1(factors, ph);
    if (Phase_Pattern(ph, n).Irf != 4 || std::abs(f - 1.0f) * 100.0f <= 50.0f) continue;
    const int jbt = at1(Phase_Flags, ph).Jbt;
    if (P.Profile_Number(ph, 1, n) != 0 || np == 0) {
      if (std::abs(jbt) == 1) continue;
      for (int slot : scale_slots)
        if (P.Profile_Number(ph, slot, n) != 0) P.Profile_Value(ph, slot, n) *= f;
      continue;
    }
    std::vector<int> slots;
    if (jbt == 1 || jbt == 10)
      slots = {6, 7, 8, 9, 10, 11};
    else if (jbt == -1 || jbt == -10)
      slots = {6, 9};
    const float root = std::sqrt(std::max(f, 0.0f));
    const Atom_Range atoms = atoms_of(ph);
    for (int a = atoms.first; a < atoms.first + atoms.count; ++a) {
      const int icod = at1(A.N_t, a);
      if (icod != 1 && icod != 3) continue;
      for (int k : slots)
        if (A.Atom_Number(a, k) != 0) A.Atom_Value(a, k) *= root;
    }
  }
}

}  // namespace tlvr::engine

// The records after the phase blocks: the limits of selected parameters,
// the controls of the Monte Carlo search, of simulated annealing (with the
// profile points it may need) and of single-crystal runs, and the general
// linear restraints.
#include <algorithm>  // max, min
#include <array>
#include <cmath>      // fabs
#include <string>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;

// Reads the closing records in a fixed order: the limit lines, then the controls that belong to
// the run type in Run_Flags.Cry, then the linear restraints. The counts Nre and NLI must already
// be in Run_Flags, since they say how many lines to expect. Results go into the engine's global
// state, and a failure at one stage keeps the later ones from being read. For Monte Carlo and
// annealing runs the limit lines also decide the number of refined parameters, through the largest
// parameter number they name.
constexpr int monte_carlo_run = 2;
constexpr int annealing_run = 3;
constexpr int single_crystal_run = 4;

// The limit lines; `largest` receives the largest parameter number given.
bool read_limit_lines(int& largest) {
  largest = 0;
  const int nre = Run_Flags.Nre;
  if (nre == 0) return true;
  Parameter_Vector_Type& pv = Parameter_Vector;
  // Without allocated limit arrays the maximum is 0, so a positive Nre is refused rather than
  // written out of bounds.
  const int max_param = pv.VLIM1.allocated() ? pv.VLIM1.extent(0) : 0;
  if (nre < 0 || nre > max_param) {
    Set_Reader_Error(100, {" The number of limit lines must lie in 1.." + std::to_string(max_param) +
                           " (MaxPARAM): " + std::to_string(nre)});
    if (nre > max_param)
      for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPARAM, nre)) Append_Reader_Error(line);
    return false;
  }
  // Old limits are wiped before the new ones are stored, so that NUMPAR marks just the parameters
  // named by this set of lines. With Nre = 0 the routine has already returned and nothing is
  // wiped.
  for (int k = 1; k <= std::min(Run_Flags.Refined_Parameter_Count, max_param); ++k) {
    pv.NUMPAR(k) = 0;
    pv.VLIM1(k) = 0.0f;
    pv.VLIM2(k) = 0.0f;
  }
  for (int i = 1; i <= nre; ++i) {
    int k = 0, boundary = 0;
    float low = 0.0f, high = 0.0f, step = 0.0f;
    std::string name;
    // The name may be left out.
    if (!Read_Data_Record({.fields = "ifffi8",
                           .what = "limit line " + std::to_string(i) + " (Nre = " + std::to_string(nre) + ")",
                           .labels = "Number Low High Step BoundCond Name",
                           .least = 5},
                          k, low, high, step, boundary, name))
      return false;
    // k serves as an index below, so it has to be checked before the first store.
    if (k < 1 || k > max_param) {
      Set_Reader_Error(100, {" Parameter number " + std::to_string(k) + " of a limit line outside 1.." +
                                 std::to_string(max_param) + " (MaxPARAM)",
                             " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                 " !"});
      return false;
    }
    pv.ILI(i) = k;
    pv.VLIM1(k) = low;
    pv.VLIM2(k) = high;
    pv.DVX(i) = std::fabs(step);
    // The sign of the step is a switch: DVX keeps the magnitude, and VX is touched just for a
    // negative step.
    if (step < 0.0f) pv.VX(i) = 1.0f;
    pv.JPOUT(i) = boundary;
    pv.NAMPAR(k) = text::cut_to(name, parameter_name_width);
    pv.NUMPAR(k) = 1;
    // Lines for parameters 3, 9 and 5 give 9, not the number of lines.
    largest = std::max(largest, k);
  }
  return true;
}

bool read_annealing_controls() {
  Search_Control_Type& sc = Search_Control;
  int seed = 0;
  // The seed may be left out: the writer leaves out a seed of 0.
  if (!Read_Data_Record({.fields = "fffiiii",
                         .what = "the annealing control line",
                         .labels = "T_ini Anneal Accept NumTemps NumThCyc InitConf Seed_Random",
                         .least = 6},
                        sc.T_ini, sc.Anneal, sc.Accept, sc.NumTemps, sc.NumThCyc, sc.InitConf, seed))
    return false;
  // One seed fills the whole array; a seed left out fills it with 0.
  sc.Seed.fill(seed);
  // The sign must be noted before it is dropped: -0.15 sets the flag and leaves Accept at 0.15.
  sc.Accept_Negative = sc.Accept < 0.0f;
  sc.Accept = std::fabs(sc.Accept);
  // Nconfg holds the cycles at each temperature in this run type, while the Monte Carlo line fills
  // the same field from its own first value.
  if (!Read_Data_Record({.fields = "iiiii", .what = "the annealing cycle line", .labels = "NCyclM Nsolu Num_Ref Nscalef NAlgor"},
                        sc.Nconfg, sc.Nsolu, sc.Num_Ref, sc.Nscalef, sc.NAlgor))
    return false;
  if (!Count_Within(sc.Nconfg, 0, Max_Annealing_Cycles, "NCyclM (field 1: the cycles at each temperature)", ""))
    return false;
  if (!Read_Data_Record({.fields = "ii", .what = "the switch line", .labels = "ISwap Var-Real/Imag"}, sc.ISwap,
                        sc.Var_Real_Imag))
    return false;
  sc.Switch_Coefficients.clear();
  // The coefficient line is expected just when the first phase has Isy = -2. Otherwise a nonzero
  // Var_Real_Imag is kept unchecked, no line is read for it and the list stays empty.
  if (sc.Var_Real_Imag != 0 && at1(Phase_Flags, 1).Isy == -2) {
    if (sc.Var_Real_Imag < 0 || sc.Var_Real_Imag > Max_Switch_Coefficients) {
      Set_Reader_Error(100, {" At most 12 coefficients for the Real/Imag switch: " +
                             std::to_string(sc.Var_Real_Imag)});
      return false;
    }
    std::array<int, Max_Switch_Coefficients> coefficients{};
    // Setting least and most to the same count makes the line hold exactly that many values; the
    // unused tail of the array is then cut off by the assign.
    if (!Read_Data_Record({.fields = "iiiiiiiiiiii",
                           .what = "the line of the coefficients for the Real/Imag switch (Var-Real/Imag = " +
                                   std::to_string(sc.Var_Real_Imag) + ")",
                           .least = sc.Var_Real_Imag,
                           .most = sc.Var_Real_Imag},
                          coefficients))
      return false;
    sc.Switch_Coefficients.assign(coefficients.begin(), coefficients.begin() + sc.Var_Real_Imag);
  }
  const int ipr = Pattern_Slot(1).Ipr;
  // The profile file is read for Ipr -1 or -2 alone, because && stops before the call otherwise; a
  // nonzero result makes the whole routine fail.
  return !((ipr == -1 || ipr == -2) && Read_Spr_File(1) != 0);
}

bool read_single_crystal_controls() {
  Single_Crystal_Control_Type& sx = Single_Crystal_Control;
  if (!Read_Data_Record({.fields = "fiiffi",
                         .what = "the single-crystal line",
                         .labels = "Lambda itypd ipow Polarp Polarm UB_mat"},
                        sx.Lambda, sx.itypd, sx.ipow, sx.Polarp, sx.Polarm, sx.UB_mat))
    return false;
  if (sx.UB_mat == 0) return true;
  for (auto& row : sx.UB)
    if (!Read_Data_Record({.fields = "fff", .what = "a row of the UB matrix"}, row)) return false;
  // Set after the last row, so a matrix that was read in part is not marked as given.
  sx.UB_Given = true;
  return true;
}

bool read_linear_restraints() {
  const int nli = Run_Flags.NLI;
  // Cleared ahead of the count check, so a refused NLI leaves no restraints from an earlier
  // reading. NLI = 0 is valid and leaves the list empty.
  Linear_Restraints.clear();
  if (nli < 0 || nli > Max_Linear_Restraints) {
    Set_Reader_Error(100, {" The number of linear restraints (NLI) is limited to 30: " + std::to_string(nli)});
    return false;
  }
  for (int i = 1; i <= nli; ++i) {
    Linear_Restraint_Type lr;
    if (!Read_Data_Record({.fields = "8iff",
                           .what = "linear restraint " + std::to_string(i) + " (NLI = " + std::to_string(nli) + ")",
                           .labels = "Identifier Terms Value Sigma"},
                          lr.Identifier, lr.N_Terms, lr.Value, lr.Sigma))
      return false;
    lr.Identifier = text::cut_to(lr.Identifier, 8);
    // The bound protects the fixed arrays of Max_Linear_Terms entries that the terms are copied
    // into.
    if (lr.N_Terms < 0 || lr.N_Terms > Max_Linear_Terms) {
      Set_Reader_Error(100, {" A linear restraint has at most 10 terms: " + std::to_string(lr.N_Terms),
                             " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                 " !"});
      return false;
    }
    std::array<float, Max_Linear_Terms> coefficients{};
    std::array<int, Max_Linear_Terms> parameters{};
    // A restraint of no term has no line of terms (the writer leaves it
    // blank).
    if (lr.N_Terms == 0) {
      Linear_Restraints.push_back(lr);
      continue;
    }
    // Coefficients and parameter numbers alternate, so n terms need exactly 2n values. For three
    // terms, "1.0 12 -1.0 15 0.5 18" gives coefficients 1.0, -1.0 and 0.5 for parameters 12, 15
    // and 18.
    if (!Read_Data_Record({.fields = "fifififififififififi",
                           .what = "the terms of linear restraint " + std::to_string(i) + " (" +
                                   std::to_string(lr.N_Terms) + " coefficients, each with its parameter)",
                           .least = 2 * lr.N_Terms,
                           .most = 2 * lr.N_Terms},
                          coefficients[0], parameters[0], coefficients[1], parameters[1],
                          coefficients[2], parameters[2], coefficients[3], parameters[3], coefficients[4],
                          parameters[4], coefficients[5], parameters[5], coefficients[6], parameters[6],
                          coefficients[7], parameters[7], coefficients[8], parameters[8], coefficients[9],
                          parameters[9]))
      return false;
    for (int t = 0; t < lr.N_Terms; ++t) {
      lr.Coefficient[t] = coefficients[t];
      lr.Parameter[t] = parameters[t];
    }
    // Stored once its terms are complete; a later bad line leaves the restraints before it in the
    // list.
    Linear_Restraints.push_back(lr);
  }
  return true;
}

}  // namespace

void Read_Limits_And_Search_Records() {
  int largest = 0;
  if (!read_limit_lines(largest)) return;
  switch (Run_Flags.Cry) {
    case monte_carlo_run: {
      // Replaced after read_limit_lines has returned, because that routine uses the former count
      // to decide which limits to wipe. Without limit lines the count becomes 0.
      Run_Flags.Refined_Parameter_Count = largest;
      Search_Control_Type& sc = Search_Control;
      if (!Read_Data_Record({.fields = "iiii", .what = "the Monte Carlo line", .labels = "Nconfg Nsolu Num_Ref Nscalef"},
                            sc.Nconfg, sc.Nsolu, sc.Num_Ref, sc.Nscalef))
        return;
      break;
    }
    case annealing_run:
      Run_Flags.Refined_Parameter_Count = largest;
      if (!read_annealing_controls()) return;
      break;
    case single_crystal_run:
      if (!read_single_crystal_controls()) return;
      break;
    // Other run types have no control records here, and their parameter count is left alone.
    default: break;
  }
  // Also catches an Error_Flag raised without a false result from the steps above.
  if (Reader_Failed()) return;
  // The result can be dropped because nothing follows it.
  read_linear_restraints();
}

}  // namespace tlvr::engine

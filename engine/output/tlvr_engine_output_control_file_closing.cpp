// The end of the updated control file: the limits of selected parameters
// (with the steps of an annealing run), the controls of the Monte Carlo and
// annealing searches and of single-crystal runs, the linear restraints and
// the plot range.
#include <algorithm>  // max, min
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

constexpr int first_cell_slot = 6;

// The limits of refined cell parameters become the cell bounds of their
// phase, where the set-up prepared them.
void cell_limits_from_bounds() {
  Parameter_Vector_Type& pv = Parameter_Vector;
  const int nre = std::min(Run_Flags.Nre, pv.ILI.allocated() ? pv.ILI.extent(0) : 0);
  const int parameters = pv.VLIM1.allocated() ? pv.VLIM1.extent(0) : 0;
  const int patterns = std::min(Dimension_Limits.NPATT, Profile_Parameters.Patterns());
  for (int p = 1; p <= patterns; ++p) {
    if (Pattern_Slot(p).Pattern_Refined == 0) continue;
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
      const Phase_Cell_Bounds_Type& bounds = at1(Phase_Cell_Bounds, ph);
      if (!bounds.Prepared) continue;
      for (int c = 0; c < 6; ++c) {
        const int number = Profile_Parameters.Profile_Number(ph, first_cell_slot + c, p);
        if (number <= 0) continue;
        for (int j = 1; j <= nre; ++j) {
          const int k = pv.ILI(j);
          if (k != number || k < 1 || k > parameters) continue;
          pv.VLIM1(k) = bounds.Low[static_cast<std::size_t>(c)];
          pv.VLIM2(k) = bounds.High[static_cast<std::size_t>(c)];
        }
      }
    }
  }
}

void limit_lines(Pcr_Text& out) {
  const int nre = Run_Flags.Nre;
  if (nre == 0) return;
  cell_limits_from_bounds();
  Parameter_Vector_Type& pv = Parameter_Vector;
  const int lines = std::min(nre, pv.ILI.allocated() ? pv.ILI.extent(0) : 0);
  const int parameters = pv.VLIM1.allocated() ? pv.VLIM1.extent(0) : 0;
  const bool annealing = std::abs(Run_Flags.Cry) >= 3;
  out.line(annealing ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                     : "! Limits for selected parameters :");
  for (int j = 1; j <= lines; ++j) {
    const int k = pv.ILI(j);
    const bool known = k >= 1 && k <= parameters;
    const float low = known ? pv.VLIM1(k) : 0.0f, high = known ? pv.VLIM2(k) : 0.0f;
    const std::string name = text::pad_to(known ? pv.NAMPAR(k) : std::string(), parameter_name_width);
    if (annealing) {
      if (pv.VX(j) > 0.01f) pv.DVX(j) = -std::max(pv.DVX(j), 0.001f);
      out.put("(I4,3F12.4,I4,2X,A)", k, low, high, pv.DVX(j), pv.JPOUT(j), name);
    } else {
      out.put("(I4,3F12.4,I4,2X,A)", k, low, high, 0.0f, 0, name);
    }
  }
}

void search_lines(Pcr_Text& out) {
  Search_Control_Type& sc = Search_Control;
  switch (Run_Flags.Cry) {
    case 2:
      out.line("! Nconfg   Nsolu  Num_Ref  Nscalef");
      out.put("(4I8)", sc.Nconfg, sc.Nsolu, sc.Num_Ref, sc.Nscalef);
      break;
    case 3: {
      if (sc.Accept_Negative) sc.Accept = -std::abs(sc.Accept);
      const int seed = sc.Seed[0];
      if (seed == 0) {
        out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
        out.put("(F9.5,F9.4,F9.5,3I9)", sc.T_ini, sc.Anneal, sc.Accept, sc.NumTemps, sc.NumThCyc, sc.InitConf);
      } else {
        out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
        out.put("(F9.5,F9.4,F9.5,3I9,I13)", sc.T_ini, sc.Anneal, sc.Accept, sc.NumTemps, sc.NumThCyc, sc.InitConf,
                seed);
      }
      out.line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
      out.put("(5I8)", sc.Nconfg, sc.Nsolu, sc.Num_Ref, sc.Nscalef, sc.NAlgor);
      out.line("! ISwap     Var-Real/Imag");
      out.put("(2I8)", sc.ISwap, sc.Var_Real_Imag);
      if (sc.Var_Real_Imag != 0 && at1(Phase_Flags, 1).Isy == -2) {
        out.line("! Coefficients for Real/Imag switch");
        // One line, as the reader takes them.
        out.put("(" + std::to_string(std::max<std::size_t>(sc.Switch_Coefficients.size(), 1)) + "I8)",
                sc.Switch_Coefficients);
      }
      break;
    }
    case 4: {
      const Single_Crystal_Control_Type& sx = Single_Crystal_Control;
      out.line("! Parameters for Single X-tal calculations");
      out.line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
      out.put("(F8.4,2I8,2F10.5,I5)", sx.Lambda, sx.itypd, sx.ipow, sx.Polarp, sx.Polarm, sx.UB_mat != 0 ? 1 : 0);
      if (sx.UB_mat != 0) {
        out.line("! UB_matrix");
        for (const auto& row : sx.UB) out.put("(3F12.6)", row);
      }
      break;
    }
    default: break;
  }
}

void linear_restraint_lines(Pcr_Text& out) {
  if (Linear_Restraints.empty()) return;
  out.put("(A,I2,A)", "!  Set of ", static_cast<int>(Linear_Restraints.size()), " linear restraints:");
  out.line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (const Linear_Restraint_Type& lr : Linear_Restraints) {
    out.put("(A,I3,2F16.6,A,F16.6)", lr.Identifier, lr.N_Terms, lr.Value, lr.Sigma,
            "          -> Current calculated value: ", lr.Current_Value);
    const int terms = std::clamp(lr.N_Terms, 0, Max_Linear_Terms);
    if (terms == 0) {
      out.line("");
      continue;
    }
    std::vector<fortran_io::detail::Out_Item> items;
    for (int t = 0; t < terms; ++t) {
      fortran_io::detail::push_item(items, lr.Coefficient[static_cast<std::size_t>(t)]);
      fortran_io::detail::push_item(items, lr.Parameter[static_cast<std::size_t>(t)]);
    }
    out.put_items("(" + std::to_string(terms) + "(F8.4,I3,1X))", items);
  }
}

// The plot line is written back when the file read gave it, when the run
// asks for the plot range or plots electrons, and whenever the plot has a
// range or a pattern that a file without the line would not give (pattern 1
// over its whole range).
void plot_range_lines(Pcr_Text& out) {
  const int plotted = Run_Flags.Plot_Pattern;
  if (plotted < 1 || plotted > Max_Patterns) return;
  const Pattern_Flags_Type& s = Pattern_Slot(plotted);
  const bool default_range = plotted == 1 && s.Plot_Range[0] == s.Thmin && s.Plot_Range[1] == s.Thmax;
  if (!Run_Flags.Plot_Line_Read && Run_Flags.Rpa != 2 && std::abs(s.Job) != 4 && default_range) return;
  out.line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  // The pattern as the record gave it: 0, which plots pattern 1, stays 0.
  const bool zero_read = Run_Flags.Plot_Line_Read && Run_Flags.Plot_Pattern_Read == 0 && plotted == 1;
  out.put("(2F12.3,I8)", s.Plot_Range[0], s.Plot_Range[1], zero_read ? 0 : plotted);
}

}  // namespace

void Write_Closing_Blocks(Pcr_Text& out) {
  limit_lines(out);
  search_lines(out);
  linear_restraint_lines(out);
  plot_range_lines(out);
}

}  // namespace tlvr::engine::detail

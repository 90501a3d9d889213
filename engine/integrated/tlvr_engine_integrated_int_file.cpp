// The .int file of a calculation run: the calculated values of a phase in
// a pattern, with the pseudo standard deviation 0.1 and the code 1, in the
// layout the integrated-intensity reader takes as observations.
#include <algorithm>  // max
#include <array>
#include <cmath>      // abs, floor, log10
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// The comment line before the wavelength line.
constexpr std::string_view lambda_heading = "!  Lambda  Itypdata  iPow ";
// The comment lines before the calculated values, one for each kind of
// file; they mark an .int file of the engine's (a file of measured data
// names its values otherwise).
constexpr std::string_view magnetic_heading = "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)";
constexpr std::string_view ratio_heading_ub = "!  h   k   l   Flip.ratio   pseudo-sig  Cod   (extinction terms, not used)";
constexpr std::string_view ratio_heading =
    "!  h   k   l   Flip.ratio   pseudo-sig  Cod q(=sin^2(gam)  (extinction terms, not used)";
constexpr std::string_view nuclear_heading = "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)";

}  // namespace

std::vector<std::string> detail::Int_File_Header(int phase, int n, std::string_view data_format) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, n);
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  std::vector<std::string> lines;
  lines.emplace_back(text::trimmed(Pcr_Title));
  lines.emplace_back(data_format);
  // Flipping ratios need the polarisations of the two beams they were
  // calculated with, with or without a UB matrix.
  const bool ub = block.Reflection_Matrix_Given;
  if (ub || pp.Itypdata == 2) {
    lines.push_back(std::string(lambda_heading) + " polarp  polarm  UB_mat ");
    lines.push_back(fio::fmt("(F8.4,2I8,2F10.5,I5)", Integrated_Wavelength(n, phase), pp.Itypdata, pp.iPow, pp.polarp,
                             pp.polarm, ub ? 1 : 0));
    if (ub)
      for (std::size_t i = 0; i < 3; ++i) lines.push_back(fio::fmt("(3F9.4)", block.Reflection_Matrix[i]));
  } else {
    lines.emplace_back(lambda_heading);
    lines.push_back(fio::fmt("(F8.4,2I8)", Integrated_Wavelength(n, phase), pp.Itypdata, pp.iPow));
  }
  return lines;
}

void Write_Int_File(int phase, int n) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, n);
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const int nvk = at1(Phase_Flags, phase).Nvk;
  const bool ub = block.Reflection_Matrix_Given;
  const bool ratios = pp.Itypdata == 2;
  const detail::Integrated_Block b = detail::Integrated_Block_Of(n, phase);

  // The format declared is the one the data lines are written in. A
  // flipping ratio differs from 1 in its third decimal: it keeps six
  // decimals, an intensity four. The field of the value and its pseudo
  // standard deviation is 13 wide, or as wide as the largest value needs.
  const int decimals = ratios && nvk == 0 ? 6 : 4;
  float largest = 0.1f;
  for (int j = b.last; j >= b.first; --j) largest = std::max(largest, std::abs(R.FOBS(j, n)));
  const int digits = static_cast<int>(std::floor(std::log10(std::max(largest, 1.0f)))) + 1;
  const int width = std::max(13, digits + decimals + 3);
  const std::string value = "2f" + std::to_string(width) + "." + std::to_string(decimals);
  const std::string value_item = "2F" + std::to_string(width) + "." + std::to_string(decimals);
  // A line of flipping ratios has the five reals after the code that their
  // reader takes: q when no UB matrix gives it, then the extinction terms,
  // which ratios do not use (zeros).
  const std::string format = nvk != 0 ? "(4i4," + value + ",i3,2f14.4,4x,3f9.4)"
                             : ratios ? "(3i4," + value + ",i3,5f8.4)"
                                      : "(3i4," + value + ",i3,4f8.4)";
  std::vector<std::string> lines = detail::Int_File_Header(phase, n, format);
  if (nvk != 0) {
    lines.push_back(fio::fmt("(I5)", nvk));
    for (int t = 1; t <= nvk && t <= static_cast<int>(block.K_Vector.size()); ++t)
      lines.push_back(fio::fmt("(I5,3F10.5)", t, block.K_Vector[static_cast<std::size_t>(t - 1)]));
    lines.emplace_back(magnetic_heading);
    for (int j = b.last; j >= b.first; --j) {
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, phase);
      lines.push_back(fio::fmt("(4I4," + value_item + ",I3,2F14.4,4X,3F9.4)", r.hkl, r.t, R.FOBS(j, n), 0.1f, 1,
                               R.CORR(j, n), R.GAM(j, n), r.q));
    }
  } else if (ratios) {
    // A flipping ratio with q = 0 carries no magnetic signal and is left
    // out; with a UB matrix the reader forms q from it.
    lines.emplace_back(ub ? ratio_heading_ub : ratio_heading);
    for (int j = b.last; j >= b.first; --j) {
      if (R.GAM(j, n) == 0.0f) continue;
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, phase);
      lines.push_back(fio::fmt("(3I4," + value_item + ",I3,5F8.4)", r.hkl, R.FOBS(j, n), 0.1f, 1,
                               ub ? 0.0f : R.GAM(j, n), 0.0f, 0.0f, 0.0f, 0.0f));
    }
  } else {
    lines.emplace_back(nuclear_heading);
    for (int j = b.last; j >= b.first; --j) {
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, phase);
      // Every field the format declares: the two reals after q are zeros.
      lines.push_back(fio::fmt("(3I4," + value_item + ",I3,4F8.4)", r.hkl, R.FOBS(j, n), 0.1f, 1, R.CORR(j, n),
                               R.GAM(j, n), 0.0f, 0.0f));
    }
  }

  // The data of a crystal the user keeps under the name (a file without
  // the heading of calculated values) is kept: the calculation goes beside
  // it.
  std::array<Engine_File_Mark, 4> marks;
  const std::array<std::string_view, 4> headings = {nuclear_heading, magnetic_heading, ratio_heading, ratio_heading_ub};
  for (std::size_t k = 0; k < marks.size(); ++k) marks[k] = Engine_File_Mark{{std::string(headings[k])}, true};
  const std::string name =
      Engine_Output_Name_Said(std::string(text::trimmed(Control_Code)) + ".int", marks, "file of calculated intensities");
  if (!name.empty()) Write_Output_Lines(name, lines);
}

}  // namespace tlvr::engine

// The .int file of a calculation run: the calculated values of a phase in
// a pattern, with the pseudo standard deviation 0.1 and the code 1, in the
// layout the integrated-intensity reader takes as observations.
#include <cmath>  // abs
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

std::vector<std::string> detail::Int_File_Header(int phase, int n, std::string_view data_format) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, n);
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  std::vector<std::string> lines;
  lines.emplace_back(text::trimmed(Pcr_Title));
  lines.emplace_back(data_format);
  if (block.Reflection_Matrix_Given) {
    lines.emplace_back("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    lines.push_back(fio::fmt("(F8.4,2I8,2F10.5,I5)", Integrated_Wavelength(n, phase), pp.Itypdata, pp.iPow, pp.polarp,
                             pp.polarm, 1));
    for (std::size_t i = 0; i < 3; ++i) lines.push_back(fio::fmt("(3F9.4)", block.Reflection_Matrix[i]));
  } else {
    lines.emplace_back("!  Lambda  Itypdata  iPow ");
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

  // The format declared is the one the data lines are written in.
  std::vector<std::string> lines =
      detail::Int_File_Header(phase, n, nvk != 0 ? "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)" : "(3i4,2f13.4,i3,4f8.4)");
  const detail::Integrated_Block b = detail::Integrated_Block_Of(n, phase);
  if (nvk != 0) {
    lines.push_back(fio::fmt("(I5)", nvk));
    for (int t = 1; t <= nvk && t <= static_cast<int>(block.K_Vector.size()); ++t)
      lines.push_back(fio::fmt("(I5,3F10.5)", t, block.K_Vector[static_cast<std::size_t>(t - 1)]));
    lines.emplace_back("!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    for (int j = b.last; j >= b.first; --j) {
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, phase);
      lines.push_back(fio::fmt("(4I4,2F13.4,I3,2F14.4,4X,3F9.4)", r.hkl, r.t, R.FOBS(j, n), 0.1f, 1, R.CORR(j, n),
                               R.GAM(j, n), r.q));
    }
  } else {
    // Flipping ratios without a UB matrix are read with q first; a flipping
    // ratio with q = 0 carries no magnetic signal and is left out.
    const bool q_first = ratios && !ub;
    lines.emplace_back(q_first ? "!  h   k   l      Gcalc   pseudo-sig  Cod q(=sin^2(gam) Extinction(y)"
                               : "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    for (int j = b.last; j >= b.first; --j) {
      if (ratios && R.GAM(j, n) == 0.0f) continue;
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, phase);
      const float first = q_first ? R.GAM(j, n) : R.CORR(j, n);
      const float second = q_first ? R.CORR(j, n) : R.GAM(j, n);
      lines.push_back(fio::fmt("(3I4,2F13.4,I3,2F8.4)", r.hkl, R.FOBS(j, n), 0.1f, 1, first, second));
    }
  }

  const std::string name = std::string(text::trimmed(Control_Code)) + ".int";
  std::ofstream out(name, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  if (!out) Write_Screen_Line(" => W A R N I N G: the file " + name + " could not be written");
}

}  // namespace tlvr::engine

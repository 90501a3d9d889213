// The reflections of a phase in a pattern: their source by Irf (generated,
// read from the phase's reflection file, integrated intensities or Laue
// data), and their listing when the pattern's Ls1 asks for it.
#include <algorithm>  // clamp
#include <cmath>      // abs
#include <optional>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

// Generates integrated reflections for the whole phase: no pattern number is passed on. The
// phase's calculation controls are taken before the generator runs. The matrix stays an empty
// optional unless the phase block gives one, so the generator can tell "no matrix" from a matrix
// of zeros.
void generate_integrated(int ph) {
  Take_Calculation_Controls(ph);
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  std::optional<crystal_metrics::Mat3<float>> matrix;
  if (block.Reflection_Matrix_Given) matrix = block.Reflection_Matrix;
  Generate_Integrated_Reflections(Dimension_Limits.MaxREFLX, ph, matrix);
}

// A pattern whose Pattern_Refined is not 1 is passed over before the messages, so it leaves
// neither reflections nor a line on the screen from here.
void read_reflections(int ph, int n) {
  if (Pattern_Slot(n).Pattern_Refined != 1) return;
  Write_Message_Value(" => Reading reflections for pattern: ", n, 0.0f, 1);
  Write_Message_Value("                       Phase number: ", ph, 0.0f, 1);
  Read_Phase_Reflections(n, Dimension_Limits.MaxREFLX, ph);
}

void generate_reflections(int ph, int n) {
  if (Pattern_Slot(n).Pattern_Refined != 1) return;
  Write_Message_Value(" => Generating reflections for pattern: ", n, 0.0f, 1);
  Write_Message_Value("                          Phase number: ", ph, 0.0f, 1);
  Generate_Reflections(n, Dimension_Limits.MaxREFLX, ph);
}

}  // namespace

// Cry 4 is tested before Irf and wins over it: such a run generates integrated reflections
// whatever Irf says, and without looking at Pattern_Refined.
void Select_Reflection_Source(int ph, int n) {
  if (Run_Flags.Cry == 4) {
    generate_integrated(ph);
    return;
  }
  // The sign of Irf makes no difference for 2, 3 and 4, but it does for 1: -1 generates like 0,
  // while 1 reads a file.
  switch (Phase_Pattern(ph, n).Irf) {
    case 0:
    case -1: generate_reflections(ph, n); return;
    case 1:
    case 2:
    case -2:
    case 3:
    case -3: read_reflections(ph, n); return;
    case 4:
    case -4:
      // Uni 10 selects the Laue reader. Neither reader is held back by Pattern_Refined at this
      // point, unlike the generating and reading cases above.
      if (Pattern_Slot(n).Uni == 10)
        Read_Laue_Raw_Data(n, ph);
      else
        Read_Integrated_Intensities(n, ph);
      return;
    default: {
      const std::string text = " Illegal IRF value ";
      Stop_Warning_Box(text, 1);
      Stop_Program(text);
    }
  }
}

// Writes nothing unless Ls1 is exactly 1 and the listing unit is already open; the unit is not
// opened here.
void List_Phase_Reflections(int ph, int n) {
  if (Pattern_Slot(n).Ls1 != 1 || !fio::is_unit_open(detail::listing_unit)) return;
  const Reflection_Block block = Phase_Reflection_Block(ph, n);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  // The block's end is cut to the rows IREFS really has: a block ending at 500 in an array of 400
  // rows stops at 400. With IREFS unallocated the end is at most 0, which leaves no row to list
  // for a block starting at 1 or above.
  const int last = std::min(block.last, R.IREFS.allocated() ? R.IREFS.upper(0) : 0);
  const bool constant_wavelength = Phase_Pattern(ph, n).Npr == 7;
  const bool ivk = at1(Phase_Flags, ph).Nvk != 0;
  std::string_view header;
  std::string_view row;
  // Header, row format and the argument list in the loop below form one set for each of the four
  // cases. The formats take their values by position, so a column added or moved in one has to
  // change in all three.
  if (constant_wavelength && ivk) {
    header = "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA ";
    row = "(1x,2i4,3x,3i4,i5,i6,2f12.3,f14.4,3f8.3)";
  } else if (constant_wavelength) {
    header = "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ";
    row = "(1x,2i4,3x,3i4,i6,2f12.3,f14.4,3f8.3)";
  } else if (ivk) {
    header =
        "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      "
        "TOF_Beta";
    row = "(1x,2i4,3x,3i4,i6,i5,2f12.3,4f14.4)";
  } else {
    header =
        "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta";
    row = "(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)";
  }
  for (int i = block.first; i <= last; ++i) {
    // The header comes before reflections 1, 61, 121 and so on, since (61 - 1) % 60 is 0. The
    // count follows the reflection's index in the arrays, not the rows written for this block.
    if ((i - 1) % 60 == 0) {
      to_listing(header);
      to_listing("");
    }
    // One IREFS value packs the wavelength code together with the three indices, so both have to
    // be unpacked before they can be printed.
    const Reflection_Code code = Unpack_Reflection_Code(R.IREFS(i, n));
    const auto refs = [&](int k) { return R.REFS(i, k, n); };
    std::string line;
    if (constant_wavelength && ivk)
      line = fio::fmt_apart(row, i, code.wavelength, code.hkl, R.IHKL(i, n), R.MLT(i, n), refs(1), refs(2), refs(3),
                            R.HALFL(i, n), R.HALFG(i, n), R.GAM(i, n));
    else if (constant_wavelength)
      line = fio::fmt_apart(row, i, code.wavelength, code.hkl, R.MLT(i, n), refs(1), refs(2), refs(3), R.HALFL(i, n),
                            R.HALFG(i, n), R.GAM(i, n));
    else if (ivk)
      line = fio::fmt_apart(row, i, code.wavelength, code.hkl, R.IHKL(i, n), R.MLT(i, n), refs(1), refs(2), refs(3),
                            refs(4), refs(5), refs(6));
    else
      line = fio::fmt_apart(row, i, code.wavelength, code.hkl, R.MLT(i, n), refs(1), refs(2), refs(3), refs(4), refs(5),
                            refs(6));
    to_listing(line);
  }
}

}  // namespace tlvr::engine

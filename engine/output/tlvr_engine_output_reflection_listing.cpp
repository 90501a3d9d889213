// The reflection listing of a phase in a pattern on the listing file: the
// phase heading and one row per listed reflection, in the layout of the
// phase's profile kind (time-of-flight kinds T, split peaks S, the others D),
// with or without propagation vectors and with the magnetic part of a
// nuclear-and-magnetic phase.
#include <cmath>
#include <cstdlib>
#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

// One enumerator for each pairing of row family and column set. The digit gives the set: 1 has the
// propagation vector number and real indices, 2 adds the Imag column, 3 has neither. A new value
// needs a place in the table of layout_of and a case in both switches, heading and row, because
// neither switch has a default.
enum class Layout { T1, T2, T3, S1, S2, S3, D1, D2, D3 };

// Reduces the profile number and the phase flags to two indices from 0 to 2 and looks the layout
// up. For example, Npr 9 with Nvk 0 and Jbt -10 gives kind 0 and variant 1, which is T2.
Layout layout_of(int phase, int pattern) {
  const int npr = Phase_Pattern(phase, pattern).Npr;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  // Npr 7, 9, 10 and 13 take the T rows, 11 the S rows, and any other number falls through to D,
  // so an unlisted profile still gets a listing.
  const int kind = npr == 7 || npr == 9 || npr == 10 || npr == 13 ? 0 : (npr == 11 ? 1 : 2);
  // Propagation vectors are tested first: a phase with Nvk not 0 and Jbt 10 gets variant 0, and
  // its rows then carry no Imag column. A negative Nvk counts as having vectors here.
  const int variant = f.Nvk != 0 ? 0 : (std::abs(f.Jbt) == 10 ? 1 : 2);
  // Rows follow kind and columns follow variant, so the order of the entries must change together
  // with the numbering above.
  static constexpr Layout table[3][3] = {
      {Layout::T1, Layout::T2, Layout::T3}, {Layout::S1, Layout::S2, Layout::S3}, {Layout::D1, Layout::D2, Layout::D3}};
  return table[kind][variant];
}

// Writes the column titles for one layout, with a blank line before and after from the slashes in
// the format. The titles must keep the order in which Write_Reflection_Listing_Row passes its
// values. The tof flag changes the text for T3 only; the other layouts share one title for both
// kinds of abscissa.
void heading(Layout layout, bool tof) {
  const int u = listing_file_unit;
  switch (layout) {
    case Layout::T1:
      // The titles are quoted literals inside the format itself, and the adjacent C++ strings join
      // into one format, so apostrophes and commas have to balance across the pieces.
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs"
                                  "      Sigma     HwG       HwL       ETA  ','     H1        H2        H3        d-hkl"
                                  "     CORR',/)");
      break;
    case Layout::T2:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  Mult     Hw     2theta/TOF','      Icalc       Imag"
                                  "       Iobs      Sigma     HwG       HwL     ',' ETA        d-hkl    CORR',/)");
      break;
    // The titles are passed as values to A fields here, so they need no quoting inside the format.
    case Layout::T3:
      if (tof)
        fortran_io::write_formatted(u, "(/,A,A,/)", "   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
                                    "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  "
                                    "TOF_beta     CORR");
      else
        fortran_io::write_formatted(u, "(/,A,A,/)", "   No.  Code     H   K   L  Mult     Hw         2theta",
                                    "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        "
                                    "CORR");
      break;
    case Layout::S1:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs"
                                  "      Sigma    HwL     HwR     ETAL','     ETAR     H1      H2      H3      d-hkl"
                                  "     CORR',/)");
      break;
    case Layout::S2:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Imag"
                                  "       Iobs      Sigma    HwL     HwR     ','ETAL     ETAR      d-hkl     CORR',/)");
      break;
    case Layout::S3:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Iobs"
                                  "      Sigma    HwL     HwR     ETAL','    ETAR       d-hkl     CORR',/)");
      break;
    case Layout::D1:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ','2theta/TOF     Icalc"
                                  "       Iobs      Sigma      H1     H2    H3      d-hkl     CORR',/)");
      break;
    case Layout::D2:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc"
                                  "       Imag       Iobs      Sigma      d-hkl     CORR',/)");
      break;
    case Layout::D3:
      fortran_io::write_formatted(u,
                                  "(/,'   No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc"
                                  "       Iobs      Sigma     StrFactor^2    d-hkl       CORR',/)");
      break;
  }
}

}  // namespace

// Puts the pattern and phase numbers between two lines of 110 dashes. It writes no column titles:
// those come with the first row, from Write_Reflection_Listing_Row.
void Write_Phase_Listing_Heading(int phase, int pattern) {
  const std::string dashes(110, '-');
  fortran_io::write_formatted(listing_file_unit, "(/,1X,A)", dashes);
  fortran_io::write_formatted(listing_file_unit, "(2(A,I3),A,A30)", " Pattern#", pattern, " Phase No: ", phase,
                              " Phase name: ", at1(Phase_Commands, phase).Phase_Name);
  fortran_io::write_formatted(listing_file_unit, "(1X,A)", dashes);
}

// Writes one reflection as a single record, with the column titles ahead of it when a new block of
// 60 starts. Two numbers are in play: Number indexes the reflection arrays, while Listed_Number is
// printed and drives the titles.
void Write_Reflection_Listing_Row(const Analysed_Reflection& r) {
  const int X = r.Number, k = r.Pattern;
  const Reflection_Arrays_Type& Rf = Reflection_Arrays;
  const Layout layout = layout_of(r.Phase, k);
  const bool tof = Pattern_Slot(k).Uni == 1;
  // Titles come before rows 1, 61, 121 and so on. This relies on Listed_Number starting at 1 and
  // rising by one per row: if number 61 were skipped, its block would have no titles.
  if ((r.Listed_Number - 1) % 60 == 0) heading(layout, tof);
  const int u = listing_file_unit;
  const int n = r.Listed_Number, h = r.hkl[0], kk = r.hkl[1], l = r.hkl[2];
  const float H1 = r.Real_Hkl[0], H2 = r.Real_Hkl[1], H3 = r.Real_Hkl[2];
  // These are read before the layout is chosen, so the arrays must hold entry X of pattern k
  // whatever the profile kind. The spacing printed is column 4 of REFS, not r.d.
  const float d = Rf.REFS(X, 4, k), corr = Rf.CORR(X, k);
  switch (layout) {
    case Layout::T1:
      // Both formats take the same 20 values in the same order and differ only in widths and
      // decimals: the width Hw has three decimals for time of flight and six otherwise. A value
      // added to the list needs a field in both.
      fortran_io::write_formatted(u,
                                  tof ? "(1X,I6,I4,3X,3I4,I5,I6,F8.3,F12.3,2F11.1,F11.3,3F8.3,3F8.4,F10.6,F14.6)"
                                      : "(1X,I6,I4,3X,3I4,I5,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,3F10.4,F10.6,F14.6)",
                                  n, r.Code, h, kk, l, r.Ivk, r.Mult, r.Hw, r.x0, r.Icalc, r.Iobs, r.Sigma, r.HwG, r.HwL,
                                  r.Eta, H1, H2, H3, d, corr);
      break;
    case Layout::T2:
      // 3F11.1 covers Icalc, Imag and Iobs. In the second format 4F10.6 covers HwG, HwL, Eta and
      // the spacing together, which the first splits into 3F8.3 and F10.6.
      fortran_io::write_formatted(u,
                                  tof ? "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,3F11.1,F11.3,3F8.3,F10.6,F14.6)"
                                      : "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,3F11.1,F11.3,4F10.6,F14.6)",
                                  n, r.Code, h, kk, l, r.Mult, r.Hw, r.x0, r.Icalc, r.Imag, r.Iobs, r.Sigma, r.HwG, r.HwL,
                                  r.Eta, d, corr);
      break;
    case Layout::T3:
      // The two branches end differently: time of flight closes with the spacing and columns 5 and
      // 6 of REFS, the other with the spacing and the correction multiplied by r.M. The remaining
      // layouts print the correction as stored.
      if (tof)
        fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,2F11.1,F11.3,3F8.3,3F10.6)", n, r.Code, h, kk, l,
                                    r.Mult, r.Hw, r.x0, r.Icalc, r.Iobs, r.Sigma, r.HwG, r.HwL, r.Eta, d,
                                    Rf.REFS(X, 5, k), Rf.REFS(X, 6, k));
      else
        fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6)", n, r.Code, h,
                                    kk, l, r.Mult, r.Hw, r.x0, r.Icalc, r.Iobs, r.Sigma, r.HwG, r.HwL, r.Eta, d,
                                    corr * r.M);
      break;
    case Layout::S1:
      // r.Hw is passed twice, once for the Hw column and again as the left width under HwL,
      // followed by Hw_Right. Likewise Eta stands under ETAL and Eta_Right under ETAR. The field
      // r.HwL is not used by the split layouts.
      fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I5,I6,F8.4,F12.3,2F11.1,F11.3,4F8.4,3F8.4,F10.6,F14.6)", n,
                                  r.Code, h, kk, l, r.Ivk, r.Mult, r.Hw, r.x0, r.Icalc, r.Iobs, r.Sigma, r.Hw,
                                  r.Hw_Right, r.Eta, r.Eta_Right, H1, H2, H3, d, corr);
      break;
    case Layout::S2:
      fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,3F11.1,F11.3,4F8.3,F10.6,F14.6)", n, r.Code, h, kk,
                                  l, r.Mult, r.Hw, r.x0, r.Icalc, r.Imag, r.Iobs, r.Sigma, r.Hw, r.Hw_Right, r.Eta,
                                  r.Eta_Right, d, corr);
      break;
    case Layout::S3:
      // Same values as S2 without Imag, hence 2F11.1 in place of 3F11.1.
      fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,2F11.1,F11.3,4F8.3,F10.6,F14.6)", n, r.Code, h, kk,
                                  l, r.Mult, r.Hw, r.x0, r.Icalc, r.Iobs, r.Sigma, r.Hw, r.Hw_Right, r.Eta, r.Eta_Right,
                                  d, corr);
      break;
    case Layout::D1:
      // In the D layouts Eta follows Hw directly, ahead of the position, so 2F10.6 covers that
      // pair and the separate HwG and HwL columns are absent.
      fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I5,I6,2F10.6,F12.3,2F11.1,F11.3,3F8.4,F10.6,F14.6)", n, r.Code, h,
                                  kk, l, r.Ivk, r.Mult, r.Hw, r.Eta, r.x0, r.Icalc, r.Iobs, r.Sigma, H1, H2, H3, d,
                                  corr);
      break;
    case Layout::D2:
      fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,3F11.1,F11.3,F10.6,F14.6)", n, r.Code, h, kk, l,
                                  r.Mult, r.Hw, r.Eta, r.x0, r.Icalc, r.Imag, r.Iobs, r.Sigma, d, corr);
      break;
    case Layout::D3:
      // Only this layout reads FF. It is printed as stored under StrFactor^2, so it is a squared
      // structure factor and no root is taken.
      fortran_io::write_formatted(u, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)", n, r.Code, h,
                                  kk, l, r.Mult, r.Hw, r.Eta, r.x0, r.Icalc, r.Iobs, r.Sigma, Rf.FF(X, k), d, corr);
      break;
  }
}

}  // namespace tlvr::engine

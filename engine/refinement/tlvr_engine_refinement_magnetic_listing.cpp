// The magnetic lines of a cycle: domain populations, the headers of the
// phase's moment description, the lines of each magnetic atom on the
// listing (value, shift, deviation) and the summary (value and deviation),
// its keyed records, and the sums of the moment restraints.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_magnetic_internal.h"
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::magnetic_detail {

namespace fio = fortran_io;
using shifts_detail::listing_unit;
using shifts_detail::summary_unit;

namespace {

// Returns a copy, so the listing code can read a parameter slot but cannot change it.
float value(int atom, int k) { return Atom_Parameters.Atom_Value(atom, k); }
// Pads the label to six characters so the numbers behind it keep their columns. In the basis
// listing, three blanks plus six characters give the nine columns that the 9X of the continuation
// rows skips.
std::string label_of(int atom) { return text::pad_to(at1(Atom_Parameters.Atom_Label, atom), 6); }

// A deviation in units of the value's last decimal, rounded half away from
// zero as the value is (a deviation beyond the integers, or none, as the
// largest integer).
int rounded(float sigma, double scale) {
  // With scale 10000 a deviation of 0.0123 becomes 123, and with scale 1000 it becomes 12. The
  // scale has to be ten to the power of the decimals printed for the value.
  const double units = std::round(static_cast<double>(sigma) * scale);
  // The test is negated so that NaN, for which every comparison is false, also takes this branch.
  // It has to come before the cast, because converting a double outside the int range is
  // undefined; 2.0e9 lies just below that limit.
  if (!(std::fabs(units) < 2.0e9)) return std::numeric_limits<int>::max();
  return static_cast<int>(units);
}

// Carries the output switches, so the line routines can write without testing them. It only refers
// to the call and must not outlive it; each writer below builds its own on the stack. Arguments
// are still evaluated when a switch is off.
struct Lines {
  const Magnetic_Call& call;
  void listing(std::string_view format, const auto&... items) const {
    if (call.list_output) fio::write_formatted(listing_unit, format, items...);
  }
  void summary(std::string_view format, const auto&... items) const {
    if (call.list_summary) fio::write_formatted(summary_unit, format, items...);
  }
  // Keyed records need the summary switch as well as a positive Rpa; the listing switch has no
  // influence on them.
  void record(std::string_view format, const auto&... items) const {
    if (call.list_summary && Run_Flags.Rpa > 0) fio::write_formatted(rpa_unit, format, items...);
  }
};

// Value, shift and deviation of each slot.
std::vector<float> triples(const Atom_Work& w, std::initializer_list<int> slots) {
  // The result is one flat run in the order of the slots given: {6, 7} yields value 6, shift 6,
  // deviation 6, value 7, shift 7, deviation 7. The repeat counts of the formats rely on this
  // grouping by threes.
  std::vector<float> items;
  // The slot number is used directly as the index into shift and sigma, so a slot above 15 would
  // read past their 16 elements.
  for (int k : slots)
    items.insert(items.end(), {value(w.atom, k), w.shift[static_cast<std::size_t>(k)],
                               w.sigma[static_cast<std::size_t>(k)]});
  return items;
}

// Ten slots give 30 numbers on the listing, which the format breaks into rows of 9, 9, 9 and 3, as
// in the column header.
void user_lines(const Lines& out, const Atom_Work& w) {
  const int a = w.atom;
  out.listing("(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", label_of(a),
              triples(w, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  std::vector<float> items;
  // The summary groups values and deviations instead of interleaving them: six values, their six
  // deviations, four values, their four deviations. The four loops must keep this order, because
  // the format breaks its rows at 6, 6, 4 and 4.
  for (int k = 6; k <= 11; ++k) items.push_back(value(a, k));
  for (int k = 6; k <= 11; ++k) items.push_back(w.sigma[static_cast<std::size_t>(k)]);
  for (int k = 12; k <= 15; ++k) items.push_back(value(a, k));
  for (int k = 12; k <= 15; ++k) items.push_back(w.sigma[static_cast<std::size_t>(k)]);
  out.summary("(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4),/,9X,4(1X,F9.4),/,9X,4(1X,F9.4))", label_of(a), items);
}

// Slot 11 has no column in the helix description, so the list jumps from 10 to 12, the phase. Six
// slots give 18 numbers, two full rows of nine.
void helix_lines(const Lines& out, const Atom_Work& w) {
  const int a = w.atom;
  out.listing("(1X,A,9F10.6,/,9X,9F10.6)", label_of(a), triples(w, {6, 7, 8, 9, 10, 12}));
  std::vector<float> items;
  for (int k : {6, 7, 8, 9, 10, 12}) items.push_back(value(a, k));
  for (int k : {6, 7, 8, 9, 10, 12}) items.push_back(w.sigma[static_cast<std::size_t>(k)]);
  out.summary("(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", label_of(a), items);
}

// Slot 12 holds the phase and stands between the coefficients, so it is moved to the end, where
// its three numbers fill the short last row under MPhas.
void basis_lines(const Lines& out, const Atom_Work& w) {
  const int a = w.atom;
  out.listing("(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,3F10.6)", label_of(a),
              triples(w, {6, 7, 8, 9, 10, 11, 13, 14, 15, 12}));
  // The text below is built by hand before it reaches the summary, so the work is skipped when the
  // summary would drop it.
  if (!out.call.list_summary) return;
  std::string text = "   " + label_of(a);
  // Maps coefficient number to slot: C1 to C6 are slots 6 to 11, but C7 to C9 are 13 to 15,
  // because slot 12 is the phase.
  const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
  for (int n = 1; n <= 9; ++n) {
    const int k = slots[n - 1];
    // New rows start at C4 and C7. The nine blanks match the three blanks and six label characters
    // that open the first row.
    if (n == 4 || n == 7) text += "\n" + std::string(9, ' ');
    // A first coefficient of 1.25 with deviation 0.0031 reads "C1=   1.2500(  31)": the bracket
    // counts units of the fourth decimal.
    text += fio::fmt("(1X,A,I1,A,F9.4,A,I4,A)", "C", n, "=", value(a, k), "(",
                     rounded(w.sigma[static_cast<std::size_t>(k)], 10000.0), ")");
  }
  text += "\n" + std::string(10, ' ') +
          fio::fmt("(A,F9.4,A,I4,A)", "Phase/2pi=", value(a, 12), "(", rounded(w.sigma[12], 10000.0), ")");
  out.summary("(A)", text);
}

// Deviations of slots 6 to 8 are printed as plain numbers with three decimals, while that of the
// phase is in units of its last decimal: 0.0025 shows as 25.
void spherical_lines(const Lines& out, const Atom_Work& w) {
  const int a = w.atom;
  const auto s = [&](int k) { return w.sigma[static_cast<std::size_t>(k)]; };
  out.listing("(1X,A,2X,3(3F8.3,1X),3F7.4)", label_of(a), triples(w, {6, 7, 8, 12}));
  out.summary("(1X,A,1X,3(F8.3,'(',F6.3,')',1X),2X,F7.4,'(',I4,')')", label_of(a), value(a, 6), s(6), value(a, 7),
              s(7), value(a, 8), s(8), value(a, 12), rounded(s(12), 10000.0));
  out.record("(A,A,4F10.5)", "SPHR ", label_of(a), value(a, 6), value(a, 7), value(a, 8), value(a, 12));
  out.record("(A,4F10.5)", "SIGM     ", s(6), s(7), s(8), s(12));
  // The axis components are computed only when the summary is asked for, and otherwise stay at
  // their defaults. They may therefore go only to outputs that depend on the same switch, as the
  // summary does.
  const Moment_Components& m = w.real_axes;
  out.summary("(1X,A,1X,3(F8.3,'(',F6.3,')',1X))", "    ", m.value[0], m.sigma[0], m.value[1], m.sigma[1],
              m.value[2], m.sigma[2]);
  // Everything from here on belongs to the imaginary part, whose axis components are also left
  // unset when it is hidden.
  if (!w.imaginary_listed) return;
  out.listing("(9X,3(3F8.3,1X),A)", triples(w, {9, 10, 11}), "-> Imaginary components");
  out.summary("(8X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components')", value(a, 9), s(9), value(a, 10), s(10),
              value(a, 11), s(11));
  out.record("(A,A,3F10.5)", "SPHI ", label_of(a), value(a, 9), value(a, 10), value(a, 11));
  out.record("(A,3F10.5)", "SIGM     ", s(9), s(10), s(11));
  const Moment_Components& i = w.imaginary_axes;
  out.summary("(6X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components',/)", i.value[0], i.sigma[0], i.value[1],
              i.sigma[1], i.value[2], i.sigma[2]);
}

void cartesian_lines(const Lines& out, const Atom_Work& w) {
  const int a = w.atom;
  const auto s = [&](int k) { return w.sigma[static_cast<std::size_t>(k)]; };
  const Moment_Modulus& M = w.real;
  // The scales follow the decimals of the format: 1000 for the F7.3 components, 10000 for the F7.4
  // modulus and phase. A component 3.456 with deviation 0.012 prints as 3.456( 12). Changing the
  // decimals means changing the scale too.
  out.summary("(1X,A,1X,3(F7.3,'(',I3,')',1X),2X,2(F7.4,'(',I4,')',3X))", label_of(a), value(a, 6),
              rounded(s(6), 1000.0), value(a, 7), rounded(s(7), 1000.0), value(a, 8), rounded(s(8), 1000.0),
              M.modulus, rounded(M.sigma, 10000.0), value(a, 12), rounded(s(12), 10000.0));
  out.record("(A,A,5F10.5)", "MOMR ", label_of(a), value(a, 6), value(a, 7), value(a, 8), M.modulus, value(a, 12));
  out.record("(A,5F10.5)", "SIGM     ", s(6), s(7), s(8), M.sigma, s(12));
  std::vector<float> items = triples(w, {6, 7, 8});
  // The modulus is derived from the components and has no shift of its own, so it adds two
  // numbers, not three. With nine before it and three for the phase, the row has 14 numbers.
  items.insert(items.end(), {M.modulus, M.sigma});
  const std::vector<float> phase = triples(w, {12});
  items.insert(items.end(), phase.begin(), phase.end());
  out.listing("(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", label_of(a), items);
  if (!w.imaginary_listed) return;
  const Moment_Modulus& I = w.imaginary;
  out.summary("(6X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',A)", value(a, 9), rounded(s(9), 1000.0), value(a, 10),
              rounded(s(10), 1000.0), value(a, 11), rounded(s(11), 1000.0), I.modulus,
              rounded(I.sigma, 10000.0), "-> Imag. components");
  out.record("(A,A,4F10.5)", "MOMI ", label_of(a), value(a, 9), value(a, 10), value(a, 11), I.modulus);
  out.record("(A,4F10.5)", "SIGM     ", s(9), s(10), s(11), I.sigma);
  // Built like the real row, again 14 numbers, with the phase of slot 12 repeated. The summary
  // line and the MOMI record leave the phase out.
  std::vector<float> imag = triples(w, {9, 10, 11});
  imag.insert(imag.end(), {I.modulus, I.sigma});
  imag.insert(imag.end(), phase.begin(), phase.end());
  out.listing("(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", imag, "-> Imaginary components");
}

}  // namespace

// Runs after the last population has been reset to 1 minus the others, so the value shown for it
// need not agree with its listed shift. With two domains, no chirality and a first population of
// 0.3, the second is listed as 0.7.
void Write_Domain_Lines(const Magnetic_Call& call, const Magnetic_Domain_Set_Type& set, const Domain_Work& work) {
  const Lines out{call};
  // The same limits as in the update that filled the work arrays, so no index passes Max_Domains.
  // With no domains only the titles and blank lines are written.
  const int nd = std::min(std::max(set.Domain_Count, 0), Max_Domains);
  out.listing("(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
  for (int i = 1; i <= nd; ++i) {
    const auto d = static_cast<std::size_t>(i - 1);
    // The index order differs: populations are stored by domain, then kind, but shifts and
    // deviations by kind, then domain.
    out.listing("(A,I2,A,3F12.5)", "      Domain #", i, " Pop:", set.Population[d][0], work.shift[0][d],
                work.sigma[0][d]);
    if (set.Chirality)
      out.listing("(A,I2,A,3F12.5)", " Chir-Domain #", i, " Pop:", set.Population[d][1], work.shift[1][d],
                  work.sigma[1][d]);
  }
  out.listing("(A)", " ");
  out.summary("(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
  for (int i = 1; i <= nd; ++i) {
    const auto d = static_cast<std::size_t>(i - 1);
    out.summary("(A,I2,A,2F12.5)", "      Domain #", i, " Pop:", set.Population[d][0], work.sigma[0][d]);
    if (set.Chirality)
      out.summary("(A,I2,A,2F12.5)", " Chir-Domain #", i, " Pop:", set.Population[d][1], work.sigma[1][d]);
  }
  out.summary("(A)", " ");
}

// The column titles follow the slot order and field widths of the matching line routine, so a
// change to one needs the same change in the other.
void Write_Magnetic_Headers(const Magnetic_Call& call) {
  const Lines out{call};
  switch (call.kind) {
    case Moment_Kind::user:
      out.listing("(/,5(A,/))", " =>   User-defined Magnetic Parameters :",
                  " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
                  "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
                  "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
                  "              P15      dP15      sP15");
      out.summary("(/,A,/,/,4(A,/))", " ==>  User-defined Magnetic Parameters",
                  " Name       P6       P7        P8        P9       P10       P11",
                  "           sP6      sP7       sP8       sP9      sP10      sP11",
                  "           P12      P13       P14       P15                    ",
                  "          sP12     sP13      sP14      sP15     ");
      return;
    case Moment_Kind::basis: {
      out.listing("(/,5(A,/))", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
                  " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
                  "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
                  "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
                  "          MPhas     dMPhas   sMPhas");
      out.summary("(/,/,A,/)", " ==>  COEFFICIENTS OF BASIS VECTORS: ");
      out.summary("(A)", "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
      // Nine indicators a line, the first line indented; a function number
      // of two digits takes two columns.
      const Phase_Symmetry_Type& s = at1(Phase_Symmetry, call.phase);
      std::string text = std::string(6, ' ');
      // The clamp keeps a negative or too large function count from running outside the indicator
      // table.
      for (int n = 1; n <= std::clamp(s.N_Bas, 0, Max_Basis_Functions); ++n) {
        // Breaks fall before functions 10, 19 and so on. The test n > 1 is needed because (n - 1)
        // % 9 is also 0 for the first one.
        if (n > 1 && (n - 1) % 9 == 0) text += "\n";
        text += "  C" + std::to_string(n) + ":" + std::to_string(at1(s.Basis_Kind, n)) + "  ";
      }
      out.summary("(A)", text);
      out.summary("(A)", " ");
      return;
    }
    case Moment_Kind::cartesian:
      out.listing("(2(/,/,A))", " => Magnetic moment parameters, shifts, and standard deviations",
                  " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas"
                  " dMPhas sMPhas");
      out.summary("(/,A,/,/,A,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                  "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
      return;
    case Moment_Kind::helix:
      out.listing("(/,/,A,/,A,/,A)", " => Magnetic moment parameters, shifts, and standard deviations",
                  "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
                  "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas");
      if (call.list_output)
        out.summary("(/,/,A,/,A,/,A)", " => Magnetic moment parameters and standard deviations",
                    "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                    "             sMr       sMi      sChi      sPhi    sTheta     sPhas");
      return;
    case Moment_Kind::spherical:
      out.listing("(/,/,A,/,/,A)", " => Magnetic moment parameters, shifts, and standard deviations",
                  " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas"
                  " sMPhas ");
      if (call.list_output)
        out.summary("(/,A,/,/,A,/,A,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                    "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                    "          Mx      sMx      My      sMy      Mz      sMz");
      return;
  }
}

// Uses the kind fixed once for the whole phase, so every atom follows the same description as the
// headers. The moduli or axis components must already be in the work record.
void Write_Magnetic_Atom_Lines(const Magnetic_Call& call, const Atom_Work& work) {
  const Lines out{call};
  if (!call.list_output && !call.list_summary) return;
  switch (call.kind) {
    case Moment_Kind::user: user_lines(out, work); return;
    case Moment_Kind::helix: helix_lines(out, work); return;
    case Moment_Kind::basis: basis_lines(out, work); return;
    case Moment_Kind::spherical: spherical_lines(out, work); return;
    case Moment_Kind::cartesian: cartesian_lines(out, work); return;
  }
}

void Write_Moment_Restraint_Sums(const Magnetic_Call& call) {
  const Restraint_Statistics_Type& s = at1(Soft_Restraints, call.phase).Moment_Statistics;
  const float chi2 = Refinement_Control.Chi2, s2 = Refinement_Control.S2;
  // Multiplying the mean by the count restores the weighted sum before Chi2 scales it. A count of
  // 4, a mean of 0.5 and Chi2 of 2 give SM = 4; with S2 = 200 the ratio is 0.02.
  const float sm = static_cast<float>(s.Count) * chi2 * s.Mean;
  // A zero S2 gives a ratio of 0 instead of a division by zero.
  const float ratio = s2 != 0.0f ? sm / s2 : 0.0f;
  // Both outputs get the same text here, so the unit is a parameter and each switch is tested at
  // the call.
  const auto block = [&](int unit) {
    fio::write_formatted(unit, "(/,A,/,A,I2,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)", " => Restraints(mag):",
                         "         Sum{W(Mobs-Mcal)**2}/", s.Count, " =", s.Mean, " SM/S2 =", ratio,
                         "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm, "    S2=     Sum{w(yobs-ycal)**2} =", s2);
    fio::write_formatted(unit, "(A,I2,A,F10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", s.Count, "}=", s.Rms);
  };
  if (call.list_output) block(listing_unit);
  if (call.list_summary) block(summary_unit);
}

}  // namespace tlvr::engine::magnetic_detail

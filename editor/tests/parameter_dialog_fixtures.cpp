// The control files of the parameter-dialog tests.
#include "parameter_dialog_fixtures.h"

#include <cstdio>

namespace editor_test {

namespace {

// Builds the text of a one-pattern control file from phase and atom specs by appending fixed lines
// and formatted numbers to one string. pcr_text writes the pattern part once and then a block per
// phase, with atom_lines supplying two or four lines per atom. All numbers taken from the specs
// pass through f, integers included, so a format must hold one floating-point conversion: 2 with
// %4.0f gives three blanks and a 2. The constraint tests search this text for exact strings and
// replace them, so the spacing of the literals matters as well as their values.
std::string f(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string atom_lines(const Atom_Spec& a) {
  // Label and type are padded to 7 and 5 characters: Fe1 gets four blanks, FE three. A longer one
  // still gets one blank, and the size comparison keeps the unsigned subtraction from wrapping
  // round.
  std::string t = a.label + std::string(a.label.size() < 7 ? 7 - a.label.size() : 1, ' ') + a.type +
                  std::string(a.type.size() < 5 ? 5 - a.type.size() : 1, ' ');
  for (float v : {a.x, a.y, a.z, a.b, a.occ}) t += f("%9.5f", v);
  t += "   0   0" + f("%4.0f", a.nt) + "    0\n";
  t += "          ";
  // The codewords stand in the order of the values above them, with two decimals: 40.5 becomes
  // 40.50, and anything finer than a hundredth would be lost.
  for (float c : {a.cx, a.cy, a.cz, a.cb, a.cocc}) t += f("%9.2f", c);
  t += "\n";
  // Further parameters take two more lines, the values and then a zero code for each; without them
  // neither line is written.
  if (!a.further.empty()) {
    for (std::size_t k = 0; k < a.further.size(); ++k) t += f("%9.5f", a.further[k]);
    t += "\n";
    for (std::size_t k = 0; k < a.further.size(); ++k) t += f("%9.2f", 0.0);
    t += "\n";
  }
  return t;
}

}  // namespace

std::string pcr_text(const std::vector<Phase_Spec>& phases) {
  std::string t = "COMM Phases for the parameter dialogs\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += "   0   5" + f("%4.0f", static_cast<double>(phases.size())) +
       "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n";
  // The count of 3 refined parameters is fixed text and does not grow with atom codewords. The
  // constraint tests look up 21.0 and 11.00 with their leading blanks, so narrower columns here
  // would break those searches.
  t += R"(!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.540560  0.00000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.10  1.00  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000
!
      3    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000   21.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1
   100.000      0.000      0.000      0.000      0.000      0.000
     11.00       0.00       0.00       0.00       0.00       0.00
)";
  for (std::size_t n = 0; n < phases.size(); ++n) {
    const Phase_Spec& p = phases[n];
    t += "!-------------------------------------------------------------------------------\n";
    t += "!  Data for PHASE number:" + f("%4.0f", static_cast<double>(n + 1)) +
         "  ==> Current R_Bragg for Pattern#  1:     0.00\n";
    t += "!-------------------------------------------------------------------------------\n";
    t += p.name + "\n!\n";
    t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
    t += f("%4.0f", static_cast<double>(p.atoms.size())) + "   0   0 0.0 0.0 1.0" + f("%4.0f", p.jbt) +
         f("%4.0f", p.irf) + f("%4.0f", p.isy) + "   0   0" + f("%14.4f", p.atz) + "   0   5   0\n";
    t += "!\n" + p.symbol + std::string(p.symbol.size() < 25 ? 25 - p.symbol.size() : 1, ' ') +
         "<--Space group symbol\n";
    // The symmetry lines must come directly after the symbol and before the atom table.
    for (const std::string& line : p.symmetry_lines) t += line + "\n";
    if (!p.atoms.empty()) {
      t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
      for (const Atom_Spec& a : p.atoms) t += atom_lines(a);
    }
    t += "!-------> Profile Parameters for Pattern #  1\n";
    t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
    t += "  0.0040       0.40000   0.00000   0.00000   0.00000   0.00000       0\n";
    // Both strings are 12 characters wide, the length the constraint tests replace when they
    // change the scale code 31. Later phases have a fixed scale, so 31 occurs once as a scale
    // code.
    t += std::string(n == 0 ? "    31.00000" : "     0.00000") + "     0.000     0.000     0.000     0.000     0.000\n";
    t += R"(!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.012000  -0.009000   0.007000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
)";
    // One edge serves for a, b and c, and the angles are fixed at 90, so a phase given here has a
    // cubic cell.
    t += f("%11.6f", p.cell) + f("%11.6f", p.cell) + f("%11.6f", p.cell) +
         "  90.000000  90.000000  90.000000\n";
    t += R"(    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";
  }
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   20.000     120.000       1\n";
  return t;
}

Atom_Spec atom(const std::string& label, const std::string& type, float x, float y, float z) {
  Atom_Spec a;
  a.label = label;
  a.type = type;
  a.x = x;
  a.y = y;
  a.z = z;
  return a;
}

std::vector<Phase_Spec> two_phases() {
  Phase_Spec iron;
  iron.name = "Iron oxide";
  iron.atoms = {atom("Fe1", "FE", 0.1f, 0.2f, 0.3f), atom("O1", "O", 0.4f, 0.5f, 0.6f)};
  Phase_Spec copper;
  copper.name = "Copper";
  // Phase 1 keeps the default P 1 and edge 5; the constraint tests put P 1 here too when Cu has to
  // be free to move.
  copper.symbol = "F m -3 m";
  copper.cell = 3.6f;
  copper.atoms = {atom("Cu", "CU", 0.0f, 0.0f, 0.0f)};
  return {iron, copper};
}

}  // namespace editor_test

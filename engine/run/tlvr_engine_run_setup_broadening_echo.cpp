// The size and strain models of a phase in the profile section of each
// pattern (their descriptions, platelet or needle axis, selective
// conditions, harmonic coefficients, microstrain axis) and the model of
// hkl-dependent shifts of its reflections, with the count of the shift
// conditions that involve no index.
#include <algorithm>  // min, clamp
#include <cmath>      // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

using Lines = std::vector<std::string_view>;

// Each element becomes one listing record, in order. The views are not copied, so their text must
// outlive the call; the callers here pass literals and file-level constants.
void write(const Lines& lines) {
  for (std::string_view line : lines) to_listing(line);
}

// The arguments come in the order phase, slot, pattern, the same order Profile_Codeword takes, so
// a value and its codeword can be fetched with identical arguments.
float value(int ph, int slot, int n) { return Profile_Parameters.Profile_Value(ph, slot, n); }

// The reference line of the harmonic size models: 52 characters.
constexpr std::string_view harmonics_reference = "    Ref.: symmetrized harmonics, J Appl Cryst (1993)";
// The reference line of strain model 9.
constexpr std::string_view strain_9_reference = "    Ref.: J. Less-Common Met. (1987), LaNi5-type broadening";

// Strain models 1 to 7 print this definition as their last line, through `indented`. Models 8, 10
// and 11 spell P out inside their own FW^2 line instead, and model 9 uses no P, so a change here
// does not reach those texts.
constexpr std::string_view p_definition = "P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";

// `blanks` must not be negative: the cast to an unsigned size would turn -1 into an enormous
// length. The result is a temporary string, which lasts through the listing call it is passed to;
// a view of it must not be kept longer.
std::string indented(int blanks, std::string_view text) { return std::string(static_cast<std::size_t>(blanks), ' ') + std::string(text); }

// The coefficient block of harmonic size model `model` (15..22).
struct Harmonic_Block {
  // The text members are views of string literals, so a block can be returned by value and held
  // without owning anything.
  std::string_view lattice;
  std::string_view titles;
  // The number of coefficients named in `titles`. It is both the number of consecutive profile
  // slots read and the repeat count of the print format, so it has to change together with the
  // titles.
  int count;
  std::string_view second_titles;
  // Zero means the block has a single row. Otherwise the second row takes the slots directly after
  // the first: model 15 has 6 + 3 coefficients in slots 51 to 59, model 21 has 6 + 2 in slots 51
  // to 58.
  int second_count;
};
// Expects the model number without its sign. The order of the names in each title row is the order
// of the profile slots, so moving a title would label another coefficient's value.
Harmonic_Block harmonic_block(int model) {
  switch (model) {
    case 15:
      return {"    broadening for a monoclinic lattice (b-unique)",
              "    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6, "    Y42+       Y42-        Y40", 3};
    case 16:
      return {"    broadening for a trigonal lattice (hexagonal setting)",
              "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", 7, {}, 0};
    case 17: return {"    broadening for a cubic lattice", "    K00        K41         K61        K62         K81 ", 5, {}, 0};
    case 18:
      return {"    broadening for an orthorhombic lattice ",
              "    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6, {}, 0};
    case 19:
      return {"    broadening for a hexagonal lattice ",
              "    Y00        Y20         Y40        Y60         Y66+      Y66-", 6, {}, 0};
    case 20:
      return {"    broadening for a trigonal lattice (hexagonal setting)",
              "    Y00        Y20         Y40        Y43+        Y43- ", 5, {}, 0};
    case 21:
      return {"    broadening for a tetragonal lattice ",
              "    Y00        Y20         Y40        Y44+        Y44-      Y60", 6, "    Y64+       Y64-", 2};
    // Model 22 is handled here. Any other number would also get the triclinic block, so the caller
    // limits the range to 15..22 first.
    default:
      return {"    broadening for a triclinic lattice ",
              "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6, {}, 0};
  }
}

// Gathers values and codewords from the same run of slots and prints them as two rows, each code
// under its value. With first = 57 and count = 3 it reads slots 57, 58 and 59 and builds the
// formats (3f11.6) and (3f11.4). Both use fields of 11 characters, so the columns line up even
// though the decimals differ.
void coefficient_lines(int ph, int n, int first, int count) {
  std::vector<float> v, c;
  for (int s = first; s < first + count; ++s) {
    v.push_back(value(ph, s, n));
    c.push_back(Profile_Codeword(ph, s, n));
  }
  to_listing(fio::fmt_apart("(" + std::to_string(count) + "f11.6)", v));
  to_listing(fio::fmt_apart("(" + std::to_string(count) + "f11.4)", c));
}

// Prints the heading, the lattice and the title row before the numbers, because the rows from
// `coefficient_lines` carry no names of their own. `model` is also the number `harmonic_block`
// selects by.
void harmonic_coefficients(int ph, int n, int model) {
  const Harmonic_Block b = harmonic_block(model);
  to_listing(model == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                         : " => Coefficients of Spherical Harmonics for anisotropic size ");
  to_listing(b.lattice);
  to_listing(b.titles);
  coefficient_lines(ph, n, 51, b.count);
  // The guard keeps one-row models from printing an empty title and from building a format with a
  // repeat count of zero.
  if (b.second_count > 0) {
    to_listing(b.second_titles);
    coefficient_lines(ph, n, 51 + b.count, b.second_count);
  }
}

// Condition i owns profile slot 50 + i, so model -3 lists three conditions with slots 51, 52 and
// 53. The harmonic coefficients start at the same slot 51; the size model decides which meaning
// those slots have, and the two uses never meet in one phase.
void size_conditions(int ph, int n, int count) {
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  to_listing(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
  // The model number can ask for as many as nine conditions; the bound keeps the index inside the
  // room of the condition table.
  for (int i = 1; i <= std::min(count, Max_Size_Conditions); ++i) {
    const Size_Condition_Type& c = at1(block.Size_Condition, i);
    // The five numbers of `c.v` read as n1 H + n2 K + n3 L = n4 n +/- n5. They are printed as
    // reals, unlike the integer coefficients of the shift conditions. `c.n` fills the closing 3i3
    // with the additional condition.
    to_listing(fio::fmt_apart("(3x,f6.2,a,f6.2,a,f6.2,a,f6.2,a,f6.2,a,a,f12.5,a,f10.3,a,3i3)", c.v[0], " H + ", c.v[1],
                              " K + ", c.v[2], " L = ", c.v[3], " n +/- ", c.v[4], " ; ",
                              "   Size-param:", value(ph, 50 + i, n), "  Code: ", Profile_Codeword(ph, 50 + i, n),
                              "  Additional condition:", c.n));
  }
}

}  // namespace

// Prints the description of any size model, not just the harmonic ones, chosen by the signed
// number: 1 is a platelet and -1 a needle. `model` is read and never changed. Numbers without a
// text, such as 0 or 23, print nothing. Axis, conditions and coefficients are left to
// Echo_Size_Strain_Models, which prints them right after this text.
void Echo_Harmonic_Broadening(int& model) {
  switch (model) {
    case 1:
      write({" => Platelet-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
             "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
      return;
    case -1:
      write({" => Needle-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
             "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
      return;
    case 2: to_listing(" => Only 00L reflections are broadened by size"); return;
    case 3: to_listing(" => Only 0K0 reflections are broadened by size"); return;
    case 4: to_listing(" => Only H00 reflections are broadened by size"); return;
    case 5: to_listing(" => Only HK0 reflections are broadened by size"); return;
    case 6: to_listing(" => Only H0L reflections are broadened by size"); return;
    case 7: to_listing(" => Only 0KL reflections are broadened by size"); return;
    case 8: to_listing(" => Only satellites are broadened by size effects"); return;
    case 9: to_listing(" => Only h=2n+1,k=2m+1 are broadened by size effects"); return;
    case 10: to_listing(" => Only (H0L) wiht H+L=2n are broadened by size effects"); return;
    case 11: to_listing(" => Only (HKL) with H<>K are broadened by size effects"); return;
    case 12: to_listing(" => Only (HKL) with h=2n+1 are broadened by size effects"); return;
    case 13: to_listing(" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"); return;
    case 14: write({" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 ", "are broadened by size effects"}); return;
    // The sign selects a separate built-in rule here. It does not give a number of conditions, as
    // it does for -2 to -9, which is why -14 has its own case and stays outside the range tested
    // in the default branch.
    case -14:
      write({" => Only (HKL) of the same parity are free ", "from broadening effects (Cu3Au-Antiphase Domains) "});
      return;
    case 15:
      write({" => Lorentzian broadening for Monoclinic with b-axis up to",
             "    4th-order (Laue class: 2/m, only lorentzian comp.)", "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40",
             harmonics_reference});
      return;
    case 16:
      write({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", harmonics_reference});
      return;
    case 17:
      // The remarks on K62 are text for the reader of the listing. This function does not check
      // the Laue class or set the coefficient to zero.
      write({" => Cubic Anisotropic Broadening using Cubic Harmonics up", "    to 8-th order (only lorentzian comp.) ",
             "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ", "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
             "    No restrictions for Laue class m -3  (SPG:195-206)", harmonics_reference});
      return;
    case 18:
      write({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
             "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
             "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", harmonics_reference});
      return;
    case 19:
      write({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
             "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ", "    No restrictions for Laue class 6/m  (SPG:168-176)",
             harmonics_reference});
      return;
    case 20:
      write({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
             "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", harmonics_reference});
      return;
    case 21:
      write({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
             "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ", "    No restrictions for Laue class 4/m  (SPG:75-88)",
             harmonics_reference});
      return;
    case 22:
      write({" => Triclinic Anisotropic Broadening using Spherical Harmonics up", "    to 2-th order (only lorentzian comp.) ",
             "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", harmonics_reference});
      return;
    default:
      // For these models the size of the number is the count of conditions. Model -5 prints this
      // common text once, and the caller then lists its five conditions, the ones the text
      // announces as "given below".
      if (model <= -2 && model >= -9)
        write({" =>  Broadening of Bragg reflections according to the expressions: ",
               "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
               "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
               "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
               "     SZ is the refined parameter for reflections with hkl satisfying the ",
               "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
               "     The presence of this type of broadening is typical of antiphase domains "});
      return;
  }
}

// Prints just the formula of the strain model, not the values of its parameters. `model` is read
// and never changed, and a number outside 1 to 11 leaves the listing as it is.
void Echo_Strain_Model(int& model) {
  switch (model) {
    case 1:
      write({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ"});
      to_listing(indented(4, p_definition));
      return;
    case 2:
      write({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ"});
      to_listing(indented(4, p_definition));
      return;
    case 3:
      write({" => Strain along [110] in a monoclinic P112/m lattice ",
             "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)"});
      to_listing(indented(4, p_definition));
      return;
    case 4:
      write({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ", "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
             "       D1= P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)", "       D2= P*e2*{(H-K)/(a*sin(gam/2))}^2/(2.SQ)"});
      to_listing(indented(4, p_definition));
      return;
    case 5:
      write({" => Strain along a and/or b in an orthorrombic lattice ",
             "    Gaussian FWHM^2= (P/SQ)^2 {(sx H^2/a^2)^2 + (sy K^2/b^2)^2",
             "                      + 2 corr(ab) sx sy H^2 K^2/(a^2 b^2)}",
             "    the refined parameters are: sx,sy and corr(ab)"});
      to_listing(indented(4, p_definition));
      return;
    case 6:
      // The last square is subtracted because the first two both contain it. With x, y, z for the
      // three terms, (x-y)^2 + (x-z)^2 - x^2 = x^2 + y^2 + z^2 - 2xy - 2xz, which gives the stated
      // correlations: -1 for ab and ac, and no yz term.
      write({" => Strain along a, b and c in an orthorrombic lattice ",
             "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
             "    Gaussian FWHM^2= (P/SQ)^2 {(sx H^2/a^2 - sy K^2/b^2)^2",
             "                      + (sx H^2/a^2 - sz L^2/c^2)^2 - (sx H^2/a^2)^2}",
             "    the refined parameters are: sx,sy and sz"});
      to_listing(indented(4, p_definition));
      return;
    case 7:
      // The axis [S1,S2,S3] is named here, while its numbers are printed by the caller, which
      // tests for model 7 again after this returns.
      write({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
             "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]"});
      to_listing(indented(4, p_definition));
      return;
    case 8:
      // Models 8, 10 and 11 give the width through the variance of SQ = 1/d^2, as FW = (P/SQ)
      // sqrt(Var(SQ)). For a 00L reflection of this model the terms in H and K vanish, leaving SQ
      // = C L^2 and Var(SQ) = Scc^2 L^4, so FW = P Scc/C for every L.
      write({" => Strain adapted for hexagonal lattices   ", "    3 strain parameters corresponding to: ",
             "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
             "    SQ= 1/d^2 = A (H^2+HK+K^2) + C L^2",
             "    Var(SQ)= Saa^2 (H^2+HK+K^2)^2 + Scc^2 L^4 + 2 Cac Saa Scc (H^2+HK+K^2) L^2",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
      return;
    case 9:
      write({" => Strain adapted for compounds LaNi5-like. Formula by:  ", strain_9_reference,
             "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
             "    S(1)= Par(1) (H^2+HK+K^2)^2 d^4/a^4", "    S(2)= Par(2) L^4 d^4/c^4",
             "    S(3)= Par(3) (H^2+HK+K^2) L^2 d^4/(a^2 c^2)", "    S(4)= Par(4) (H^2+HK+K^2) d^2/a^2"});
      return;
    case 10:
      write({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
             "    Saa, Sbb, Scc: Sigma(A), Sigma(B), Sigma(C); Cab, Cac, Cbc: correlations",
             "    SQ= 1/d^2 = A H^2 + B K^2 + C L^2",
             "    Var(SQ)= Saa^2 H^4 + Sbb^2 K^4 + Scc^2 L^4",
             "           + 2 Cab Saa Sbb H^2 K^2",
             "           + 2 Cac Saa Scc H^2 L^2",
             "           + 2 Cbc Sbb Scc K^2 L^2",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
      return;
    case 11:
      // The eight parameters are four sigmas and four correlations. The products of Sdd with Sbb
      // and with Scc carry no correlation factor, so in this formula those two pairs count as
      // fully correlated.
      write({" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
             "    Saa, Sbb, Scc, Sdd: Sigma(A), Sigma(B), Sigma(C), Sigma(D); Cab, Cac, Cbc, Cad: correlations",
             "    SQ= 1/d^2 = A H^2 + B K^2 + C L^2 + D HK",
             "    Var(SQ)= Saa^2 H^4 + Sbb^2 K^4 + Scc^2 L^4 + Sdd^2 H^2 K^2",
             "           + 2 Cab Saa Sbb H^2 K^2 + 2 Cac Saa Scc H^2 L^2",
             "           + 2 Cbc Sbb Scc K^2 L^2",
             "           + 2 Cad Saa Sdd H^3 K",
             "           + 2 Sdd HK (Sbb K^2 + Scc L^2) ",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
      return;
    default: return;
  }
}

void Echo_Size_Strain_Models(int ph, int n) {
  Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  // Str of 2 or more suppresses the whole echo. The strain part below also needs Str to be exactly
  // 0, so with Str = 1 the size model alone is listed.
  if (f.Str >= 2) return;
  // A local copy, because the callee takes a non-const reference; the flag stored for the phase
  // stays out of its reach. The strain model is copied for the same reason.
  int size_model = f.Size_Model;
  if (size_model != 0) {
    to_listing(fio::fmt_apart("(a,i2,a)", " => The ", size_model, "th model for size is used"));
    to_listing(" ");
    Echo_Harmonic_Broadening(size_model);
    // Without its sign the number serves two purposes: for -2 to -9 it is the count of size
    // conditions, and for 15 to 22 it is the harmonic model whose coefficients are listed.
    const int order = std::abs(size_model);
    if (size_model == 1 || size_model == -1) {
      to_listing(fio::fmt_apart("(a,3f8.4)", " => Platelet(1) or Needle(-1) axis: ", block.Size_Axis[0],
                                block.Size_Axis[1], block.Size_Axis[2]));
      to_listing(" ");
    } else if (size_model <= -2 && size_model >= -9) {
      size_conditions(ph, n, order);
    } else if (order >= 15 && order <= 22) {
      harmonic_coefficients(ph, n, order);
    }
  }
  int strain_model = f.Strain_Model;
  if (f.Str == 0 && strain_model != 0) {
    to_listing(fio::fmt_apart("(a,i2,a)", " => The ", strain_model, "th model for strain is used"));
    to_listing(" ");
    Echo_Strain_Model(strain_model);
    if (strain_model == 7) {
      to_listing(fio::fmt_apart("(a,3f8.4)", " => Microstrain axis: ", block.Strain_Axis[0], block.Strain_Axis[1],
                                block.Strain_Axis[2]));
      to_listing(" ");
    }
  }
}

// Besides listing the shift model, this stores the count of index-free conditions in the phase
// block, so for models -2 to -10 the call has an effect beyond the listing. With ModS = 0 it
// returns before printing or storing anything.
void Echo_Shift_Model(int ph, int n) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  Phase_Block_Type& block = at1(Phase_Blocks, ph);
  const int mods = f.ModS;
  if (mods == 0) return;
  to_listing(" ");
  to_listing(fio::fmt_apart("(a,i2,a)", " => The ", mods, "th model for hkl-dependent Shift is used"));
  to_listing(" ");
  if (mods == 2) {
    write({" =>  Shift of Bragg reflections of the form (Ishif= 2): ", "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
           "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl"});
    to_listing(" ");
  } else if (mods == 1 || mods == -1) {
    write({" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
           "             Shv = Shift1 * cos(Phi)    (Ishif= 1)", "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
           "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"});
    to_listing(" ");
  } else if (mods <= -2 && mods >= -10) {
    write({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of shifts is typical of stacking and twin faults "});
    to_listing(" ");
  } else if ((mods >= 101 && mods <= 114) || mods == -102) {
    // The limit of 21 follows from counting the products h^H k^K l^L: six have H+K+L = 2 and
    // fifteen have H+K+L = 4.
    write({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift is calculated according to a general expression of the form:",
           "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
           "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
           "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "});
    to_listing(" ");
  } else {
    // An unknown number, such as 3 or 120, is reported in the listing and does not stop the run.
    // The shift parameters below are still printed.
    to_listing(fio::fmt_apart("(a,i3)", " ==> Sorry, no shift model available! ", mods));
  }
  to_listing(" ");
  // Slots 38 to 40 hold the three general shift parameters and are printed for every nonzero
  // model, with their codewords in matching columns underneath. The parameters of the separate
  // conditions are in other slots and follow later.
  to_listing(
      fio::fmt_apart("(a,3f10.5)", " => Shift parameters: ", value(ph, 38, n), value(ph, 39, n), value(ph, 40, n)));
  to_listing(fio::fmt_apart("(a,3f10.5)", "              Codes : ", Profile_Codeword(ph, 38, n),
                            Profile_Codeword(ph, 39, n), Profile_Codeword(ph, 40, n)));
  to_listing(" ");
  if (mods == 1 || mods == -1) {
    to_listing(fio::fmt_apart("(a,3f8.4)", " => Shift-cos(1) or Shift-sin(-1) axis: ", block.Shift_Axis[0],
                              block.Shift_Axis[1], block.Shift_Axis[2]));
    to_listing(" ");
  }
  // The same range as in the description above, and the two tests must stay equal; otherwise the
  // text would announce conditions that are not listed, or the reverse.
  if (mods <= -2 && mods >= -10) {
    to_listing(" => Shift conditions and shift parameters");
    // The count belongs to the phase, while this function takes a phase and a pattern. Starting
    // from zero makes it a fresh count at each call, so listing the same phase for a second
    // pattern does not double it.
    block.N_Zero_Shift_Conditions = 0;
    // Model -4 lists conditions 1 to 4, within the room of the table. Condition i uses profile
    // slot 63 + i, so even ten conditions take slots 64 to 73, clear of slots 51 to 59 used by the
    // size models.
    for (int i = 1; i <= std::min(-mods, Max_Shift_Conditions); ++i) {
      const std::array<int, 5>& c = at1(block.Shift_Condition, i);
      // With all three index coefficients zero the left side is 0 for every reflection, so the
      // condition cannot tell one hkl from another. {0,0,0,1,0} is counted, {0,0,3,2,1} is not;
      // the last two numbers play no part in the test.
      if (c[0] == 0 && c[1] == 0 && c[2] == 0) ++block.N_Zero_Shift_Conditions;
      // The integers print in the order n1 to n5, so {1,1,0,3,1} reads as 1H + 1K + 0L = 3n +/- 1,
      // followed by the value and the codeword of its slot.
      to_listing(fio::fmt_apart("(3x,i3,a,i3,a,i3,a,i3,a,i3,a,a,f12.5,a,f10.3)", c[0], "H + ", c[1], "K + ", c[2],
                                "L = ", c[3], "n +/- ", c[4], " ; ", "   Shift-param:", value(ph, 63 + i, n),
                                "  Code: ", Profile_Codeword(ph, 63 + i, n)));
    }
  }
}

}  // namespace tlvr::engine

// The shifts of the atom parameters of a phase in each cycle: positions, B
// and occupancies, displacement waves, anisotropic betas or rigid-group
// coordinates and form-factor parameters, with the phase's atom tables on
// the listing and the summary.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace shifts_detail;
namespace fio = fortran_io;

namespace {

// Degrees in a radian. The parameters stay in radians as held; this factor is applied only when a
// line is formed for the listing or the summary.
constexpr double degrees = 57.29577951308232;

// The sign of Jbt is ignored. Kinds 1 and 5 are not nuclear, and kinds 10 and 15 are nuclear only
// while MagMat is 0, so Jbt = -10 with MagMat = 2 gives false. Any other kind gives true.
// Update_Atom_Parameters picks its first parameter range by this answer.
bool Nuclear_Phase(int phase) {
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  if (jbt == 1 || jbt == 5) return false;
  if (jbt == 10 || jbt == 15) return at1(Phase_Symmetry, phase).MagMat == 0;
  return true;
}

// Clamping keeps loops over the patterns inside the pattern slots: a count of 0 still visits
// pattern 1, and a count beyond Max_Patterns stops there.
int Run_Pattern_Count() { return std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns); }

bool Any_Pattern_In_Use() {
  for (int k = 1; k <= Run_Pattern_Count(); ++k)
    if (Pattern_Slot(k).Pattern_Refined == 1) return true;
  return false;
}

// A value and its deviation in a summary table, "value(esd) ": Fw.d and the
// deviation in units of the last decimal (more decimals where that would be
// 0).
std::string esd_pair(float value, float sigma, int width, int decimals, int esd_width) {
  return Value_Esd_Text(value, sigma, width, decimals, esd_width) + " ";
}

// What the steps of one phase share: the phase number, the two output switches and the layer
// factors. The steps can build and pass their lines without testing the switches, because
// listing() and summary() drop a line whose switch is off. Text sent straight to fio::write_record
// bypasses this.
struct Atom_Call {
  int phase;
  bool list_output;
  bool list_summary;
  // Factors of 1 leave the coordinates as held. Update_Atom_Parameters raises at most one of them,
  // and they change only printed numbers, not the stored parameters.
  std::array<float, 3> f{1.0f, 1.0f, 1.0f};  // layer factors of x, y, z in the listings

  void listing(const std::string& line) const {
    if (list_output) fio::write_record(listing_unit, line);
  }
  void summary(const std::string& line) const {
    if (list_summary) fio::write_record(summary_unit, line);
  }
};

// Atom numbers count from 1 while the label array counts from 0. The fixed six characters keep the
// table columns aligned.
std::string label_of(int atom) { return text::pad_to(Atom_Parameters.Atom_Label[static_cast<std::size_t>(atom - 1)], 6); }

// The shift rule over parameters first..last of an atom.
void Shift_Atom_Range(int atom, int first, int last, float relaxation, int& out_of_limits, std::vector<bool>& stored,
                      bool cap) {
  // Cycle_Sigma and Cycle_Shift are indexed by parameter, not by atom, so the next atom overwrites
  // them. A caller has to print or copy an atom's deviations before it shifts the same parameters
  // of another atom.
  Atom_Parameters_Type& A = Atom_Parameters;
  Shift_Results_Type& R = Shift_Results;
  for (int k = first; k <= last; ++k) {
    // These are references into the shared results, so the cap below changes what sigma(k) returns
    // to the table writers afterwards.
    float& sigma = at1(R.Cycle_Sigma, k);
    float& shift = at1(R.Cycle_Shift, k);
    Shift_Refined_Item(A.Atom_Value(atom, k), A.Atom_Code(atom, k), A.Atom_Number(atom, k), relaxation,
                       out_of_limits, sigma, shift);
    // Recording comes after the shift, so that the new value is stored, and before the cap, so
    // that the full deviation is. A sigma of 1.3 is recorded as 1.3 and then left in Cycle_Sigma
    // as 0.999999.
    Record_Refined_Item(A.Atom_Value(atom, k), A.Atom_Code(atom, k), A.Atom_Number(atom, k), sigma, shift, stored);
    // Only the listings show the cap; SVALX keeps the deviation.
    if (cap && sigma >= 1.0f) sigma = 0.999999f;
  }
}

float value(int atom, int k) { return Atom_Parameters.Atom_Value(atom, k); }
// This and shift() return what the latest shift left for parameter k, whichever atom that was.
// They belong to an atom only until the next one is shifted.
float sigma(int k) { return at1(Shift_Results.Cycle_Sigma, k); }
float shift(int k) { return at1(Shift_Results.Cycle_Shift, k); }

// Writes the titles and column headings that the per-atom lines rely on, so it has to run before
// the first atom is shifted and printed. Phases without listed atoms get the phase title but no
// atom columns.
void Phase_Headers(const Atom_Call& call, bool atoms_listed, bool rigid) {
  const int p = call.phase;
  const std::string& name = at1(Phase_Commands, p).Phase_Name;
  const std::string dashes87 = " " + std::string(87, '-');
  call.listing(dashes87);
  call.listing(" => Phase " + fio::fmt("(I2)", p) + " Name: " + text::pad_to(name, 70));
  call.listing(dashes87);
  if (atoms_listed) {
    call.listing(" => New parameters, shifts, and standard deviations");
    call.listing("");
    call.listing(rigid ? std::string(" Atom        x1     dx1     sx1       y2     dy2     sy2       ") +
                             "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5" +
                             "          Thet7     dP7     sT7     Phi8     dP8     sP8"
                       : std::string(" Atom        x       dx      sx       y       dy      sy       ") +
                             "z       dz      sz       B       dB      sB" + "      occ.    docc.   socc.");
    call.listing("");
  }
  // Everything from here on belongs to the summary, and that includes the keyed phase records:
  // with the summary switch off they are not written either.
  if (!call.list_summary) return;
  const std::string dashes78(78, '-');
  call.summary("");
  call.summary(dashes78);
  call.summary(" => Phase No. " + fio::fmt("(I2)", p) + " " + text::pad_to(name, 40) +
               text::pad_to(at1(Phase_Symmetry, p).Space_Group_Symbol, 20));
  call.summary(dashes78);
  call.summary("");
  for (int k = 1; k <= Run_Pattern_Count(); ++k) {
    // A reflection count is given only for patterns that are being refined and to which this phase
    // contributes.
    if (Pattern_Slot(k).Pattern_Refined != 1 || Phase_Pattern(p, k).Contribution != 1) continue;
    const auto& lambda = Pattern_Slot(k).Lambda;
    // The mark shows that the pattern has two distinct wavelengths. Values of 1.5406 and 1.5444
    // differ by 0.0038 and give "/2"; equal ones give two blanks, which keep the width the same.
    const char* mark = std::fabs(lambda[0] - lambda[1]) > 1.0e-6f ? "/2" : "  ";
    call.summary(fio::fmt_apart("(A,I3,A,I6,A)", " =>  No. of reflections for pattern#: ", k, ":",
                                Phase_Reflection_Count(p, k), mark));
    call.summary("");
  }
  // Stands before the test on listed atoms so that a phase of kind 2 or 3 still gets its keyed
  // phase records. It also puts them ahead of the atom records, which the caller writes
  // afterwards.
  Write_Rpa_Phase_Records(p);
  if (!atoms_listed) return;
  call.summary("");
  if (rigid) {
    call.summary("   ==> ATOM PARAMETERS (Rigid Body description) :");
    call.summary("");
    call.summary("  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
    call.summary("            Thet7   sT7    Phi8   sP8");
  } else {
    call.summary(" ==> ATOM PARAMETERS:");
    call.summary("");
    call.summary("  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
  }
}

// Prints the position lines of one atom from the shared sigma and shift slots, so it must follow
// the shift of that same atom directly.
void Position_Lines(const Atom_Call& call, int a, bool rigid, bool atoms_listed) {
  const auto& f = call.f;
  if (call.list_output && atoms_listed) {
    std::vector<float> items;
    for (int k = 1; k <= 5; ++k) {
      // Value, shift and deviation are scaled alike, so their ratios hold. With a layer factor of
      // 2, z = 0.25 with a deviation of 0.001 is listed as 0.5 with 0.002. Parameters 4 and 5 are
      // not coordinates and keep a factor of 1.
      const float factor = k <= 3 ? f[static_cast<std::size_t>(k - 1)] : 1.0f;
      items.insert(items.end(), {value(a, k) * factor, shift(k) * factor, sigma(k) * factor});
    }
    call.listing(fio::fmt_apart("(1X,A,2X,5(3F8.5,1X))", label_of(a), items));
    if (rigid) {
      // A Vek below 1 lists the angles as held, with five decimals. Otherwise they are turned into
      // degrees with three, so that 1.5708 appears as 90.000.
      const bool raw = Atom_Parameters.Vek[static_cast<std::size_t>(a - 1)] < 1;
      const float c = raw ? 1.0f : static_cast<float>(degrees);
      const std::vector<float> angles = {value(a, 7) * c, shift(7) * c, sigma(7) * c,
                                         value(a, 8) * c, shift(8) * c, sigma(8) * c};
      call.listing(fio::fmt_apart(raw ? "(1X,8X,2(3F8.5,1X))" : "(1X,8X,2(3F8.3,1X))", angles));
    }
  }
  if (call.list_summary && atoms_listed) {
    std::string line = " " + label_of(a) + " ";
    for (int k = 1; k <= 3; ++k) {
      const float factor = f[static_cast<std::size_t>(k - 1)];
      line += esd_pair(value(a, k) * factor, sigma(k) * factor, 8, 5, 4);
    }
    // Parameters 4 and 5 take no layer factor and a narrower field than the coordinates, to fit
    // the summary headings.
    for (int k = 4; k <= 5; ++k) line += esd_pair(value(a, k), sigma(k), 6, 3, 3);
    call.summary(line + fio::fmt("(I4)", Atom_Parameters.Mult[static_cast<std::size_t>(a - 1)]));
    if (rigid) {
      // The angles in radians as held, or in degrees, with the same rule.
      const bool raw = Atom_Parameters.Vek[static_cast<std::size_t>(a - 1)] < 1;
      const float c = raw ? 1.0f : static_cast<float>(degrees);
      call.summary("        " + esd_pair(value(a, 7) * c, sigma(7) * c, 8, raw ? 5 : 3, 4) +
                   esd_pair(value(a, 8) * c, sigma(8) * c, 8, raw ? 5 : 3, 4));
    }
  }
}

// Shifts and prints wave by wave. The shift must come before the lines of the same wave, and those
// lines before the next atom, which reuses the same sigma and shift slots.
void Displacement_Waves(const Atom_Call& call, int first, int last, int& out_of_limits, std::vector<bool>& stored) {
  call.listing("");
  call.listing(" => Atomic Displacement parameters, shifts, and standard deviations");
  call.listing("");
  call.listing(
      " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas");
  call.summary("");
  call.summary(" ==> Atomic Displacement parameters:");
  call.summary("");
  call.summary("  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
  call.summary("");
  for (int a = first; a <= last; ++a) {
    // The limit keeps the parameter index within the slots meant for waves. An atom with a count
    // of 0 is neither shifted nor printed here.
    const int waves = std::min(Atom_Parameters.Wave_Count[static_cast<std::size_t>(a - 1)], Max_Displacement_Waves);
    for (int w = 1; w <= waves; ++w) {
      // Each wave owns seven consecutive parameters from 19 on: wave 1 has 19 to 25 and wave 2 has
      // 26 to 32. The first three go on the upper line, the other four, ending with the phase, on
      // the lower one.
      const int k0 = 19 + 7 * (w - 1);
      Shift_Atom_Range(a, k0, k0 + 6, Refinement_Control.R_at, out_of_limits, stored, true);
      auto triples = [&](int from, int to) {
        std::vector<float> items;
        for (int k = from; k <= to; ++k) items.insert(items.end(), {value(a, k), shift(k), sigma(k)});
        return items;
      };
      auto pairs = [&](int from, int to) {
        std::string text;
        for (int k = from; k <= to; ++k) text += esd_pair(value(a, k), sigma(k), 8, 5, 4);
        return text;
      };
      if (w == 1) {
        call.listing(fio::fmt_apart("(1X,A,2X,3(3F8.5,1X))", label_of(a), triples(k0, k0 + 2)));
        call.listing(fio::fmt_apart("(1X,A,2X,4(3F8.5,1X),A)", "    ", triples(k0 + 3, k0 + 6),
                                    "  <-- imaginary component+phase"));
        call.summary(" " + label_of(a) + "  " + pairs(k0, k0 + 2));
        call.summary(" " + std::string(6, ' ') + "  " + pairs(k0 + 3, k0 + 6) + " <-- imaginary components");
      } else {
        call.listing(fio::fmt_apart("(A,3(3F8.5,1X))", std::string(9, ' '), triples(k0, k0 + 2)));
        call.listing(fio::fmt_apart("(A,4(3F8.5,1X),A)", std::string(9, ' '), triples(k0 + 3, k0 + 6),
                                    "  <-- imaginary component+phase"));
        call.summary(" " + label_of(a) + "  " + pairs(k0, k0 + 2));
        call.summary(" " + std::string(4, ' ') + "  " + pairs(k0 + 3, k0 + 6) + " <-- imaginary components");
      }
    }
  }
}

// Shifts parameters 13 to 18 as betas or, in a rigid-group phase, 9 to 15 as group coordinates.
// Only the headings depend on a pattern being in use; the shifts are made either way. The two
// ranges overlap, so the rigid flag must be the same here and in Form_Factors, which skips what
// was shifted here.
void Anisotropic_Or_Rigid(const Atom_Call& call, int first, int last, bool rigid, int& out_of_limits,
                          std::vector<bool>& stored) {
  if (Any_Pattern_In_Use()) {
    if (rigid) {
      call.listing(std::string(" Atom        r9       dr9       sr9") +
                   "     the10      dt10      st10     phi11      dP11      sP11" +
                   "           Xo12      dX12      sX12      Yo13      dY13      sY13" +
                   "      Zo14      dZ14      sZ14" + "          Chi15      dC15      sC15");
      call.summary(" =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):");
      call.summary(" Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15");
      call.summary("         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
    } else {
      call.listing(" Atom         B11      DB11      SB11       B22      DB22      SB22       B33      DB33      SB33");
      call.listing("              B12      DB12      SB12       B13      DB13      SB13       B23      DB23      SB23");
      call.summary(" =>   Anisotropic Betas*1E04");
      call.summary(" Name        B11     B22     B33     B12     B13     B23  ");
      call.summary("            sB11    sB22    sB33    sB12    sB13    sB23  ");
    }
  }
  const int k_first = rigid ? 9 : 13, k_last = rigid ? 15 : 18;
  for (int a = first; a <= last; ++a) {
    // The cap is off here, so a deviation of 1 or more stays as calculated in the printed lines.
    Shift_Atom_Range(a, k_first, k_last, Refinement_Control.R_an, out_of_limits, stored, false);
    std::vector<float> triples, values, sigmas;
    if (!rigid) {
      for (int k = 13; k <= 18; ++k) {
        triples.insert(triples.end(), {value(a, k), shift(k), sigma(k)});
        // The summary shows betas times 10000, as its heading says: 0.00123 is printed as 12.3.
        // The listing line keeps the unscaled numbers.
        values.push_back(value(a, k) * 10000.0f);
        sigmas.push_back(sigma(k) * 10000.0f);
      }
      call.listing(fio::fmt_apart("(1X,A,9F10.6,/,7X,9F10.6)", label_of(a), triples));
      call.summary(fio::fmt_apart("(1X,A,1X,6F8.1,/,8X,6F8.1)", label_of(a), values, sigmas));
      // The analysis receives the scaled betas, in the order 11, 22, 33, 12, 13, 23, and runs only
      // when the summary is wanted.
      if (call.list_summary)
        U_Eigen_Analysis(call.phase, {values[0], values[1], values[2], values[3], values[4], values[5]});
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(a - 1);
    const bool raw = Atom_Parameters.Vek[i] < 1;
    const int mode = Atom_Parameters.Mag[i];
    // The display factor of each of parameters 9..15.
    std::array<double, 7> c{1, 1, 1, 1, 1, 1, 1};
    // Index j of c stands for parameter 9 + j. Modes 0 and 3 show parameters 10 and 11 in degrees,
    // mode 2 only parameter 10, and other modes neither. Parameters 12 to 14 take the layer
    // factors of x, y and z, and 15 is always in degrees. With raw output all the factors stay 1.
    if (!raw) {
      if (mode == 0 || mode == 3) c[1] = c[2] = degrees;
      if (mode == 2) c[1] = degrees;
      for (int j = 0; j < 3; ++j) c[static_cast<std::size_t>(3 + j)] = call.f[static_cast<std::size_t>(j)];
      c[6] = degrees;
    }
    for (int k = 9; k <= 15; ++k) {
      const auto ck = static_cast<float>(c[static_cast<std::size_t>(k - 9)]);
      triples.insert(triples.end(), {value(a, k) * ck, shift(k) * ck, sigma(k) * ck});
      values.push_back(value(a, k) * ck);
      sigmas.push_back(sigma(k) * ck);
    }
    if (raw) {
      call.listing(fio::fmt_apart("(1X,A,9F10.6,/,(7X,9F10.6))", label_of(a), triples));
      std::vector<float> both = values;
      both.insert(both.end(), sigmas.begin(), sigmas.end());
      call.summary(fio::fmt_apart("(1X,A,6(1X,F9.5),/,7X,8(1X,F9.5))", label_of(a), both));
    } else {
      // The seven triples make 21 numbers, and the decimals follow the units: six for parameter 9,
      // three for 10 and 11, six for the coordinates 12 to 14 and three for the angle 15.
      call.listing(
          fio::fmt_apart("(1X,A,3F10.6,6F10.3,/,7X,9F10.6,/,7X,3F10.3,6F10.6,/,7X,9F10.6)", label_of(a), triples));
      call.summary(
          fio::fmt_apart("(1X,A,2(1X,F9.5),4(1X,F9.3),/,7X,6(1X,F9.5),2(1X,F9.3))", label_of(a), values, sigmas));
    }
  }
}

// Shifts the parameters from 13 up to the last slot, except those the preceding step has already
// moved, then prints them with the magnetic moment where the atom type has one. It has to run
// after Anisotropic_Or_Rigid, whose work betas_shifted reports.
void Form_Factors(const Atom_Call& call, int first, int last, bool rigid, bool betas_shifted, int& out_of_limits,
                  std::vector<bool>& stored) {
  for (const char* line : {"=>", "Form-Factor Parameters and ADPs:",
                           "Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..",
                           "Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23"}) {
    call.listing("");
    call.listing(std::string(" ") + line);
  }
  call.summary("");
  call.summary(" =>Form-Factor Parameters and ADPs:");
  call.summary("");
  for (const char* line : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                           "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                           "            f8        f9       f10       f11       f12       f13       f14",
                           "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                           "         bet11     bet22     bet33     bet12     bet13     bet23          ",
                           "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23          "})
    call.summary(line);
  Atom_Parameters_Type& A = Atom_Parameters;
  Shift_Results_Type& R = Shift_Results;
  for (int a = first; a <= last; ++a) {
    const std::size_t i = static_cast<std::size_t>(a - 1);
    // In a rigid-group phase, atoms with N_t below 4 are passed over entirely: no shift, no record
    // and no lines.
    if (rigid && A.N_t[i] < 4) continue;
    for (int k = 13; k <= Atom_Parameter_Slots; ++k) {
      float& v = A.Atom_Value(a, k);
      const float m = A.Atom_Code(a, k);
      const int h = A.Atom_Number(a, k);
      float& s = at1(R.Cycle_Sigma, k);
      float& d = at1(R.Cycle_Shift, k);
      // Parameters the betas or rigid-group step shifted in this call are
      // not shifted twice.
      if (betas_shifted && k <= (rigid ? 15 : 18)) continue;
      // The shift is formed first; one above 10 in size is not applied.
      Parameter_Vector_Type& V = Parameter_Vector;
      // Same product as in Shift_Refined_Item, worked out beforehand so that the value is still
      // untouched when the size is tested. A relaxation of 0.5, multiplier 1 and solution of 30
      // give 15, which is refused. An unrefined parameter gives 0 and passes on to the rule, which
      // leaves it unchanged.
      const float rule_shift =
          (h > 0 && V.VX.contains({h})) ? Refinement_Control.R_an * m * V.VX(h) : 0.0f;
      if (std::fabs(rule_shift) > 10.0f) {
        s = 0.0f;
        d = 0.0f;
        Write_Screen_Line(" Warning! A form-factor parameter is undergoing a crazy variation!");
        Write_Screen_Line(" Program is fixing such parameter to its previous value! ");
        // The warning goes to the listing even when the list_output switch is off, since it does
        // not pass through call.listing().
        fio::write_record(listing_unit, " ----> Warning! Some form-factor parameter is undergoing a crazy variation!");
        fio::write_record(listing_unit,
                          "       Program is fixing such parameter to its previous value (s.d. unreliable)");
      } else {
        Shift_Refined_Item(v, m, h, Refinement_Control.R_an, out_of_limits, s, d);
      }
      // A refused shift is recorded too, with the old value and a zero shift and deviation, so the
      // parameter number still gets its entry for the cycle.
      Record_Refined_Item(v, m, h, s, d, stored);
    }
    std::vector<float> triples;
    for (int k = 13; k <= 32; ++k) triples.insert(triples.end(), {value(a, k), shift(k), sigma(k)});
    call.listing(fio::fmt_apart("(1X,A,6F12.6,/,6(7X,6F12.6,/))", label_of(a), triples));
    std::vector<float> groups;
    // Two groups of seven, 19 to 25 and 26 to 32, each as a row of values followed by a row of
    // deviations. These are the four rows the headings announce for f1 to f14.
    for (int from : {19, 26}) {
      for (int k = from; k < from + 7; ++k) groups.push_back(value(a, k));
      for (int k = from; k < from + 7; ++k) groups.push_back(sigma(k));
    }
    call.summary(fio::fmt_apart("(1X,A,/,4(5X,7(1X,F9.5),/))", label_of(a), groups));
    const std::string type(text::trimmed(A.Atom_Type[i]));
    const bool moment_type = type == "DIPO" || type == "DISP" || type == "HXAP" || type == "QUAD";
    float moment = 0.0f, moment_sigma = 0.0f;
    if (moment_type) {
      moment = value(a, 19);
      moment_sigma = sigma(19);
    } else if (type == "MULT") {
      // For MULT the moment is the sum of parameters 19 and 21, and the deviations are added
      // directly: 0.02 and 0.03 give 0.05.
      moment = value(a, 19) + value(a, 21);
      moment_sigma = sigma(19) + sigma(21);
      std::vector<float> more, more_summary;
      // Parameters 33 to 50 are printed for this type only: 18 triples, or nine listing rows of
      // six numbers. The summary splits them into seven, seven and four, each with its row of
      // deviations.
      for (int k = 33; k <= 50; ++k) more.insert(more.end(), {value(a, k), shift(k), sigma(k)});
      call.listing(fio::fmt_apart("(9(5X,6F12.6,/))", more));
      for (const auto& [from, to] : {std::pair{33, 39}, std::pair{40, 46}}) {
        for (int k = from; k <= to; ++k) more_summary.push_back(value(a, k));
        for (int k = from; k <= to; ++k) more_summary.push_back(sigma(k));
      }
      for (int k = 47; k <= 50; ++k) more_summary.push_back(value(a, k));
      for (int k = 47; k <= 50; ++k) more_summary.push_back(sigma(k));
      call.summary(fio::fmt_apart("(4(5X,7(1X,F9.5),/),2(5X,4(1X,F9.5),/))", more_summary));
    }
    // Here the betas appear as held in both outputs, without the factor of 10000 used in the
    // anisotropic table.
    if (A.N_t[i] == 5) {
      std::vector<float> betas, values;
      for (int k = 13; k <= 18; ++k) betas.insert(betas.end(), {value(a, k), shift(k), sigma(k)});
      for (int k = 13; k <= 18; ++k) values.push_back(value(a, k));
      for (int k = 13; k <= 18; ++k) values.push_back(sigma(k));
      call.listing(fio::fmt_apart("(1X,A,9F10.6,/,7X,9F10.6)", label_of(a), betas));
      call.summary(fio::fmt_apart("(1X,A,6F10.5,/,7X,6F10.5)", label_of(a), values));
    }
    if (moment_type || type == "MULT") {
      const std::string line =
          fio::fmt("(8X,A,F10.4,A,F10.4,A)", "Magnetic Moment: ", moment, " (+/- ", moment_sigma, ") Bohr magnetons");
      call.listing(line);
      call.summary(line);
    }
  }
}

}  // namespace

// Takes one phase through a cycle: headings, then each atom's first parameters, then waves, betas
// or rigid-group coordinates, and form factors. The order matters because later steps skip what
// earlier ones shifted. An inactive phase returns before anything is shifted or written.
void Update_Atom_Parameters(int phase, int& out_of_limits, bool list_output, bool list_summary,
                            std::vector<bool>& stored, bool& type3_seen) {
  if (at1(Codeword_State.Phase_Inactive, phase)) return;
  Atom_Call call{phase, list_output, list_summary};
  const Phase_Commands_Type& commands = at1(Phase_Commands, phase);
  // Layer_Kind 1, 2 or 3 selects x, y or z. Kind 3 with an order of 2 gives the factors 1, 1, 2;
  // an order of 0 leaves all three at 1.
  if (commands.Layer_Kind >= 1 && commands.Layer_Kind <= 3 && commands.Supercell_Order > 0)
    call.f[static_cast<std::size_t>(commands.Layer_Kind - 1)] = static_cast<float>(commands.Supercell_Order);

  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const int jbt = std::abs(flags.Jbt);
  // This controls the atom tables and the betas step. Atoms of kinds 2 and 3 still have their
  // first parameters shifted below.
  const bool atoms_listed = jbt != 2 && jbt != 3;
  const bool rigid = jbt == 4;
  const bool nuclear = Nuclear_Phase(phase);
  const bool waves = jbt == 15 && at1(Phase_Symmetry, phase).DepMat != 0;
  int offset = 0;
  // Atoms of all phases lie one after another in the atom arrays, inactive phases included. With 3
  // and 4 atoms in the first two phases, phase 3 starts at atom 8. A negative count adds nothing.
  for (int p = 1; p < phase; ++p) offset += std::max(at1(Phase_Flags, p).Nat, 0);
  const int first = offset + 1;
  // Keeps the last atom within Max_Atoms. When no room or no atom is left, last equals offset and
  // the loops below do not run.
  const int last = offset + std::clamp(flags.Nat, 0, std::max(Max_Atoms - offset, 0));

  Phase_Headers(call, atoms_listed, rigid);
  const Atom_Parameters_Type& A = Atom_Parameters;
  // The flag belongs to the caller and is not cleared here, so once one phase has set it, later
  // calls given the same variable take the betas step too if their atoms are listed.
  if (!nuclear)
    for (int a = first; a <= last; ++a)
      if (A.N_t[static_cast<std::size_t>(a - 1)] == 3) type3_seen = true;

  // A phase that is not nuclear stops at parameter 5, because Update_Magnetic_Parameters starts at
  // 6 and the same parameter must not be shifted by both.
  const int K = nuclear && Any_Pattern_In_Use() ? 8 : 5;
  for (int a = first; a <= last; ++a) {
    // The keyed record and the table lines must be written before the loop moves on, since both
    // read the sigma slots that the next atom overwrites.
    Shift_Atom_Range(a, 1, K, Refinement_Control.R_at, out_of_limits, stored, true);
    if (list_summary && atoms_listed) Write_Rpa_Atom_Records(a);
    Position_Lines(call, a, rigid, atoms_listed);
  }
  if (waves) Displacement_Waves(call, first, last, out_of_limits, stored);
  const int kind = at1(Codeword_State.Atom_Kind_Level, phase);
  const bool betas = atoms_listed && (kind == 1 || kind == 3 || kind == 4 || type3_seen);
  if (betas) Anisotropic_Or_Rigid(call, first, last, rigid, out_of_limits, stored);
  // Passing betas on tells the form-factor step whether its lowest parameters have already moved
  // in this call; without it they would be shifted twice.
  if (kind == 3 || kind == 4) Form_Factors(call, first, last, rigid, betas, out_of_limits, stored);
}

}  // namespace tlvr::engine

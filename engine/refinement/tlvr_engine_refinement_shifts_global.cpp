// The shifts of the global slots of a pattern in each cycle: the zero, the
// wavelengths, the microabsorption, the background coefficients and the
// instrument terms, their guards and their listings.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace shifts_detail;
namespace fio = fortran_io;

namespace {

// Carries one call's pattern and output switches to the helpers below. The accessors are const but
// return references into Global_Parameters, so a write through value() or multiplier() changes the
// shared state even from a const Global_Call. sigma() and shift() read Shift_Results, whose
// entries belong to this pattern only once the loop of Update_Global_Parameters has filled them.
struct Global_Call {
  int pattern;
  bool list_output;
  bool list_summary;
  // Starts all false and takes, slot by slot, what Record_Refined_Item returned. It tells repair()
  // whether the parameter vector already holds a value from this slot that must be replaced too.
  std::array<bool, Global_Parameter_Slots> recorded{};

  float& value(int s) const { return Global_Parameters.Global_Value(s, pattern); }
  float& multiplier(int s) const { return Global_Parameters.Global_Code(s, pattern); }
  int number(int s) const { return Global_Parameters.Global_Number(s, pattern); }
  bool refined(int s) const { return number(s) != 0; }
  float sigma(int s) const { return at1(Shift_Results.Cycle_Sigma, s); }
  float shift(int s) const { return at1(Shift_Results.Cycle_Shift, s); }
  // A guard set slot s to `v` (and its deviation to `new_sigma`); the
  // recorded value follows when the slot recorded its parameter.
  void repair(int s, float v, float new_sigma) {
    // Only the value and the deviation change. The multiplier is left to the caller, which halves
    // it or not, and the shift stays as it was, so a later listing shows the repaired value beside
    // the shift that was rejected.
    value(s) = v;
    at1(Shift_Results.Cycle_Sigma, s) = new_sigma;
    // The loop records a slot before the guards run, so without this step the parameter vector
    // would keep the out-of-range value while the slot holds the repaired one.
    if (at1(recorded, s)) Rerecord_Guarded_Item(number(s), v, new_sigma);
  }

  void listing(const std::string& line) const {
    if (list_output) fio::write_record(listing_unit, line);
  }
  void summary(const std::string& line) const {
    if (list_summary) fio::write_record(summary_unit, line);
  }
  // Value, shift, sigma of slot s on the listing and value, sigma on the
  // summary, each after its text, in the descriptors given.
  void both(const std::string& text, int s, const std::string& listing_format,
            const std::string& summary_format) const {
    // The listing format must describe three numbers and the summary format two, since the shift
    // goes to the listing alone.
    if (list_output) fio::write_record(listing_unit, text + fio::fmt_apart(listing_format, value(s), shift(s), sigma(s)));
    if (list_summary) fio::write_record(summary_unit, text + Value_Sigma_Text(summary_format, value(s), sigma(s)));
  }
  // Slots first..last, one line each.
  void block(int first, int last, const std::string& listing_format, const std::string& summary_format) const {
    // Both bounds are included, so a caller with n items from slot f passes f + n - 1; when last
    // is below first nothing is written.
    for (int s = first; s <= last; ++s) both("", s, listing_format, summary_format);
  }
};

// A value out of range is put back by subtracting the shift just applied: P0 at 0.95 shifted by
// 0.10 stands at 1.05 and returns to 0.95. Halving the multiplier as well makes the next step
// smaller, so the parameter is less likely to cross the limit again. The warnings are written
// whatever the output switches say, while the table at the end follows list_output.
void Microabsorption_Guards(Global_Call& call) {
  constexpr int P0 = 10;
  if (call.value(P0) > 1.0f) {
    call.repair(P0, call.value(P0) - call.shift(P0), call.sigma(P0));
    call.multiplier(P0) *= 0.5f;
    Write_Screen_Line(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    for (const char* line : {"", " ----> Warning! Microabsorption parameter P0 >1 !",
                             "       Program is fixing P0 to previous value (s.d. unreliable)"})
      fio::write_record(listing_unit, line);
  }
  // The lower limit holds for all three slots, 10 to 12, the upper limit above for slot 10 alone.
  // A value of exactly 0 is accepted, as is a P0 of exactly 1.
  for (int s = P0; s <= P0 + 2; ++s) {
    if (!(call.value(s) < 0.0f)) continue;
    call.repair(s, call.value(s) - call.shift(s), call.sigma(s));
    call.multiplier(s) *= 0.5f;
    Write_Screen_Line(" Warning! Some microabsorption parameter < 0");
    Write_Screen_Line(" Program is fixing such parameters to previous values! ");
    for (const char* line : {"", " ----> Warning! Some microabsorption parameter is negative!",
                             "    Program is fixing such parameters to previous values (s.d. unreliables)"})
      fio::write_record(listing_unit, line);
  }
  call.listing("");
  call.listing(" => Microabsorption parameters ==> ");
  call.listing("");
  for (int s = P0; s <= P0 + 2; ++s)
    call.listing(fio::fmt_apart("(1X,3F12.5)", call.value(s), call.shift(s), call.sigma(s)));
}

// The coefficients start at slot 14, so a count of 6 lists slots 14 to 19 and a count of 12 lists
// 14 to 25.
void Polynomial_Block(const Global_Call& call, int count) {
  call.listing(" => Background Polynomial Parameters ==>");
  call.summary(" => Background Polynomial Parameters ==>");
  call.block(14, 13 + count, "(5X,3G12.5)", "(29X,2G12.5)");
}

// The size and the sign of Nba choose which slots are listed and under which title; no value is
// changed here. The test for a background by points stands apart from the chain after it. An Nba
// of 1 with a positive sign matches no branch of the chain and is handled by File_Background,
// called later from Update_Global_Parameters.
void Background_Blocks(Global_Call& call) {
  const Pattern_Flags_Type& flags = Pattern_Slot(call.pattern);
  const int nba = std::abs(flags.Nba);
  const bool negative = flags.Nba_Sign < 0;
  if (Background_By_Points(call.pattern)) {
    const char* header = " => Background Parameters (linear interpolation)  ==>";
    call.listing(header);
    call.summary(header);
    // One slot per point from 14 on, so 20 points end at slot 33. The minimum keeps a long point
    // list from running past the last global slot.
    call.block(14, std::min(13 + nba, Global_Parameter_Slots), "(5X,3G15.6)", "(29X,2G15.6)");
  }
  if (nba == 0) {
    Polynomial_Block(call, 6);
  } else if (nba == 1 && negative) {
    Polynomial_Block(call, 6);
    call.listing(" => Background Debye-Parameters ==>");
    call.listing("     Bc       DBc       SBc           d       Dd        Sd");
    call.summary(" => Background Debye-Parameters ==>");
    call.summary("      Bc        SBc            d       Sd");
    for (int j = 0; j < 6; ++j) {
      // The two parameters of one Debye term lie six slots apart: the third term, j = 2, has Bc in
      // slot 28 and d in slot 34. Slots 26 to 37 are thus taken, clear of the polynomial in 14 to
      // 19.
      const int bc = 26 + j, d = 32 + j;
      call.listing(fio::fmt_apart("(3F10.4,2X,3F10.4)", call.value(bc), call.shift(bc), call.sigma(bc), call.value(d),
                                  call.shift(d), call.sigma(d)));
      call.summary(fio::fmt_apart("(2F10.4,2X,2F10.4)", call.value(bc), call.sigma(bc), call.value(d), call.sigma(d)));
    }
  } else if (nba == 3 && negative) {
    Polynomial_Block(call, 12);
  } else if (nba == 4 && negative) {
    call.listing(" =>  Cosine Fourier Background Parameters ==>");
    call.summary(" => Cosine Fourier Background Parameters ==>");
    call.block(14, 31, "(5X,3G12.5)", "(29X,2G12.5)");
  } else if (nba == 5 && negative) {
    call.listing(" =>  Chebychev Polynomials Background Parameters ==>");
    call.summary(" => Chebychev Polynomials Background Parameters ==>");
    call.block(14, 37, "(5X,3G12.5)", "(29X,2G12.5)");
  }
}

void Additional_Components(const Global_Call& call) {
  // The clamp keeps the slot range within the profiles there is room for. A count of 0 gives the
  // range 291 to 290, so only the title is written.
  const int count =
      std::clamp(at1(Global_Parameters.Background_Profile_Count, call.pattern), 0, Max_Background_Profiles);
  const char* header = " => Additional background coefficients (linear combination of user-given profiles)";
  call.listing(header);
  call.summary(header);
  call.block(291, 290 + count, "(5X,3F15.6)", "(29X,2F15.6)");
}

// A background read from a file, (1 + c) x + d and scaled a BK + b.
void File_Background(Global_Call& call) {
  // Unlike the microabsorption guards, these reset to 0 rather than to the previous value and
  // leave the multiplier alone. With c = 0 and d = 0 the abscissa x is unchanged, so the reset
  // falls back to the file's own scale. A value that is not refined is kept however large it is.
  // Both tests must come before the listings below, which print the repaired numbers.
  if (call.refined(16) && std::fabs(call.value(16)) > 0.1f) call.repair(16, 0.0f, 0.9999f);
  if (call.refined(17) && std::fabs(call.value(17)) > 3.0f) call.repair(17, 0.0f, 0.9999f);
  call.listing(" => Background transforming coefficients ==>");
  for (int s = 14; s <= 17; ++s)
    call.listing(fio::fmt_apart("(10X,3F16.6)", call.value(s), call.shift(s), call.sigma(s)));
  call.summary(" => Background transforming coefficients  ==>");
  call.summary("         a/Sa          b/Sb          c/Sc          d/Sd ");
  // The summary holds the four values on one row and their deviations on the next, so the columns
  // must stay in the order a, b, c, d in both.
  call.summary(fio::fmt_apart("(4F14.5)", call.value(14), call.value(15), call.value(16), call.value(17)));
  call.summary(fio::fmt_apart("(4F14.5)", call.sigma(14), call.sigma(15), call.sigma(16), call.sigma(17)));
}

void Instrument_Terms(const Global_Call& call) {
  const int p = call.pattern;
  const Pattern_Flags_Type& flags = Pattern_Slot(p);
  Global_Parameters_Type& G = Global_Parameters;
  const Resolution_Table_Type& T = Resolution_Table;
  call.listing("");
  call.summary("");
  if (flags.Uni == 1) {
    call.both(" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", 2, "(3F10.2)", "(2F10.2)");
    call.both(" => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", 3, "(3F10.2)", "(2F10.2)");
    // The effective constants are the slot value plus the one from the resolution table, and are
    // stored here whether or not anything is listed. Skipping this function when output is off
    // would leave them at the values of an earlier call.
    at1(G.Effective_Dtt1, p) = call.value(2) + at1(T.Dtt1_i, p);
    at1(G.Effective_Dtt2, p) = call.value(3) + at1(T.Dtt2_i, p);
    if (flags.Npr == 10) {
      call.both(" => T.O.F.- Zero-Thermal component      :", 4, "(3F10.4)", "(2F10.4)");
      call.both(" => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):", 5, "(3F10.4)", "(2F10.4)");
      call.both(" => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", 6, "(3F10.4)", "(2F10.4)");
      call.both(" => T.O.F.- X-cross-over (in 1/dsp)     :", 7, "(3F10.4)", "(2F10.4)");
      call.both(" => T.O.F.- Width of cross-over in  dsp :", 8, "(3F10.4)", "(2F10.4)");
      // Only slots 5 and 6 have a table term to add; the zero, the cross-over and its width in
      // slots 4, 7 and 8 are used here just for listing.
      at1(G.Effective_Dtt1t, p) = call.value(5) + at1(T.Dtt1t_i, p);
      at1(G.Effective_Dtt2t, p) = call.value(6) + at1(T.Dtt2t_i, p);
    }
  } else if (flags.Uni == 2) {
    call.both(" => Energy-StE1 (       Eo=StE1*s       ):", 2, "(3F12.5)", "(2F12.5)");
    call.both(" => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", 3, "(3F12.5)", "(2F12.5)");
  } else {
    // The displacement flag changes only the label; slot 2 is printed in either case.
    call.both(flags.Perp_Displacement ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ", 2,
              "(3F8.4)", "(2F8.4)");
    call.both(" => Sin(2theta)-shift parameter : ", 3, "(3F8.4)", "(2F8.4)");
  }
}

// Slots first..first+5 as the three lines " Values: ", " Shifts: " and
// " Sigmas: " of six numbers, on the listing only.
void Six_Slot_Lines(const Global_Call& call, int first) {
  // The caller gives the first slot of a full group of six, so first + 5 must not exceed the last
  // global slot.
  std::array<float, 6> values{}, shifts{}, sigmas{};
  for (int i = 0; i < 6; ++i) {
    values[i] = call.value(first + i);
    shifts[i] = call.shift(first + i);
    sigmas[i] = call.sigma(first + i);
  }
  const auto row = [](const char* text, const std::array<float, 6>& x) {
    return fio::fmt_apart("(A,6F12.5)", text, x[0], x[1], x[2], x[3], x[4], x[5]);
  };
  call.listing(row(" Values: ", values));
  call.listing(row(" Shifts: ", shifts));
  call.listing(row(" Sigmas: ", sigmas));
}

// The global slots of a Laue pattern: detector efficiency in slots 1-12,
// absorption in 13-40, incident spectrum from 41. The spectrum goes to both
// files, the absorption and the detector efficiency to the listing only.
void Laue_Blocks(const Global_Call& call, int job) {
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, call.pattern);
  // With no spectrum, absorption or efficiency model the slots have no meaning to list, so one
  // line goes to both files and the rest is skipped.
  if (laue.Inc_Spect == 0 && laue.Abs_Model == 0 && laue.Det_Eff == 0) {
    const char* line = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    call.listing(line);
    call.summary(line);
    return;
  }
  for (const char* line : {" => Global parameters of Laue pattern", ""}) {
    call.listing(line);
    call.summary(line);
  }
  constexpr int spectrum = 41;
  if (laue.Inc_Spect == 1) {
    const char* head = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    call.listing(head);
    call.summary(head);
    call.block(spectrum, spectrum + 59, "(1X,3F12.5)", "(1X,2F12.5)");
  } else if (laue.Inc_Spect > 2) {
    // Points given in the control file: their wavelengths stand in the
    // background-point positions, their fluxes in the slots from 41.
    const int points = std::min(laue.Inc_Spect, Global_Parameter_Slots - spectrum + 1);
    const char* head = " =>  Histogram coefficients for interpolating the incident spectrum ";
    call.listing(head);
    call.summary(head);
    call.listing("    Wavelength       Flux          Shift          Sigma ");
    // Point i has its flux in slot 40 + i, so the fifth point is in slot 45. The limit on points
    // makes the last one fall at most on the last global slot. The positions array may be shorter
    // than that, and a point beyond it is printed with wavelength 0 instead of reading out of
    // bounds.
    for (int i = 1; i <= points; ++i) {
      const int s = spectrum + i - 1;
      const float lambda =
          i <= Max_Background_Points ? Background_Points.Background_Position(i, call.pattern) : 0.0f;
      call.listing(fio::fmt_apart("(4F15.5)", lambda, call.value(s), call.shift(s), call.sigma(s)));
      call.summary(fio::fmt_apart("(3F15.5)", lambda, call.value(s), call.sigma(s)));
    }
  }
  if (laue.Abs_Model == 1) {
    call.listing(" => Coefficients for modelling the absorption correction");
    // The four exponential coefficients in slots 13 to 16 are printed as values only. The 24
    // Chebychev ones follow as 17 to 28 for the horizontal and 29 to 40 for the vertical variable,
    // ending just before the spectrum at 41.
    call.listing(fio::fmt_apart("(A,4F12.5)", " ->  A, B, C, D coefficients (exponential) ", call.value(13),
                                call.value(14), call.value(15), call.value(16)));
    call.listing(" -> Absorption Chebychev coefficients for horizontal variable ");
    Six_Slot_Lines(call, 17);
    Six_Slot_Lines(call, 23);
    call.listing(" -> Absorption Chebychev coefficients for vertical variable ");
    Six_Slot_Lines(call, 29);
    Six_Slot_Lines(call, 35);
    call.listing(" ");
  } else if (laue.Abs_Model == 2) {
    call.listing(" -> Absorption Coefficients for pseudo-spherical correction ");
    Six_Slot_Lines(call, 13);
  }
  if (laue.Det_Eff == 1) {
    call.listing(" -> Detector Efficiency correction coefficients ");
    // The job changes only this explanatory line; the same twelve slots are printed for all jobs.
    if (job == 0 || job == 2) call.listing("    The First coefficient is the synchrotron polarisation: rho ");
    Six_Slot_Lines(call, 1);
    Six_Slot_Lines(call, 7);
  }
}

}  // namespace

// All the slots are shifted and recorded first, then the guards repair what went out of range,
// each just before its own values are listed. That order matters, because the guards undo a step
// by means of the shifts left by the loop. The guards, the wavelength update and the effective
// time-of-flight constants change the model, so the function has to run in full even when both
// output switches are off.
void Update_Global_Parameters(int pattern, int& out_of_limits, bool list_output, bool list_summary,
                              std::vector<bool>& stored) {
  Global_Call call{pattern, list_output, list_summary};
  Shift_Results_Type& R = Shift_Results;
  for (int s = 1; s <= Global_Parameter_Slots; ++s) {
    float& v = call.value(s);
    const float m = call.multiplier(s);
    const int h = call.number(s);
    float& sigma = at1(R.Cycle_Sigma, s);
    float& shift = at1(R.Cycle_Shift, s);
    Shift_Refined_Item(v, m, h, Refinement_Control.R_gl, out_of_limits, sigma, shift);
    at1(call.recorded, s) = Record_Refined_Item(v, m, h, sigma, shift, stored);
  }
  const std::string header = fio::fmt("(A,I3)", " ==> GLOBAL PARAMETERS FOR PATTERN#", pattern);
  for (const std::string& line : {std::string(), header, std::string()}) {
    call.listing(line);
    call.summary(line);
  }
  Pattern_Flags_Type& flags = Pattern_Slot(pattern);
  // A Laue pattern uses the same slot numbers for other quantities, slots 10 to 12 being detector
  // efficiency rather than microabsorption. It must leave before the code below reads them as
  // wavelength, guards or background.
  if (flags.Uni == 10) {
    Laue_Blocks(call, flags.Job);
    return;
  }
  // The pattern flags hold their own copy of the wavelength, so a refined one has to be carried
  // over. Both entries get the same value. A value of 0 or less is not copied, and the pattern
  // keeps the wavelengths it had.
  if (call.refined(9) && call.value(9) > 0.0f) flags.Lambda = {call.value(9), call.value(9)};
  if (call.refined(Ratio_Slot) && call.value(Ratio_Slot) > 0.0f) flags.Lambda_Weight[1] = call.value(Ratio_Slot);

  if (list_output) {
    call.listing("");
    call.listing(" => Zero-point: " + fio::fmt_apart("(3F10.4)", call.value(1), call.shift(1), call.sigma(1)));
    if (call.refined(9))
      call.listing(" => Refined wavelength: " +
                   fio::fmt_apart("(3F10.6)", call.value(9), call.shift(9), call.sigma(9)));
    if (call.refined(Ratio_Slot))
      call.listing(" => Refined ratio(Lamba2/Lambda1): " +
                   fio::fmt_apart("(3F10.6)", call.value(13), call.shift(13), call.sigma(13)));
  }
  const bool microabsorption = flags.MORE == 1 || flags.MORE == 3;
  // Must precede the summary block, which prints slots 10 to 12 after any repair. The call does
  // not depend on the output switches, since it also corrects the values.
  if (microabsorption) Microabsorption_Guards(call);
  if (list_summary) {
    call.summary("");
    call.summary(" => Zero-point: " + Value_Sigma_Text("(2F10.4)", call.value(1), call.sigma(1)));
    if (call.refined(9))
      call.summary(" => Refined wavelength: " + Value_Sigma_Text("(2F10.6)", call.value(9), call.sigma(9)));
    if (call.refined(Ratio_Slot))
      call.summary(" => Refined ratio(Lamba2/Lambda1): " + Value_Sigma_Text("(2F10.6)", call.value(13), call.sigma(13)));
    if (microabsorption) {
      call.summary(" => Microabsorption parameters ==> ");
      for (int s = 10; s <= 12; ++s) call.summary(Value_Sigma_Text("(29X,2F12.5)", call.value(s), call.sigma(s)));
    }
  }
  Background_Blocks(call);
  if (flags.MORE == 2 || flags.MORE == 3) Additional_Components(call);
  if (std::abs(flags.Nba) == 1 && flags.Nba_Sign > 0) File_Background(call);
  Instrument_Terms(call);
  // Comes last, when the repairs and effective constants of this call are in place.
  if (list_summary) Write_Rpa_Pattern_Records(pattern);
}

}  // namespace tlvr::engine

// The numerical resolution table <code>_tof.irf of time-of-flight patterns
// refined without a resolution file: per bank the instrument constants and
// one row per listed reflection with the Gaussian variance, Lorentzian
// width, rise and decay constants and extra shift of its peak.
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// Read from the shared results at each call; zero or less means that no table is being written,
// and the writers below then do nothing.
int unit() { return Final_Output_Results.Tof_Irf_Unit; }

bool exported(int p) {
  // The range test on p stands before the lookup, so a pattern number outside 1..Max_Patterns
  // gives false and never indexes the flags.
  return unit() > 0 && p >= 1 && p <= Max_Patterns && at1(Final_Output_Results.Tof_Irf_Export, p);
}

}  // namespace

void Write_Tof_Irf_Header() {
  if (unit() <= 0) return;
  fio::write_record(unit(), "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  fio::write_record(unit(), "! To be used with function NPROF=9 in Pradex (Res=5)");
}

void Write_Tof_Irf_Bank_Header(int p) {
  if (!exported(p)) return;
  const int u = unit();
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  const Global_Parameters_Type& G = Global_Parameters;
  fio::write_formatted(u, "(A,I2)", "! ----------------------------------------------------  Bank", p);
  fio::write_record(u, "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  fio::write_record(u, "NPROF   9");
  fio::write_record(u, "!       Tof-min(us)       step      Tof-max(us)");
  fio::write_formatted(u, "(A,3F14.5)", "TOFRG", pat.Thmin, pat.Step, pat.Thmax);
  fio::write_record(u, "!             Zero        Dtt1              Dtt2");
  fio::write_formatted(u, "(A,3F14.5)", "ZD2TOF", G.Global_Value(1, p), G.Global_Value(2, p), G.Global_Value(3, p));
  fio::write_record(u, "!     TOF-TWOTH of the bank");
  fio::write_formatted(u, "(A,F12.3)", "TWOTH", G.Global_Value(9, p));
  fio::write_formatted(
      u, "(A,I2)",
      "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #", p);
  fio::write_record(u,
                    "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
  // Clears the row count and the last d-spacing for the new bank. The bank header must therefore
  // come before the bank's rows, and the rows before its end line.
  Tof_Irf_Bank = {};
}

void Write_Tof_Irf_Row(const Analysed_Reflection& r) {
  const int p = r.Pattern, j = r.Number;
  if (!exported(p)) return;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  // The allocation is tested first, as the extent is only meaningful for an allocated array.
  if (!R.REFS.allocated() || j < 1 || j > R.REFS.extent(0)) return;
  const float d = R.REFS(j, 4, p);
  // Keeps d rising by more than 0.001 within a bank, whatever the phase: after 1.2000, a row at
  // 1.2005 is dropped and one at 1.2015 is kept. Reflections must arrive in increasing d, or later
  // ones are lost. A NaN is dropped too.
  if (!(d - Tof_Irf_Bank.Last_D > 0.001f)) return;
  const int ph = r.Phase;
  // For Npr 10 the shift is what the position has beyond the linear term: position 10003, constant
  // 5000 and d 2 give 3.
  float shift = Phase_Pattern(ph, p).Npr == 10 ? r.Position - Global_Parameters.Global_Value(2, p) * d : 0.0f;
  // Special reflections add their own shift, read from the profile slot two past their code if
  // that slot exists.
  if (R.SPEC_REF(j, p)) {
    const int slot = R.ICOD(j, p) + 2;
    if (slot >= 1 && slot <= Profile_Parameter_Slots) shift += Profile_Parameters.Profile_Value(ph, slot, p);
  }
  fio::write_formatted(unit(), "(F12.5,5F14.5)", d, R.HALFG(j, p), R.HALFL(j, p), R.REFS(j, 5, p), R.REFS(j, 6, p),
                       shift);
  // Updated only for rows really written, so dropped reflections affect neither the spacing test
  // nor NPOINTS.
  Tof_Irf_Bank.Last_D = d;
  ++Tof_Irf_Bank.Rows;
}

void Write_Tof_Irf_Bank_End(int p) {
  if (!exported(p)) return;
  // The count stands after the rows because it is known only once they have all been written.
  fio::write_formatted(unit(), "(A,I6,A)", "NPOINTS", Tof_Irf_Bank.Rows,
                       "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  fio::write_record(unit(), "END");
}

}  // namespace tlvr::engine

// The resolution echo of the run set-up: each pattern's instrumental
// resolution, as its resolution file gave it, written to the run's listing;
// a time-of-flight pattern of kind 5 with lookup tables has the analytic
// coefficients that the tables replace set to 0.
#include <algorithm>  // min
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

namespace fio = tlvr::fortran_io;

constexpr int listing_unit = 7;  // the run's .out

// This and values() write to the same unit, so the order of the calls is the order of the records
// in the listing; a call without text gives an empty record, used as a spacer.
void line(std::string_view text = "") { fio::write_record(listing_unit, text); }

template <class... T>
void values(std::string_view format, const T&... v) {
  fio::write_formatted(listing_unit, format, v...);
}

// Serves both energy-dispersive echoes: table_lines() passes true and Echo_Resolution() passes
// false. The flag changes only the printed formula, "En(k)" against "En"; the three values come
// from the same fields either way.
void energy_lines(int p, bool table) {
  const Resolution_Table_Type& r = Resolution_Table;
  line(" => The resolution function is for Energy Dispersive mode");
  values("(A,F10.5,A)", " =>    Zero-inst: ", at1(r.Zero_i, p), " |");
  values("(A,F10.5,A)", " =>    StE1-inst: ", at1(r.Dtt1_i, p),
         table ? "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2"
               : "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
  values("(A,F10.5,A)", " =>    StE2-inst: ", at1(r.Dtt2_i, p), " |");
}

// Lists the tabulated widths of a pattern with Res 4 or 8. Res 8 has two more columns, S_L and
// D_L, so the header and the row format are both chosen by the same flag and have to be changed
// together.
void table_lines(int p) {
  const Resolution_Table_Type& r = Resolution_Table;
  const bool five = Pattern_Slot(p).Res == 8;
  if (Pattern_Slot(p).Uni == 2) energy_lines(p, true);
  line();
  line(five ? "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)"
            : "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
  line();
  // The row count is capped at Max_Resolution_Rows, so a larger IRF_NPTS does not index past the
  // stored rows; a count of 0 or less leaves only the header.
  for (int i = 1; i <= std::min(at1(r.IRF_NPTS, p), Max_Resolution_Rows); ++i) {
    if (five)
      values("(F12.4,4(2X,F12.6))", r.IRF_X(i, p), r.IRF_SIG(i, p), r.IRF_GAM(i, p), r.IRF_SL(i, p), r.IRF_DL(i, p));
    else
      values("(F12.4,4X,F12.6,3X,F12.6)", r.IRF_X(i, p), r.IRF_SIG(i, p), r.IRF_GAM(i, p));
  }
  line(" ");
}

// The rows of a table: d-spacing and the given columns.
void table_rows(int p, std::initializer_list<const Resolution_Table_Type::Table*> columns) {
  const Resolution_Table_Type& r = Resolution_Table;
  for (int i = 1; i <= std::min(at1(r.IRF_NPTS, p), Max_Resolution_Rows); ++i) {
    std::string text = fio::fmt("(F19.5)", r.IRF_X(i, p));
    for (const Resolution_Table_Type::Table* c : columns) text += "  " + fio::fmt("(F14.6)", (*c)(i, p));
    line(text);
  }
}

// The header is written as given, so its names must stand in the order of the arguments and line
// up with fields of 14 characters, 56 in all.
void four_values(std::string_view header, float a, float b, float c, float d) {
  line();
  line(header);
  values("(4F14.5)", a, b, c, d);
}

// Shared by the Res 5 and Res 6 echoes. The coefficients go from the highest index down to 0, the
// order of the headers.
void sigma_gamma(int p) {
  const Resolution_Table_Type& r = Resolution_Table;
  line();
  line("        Sig2_i        Sig1_i        Sig0_i");
  values("(3F14.5)", at1(r.Sig2_i, p), at1(r.Sig1_i, p), at1(r.Sig0_i, p));
  line();
  line("      Gamma2_i      Gamma1_i      Gamma0_i");
  values("(3F14.5)", at1(r.Gamma2_i, p), at1(r.Gamma1_i, p), at1(r.Gamma0_i, p));
}

// Changes the global Resolution_Table, not a copy, and only the entry of pattern p; the
// coefficients of the other patterns stay.
void zero(std::initializer_list<std::array<float, Max_Patterns>*> fields, int p) {
  for (auto* f : fields) at1(*f, p) = 0.0f;
}

// Besides writing, this can change the coefficients: for Res 5 with lookup tables, those that the
// tables replace are cleared after the sigma and gamma values have been listed. A Res other than 5
// or 6 gets no coefficient lines, only the time-of-flight range if one is set.
void time_of_flight_lines(int p) {
  Resolution_Table_Type& r = Resolution_Table;
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  if (s.Res == 5) {
    four_values("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i", at1(r.Dtt1_i, p), at1(r.Dtt2_i, p),
                at1(r.TwoThetaBank, p), at1(r.Zero_i, p));
    // Has to come before the zero() calls below, so that the listing shows sigma and gamma as they
    // were read. A second echo of the same pattern would list zeros wherever a table has replaced
    // them.
    sigma_gamma(p);
    if (s.Npr == 13) {
      line();
      line("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
    }
    const bool alfbet = at1(r.IRF_AlfBet_Table, p), siggam = at1(r.IRF_SigGam_Table, p);
    // With Npr 7 the table flags are passed over: no table is listed and no coefficient is
    // cleared.
    if (s.Npr == 7) {
    } else if (alfbet && siggam) {
      // Both tables are present, so all ten analytic coefficients are cleared. This case is tested
      // before the single-table ones, which would otherwise match first and clear only their own
      // share.
      zero({&r.Sig2_i, &r.Sig1_i, &r.Sig0_i, &r.Gamma2_i, &r.Gamma1_i, &r.Gamma0_i, &r.Alpha0_i, &r.Beta0_i,
            &r.Alpha1_i, &r.Beta1_i},
           p);
      line();
      line("      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
      line("          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)");
      table_rows(p, {&r.IRF_SIG, &r.IRF_GAM, &r.IRF_ALF, &r.IRF_BET, &r.IRF_SHF});
      line(" ");
      line("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ");
      line("  The calculation of the instrumental parameters are done by interpolating the above  values for each "
           "reflection");
    } else if (alfbet) {
      // Only alpha and beta are tabulated here; the sigma and gamma coefficients listed above stay
      // in force.
      zero({&r.Alpha0_i, &r.Beta0_i, &r.Alpha1_i, &r.Beta1_i}, p);
      line();
      line("      Variation of alpha and beta decay parameters with d-spacing:");
      line("          d-spacing          Alpha            Beta");
      table_rows(p, {&r.IRF_ALF, &r.IRF_BET});
      line(" ");
      line("  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ");
      line("  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for each "
           "reflection");
    } else if (siggam) {
      // The reverse case: the six sigma and gamma coefficients are cleared, while Alpha0_i to
      // Beta1_i keep their values.
      zero({&r.Sig2_i, &r.Sig1_i, &r.Sig0_i, &r.Gamma2_i, &r.Gamma1_i, &r.Gamma0_i}, p);
      line();
      line("      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
      line("          d-spacing          Sigma            Gamma");
      table_rows(p, {&r.IRF_SIG, &r.IRF_GAM});
      line(" ");
      line("  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
      line("  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for each "
           "reflection");
    } else {
      four_values("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i", at1(r.Alpha0_i, p), at1(r.Beta0_i, p),
                  at1(r.Alpha1_i, p), at1(r.Beta1_i, p));
      line();
    }
  } else if (s.Res == 6) {
    line();
    line("        Dtt1_i  TwoThetaBank");
    values("(2F14.5)", at1(r.Dtt1_i, p), at1(r.TwoThetaBank, p));
    // Res 6 has a second set of coefficients, the fields ending in "t_i", listed beside the plain
    // ones, together with xcross_i and wcross_i. No lookup table is consulted here and nothing is
    // cleared.
    four_values("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i", at1(r.Dtt1t_i, p), at1(r.Dtt2t_i, p),
                at1(r.xcross_i, p), at1(r.wcross_i, p));
    sigma_gamma(p);
    four_values("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i", at1(r.Alpha0_i, p), at1(r.Beta0_i, p),
                at1(r.Alpha1_i, p), at1(r.Beta1_i, p));
    line();
    four_values("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i", at1(r.Alpha0t_i, p), at1(r.Beta0t_i, p),
                at1(r.Alpha1t_i, p), at1(r.Beta1t_i, p));
    line();
  }
  // Stands outside the Res cases, so the limits are written for every pattern that reaches this
  // function with IRF_Range set.
  if (at1(r.IRF_Range, p)) {
    line();
    values("(A,F12.2,A,F12.2,A)", "  => Time of flight limited to the range: [", at1(r.Tof_min, p), " , ",
           at1(r.Tof_max, p), "] microseconds");
  }
}

// Writes two rows, k = 1 and 2, of the instrumental parameters. For Res -1 the same storage is
// read under other names: the column headed Eta-inst holds X_inst, the one headed X-inst holds
// Y_inst, and Z_inst is not listed.
void constant_wavelength_lines(int p) {
  const Resolution_Table_Type& r = Resolution_Table;
  const bool pseudo_voigt = Pattern_Slot(p).Res == -1;
  line();
  line(pseudo_voigt ? "   U-inst    V-inst     W-inst     Eta-inst    X-inst   "
                    : "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
  for (int k = 1; k <= 2; ++k) {
    if (pseudo_voigt)
      values("(5F11.5)", r.U_inst(k, p), r.V_inst(k, p), r.W_inst(k, p), r.X_inst(k, p), r.Y_inst(k, p));
    else
      values("(6F11.5)", r.U_inst(k, p), r.V_inst(k, p), r.W_inst(k, p), r.X_inst(k, p), r.Y_inst(k, p),
             r.Z_inst(k, p));
  }
  line();
}

}  // namespace

// The tests run in a fixed order. Res 4 or 8 is settled first, whatever Uni is, and table_lines()
// adds the energy lines itself when Uni is 2. Uni 1 then goes to the time-of-flight echo. The
// resolution data of the pattern must already be in Resolution_Table.
void Echo_Resolution(int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  line(" => Instrumental Resolution read from file: " + std::string(text::trimmed(at1(Resolution_File_Names, p))));
  // The title is one field for the whole table, not one per pattern, so this prints whatever it
  // holds at the time of the call.
  line(" => Title of data: " + std::string(text::trimmed(Resolution_Table.IRF_Title)));
  line();
  values("(A,I4,A,I4)", " => The resolution function is IRESOL:", s.Res, " for profile function #", s.Npr);
  line("    Input resolution parameters:");
  if (s.Res == 4 || s.Res == 8) {
    table_lines(p);
    return;
  }
  if (s.Uni == 1) {
    time_of_flight_lines(p);
    return;
  }
  // There is no return here: an energy-dispersive pattern goes on to constant_wavelength_lines(),
  // whose U to Z columns are the ones these notes explain.
  if (s.Uni == 2) {
    energy_lines(p, false);
    line("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    line("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (s.Npr == 7) line("    Strains affect U and Sizes affect W in energy space");
  }
  constant_wavelength_lines(p);
}

}  // namespace tlvr::engine

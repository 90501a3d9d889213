// The reflection files of the final output: the Fourier file .fou, the
// reflection file .hkl, the per-phase reflection file of a profile-matching
// phase and the summary of successive runs .sav, written row by row as the
// reflection analysis walks over the reflections of each phase.
#include <algorithm>  // max
#include <array>
#include <cmath>  // abs, cos, sin, sqrt
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"  // Fourier_Program_Columns
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr float two_pi = 6.2831853f;
constexpr float to_degrees = 57.29578f;

bool fourier_file(int n) { return Pattern_Slot(n).Fou != 0; }
bool reflection_file(int n) {
  const int hkl = Pattern_Slot(n).Hkl;
  return hkl != 0 && hkl != 10;
}
bool measured(int n) {
  const int job = Pattern_Slot(n).Job;
  return std::abs(job) < 2 || job == 4;
}

std::string phase_name(int ph, std::size_t width) { return text::pad_to(at1(Phase_Commands, ph).Phase_Name, width); }
std::string group_symbol(int ph) { return std::string(text::trimmed(at1(Phase_Symmetry, ph).Space_Group_Symbol)); }

std::array<float, 6> phase_cell(int ph, int n) {
  std::array<float, 6> cell{};
  for (int k = 1; k <= 6; ++k) at1(cell, k) = Profile_Parameters.Phase_Pattern_Cell(ph, k, n);
  return cell;
}

int vectors_of(int ph) { return std::max(at1(Phase_Flags, ph).Nvk, 0); }

// Propagation vector j of the phase, zero when the phase holds fewer.
std::array<float, 3> vector_of(int ph, int j) {
  const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, ph).K_Vector;
  return j >= 1 && j <= static_cast<int>(k.size()) ? at1(k, j) : std::array<float, 3>{};
}

// What the rows of one reflection write: the analysed reflection and what
// the reflection arrays and the phase's parameters hold of it.
struct Row {
  const Analysed_Reflection& r;
  int n = 0;   // pattern
  int ph = 0;  // phase
  float FF = 0.0f, A = 0.0f, B = 0.0f, Phase_Angle = 0.0f;
  int ICOD = 0;
  int h() const { return r.hkl[0]; }
  int k() const { return r.hkl[1]; }
  int l() const { return r.hkl[2]; }
  // sinT/lamb and Q from the spacing, 0 without one.
  float sin_theta_over_lambda() const { return r.d > 0.0f ? 0.5f / r.d : 0.0f; }
  float scattering_vector() const { return r.d > 0.0f ? two_pi / r.d : 0.0f; }
  // The deviation of F^2 on the scale of the structure factors: the
  // listing's sigma of the reflection times F^2 / Icalc, that of the
  // observed F^2 (the powder CIF's F^2meas).
  float structure_factor_sigma() const { return r.Sigma_F2_Meas; }
};

Row row_of(const Analysed_Reflection& r) {
  Row w{r, r.Pattern, r.Phase};
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int x = r.Number;
  if (R.FF.allocated() && R.FF.contains({x, w.n})) {
    w.FF = R.FF(x, w.n);
    w.A = R.ASFA(x, w.n);
    w.B = R.BSFA(x, w.n);
    w.Phase_Angle = R.FHASEN(x, w.n);
    w.ICOD = R.ICOD(x, w.n);
  }
  return w;
}

// F, F' and sigma' of the Fourier rows: the calculated amplitude, the
// observed one (the root of the observed F^2 the powder CIF gives, F^2meas)
// and its deviation from the listing's sigma of the reflection.
struct Fourier_Amplitudes {
  float F = 0.0f;
  float F_rel = 0.0f;
  float sigma_rel = 0.0f;
};

Fourier_Amplitudes fourier_amplitudes(const Row& w) {
  const int jbt = std::abs(at1(Phase_Flags, w.ph).Jbt);
  Fourier_Amplitudes a;
  a.F = jbt == 2 || jbt == 3 ? std::sqrt(std::abs(w.FF)) : std::sqrt(w.A * w.A + w.B * w.B);
  const double f2 = std::max(w.r.F2_Meas, 0.0f), sigma_f2 = w.r.Sigma_F2_Meas;
  a.F_rel = static_cast<float>(std::sqrt(f2));
  // sigma(F) = sqrt(F^2 + sigma(F^2)) - F, written so that no digit is lost:
  // sigma(F^2) / 2F for a strong reflection, sqrt(sigma(F^2)) at F = 0.
  if (sigma_f2 > 0.0) a.sigma_rel = static_cast<float>(sigma_f2 / (std::sqrt(f2 + sigma_f2) + std::sqrt(f2)));
  if (a.sigma_rel < 0.01f && a.F_rel < 0.01f) a.sigma_rel = 1.0f;
  return a;
}

void write_fou_row(const Row& w) {
  const Analysed_Reflection& r = w.r;
  if (r.Code != 1) return;
  const Fourier_Amplitudes a = fourier_amplitudes(w);
  constexpr int u = fourier_file_unit;
  const int fou = Pattern_Slot(w.n).Fou;
  // Rows of 1, 2 and 7 for other programs (the SHELX and charge-flipping
  // reflection lists), none of -7; the others in the columns the Fourier
  // program's input beside the file names (Fourier_Program_Columns).
  switch (fou) {
    case 1:
    case -1:
      fio::write_readable(u, "(3I5,4F10.4)", r.hkl, a.F, w.Phase_Angle, a.F_rel, a.sigma_rel);
      return;
    case 2:
    case -2:
    case 7:
      fio::write_readable(u, "(3I4,2F8.2)", r.hkl, a.F_rel, a.sigma_rel);
      return;
    case -7:
      return;
    default:
      break;
  }
  switch (Fourier_Program_Columns(fou)) {
    case Fourier_Columns::parts_and_fobs:
      fio::write_readable(u, "(3I4,3F12.4)", r.hkl, w.A, w.B, a.F_rel);
      break;
    case Fourier_Columns::map_parts_and_sigma:
      if (fou > 0)
        fio::write_readable(u, "(3I4,3F12.4)", r.hkl, a.F_rel * std::cos(w.Phase_Angle),
                             a.F_rel * std::sin(w.Phase_Angle), a.sigma_rel);
      else
        fio::write_readable(u, "(3I4,3F12.4)", r.hkl, w.A, w.B, a.sigma_rel);
      break;
    case Fourier_Columns::fobs_fcalc_phase:
      fio::write_readable(u, "(3I4,3F12.4)", r.hkl, a.F_rel, a.F, w.Phase_Angle * to_degrees);
      break;
  }
}

void write_hkl_heading(int ph, int n, int listed) {
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  constexpr int u = reflection_file_unit;
  if (pat.Hkl == -2) {
    fio::write_record(u, Reflection_File_Peak_Heading);
    return;
  }
  const Measured_Pattern_Type& data = at1(Measured_Patterns, n);
  fio::write_formatted(u, "(A,I3,1X,A15,1X,I6,A,I8,F8.2,A)", Reflection_File_Phase_Heading, ph, phase_name(ph, 15),
                       listed, " reflections, N&T: ", data.Numor, data.Tsamp,
                       "    (The # of eff. reflections may be lower)");
  fio::write_formatted(u, "(A,6F12.5)", "!  SPGR: " + group_symbol(ph) + ";  CELL: ", phase_cell(ph, n));
  const int nvk = vectors_of(ph);
  switch (pat.Hkl) {
    case 1:
      fio::write_record(u, measured(n)
                               ? " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic"
                               : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
      break;
    case 2:
      fio::write_record(u, "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
      break;
    case 3:
    case -3:
      fio::write_record(u, "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
      break;
    case 4:
      // The format of the rows below (2F14.4 and the code), which the
      // integrated-intensity reader reads them by: every field it names
      // stands on every row.
      fio::write_record(u, nvk == 0 ? "(3i4,2f14.4,i4)" : "(4i4,2f14.4,i4)");
      fio::write_formatted(u, "(F8.4,A)", pat.Lambda[0], "   0   0");
      if (nvk != 0) {
        fio::write_formatted(u, "(I4)", nvk);
        for (int j = 1; j <= nvk; ++j) fio::write_formatted(u, "(I3,3F10.5)", j, vector_of(ph, j));
      }
      break;
    case 5:
      if (nvk != 0) {
        fio::write_record(u, "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        fio::write_formatted(u, "(A,I3)", " Number of propagation vectors:", nvk);
        for (int j = 1; j <= nvk; ++j) fio::write_formatted(u, "(I3,2X,3F10.5)", j, vector_of(ph, j));
      } else {
        fio::write_formatted(u, "(A,F15.4)",
                             "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                             at1(Phase_Flags, ph).ATZ);
      }
      break;
    default:
      break;
  }
}

void write_hkl_row(const Row& w) {
  const Analysed_Reflection& r = w.r;
  const Pattern_Flags_Type& pat = Pattern_Slot(w.n);
  const bool is_measured = measured(w.n);
  if (!Reflection_File_Lists(r)) return;
  const bool vectors = vectors_of(w.ph) != 0;
  const bool tof = pat.Uni == 1;
  constexpr int u = reflection_file_unit;
  const float amplitude = std::sqrt(std::abs(w.FF));
  switch (pat.Hkl) {
    case 1:
      if (!is_measured) {
        fio::write_readable(u, "(3I4,I5,F13.2,F12.4,F12.4,2F10.6)", r.hkl, r.Mult, r.Icalc, amplitude, r.x0, r.d,
                             w.scattering_vector());
      } else if (vectors) {
        fio::write_readable(u, tof ? "(I3,3F8.4,I8,F9.5,2F10.3,2F9.2)" : "(I3,3F8.4,I8,F9.5,F10.3,F10.6,2F9.2)",
                             r.Ivk, r.Real_Hkl, r.Mult, r.d, r.x0, r.Hw, r.Iobs, r.Icalc);
      } else {
        fio::write_readable(u, tof ? "(I3,3I4,I6,F10.6,2F10.3,3F9.1)" : "(I3,3I4,I6,F10.6,F10.3,F10.6,3F9.1)", r.Code,
                             r.hkl, r.Mult, r.d, r.x0, r.Hw, r.Iobs, r.Icalc, r.Iobs - r.Icalc);
      }
      break;
    case 2:
      fio::write_readable(u, "(3I4,I8,F10.5,F10.4,F10.5,F10.3,F10.4)", r.hkl, r.Mult, w.sin_theta_over_lambda(), r.x0,
                           r.Hw, w.FF, w.structure_factor_sigma());
      break;
    case -2:
      fio::write_readable(u, "(3I4,F15.6,F15.4)", r.hkl, r.Hw, w.FF);
      break;
    case 3:
    case -3:
      fio::write_readable(u, "(3I4,I8,3F12.4,F16.4,I5)", r.hkl, r.Mult, w.A, w.B, r.x0, r.Icalc, w.ICOD);
      break;
    case 4:
      // Read back by the format its heading names: the columns stay.
      if (vectors)
        fio::write_formatted(u, "(4I4,2F14.4,A)", r.hkl, r.Ivk, w.FF, w.structure_factor_sigma(), "   1");
      else
        fio::write_formatted(u, "(3I4,2F14.4,A)", r.hkl, w.FF, w.structure_factor_sigma(), "   1");
      break;
    case 5:
      if (vectors)
        fio::write_readable(u, "(4I4,I5,F14.5,F14.4,2F14.5,F14.5)", r.hkl, r.Ivk, r.Mult, amplitude, r.x0, r.d,
                             w.scattering_vector(), w.FF);
      else
        fio::write_readable(u, "(3I4,I5,F14.5,F14.4,2F14.6,F14.5)", r.hkl, r.Mult, amplitude, r.x0, r.d,
                             w.scattering_vector(), w.FF);
      break;
    default:
      break;
  }
}

void write_phase_file_row(const Row& w) {
  const Analysed_Reflection& r = w.r;
  constexpr int u = phase_reflection_file_unit;
  const float value = std::max(0.001f, r.Phase_File_Value);
  const float deviation = std::max(0.002f, r.Phase_File_Deviation);
  if (vectors_of(w.ph) != 0)
    fio::write_formatted(u, "(4I4,I5,2F15.3,2(1X,F12.4))", r.hkl, r.Ivk, r.Mult, value, deviation, r.x0, r.Hw);
  else
    fio::write_formatted(u, "(3I4,I5,2F15.3,2(1X,F12.4))", r.hkl, r.Mult, value, deviation, r.x0, r.Hw);
}

void write_sav_row(const Row& w) {
  const Analysed_Reflection& r = w.r;
  const std::array<float, 2>& range = Pattern_Slot(w.n).Plot_Range;
  if (!(range[0] <= r.x0 && r.x0 <= range[1])) return;
  fio::write_formatted(summary_reflection_file_unit, "(4I4,F14.3,F12.4,F12.6)", r.hkl, r.Mult,
                       std::max(0.001f, r.Iobs), r.x0, r.d);
}

}  // namespace

bool Reflection_File_Lists(const Analysed_Reflection& r) {
  return reflection_file(r.Pattern) && (r.Code == 1 || (Pattern_Slot(r.Pattern).Hkl == 1 && measured(r.Pattern)));
}

void Write_Reflection_File_Headings(int phase, int pattern, int listed) {
  const int fou = Pattern_Slot(pattern).Fou;
  // The file of Fou 2 is the reflection list of the SHELX file (HKLF 3):
  // rows alone, as the SHELX readers take them.
  if (fou != 0 && fou != 7 && std::abs(fou) != 2)
    fio::write_formatted(fourier_file_unit, "(A,I3,1X,A30)", " Phase no.: ", phase, phase_name(phase, 30));
  // The file is not open where a user's files hold its names (nothing is written then).
  if (reflection_file(pattern) && fio::is_unit_open(reflection_file_unit)) write_hkl_heading(phase, pattern, listed);
}

void Write_Reflection_File_Rows(const Analysed_Reflection& r) {
  const Row w = row_of(r);
  if (fourier_file(w.n)) write_fou_row(w);
  if (reflection_file(w.n) && fio::is_unit_open(reflection_file_unit)) write_hkl_row(w);
}

void Write_Phase_Reflection_Rows(const Analysed_Reflection& r) {
  if (r.Code != 1 || std::abs(at1(Phase_Flags, r.Phase).Jbt) != 2) return;
  const Row w = row_of(r);
  write_phase_file_row(w);
  if (Run_Flags.Rpa == 2) write_sav_row(w);
}

void Write_Reflection_File_Endings(int /*phase*/, int pattern) {
  if (Pattern_Slot(pattern).Hkl == 1) fio::write_record(reflection_file_unit, "        ");
}

void Write_Phase_Hkl_Heading(int phase, int pattern) {
  constexpr int u = phase_reflection_file_unit;
  const Measured_Pattern_Type& data = at1(Measured_Patterns, pattern);
  fio::write_formatted(u, "(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", " Pattern#", pattern, " Phase No: ", phase,
                       phase_name(phase, 20), " Lambda: ", Pattern_Slot(pattern).Lambda[0], " CELL: ",
                       phase_cell(phase, pattern));
  fio::write_formatted(u, "(2I8,F8.2,3A)", Phase_Reflection_Count(phase, pattern), data.Numor, data.Tsamp, "  SPGr: ",
                       group_symbol(phase), "  <-- The number of effective reflections may be lower");
  const int nvk = vectors_of(phase);
  if (nvk == 0) return;
  fio::write_formatted(u, "(A,I3)", " Number of propagation vectors:", nvk);
  for (int j = 1; j <= nvk; ++j) fio::write_formatted(u, "(I3,2X,3F10.5)", j, vector_of(phase, j));
}

void Write_Sav_Pattern_Header(int pattern) {
  constexpr int u = summary_reflection_file_unit;
  std::string title = text::pad_to(Pcr_Title, title_width);
  if (title.starts_with("COMM")) title.erase(0, 4);
  fio::write_formatted(u, "(A)", title);
  const Measured_Pattern_Type& data = at1(Measured_Patterns, pattern);
  fio::write_formatted(u, "(2I8,F8.2)", Run_Flags.Nph, data.Numor, data.Tsamp);
}

void Write_Sav_Pattern_End(int /*pattern*/) { fio::write_formatted(summary_reflection_file_unit, "(I4)", -100); }

}  // namespace tlvr::engine

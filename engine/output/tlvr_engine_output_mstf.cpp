// The end of run of a magnetic phase: its list of magnetic reflections in
// the phase's reflection file of the pattern, coinciding reflections merged,
// with RF2; and, for SAVE_MAG_STRF phases in pattern 1, the .mstf file of
// every reflection's magnetic structure factor and magnetic interaction
// vector.
#include <algorithm>  // min, max, swap
#include <cmath>      // fabs
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

constexpr int listing_unit = 7;
// Write_Mstf_File has Open_Run_File prepare this unit before the list is written, and closes it
// itself afterwards.
constexpr int phase_reflection_unit = 16;

// Five records, as adjacent literals join into one. The last one titles the columns in the order
// write_mstf prints them: hkl and n, Q, real then imaginary M, real then imaginary projection, d.
const char* const mstf_header[] = {
    "   Magnetic structure factor and Magnetic Interaction vector from Pradex  ",
    "   They are calculated per a volume corresponding to the conventional crystallographic cell",
    "",
    "                                                  Real-Magnetic Structure Factor      Imag-Magnetic Structure "
    "Factor       Real-Magnetic Interaction Vector    Imag-Magnetic Interaction Vector",
    "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx         MIy         "
    "MIz           MpRx        MpRy        MpRz        MpIx        MpIy        MpIz        d-spacing",
};

// A reflection of the pattern's list with what the files write of it.
struct Magnetic_Reflection {
  int r = 0;  // slot in the pattern's list
  std::array<int, 3> hkl{};
  int n = 0;  // propagation vector, 0 none
  // hkl plus the propagation vector, in reciprocal cell units; plain hkl when n is 0.
  std::array<float, 3> Q{};
};

// Unpacks the indices from the reflection's code and adds its propagation vector. For example, hkl
// (1,0,0) with vector 1 = (0,0,0.5) gives Q = (1,0,0.5).
Magnetic_Reflection reflection_of(int r, int pattern, int phase) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  Magnetic_Reflection m;
  m.r = r;
  m.hkl = Unpack_Reflection_Code(R.IREFS(r, pattern)).hkl;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, phase).K_Vector;
  m.n = f.Nvk != 0 ? R.IHKL(r, pattern) : 0;
  for (int c = 0; c < 3; ++c) m.Q[static_cast<std::size_t>(c)] = static_cast<float>(m.hkl[static_cast<std::size_t>(c)]);
  // The vector number counts from 1. A number beyond the stored vectors leaves Q at hkl instead of
  // reading past the end.
  if (m.n >= 1 && m.n <= static_cast<int>(k.size()))
    for (std::size_t c = 0; c < 3; ++c) m.Q[c] += k[static_cast<std::size_t>(m.n - 1)][c];
  return m;
}

bool in_phase(int r, int pattern, int phase) {
  return Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, pattern)).phase == phase;
}

// The phase's cell in the pattern (the cell its structure factors used).
crystal_metrics::Cell_Type phase_cell(int phase, int pattern) { return Phase_Cell_In_Pattern(phase, pattern); }

// M minus its component along the scattering vector, in components along the
// cell axes: m_j = M_j / a_j, s = d Q.m, Mp_j = a_j (m_j - s e_j), e = G* d Q.
std::array<float, 3> interaction_vector(const std::array<float, 3>& M, const std::array<float, 3>& Q, float d,
                                        const crystal_metrics::Cell_Type& cell) {
  // For a cubic cell of 4, Q = (0,0,1), d = 4 and M = (1,0,2): m = (0.25,0,0.5), e = (0,0,0.25)
  // and s = 2, so Mp = (1,0,0) and the part along Q is gone. The result holds only if d belongs to
  // this Q and this cell, because d is what makes e a unit vector.
  std::array<double, 3> m{}, e{};
  for (int j = 0; j < 3; ++j) {
    const double a = cell.Lengths[static_cast<std::size_t>(j)];
    // A cell length of zero gives a zero component instead of a division by zero.
    m[static_cast<std::size_t>(j)] = a != 0.0 ? M[static_cast<std::size_t>(j)] / a : 0.0;
    for (int i = 0; i < 3; ++i) e[static_cast<std::size_t>(j)] += cell.GR[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] * d * Q[static_cast<std::size_t>(i)];
  }
  // Q is in reciprocal and m in direct axes, so their scalar product needs no metric tensor.
  const double s = d * (Q[0] * m[0] + Q[1] * m[1] + Q[2] * m[2]);
  std::array<float, 3> mp{};
  for (int j = 0; j < 3; ++j)
    mp[static_cast<std::size_t>(j)] = static_cast<float>(cell.Lengths[static_cast<std::size_t>(j)] * (m[static_cast<std::size_t>(j)] - s * e[static_cast<std::size_t>(j)]));
  return mp;
}

// Writes one record per reflection of the phase, without the intensity threshold or the merging
// that write_reflection_list applies.
void write_mstf(int pattern, int nref, int phase) {
  // The I2 field puts a blank before a one-digit phase number, so the name goes through
  // pack_string before it is used.
  const std::string name = std::string(
      text::trimmed(su::pack_string(std::string(text::trimmed(Control_Code)) + "_ph" + fio::fmt("(I2)", phase) + ".mstf")));
  int unit = -1;
  su::get_logunit(unit);
  // A failed open is reported and noted, and only this file is given up: the caller still goes on
  // to the reflection list.
  if (unit < 0 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    const std::string line = "Error opening the file: " + name;
    Write_Screen_Line(line);
    if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, line);
    Note_Output_Not_Opened(name);
    return;
  }
  for (const char* line : mstf_header) fio::write_record(unit, line);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const crystal_metrics::Cell_Type cell = phase_cell(phase, pattern);
  // The reflections beyond the data range were not computed by the last
  // cycle: their d and magnetic structure factor are computed here.
  const int reached = Last_Reflection_Reached(pattern);
  for (int r = 1; r <= nref; ++r) {
    if (!in_phase(r, pattern, phase)) continue;
    const Magnetic_Reflection m = reflection_of(r, pattern, phase);
    // This must come before Mhv is read below, since for a reflection beyond the range the call
    // also fills in the structure factor.
    const float d = r > reached ? Magnetic_Reflection_Vector(pattern, r) : R.REFS(r, 4, pattern);
    std::array<float, 3> re{}, im{};
    // Without a column for r in Mhv, re and im stay zero, and so do both interaction vectors.
    if (R.Mhv.contains({3, r}))
      for (int c = 0; c < 3; ++c) {
        re[static_cast<std::size_t>(c)] = R.Mhv(c + 1, r).real();
        im[static_cast<std::size_t>(c)] = R.Mhv(c + 1, r).imag();
      }
    // The projection is linear with real coefficients, so the real and imaginary parts can be
    // projected separately.
    const std::array<float, 3> pr = interaction_vector(re, m.Q, d, cell), pi = interaction_vector(im, m.Q, d, cell);
    fio::write_formatted(unit, "(4I4,2X,3F9.4,6F12.5,2X,6F12.5,2X,F12.5)", m.hkl, m.n, m.Q, re, im, pr, pi, d);
  }
  fio::close_unit(unit);
}

// One merged entry of the list.
struct Entry {
  // Supplies the indices, d and wavelength printed for the whole entry.
  int u = 0;  // the closing member
  double calc = 0.0, obs = 0.0;
  int mult = 0;
  bool excluded = false;
};

// The first global value is added to the reflection's position before it is compared with the
// pattern's limits. A position exactly on Thmin, Thmax or a region limit counts as excluded.
bool excluded_from_rf2(int u, int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  const float x = Reflection_Arrays.REFS(u, 2, pattern) + Global_Parameters.Global_Value(1, pattern);
  if (x >= s.Thmax || x <= s.Thmin) return true;
  const int regions = std::clamp(s.Nex, 0, Max_Excluded_Regions);
  for (int i = 1; i <= regions; ++i)
    if (x >= Background_Points.Excluded_Low(i, pattern) && x <= Background_Points.Excluded_High(i, pattern)) return true;
  return false;
}

void write_reflection_list(int pattern, int nref, int phase) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  auto position = [&](int r) { return R.REFS(r, 2, pattern); };
  auto ff = [&](int r) { return R.FF(r, pattern); };

  // The reflections of the phase with an intensity, grouped by position,
  // each group by decreasing FF.
  std::vector<int> selected;
  // A reflection with FF below 0.001, or with an FF that is not a number, is left out of both the
  // list and RF2.
  for (int r = 1; r <= nref; ++r)
    if (in_phase(r, pattern, phase) && ff(r) >= 0.001f) selected.push_back(r);
  // Grouping looks only at neighbours in the list, each compared with the first of its group, so
  // coinciding reflections must already stand next to each other.
  for (std::size_t first = 0; first < selected.size();) {
    std::size_t end = first + 1;
    while (end < selected.size() && std::fabs(position(selected[end]) - position(selected[first])) <= 0.001f) ++end;
    // Sorting brings equal intensities together, which the merging below needs because it compares
    // a reflection only with the next one: FF of 10, 4, 10 becomes 10, 10, 4, and the two tens can
    // merge.
    for (std::size_t i = first; i + 1 < end; ++i)
      for (std::size_t j = i + 1; j < end; ++j)
        if (ff(selected[j]) > ff(selected[i])) std::swap(selected[i], selected[j]);
    first = end;
  }

  std::vector<Entry> entries;
  Entry open;
  int members = 0;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const int u = selected[i];
    open.calc += ff(u);
    open.obs += R.BSFA(u, pattern);
    ++members;
    // The last reflection closes its entry in any case, so no open sum is lost.
    bool closes = i + 1 == selected.size();
    if (!closes) {
      const int v = selected[i + 1];
      const float sum = ff(u) + ff(v);
      // The intensities may differ by less than 0.1 percent of their mean. 100 and 100.05 differ
      // by 0.05 percent and merge; 100 and 101 differ by about 1 percent and stay apart.
      closes = position(v) - position(u) >= 0.001f || (sum != 0.0f && std::fabs(ff(u) - ff(v)) * 200.0f / sum >= 0.1f);
    }
    if (!closes) continue;
    open.u = u;
    // Each member counts with the multiplicity of the closing one: three members and an MLT of 2
    // give 6.
    open.mult = members * R.MLT(u, pattern);
    open.excluded = excluded_from_rf2(u, pattern);
    entries.push_back(open);
    // The sums must start from zero again for the next entry.
    open = Entry{};
    members = 0;
  }

  double difference = 0.0, observed = 0.0;
  for (const Entry& e : entries) {
    if (e.excluded) continue;
    difference += std::fabs(e.calc - e.obs);
    observed += e.obs;
  }
  // Entries with calc 90, obs 100 and calc 55, obs 50 give 100 * 15 / 150 = 10. An observed sum
  // that is zero, tiny or negative is replaced by 1 as divisor.
  const double rf2 = 100.0 * difference / (observed < 1.0e-20 ? 1.0 : observed);

  const int unit = phase_reflection_unit;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const std::string phase_name = text::pad_to(text::cut_to(at1(Phase_Commands, phase).Phase_Name, 30), 30);
  const Measured_Pattern_Type& data = at1(Measured_Patterns, pattern);
  fio::write_formatted(unit, "(A,I3,1X,A30)", "! Phase No: ", phase, phase_name);
  // The count includes the entries excluded from RF2, as they are listed too.
  fio::write_formatted(unit, "(2I8,F8.2,A,F6.2)", static_cast<int>(entries.size()), data.Numor, data.Tsamp,
                       " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", static_cast<float>(rf2));
  const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, phase).K_Vector;
  // Each entry says which wavelength it is of (Wl: 1, or 2 for the second
  // wavelength's copy of a reflection at its own position).
  if (f.Nvk == 0) {
    fio::write_record(unit, "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing  Wl");
  } else {
    fio::write_formatted(unit, "(A,I3,/,A)", " Number of propagation vectors:", f.Nvk, "          Kx        Ky        Kz ");
    for (int n = 1; n <= std::min(f.Nvk, static_cast<int>(k.size())); ++n)
      fio::write_formatted(unit, "(I3,2X,3F10.5)", n, k[static_cast<std::size_t>(n - 1)]);
    fio::write_record(unit,
                      "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing  Wl");
  }
  for (const Entry& e : entries) {
    const Magnetic_Reflection m = reflection_of(e.u, pattern, phase);
    // The blank remark is as long as the text, 17 characters, which keeps the records equally
    // wide.
    const std::string remark = e.excluded ? "Excluded from RF2" : std::string(17, ' ');
    const float d = R.REFS(e.u, 4, pattern);
    const int wavelength = Unpack_Reflection_Code(R.IREFS(e.u, pattern)).wavelength;
    if (f.Nvk == 0)
      fio::write_readable(unit, "(3I4,I5,2F14.3,F12.5,I4,3X,A)", m.hkl, e.mult, static_cast<float>(e.obs),
                          static_cast<float>(e.calc), d, wavelength, remark);
    else
      fio::write_readable(unit, "(4I4,I5,2F14.3,2X,3F8.4,F12.5,I4,3X,A)", m.hkl, R.IHKL(e.u, pattern), e.mult,
                          static_cast<float>(e.obs), static_cast<float>(e.calc), m.Q, d, wavelength, remark);
  }
}

}  // namespace

// Writes the .mstf file first, when it is asked for, then the phase's reflection list. A phase or
// pattern out of range returns before anything is opened.
void Write_Mstf_File(int pattern, int reflections, int phase) {
  if (phase < 1 || phase > Max_Phases || pattern < 1 || pattern > Max_Patterns) return;
  // Limits the loops to the rows FF really has. With FF not allocated the count is 0, and the list
  // file still gets its headings with no entries and an RF2 of 0.
  const int nref = std::clamp(reflections, 0, Reflection_Arrays.FF.allocated() ? Reflection_Arrays.FF.extent(0) : 0);
  if (at1(Phase_Commands, phase).Save_Mag_Strf && pattern == 1) write_mstf(pattern, nref, phase);
  Open_Run_File(10, pattern, phase);
  // An open error has to be dealt with here, before the list is written to the unit.
  Stop_On_Output_Open_Error();
  write_reflection_list(pattern, nref, phase);
  fio::close_unit(phase_reflection_unit);
}

}  // namespace tlvr::engine

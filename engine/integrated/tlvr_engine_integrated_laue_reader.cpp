// The reflection files of a Laue (or monochromatic single-crystal) pattern:
// every file of the pattern read once, at the call for its first phase, each
// reflection kept for the phase its line names (multiphase files) or for
// that first phase, and stored at the top of the reflection arrays, phase 1
// uppermost, with its code (forbidden or outside the wavelength range: 0),
// its wavelength, Lorentz factor and the Laue columns of its line, and the
// statistics of each phase.
#include <algorithm>  // max, min
#include <array>
#include <cmath>  // abs, isfinite, trunc
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"  // Pack_Reflection_Code
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace ru = tlvr::reflections_utilities;
using detail::integrated_file_unit;
using detail::integrated_listing;
using detail::Stop_On_Integrated_File;

int& Laue_Data_Type::Matched(int p, int r) {
  std::vector<int>& m = at1(Match, p);
  if (static_cast<int>(m.size()) <= r) m.resize(static_cast<std::size_t>(std::max(r, Dimension_Limits.MaxREFLX)) + 1, 0);
  return m[static_cast<std::size_t>(r)];
}

void Reset_Laue_Data() { Laue_Data = Laue_Data_Type{}; }

namespace {

constexpr std::size_t laue_line_chars = 200;
constexpr int x_d = 1, x_beta = 3, x_lambda = 4;  // positions in Laue_Raw_Reflection::x
constexpr std::array<std::string_view, 7> x_field_names = {"x1", "d", "x3", "beta", "lambda", "x6", "x7"};

// Where a Laue file is read: its name, pattern and line, for the messages.
struct Laue_File_Place {
  std::string file;
  int pattern = 0;
  int line = 0;
  std::string text() const {
    return "Laue reflection file " + file + " of pattern " + std::to_string(pattern) + ", line " +
           std::to_string(line);
  }
};

[[noreturn]] void stop_on_line(const Laue_File_Place& at, std::string_view field, std::string_view what) {
  Stop_On_Integrated_File(" Error in the list of Laue reflections ",
                          at.text() + ", field " + std::string(field) + ": " + std::string(what));
}

// The phases that take Laue data in pattern n (|Irf| 4).
bool laue_phase(int n, int ph) { return std::abs(Phase_Pattern(ph, n).Irf) == 4; }

// The line begins with the indices 0 0 0 (and nvk 0 for a phase with
// propagation vectors).
bool zero_indices(std::string_view text, bool with_vectors) {
  std::array<int, 3> hkl{};
  int nvk = 0;
  const fio::Runtime_Error_Kept kept;
  const int status = with_vectors ? fio::read_list(text, hkl, nvk) : fio::read_list(text, hkl);
  return status == 0 && hkl == std::array<int, 3>{} && nvk == 0;
}

// Reads file f of pattern n; its reflections join the pending lines of their
// phases. `first` is the phase of the first call, whose layout (nvk column)
// the lines follow and which takes the lines of a file without phase column.
void read_file(int n, int f, int first) {
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  const bool multiphase = laue.Multiphase;
  const bool with_vectors = at1(Phase_Flags, first).Nvk != 0;
  Laue_File_Place at{std::string(text::trimmed(at1(laue.File_Names, f))), n, 0};
  if (fio::open_unit(integrated_file_unit, at.file, fio::Open_Mode::read, fio::File_Status::old) != 0)
    Stop_On_Integrated_File(" Error opening a Laue reflection file ",
                            "the Laue reflection file " + at.file + " of pattern " + std::to_string(n) +
                                " cannot be opened");
  std::string line;
  const auto next_line = [&] {
    const fio::Runtime_Error_Kept kept;
    const bool read = fio::read_record(integrated_file_unit, line) == 0;
    if (read) ++at.line;
    return read;
  };
  if (!next_line())
    Stop_On_Integrated_File(" Error reading a Laue reflection file ",
                            "the Laue reflection file " + at.file + " of pattern " + std::to_string(n) +
                                " is empty: it has no title line");
  Write_Screen_Line(" => Reading Laue intensities from file " + at.file);
  while (next_line()) {
    const std::string text = line.substr(0, std::min(line.size(), laue_line_chars));
    if (!text.empty() && (text[0] == '!' || text[0] == '#')) continue;
    if (text::trimmed_length(text) == 0) continue;
    Laue_Raw_Reflection r;
    r.file = f;
    float phase = static_cast<float>(first);
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      if (with_vectors)
        status = multiphase ? fio::read_list(text, r.hkl, r.nvk, r.intensity, r.sigma, r.x, phase)
                            : fio::read_list(text, r.hkl, r.nvk, r.intensity, r.sigma, r.x);
      else
        status = multiphase ? fio::read_list(text, r.hkl, r.intensity, r.sigma, r.x, phase)
                            : fio::read_list(text, r.hkl, r.intensity, r.sigma, r.x);
    }
    // A line of zero indices ends the list, however short; any other line
    // that does not read is refused: the reflections after it are never
    // dropped without a word.
    if (status != 0 && zero_indices(text, with_vectors)) break;
    if (status != 0)
      stop_on_line(at, multiphase ? "h, k, l, I, sigma, x1 .. x7, phase" : "h, k, l, I, sigma, x1 .. x7",
                   "the line does not read as a reflection (" + std::to_string(r.x.size() + 5 + (with_vectors ? 1 : 0) +
                                                                                 (multiphase ? 1 : 0)) +
                       " numbers)");
    if (r.hkl == std::array<int, 3>{} && r.nvk == 0) break;
    for (int index : r.hkl)
      if (std::abs(index) > Max_Packed_Index)
        stop_on_line(at, "h, k, l",
                     fio::fmt("(3I5)", r.hkl) + " has an index outside -" + std::to_string(Max_Packed_Index) + ".." +
                         std::to_string(Max_Packed_Index));
    if (with_vectors && (r.nvk < 0 || r.nvk > std::abs(at1(Phase_Flags, first).Nvk)))
      stop_on_line(at, "nvk", "propagation vector " + std::to_string(r.nvk) + " of a phase with " +
                                  std::to_string(std::abs(at1(Phase_Flags, first).Nvk)));
    // A value that is no finite number would reach the sums and the
    // normal equations.
    if (!detail::Usable_Observation(r.intensity))
      stop_on_line(at, "I", "the intensity is not a finite number within 1.8E+19 (the least squares square it)");
    if (!detail::Usable_Observation(r.sigma))
      stop_on_line(at, "sigma",
                   "the standard deviation is not a finite number within 1.8E+19 (the least squares square it)");
    if (r.sigma < 0.0f)
      stop_on_line(at, "sigma", "the standard deviation " + fio::fmt("(G12.5)", r.sigma) + " is below zero");
    for (std::size_t c = 0; c < r.x.size(); ++c)
      if (!std::isfinite(r.x[c])) stop_on_line(at, x_field_names[c], "not a finite number");
    if (!(r.x[x_d] > 0.0f)) stop_on_line(at, "d", "the d-spacing " + fio::fmt("(G12.5)", r.x[x_d]) + " is not positive");
    if (!(r.x[x_lambda] > 0.0f))
      stop_on_line(at, "lambda", "the wavelength " + fio::fmt("(G12.5)", r.x[x_lambda]) + " is not positive");
    if (multiphase) {
      const float truncated = std::trunc(phase);
      if (!(truncated >= 1.0f && truncated <= static_cast<float>(Run_Flags.Nph)))
        stop_on_line(at, "phase", "phase " + fio::fmt("(G12.5)", phase) + " is not one of the " +
                                      std::to_string(Run_Flags.Nph) + " phases of the run");
      r.phase = static_cast<int>(truncated);
      if (!laue_phase(n, r.phase))
        stop_on_line(at, "phase", "phase " + std::to_string(r.phase) + " takes no Laue data in this pattern (Irf " +
                                      std::to_string(Phase_Pattern(r.phase, n).Irf) + ")");
    } else {
      r.phase = first;
    }
    at1(at1(Laue_Data.Pending, n), r.phase).push_back(r);
  }
  fio::close_unit(integrated_file_unit);
}

[[noreturn]] void stop_on_too_many(int n, long long needed) {
  const int max_reflx = Dimension_Limits.MaxREFLX;
  integrated_listing("(A,I4)", " -> Too many reflections!!! More than :", max_reflx);
  Write_Message_Value(" Too many reflections, more than :", max_reflx, 0.0f, 1);
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxREFLX, needed)) {
    integrated_listing("(A)", line);
    Write_Screen_Line(line);
  }
  Stop_On_Integrated_File(" Too many reflections ", "the Laue reflections of pattern " + std::to_string(n) +
                                                        " do not fit in the reflection arrays (MaxREFLX)");
}

// The reflection code of a kept reflection, with its listing lines.
int laue_code(int n, int k, const Laue_Raw_Reflection& r) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, k);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, k);
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  int code = 1;
  const bool nuclear_type = flags.Jbt == 0 || flags.Jbt == 10 || flags.Jbt == 4;
  if (ru::hkl_absenti(r.hkl, at1(Phase_Space_Group, k)) && nuclear_type) {
    if (sym.Centring_Count == 1 || sym.MagMat != 0) {
      code = -1;
    } else {
      code = 0;
      integrated_listing("(A,3I4,A,2(F12.2,A),I2,A)", " -> Reflection: (", r.hkl, ") with intensity:", r.intensity,
                         "(", r.sigma, ")  of set ", r.file, " is forbidden (excluded)");
    }
  }
  // A pattern without a wavelength range (a monochromatic set) takes every
  // wavelength.
  const float lambda = r.x[x_lambda];
  if (laue.Lambda_max > laue.Lambda_min && (lambda < laue.Lambda_min || lambda > laue.Lambda_max)) {
    code = 0;
    integrated_listing("(A,3I4,A,2(F12.2,A),I2,A,/,A,F8.5)", " -> Reflection: (", r.hkl, ") with intensity:",
                       r.intensity, "(", r.sigma, ")  of set ", r.file, " is excluded",
                       "    because it is outside then considered wavelength range. Observed Lambda =", lambda);
  }
  return code;
}

}  // namespace

void Read_Laue_Raw_Data(int n, int k) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(k, n);
  const int max_reflx = Dimension_Limits.MaxREFLX;

  // Step 1: the offsets of the earlier phases, the statistics.
  int observed_before = 0, generated_before = 0;
  for (int q = 1; q < k; ++q) {
    observed_before += std::max(Phase_Pattern(q, n).NRefl_Obs, 0);
    generated_before += std::max(Phase_Reflection_Count(q, n), 0);
  }
  Reset_Integrated_Stats(n, k, Integrated_Reader::laue);
  pp.Itypdata = 0;
  pp.NRefl_Obs = 0;

  // Step 2: the listing.
  integrated_listing("(A)", "");
  integrated_listing("(A)", " => Reading Laue (or monochromatic) raw intensity data:");
  if (pp.dlim > 0.001f)
    integrated_listing("(A,F7.4,A)", " => Only reflections with d > dmin: ", pp.dlim, " Angstroms are considered");

  // Step 3: the pattern's files, once.
  if (!at1(Laue_Data.Files_Read, n)) {
    const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
    const int files = std::min(laue.Laue_Sets, static_cast<int>(laue.File_Names.size()));
    if (files < 1)
      Stop_On_Integrated_File(" Zero reflections!! ", "pattern " + std::to_string(n) + " names no Laue reflection file");
    for (auto& pending : at1(Laue_Data.Pending, n)) pending.clear();
    for (int f = 1; f <= files; ++f) read_file(n, f, k);
    at1(Laue_Data.Files_Read, n) = true;
    bool any = false;
    for (const auto& pending : at1(Laue_Data.Pending, n)) any = any || !pending.empty();
    if (!any) {
      Write_Screen_Line(" No reflection read: Probably the format given in the INT file is wrong");
      Stop_On_Integrated_File(" Zero reflections!! ",
                              "the Laue reflection files of pattern " + std::to_string(n) + " hold no reflection");
    }
  }

  // The reflections of this phase, those of d at or above dmin kept.
  std::vector<Laue_Raw_Reflection>& pending = at1(at1(Laue_Data.Pending, n), k);
  int kept = 0;
  for (const Laue_Raw_Reflection& r : pending) {
    const float d = r.x[x_d];
    if (pp.dlim > d) continue;
    ++kept;
    const int t = observed_before + kept;
    if (t + generated_before > max_reflx)
      stop_on_too_many(n, static_cast<long long>(observed_before) + generated_before +
                              static_cast<long long>(pending.size()));
    const int i = max_reflx - t + 1;
    const float lambda = r.x[x_lambda];
    R.IREFS(i, n) = Pack_Reflection_Code(k, 1, r.hkl).value_or(0);
    R.FOBS(i, n) = r.intensity;
    R.SIGM(i, n) = r.sigma < 1.0e-8f ? 2.0f : r.sigma;
    R.IHKL(i, n) = r.nvk;
    R.Code_ph(i, n) = static_cast<std::int8_t>(r.phase);
    R.ICOD(i, n) = laue_code(n, k, r);
    R.IWW(i, n) = r.file;
    for (int slot = 1; slot <= Profile_Values_Per_Reflection; ++slot) R.REFS(i, slot, n) = 0.0f;
    R.REFS(i, 4, n) = 0.5f / d;
    R.REFS(i, 5, n) = lambda;
    R.REFS(i, 3, n) = 4.0f * (d / lambda) * (d / lambda);
    R.HALFG(i, n) = r.x[0];
    R.HALFL(i, n) = d;
    R.ALFI(i, n) = r.x[2];
    R.BETI(i, n) = r.x[x_beta];
    R.SL_I(i, n) = r.x[5];
    R.DL_I(i, n) = r.x[6];
    Laue_Data.Matched(n, i) = 0;
    Add_Integrated_Observation(n, k, R.FOBS(i, n), R.SIGM(i, n), r.nvk, R.ICOD(i, n), Integrated_Reader::laue);
  }
  pending.clear();
  pending.shrink_to_fit();

  // Steps 4 to 6: the counts, the statistics. The reflections fit their
  // arrays (checked above); what the matching and the calculation keep of
  // each observation is kept per reflection too, so the count of profile
  // points bounds nothing here.
  const int observed = observed_before + kept;
  pp.NRefl_Obs = kept;
  Close_Integrated_Stats(n, k, max_reflx - observed + 1, kept, Integrated_Reader::laue);
  Report_Integrated_Stats(n, k);
}

}  // namespace tlvr::engine

// The propagation vectors of a phase, with the vectors of a list completed by
// their opposites that are redundant, and the distance, angle and moment
// restraints the control file gives it, with the symmetry operation applied
// to their atoms.
#include <algorithm>  // min, max
#include <array>
#include <cmath>  // abs
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_data.h"  // Vector_Equivalent_To_Opposite
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using detail::to_both;
using detail::to_listing;
using detail::to_summary;

namespace {

constexpr int cubic_codes = 24;  // |code| up to 24: the cubic table

// The codeword of component c of vector k as the control file gives it.
float vector_codeword(const Phase_Block_Type& b, std::size_t k, std::size_t c) {
  const float cell = b.K_Vector_Code[k][c];
  if (!Codeword_State.Codes_Decoded || k >= b.K_Vector_Number.size()) return cell;
  return Encode_Codeword(b.K_Vector_Number[k][c], cell);
}

void echo_vectors(int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Block_Type& b = at1(Phase_Blocks, ph);
  const std::size_t nvk =
      std::min({static_cast<std::size_t>(std::max(f.Nvk, 0)), b.K_Vector.size(), b.K_Vector_Code.size()});
  // An opposite the reader added to a vector equivalent to its opposite
  // repeats that vector.
  std::vector<bool> used(nvk, true);
  const bool completed = f.Nvk_Minus == "Y";
  if (completed)
    for (std::size_t k = static_cast<std::size_t>(f.Nvk / 2); k < nvk; ++k)
      if (Vector_Equivalent_To_Opposite(ph, static_cast<int>(k) + 1)) used[k] = false;
  to_listing("");
  if (!completed) {
    to_listing(fio::fmt_apart("(A,I3)", " => Number of propagation vectors [K] = ", f.Nvk));
  } else {
    to_listing(" => The list of [K] vectors has been augmented with [-K]");
    to_listing("");
    to_listing("");
    to_listing(fio::fmt_apart("(A,I3,A)", " => Number of propagation vectors [K]+[-K] = ", f.Nvk,
                              " -> The effective number may be lower if some Ks are equivalent to -K"));
  }
  for (std::size_t k = 0; k < nvk; ++k) {
    const int number = static_cast<int>(k) + 1;
    const auto& v = b.K_Vector[k];
    to_listing(fio::fmt_apart("(A,I3,3F8.4)", " => Vector [K]: ", number, v[0], v[1], v[2]) +
               (used[k] ? "" : " -> Not used (eq. to a previous k-vector)"));
    to_listing(fio::fmt_apart("(A,I3,3F8.2)", "          Code: ", number, vector_codeword(b, k, 0),
                              vector_codeword(b, k, 1), vector_codeword(b, k, 2)));
  }
}

// The operation line of a restraint's atom: the entry of the operator table
// its code selects and the translation. A code that selects no entry stops
// the run: the restraint terms of the cycle would read outside the tables.
void operation_line(int ph, std::string_view kind, int index, int code, const std::array<float, 3>& t) {
  const bool hexagonal = std::abs(code) > cubic_codes;
  const int entry = Operator_Table_Entry(code, hexagonal);
  if (entry == 0)
    Stop_Warning_Box(fio::fmt("(A,I6,4A,I4,A,I3)", " => The operator code", code,
                              " names no symmetry operation (1..48, -1..-36): ", kind, " constraint", " no.", index,
                              " of phase", ph),
                     1);
  const std::string_view op = hexagonal ? cs::xyz_hex[static_cast<std::size_t>(entry - 1)]
                                        : cs::xyz_cub[static_cast<std::size_t>(entry - 1)];
  to_listing("     (" + fio::fmt("(I2)", entry) + ") " + std::string(14 - std::min<std::size_t>(op.size(), 14), ' ') +
             std::string(op) + " + {" + fio::fmt_apart("(3F8.4)", t[0], t[1], t[2]) + "}");
}

std::string label4(std::string_view label) { return text::pad_to(label, restraint_label_width); }

// The title of a block of restraints of phase ph: between empty lines in the
// listing, alone in the summary.
void restraint_title(std::string_view what, int ph) {
  const std::string title = fio::fmt("(2A,I3)", " => Constraints on ", what, ph);
  to_listing("");
  to_listing(title);
  to_listing("");
  to_summary(title);
}

void echo_distances(int ph) {
  const std::vector<Distance_Restraint_Type>& list = at1(Soft_Restraints, ph).Distances;
  const int count = std::min(at1(Phase_Flags, ph).Dis, static_cast<int>(list.size()));
  restraint_title("distances for phase", ph);
  for (int i = 1; i <= count; ++i) {
    const Distance_Restraint_Type& d = at1(list, i);
    const std::string line = "    Distance between " + label4(d.Label[0]) + " and " + label4(d.Label[1]) + " is " +
                             fio::fmt("(F9.5,A,F9.5)", d.Distance, " with standard error: ", d.Sigma);
    to_listing(line);
    to_listing(" -> The following operation will be applied to the second atom:");
    to_listing("    ITnum  Rotation part       Associated Translation");
    operation_line(ph, "distance", i, d.Code, d.Translation);
    to_summary(line);
  }
  to_summary("    (See output file *.OUT for symmetry details)");
}

void echo_angles(int ph) {
  const std::vector<Angle_Restraint_Type>& list = at1(Soft_Restraints, ph).Angles;
  const int count = std::min(at1(Phase_Flags, ph).Ang, static_cast<int>(list.size()));
  restraint_title("angles for phase", ph);
  for (int i = 1; i <= count; ++i) {
    const Angle_Restraint_Type& a = at1(list, i);
    const std::string line = "    Angle between atoms " + label4(a.Label[0]) + ", " + label4(a.Label[1]) + " and " +
                             label4(a.Label[2]) + " is " +
                             fio::fmt("(F9.5,A,F9.5)", a.Angle, " with standard error: ", a.Sigma);
    to_listing(line);
    to_listing(" -> The following operation will be applied to the second and third atoms:");
    to_listing("    ITnum  Rotation part       Associated Translation");
    operation_line(ph, "angle", i, a.Code[0], a.Translation[0]);
    operation_line(ph, "angle", i, a.Code[1], a.Translation[1]);
    to_summary(line);
  }
  to_summary("    (See output file *.OUT for symmetry details)");
}

void echo_moments(int ph) {
  const std::vector<Moment_Restraint_Type>& list = at1(Soft_Restraints, ph).Moments;
  const int count = std::min(at1(Phase_Flags, ph).Mom, static_cast<int>(list.size()));
  restraint_title("magnetic moments for phase", ph);
  for (int i = 1; i <= count; ++i) {
    const Moment_Restraint_Type& m = at1(list, i);
    to_both("    Moment of " + text::pad_to(m.Label, 2) + " is " +
            fio::fmt("(F8.3,A,F8.5)", m.Moment, " with standard error: ", m.Sigma));
    to_both("");
  }
}

}  // namespace

void Echo_Propagation_Vectors_And_Constraints(int ph) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  if (f.Nvk != 0) echo_vectors(ph);
  if (f.Dis != 0) echo_distances(ph);
  if (f.Ang != 0) echo_angles(ph);
  if (f.Mom != 0) echo_moments(ph);
}

}  // namespace tlvr::engine

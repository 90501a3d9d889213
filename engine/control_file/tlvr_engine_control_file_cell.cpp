// The cell of a phase in one pattern tied by the phase's Laue class: the
// values and codewords that the symmetry fixes, the reciprocal-metric
// coefficients of the cell, and the test of a cell that is no cell.
#include <array>
#include <cmath>  // fabs, isfinite
#include <optional>
#include <string>
#include <string_view>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"  // Phase_Named
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

// The unique axis of a monoclinic group from its setting text ("b", "-b",
// "c1" ...); blank when the text names none.
std::string shown_value(float x) { return fortran_io::detail::shortest_text(fortran_io::detail::Out_Item(x)); }

char unique_axis(const std::string& setting) {
  char first = setting.empty() ? ' ' : setting[0];
  if (first == '-') first = setting.size() > 1 ? setting[1] : ' ';
  return first == 'b' || first == 'c' || first == 'a' ? first : ' ';
}

}  // namespace

void Apply_Cell_Constraints(int phase, int pattern) {
  std::array<float, 6>& cell = Current_Cell;
  // The codewords of a, b, c, alpha, beta, gamma.
  float* code[6];
  for (int k = 0; k < 6; ++k) code[k] = &Profile_Parameters.Profile_Code(phase, 6 + k, pattern);
  enum { a, b, c, alpha, beta, gamma };
  const auto right = [&](std::initializer_list<int> angles) {
    for (int k : angles) {
      cell[k] = 90.0f;
      *code[k] = 0.0f;
    }
  };
  switch (at1(Phase_Symmetry, phase).Laue) {
    case 2:
      switch (unique_axis(at1(Phase_Space_Group, phase).Setting_Choice)) {
        case 'b': right({alpha, gamma}); break;
        case 'c': right({alpha, beta}); break;
        case 'a': right({beta, gamma}); break;
        default: break;
      }
      break;
    case 3: right({alpha, beta, gamma}); break;
    case 4:
    case 5:
      cell[b] = cell[a];
      *code[b] = *code[a];
      right({alpha, beta, gamma});
      break;
    case 6:
    case 7:
      cell[b] = cell[c] = cell[a];
      *code[b] = *code[c] = *code[a];
      cell[beta] = cell[gamma] = cell[alpha];
      *code[beta] = *code[gamma] = *code[alpha];
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      // The hk coefficient that the gamma slot carries equals A here.
      cell[b] = cell[a];
      *code[b] = *code[a];
      right({alpha, beta});
      cell[gamma] = 120.0f;
      *code[gamma] = *code[a];
      break;
    case 13:
    case 14:
      cell[b] = cell[c] = cell[a];
      *code[b] = *code[c] = *code[a];
      right({alpha, beta, gamma});
      break;
    default: break;
  }
  crystal_metrics::Cell_Type work;
  crystal_metrics::set_crystal_cell({cell[a], cell[b], cell[c]}, {cell[alpha], cell[beta], cell[gamma]}, work, "A");
  const auto& g = work.GR;
  Current_Metric[0][0] = g[0][0];
  Current_Metric[1][1] = g[1][1];
  Current_Metric[2][2] = g[2][2];
  Current_Metric[0][1] = 2.0f * g[0][1];
  Current_Metric[0][2] = 2.0f * g[0][2];
  Current_Metric[1][2] = 2.0f * g[1][2];
  if (!at1(Phase_Cell_Stored, phase)) {
    at1(Phase_Cell, phase) = work;
    at1(Phase_Cell_Stored, phase) = true;
  }
}

namespace {

// What makes the cell no cell: a value out of its range, or angles without
// volume; nothing for a cell.
std::optional<std::string> cell_fault(const crystal_metrics::Vec3<float>& lengths,
                                      const crystal_metrics::Vec3<float>& angles) {
  namespace cm = crystal_metrics;
  static constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  if (const std::optional<std::size_t> k = cm::cell_value_out_of_range(lengths, angles))
    return cm::cell_value_refusal(*k < 3 ? lengths[*k] : angles[*k - 3], *k, names[*k]);
  cm::Cell_Type work;
  cm::set_crystal_cell(lengths, angles, work, "A");
  const bool built = !cm::crys_error && std::isfinite(work.Dir_Vol) && work.Dir_Vol > 0.0f;
  cm::init_err_crys();
  if (built) return std::nullopt;
  return "the angles " + shown_value(angles[0]) + ", " + shown_value(angles[1]) + " and " + shown_value(angles[2]) +
         " give the cell no volume";
}

// As the cell routine takes it, an angle of 0 stands for 90.
float angle_taken(float angle) { return std::fabs(angle) < 1.0e-5f ? 90.0f : angle; }

}  // namespace

std::optional<std::string> Cell_Out_Of_Range(int phase, int pattern) {
  crystal_metrics::Vec3<float> lengths{}, angles{};
  for (std::size_t k = 0; k < 3; ++k) {
    lengths[k] = Profile_Parameters.Phase_Pattern_Cell(phase, static_cast<int>(k) + 1, pattern);
    angles[k] = angle_taken(Profile_Parameters.Phase_Pattern_Cell(phase, static_cast<int>(k) + 4, pattern));
  }
  const std::optional<std::string> fault = cell_fault(lengths, angles);
  if (!fault) return std::nullopt;
  return "The cell of " + detail::Phase_Named(phase) + " in pattern " + std::to_string(pattern) + ": " + *fault;
}

std::optional<std::string> Given_Cell_Angles_Fault(int phase, int pattern, const std::array<float, 3>& given) {
  const crystal_metrics::Vec3<float> angles = {angle_taken(given[0]), angle_taken(given[1]), angle_taken(given[2])};
  const std::optional<std::string> fault = cell_fault({1.0f, 1.0f, 1.0f}, angles);
  if (!fault) return std::nullopt;
  return "The cell of " + detail::Phase_Named(phase) + " in pattern " + std::to_string(pattern) + ": " + *fault;
}

namespace {

// The three values of the cell in the pattern from slot `first` (1 the
// edges, 4 the angles) against those given: the line that says the Laue
// class replaced them, when one differs by more than `tolerance` (of the
// value given, when `relative`).
std::optional<std::string> values_taken(std::string_view what, int phase, int pattern, int first,
                                        const std::array<float, 3>& given, float tolerance, bool relative,
                                        float (*as_taken)(float)) {
  std::array<float, 3> taken{};
  bool changed = false;
  for (std::size_t k = 0; k < 3; ++k) {
    taken[k] = Profile_Parameters.Phase_Pattern_Cell(phase, static_cast<int>(k) + first, pattern);
    // An edge of 0 is one not given: the class gives it.
    if (first == 1 && given[k] == 0.0f) continue;
    const float allowed = relative ? tolerance * std::fabs(as_taken(given[k])) : tolerance;
    changed = changed || std::fabs(as_taken(given[k]) - as_taken(taken[k])) > allowed;
  }
  if (!changed) return std::nullopt;
  return " => The " + std::string(what) + " " + shown_value(given[0]) + ", " + shown_value(given[1]) + " and " +
         shown_value(given[2]) + " of " + detail::Phase_Named(phase) + " in pattern " + std::to_string(pattern) +
         " are not those of its Laue class: " + shown_value(taken[0]) + ", " + shown_value(taken[1]) + " and " +
         shown_value(taken[2]) + " are taken";
}

float as_given(float x) { return x; }

}  // namespace

std::optional<std::string> Cell_Angles_Taken(int phase, int pattern, const std::array<float, 3>& given) {
  return values_taken("angles", phase, pattern, 4, given, 1.0e-3f, false, angle_taken);
}

std::optional<std::string> Cell_Edges_Taken(int phase, int pattern, const std::array<float, 3>& given) {
  return values_taken("edges", phase, pattern, 1, given, 1.0e-6f, true, as_given);
}

namespace detail {

std::string Phase_Named(int phase) {
  const std::string name(text::trimmed(at1(Phase_Commands, phase).Phase_Name));
  return "phase " + std::to_string(phase) + (name.empty() ? "" : " (" + text::cut_to(name, 20) + ")");
}

}  // namespace detail

}  // namespace tlvr::engine

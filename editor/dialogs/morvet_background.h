// The background and micro-absorption dialogs of a pattern page of the
// Refinement dialog: the background points (linear or cubic-spline
// interpolation, typed or imported from a .bgr file), the coefficients of
// the analytic backgrounds, and the micro-absorption coefficients, each
// refinable value with its refinement code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvr::editor {

inline constexpr int background_points_dialog = 127;
inline constexpr int background_model_dialog = 128;
inline constexpr int microabsorption_dialog = 132;

inline constexpr std::string_view two_points_text = "You need 2 points as minimum";
inline constexpr std::string_view five_points_text = "You need 5 points as minimum";

// The points of a .bgr file: position, intensity and codeword (the third
// number, 0 when the line has two), at most `limit` of them; `spline` when
// some line carried three numbers; `left_out` the points beyond the limit.
// Lines that begin with a blank or "!" and lines with another count of
// numbers (or a word that is not a number) are skipped. `error` names the
// file when it cannot be read; then nothing else is set.
struct Background_File_Points {
  std::vector<float> position, intensity, code;
  bool spline = false;
  int left_out = 0;
  std::string error;
};
Background_File_Points Read_Background_File(const std::string& file, int limit);

void Background_Points_Dialog(int pattern);
void Background_Model_Dialog(int pattern);
void Microabsorption_Dialog(int pattern);

}  // namespace tlvr::editor

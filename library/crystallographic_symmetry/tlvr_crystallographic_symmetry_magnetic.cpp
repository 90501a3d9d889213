// Magnetic operators: the moment rotation of an "MSYM u,v,w,value" text, the
// symbols of an operator with its moment rotation, and the moment text of a
// rotation.
#include <cstddef>
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_error_state.h"       // raise_error
#include "tlvr_fixed_text.h"        // stripped
#include "tlvr_fortran_io.h"        // read_list
#include "tlvr_math_3d.h"           // determ_a_i
#include "tlvr_one_based.h"         // zero_based
#include "tlvr_string_utilities.h"  // l_case

namespace tlvr::crystallographic_symmetry {

namespace {

// Empty components get a "0": ",y,z" -> "0,y,z", "x,y," -> "x,y,0" and the
// first ",," -> ",0,"; then blanks go.
std::string with_zero_components(std::string s) {
  s = std::string(text::trimmed(s));
  if (!s.empty() && s.front() == ',') s.insert(0, "0");
  if (!s.empty() && s.back() == ',') s += '0';
  if (const std::size_t p = s.find(",,"); p != std::string::npos) s.insert(p + 1, "0");
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

}  // namespace

void read_msymm(std::string_view text, Mat3<int>& rotation, float& value, bool check_det) {
  init_err_symm();
  rotation = {};
  value = 0.0f;
  const std::string work = string_utilities::l_case(text::stripped(text));
  const std::size_t last_comma = work.rfind(',');
  if (last_comma != std::string::npos) {
    // A value that cannot be read counts as 0 and is no error of the runtime.
    const bool io_error = fortran_io::fortran_io_error;
    const std::string io_message = fortran_io::fortran_io_error_message;
    float v = 0.0f;
    if (fortran_io::read_list(work.substr(last_comma + 1), v) == 0) value = v;
    fortran_io::fortran_io_error = io_error;
    fortran_io::fortran_io_error_message = io_message;
  }
  const auto blank_field = [&] { raise_error(symm_error, symm_error_text, " Blank operator field " + std::string(text)); };
  if (last_comma == std::string::npos) {
    blank_field();
    return;
  }
  std::size_t pos = (work.starts_with("msym") || work.starts_with("dsym")) ? 5 : 0;
  const std::size_t end = last_comma;
  for (int row = 0; row < 3; ++row) {
    int sign = 1;
    bool met = false;
    bool at_end = true;
    for (; pos < end; ++pos) {
      const char c = work[pos];
      if (c == ',' || c == '*') {
        at_end = false;
        break;
      }
      if (c == ' ') continue;
      if (c == '+' || c == '-') {
        sign = c == '+' ? 1 : -1;
        met = true;
      } else if (c == 'u' || c == 'v' || c == 'w') {
        rotation[row][static_cast<std::size_t>(c - 'u')] = sign;
        sign = 1;
        met = true;
      } else {
        raise_error(symm_error, symm_error_text, " Invalid character... " + std::string(1, c) + " in Sym. Op.");
        return;
      }
    }
    if (!met) {
      blank_field();
      return;
    }
    if (at_end) {
      // The text ends inside this component: it stands for the remaining rows.
      for (int r = row + 1; r < 3; ++r) rotation[r] = rotation[row];
      break;
    }
    ++pos;  // past the separator
  }
  if (check_det && math_3d::determ_a_i(rotation) == 0)
    raise_error(symm_error, symm_error_text, " The above operator is wrong " + std::string(text));
}

std::string get_shubnikov_operator_symbol(const Mat3<int>& rotation, const Mat3<int>& moment_rotation,
                                          const Vec3<float>& translation, bool second_style) {
  const std::string a = with_zero_components(get_symsymbi(rotation, translation, 25));
  std::string b = get_symsymbi(moment_rotation, {0.0f, 0.0f, 0.0f}, 25);
  for (char& c : b) {
    if (c == 'x') c = 'u';
    if (c == 'y') c = 'v';
    if (c == 'z') c = 'w';
  }
  b = with_zero_components(b);
  if (!second_style) return "(" + a + ";" + b + ")";
  std::string moments;
  for (char c : b) {
    if (c == 'u') moments += "mx";
    else if (c == 'v') moments += "my";
    else if (c == 'w') moments += "mz";
    else moments += c;
  }
  const int d = math_3d::determ_a_i(rotation);
  bool same = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) same = same && moment_rotation[i][j] == d * rotation[i][j];
  return a + " " + moments + " " + (same ? "+1" : "-1");
}

std::string decodmatmag(const Mat3<int>& rotation) {
  int index = 0;
  searchop(rotation, 1, 36, index);
  if (index == 0) return std::string(19, ' ');
  const int k = index > 0 ? index : -index;
  if (k <= 24) return mag_cub[zero_based(index > 0 ? k : k + 24)];
  // A rotation found only among the hexagonal entries is named by the
  // hexagonal table whatever the current axes.
  return std::string(mag_hex[zero_based(index > 0 ? k - 24 : k - 12)]);
}

}  // namespace tlvr::crystallographic_symmetry

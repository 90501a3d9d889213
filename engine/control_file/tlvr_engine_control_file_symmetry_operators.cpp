// The symmetry block of a phase: the operators of its space group or of the
// user's list (matrices, operator texts or Shubnikov operators), reduced to
// the list the structure factors use, with the magnetic and displacement
// matrices of each operator, the basis functions of the irreducible
// representations and the time reversal of a magnetic phase built from a
// space-group symbol.
#include <algorithm>  // clamp, max, min
#include <array>
#include <cctype>  // toupper
#include <cmath>    // fabs
#include <cstdlib>  // abs
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using cs::Mat3;
using cs::Vec3;

constexpr float centring_copy_tolerance = 1.0e-4f;
constexpr int max_time_reversal_values = 25;
constexpr std::size_t operator_text_width = 80;
constexpr std::size_t shubnikov_words = 10;
constexpr std::size_t shubnikov_word_width = 40;
constexpr int cubic_first = 1, cubic_last = 24, hexagonal_first = 25, hexagonal_last = 36;
constexpr std::string_view magnetic_kind = "Magnetic operator", displacement_kind = "Displacement operator";

std::string phase2(int phase) { return fio::fmt("(I2)", phase); }
std::string phase3(int phase) { return fio::fmt("(I3)", phase); }

bool magnetic_phase(int jbt) {
  const int j = std::abs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// The lattice a user's operator list declares: the centring translations
// of a Shubnikov block (Isy 2) that gives them, else the symbol's letter.
void declared_lattice(int isy, const Phase_Symmetry_Type& s, const std::string& symbol) {
  if (isy == 2 && s.Centring_Count >= 2) {
    std::vector<Vec3<float>> vectors;
    for (const auto& t : s.Centring_Translation) vectors.push_back({t[0], t[1], t[2]});
    cs::latsym(symbol, static_cast<int>(vectors.size()), vectors);
    cs::Lat_Num = s.Centring_Count;
  } else {
    cs::latsym(symbol);
  }
}

// A matrix and its phase read for one operator.
struct Operator_Matrix {
  Mat3<int> matrix{};
  float phase = 0.0f;
};

// One operator as the block gives it.
struct Operator_Read {
  Mat3<int> rotation{};
  Vec3<float> translation{};
  std::string text;
  std::vector<Operator_Matrix> displacements;
  std::vector<Operator_Matrix> magnetic;
};

// The reading of one phase's block: what the header decided and the work
// list of accepted operators.
struct Block_Reading {
  Block_Reading(int n, Phase_Symmetry_Type& s) : phase(n), sym(s) {}
  int phase = 0;
  Phase_Symmetry_Type& sym;
  int jbt = 0;
  int isy = 0;
  bool magnetic = false;
  bool basis_mode = false;
  int max_matrices = Max_Operator_Matrices;  // matrices of each kind per operator
  int slot_base = 0;                         // representation slots of the phases before
  bool hexagonal = false;
  int operators = 0;  // N
  bool generator_mode = false;
  bool shubnikov_integers = false;  // third Shubnikov words read as the time inversion
  std::vector<std::string> operator_texts;
  std::vector<int> indices;
  std::vector<Vec3<float>> translations;
  int counted = 0;
};

// The library's message of a failed step, as the stored error line holds it.
std::string library_message() { return std::string(text::trimmed(cs::symm_error_text)); }

// The library's refusal of an operator of the phase, with the operator and
// the line that holds it; false.
bool operator_refused(const Block_Reading& r, std::string_view text) {
  Set_Reader_Error(100, {library_message(), " Operator " + text::cut_to(text, operator_text_width) + " of phase " +
                                                phase2(r.phase) + ", line: " + fio::fmt("(I6)", Control_Line_Count())});
  return false;
}

// The next line of the text forms, left-adjusted, comment lines skipped; it
// is kept in the phase's symmetry lines.
bool next_symmetry_line(Block_Reading& r, std::string& line) {
  std::string raw;
  do {
    if (!Read_Text_Line(raw)) {
      Report_Line_Read_Error(true);
      return false;
    }
    line = std::string(text::trimmed(su::left_adjusted(raw)));
  } while (!line.empty() && line[0] == '!');
  if (static_cast<int>(r.sym.Sym_Text.size()) >= Max_Symmetry_Lines) {
    Set_Reader_Error(100, {" More than 7680 symmetry lines for phase " + phase2(r.phase)});
    return false;
  }
  r.sym.Sym_Text.push_back(text::cut_to(raw, symmetry_line_width));
  return true;
}

bool read_header(Block_Reading& r) {
  Phase_Symmetry_Type& s = r.sym;
  const std::string what = "the symmetry line of phase " + std::to_string(r.phase);
  if (r.jbt == 15)
    return Read_Data_Record({.fields = "iiiii", .what = what, .labels = "Nsym Cen Laue DepMat MagMat"}, s.Nsym, s.Cen,
                            s.Laue, s.DepMat, s.MagMat);
  if (r.isy != -2)
    return Read_Data_Record({.fields = "iiii", .what = what, .labels = "Nsym Cen Laue MagMat"}, s.Nsym, s.Cen, s.Laue,
                            s.MagMat);
  if (!Read_Data_Record({.fields = "iiiii", .what = what, .labels = "Nsym Cen Laue Ireps N_Bas"}, s.Nsym, s.Cen, s.Laue,
                        s.MagMat, s.N_Bas))
    return false;
  if (s.N_Bas < 0 || s.N_Bas > Max_Basis_Functions) {
    Set_Reader_Error(100, {" At most 12 basis functions per representation. Phase: " + phase3(r.phase)});
    return false;
  }
  return Read_Data_Record({.fields = "iiiiiiiiiiii",
                           .what = "the Real(0)-Imaginary(1) line of phase " + std::to_string(r.phase) + " (N_Bas = " +
                                   std::to_string(s.N_Bas) + ")",
                           .least = s.N_Bas,
                           .most = s.N_Bas},
                          s.Basis_Kind);
}

// Header of a phase whose operators follow (Isy not 0); false with the
// reader's error set.
bool read_listed_header(Block_Reading& r, const std::string& symbol) {
  Phase_Symmetry_Type& s = r.sym;
  if (!read_header(r)) return false;
  if (r.isy == 2) s.MagMat = 1;
  if (r.basis_mode) {
    int total = 0;
    for (int k = 1; k <= r.phase; ++k) total += std::abs(at1(Phase_Symmetry, k).MagMat);
    Basis_Functions.Irrep_Total = total;
    r.slot_base = total - std::abs(s.MagMat);
    if (total > Max_Representation_Slots) {
      Set_Reader_Error(100, {" Too many irreducible representations. Phase: " + phase3(r.phase)});
      return false;
    }
  }
  if (!r.magnetic) s.MagMat = 0;
  if (r.jbt != 15) s.DepMat = 0;
  if (s.MagMat > r.max_matrices) {
    Set_Reader_Error(100, {" Too many magnetic rotation matrices in phase " + phase2(r.phase)});
    return false;
  }
  if (s.DepMat > r.max_matrices) {
    Set_Reader_Error(100, {" Too many atomic shifts rotation matrices in phase " + phase2(r.phase)});
    return false;
  }
  r.operators = s.Nsym;
  declared_lattice(r.isy, s, symbol);
  const int lattice = cs::Lat_Num;
  if (s.MagMat == 0) {
    s.Sym_Factor = static_cast<float>(s.Cen * lattice);
    s.Sym_Factor_Sq = s.Cen * lattice * s.Cen * lattice;
    cs::Lat_Num = 1;
  } else {
    s.Sym_Factor = static_cast<float>(lattice);
    s.Sym_Factor_Sq = lattice * lattice;
  }
  r.hexagonal = s.Laue >= 8 && s.Laue <= 12;
  cs::Hexa_Axes = r.hexagonal;
  return true;
}

// The signed index of a magnetic or displacement matrix among the rotations
// of the group's table (the cubic one, or the hexagonal one for a hexagonal
// group), 0 when it is none of them; the library's reason then.
int group_table_index(bool hexagonal, const Mat3<int>& m, std::string& reason) {
  int index = 0;
  if (hexagonal)
    cs::searchop(m, hexagonal_first, hexagonal_last, index);
  else
    cs::searchop(m, cubic_first, cubic_last, index);
  if (index == 0) reason = library_message();
  cs::init_err_symm();
  return index;
}

// A matrix of an operator that is no rotation of the group (times -1 for a
// time reversal or an improper rotation) moves no moment as the structure
// factors take them: refused with the reason, the line's text and its line.
bool matrix_of_group(const Block_Reading& r, const Mat3<int>& m, std::string_view kind, std::string_view text) {
  std::string reason;
  if (group_table_index(r.hexagonal, m, reason) != 0) return true;
  Set_Reader_Error(100, {reason, " " + std::string(kind) + " " + text::cut_to(text, operator_text_width) +
                                     " of phase " + phase2(r.phase) + " is no rotation of the group, line: " +
                                     fio::fmt("(I6)", Control_Line_Count())});
  return false;
}

// A displacement (DSYM) or magnetic (MSYM) line of the text form; a line
// that does not read as one, or whose matrix is no rotation of the group, is
// refused with its text and its line.
bool read_matrix_line(Block_Reading& r, Operator_Matrix& m, std::string_view kind) {
  std::string line;
  if (!next_symmetry_line(r, line)) return false;
  std::string reason;
  if (!Read_Magnetic_Operator(line, m.matrix, m.phase, false, reason)) {
    Set_Reader_Error(100, {reason, " " + std::string(kind) + " " + text::cut_to(line, operator_text_width) +
                                       " of phase " + phase2(r.phase) + ", line: " + fio::fmt("(I6)", Control_Line_Count())});
    return false;
  }
  return matrix_of_group(r, m.matrix, kind, line);
}

// The basis vectors of one representation, from column 5 of a BASR or BASI
// line.
bool read_basis_line(Block_Reading& r, int operator_number, int slot, bool imaginary) {
  std::string line;
  if (!next_symmetry_line(r, line)) return false;
  std::vector<float> values(static_cast<std::size_t>(3 * r.sym.N_Bas), 0.0f);
  if (!read_list_quietly(line.size() > 4 ? std::string_view(line).substr(4) : std::string_view(), values)) {
    Set_Reader_Error(100, {std::string(imaginary ? " Error Reading BASI!" : " Error Reading BASR!") +
                           " ...less Basis Functions than asked. Phase: " + phase2(r.phase)});
    return false;
  }
  if (operator_number > Max_Symmetry_Operators) return true;
  auto& table = imaginary ? Basis_Functions.Basis_Imag : Basis_Functions.Basis_Real;
  for (int b = 1; b <= r.sym.N_Bas; ++b)
    for (int c = 0; c < 3; ++c) table(b, slot, operator_number)[c] = values[static_cast<std::size_t>(3 * (b - 1) + c)];
  return true;
}

// The matrix lines ("iiiiiiiiif") of an operator given as integers, each a
// rotation of the group.
bool read_integer_matrices(const Block_Reading& r, int count, std::string_view kind,
                           std::vector<Operator_Matrix>& into) {
  for (int k = 0; k < count; ++k) {
    Operator_Matrix m;
    if (!Read_Data_Record({.fields = "iiiiiiiiif", .what = "a matrix line of an operator",
                           .labels = "R11 R12 R13 R21 R22 R23 R31 R32 R33 Phase"},
                          m.matrix, m.phase))
      return false;
    if (!matrix_of_group(r, m.matrix, kind, cs::get_symsymbi(m.matrix, {0.0f, 0.0f, 0.0f}, operator_text_width)))
      return false;
    into.push_back(m);
  }
  return true;
}

// A word that is one whole number and nothing else ("-1", "+1"; not "1,0,0"
// or "1.0").
bool whole_number_word(std::string_view word, int& value) {
  const std::string_view w = text::stripped(word);
  const std::size_t at = !w.empty() && (w[0] == '+' || w[0] == '-') ? 1 : 0;
  if (at == w.size() || w.size() - at > 9) return false;
  for (std::size_t i = at; i < w.size(); ++i)
    if (w[i] < '0' || w[i] > '9') return false;
  value = std::stoi(std::string(w[0] == '+' ? w.substr(1) : w));
  return true;
}

std::string shubnikov_error(const char* text, const std::string& line, const char* tail, int phase) {
  return text::cut_to(std::string(text) + line + tail + phase2(phase), su::message_line_width);
}

// A Shubnikov operator: a first word, then the operator with its time
// inversion or the operator and the magnetic part.
bool read_shubnikov_operator(Block_Reading& r, std::string line, Operator_Read& op) {
  if (const std::size_t bang = line.find('!'); bang != std::string::npos && bang > 0) line.erase(bang);
  line = std::string(text::trimmed(line));
  std::vector<std::string> words(shubnikov_words);
  int count = 0;
  su::getword(line, words, count);
  const bool split_failed = su::string_error;
  su::init_err_string();
  const std::string check = Check_Line_Text(Control_Line_Count());
  if (split_failed || count < 2 || count > 4) {
    Set_Reader_Error(100, {shubnikov_error(" Error in Shubnikov operator: ", line, ", for phase: ", r.phase), check});
    return false;
  }
  for (std::string& w : words) w = text::cut_to(w, shubnikov_word_width);
  const auto time_inversion_error = [&] {
    Set_Reader_Error(100, {shubnikov_error(" Error Reading the time inversion part of the operator: ", line,
                                           "  for phase: ", r.phase),
                           check});
    return false;
  };
  // The time inversion keeps the moments (+1) or reverses them (-1).
  const auto time_inversion_of = [&](int t) {
    if (t == 1 || t == -1) return true;
    Set_Reader_Error(100, {shubnikov_error(" The time inversion of a Shubnikov operator is +1 or -1: ", line,
                                           "  for phase: ", r.phase),
                           check});
    return false;
  };
  std::optional<int> time_inversion;
  Mat3<int> magnetic{};
  if (count == 2) {
    const std::string& word = words[1];
    const std::size_t comma = word.find_last_of(',');
    int t = 0;
    if (comma == std::string::npos || !whole_number_word(std::string_view(word).substr(comma + 1), t))
      return time_inversion_error();
    if (!time_inversion_of(t)) return false;
    op.text = word.substr(0, comma);
    time_inversion = t;
  } else {
    op.text = words[1];
    const std::string& part = words[2];
    const bool written_as_moments = part.find_first_of("uU") != std::string::npos ||
                                    part.find("mx") != std::string::npos || part.find("MX") != std::string::npos;
    if (r.shubnikov_integers || !written_as_moments) {
      int t = 0;
      if (!whole_number_word(part, t)) return time_inversion_error();
      if (!time_inversion_of(t)) return false;
      time_inversion = t;
      r.shubnikov_integers = true;
    } else {
      std::string moments = part;
      if (moments.find_first_of("uU") == std::string::npos) {
        std::string rewritten;
        for (char c : moments) {
          if (c == 'm' || c == 'M' || c == ' ') continue;
          if (c == 'x' || c == 'y' || c == 'z') c = static_cast<char>('u' + (c - 'x'));
          if (c == 'X' || c == 'Y' || c == 'Z') c = static_cast<char>('U' + (c - 'X'));
          rewritten += c;
        }
        moments = rewritten;
      }
      float unused = 0.0f;
      std::string reason;
      if (!Read_Magnetic_Operator(moments, magnetic, unused, false, reason) ||
          group_table_index(r.hexagonal, magnetic, reason) == 0) {
        Set_Reader_Error(100, {reason, text::cut_to(" Magnetic part of the Shubnikov operator: " + line +
                                                        ", for phase: " + phase2(r.phase) +
                                                        ", line: " + fio::fmt("(I6)", Control_Line_Count()),
                                                    su::message_line_width)});
        return false;
      }
    }
  }
  cs::read_xsym(op.text, 1, op.rotation, op.translation);
  if (cs::symm_error) return operator_refused(r, op.text);
  if (time_inversion) {
    const int sign = math_3d::determ_a_i(op.rotation) * *time_inversion;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) magnetic[i][j] = sign * op.rotation[i][j];
  }
  op.magnetic.push_back({magnetic, 0.0f});
  return true;
}

// Operator i of the block with its further lines.
bool read_operator(Block_Reading& r, int i, Operator_Read& op) {
  const Phase_Symmetry_Type& s = r.sym;
  if (r.isy == 0) {
    const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, r.phase);
    const cs::Seitz_Operator_Type& g = group.SymOp.at(static_cast<std::size_t>(i - 1));
    op.rotation = g.Rotation;
    op.translation = g.Translation;
    return true;
  }
  if (r.isy == 1) {
    Mat3<int>& m = op.rotation;
    Vec3<float>& t = op.translation;
    if (!Read_Data_Record({.fields = "iiifiiifiiif",
                           .what = "the line of operator " + std::to_string(i) + " of phase " + std::to_string(r.phase),
                           .labels = "S11 S12 S13 T1 S21 S22 S23 T2 S31 S32 S33 T3"},
                          m[0][0], m[0][1], m[0][2], t[0], m[1][0], m[1][1], m[1][2], t[1], m[2][0],
                          m[2][1], m[2][2], t[2]))
      return false;
    op.text = cs::get_symsymbi(m, t, operator_text_width);
    if (r.jbt == 15 && !read_integer_matrices(r, s.DepMat, displacement_kind, op.displacements)) return false;
    return !r.magnetic || read_integer_matrices(r, s.MagMat, magnetic_kind, op.magnetic);
  }
  std::string line;
  if (!next_symmetry_line(r, line)) return false;
  if (i == 1 && (line.compare(0, 3, "gen") == 0 || line.compare(0, 3, "GEN") == 0)) r.generator_mode = true;
  if (r.isy == 2) return read_shubnikov_operator(r, line, op);
  op.text = text::cut_to(line.size() > 5 ? line.substr(5) : std::string(), operator_text_width);
  cs::read_xsym(line, 6, op.rotation, op.translation);
  if (cs::symm_error) return operator_refused(r, op.text);
  if (r.jbt == 15) {
    op.displacements.resize(static_cast<std::size_t>(std::max(s.DepMat, 0)));
    for (Operator_Matrix& m : op.displacements)
      if (!read_matrix_line(r, m, displacement_kind)) return false;
  }
  if (r.basis_mode) {
    for (int k = 1; k <= std::abs(s.MagMat); ++k) {
      if (!read_basis_line(r, i, r.slot_base + k, false)) return false;
      if (s.MagMat < 0 && !read_basis_line(r, i, r.slot_base + k, true)) return false;
    }
  } else if (r.magnetic) {
    op.magnetic.resize(static_cast<std::size_t>(std::max(s.MagMat, 0)));
    for (Operator_Matrix& m : op.magnetic)
      if (!read_matrix_line(r, m, magnetic_kind)) return false;
  }
  return true;
}

// The signed reference index of the rotation; a rotation outside the table
// ends the reading, since no structure factor could be formed with it.
bool reference_index(Block_Reading& r, const Operator_Read& op, int& index) {
  index = 0;
  if (r.hexagonal)
    cs::searchop(op.rotation, hexagonal_first, hexagonal_last, index);
  else
    cs::searchop(op.rotation, cubic_first, cubic_last, index);
  if (index != 0) return true;
  return operator_refused(r, op.text.empty() ? cs::get_symsymbi(op.rotation, op.translation) : op.text);
}

// The operator is a copy of an accepted one by a centring vector.
bool centring_copy(const Block_Reading& r, int index, const Vec3<float>& t) {
  const int lattice = cs::Lat_Num;
  for (std::size_t j = r.indices.size(); j-- > 0;) {
    if (r.indices[j] != index) continue;
    for (int c = 2; c <= lattice; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) {
        float v = at1(cs::Lat_Tr, c)[k] + r.translations[j][k];
        if (v >= 1.0f) v -= 1.0f;
        sum += std::fabs(v - t[k]);
      }
      if (sum < centring_copy_tolerance) return true;
    }
  }
  return false;
}

// The signed reference index of a magnetic or displacement matrix; one
// outside the table is shown on the screen and keeps the index 0.
int matrix_index(const Mat3<int>& m) {
  int index = 0;
  cs::searchop(m, cubic_first, hexagonal_last, index);
  if (index == 0) {
    Write_Screen_Line(library_message());
    cs::init_err_symm();
  }
  return index;
}

bool take_operator(Block_Reading& r, int i, const Operator_Read& op) {
  int index = 0;
  if (!reference_index(r, op, index)) return false;
  if (i <= Max_Symmetry_Operators) r.operator_texts.push_back(op.text);
  const bool copy = i > 1 && cs::Lat_Num > 1 && !r.indices.empty() && centring_copy(r, index, op.translation);
  if (!copy || r.isy == 2) {
    ++r.counted;
    if (r.counted <= Max_Symmetry_Operators) {
      r.indices.push_back(index);
      r.translations.push_back(op.translation);
    } else {
      Write_Screen_Line(" Warning!!, symmetry op. are possibly wrong!");
      Write_Screen_Line(" Please, supply your own symmetry operators");
      return true;
    }
  }
  if (i > Max_Symmetry_Operators) return true;
  for (std::size_t k = 0; k < op.displacements.size(); ++k) {
    r.sym.Dsp_Index(static_cast<int>(k) + 1, i) = matrix_index(op.displacements[k].matrix);
    r.sym.Dsp_Phase(static_cast<int>(k) + 1, i) = op.displacements[k].phase;
  }
  if (r.magnetic && !r.basis_mode) {
    for (std::size_t k = 0; k < op.magnetic.size(); ++k) {
      r.sym.Mag_Index(static_cast<int>(k) + 1, i) = matrix_index(op.magnetic[k].matrix);
      r.sym.Mag_Phase(static_cast<int>(k) + 1, i) = op.magnetic[k].phase;
    }
  }
  return true;
}

// The time reversal of each operator of a magnetic phase built from its
// space-group symbol, and its magnetic matrix from it.
bool read_time_reversal(Block_Reading& r) {
  Phase_Symmetry_Type& s = r.sym;
  s.MagMat = 1;
  const int nt = s.Cen == 1 ? s.Nsym : s.Nsym + 1;
  if (nt > max_time_reversal_values) {
    Set_Reader_Error(100, {" At most 25 time reversal values can be given. Phase: " + phase2(r.phase)});
    return false;
  }
  std::array<int, max_time_reversal_values> values{};
  if (!Read_Data_Record({.fields = std::string(max_time_reversal_values, 'i'),
                         .what = "the time reversal line of phase " + std::to_string(r.phase) + " (one value, +1 or -1, for each of " +
                                 std::to_string(nt) + " operators)",
                         .least = nt,
                         .most = nt},
                        values))
    return false;
  for (int k = 1; k <= nt; ++k) {
    if (at1(values, k) == 1 || at1(values, k) == -1) continue;
    Set_Reader_Error(100, {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first " +
                               fio::fmt("(I2)", nt) + " symmetry operators",
                           Check_Line_Text(Control_Line_Count())});
    return false;
  }
  for (int k = 1; k <= nt; ++k) at1(s.Time_Reversal, k) = at1(values, k);
  for (int k = 1; k <= s.Nsym; ++k) {
    s.Mag_Index(1, k) = at1(s.Time_Reversal, k) * std::abs(at1(s.Rot_Index, k));
    s.Mag_Phase(1, k) = 0.0f;
  }
  return true;
}

}  // namespace

void Set_Group_Lattice(const cs::Group_Symmetry_Type& group) {
  const char letter = group.Latt_Letter == ' ' ? 'P' : static_cast<char>(std::toupper(static_cast<unsigned char>(group.Latt_Letter)));
  const int points = std::max(group.Num_Latt, 1);
  const bool conventional = std::string_view("PABCIRF").find(letter) != std::string_view::npos;
  cs::init_err_symm();
  if (conventional) cs::latsym(std::string(1, letter));
  // A lattice the table does not name, or one whose letter counts other
  // points than the group holds, is the group's own translations.
  if (!conventional || cs::Lat_Num != points) {
    const std::size_t count = std::min(static_cast<std::size_t>(points), group.Latt_trans.size());
    std::vector<Vec3<float>> vectors;
    for (std::size_t k = 1; k < count; ++k) vectors.push_back(group.Latt_trans[k]);
    cs::latsym("Z", static_cast<int>(vectors.size()), vectors);
  }
}

void Set_Phase_Lattice(int phase) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  if (at1(Phase_Flags, phase).Isy == 0 && group.Num_Latt >= 1) {
    Set_Group_Lattice(group);
    return;
  }
  declared_lattice(at1(Phase_Flags, phase).Isy, s, text::pad_to(s.Space_Group_Symbol, space_group_symbol_width));
}

void Read_Magnetic_Symmetry(int phase, const std::string& symbol, int max_matrices) {
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  Block_Reading r(phase, s);
  r.max_matrices = std::clamp(max_matrices, 0, Max_Operator_Matrices);
  r.jbt = std::abs(flags.Jbt);
  r.isy = flags.Isy;
  r.magnetic = magnetic_phase(flags.Jbt);
  r.basis_mode = r.magnetic && r.isy == -2;
  cs::Lat_Num = 1;

  if (r.isy == 0) {
    const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
    r.operators = std::min(group.Multiplicity, static_cast<int>(group.SymOp.size()));
    s.Laue = cs::get_laue_num(group.Laue_Class);
    s.Cen = std::max(group.Centro_Code, 1);
    Set_Group_Lattice(group);
    s.Sym_Factor = static_cast<float>(s.Cen * cs::Lat_Num);
    s.Sym_Factor_Sq = s.Cen * cs::Lat_Num * s.Cen * cs::Lat_Num;
    r.hexagonal = group.Hexagonal_Axes;
    cs::Hexa_Axes = r.hexagonal;
  } else if (!read_listed_header(r, symbol)) {
    return;
  }

  for (int i = 1; i <= r.operators; ++i) {
    Operator_Read op;
    if (!read_operator(r, i, op)) return;
    if (!take_operator(r, i, op)) return;
  }

  if (r.isy != 0) {
    cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
    const int given = static_cast<int>(r.operator_texts.size());
    cs::set_spacegroup(symbol, group, r.operator_texts, given, r.generator_mode ? "GEN" : "FIX");
    if (!Check_Group_Built(phase, group, "its symmetry operators")) return;
    if (!r.generator_mode) s.User_Operators = true;
  }
  s.Sym_Text_Count = static_cast<int>(s.Sym_Text.size());
  s.Rot_Index.clear();
  s.Op_Translation.clear();
  for (std::size_t k = 0; k < r.indices.size(); ++k) {
    if (r.isy == 0 && s.Cen == 2 && r.indices[k] < 0) continue;
    s.Rot_Index.push_back(r.indices[k]);
    s.Op_Translation.push_back(r.translations[k]);
  }
  s.Nsym = static_cast<int>(s.Rot_Index.size());

  if ((r.jbt == 10 || r.jbt == 15) && r.isy == 0 && s.Mag_Below == 1) read_time_reversal(r);
}

namespace detail {

int Group_Rotation_Index(int phase, const Mat3<int>& m, std::string& reason) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const bool hexagonal = at1(Phase_Flags, phase).Isy == 0 ? at1(Phase_Space_Group, phase).Hexagonal_Axes
                                                          : s.Laue >= 8 && s.Laue <= 12;
  return group_table_index(hexagonal, m, reason);
}

bool Read_Magnetic_Operator(std::string_view text, Mat3<int>& rotation, float& phase, bool invertible,
                            std::string& reason) {
  std::string work(text.substr(0, text.find('!')));
  work = std::string(text::trimmed(work));
  const auto commas = std::count(work.begin(), work.end(), ',');
  if (commas != 2 && commas != 3) {
    reason = " A magnetic operator is u,v,w or u,v,w,phase: " + std::to_string(commas + 1) + " fields are given";
    return false;
  }
  if (commas == 2) work += ",0";
  double value = 0.0;
  if (!Real_Number_Word(text::trimmed(std::string_view(work).substr(work.rfind(',') + 1)), value)) {
    reason = " The phase of a magnetic operator (after its last comma) is not a number";
    return false;
  }
  cs::read_msymm(work, rotation, phase, invertible);
  const bool read = !cs::symm_error;
  if (!read) reason = library_message();
  cs::init_err_symm();
  return read;
}

}  // namespace detail

}  // namespace tlvr::engine

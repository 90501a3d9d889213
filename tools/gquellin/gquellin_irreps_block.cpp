// The full-group irreps block of the `.smb` file: the entries of the table
// of physically irreducible representations for the space group and the
// k-vector of the input, their matrices for every listed operator, written
// as the FULL_GROUP_IR block quellin reads. The block is built whole in
// memory and handed over only when complete.
#include <algorithm>
#include <cmath>

#include "gquellin.h"
#include "gquellin_pir.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"
#include "tlvr_propagation_vectors.h"
#include "tlvr_string_utilities.h"

namespace tlvr::gquellin {

namespace {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace pv = tlvr::propagation_vectors;
namespace su = tlvr::string_utilities;

// The space-group symbols of the table's notation by group number: short
// symbols without blanks, a bar as a minus before its digit, a screw axis's
// subscript after an underscore.
const std::array<const char*, 230> pir_group_symbols{
    "P1", "P-1", "P2", "P2_1", "C2", "Pm", "Pc", "Cm", "Cc", "P2/m",
    "P2_1/m", "C2/m", "P2/c", "P2_1/c", "C2/c", "P222", "P222_1", "P2_12_12", "P2_12_12_1", "C222_1",
    "C222", "F222", "I222", "I2_12_12_1", "Pmm2", "Pmc2_1", "Pcc2", "Pma2", "Pca2_1", "Pnc2",
    "Pmn2_1", "Pba2", "Pna2_1", "Pnn2", "Cmm2", "Cmc2_1", "Ccc2", "Amm2", "Abm2", "Ama2",
    "Aba2", "Fmm2", "Fdd2", "Imm2", "Iba2", "Ima2", "Pmmm", "Pnnn", "Pccm", "Pban",
    "Pmma", "Pnna", "Pmna", "Pcca", "Pbam", "Pccn", "Pbcm", "Pnnm", "Pmmn", "Pbcn",
    "Pbca", "Pnma", "Cmcm", "Cmca", "Cmmm", "Cccm", "Cmma", "Ccca", "Fmmm", "Fddd",
    "Immm", "Ibam", "Ibca", "Imma", "P4", "P4_1", "P4_2", "P4_3", "I4", "I4_1",
    "P-4", "I-4", "P4/m", "P4_2/m", "P4/n", "P4_2/n", "I4/m", "I4_1/a", "P422", "P42_12",
    "P4_122", "P4_12_12", "P4_222", "P4_22_12", "P4_322", "P4_32_12", "I422", "I4_122", "P4mm", "P4bm",
    "P4_2cm", "P4_2nm", "P4cc", "P4nc", "P4_2mc", "P4_2bc", "I4mm", "I4cm", "I4_1md", "I4_1cd",
    "P-42m", "P-42c", "P-42_1m", "P-42_1c", "P-4m2", "P-4c2", "P-4b2", "P-4n2", "I-4m2", "I-4c2",
    "I-42m", "I-42d", "P4/mmm", "P4/mcc", "P4/nbm", "P4/nnc", "P4/mbm", "P4/mnc", "P4/nmm", "P4/ncc",
    "P4_2/mmc", "P4_2/mcm", "P4_2/nbc", "P4_2/nnm", "P4_2/mbc", "P4_2/mnm", "P4_2/nmc", "P4_2/ncm", "I4/mmm", "I4/mcm",
    "I4_1/amd", "I4_1/acd", "P3", "P3_1", "P3_2", "R3", "P-3", "R-3", "P312", "P321",
    "P3_112", "P3_121", "P3_212", "P3_221", "R32", "P3m1", "P31m", "P3c1", "P31c", "R3m",
    "R3c", "P-31m", "P-31c", "P-3m1", "P-3c1", "R-3m", "R-3c", "P6", "P6_1", "P6_5",
    "P6_2", "P6_4", "P6_3", "P-6", "P6/m", "P6_3/m", "P622", "P6_122", "P6_522", "P6_222",
    "P6_422", "P6_322", "P6mm", "P6cc", "P6_3cm", "P6_3mc", "P-6m2", "P-6c2", "P-62m", "P-62c",
    "P6/mmm", "P6/mcc", "P6_3/mcm", "P6_3/mmc", "P23", "F23", "I23", "P2_13", "I2_13", "Pm-3",
    "Pn-3", "Fm-3", "Fd-3", "Im-3", "Pa-3", "Ia-3", "P432", "P4_232", "F432", "F4_132",
    "I432", "P4_332", "P4_132", "I4_132", "P-43m", "F-43m", "I-43m", "P-43n", "F-43c", "I-43d",
    "Pm-3m", "Pn-3n", "Pm-3n", "Pn-3m", "Fm-3m", "Fm-3c", "Fd-3m", "Fd-3c", "Im-3m", "Ia-3d",
};

// Both the stride of the matrix store and the limit on irreps in one block, so the two cannot
// drift apart. A value above 48 would no longer fit the (48I3) list of dimensions.
constexpr int max_irreps = 24;
constexpr int max_separators = 15;

// Matrix (operator j, irrep i) of the last block, single precision.
std::vector<std::vector<float>> irrep_matrix_store(static_cast<std::size_t>(pir::max_operators * max_irreps));

// Both indices count from 1: operator 2 of irrep 3 is cell (2 - 1) * 24 + 2 = 26. Nothing is
// checked here; the caller holds the number of irreps to max_irreps before it fills the store.
std::vector<float>& stored(int j, int i) {
  return irrep_matrix_store[static_cast<std::size_t>((j - 1) * max_irreps + (i - 1))];
}

// The table's symbol of a space-group text: the words kept whole, a pair of
// digits "ab" written "a_b", the words joined without blanks, 10 characters.
// Blank when the text holds more than 15 blanks.
bool table_symbol_of(const std::string& text, std::string& symbol) {
  std::array<int, max_separators + 1> positions{};
  int count = 0;
  su::get_separator_pos(text, ' ', positions, count);
  if (count > max_separators) return false;
  std::string joined;
  std::size_t start = 0;
  // One turn more than there are blanks, the last one taking the word after the final blank.
  // Positions count from 1, so "P 21 21 21" has blanks at 2, 5 and 8 and the second word is
  // characters 2 to 3 counted from 0. Two blanks in a row give an empty word, which adds nothing.
  for (int k = 0; k <= count; ++k) {
    const std::size_t end = k < count ? static_cast<std::size_t>(positions[static_cast<std::size_t>(k)] - 1)
                                      : text::trimmed_length(text);
    std::string word = end > start ? text.substr(start, end - start) : std::string();
    start = end + 1;
    const std::size_t length = text::trimmed_length(word);
    // The blanks decide what is a screw axis: "P 42 2 2" becomes "P4_222", while "P 4 2 2" has no
    // pair inside a word and becomes "P422". Only the first pair of a word is split; the loop must
    // stop there because `length` is that of the word before the insertion.
    for (std::size_t i = 0; i + 1 < length; ++i) {
      auto digit = [](char c) { return c >= '1' && c <= '6'; };
      if (digit(word[i]) && digit(word[i + 1])) {
        word = word.substr(0, i + 1) + "_" + word.substr(i + 1);
        break;
      }
    }
    joined += text::trimmed(word);
  }
  // Ten characters are just enough for the longest symbols of the list, such as "P2_12_12_1".
  symbol = text::cut_to(su::pack_string(joined), 10);
  return true;
}

// The evaluated first (or `arm`-th) k-vector of an entry for this k: the
// components of k stand for the three free parameters.
std::array<double, 3> table_kvector(int n, int arm, const std::array<float, 3>& k) {
  const pir::Pir_Table& t = pir::table();
  auto K = [&](int i) { return t.kvector_value(n, arm, i); };
  // A zero denominator counts as 1, so an unused group of four values adds zero instead of
  // dividing by zero.
  auto denominator = [&](int i) { return K(i) == 0 ? 1 : K(i); };
  std::array<double, 3> v{};
  for (int c = 0; c < 3; ++c)
    v[static_cast<std::size_t>(c)] = static_cast<double>(K(1 + c)) / denominator(4);
  // Values 1 to 4 are the constant part and its denominator; each parameter has the next four in
  // the same layout. With 0 1 0 2 as the constant, 0 0 1 1 in the last group and zeros between, k
  // = (0, 0.5, 0.3) gives (0, 0.5, 0.3).
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 3; ++c)
      v[static_cast<std::size_t>(c)] += static_cast<double>(k[static_cast<std::size_t>(p)]) *
                                        K(5 + 4 * p + c) / denominator(8 + 4 * p);
  return v;
}

// An entry fits when putting k in as its own parameters gives k back. The number of arms is needed
// too: an entry whose three parameters are all free reproduces every k, special points included.
// Only the first arm is compared, and no lattice vector is added or removed.
bool matches(int n, int arms, const std::array<float, 3>& k) {
  const pir::Pir_Entry& e = pir::table().entry(n);
  if (e.n_operators < 1 || e.n_kvectors < 1 || e.n_star_arms != arms) return false;
  const auto v = table_kvector(n, 1, k);
  double sum = 0.0;
  for (std::size_t c = 0; c < 3; ++c) sum += std::fabs(v[c] - static_cast<double>(k[c]));
  // The tolerance is on the sum of the three differences: (0.333, 0.333, 0) against thirds is off
  // by about 0.00067 and passes, (0.33, 0.33, 0) by about 0.0067 and does not.
  return sum <= static_cast<double>(0.001f);
}

bool refuse(const std::string& message) {
  message_boxes::show_error_box(message);
  return false;
}

}  // namespace

// Works in two passes over the group's entries: the first gathers the dimensions, which the header
// line needs before any matrix, the second computes the matrices. Text goes to a local list, so
// `out` is unchanged whenever false is returned.
bool Write_Full_Group_Irreps(std::vector<std::string>& out, const std::string& directory,
                             const std::string& space_group, const std::array<float, 3>& k_vector,
                             bool& table_loaded) {
  if (!table_loaded) {
    table_loaded = true;
    if (!pir::Read_Pir_Table(directory)) return refuse(pir::pir_error_message);
  }
  const std::string text(text::trimmed(space_group));
  if (text::stripped(text).empty()) return false;
  int group = 0;
  // A text such as "62" gives the group directly; one that does not read as a number leaves 0,
  // which sends it to the symbol search below.
  if (fio::read_list(text, group) != 0) group = 0;
  fio::init_err_fortran_io();
  cs::Group_Symmetry_Type spg;
  cs::set_spacegroup(text, spg);
  if (group == 0) {
    std::string symbol;
    if (!table_symbol_of(text, symbol))
      return refuse("The space-group text " + text + " holds more than " + std::to_string(max_separators) + " blanks");
    for (int g = 1; g <= 230 && group == 0; ++g)
      if (symbol == pir_group_symbols[static_cast<std::size_t>(g - 1)]) group = g;
  }
  if (group < 1 || group > 230) return false;
  const auto [first, last] = pir::table().group_ranges[static_cast<std::size_t>(group - 1)];
  // A first entry of 0 marks a group without entries; otherwise both ends of the range are
  // included.
  if (first == 0) return false;
  pv::Kvector_Group_Type gk;
  pv::build_k_group(k_vector, spg, gk);
  const int arms = gk.Num_Arms;

  std::vector<int> dimensions;
  for (int n = first; n <= last; ++n)
    if (matches(n, arms, k_vector)) dimensions.push_back(pir::table().entry(n).irrep_dim);
  if (dimensions.empty()) return false;
  // This must come before the matrices are filled, since a 25th irrep would land in the cells of
  // the next operator.
  if (dimensions.size() > max_irreps)
    return refuse("More than " + std::to_string(max_irreps) + " irreps of the group " + text +
                  " match the k-vector in the table");

  const int n_operators = pir::table().entry(first).n_operators;
  std::vector<std::string> lines;
  lines.push_back("! Put the number of operators, irreps and dimensions of each irrep   " + text);
  lines.push_back("FULL_GROUP_IR " + fio::fmt("(2I4)", n_operators, static_cast<int>(dimensions.size())) +
                  fio::fmt("(48I3)", dimensions));
  std::vector<std::string> operator_texts(pir::max_operators);
  int i = 0;
  for (int n = first; n <= last; ++n) {
    // The same test as in the first pass, so irrep i here belongs to the i-th dimension of the
    // header.
    if (!matches(n, arms, k_vector)) continue;
    ++i;
    const pir::Pir_Entry& e = pir::table().entry(n);
    const int d = e.irrep_dim;
    // The texts are rewritten for each irrep and those of the last one are printed, so the entries
    // of a group must list the same operators in the same order.
    std::fill(operator_texts.begin(), operator_texts.end(), std::string());
    const std::array<double, 3> parameters = table_kvector(n, 1, k_vector);
    for (int j = 1; j <= e.n_operators; ++j) {
      pir::Operator4 m{};
      pir::init_err_pir();
      if (!pir::pir_data_unpack_operatormatrix(n, j, m)) return refuse(pir::pir_error_message);
      if (m[3][3] == 0) return refuse("The operator " + std::to_string(j) + " of the entry " + std::to_string(n) +
                                      " of the table has the denominator 0");
      math_3d::Mat3<int> rotation{};
      math_3d::Vec3<float> translation{};
      // The fourth diagonal element is the common denominator. The rotation divides as integers,
      // the translation must not: with denominator 2, a rotation element 2 becomes 1 and a
      // translation 1 becomes 0.5, where integer division would give 0.
      for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) rotation[r][c] = m[r][c] / m[3][3];
        translation[r] = static_cast<float>(m[r][3]) / static_cast<float>(m[3][3]);
      }
      operator_texts[static_cast<std::size_t>(j - 1)] = cs::get_symsymbi(rotation, translation, 40);
      pir::Real_Matrix matrix(d);
      if (!pir::pir_data_get_irmatrix(n, parameters, m, matrix)) return refuse(pir::pir_error_message);
      std::vector<float>& s = stored(j, i);
      // Assigning replaces size and contents, so nothing of an earlier block with another
      // dimension remains in the cell.
      s.assign(static_cast<std::size_t>(d * d), 0.0f);
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) s[static_cast<std::size_t>((r - 1) * d + (c - 1))] = static_cast<float>(matrix(r, c));
    }
  }
  // The matrices were computed irrep by irrep but are written operator by operator, which is why
  // they go through the store.
  for (int j = 1; j <= n_operators && j <= pir::max_operators; ++j) {
    lines.push_back("SG_SYMM: " + std::string(text::trimmed(operator_texts[static_cast<std::size_t>(j - 1)])));
    for (int k = 1; k <= static_cast<int>(dimensions.size()); ++k) {
      const std::vector<float>& s = stored(j, k);  // by rows
      std::string label = "IRREPR#" + std::to_string(k) + "  ";
      if (math_general::zbelongv(s)) {
        std::vector<int> integers;
        // Rounded rather than cut, because a value such as 0.99999 would otherwise be written as
        // 0.
        for (float v : s) integers.push_back(static_cast<int>(std::lround(v)));
        lines.push_back(label + fio::fmt("(2304I3)", integers));
      } else {
        lines.push_back(label + fio::fmt("(2304F10.5)", s));
      }
    }
  }
  out.insert(out.end(), lines.begin(), lines.end());
  return true;
}

}  // namespace tlvr::gquellin

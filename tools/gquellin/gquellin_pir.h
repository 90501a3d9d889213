// The table of physically irreducible representations of the space groups
// (`PIR_data.txt`, a published table installed in the suite's directory):
// its reader into one packed in-memory table, the code table of matrix
// elements, the dump `PIR_data2.txt`, and the irrep matrices of operators
// taken from it. Failures set the module's error state (`pir_error`,
// `pir_error_message`) and return false; nothing ends the program.
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace tlvr::gquellin::pir {

inline constexpr int table_entries = 10294;  // the size of the published table
inline constexpr int max_operators = 48;
inline constexpr int max_dimension = 48;
inline constexpr std::size_t kvector_capacity = 350000;
inline constexpr std::size_t operator_capacity = 2000000;
inline constexpr std::size_t matrix_code_capacity = 9000000;
inline constexpr std::size_t dump_text_capacity = 10000;

inline bool pir_error = false;
inline std::string pir_error_message;
void init_err_pir();

struct Pir_Entry {
  int group_number = 0;
  std::string group_symbol;  // 10 characters; its first letter is the centring
  std::string irrep_label;   // 8
  int irrep_dim = 0;
  int irrep_type = 0;
  int n_star_arms = 0;
  int n_kvectors = 0;
  int n_operators = 0;
  int kvector_start = 0;  // position (from 1) of the first k-vector in kvector_data
  bool fixed_k = true;    // the first k-vector has no free parameters
};

struct Pir_Operator {
  int operator_start = 0;                // position (from 1) in operator_data
  std::array<int, 4> extra_translation{};  // (t1, t2, t3, d), entries with free parameters only
  int matrix_start = 0;                  // position (from 1) in matrix_codes
};

struct Pir_Table {
  std::vector<Pir_Entry> entries;  // entry n at index n - 1 (see entry())
  std::vector<std::array<Pir_Operator, max_operators>> operators;
  std::vector<std::int8_t> kvector_data;
  std::vector<std::int8_t> operator_data;
  std::vector<std::uint8_t> matrix_codes;
  // First and last entry of each space group 1 to 230 in file order ({0, 0}
  // for a group without entries), built from the entries' group numbers.
  std::array<std::array<int, 2>, 230> group_ranges{};

  Pir_Table();
  void clear();
  // The one place where entry and operator numbers from 1 become indices.
  Pir_Entry& entry(int n) { return entries[static_cast<std::size_t>(n - 1)]; }
  const Pir_Entry& entry(int n) const { return entries[static_cast<std::size_t>(n - 1)]; }
  const Pir_Operator& op(int n, int i) const {
    return operators[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)];
  }
  // Value K1..K16 of k-vector `arm` (from 1) of entry n.
  int kvector_value(int n, int arm, int k) const {
    return kvector_data[static_cast<std::size_t>(entry(n).kvector_start - 1 + 16 * (arm - 1) + (k - 1))];
  }
};

// The table of the program, empty until the first reading.
Pir_Table& table();

// The 17 constants of the matrix elements (code 0 reads as 0): single
// precision values stored as doubles.
extern const std::array<double, 18> pir_constants;
// Mode 1: x becomes the constant of `code`. Otherwise `code` becomes the
// first code whose constant differs from x by less than 1e-4; false (and
// the error "Error in pir_data_constant: value of x not found.") without one.
bool pir_data_constant(int mode, std::uint8_t& code, double& x);

// Reads "<directory>PIR_data.txt" (the directory ends with its separator)
// into table(); false with a message naming the file, the line and the
// entry when it is missing or damaged (the entries read stay).
bool Read_Pir_Table(const std::string& directory = "");
// Writes every entry of table() to PIR_data2.txt in the current directory.
bool Write_Pir_Table();
// The compact text of the dump for a matrix's elements row by row: " 0",
// " 1", " -1" or a blank and the value in f10.5 without blanks, each.
std::string compact_matrix_text(const std::vector<double>& elements);

// ---- matrices of the table
using Operator4 = std::array<std::array<int, 4>, 4>;  // (row, column) from 0
using Rational4 = std::array<int, 4>;                  // (x1, x2, x3, x4) = x(1..3)/x4

// A square double matrix of leading dimension nr, element (i, j) from 1.
template <class T>
struct Square {
  explicit Square(int order = max_dimension) : nr(order), v(static_cast<std::size_t>(order * order)) {}
  int nr;
  std::vector<T> v;
  T& operator()(int i, int j) { return v[static_cast<std::size_t>((i - 1) + (j - 1) * nr)]; }
  const T& operator()(int i, int j) const { return v[static_cast<std::size_t>((i - 1) + (j - 1) * nr)]; }
  void zero() { std::fill(v.begin(), v.end(), T{}); }
};
using Real_Matrix = Square<double>;
using Complex_Matrix = Square<std::complex<double>>;

void reduce_integer_vector(int n, int* v);
void rational_vector_add(const Rational4& a, const Rational4& b, Rational4& c);
void rational_vector_subtract(const Rational4& a, const Rational4& b, Rational4& c);
void rational_vector_transform(const std::array<std::array<int, 3>, 3>& r, const Rational4& a, Rational4& c);
void operator_product(const Operator4& a, const Operator4& b, Operator4& c);

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Operator4& g);
bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, Real_Matrix& matrix);
bool pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& parameters,
                                       const Rational4& tvector, Real_Matrix& matrix);
bool pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& parameters, const Operator4& g,
                           Real_Matrix& matrix);
bool pir_data_test_multiplication_table(int irnumber);
bool irrep_basis_transform(int irnumber, Complex_Matrix& u, Complex_Matrix& u_inverse);

}  // namespace tlvr::gquellin::pir

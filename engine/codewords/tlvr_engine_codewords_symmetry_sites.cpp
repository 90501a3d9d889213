// The codewords of an atom's position and of its anisotropic displacement
// parameters tied by the symmetry of its site: the coordinates by the
// locations of the symmetry elements that leave the site in place, the betas
// by a test tensor summed over the same operators.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace cs = crystallographic_symmetry;
namespace fio = fortran_io;

namespace {

// The stabilizer the caller gave, or the one of x computed here.
Site_Stabilizer stabilizer_of(const cs::Vec3<float>& x, const cs::Group_Symmetry_Type& group,
                              const Site_Stabilizer* given) {
  if (given) return *given;
  Site_Stabilizer s;
  cs::get_stabilizer(x, group, s.order, s.operators, s.translations);
  return s;
}

// The rotation and translation (with its lattice shift) of stabilizer entry k
// (numbered from 1); the identity for an entry that names no operator.
cs::Seitz_Operator_Type stabilizer_operator(const cs::Group_Symmetry_Type& group, const Site_Stabilizer& s, int k) {
  const std::size_t i = static_cast<std::size_t>(k - 1);
  const int index = i < s.operators.size() ? s.operators[i] : 0;
  if (index < 1 || index > static_cast<int>(group.SymOp.size()))
    return {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}};
  cs::Seitz_Operator_Type op = group.SymOp[static_cast<std::size_t>(index - 1)];
  if (i < s.translations.size())
    for (int j = 0; j < 3; ++j) op.Translation[j] += s.translations[i][j];
  return op;
}

int stabilizer_order(const Site_Stabilizer& s) {
  return std::min<int>(s.order, std::min<int>(static_cast<int>(s.operators.size()), 48));
}

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// One coordinate expression of a location cleaned to its variables: every
// character but blank, "-", "2", "x", "y" and "z" blanked, a "2" or "-" left
// over from a constant term dropped, left-aligned. Empty when it holds no
// variable.
std::string cleaned_expression(std::string_view raw) {
  std::string e(raw.substr(0, 10));
  for (char& c : e)
    if (c != ' ' && c != '-' && c != '2' && c != 'x' && c != 'y' && c != 'z') c = ' ';
  if (e.find_first_of("xyz") == std::string::npos) return {};
  const auto drop_trailing = [&](char c) {
    const std::size_t first = e.find(c);
    const std::size_t last = e.find_last_not_of(' ');
    if (first != std::string::npos && first == last) e[first] = ' ';
  };
  drop_trailing('2');
  drop_trailing('-');
  const std::size_t start = e.find_first_not_of(' ');
  return trimmed(e.substr(start));
}

// The first three characters of an expression, right-aligned in three.
std::string site_symbol(const std::string& e) {
  std::string s = e.substr(0, 3);
  s = trimmed(s);
  return std::string(3 - s.size(), ' ') + s;
}

// The relations of the betas on a site from the rounded components of the
// summed test tensor: the pattern (equal letters share a parameter, the
// letter naming the beta they follow; "0" fixed) and the factors. The first
// matching row counts; no match leaves the general pattern.
struct Beta_Relations {
  std::string_view pattern = "abcdef";
  std::array<float, 6> factors = {1, 1, 1, 1, 1, 1};
};

Beta_Relations beta_relations(long long T11, long long T22, long long T33, long long T12, long long T13,
                              long long T23) {
  using F = std::array<float, 6>;
  const float h = 0.5f;
  if (T11 == T22 && T22 == T33) {
    if (T12 == 0 && T13 == 0 && T23 == 0) return {"aaa000", F{1, 1, 1, 0, 0, 0}};
    if (T12 == T13 && T12 == T23) return {"aaaddd", F{1, 1, 1, 1, 1, 1}};
    if (T12 == -T13 && T12 == -T23) return {"aaaddd", F{1, 1, 1, 1, -1, -1}};
    if (T12 == -T13 && T12 == T23) return {"aaaddd", F{1, 1, 1, 1, -1, 1}};
    if (T12 == T13 && T12 == -T23) return {"aaaddd", F{1, 1, 1, 1, 1, -1}};
    return {};
  }
  if (T11 == T22) {
    if (T12 == 0 && T13 == 0 && T23 == 0) return {"aac000", F{1, 1, 1, 0, 0, 0}};
    if (T13 == 0 && T23 == 0 && T12 == T11 / 2) return {"aaca00", F{1, 1, 1, h, 0, 0}};
    if (T13 == 0 && T23 == 0) return {"aacd00", F{1, 1, 1, 1, 0, 0}};
    if (T13 == T23) return {"aacdee", F{1, 1, 1, 1, 1, 1}};
    if (T23 == -T13) return {"aacdee", F{1, 1, 1, 1, 1, -1}};
    return {};
  }
  if (T11 == T33) {
    if (T12 == 0 && T23 == 0 && T13 == 0) return {"aba000", F{1, 1, 1, 0, 0, 0}};
    if (T12 == 0 && T23 == 0) return {"aba0e0", F{1, 1, 1, 0, 1, 0}};
    if (T12 == T23) return {"abaded", F{1, 1, 1, 1, 1, 1}};
    if (T23 == -T12) return {"abaded", F{1, 1, 1, 1, 1, -1}};
    return {};
  }
  if (T22 == T33) {
    if (T12 == 0 && T13 == 0 && T23 == 0) return {"abb000", F{1, 1, 1, 0, 0, 0}};
    if (T12 == 0 && T13 == 0) return {"abb00f", F{1, 1, 1, 0, 0, 1}};
    if (T12 == T13) return {"abbddf", F{1, 1, 1, 1, 1, 1}};
    if (T13 == -T12) return {"abbddf", F{1, 1, 1, 1, -1, 1}};
    return {};
  }
  if (T12 == 0 && T13 == 0 && T23 == 0) return {"abc000", F{1, 1, 1, 0, 0, 0}};
  if (T12 == 0 && T13 == 0) return {"abc00f", F{1, 1, 1, 0, 0, 1}};
  if (T13 == 0 && T23 == 0 && T12 == T11 / 2) return {"abca00", F{1, 1, 1, h, 0, 0}};
  if (T13 == 0 && T23 == 0 && T12 == T22 / 2) return {"abcb00", F{1, 1, 1, h, 0, 0}};
  if (T13 == 0 && T23 == 0) return {"abcd00", F{1, 1, 1, 1, 0, 0}};
  if (T12 == 0 && T23 == 0) return {"abc0e0", F{1, 1, 1, 0, 1, 0}};
  if (T12 == T11 / 2 && T13 == 0) return {"abca0f", F{1, 1, 1, h, 0, 1}};
  if (T12 == T22 / 2 && T23 == 0) return {"abcbe0", F{1, 1, 1, h, 1, 0}};
  if (T12 == T22 / 2 && T13 == T23 / 2) return {"abcbff", F{1, 1, 1, h, h, 1}};
  if (T12 == T11 / 2 && T23 == T13 / 2) return {"abcaee", F{1, 1, 1, h, 1, h}};
  return {};
}

void debug_line(int unit, const std::string& text) {
  if (unit > 0) fio::write_record(unit, text);
}

}  // namespace

void Get_atompos_ctr(const cs::Vec3<float>& x, const cs::Group_Symmetry_Type& group, int& Maximum_Lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer* stabilizer, int debug_unit) {
  debug_line(debug_unit, " => Atom Position:" + fio::list_record(x[0], x[1], x[2]));
  const Site_Stabilizer s = stabilizer_of(x, group, stabilizer);
  const int order = stabilizer_order(s);

  std::array<int, 3> n{};
  std::array<float, 3> m{};
  std::array<bool, 3> asked{};
  for (int j = 0; j < 3; ++j) {
    const Decoded_Codeword d = Decode_Codeword(codes[j]);
    n[j] = d.number;
    m[j] = d.multiplier;
    asked[j] = std::fabs(m[j]) > 0.001f;
    if (n[j] == 0 && asked[j]) n[j] = ++Maximum_Lcode;
  }

  std::array<std::string, 3> c = {"  x", "  y", "  z"};
  if (order < 2) {
    c = {"  a", "  b", "  c"};
  } else {
    debug_line(debug_unit, " => List of symmetry element of the stabilizer without identity:");
    for (int k = 2; k <= order; ++k) {
      const cs::Seitz_Operator_Type op = stabilizer_operator(group, s, k);
      const std::string text = cs::get_symsymbi(op.Rotation, op.Translation, 40);
      const std::string symbol = cs::symmetry_symbol_xyz(text, 40);
      std::string location = symbol;
      const std::size_t semicolon = symbol.find(';');
      if (semicolon != std::string::npos) {
        cs::Mat3<int> rotation{};
        cs::Vec3<float> point{};
        cs::read_xsym(symbol.substr(semicolon + 1), 1, rotation, point, false);
        cs::init_err_symm();
        float distance = 0.0f;
        for (int j = 0; j < 3; ++j) distance += std::fabs(x[j] - point[j]);
        if (distance < 0.001f) {
          c = {"  0", "  0", "  0"};
          continue;
        }
        location = symbol.substr(0, semicolon);
      }
      // The location follows the first blank after the parenthesised
      // intrinsic translation, or the first blank when there is none.
      const std::size_t paren = location.find(')');
      const std::size_t blank = location.find(' ', paren == std::string::npos ? 0 : paren);
      location = blank == std::string::npos ? std::string() : location.substr(blank + 1);
      std::array<std::string, 3> e;
      const std::size_t comma1 = location.find(',');
      const std::size_t comma2 = comma1 == std::string::npos ? std::string::npos : location.find(',', comma1 + 1);
      e[0] = cleaned_expression(location.substr(0, comma1));
      if (comma1 != std::string::npos)
        e[1] = cleaned_expression(location.substr(comma1 + 1, comma2 == std::string::npos ? std::string::npos
                                                                                          : comma2 - comma1 - 1));
      if (comma2 != std::string::npos) e[2] = cleaned_expression(location.substr(comma2 + 1));
      // A symbol once fixed or tied stays; a coordinate still free of its
      // own ("  b" for y, "  c" for z) takes a later operator's relation,
      // so that the result does not hang on the order of the operators.
      // When y takes a relation to x, x takes the same operator's
      // expression: the factor between them (2x,x) holds in one location.
      const std::array<std::array<std::string_view, 7>, 3> settled = {{
          {"  0", "  a", " 2a", "", "", "", ""},
          {"  0", "  a", " -a", " 2a", "", "", ""},
          {"  0", "  a", "  b", " -a", " -b", " 2a", " 2b"},
      }};
      const auto symbol_of = [](const std::string& expression) {
        std::string sym = site_symbol(expression);
        char& last = sym[2];
        if (last == 'x') last = 'a';
        if (last == 'y') last = 'b';
        if (last == 'z') last = 'c';
        return sym;
      };
      for (int j = 0; j < 3; ++j) {
        if (e[j].empty()) {
          c[j] = "  0";
          continue;
        }
        bool keep = false;
        for (std::string_view v : settled[j])
          if (!v.empty() && c[j] == v) keep = true;
        if (keep) continue;
        c[j] = symbol_of(e[j]);
        if (j == 1 && c[1][2] == 'a' && c[0] != "  0" && !e[0].empty()) c[0] = symbol_of(e[0]);
      }
      debug_line(debug_unit, "     Operator " + fio::list_record(k) + ": " + trimmed(text) + "  " + trimmed(symbol) +
                                 "  ssymb:  " + c[0] + "  " + c[1] + "  " + c[2]);
    }
  }

  // A coordinate that follows another takes its number and the factor
  // between their coefficients on the shared parameter; one that was not
  // asked to refine stays fixed.
  const auto coefficient = [](const std::string& sym) {
    return (has(sym, "-") ? -1.0f : 1.0f) * (has(sym, "2") ? 2.0f : 1.0f);
  };
  const auto follow = [&](int j, int source, float factor) {
    n[j] = n[source];
    m[j] = factor * m[source];
  };
  for (int j = 0; j < 3; ++j)
    if (c[j] == "  0") {
      n[j] = 0;
      m[j] = 0.0f;
    }
  const bool x_free = c[0][2] == 'a';
  const float kx = coefficient(c[0]);
  if (x_free && asked[1] && c[1][2] == 'a') follow(1, 0, coefficient(c[1]) / kx);
  if (asked[2]) {
    if (x_free && c[2][2] == 'a') {
      follow(2, 0, coefficient(c[2]) / kx);
    } else if (c[2][2] == 'b' && c[1][2] == 'b') {
      follow(2, 1, coefficient(c[2]) / coefficient(c[1]));
    } else if (c[2][2] == 'b' && c[1][2] == 'a' && x_free) {
      // z followed y while y was free; y has since been tied to x.
      follow(2, 1, coefficient(c[2]));
    }
  }
  for (int j = 0; j < 3; ++j)
    codes[j] = (!asked[j] || std::fabs(m[j]) < 0.001f) ? 0.0f : Encode_Codeword(n[j], m[j]);
  debug_line(debug_unit, "     Codes positions: " + fio::list_record(codes[0], codes[1], codes[2]));
  debug_line(debug_unit, "     Codes   string : ( " + c[0] + "  " + c[1] + "  " + c[2] + " )");
}

void get_atombet_ctr(const cs::Vec3<float>& x, std::array<float, 6>& betas, const cs::Group_Symmetry_Type& group,
                     int& Maximum_Lcode, std::array<float, 6>& codes, const Site_Stabilizer* stabilizer,
                     int debug_unit) {
  std::array<int, 6> P{};
  std::array<float, 6> m{};
  float total = 0.0f;
  for (int i = 0; i < 6; ++i) {
    const Decoded_Codeword d = Decode_Codeword(codes[i]);
    P[i] = d.number;
    m[i] = d.multiplier;
    total += std::fabs(codes[i]);
    if (P[i] < 1 && std::fabs(m[i]) > 0.01f) P[i] = ++Maximum_Lcode;
  }
  if (total < 0.01f) return;
  const Site_Stabilizer s = stabilizer_of(x, group, stabilizer);
  const int order = stabilizer_order(s);

  // The test tensor summed over the operators of the site.
  const cs::Mat3<double> B = {{{17.0, 7.0, 3.0}, {7.0, 13.0, 5.0}, {3.0, 5.0, 11.0}}};
  cs::Mat3<double> sum = B;
  for (int k = 2; k <= order; ++k) {
    const cs::Mat3<int> R = stabilizer_operator(group, s, k).Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0.0;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) v += R[i][a] * B[a][b] * R[j][b];
        sum[i][j] += v;
      }
  }
  const auto rounded = [&](int i, int j) { return static_cast<long long>(std::llround(1000.0 * sum[i][j])); };
  const long long T11 = rounded(0, 0), T22 = rounded(1, 1), T33 = rounded(2, 2);
  const long long T12 = rounded(0, 1), T13 = rounded(0, 2), T23 = rounded(1, 2);

  const Beta_Relations rel = beta_relations(T11, T22, T33, T12, T13, T23);
  const std::string pattern(rel.pattern);
  const std::array<float, 6>& f = rel.factors;
  // Equal letters share the number of the beta the letter names (a b11 ...
  // f b23), with that beta's value times the factor; "0" is fixed at 0.
  const std::array<float, 6> given = betas;
  for (std::size_t i = 0; i < 6; ++i) {
    if (pattern[i] == '0') {
      betas[i] = 0.0f;
      P[i] = 0;
      continue;
    }
    const std::size_t source = static_cast<std::size_t>(pattern[i] - 'a');
    if (source == i) continue;
    betas[i] = f[i] * given[source];
    P[i] = P[source];
  }

  // A beta tied to one that has no number (not refined) cannot refine
  // alone: it is fixed with it.
  for (int i = 0; i < 6; ++i) {
    const bool refined = std::fabs(m[i]) >= 0.01f && pattern[static_cast<std::size_t>(i)] != '0';
    codes[i] = refined && P[i] > 0 ? Encode_Codeword(P[i], f[i]) : 0.0f;
  }
  debug_line(debug_unit, "     Codes on Betas       : " + fio::list_record(codes));
  debug_line(debug_unit, "     Codes and multipliers:  " + pattern + fio::list_record(f));
  debug_line(debug_unit, "     Beta_TOT matrix:  ");
  for (int i = 0; i < 3; ++i)
    debug_line(debug_unit, std::string(22, ' ') + fio::list_record(sum[i][0], sum[i][1], sum[i][2]));
}

}  // namespace tlvr::engine

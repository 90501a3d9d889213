// Hermann-Mauguin symbol decoding: a small operator set of the group (no
// centring translations, no inversion) built from the characters of the
// symbol by fixed rules that give the standard settings with the origin at an
// inversion centre.
#include <cmath>  // fabs
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // rotation_product, rotated, without_blanks
#include "tlvr_error_state.h"       // raise_error
#include "tlvr_fixed_text.h"        // pad_to, trimmed_length
#include "tlvr_string_utilities.h"  // ucase

namespace tlvr::crystallographic_symmetry {

namespace {

constexpr float half = 0.5f;
constexpr float quarter = 0.25f;
constexpr float tolerance = 0.0002f;

constexpr Mat3<int> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// One decoding: the direction grid and the operators being built.
struct HM_Work {
  // Rows are symmetry directions and columns are character positions within a direction.
  // get_so_from_hms fills the grid with blanks before parsing, so a blank means nothing was
  // written there.
  HM_Direction_Grid grid{};
  char lattice = ' ';
  int directions = 0;
  // Cleared by a slash, a leading -1 or -3, three planes in an orthorhombic symbol, or a cubic
  // symbol that starts with a plane letter. The centre is carried by this flag alone, and
  // inversion is not stored as an operator.
  bool acentric = true;
  // Number of operators filled so far. It starts at 1 because get_so_from_hms stores the identity
  // in the first slot before any decoder runs.
  int n = 1;
  // Points at the caller's array, so the decoders write straight into the output. The accessors
  // below count from 1, and both pointers must be set before they are used.
  Decoded_Rotations* r = nullptr;
  Decoded_Translations* t = nullptr;

  char d(int j, int k) const { return grid[j - 1][k - 1]; }
  Mat3<int>& rot(int k) { return (*r)[k - 1]; }
  Vec3<float>& tr(int k) { return (*t)[k - 1]; }
  bool screw(int j) const { return d(j, 1) == '2' && d(j, 2) == '1'; }
};

bool is_plane(char c) { return std::string_view("ABCDMN").find(c) != std::string_view::npos && c != ' '; }
bool is_axis_digit(char c) { return c >= '1' && c <= '6'; }
bool near(float a, float b) { return std::fabs(a - b) < tolerance; }

// Operators N+1..2N := (M | tm) times operators 1..N.
void double_operators(HM_Work& w, const Mat3<int>& m, const Vec3<float>& tm) {
  // The old count is kept because the loop writes beyond it while reading operators 1..n. Operator
  // 1 is the identity, so (M | tm) itself lands in slot n+1. The largest result is 24, from a
  // cubic symbol with three directions, and the arrays must hold that many.
  const int n = w.n;
  for (int k = 1; k <= n; ++k) {
    w.rot(n + k) = detail::rotation_product(m, w.rot(k));
    const Vec3<float> mt = detail::rotated(m, w.tr(k));
    // This is the product rule (M | tm)(R | t) = (MR | Mt + tm). The sum is not reduced to the
    // range 0 to 1 here.
    for (int i = 0; i < 3; ++i) w.tr(n + k)[i] = mt[i] + tm[i];
  }
  w.n = 2 * n;
}

// Only records the error. Each caller has to return by itself afterwards, and get_so_from_hms
// tests symm_error before going on.
void fail(std::string_view message) { raise_error(symm_error, symm_error_text, message); }

// Sets into t the translation that the screw and the letters of direction j
// give: a 21 screw half along j; A, B, C half along x, y, z; N half along the
// two other axes; D (when d_glides) a quarter along all three axes, or along
// the two other axes in a centric group. M adds nothing.
void add_direction_translation(const HM_Work& w, int j, bool d_glides, bool centric_d, Vec3<float>& t) {
  // Components are assigned, not added, so two letters naming the same axis still give one half.
  // For 21/C in direction 2 the screw sets y and the C sets z, giving (0, 1/2, 1/2).
  if (w.screw(j)) t[j - 1] = half;
  for (int k = 1; k <= 4; ++k) {
    switch (w.d(j, k)) {
      case 'A': t[0] = half; break;
      case 'B': t[1] = half; break;
      case 'C': t[2] = half; break;
      case 'N':
        for (int i = 1; i <= 3; ++i)
          if (i != j) t[i - 1] = half;
        break;
      case 'D':
        if (!d_glides) break;
        for (int i = 1; i <= 3; ++i)
          if (!centric_d || i != j) t[i - 1] = quarter;
        break;
      default: break;
    }
  }
}

void monoclinic(HM_Work& w) {
  int u = 0;
  // The last direction that does not start with 1 becomes the unique axis. P 1 1 1 has none and is
  // rejected.
  for (int j = 1; j <= 3; ++j)
    if (w.d(j, 1) != '1') u = j;
  if (u == 0) {
    fail(" A monoclinic symbol needs one direction that is not 1");
    return;
  }
  w.n = 2;
  Mat3<int> r = identity;
  // For 2/M only the two-fold rotation is built, since the slash has already marked the group
  // centric and the inversion then supplies the mirror. Without a leading 2 the operator is a
  // reflection along axis u.
  if (w.d(u, 1) == '2') {
    r = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    r[u - 1][u - 1] = 1;
  } else {
    r[u - 1][u - 1] = -1;
  }
  w.rot(2) = r;
  Vec3<float> t{};
  for (int j = 1; j <= 3; ++j) add_direction_translation(w, j, false, false, t);
  w.tr(2) = t;
}

void orthorhombic(HM_Work& w) {
  w.n = 4;
  // Three planes, as in P N M A, imply an inversion centre even though the symbol has no slash or
  // minus sign.
  if (is_plane(w.d(1, 1)) && is_plane(w.d(2, 1)) && is_plane(w.d(3, 1))) w.acentric = false;
  const bool centric = !w.acentric;
  bool has_d = false;
  for (int j = 1; j <= 3; ++j) {
    Mat3<int> r{};
    // In a centric group a plane is stored as the two-fold axis normal to it, because the two
    // differ only by the inversion. In an acentric group a plane stays a reflection, so M M 2
    // gives two reflections and one rotation.
    const bool rotation = centric || w.d(j, 1) == '2';
    for (int i = 0; i < 3; ++i) r[i][i] = rotation ? -1 : 1;
    r[j - 1][j - 1] = rotation ? 1 : -1;
    w.rot(j + 1) = r;
    w.tr(j + 1) = {0, 0, 0};
    add_direction_translation(w, j, true, centric, w.tr(j + 1));
    for (int k = 1; k <= 4; ++k) has_d = has_d || w.d(j, k) == 'D';
  }
  // Groups with a D glide keep the quarter translations just set. The completion rules below work
  // in halves only.
  if (has_d) return;
  Vec3<float>& t2 = w.tr(2);
  Vec3<float>& t3 = w.tr(3);
  Vec3<float>& t4 = w.tr(4);
  if (centric) {
    const auto folded = [](float s) { return near(s, 1.0f) ? 0.0f : s; };
    // The product of two of the two-folds must be the third, which fixes the component of each one
    // along its own axis. In P N M A the letters give (0, 1/2, 1/2), (0, 0, 0) and (1/2, 0, 0),
    // and these three lines complete them to (1/2, 1/2, 1/2), (0, 1/2, 0) and (1/2, 0, 1/2). Each
    // line reads only components that the other two leave alone, so their order is free.
    t2[0] = folded(t3[0] + t4[0]);
    t3[1] = folded(t2[1] + t4[1]);
    t4[2] = folded(t2[2] + t3[2]);
    if (w.lattice == 'P' || w.lattice == 'F') return;
    std::array<bool, 3> marked{};
    // m counts the directions that hold an M. It decides whether a centred lattice needs its
    // origin moved.
    int m = 0;
    for (int j = 1; j <= 3; ++j) {
      for (int k = 1; k <= 4; ++k) marked[j - 1] = marked[j - 1] || w.d(j, k) == 'M';
      m += marked[j - 1];
    }
    Vec3<float> s = {quarter, quarter, quarter};
    if (w.lattice == 'I') {
      // A body-centred group is shifted by a quarter along all axes only when exactly two
      // directions are mirrors, as in I M M A.
      if (m != 2) return;
    } else {
      const int named = w.lattice == 'A' ? 1 : w.lattice == 'B' ? 2 : 3;
      // For a lattice centred on one face the shift applies when one or two directions are mirrors
      // and the axis of the lattice letter is not among them. C M C A qualifies with s = (1/4,
      // 1/4, 0), since direction 3 holds an A.
      if (m == 0 || m == 3 || marked[named - 1]) return;
      s[named - 1] = 0.0f;
    }
    for (int k = 1; k <= 4; ++k) {
      const Vec3<float> rs = detail::rotated(w.rot(k), s);
      for (int i = 0; i < 3; ++i) {
        // Moving the origin by s changes a translation to t + s - Rs. An axis that R reverses
        // gains 2s, a half for a quarter shift, and an axis that R keeps gains nothing. The
        // identity is therefore unaffected.
        float v = w.tr(k)[i] + s[i] - rs[i];
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
        w.tr(k)[i] = v;
      }
    }
    return;
  }
  const bool all_rotations = w.d(1, 1) == '2' && w.d(2, 1) == '2' && w.d(3, 1) == '2';
  if (all_rotations) {
    // Only the screws have set translations at this point, so s is half the number of 21 axes: 0,
    // 0.5, 1 or 1.5. Each value has its own rule for placing the axes so that the operators close.
    const float s = t2[0] + t3[1] + t4[2];
    const auto zero = [](float v) { return std::fabs(v) < 0.000001f; };
    if (std::fabs(s) < tolerance) return;
    // One screw: P 2 2 21 has 1/2 along z on operator 4, and operator 3 gets the same z half so
    // that their product is operator 2.
    if (s < half + tolerance) {
      if (std::fabs(t2[0]) >= tolerance) t4[0] = half;
      if (std::fabs(t3[1]) >= tolerance) t2[1] = half;
      if (std::fabs(t4[2]) >= tolerance) t3[2] = half;
    } else if (s < 1.0f + tolerance) {
      if (zero(t2[0])) t3[2] = t4[1] = half;
      if (zero(t3[1])) t4[0] = t2[2] = half;
      if (zero(t4[2])) t2[1] = t3[0] = half;
    } else {
      // Three screws, as in P 21 21 21, give (1/2, 1/2, 0), (0, 1/2, 1/2) and (1/2, 0, 1/2).
      t2[1] = t3[2] = t4[0] = half;
    }
    return;
  }
  int k_rotation = 0;
  // Determinant 1 picks out the rotation among the reflections, the 2 in M M 2. Its translation is
  // left alone in the general case below.
  for (int j = 1; j <= 3; ++j)
    if (math_3d::determ_a_i(w.rot(j + 1)) == 1) k_rotation = j;
  const auto mn = [&](int a, int b) { return w.d(a, 1) == 'M' && w.d(b, 1) == 'N'; };
  const bool one_operator = mn(1, 2) || mn(2, 3) || mn(3, 1);
  // On each axis the three translations should add up to 0 or 1 for the operators to close. In P N
  // A 21 the x and y sums are 1/2, so both reflections get a half on those axes, giving (1/2, 1/2,
  // 1/2) and (1/2, 1/2, 0) beside the screw (0, 0, 1/2).
  for (int c = 0; c < 3; ++c) {
    const float s = t2[c] + t3[c] + t4[c];
    if (near(s, 0.0f) || near(s, 1.0f)) continue;
    if (one_operator) {
      // With M followed cyclically by N, one operator takes the correction. P M N 21 has an x sum
      // of 1/2, so operator 4 becomes (1/2, 0, 1/2) and the mirror keeps a zero translation.
      const int op = c == 0 ? 4 : c == 1 ? 2 : 3;
      w.tr(op)[c] = half;
    } else {
      for (int op = 2; op <= 4; ++op)
        if (op != k_rotation + 1) w.tr(op)[c] = half;
    }
  }
}

void tetragonal(HM_Work& w) {
  const bool three = w.directions == 3;
  w.n = 4;
  Vec3<float> t2{};
  if (w.d(1, 1) == '-') {
    w.rot(2) = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}};
  } else {
    w.rot(2) = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const char screw = w.d(1, 2);
    if (screw == '1') t2[2] = 0.25f;
    if (screw == '2') t2[2] = 0.5f;
    if (screw == '3') t2[2] = 0.75f;
    // The column of the N depends on the axis: it is third in 4/N and fourth in 42/N, where the
    // screw digit comes first.
    if (w.d(1, 3) == 'N') t2[0] = half;
    if (w.d(1, 4) == 'N') {
      if (three)
        t2[0] = half;
      else
        t2[1] = half;
    }
    bool rule4 = true;
    // A body-centred 41 axis needs its own x and y offsets. The centric cases take quarter and
    // three-quarter values for an origin on the inversion centre, and rule4 then keeps the next
    // block from overwriting them.
    if (screw == '1' && w.lattice == 'I') {
      if (w.acentric) {
        t2[1] = half;
      } else {
        t2[0] = 0.25f;
        if (!three) {
          t2[0] = 0.75f;
          t2[1] = 0.25f;
        } else {
          t2[1] = 0.75f;
        }
        rule4 = false;
      }
    }
    if (rule4) {
      if (w.d(2, 2) == '1') {
        t2[0] = t2[1] = half;
      } else if (w.d(1, 4) != 'N' && w.d(2, 1) == 'N' && w.d(3, 1) == 'M') {
        t2[0] = t2[1] = half;
      }
    }
  }
  w.tr(2) = t2;
  w.rot(3) = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  // Operator 3 is operator 2 applied twice, so its translation is t2 + R t2. For a 41 axis the z
  // parts of operators 2, 3 and 4 come out as 1/4, 1/2 and 3/4. The fixed matrix for operator 3
  // holds for both 4 and -4.
  const Vec3<float> r2t2 = detail::rotated(w.rot(2), t2);
  Vec3<float> t3 = {t2[0] + r2t2[0], t2[1] + r2t2[1], t2[2] + r2t2[2]};
  if (w.lattice == 'I' && near(t3[0], half) && near(t3[1], half) && near(t3[2], half)) t3 = {0, 0, 0};
  w.tr(3) = t3;
  w.rot(4) = detail::rotation_product(w.rot(2), w.rot(3));
  const Vec3<float> r2t3 = detail::rotated(w.rot(2), t3);
  w.tr(4) = {t2[0] + r2t3[0], t2[1] + r2t3[1], t2[2] + r2t3[2]};
  // With a single direction the four powers of the axis are the whole set. Otherwise one more
  // generator, chosen below from directions 2 and 3, doubles it to eight.
  if (!three) return;

  const char a = w.d(2, 1), b = w.d(3, 1);
  Mat3<int> m{};
  Vec3<float> tm{};
  const auto glide_vector = [&](char c) -> Vec3<float> {
    if (c == 'C') return {0, 0, half};
    if (c == 'N') return {half, half, half};
    if (c == 'B') return {half, half, 0};
    return {0, 0, 0};
  };
  if (!w.acentric) {
    m = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    tm = glide_vector(a);
    // Adding to a glide that already has an x half can give a full 1, as in 4/N N C. It stays
    // unreduced until mod_trans is called.
    if (w.d(1, 3) == 'N' || w.d(1, 4) == 'N') tm[0] += half;
  } else if (a == '2' && b == '2') {
    m = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    const char screw = w.d(1, 2);
    // The z offset of the diagonal two-fold complements the screw: 3/4 for 41, 1/2 for 42 and 1/4
    // for 43. It is left at zero when direction 2 is 21 or the lattice is I.
    if (w.d(2, 2) == ' ' && w.lattice != 'I') {
      if (screw == '1') tm[2] = 0.75f;
      if (screw == '2') tm[2] = 0.5f;
      if (screw == '3') tm[2] = 0.25f;
    }
  } else if (a == '2') {
    m = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    if (b == 'C') tm[2] = half;
    if (b == 'D') {
      tm[2] = 0.25f;
      tm[1] = half;
    }
    if (w.d(2, 2) == '1') tm[0] = tm[1] = half;
  } else if (b == '2') {
    m = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (a == 'C' || a == 'N') tm[2] = half;
    if (a == 'N' || a == 'B') tm[0] = tm[1] = half;
  } else {
    m = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    tm = glide_vector(a);
  }
  double_operators(w, m, tm);
}

void trigonal_hexagonal(HM_Work& w) {
  // Two directions, as in R -3 m or R 3 2, name the secondary direction; the
  // tertiary one is then 1.
  if (w.directions == 2) {
    w.grid[2] = {'1', ' ', ' ', ' '};
    w.directions = 3;
  }
  const bool three = w.directions == 3;
  const char first = w.d(1, 1);
  float z2 = 0.0f;
  if (first == '6') {
    w.n = 6;
    const char screw = w.d(1, 2);
    // The screw digit gives z2 in sixths, so 63 gives 1/2. A slash or blank in that place leaves
    // it zero.
    if (screw >= '1' && screw <= '5') z2 = static_cast<float>(screw - '0') / 6.0f;
    const Mat3<int> r6 = {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (int k = 2; k <= 6; ++k) {
      w.rot(k) = detail::rotation_product(w.rot(k - 1), r6);
      w.tr(k) = {0, 0, static_cast<float>(k - 1) * z2};
      // Powers of the screw are brought back below 1: for 65 the third operator has 10/6, stored
      // as 4/6.
      w.tr(k)[2] -= std::floor(w.tr(k)[2]);
    }
  } else {
    if (first == '-' && w.d(1, 2) == '3') w.acentric = false;
    w.n = 3;
    if (w.d(1, 2) == '1') z2 = 1.0f / 3.0f;
    if (w.d(1, 2) == '2') z2 = 2.0f / 3.0f;
    w.rot(2) = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
    w.tr(2) = {0, 0, z2};
    w.rot(3) = {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    float z3 = 2.0f * z2;
    z3 -= std::floor(z3);
    w.tr(3) = {0, 0, z3};
    // A -6 axis is a three-fold axis with a mirror normal to it. Operators 4 to 6 repeat 1 to 3
    // with z reversed, and a C in either later direction raises that mirror by half along z.
    if (first == '-' && w.d(1, 2) == '6') {
      const bool glide = three && (w.d(2, 1) == 'C' || w.d(3, 1) == 'C');
      for (int k = 1; k <= 3; ++k) {
        w.rot(k + 3) = w.rot(k);
        w.rot(k + 3)[2][2] = -1;
        w.tr(k + 3) = w.tr(k);
        if (glide) w.tr(k + 3)[2] = half;
      }
      w.n = 6;
    }
  }
  if (!three) return;
  const char a = w.d(2, 1), b = w.d(3, 1);
  Mat3<int> m{};
  Vec3<float> tm{};
  const auto twice_z2 = [&] {
    float z = 2.0f * z2;
    return z - std::floor(z);
  };
  if (a == '1' && b == '2') {
    m = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
    tm[2] = twice_z2();
  } else if (a == '1') {
    m = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    if (b == 'C') tm[2] = half;
  } else if (a == '2') {
    m = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    // The two-fold along the secondary direction passes through the origin for 31 and 32, so its
    // offset is zero. For six-fold screws it is twice the screw step: 61 has z2 = 1/6 and gives
    // 1/3.
    tm[2] = (first == '3' && (w.d(1, 2) == '1' || w.d(1, 2) == '2')) ? 0.0f : twice_z2();
  } else {
    m = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    if (a == 'C') tm[2] = half;
  }
  double_operators(w, m, tm);
}

void cubic(HM_Work& w) {
  const bool three = w.directions == 3;
  const char first = w.d(1, 1);
  if (first != '2' && first != '4' && first != '-') w.acentric = false;
  w.n = 4;
  w.rot(2) = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  w.rot(3) = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  w.rot(4) = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  if (first == 'N' || first == 'D') {
    const float v = first == 'N' ? half : quarter;
    w.tr(2) = {0, v, v};
    w.tr(3) = {v, 0, v};
    w.tr(4) = {v, v, 0};
  }
  // These are the translations of 21 21 21. F is left out because there the same vectors are
  // centring translations and would add nothing.
  if (w.lattice != 'F' && (first == 'A' || w.d(3, 1) == 'D' || w.d(1, 2) == '1' || w.d(1, 2) == '3')) {
    w.tr(2)[0] = w.tr(2)[1] = half;
    w.tr(3)[1] = w.tr(3)[2] = half;
    w.tr(4)[2] = w.tr(4)[0] = half;
  }
  // Operators 5..12: the three-fold y,z,x and z,x,y times operators 1..4.
  for (int k = 1; k <= 4; ++k) {
    // These references stay valid because the loop writes only to slots 5 to 12 while reading 1 to
    // 4. Multiplying by a cyclic permutation from the left just reorders the rows of the matrix
    // and the components of the translation.
    const Mat3<int>& r = w.rot(k);
    const Vec3<float>& t = w.tr(k);
    w.rot(k + 4) = {r[1], r[2], r[0]};
    w.tr(k + 4) = {t[1], t[2], t[0]};
    w.rot(k + 8) = {r[2], r[0], r[1]};
    w.tr(k + 8) = {t[2], t[0], t[1]};
  }
  w.n = 12;
  if (!three) return;
  const char c = w.d(3, 1);
  const char screw = w.d(1, 2);
  const Mat3<int> m = c == '2' ? Mat3<int>{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}} : Mat3<int>{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Vec3<float> tm{};
  if (c == 'C') tm = {0, 0, half};
  if (c == 'N' || screw == '2') tm = {half, half, half};
  // Tested after the half translations so that its quarters replace them. The screw sense and the
  // lattice then turn some components into 3/4, so P 41 gives (3/4, 1/4, 1/4) and P 43 gives (1/4,
  // 3/4, 3/4).
  if (c == 'D' || screw == '1' || screw == '3') {
    tm = {quarter, quarter, quarter};
    if (screw == '1' && w.lattice == 'P') tm[0] = 0.75f;
    if (screw == '1' && w.lattice == 'I') tm[1] = tm[2] = 0.75f;
    if (screw == '3' && w.lattice == 'P') tm[1] = tm[2] = 0.75f;
  }
  double_operators(w, m, tm);
}

}  // namespace

void check_symbol_hm(const HM_Direction_Grid& grid) {
  // Clears any earlier error, then makes separate passes over the grid and stops at the first
  // violation. The letters must already be upper case, as the allowed set has no lower-case ones.
  init_err_symm();
  constexpr std::string_view allowed = "123456ABCDMNP/- ";
  const auto d = [&](int j, int k) { return grid[j - 1][k - 1]; };
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 4; ++k) {
      const char c = d(j, k);
      if (allowed.find(c) == std::string_view::npos) {
        fail(std::string(" The symbol: ") + c + " is not allowed");
        return;
      }
      // A 5 is refused only as the first character, since the screw axis 65 needs it in second
      // place.
      if (c == '5' && k == 1) {
        fail(" The fivefold axis is not allowed");
        return;
      }
    }
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k) {
      const char c = d(j, k);
      if (c == ' ') continue;
      // Looks ahead within the same direction, so 22 fails while 2 2 passes. The outer loop ends
      // at the third column, which keeps k + 1 inside the grid.
      for (int l = k + 1; l <= 4; ++l)
        if (d(j, l) == c) {
          fail(std::string(" The symbol: ") + c + " has been repeated within the same symmetry direction");
          return;
        }
      if (is_axis_digit(c) && is_plane(d(j, k + 1))) {
        fail(" A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction");
        return;
      }
      if (is_plane(c) && is_axis_digit(d(j, k + 1))) {
        fail(" A mirror plane cannot be immediately followed by a rotation axis\r within the same symmetry direction");
        return;
      }
    }
  for (int j = 1; j <= 3; ++j) {
    int planes = 0;
    for (int k = 1; k <= 4; ++k) planes += is_plane(d(j, k));
    if (planes > 1) {
      fail(" There is more than one plane within the same symmetry direction");
      return;
    }
  }
  for (int j = 1; j <= 3; ++j) {
    int digits = 0;
    for (int k = 1; k <= 4; ++k) digits += is_axis_digit(d(j, k));
    // The screw index must be lower than the order of the axis: 65 passes and 23 fails. Equal
    // digits were already refused as a repetition.
    if (digits > 1 && d(j, 1) < d(j, 2)) {
      fail(std::string(" Screw axis: ") + d(j, 1) + " " + d(j, 2) + " not allowed");
      return;
    }
  }
}

void get_so_from_hms(int& system_number, int& centric_code, int& lattice_code, int& n,
                     Decoded_Rotations& rotations, Decoded_Translations& translations,
                     std::string& bravais, std::string_view symbol) {
  // The outputs are reset to one identity operator first, so n is 1 after a failure. The early
  // returns for a malformed symbol leave system_number, centric_code and bravais unwritten, so
  // callers must look at symm_error before using them.
  init_err_symm();
  rotations = {};
  translations = {};
  rotations[0] = identity;
  n = 1;
  lattice_code = 0;
  HM_Work w;
  w.r = &rotations;
  w.t = &translations;
  for (auto& row : w.grid) row.fill(' ');

  std::string work = std::string(symbol);
  const std::size_t first = work.find_first_not_of(' ');
  work = text::pad_to(first == std::string::npos ? std::string_view{} : std::string_view(work).substr(first),
                      hm_symbol_width);
  string_utilities::ucase(work);

  constexpr std::string_view lattice_letters = "PABCFIR";
  constexpr int lattice_codes[] = {1, 2, 3, 4, 7, 5, 6};
  int direction = -1, position = 0;
  bool in_word = false;
  const std::size_t length = text::trimmed_length(work);
  for (std::size_t p = 0; p < length; ++p) {
    const char c = work[p];
    if (c == ' ') {
      position = 0;
      in_word = false;
      continue;
    }
    // The first character is taken as the lattice letter, and no blank is needed after it: P21/C
    // and P 21/C fill the grid alike.
    if (direction == -1) {
      const std::size_t l = lattice_letters.find(c);
      if (l == std::string_view::npos) {
        fail(" Wrong space-group symbol: " + std::string(symbol));
        return;
      }
      lattice_code = lattice_codes[l];
      w.lattice = c;
      direction = 0;
      continue;
    }
    if (!in_word) {
      in_word = true;
      // Both counters are capped, so a long symbol never writes outside the grid of three
      // directions by four characters.
      if (direction < 3) ++direction;
    }
    if (position < 4) ++position;
    w.grid[direction - 1][position - 1] = c;
    if (c == '/') w.acentric = false;
  }
  if (direction == -1) {
    fail(" Wrong space-group symbol: " + std::string(symbol));
    return;
  }
  if (direction == 0) {  // a lattice letter alone names no group
    fail(" Wrong space-group symbol: " + std::string(symbol));
    lattice_code = 0;
    return;
  }
  w.directions = direction;

  // Crystal family.
  enum Family { triclinic = 1, monoclinic_family, orthorhombic_family, tetragonal_family, trigonal, hexagonal,
                cubic_family };
  int family = 0;
  // The order of the tests matters. A 3 in direction 2 is looked for first, so P 43 3 2 is cubic
  // and not tetragonal. Going column by column lets the axis digit win over the screw digit, so P
  // 63 is hexagonal and P 43 tetragonal.
  for (int k = 1; k <= 4 && family == 0; ++k) {
    if (w.d(2, k) == '3')
      family = cubic_family;
    else if (w.d(1, k) == '3')
      family = trigonal;
    else if (w.d(1, k) == '6')
      family = hexagonal;
    else if (w.d(1, k) == '4')
      family = tetragonal_family;
  }
  if (family == 0) {
    if (w.directions < 2) {
      if (w.d(1, 1) == '1' || w.d(1, 1) == '-') {
        family = triclinic;
      } else {
        family = monoclinic_family;
        // A short monoclinic symbol gets y as its unique axis: P 21/C is treated as P 1 21/C 1.
        // Row 1 has to be copied to row 2 before it is overwritten.
        w.grid[1] = w.grid[0];
        w.grid[0] = {'1', ' ', ' ', ' '};
        w.grid[2] = {'1', ' ', ' ', ' '};
      }
    } else {
      family = (w.d(1, 1) == '1' || w.d(2, 1) == '1') ? monoclinic_family : orthorhombic_family;
    }
  }
  constexpr std::string_view family_letters = "amothhc";
  // The enumerators start at 1 so that 0 can mean undecided, and their order must match
  // family_letters. Trigonal and hexagonal share the letter h, so trigonal with lattice R gives
  // hR.
  system_number = family;
  bravais = family == hexagonal ? std::string("hP") : std::string(1, family_letters[family - 1]) + w.lattice;

  // Runs after the short monoclinic form has been expanded, so it checks the grid that the
  // decoders will read.
  check_symbol_hm(w.grid);
  if (symm_error) return;

  latsym(std::string(1, w.lattice));
  if (symm_error) return;

  switch (family) {
    case triclinic:
      if (w.d(1, 1) == '-') w.acentric = false;
      break;
    case monoclinic_family: monoclinic(w); break;
    case orthorhombic_family: orthorhombic(w); break;
    case tetragonal_family: tetragonal(w); break;
    case trigonal:
    case hexagonal: trigonal_hexagonal(w); break;
    default: cubic(w); break;
  }
  // Among the decoders only monoclinic can raise an error.
  if (symm_error) {
    n = 1;
    return;
  }
  n = w.n;
  // Called last because the decoders can leave translations outside the range 0 to 1, such as the
  // negative parts that rotating a tetragonal translation produces. The centre is passed on as 1
  // for acentric and 0 for centric.
  mod_trans(n, w.acentric ? 1 : 0, translations, centric_code);
}

}  // namespace tlvr::crystallographic_symmetry

// The little group G_k of the propagation vector when the input gives no
// irreps: the coset representatives of the space group that leave k
// invariant modulo the reciprocal lattice, the chain of generators of G_k
// with the group listed in its coset order, the construction of its irreps
// and their copy into the program data.
#include <string_view>

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// What the chain criteria ask of a candidate.
struct Candidate_Flags {
  bool diagonal = false;    // the six off-diagonal elements of R are 0
  bool trace_zero = false;  // trace R = 0
  bool twofold = false;     // trace R = -1 and det R = +1
  bool available = false;   // not yet produced by the generators chosen so far
  bool proper = false;      // det R > 0
};

bool criterion(const Candidate_Flags& f, int q) {
  switch (q) {
    case 1: return f.diagonal;
    case 2: return f.trace_zero;
    case 3: return f.twofold;
    default: return f.available;
  }
}

int determinant(const Mat3i& r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

// k R is equivalent to k: their difference is a vector of the reciprocal
// lattice of the group's lattice, by the rule of the kind of a vector.
bool leaves_k_invariant(const Mat3i& r, const Vec3f& k, char centring) {
  Vec3f image{};
  for (int j = 0; j < 3; ++j)
    image[static_cast<std::size_t>(j)] = static_cast<float>(static_cast<long double>(r[0][j]) * k[0] +
                                                            static_cast<long double>(r[1][j]) * k[1] +
                                                            static_cast<long double>(r[2][j]) * k[2]);
  return tlvr::propagation_vectors::k_equivalent_mod_lattice(image, k, std::string_view(&centring, 1),
                                                             space_group.Latt_trans);
}

void extend_or_refuse(const Seitz_List& source, int index, Seitz_List& list, int& next, int start) {
  if (!Extend_Group_By_Generator(source, index, list, next, start))
    refuse_construction("the group of k would have more than 48 elements");
}

}  // namespace

void Little_Group_Of_K(int unit, const Vec3f& k, std::string_view label, std::string_view group_text, bool gen_list,
                       std::string_view std_symbol) {
  irrep_work_dim.fill(0);
  irrep_work_count.fill(0);
  irrep_work_char_module.fill(0.0f);
  irrep_work_char_phase.fill(0.0f);
  irrep_work_module.fill(0.0f);
  irrep_work_phase.fill(0.0f);
  irrep_work_module(1, 1, 1, 1, 1) = 1.0f;
  gk_seitz = Seitz_List{};
  gk_seitz[1] = identity_seitz();

  fio::write_record(unit, "");
  fio::write_record(unit, "");
  Coset_Representatives(unit, group_text, gen_list, std_symbol);
  fio::write_record(unit, "");
  fio::write_record(unit, " => The lattice symbol is " + pad_to(space_group.Latt_Symbol, 2));
  const char centring = tlvr::string_utilities::u_case(std::string(1, space_group.Latt_Letter))[0];
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit, "  The conventional k-vector is");
  fio::write_formatted(unit, "(3(a,f9.5))", "   ", k[0], "   ", k[1], "   ", k[2]);
  fio::write_record(unit, "");

  const std::string label2 = pad_to(label, 2);
  fio::write_formatted(unit, "(2a,/)", " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", label2);

  // The coset representatives that belong to G_k, the identity first.
  Seitz_List cand_seitz{};
  std::array<Candidate_Flags, seitz_slots> flags{};
  flags[1].diagonal = flags[1].proper = true;
  n_gk = 1;
  int inversion_slot = 0;
  for (int c = 2; c <= n_cosets; ++c) {
    const Seitz_Matrix& op = coset_seitz[static_cast<std::size_t>(c)];
    const Mat3i r = rotation_of(op);
    if (!leaves_k_invariant(r, k, centring)) continue;
    ++n_gk;
    cand_seitz[static_cast<std::size_t>(n_gk)] = op;
    Candidate_Flags& f = flags[static_cast<std::size_t>(n_gk)];
    const int trace = r[0][0] + r[1][1] + r[2][2];
    const int det = determinant(r);
    f.available = true;
    f.diagonal = r[1][0] == 0 && r[2][0] == 0 && r[0][1] == 0 && r[2][1] == 0 && r[0][2] == 0 && r[1][2] == 0;
    f.trace_zero = trace == 0;
    f.twofold = trace == -1 && det == 1;
    f.proper = det > 0;
    if (det <= 0 && trace == -3 && det == -1) inversion_slot = n_gk;
  }

  // The chain: two-fold axes along the cell axes, three-fold axes, other
  // two-fold axes, any proper rotation left; then one improper element.
  std::array<int, 8> gen_pos{};
  gen_pos[0] = 1;
  n_gen = 0;
  int next = 2;
  int start = 2;
  auto take = [&](int c) {
    if (n_gen >= 7) refuse_construction("the chain of generators would have more than 7 generators");
    extend_or_refuse(cand_seitz, c, gk_seitz, next, start);
    ++n_gen;
    gen_pos[static_cast<std::size_t>(n_gen)] = start;
  };
  for (int q = 1; q <= 4; ++q)
    for (int c = 2; c <= n_gk; ++c) {
      const Candidate_Flags& f = flags[static_cast<std::size_t>(c)];
      if (!criterion(f, q) || !f.available || !f.proper) continue;
      take(c);
      for (int s = start - 1; s <= next - 1; ++s)
        for (int c2 = 2; c2 <= n_gk; ++c2)
          if (same_rotation(gk_seitz[static_cast<std::size_t>(s)], cand_seitz[static_cast<std::size_t>(c2)]))
            flags[static_cast<std::size_t>(c2)].available = false;
      start = next;
    }
  if (next - 1 != n_gk) {
    int improper = inversion_slot;
    for (int q = 1; q <= 4 && improper == 0; ++q)
      for (int c = 2; c <= n_gk && improper == 0; ++c)
        if (criterion(flags[static_cast<std::size_t>(c)], q) && flags[static_cast<std::size_t>(c)].available)
          improper = c;
    if (improper == 0) refuse_construction("no improper generator completes the group of k");
    take(improper);
    start = next;
  }

  const int listed = n_gen == 0 ? 1 : n_gen;
  if (n_gen == 0) gen_pos[1] = 1;
  if (listed >= 2)
    fio::write_formatted(unit, "(2a,i1,a,/)", " The little group can ", "be generated from the following ", listed,
                         " elements:-");
  else
    fio::write_formatted(unit, "(2a,/)", " The little group can be ", "generated from the following elements: ");
  for (int i = 1; i <= listed; ++i) {
    const Seitz_Matrix& g = gk_seitz[static_cast<std::size_t>(gen_pos[static_cast<std::size_t>(i)])];
    fio::write_formatted(unit, "(a,i1,a,a)", "  => GENk(", i, "): ",
                         std::string(trimmed(cs::get_symsymbi(rotation_of(g), translation_of(g), 40))));
  }

  int order_built = 1;
  Construct_Little_Group_Irreps(k, gen_pos, n_gen, n_gk, gk_seitz, order_built);

  fio::write_formatted(unit, "(/,2a,/)", " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", label2);
  for (int i = 1; i <= order_built; ++i) {
    const Seitz_Matrix& g = gk_seitz[static_cast<std::size_t>(i)];
    fio::write_formatted(unit, "(a,i2,a,a)", "  Operator of Gk Number(", i, "): ",
                         std::string(trimmed(cs::get_symsymbi(rotation_of(g), translation_of(g), 40))));
  }

  const int w = irrep_work_current;
  n_irreps = irrep_work_count(w);
  n_ops = order_built;
  for (int nu = 1; nu <= n_irreps; ++nu) irrep_dim(nu) = irrep_work_dim(nu, w);
  for (int i = 1; i <= n_ops; ++i) {
    const Seitz_Matrix& g = gk_seitz[static_cast<std::size_t>(i)];
    op_rot(i) = rotation_of(g);
    op_trans(i) = translation_of(g);
    op_label(i) = fio::fmt("(a,i2,a)", "SYMM_K(", i, ")");
    for (int nu = 1; nu <= n_irreps; ++nu)
      for (int r = 1; r <= max_work_dim; ++r)
        for (int c = 1; c <= max_work_dim; ++c) {
          irrep_module(r, c, nu, i) = irrep_work_module(r, c, nu, i, w);
          irrep_phase(r, c, nu, i) = irrep_work_phase(r, c, nu, i, w) / 24.0f;
        }
  }
}

}  // namespace quellin

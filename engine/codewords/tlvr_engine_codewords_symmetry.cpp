// The automatic constraints of every phase after a reading of the control
// file: the opposite propagation vectors of phases given with a negative
// Nvk, the DLIM limits of the titles, and with Aut on the constraint
// commands, the cell tied by its Laue class and every atom tied by its site.
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_messages.h"  // Report_Output_Not_Opened
#include "tlvr_engine_codewords_internal.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace cs = crystallographic_symmetry;
namespace fio = fortran_io;
using namespace codewords_detail;

namespace {

constexpr int cell_first_slot = 6;  // profile slots 6..11: a b c alpha beta gamma
// Slots of an atom count from 1: x, y, z in 1 to 3, B in 4 and the six betas in 13 to 18, in the
// order 11, 22, 33, 12, 13, 23.
constexpr int b_slot = 4, first_beta_slot = 13;

// The library's equality tolerance at 0.001 while the constraints run.
struct Tolerance_Scope {
  // The tolerance is a setting of the whole library, so it also governs equal_vector_r in
  // share_site. Leaving the scope puts back the library's default, not the value that was in force
  // before.
  Tolerance_Scope() { math_general::set_epsg(0.001f); }
  ~Tolerance_Scope() { math_general::set_epsg_default(); }
  Tolerance_Scope(const Tolerance_Scope&) = delete;
  Tolerance_Scope& operator=(const Tolerance_Scope&) = delete;
};

// The debug listing <code>_debug.inf, open while it lives when asked for.
class Debug_File {
 public:
  explicit Debug_File(bool wanted) {
    if (!wanted) return;
    string_utilities::get_logunit(unit_);
    if (fio::open_unit(unit_, Control_Code + "_debug.inf", fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      fio::init_err_fortran_io();
      // Zero stands for no listing: line() and the destructor then do nothing, and the site
      // routines, which get unit(), skip their own debug lines. A listing that can't be opened is
      // reported but does not stop the constraints.
      unit_ = 0;
      Report_Output_Not_Opened(Control_Code + "_debug.inf");
    }
  }
  ~Debug_File() {
    if (unit_ > 0) fio::close_unit(unit_);
  }
  // A copy would close the same unit a second time.
  Debug_File(const Debug_File&) = delete;
  Debug_File& operator=(const Debug_File&) = delete;
  int unit() const { return unit_; }
  void line(const std::string& text) const {
    if (unit_ > 0) fio::write_record(unit_, text);
  }

 private:
  int unit_ = 0;
};

// A codeword with a multiplier but no number takes the next number.
void number_vector_component(float& w, int& Maximum_Lcode) {
  // A codeword is 10 * number + multiplier, with the sign on the whole. With Maximum_Lcode at 7,
  // 0.5 becomes 80.5 and -1.0 becomes -81. Zero stays fixed, and a magnitude of 10 or more already
  // has its number and is left alone.
  const float magnitude = std::fabs(w);
  if (magnitude > 0.0001f && magnitude < 10.0f)
    w = std::copysign(magnitude + 10.0f * static_cast<float>(++Maximum_Lcode), w);
}

// Vectors Nvk + i = -(vector i) with negated codewords, and Nvk doubled;
// once per reading.
void complete_k_pairs(int phase, int& Maximum_Lcode) {
  Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  // The flag makes a repeated call harmless: without it Nvk would go from 2 to 4 and then to 8,
  // pairing vectors that are already pairs.
  if (flags.Nvk_Minus != "Y" || flags.K_Pairs_Completed) return;
  flags.K_Pairs_Completed = true;
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const int n = std::max(flags.Nvk, 0);
  const std::size_t given = static_cast<std::size_t>(n);
  block.K_Vector.resize(2 * given);
  block.K_Vector_Code.resize(2 * given);
  block.K_Vector_Number.resize(2 * given);
  // The given vector gets its numbers before its codewords are copied, so both members of a pair
  // share one parameter with opposite signs. With Nvk 2, vector 1 at (0, 0, 0.5) with code 81
  // gives vector 3 at (0, 0, -0.5) with code -81.
  for (std::size_t i = 0; i < given; ++i) {
    if (Run_Flags.Aut)
      for (float& w : block.K_Vector_Code[i]) number_vector_component(w, Maximum_Lcode);
    for (std::size_t j = 0; j < 3; ++j) {
      block.K_Vector[given + i][j] = -block.K_Vector[i][j];
      block.K_Vector_Code[given + i][j] = -block.K_Vector_Code[i][j];
    }
  }
  flags.Nvk = 2 * n;
}

// The cell codewords of the phase in every pattern: the requests, a number
// for a (and for alpha on rhombohedral axes), then the relations of the
// Laue class.
void constrain_cell(int phase, const Constraint_Requests& requests, int& Maximum_Lcode) {
  const int laue = at1(Phase_Symmetry, phase).Laue;
  for (int k = 1; k <= Profile_Pattern_Count(); ++k) {
    std::array<float, 6> codes{};
    for (int i = 0; i < 6; ++i) codes[i] = Profile_Parameters.Profile_Code(phase, cell_first_slot + i, k);
    Apply_Cell_Requests(requests, codes);
    // A value from 0.01 up to 10 only asks for refinement: it is replaced by a new number with
    // multiplier 1, whatever multiplier was written. This runs for each pattern, so an unnumbered
    // a gets a different parameter in every pattern.
    const auto number = [&](float& w) {
      const float magnitude = std::fabs(w);
      if (magnitude >= 0.01f && magnitude < 10.0f) w = Encode_Codeword(++Maximum_Lcode, 1.0f);
    };
    number(codes[0]);
    if (laue == 6 || laue == 7) number(codes[3]);
    // Apply_Cell_Constraints receives just the phase and the pattern, so the numbered codes and
    // the shared Current_Cell have to be in place before the call.
    for (int i = 0; i < 6; ++i) Profile_Parameters.Profile_Code(phase, cell_first_slot + i, k) = codes[i];
    for (int i = 0; i < 6; ++i) Current_Cell[i] = Profile_Parameters.Phase_Pattern_Cell(phase, i + 1, k);
    Apply_Cell_Constraints(phase, k);
    // Cleared in each pass, so that an error flagged for one pattern's cell is not carried into
    // the next.
    crystal_metrics::crys_error = false;
  }
}

// Atom t takes over the site of the nearest earlier atom of the phase of the
// same kind at the same coordinates; false when there is none.
bool share_site(int t, int first) {
  Atom_Parameters_Type& A = Atom_Parameters;
  const std::array<float, 3> xt = {A.Atom_Value(t, 1), A.Atom_Value(t, 2), A.Atom_Value(t, 3)};
  // Atoms before t have already been constrained, so the codes copied from them are final. A match
  // also spares the caller the stabilizer and uses up no new numbers for the position.
  for (int m = t - 1; m >= first; --m) {
    const std::array<float, 3> xm = {A.Atom_Value(m, 1), A.Atom_Value(m, 2), A.Atom_Value(m, 3)};
    if (at1(A.N_t, m) != at1(A.N_t, t) || !math_general::equal_vector_r(xt, xm, 3)) continue;
    for (int j = 1; j <= 3; ++j) {
      A.Atom_Code(t, j) = A.Atom_Code(m, j);
      // The values are copied as well as the codes: coordinates that agree only within the
      // tolerance become identical, and with shared codewords they shift together.
      A.Atom_Value(t, j) = A.Atom_Value(m, j);
    }
    // Only the codes of the displacement parameters are shared here; each atom keeps its own B or
    // beta values.
    const int nt = at1(A.N_t, m);
    if (nt == 2 || nt == 5) {
      for (int k = 0; k < 6; ++k) A.Atom_Code(t, first_beta_slot + k) = A.Atom_Code(m, first_beta_slot + k);
    } else {
      A.Atom_Code(t, b_slot) = A.Atom_Code(m, b_slot);
    }
    return true;
  }
  return false;
}

void constrain_atoms(int phase, const Constraint_Requests& requests, int& Maximum_Lcode, const Debug_File& debug) {
  const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  Set_Group_Lattice(group);
  Atom_Parameters_Type& A = Atom_Parameters;
  const int offset = Phase_Atom_Offset(phase);
  const int last = offset + Phase_Atom_Count(phase);
  for (int t = offset + 1; t <= last; ++t) {
    // A reference into N_t: the change of sign below is stored, so the atom is not converted again
    // on a later call, and share_site compares later atoms with the new kind.
    int& nt = at1(A.N_t, t);
    if (nt == -2 || nt == -5) {
      std::array<float, 6> betas{}, codes{};
      Biso_To_Betas(phase, A.Atom_Value(t, b_slot), A.Atom_Code(t, b_slot), betas, codes);
      for (int k = 0; k < 6; ++k) {
        A.Atom_Value(t, first_beta_slot + k) = betas[k];
        A.Atom_Code(t, first_beta_slot + k) = codes[k];
      }
      nt = -nt;
      // The betas now carry the displacement and its codeword, so B and its code are cleared.
      A.Atom_Value(t, b_slot) = 0.0f;
      A.Atom_Code(t, b_slot) = 0.0f;
    }
    Apply_Vary_B_Requests(requests, t, Maximum_Lcode);
    // Placed after the B requests, so the codes of the matching atom replace whatever those
    // requests gave this one.
    if (share_site(t, offset + 1)) continue;
    const cs::Vec3<float> x = {A.Atom_Value(t, 1), A.Atom_Value(t, 2), A.Atom_Value(t, 3)};
    Site_Stabilizer site;
    // Found once per atom and handed to both site routines, which would otherwise each compute it
    // again.
    cs::get_stabilizer(x, group, site.order, site.operators, site.translations);
    Apply_Atom_Requests(requests, t);
    std::array<float, 3> xyz_codes = {A.Atom_Code(t, 1), A.Atom_Code(t, 2), A.Atom_Code(t, 3)};
    // Each coordinate asked to refine without a number draws one before the ties are applied. At
    // Maximum_Lcode 7, codes 1, 1, 1 on a site x,x,x draw 8, 9 and 10 and end as 81, 81, 81.
    // Maximum_Lcode stays at 10, so it is the highest number drawn, not a count of the parameters
    // in use.
    Get_atompos_ctr(x, group, Maximum_Lcode, xyz_codes, &site, debug.unit());
    for (int j = 0; j < 3; ++j) A.Atom_Code(t, j + 1) = xyz_codes[j];
    if (nt == 2 || nt == 5) {
      std::array<float, 6> betas{}, codes{};
      for (int k = 0; k < 6; ++k) {
        betas[k] = A.Atom_Value(t, first_beta_slot + k);
        codes[k] = A.Atom_Code(t, first_beta_slot + k);
      }
      get_atombet_ctr(x, betas, group, Maximum_Lcode, codes, &site, debug.unit());
      // The values go back too, since the site can set a beta to zero or make it a multiple of
      // another.
      for (int k = 0; k < 6; ++k) {
        A.Atom_Value(t, first_beta_slot + k) = betas[k];
        A.Atom_Code(t, first_beta_slot + k) = codes[k];
      }
    }
  }
}

}  // namespace

void Biso_To_Betas(int phase, float B, float B_code, std::array<float, 6>& betas, std::array<float, 6>& codes) {
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const crystal_metrics::Mat3<float>& M = cell.Orth_Cr_cel;
  // Each beta is B/4 times the scalar product of two rows of M. For B = 0.5 and orthogonal rows of
  // length 0.2, the diagonal betas are 0.25 * 0.5 * 0.04 = 0.005 and the others 0.
  const auto g = [&](int i, int j) {
    double s = 0.0;
    for (int k = 0; k < 3; ++k) s += static_cast<double>(M[i][k]) * M[j][k];
    return static_cast<float>(0.25 * B * s);
  };
  betas = {g(0, 0), g(1, 1), g(2, 2), g(0, 1), g(0, 2), g(1, 2)};
  // The first beta inherits B's codeword and the rest carry a bare multiplier, to be numbered or
  // tied by get_atombet_ctr. Code 41 on a site with pattern aaa000 ends as 41, 41, 41, 0, 0, 0. A
  // fixed B gives six zero codes, on which that routine returns at once.
  if (std::fabs(B_code) > 1.0e-5f)
    codes = {B_code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  else
    codes = {};
}

void Symmetry_Constraints(int flags) {
  Tolerance_Scope tolerance;
  int highest = 0;
  Highest_Codeword_Number(highest);
  // A reference to the shared state, restarted from the highest number found. The vectors, cells
  // and atoms of all phases draw from this one counter, so each new number is distinct.
  int& Maximum_Lcode = Codeword_State.Maximum_Lcode;
  Maximum_Lcode = highest;
  const Debug_File debug((flags & 1) != 0);
  const std::string dashes = "    -----------------------------------------------------------------";
  debug.line(dashes);
  debug.line("    Debug symmetry constraints on PCR-file: " + Control_Code + ".pcr");
  debug.line(dashes);

  for (int p = 1; p <= Phase_Count(); ++p) {
    complete_k_pairs(p, Maximum_Lcode);
    const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, p);
    debug.line("    Space Group        of phase: " + fio::list_record(p) + " " + group.HM_Symbol);
    debug.line("    Space Group number of phase: " + fio::list_record(p) + " -> " + fio::list_record(group.Spg_Number));
    debug.line("    Hall Symbol of Space Group : " + group.Hall_Symbol);
    debug.line("    Maximum_Lcode before CELL_const: " + fio::list_record(Maximum_Lcode));
    Apply_Dlim_Requests(p, at1(Phase_Commands, p).Phase_Name, false);
    // The vector pairs and DLIM limits above apply to every phase; only the cell and atom
    // constraints depend on Aut and Cry.
    if (!Run_Flags.Aut || Run_Flags.Cry == 3) continue;

    const Constraint_Requests requests = Read_Constraint_Commands(p, Maximum_Lcode);
    if (requests.vary_xyz) debug.line("    Multiplier for xyz: " + fio::list_record(requests.xyz_multiplier));
    if (requests.vary_b) debug.line("    Multiplier for   b: " + fio::list_record(requests.b_multiplier));
    constrain_cell(p, requests, Maximum_Lcode);
    debug.line("    Maximum_Lcode  after CELL_const: " + fio::list_record(Maximum_Lcode));

    const Phase_Flags_Type& f = at1(Phase_Flags, p);
    const int jbt = std::abs(f.Jbt);
    // With other values of Jbt, or without atoms, the atom codewords stay as they were read.
    if ((f.Jbt == 0 || jbt == 6 || jbt == 10) && f.Nat > 0) {
      constrain_atoms(p, requests, Maximum_Lcode, debug);
      debug.line("    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr: " + fio::list_record(Maximum_Lcode));
    }
  }
}

}  // namespace tlvr::engine

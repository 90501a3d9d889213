// quellin: representation analysis of magnetic and displacive structures.
// For a space group and a propagation vector k the program sets up the
// little group G_k with its irreducible representations (irreps), built from
// a chain of generators or read from the input, and the sites of the atoms
// given; it writes the listing <code>.qln and the block file <code>.px.
//
// Everything the routines share is program-level data, one set per run (the
// representation-analysis data below); arrays have fixed bounds, are
// numbered from 1 through Fixed_Array and never grow.
//
// Units: 1 the input file, 2 the listing, 4 the block file, 6 the console,
// 5 the keyboard; all through the Fortran-style runtime.
//
// Operators of the group work are integer 4 x 4 matrices (Seitz_Matrix): the
// rotation R in rows and columns 1 to 3, 24 t in rows 1 to 3 of column 4, so
// that every crystallographic translation is an exact integer, and the last
// row 0 0 0 1. Products are integer matrix products; translations are not
// reduced. Lists of them (Seitz_List) have slots 0 to 49, element j in slot
// j and the identity in slot 1.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quellin_arrays.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_propagation_vectors.h"

namespace quellin {

using Vec3f = tlvr::math_3d::Vec3<float>;
using Mat3i = tlvr::math_3d::Mat3<int>;

// ------------------------------------------------------------------ units
inline constexpr int input_unit = 1;
inline constexpr int listing_unit = 2;
inline constexpr int block_unit = 4;
inline constexpr int keyboard_unit = 5;
inline constexpr int console_unit = 6;

// ----------------------------------------------------------------- limits
inline constexpr int max_ops = 48;           // operators of G_k
inline constexpr int max_irreps = 24;        // irreps of G_k
inline constexpr int max_irrep_dim = 48;     // size of one stored matrix
inline constexpr int max_sites = 250;        // sites
inline constexpr int max_site_atoms = 48;    // atoms of one site
inline constexpr int max_orbit = 192;        // orbit of one atom in the space group
inline constexpr int max_line_width = 2530;  // characters of an input line
inline constexpr int max_split_messages = 10;

// ------------------------------------------------------------ the program
// A stop of the program: what was to be said is said; the status is the
// exit status (0 for a normal end).
struct Program_Stop {
  int status = 0;
};
[[noreturn]] void stop_program(int status);

// The program: banner, code, files, input, analysis. Returns the exit status.
int Quellin_Main(const std::vector<std::string>& args);

// The files a code stands for: a comment after "!" is cut off; a code whose
// file part (after the last "/" or "\") holds a dot names the input itself
// and its outputs are named from the text before that dot; a code without
// one is tried with ".qzf", then ".smb".
struct Input_Choice {
  std::string code;        // stem of the outputs: code + ".qln", code + ".px"
  std::string input_name;  // the file to read
  bool exists = false;     // the chosen file exists
};
Input_Choice choose_input_file(std::string_view code_text);

// =========================================== representation-analysis data
// Input and options.
inline std::string title;            // 132 characters
inline std::string spgr_symbol;      // 20 characters
inline std::string generators_text;  // 120 characters
inline Vec3f kvec{};
inline std::string bz_label;         // 5 characters
inline int polar_flag = 1;           // 1 polar vectors, 0 axial vectors
inline bool spgr_given = false;
inline bool generators_known = false;
inline bool kvec_given = false;
inline bool basir_given = false;
inline bool atoms_ok = false;
inline bool too_many_sites = false;
inline bool irreps_from_input = false;
inline bool full_group_irreps = false;

// Space group and group of k.
inline tlvr::crystallographic_symmetry::Group_Symmetry_Type space_group;
inline tlvr::propagation_vectors::Kvector_Group_Type k_group;
inline std::string lattice_symbol;  // one letter: P A B C I R F
inline bool k_minus_k = false;

// Operators of G_k, numbered as every listing numbers them.
inline int n_ops = 0;
inline Fixed_Array<Mat3i, max_ops> op_rot;
inline Fixed_Array<Vec3f, max_ops> op_trans;
inline Fixed_Array<std::string, max_ops> op_label;   // "SYMM_K( n)", 10 characters
inline Fixed_Array<std::string, max_ops> op_symbol;  // x,y,z form, 30 characters
inline Fixed_Array<int, max_ops> op_det;
inline Fixed_Array<float, max_ops> op_phase_shift;   // k.n in fractions of 2 pi

// Irreps of G_k: element (a,b) of irrep nu for operator g is
// irrep_module(a,b,nu,g) exp(2 pi i irrep_phase(a,b,nu,g)).
inline int n_irreps = 0;
inline Fixed_Array<int, max_irreps> irrep_dim;
// The irrep was given in the input with a negative dimension: its block
// holds a phase line after every module line.
inline Fixed_Array<bool, max_irreps> irrep_given_complex;
inline Fixed_Array<float, max_irrep_dim, max_irrep_dim, max_irreps, max_ops> irrep_module;
inline Fixed_Array<float, max_irrep_dim, max_irrep_dim, max_irreps, max_ops> irrep_phase;
inline Fixed_Array<float, max_irreps, max_ops> irrep_char_re;
inline Fixed_Array<float, max_irreps, max_ops> irrep_char_im;

// Sites and their atoms.
inline int n_sites = 0;
inline Fixed_Array<int, max_sites> site_n_atoms;
inline Fixed_Array<Vec3f, max_site_atoms, max_sites> site_atom_pos;
inline Fixed_Array<std::string, max_site_atoms, max_sites> site_atom_name;  // 8 characters
inline Fixed_Array<std::string, max_site_atoms, max_sites> site_atom_op;    // 60 characters
inline Fixed_Array<std::string, max_site_atoms, max_sites> site_atom_xyz;   // 60 characters

// Work arrays of the site under analysis, overwritten by the next site.
inline Fixed_Array<int, max_ops, max_site_atoms> atom_image;      // (g, j): atom onto which g carries j
inline Fixed_Array<Vec3f, max_ops, max_site_atoms> return_vec;    // (g, j): lattice vector back onto it
inline Fixed_Array<float, max_ops, max_site_atoms> atom_phase;    // (g, j): k.return_vec, fractions of 2 pi
inline Fixed_Array<char, max_site_atoms> atom_sign;               // '+' or '-' when k is equivalent to -k
inline Fixed_Array<Mat3i, max_ops> vec_rep;                       // det(R) R (axial) or R (polar)
inline Fixed_Array<float, max_ops> chi_vec;
inline Fixed_Array<float, max_ops> chi_perm_re;
inline Fixed_Array<float, max_ops> chi_perm_im;
inline Fixed_Array<int, max_irreps> n_nu_vec;   // multiplicity in the magnetic or mechanical representation
inline Fixed_Array<int, max_irreps> n_nu_perm;  // multiplicity in the permutation representation

// Back to the start of a run: counts 0, texts blank, flags false, polar
// vectors, and the library tolerance at its default.
void reset_quellin_data();

// ==================================================== operator matrices
using Seitz_Matrix = std::array<std::array<int, 4>, 4>;  // [row - 1][column - 1]
inline constexpr int seitz_slots = 50;
using Seitz_List = std::array<Seitz_Matrix, seitz_slots>;  // slot s is list[s]

Seitz_Matrix identity_seitz();
// Rotation as it is, column 4 the nearest integers (halves away from zero)
// of 24 t.
Seitz_Matrix seitz_of(const Mat3i& rotation, const Vec3f& translation);
Mat3i rotation_of(const Seitz_Matrix& m);
Vec3f translation_of(const Seitz_Matrix& m);  // column 4 / 24
Seitz_Matrix seitz_product(const Seitz_Matrix& a, const Seitz_Matrix& b);
bool same_rotation(const Seitz_Matrix& a, const Seitz_Matrix& b);

// ------------------------------------------ coset-ordered extension
// Extends the group H in slots 1 .. start - 1 of list by the generator in
// slot index of source (which may be list): the cosets g H, g^2 H, ... follow
// H, each in the order of H, until a power of g falls back into the list.
// next enters as the slot that receives g and leaves as the first free slot
// after the last complete coset. A generator whose rotation is in H changes
// nothing. Returns false, with the list as far as it was built, when a
// further coset would not fit into the slots (a group of more than 48
// elements).
bool Extend_Group_By_Generator(const Seitz_List& source, int index, Seitz_List& list, int& next, int start);

// ------------------------------ space group and coset representatives
inline constexpr int max_sg_generators = 5;
inline Fixed_Array<Seitz_Matrix, max_sg_generators> sg_gen_seitz;
inline int n_sg_gen = 0;
inline std::vector<std::string> sg_gen_texts;  // the pieces of a generator list, 30 characters
inline int gen_error = 0;                      // 1: the space group could not be built
inline Seitz_List coset_seitz{};
inline int n_cosets = 0;
inline Fixed_Array<std::string, max_ops> coset_xyz;  // 30 characters

// Builds space_group from a generator list (gen_list), a standard symbol
// (std_symbol not empty) or a symbol the library interprets, lists it with
// its generators, and sets sg_gen_seitz, n_sg_gen and gen_error.
void Space_Group_Generators(int unit, std::string_view group_text, bool gen_list, std::string_view std_symbol = {});
// Space_Group_Generators, then the translational coset representatives in
// coset order into coset_seitz, n_cosets and coset_xyz, and their listing.
// A group that cannot be built stops the program.
void Coset_Representatives(int unit, std::string_view group_text, bool gen_list, std::string_view std_symbol = {});

// ------------------------------------------------- the input reader
// Reads the n_lines lines of the input open on unit 1, closes it and sets up
// the data above, with its sections of the listing.
void Read_Irreps_Input(int n_lines);
// The irreps of G_k read from the input are checked before basis functions
// are projected with them: the characters of an irreducible representation
// (a projective one included) satisfy sum over g of |chi(g)|^2 = |G_k|.
// Matrices that break it project basis functions of nothing (non-integer
// multiplicities, missing functions, numbers too large for the control
// file's block): the run stops naming the irrep, the block and the sum.
// The physically irreducible representations of the full group may sum two
// complex irreps and are not checked so.
void Refuse_What_Is_No_Irrep();
// The message that stops a run on these input lines before anything is
// written (no KVEC line, or KVEC before any SPGR or GEN line); empty when the
// reader may run.
std::string Input_Stop_Message(const std::vector<std::string>& lines);
// Site number site from its first atom and the images under G_k.
void Register_Site(bool keep_images, std::string_view label, const Vec3f& x, int site);
// A k component snapped to the nearest of 1/2, 1/3, 2/3, 1/4, 3/4, 1/6,
// 5/6, 1/8, 3/8, 5/8, 7/8 within 0.001, with its sign.
float snapped_k_component(float k);

// ----------------------------------------- G_k and its irreps
// The elements of G_k in the coset order of its chain of generators, slot 1
// the identity, and the order of its point part.
inline Seitz_List gk_seitz{};
inline int n_gk = 0;
inline int n_gen = 0;  // generators of the chain (0 for the trivial group)

// Workspace of the construction: two buffers, the irreps of H in one while
// those of G are written into the other. Phases in units of pi/12, [0, 24).
inline constexpr int max_work_irreps = 12;
inline constexpr int max_work_dim = 6;
inline int irrep_work_current = 1;
inline Fixed_Array<int, 2> irrep_work_count;
inline Fixed_Array<int, max_work_irreps, 2> irrep_work_dim;
inline Fixed_Array<float, max_work_irreps, max_ops, 2> irrep_work_char_module;
inline Fixed_Array<float, max_work_irreps, max_ops, 2> irrep_work_char_phase;
inline Fixed_Array<float, max_work_dim, max_work_dim, max_work_irreps, max_ops, 2> irrep_work_module;
inline Fixed_Array<float, max_work_dim, max_work_dim, max_work_irreps, max_ops, 2> irrep_work_phase;

// A complex number as a module and a phase in units of pi/12 in [0, 24).
void Complex_To_Module_Phase(std::complex<float> z, float& rho, float& phi);
// 2 pi k.(t_a - t_b) in units of pi/12, in [0, 24); within 1e-4 below 24 is 0.
float Translation_Phase_Difference(const Vec3f& k, const Seitz_Matrix& a, const Seitz_Matrix& b);
// The irreps of G_k (order elements in ops, in the coset order of the chain
// of generators in gen_pos(1 .. n_gen), gen_pos(0) = 1) into the workspace
// buffer irrep_work_current; order_built is the order of the last step.
// Chains it cannot handle stop the program with the case named.
void Construct_Little_Group_Irreps(const Vec3f& k, const std::array<int, 8>& gen_pos, int n_gen, int order,
                                   const Seitz_List& ops, int& order_built);

// Sets up G_k and constructs its irreps when the input gives no block.
void Little_Group_Of_K(int unit, const Vec3f& k, std::string_view label, std::string_view group_text, bool gen_list,
                       std::string_view std_symbol = {});
// Lists the operators and irreps read from the input, with the space group
// built from the symbol (or, with gen_list, from the generator list).
void List_Read_Irreps(int unit, const Vec3f& k, std::string_view label, std::string_view symbol,
                      std::span<const std::string> lines, int n_lines, bool gen_list = false);
// Reduces the translations of G_k into [0, 1) with the phase correction of
// the matrices, lists the operators and matrices with their symbols and
// phase constants, and sets the operator texts, determinants and characters.
void List_Gk_Irreps();


// ------------------------------------------- representations of a site
// How every operator of G_k permutes the atoms of site s, with the returning
// vectors and phases, and the vector and permutation characters; with the
// listing of the site.
void Site_Representations(int site);
// Multiplicities of the irreps of G_k in the magnetic or mechanical
// representation and in the permutation representation of the current site
// (and, for axial vectors, the exchange multiplets), with their listing.
void Decompose_Representations();
// Multiplicity of an irrep from a sum of characters over the n operators:
// the real part rounded (halves away from zero); a real part that is no
// integer within the library tolerance, or an imaginary part above 0.0002,
// gives the warning of the text (" => Warning! Non-integer " + what ...) on
// the console.
int rounded_multiplicity(std::complex<double> sum, int n, std::string_view what, std::string_view context);


// ---------------------------------- basis functions of the irreps of a site
inline constexpr int max_basis = 36;              // basis functions of one irrep
inline constexpr int max_constants = 50;          // real constants of one irrep
inline constexpr int max_components = 3 * max_site_atoms;
inline constexpr std::string_view coefficient_symbols = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
inline constexpr std::string_view constant_symbols =
    "r0r1r2r3r4r5r6r7r8r9p0p1p2p3p4p5p6p7p8p9q0q1q2q3q4q5q6q7q8q9s0s1s2s3s4s5s6s7s8s9t0t1t2t3t4t5t6t7t8t9";

// Working data of the irrep being treated: basis vector n in column n,
// component 3(j - 1) + i for component i of atom j.
inline Fixed_Array<std::complex<float>, max_components, max_basis> basis_vec;
inline int n_basis = 0;
inline Fixed_Array<bool, max_basis> basis_has_imag;
inline Fixed_Array<float, max_constants> const_values;
inline int n_const = 0;

// The basis functions of every irrep contained in the representation of
// site s, by projection operators, with their listing and, per irrep, the
// Fourier coefficients and the block for the engine's control file.
void Basis_Functions_Projection(int site);
// Rescales a basis vector to simple numbers: by its smallest part above
// 0.02 when all parts are multiples of 1/6, else by its largest integer part
// when that exceeds 1.
void rescale_basis_vector(std::span<std::complex<float>> x);
// Adds the absolute values of the non-integer parts of x (real parts, then
// imaginary parts) to const_values, values within 0.001 sharing one entry.
// Returns false, with the table as far as it was filled, at a 51st value.
bool collect_constants(std::span<const std::complex<float>> x);

// The Fourier coefficients of the atoms of site s as combinations of the
// basis functions of irrep nu (listing), and the block of the irrep for the
// engine's control file (block file).
void Write_Fourier_Coefficients(int site);
// "(x,y,z)", or "r0.(x',y',z')" when the constant symbol r0 multiplies every
// term of the three component expressions.
std::string Factor_Common_Symbol(std::string_view x, std::string_view y, std::string_view z);
// The combined and simplified form of a packed line "Sk(j):re+iim", with
// the phase of a common complex factor.
std::string simplified_coefficient(std::string line);

}  // namespace quellin

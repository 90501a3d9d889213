// The intensity engine of the stacking-fault program: diffraction by crystals
// built of layers stacked with faults, through the average wavefunctions of
// the stacking recursion. One record, Engine_Data, holds the stacking model
// (filled by the program's model copy), the derived constants and the
// working arrays; every routine takes it as its first argument.
//
// Units: the numerics and small routines (fendral_engine_numerics.cpp), layer
// statistics and sequences (_statistics.cpp), the stacking matrix and the
// average wavefunctions (_stacking.cpp), form factors and the intensity at a
// point (_intensity.cpp), the diffraction-symmetry tests (_symmetry.cpp), the
// calculation preparation (_preparation.cpp), the scattering-factor file
// (_scattering_file.cpp), atom-position conflicts (_conflicts.cpp), the
// banner with the row smoothing and the sharp-row test (_banner.cpp), the
// integration along a streak (_integration.cpp), the powder spectrum
// (_spectrum.cpp) and its instrumental broadening (_broadening.cpp), output
// names and selected-area images (_images.cpp), the streak file and the
// interactive integration (_streak.cpp), and the point report (_point.cpp).
//
// Conventions
//   - Failure: a routine returns false (or clears its ok argument) after
//     printing its own message; each caller that gives up adds its line. No
//     routine ends the program: the preparation returns
//     Preparation_Status::finish_program where the program has to ask for
//     Enter and stop.
//   - Messages: every line goes through engine_print, i.e. record by record
//     to unit 6 of the text runtime (standard output; tests redirect it).
//   - Numbering: layer types, actual layers, atoms, species, sequence
//     positions and binary digits are numbered from 1, as users see them.
//     Layer_Table(r, c) is the 20 x 20 column-major table of the layer types;
//     the transition tables of the model are indexed (j, i) for the
//     transition from layer i to layer j, the per-row tables of the stacking
//     recursion (i, j) for the same transition.
//   - Atom positions are fractional as read; position_2pi holds them times
//     2 pi once Scale_Positions_By_Two_Pi has run, and every phase is formed
//     from position_2pi.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <fstream>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::fendral {

// ---- Fixed limits -------------------------------------------------------------

inline constexpr int max_layer_types = 20;        // also the side of every layer matrix
inline constexpr int max_layer_atoms = 200;       // atoms of one actual layer
inline constexpr int max_sequence_length = 5000;  // explicit layer sequence
inline constexpr int max_spectrum_points = 200001;
// Binary digits of the thickness of a finite crystal, whose stacking matrix
// is raised to the power of its layers plus one by squaring: a crystal of up
// to max_binary_layers layers (the counts a single real holds exactly) is
// computed as that crystal. Thicker crystals are infinitely thick to every
// digit the pattern has: the damping of the transitions makes layers more
// than some ten thousand apart scatter independently.
inline constexpr int binary_power_digits = 24;
inline constexpr int max_binary_layers = (1 << binary_power_digits) - 2;
inline constexpr int max_lu_order = 100;          // largest order LUDCMP accepts
inline constexpr int rng_table_size = 55;
inline constexpr int sadp_row_pixels = 256;
inline constexpr int streak_unit = 13;         // unit of the streak file
inline constexpr int max_species = 20;
inline constexpr int max_refined_slot_entries = 300;  // refined slot entries of the model
inline constexpr int lateral_profile_half_width = 100;  // profile table indices -100 .. 100

inline constexpr int radiation_xray = 0;
inline constexpr int radiation_neutron = 1;
inline constexpr int radiation_electron = 2;
inline constexpr int broadening_none = 0;
inline constexpr int centrosymmetric_layer = 1;  // actual_layer symmetry code of a centrosymmetric layer

using Complex = std::complex<double>;

// A table over the layer types, numbered (row, column) from 1, column-major
// with leading dimension 20 (so that data() can go to the column-major
// solvers). Entries outside 1..20 are not checked: the engine's loops run
// over 1..layer_type_count.
template <class T>
struct Layer_Table {
  static constexpr int leading_dimension = max_layer_types;
  std::array<T, max_layer_types * max_layer_types> data{};

  T& operator()(int row, int col) { return data[offset(row, col)]; }
  const T& operator()(int row, int col) const { return data[offset(row, col)]; }

 private:
  static std::size_t offset(int row, int col) {
    return static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(col - 1) * leading_dimension;
  }
};

using Complex_Matrix = Layer_Table<Complex>;
using Layer_Vector = std::array<Complex, max_layer_types>;  // element t - 1 belongs to layer type t

// One atom of an actual layer, as the model copy gives it.
struct Layer_Atom {
  std::string type_name;             // four characters, as in the input ("O   ", "fe+3")
  int number = 0;                    // atom number of the input
  std::array<double, 3> position{};  // fractional x, y, z
  std::array<double, 3> position_2pi{};
  double biso = 0.0;
  double occupancy = 1.0;
  int species = 0;         // species number (Read_Scattering_Factors)
  double hk_phase = 0.0;   // x h + y k (2 pi included) of the current row
};

// One distinct layer definition.
struct Actual_Layer {
  int symmetry = 0;                 // centrosymmetric_layer or not
  std::vector<Layer_Atom> atoms;    // at most max_layer_atoms
  double z_top = 0.0;               // largest fractional atom z
  double z_bottom = 0.0;            // smallest fractional atom z
  bool single_b = false;            // all atoms share one B (preparation)
};

// One atomic species of the model and its scattering data.
struct Species {
  std::string name = "    ";  // four characters, upper case
  bool found = false;
  std::array<double, 9> xray_coefficients{};  // a1, b1, a2, b2, a3, b3, a4, b4, f0
  double neutron_length = 0.0;
  int z = 0;
};

// What the preparation tells its caller.
enum class Preparation_Status {
  done,            // the model can be calculated
  failed,          // a message was printed; the calculation stops
  finish_program,  // an impossible explicit sequence: ask for Enter and stop
};

struct Engine_Data {
  // ---- The model, filled by the program's model copy
  int layer_type_count = 0;
  int actual_layer_count = 0;
  int point_group_code = -1;              // 1 "-1" ... 10 "6/MMM", 11 "AXIAL", -1 unknown
  std::string point_group_symbol = std::string(12, ' ');
  double symmetry_tolerance = 0.01;
  float crystal_layer_count = 0.0f;
  std::array<int, max_sequence_length> layer_sequence{};  // element p - 1 is position p; 0 free
  bool explicit_stacking = false;
  bool statistical_stacking = false;
  bool infinite_thickness = false;
  // Transition i -> j at (j, i): probability that layer j follows layer i,
  // stacking vector (fractional x, y, z) and stacking-uncertainty factors.
  Layer_Table<double> transition_prob;
  Layer_Table<std::array<double, 3>> transition_vector;
  Layer_Table<double> stacking_uncertainty_c11, stacking_uncertainty_c22, stacking_uncertainty_c33,
      stacking_uncertainty_c12, stacking_uncertainty_c23, stacking_uncertainty_c13;
  std::array<int, max_layer_types> layer_actual_map{};  // actual layer of each layer type
  std::array<Actual_Layer, max_layer_types> actual_layers;

  double cell_a = 0.0, cell_b = 0.0, cell_c = 0.0;
  double cell_gamma = 0.0;  // radians
  int radiation_type = radiation_xray;
  double wavelength = 0.0;
  double wavelength_2 = 0.0, wavelength_ratio = 0.0;
  int broadening_type = broadening_none;
  double broadening_fwhm = 0.0;
  double pv_u = 0.0, pv_v = 0.0, pv_w = 0.0;
  float pv_x = 0.0f, pv_dg = 0.0f, pv_dl = 0.0f, pv_gamma = 0.0f;
  double two_theta_min = 0.0, two_theta_max = 0.0;  // radians
  double theta_step = 0.0;                          // theta radians
  bool trim_origin = false;
  bool finite_lateral_size = false;
  double lateral_width_a = 0.0, lateral_width_b = 0.0;
  bool replace_files = false;
  // The number the run's numbered outputs share (model2.out, model2.dat),
  // 0 until the first is named; and the stem it was chosen for.
  int output_number = 0;
  std::string output_stem;
  int input_unit = 5;
  bool echo_input = false;
  int sadp_plane = 1;
  double sadp_l_upper = 0.0;
  int sadp_log_scale = 0;
  double sadp_brightness = 1.0;

  // ---- Scattering data (Read_Scattering_Factors)
  std::string scattering_file_name;
  int scattering_unit = 11;  // unit on which the program opens the file
  int species_count = 0;
  std::array<Species, max_species> species;
  std::array<double, max_species> species_form_factor{};  // of the last form-factor call

  // ---- Constants of the run
  double pi_value = std::numbers::pi;
  double two_pi = 2.0 * std::numbers::pi;
  double rad_to_deg = 180.0 / std::numbers::pi;
  double deg_to_rad = std::numbers::pi / 180.0;

  // ---- Reciprocal metric (Reciprocal_Constants)
  double recip_hh = 0.0, recip_kk = 0.0, recip_ll = 0.0, recip_hk = 0.0;
  double recip_hk_root = 0.0, recip_kl_root = 0.0, recip_hl_root = 0.0;

  // ---- Layer statistics
  Layer_Table<double> transition_damping;  // (j, i)
  std::array<double, max_layer_types> layer_existence_prob{};
  std::array<int, binary_power_digits> binary_power_bits{};  // element b - 1 is digit b
  int max_binary_power = 0;

  // ---- Classification and constants of the preparation (false or 0 before it)
  Layer_Table<bool> transition_exists;          // (j, i)
  Layer_Table<bool> transition_no_uncertainty;  // (j, i)
  Layer_Table<bool> stacking_error_reported;    // (j, i)
  bool uncertainty_common_zero = false;
  bool uncertainty_common = false;
  double common_c11 = 0.0, common_c22 = 0.0, common_c33 = 0.0, common_c12 = 0.0, common_c23 = 0.0,
         common_c13 = 0.0;
  bool real_intensity_form = false;
  double mean_rz = 0.0;
  bool common_rz = false;
  bool explicit_all_same = false;
  double lateral_profile_width = 0.0;
  std::array<double, 2 * lateral_profile_half_width + 1> lateral_profile_table{};  // index n + 100
  double lateral_origin_term = 0.0;
  bool sadp_l_symmetric = false;
  double wedge_phi_min = 0.0, wedge_phi_max = 0.0;

  // ---- Symmetry tests
  int symmetry_test_points = 0;
  int symmetry_test_h_max = 0, symmetry_test_k_max = 0;
  double symmetry_test_l_max = 0.0;
  double symmetry_test_max_2theta = 0.0;
  double intensity_threshold = 0.0;
  double max_symmetry_deviation = 0.0;
  bool h_mirror = false, k_mirror = false, hk_mirror = false;
  std::array<double, 2> wedge_edge_1{}, wedge_edge_2{};  // (h, k)
  double symmetry_multiplicity = 0.0, wedge_edge_factor = 0.0;
  bool wedge_exclude_upper = false;
  std::array<double, rng_table_size> rng_table{};  // element i - 1 is entry i
  int rng_next = 0, rng_next_p = 0;
  bool rng_initialised = false;

  // ---- Per-row and per-point data of the stacking recursion
  Complex_Matrix transition_hk_phase;    // (i, j)
  Complex_Matrix transition_hk_element;  // (i, j)
  double common_uncertainty_factor = 1.0;
  Complex_Matrix stacking_matrix;        // (i, j)

  // ---- Spectra and images
  std::vector<double> raw_spectrum = std::vector<double>(max_spectrum_points);
  std::vector<double> broadened_spectrum = std::vector<double>(max_spectrum_points);
  int spectrum_point_count = 0;
  int sadp_row_count = sadp_row_pixels;
  int sadp_max_value = 32767;
  int sadp_bit_depth = 16;
  int sadp_adaptive = 0;
  double sadp_scale = 0.0;
  int sadp_samples_per_column = 0;  // samples GETSAD stored per image column

  // ---- Powder spectrum (GETSPC)
  int h_min = 0, h_max = 0, k_min = 0, k_max = 0;  // row limits of the last spectrum
  bool sharp_spots_possible = false;               // L_STEP: all closed loops commensurate
  double lateral_width_constant = 0.0;             // of the current row
  // The integral (h, k, l) met at interval ends along the rows, in the order
  // of discovery, with 2 theta in degrees; rebuilt from empty by each GETSPC.
  int bragg_count = 0;
  std::vector<std::array<int, 3>> bragg_hkl;
  std::vector<float> bragg_two_theta;
  std::set<std::array<int, 3>> bragg_listed;  // the same positions, for the test "already listed"
  // A powder spectrum or its broadening that has taken this long reports on
  // the console, at each further tenth of its reciprocal rows or points, how
  // far it has come.
  double progress_after_seconds = 5.0;

  // ---- Marks of the refinement (set by the program's cost routine and main
  // program): the raw spectrum is rebuilt while no evaluation has been
  // counted or while refined parameters change it.
  int cost_evaluation_count = 0;
  int raw_spectrum_refined = 0;
  // The multiplier of each refined slot entry (element k - 1 for entry k),
  // copied from the model, and the number of raw spectra GETSPC has built.
  std::array<double, max_refined_slot_entries> refined_multipliers{};
  int raw_spectrum_builds = 0;

  // Message assembled by a routine; the text ends at the first "$".
  std::string engine_message;
};

// ---- Output and small text routines --------------------------------------------

// Writes one line to standard output (unit 6 of the text runtime).
void engine_print(std::string_view line);

// The position of the first blank minus one, or, when text(1:declared_length)
// holds no blank, its length without trailing blanks.
int Name_Length(std::string_view text, int declared_length);

// ---- Complex solver and small routines -------------------------------------------
// Matrices are column-major with leading dimension lda, numbered from 1;
// vectors are stepped through with a positive stride. Pivot lists hold row
// numbers from 1.

// LU factors of a(1:n, 1:n) with partial pivoting on |Re| + |Im| (the first
// of equals); info = 0, or the last column whose pivot is zero (that column
// is skipped). ipvt(n) = n.
void Complex_LU_Factor(std::span<Complex> a, int lda, int n, std::span<int> ipvt, int& info);

// b := the solution of a x = b (job 0) or of conj(a)^T x = b (job not 0)
// with the factors of Complex_LU_Factor.
void Complex_LU_Solve(std::span<const Complex> a, int lda, int n, std::span<const int> ipvt, std::span<Complex> b,
                      int job);

// y := y + z x over n elements; nothing for n <= 0 or z = 0.
void Complex_Axpy(int n, Complex z, std::span<const Complex> x, int incx, std::span<Complex> y, int incy);

// The sum of conj(x_i) y_i over n elements; 0 for n <= 0.
Complex Complex_Dot_Conjugate(int n, std::span<const Complex> x, int incx, std::span<const Complex> y, int incy);

// x := z x over n elements.
void Complex_Scale(int n, Complex z, std::span<Complex> x, int incx);

// Number (from 1) of the first element of largest |Re| + |Im|; 0 for n < 1.
int Complex_Max_Index(int n, std::span<const Complex> x, int incx);

// f = (1 + x - int(x)) - int(1 + x - int(x)), in [0, 1); 0 when 1 - f < 1e-5.
double Fractional_Part(double x);

// Prints the atom types that the scattering-factor file offers, from its
// record "H   " on, ten to a line.
void ATOMS(Engine_Data& e);

// ---- Engine numerics ------------------------------------------------------------

// Real LU factors of a(1:n, 1:n) (column-major, leading dimension lda) in
// place with implicit partial pivoting; indx(1..n) the rows exchanged at each
// step, d = +1 or -1 their parity. A zero pivot becomes 1e-20 and is no
// error. false with "Matrix too large for LUDCMP" when n > 100; n <= 0 is
// true at once.
bool LUDCMP(std::span<double> a, int n, int lda, std::span<int> indx, double& d);

// b := the solution of a x = b with the factors and exchanges of LUDCMP.
void Lu_Back_Substitute(std::span<const double> a, std::span<double> b, std::span<const int> indx, int n, int lda);

// a := a b over the first n rows and columns.
void Complex_Matrix_Multiply(Complex_Matrix& a, const Complex_Matrix& b, int n);

// r := a a over the first n rows and columns.
void Complex_Matrix_Square(Complex_Matrix& r, const Complex_Matrix& a, int n);

// r := stacking_matrix raised to the power whose binary digits BINPOW left
// in binary_power_bits (max_binary_power digits).
void Complex_Matrix_Power(Engine_Data& e, Complex_Matrix& r);

// The h, k and l limits of the random points of the symmetry tests, from
// symmetry_test_max_2theta, the wavelength and the reciprocal metric. Halves
// e.wavelength while the h or the k limit would be 1 or less: the caller
// restores the wavelength.
void Symmetry_Test_Limits(Engine_Data& e);

// The output name: the input name up to its first "." (else its first blank,
// else its whole length, at most 30 characters), then "." and the extension up
// to its first blank; blank-padded or cut to out_length.
std::string Make_Output_Name(std::string_view input_name, int input_length, int out_length,
                             std::string_view extension, int extension_length);

// position_2pi := 2 pi position for every atom of every actual layer (from the
// fractional positions, so a second call changes nothing).
void Scale_Positions_By_Two_Pi(Engine_Data& e);

// ---- Layer statistics and sequences ---------------------------------------------

// transition_damping(j, i) := 0.999 for the n x n transitions.
void Init_Transition_Damping(Engine_Data& e);

// layer_existence_prob := the probability of each layer type in an infinite
// crystal; warns of types below 1e-6. false when the solver refuses the size.
bool GET_G(Engine_Data& e);

// Fills the free (zero) positions of layer_sequence up to
// nint(crystal_layer_count) by random draws from the transition rows. The
// uniform source is seeded from the clock at each call, or with `seed` when
// one is given (tests). false when a layer cannot be drawn.
bool GETLAY(Engine_Data& e, std::span<const int> seed = {});

// binary_power_bits and max_binary_power of int(count); false for counts of
// 2^binary_power_digits and more.
bool BINPOW(Engine_Data& e, float count);

// transition_prob := random probabilities, each row summing to 1.
bool Randomise_Transitions(Engine_Data& e);

// ---- Stacking matrix and average wavefunctions -----------------------------------

// The row set-up of (h, k): atom hk phases of every atom, then
// Row_Transition_Setup.
void Row_Setup(Engine_Data& e, int h, int k);

// transition_hk_phase, transition_hk_element and common_uncertainty_factor of
// the row (h, k).
void Row_Transition_Setup(Engine_Data& e, int h, int k);

// stacking_matrix := T of the point (h, k, l) from the row data.
void Build_Stacking_Matrix(Engine_Data& e, int h, int k, double l);

// s := the solution of (T - I) s = s (T - I is left in stacking_matrix).
// false, with its messages, for a singular matrix.
bool GET_S(Engine_Data& e, const Layer_Vector& f, Layer_Vector& s, int h, int k, double l);

// s := the average wavefunctions of a crystal of crystal_layer_count layers;
// stacking_matrix is T again afterwards.
bool GET_S2(Engine_Data& e, const Layer_Vector& f, Layer_Vector& s, int h, int k, double l);

// ---- Layer form factors and intensity at a point ----------------------------------

// f := the complex form factor of every layer type at 1/d^2 = q2 and l (the
// row's atom phases must be current).
void Layer_Form_Factors(Engine_Data& e, Layer_Vector& f, double q2, double l);

// Intensity of statistically stacked layers (ok from the solver; 0 on failure).
double INTENS(Engine_Data& e, const Layer_Vector& f, int h, int k, double l, bool& ok);

// Intensity of the explicit sequence; ok true.
double INTEN2(Engine_Data& e, const Layer_Vector& f, int h, int k, double l, bool& ok);

// Intensity at (h, k, l) with its own row set-up, with the X-ray factor
// (1 + cos^2 2 theta) / 2.
double PNTINT(Engine_Data& e, int h, int k, double l, bool& ok);

// ---- Diffraction symmetry tests ---------------------------------------------------

// Subtractive generator in floating point: a uniform in [0, 1). A negative
// seed (or a generator never seeded) seeds the table and sets seed to 1.
double Subtractive_Random(Engine_Data& e, int& seed);

// Rotation test of order 2, 3 or 4 (false for any other order).
bool TST_ROT(Engine_Data& e, int order, int& seed, bool& ok);

// Mirror test: 1 about the h-l plane, 2 about the k-l plane, 3 about the
// h = k plane (false for any other kind).
bool TST_MIR(Engine_Data& e, int kind, int& seed, bool& ok);

// The point-group code found by testing axes and mirrors; sets
// point_group_symbol, the three mirror flags and max_symmetry_deviation.
int GET_SYM(Engine_Data& e, bool& ok);

// Checks the given point group against the cell and measures how well the
// intensities fit it; searches the group again when the cell contradicts it.
void CHK_SYM(Engine_Data& e, bool& ok);

// The symmetry-independent wedge of the hk plane of point_group_code.
void Set_Symmetry_Wedge(Engine_Data& e);

// ---- Calculation preparation ------------------------------------------------------

// The reciprocal metric of the cell.
void Reciprocal_Constants(Engine_Data& e);

// The classification of the model and the constants of the symmetry tests
// (the first eleven steps of OPTIMZ, ending with THRESH). The wavelength is
// the input's again on every return. ok is cleared on failure.
Preparation_Status Prepare_Symmetry_Tests(Engine_Data& e, bool& ok);

// The whole preparation: Prepare_Symmetry_Tests, then the axial note, the l
// symmetry of images, the symmetry wedge and its azimuths. input_name and
// name_length are the input file's (kept for the name-building callers).
Preparation_Status OPTIMZ(Engine_Data& e, std::string_view input_name, bool& ok, int name_length);

// Whether the uncertainty component has one common value over the allowed
// transitions; common_value receives the mean of its magnitudes.
bool Common_Uncertainty_Test(const Engine_Data& e, const Layer_Table<double>& component, double& common_value);

// intensity_threshold := 1e-5 of the mean intensity at the test points. ok
// false when an intensity fails. The wavelength is the input's again on
// every return.
void THRESH(Engine_Data& e, bool& ok);

// ---- Scattering-factor file ---------------------------------------------------------

// Gives every atom its species and reads the species' records from the file
// open on scattering_unit; true when every species was found and read.
bool Read_Scattering_Factors(Engine_Data& e);

// ---- Atom-position conflicts ----------------------------------------------------------

// Warns of atoms of one layer that overlap and of layers that extend into
// the layer below.
void Check_Atom_Conflicts(Engine_Data& e);

// ---- Banner and auxiliary routines -------------------------------------------------

// The program banner: 20 lines of 55 characters and two empty lines, on unit
// 6 or on the given unit.
void Print_Banner(std::optional<int> unit = std::nullopt);

// Gaussian smoothing of row(1..n) in place with a standard deviation of
// `width` samples, after clipping to sadp_max_value. ok cleared on failure.
void SMUDGE(const Engine_Data& e, std::span<double> row, int n, double width, bool& ok);

// Whether the row (h, k) is a line of sharp spots rather than a streak.
bool Sharp_Row_Test(Engine_Data& e, int h, int k, double dl);

// ---- Integration along a streak ---------------------------------------------------
// The row set-up (Row_Setup) of (h, k) must be current. Both integrators
// share one interface, so callers take either as a Streak_Integrator.

using Streak_Integrator = double (*)(Engine_Data& e, int h, int k, double l0, double l1, bool& ok);

inline constexpr int glq16_points = 16;
using Abscissa_Form_Factors = std::array<Layer_Vector, glq16_points>;  // element i - 1 is abscissa i

// The intensity integrated over [l0, l1] by the 16-point Gauss-Legendre rule,
// the form factors evaluated at abscissas 1, 8 and 16 and interpolated at the
// others. l0 = l1 gives 0; l0 > l1 fails with its two lines.
double GLQ16(Engine_Data& e, int h, int k, double l0, double l1, bool& ok);

// The same integral by adaptive bisection with GLQ16 to a tolerance of
// max(0.0005, 0.0005 |sum|); at most 66 halves wait on its stack. When they
// would be more it writes "Stack overflow in AGLQ16." and returns what it has
// accepted plus the unrefined estimates of the current and the waiting
// pieces.
double AGLQ16(Engine_Data& e, int h, int k, double l0, double l1, bool& ok);

// f(i) := the form factors at abscissas(i): computed at the m samples
// sample_l (the abscissas listed in sample_index, from 1), copied at those
// abscissas and interpolated by POLINT at the others. ok cleared on failure.
void APPR_F(Engine_Data& e, Abscissa_Form_Factors& f, int h, int k, std::span<const double> sample_l,
            const std::array<double, glq16_points>& abscissas, int m, std::span<const int> sample_index, bool& ok);

// y := the value at x of the polynomial through (xa(i), ya(i)), i = 1..n
// (Neville's scheme). Fails with "ERROR: Zero denominator in POLINT." when
// two abscissas are equal.
void POLINT(std::span<const double> xa, std::span<const Complex> ya, int n, double x, Complex& y, bool& ok);

// ---- Powder spectrum ---------------------------------------------------------------

// raw_spectrum := the unbroadened powder spectrum over the 2 theta range, every
// row of the symmetry wedge integrated along l with `integrate` (AGLQ16 when
// sharp spots are possible), with its Lorentz-polarisation factor; sets
// spectrum_point_count, the row limits and the Bragg list. false after a
// reported error.
bool GETSPC(Engine_Data& e, Streak_Integrator integrate);

// The l spacing of sharp spots (1/z of the last closed stacking loop, 0 when
// the loops are not commensurate); sets sharp_spots_possible. ok false for a
// closed loop of zero height.
double L_STEP(Engine_Data& e, bool& ok);

// Lists (h, k, nint(l)) with its 2 theta when l lies within 0.01 of an
// integer and the position is not yet listed.
void Record_Bragg_Position(Engine_Data& e, int h, int k, double l);

// Adds `intensity`, the contribution of [l0, l1] of row (h, k), to
// raw_spectrum spread about point p (from 1) of point_count points by the
// finite lateral size of the layers.
void Lateral_Size_Spread(Engine_Data& e, int h, int k, double l0, double l1, double intensity, int p,
                         int point_count);

// ---- Broadened powder spectrum -------------------------------------------------------

// broadened_spectrum := the powder pattern: the raw spectrum (rebuilt by
// GETSPC when the marks of the refinement ask for it) convolved with the
// instrumental profile of broadening_type, or the raw spectrum itself when no
// broadening applies. ok false when the spectrum fails, the broadening code
// is undefined or its kernel refuses its parameters.
void GOSPEC(Engine_Data& e, bool& ok);

// The three kernels: broadened_spectrum := raw_spectrum convolved with a
// Gaussian or Lorentzian of FWHM broadening_fwhm, or with the angle-dependent
// pseudo-Voigt of the instrument; points below cut_off / 2 are left out (an
// out-of-range cut-off is reset to 0). A kernel that refuses its parameters
// (a width not above 0, a pseudo-Voigt without u, v, w, with gamma outside
// 0..1 or whose width is complex at some angle) says why and returns false:
// the pattern asked for cannot be made, and GOSPEC fails.
bool GAUSSN(Engine_Data& e, double& cut_off);
bool LORNZN(Engine_Data& e, double& cut_off);
bool PV(Engine_Data& e, double& cut_off);

// ---- Output names and selected-area images ---------------------------------------------

// The root of the outputs of an input: the whole name without the extension
// of its file part (the text from its last "."; none when the file part has
// no "."), so that "run.v2.flts" and "run.flts" give "run.v2" and "run".
std::string Output_Root(std::string_view input_name);

// The output name: root + extension with replace, else root + i + extension
// with the run's number i: the first of 1 .. 999 for
// which no output of any kind of the run (.out, .dat, .prf, .pxt, .sadp,
// .str) exists, chosen when the run names its first output, so that all of
// them carry the same number. A name of the run's number that exists already
// (a second file of one kind) takes the first free number. ok false with a
// message when all of them exist.
std::string Unique_Output_Name(Engine_Data& e, std::string_view root, std::string_view extension, bool& ok,
                               bool replace = false);

// Names, opens and writes the selected-area image of sadp_plane up to
// sadp_l_upper; file_name receives the name. ok cleared on failure.
void Open_Sadp(Engine_Data& e, std::string_view input_name, std::string& file_name, bool& ok);

// The image samples of `plane` into raw_spectrum, column by column, and the
// pixel scale; lowers l_upper past 180 degrees and to the upper end of the
// last row; column_count receives the number of columns after the first.
void GETSAD(Engine_Data& e, Streak_Integrator integrate, int plane, double& l_upper, int& column_count,
            std::string_view file_name, bool& ok);

// Writes the rows of the image, a row of zeros and the summary, and closes
// the stream.
void WRTSAD(Engine_Data& e, std::ofstream& sadp, std::string_view file_name, int plane, double l_upper,
            int column_count, bool& ok);

// ---- Streak file and interactive integration ---------------------------------------------
// Answers are read from input_unit and echoed with echo_input; a read error
// asks again, the end of the answers ends the dialogue.

// Names the streak file (stem + i + extension), opens it as a new file on
// streak_unit, asks for the integrator and writes the streak. ok false when
// the file cannot be named or opened.
void Open_Streak_File(Engine_Data& e, std::string_view input_name, std::string& file_name,
                      std::string_view extension, bool& ok);

// Asks for the row, the l interval and its step and writes one line per step
// to the open streak file. ok false when the file cannot be written or
// closed.
void Write_Streak(Engine_Data& e, Streak_Integrator integrate, std::string_view file_name, bool& ok);

// The dialogue that integrates intervals of rows until the user stops.
void Integration_Dialogue(Engine_Data& e, bool& ok);

// Asks for one row and interval and prints its integrated intensity. ok
// false when the integration fails.
void Integrate_Streak(Engine_Data& e, Streak_Integrator integrate, bool& ok);

// ---- Point report ------------------------------------------------------------------------

// Reports angle, spacing, layer form factors, wavefunctions and intensity of
// points until the user declines. ok false for a point of negative 1/d^2.
void POINT(Engine_Data& e, bool& ok);

}  // namespace tlvr::fendral

// The program shell of quellin: the banner, the code and the files it names,
// the listing and the block file with its head, the order of the steps and
// the ends of the run; with the data reset and the helpers of the units.
#include <cmath>       // floor, lround
#include <filesystem>  // exists
#include <fstream>
#include <stdexcept>   // exception

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

void console(std::string_view text) { fio::write_record(console_unit, text); }

// Sent to the console unit before the code is asked for, so it appears even when the run then
// stops for want of an input file.
void write_console_banner() {
  console("");
  console("");
  fio::write_formatted(console_unit, "(/,a)", "   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console("   +++ PROGRAM:Quellin (Version 4.10, November 2012)+++");
  fio::write_formatted(console_unit, "(a,/)", "   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  fio::write_list(console_unit, " ");
}

// Called right after the block file is opened and before the input is read, so that these lines
// precede whatever the later steps write to block_unit.
void write_block_file_head() {
  for (std::string_view line : {"   -------------------------------", "   Output of Quellin for Pradex",
                                "   -------------------------------",
                                "   The group of lines starting with the symbol of space groups and ",
                                "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "})
    fio::write_record(block_unit, line);
}

// The code from the command line or, without one, from the prompt; the end
// of standard input is an empty answer.
std::string code_text(const std::vector<std::string>& args) {
  // Only the first argument is looked at, and one made of blanks counts as not given. It is
  // returned as typed; run strips it and cuts its remark.
  if (!args.empty() && !trimmed(args[0]).empty()) return args[0];
  console(" => Code of the Input file (XX for XX.opr or XX.smb): ");
  std::string answer;
  // On a failed read the answer is emptied, so run finds no code and stops with status 1. The
  // error state is then reset so that this failure does not linger for later unit calls.
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  fio::init_err_fortran_io();
  return answer;
}

// Opens a file for writing and replaces one of the same name. On failure it does not return, since
// stop_program throws, so callers have no result to check.
void open_output(const std::string& name, int unit) {
  if (fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::init_err_fortran_io();
    console(" => Error creating the output file: " + name);
    stop_program(1);
  }
}

// Runs at the end of every run, whichever way it ended, so a unit may already be closed here or
// never have been opened. A block file to be discarded must be closed with its flag before this
// call.
void close_all_units() {
  for (int unit : {input_unit, listing_unit, block_unit}) fio::close_unit(unit);
  fio::init_err_fortran_io();
}

// The section that relates the basis functions of site s to the moments or
// displacements, written before the basis functions of the site.
void write_general_information(int s) {
  // Only the value 1 selects the wording for displacements; any other value gives the magnetic
  // one.
  const bool polar = polar_flag == 1;
  auto listing = [](std::string_view text) { fio::write_record(listing_unit, text); };
  const std::string dashes = " " + std::string(124, '-');
  fio::write_formatted(listing_unit, "(/,a)", dashes);
  listing(polar ? "                     General information relating the calculated basis functions with the "
                  "displacement vectors"
                : "                     General information relating the calculated basis functions with the "
                  "magnetic structure");
  fio::write_formatted(listing_unit, "(a,/)", dashes);
  listing("       The fundamental hypothesis of the representational analysis is that the vectorial Fourier "
          "coefficients are ");
  listing("       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  // Atom names are stored by atom first and site second, both counted from 1. Each is trimmed and
  // followed by one blank, so the padding of the stored names does not show.
  std::string names = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (int j = 1; j <= site_n_atoms(s); ++j) names += std::string(trimmed(site_atom_name(j, s))) + " ";
  listing(names);
  listing("       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be "
          "complex!)");
  listing("       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ "
          "q BsV(5,j)+ ...");
  listing("       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) "
          "written as row matrices");
  listing("       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  listing("       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  listing(polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the general "
                  "formula: "
                : "       The magnetic moments should be calculated from the Fourier coefficients using the general "
                  "formula: ");
  listing("       ");
  listing(polar ? "                                 d(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }"
                : "                                 m(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  listing("       ");
  listing("       or for a single pair (k,-k)");
  listing("       ");
  listing(polar ? "                                 d(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}"
                : "                                 m(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  listing("       ");
  listing("       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) "
          "= L1 a + L2 b + L3 c ");
  listing("            ");
  listing("       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  listing(polar ? "       The components of d(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit "
                  "vectors along a,b,c"
                : "       The components of m(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit "
                  "vectors along a,b,c");
  listing("       ");
  // When k is equivalent to -k, the phase factors exp(-2pi.i.k.R(L)) are real for integral L, and
  // one vector describes the structure; otherwise the pair (k,-k) is needed.
  if (k_minus_k) {
    fio::write_formatted(listing_unit, "(a,3(f8.5,a))", "       In the present case k = (", kvec[0], ",", kvec[1], ",",
                         kvec[2], ") is equivalent to -k and all Sk(j) should be real");
    // The squared length is compared, so k counts as zero below a length of about 0.032. For k =
    // (0.5,0,0) the sum is 0.25 and the branch with the alternating sign is taken.
    if (kvec[0] * kvec[0] + kvec[1] * kvec[1] + kvec[2] * kvec[2] < 0.001f) {
      listing("       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      // A negative exponent keeps its sign (the field widens for it).
      auto exponent = [](float k) { return static_cast<int>(std::lround(2.0f * k)); };
      // As exp(-2pi.i.k.R) equals (-1)^(2k.L) here, each exponent is 2k rounded to the nearest
      // integer: k = (0.5,0,-0.5) prints 1, 0 and -1. Rounding matters because 0.49999 must give
      // 1, where truncation would give 0.
      fio::write_formatted(listing_unit, "(a,3(i0,a))",
                           "       Up to a sign, the magnetic moments are identified to the Fourier coefficients "
                           "Sk(j):  m(L,j) = Sk(j)(-1)^{",
                           exponent(kvec[0]), " L1 + ", exponent(kvec[1]), " L2 + ", exponent(kvec[2]), " L3 }");
    }
  } else {
    fio::write_formatted(listing_unit, "(a,3(f8.5,a))",
                         "       We consider only the propagation vector pair (k,-k) with k = (", kvec[0], ",",
                         kvec[1], ",", kvec[2], ")");
  }
}

// Returns 0 only when it gets through all steps; every refusal leaves by the exception of
// stop_program, and Quellin_Main turns it into a status and closes the units.
int run(const std::vector<std::string>& args) {
  write_console_banner();
  const std::string given = code_text(args);
  // Text from the first '!' on is a remark: "abc ! test" gives "abc", and "! test" gives an empty
  // code, which stops the run below. Without a '!', find returns npos and substr keeps the whole
  // text.
  const std::string code = std::string(stripped(given.substr(0, given.find('!'))));
  if (code.empty()) {
    console(" => No code of the input file given: the program stops");
    stop_program(1);
  }
  const Input_Choice choice = choose_input_file(code);
  // Set before anything is read, because the stop helpers further down name the input file from
  // this shared variable.
  input_file_name = choice.input_name;
  int n_lines = 0;
  // The input is checked before the outputs are created: a run that cannot
  // go far leaves no files behind.
  if (!choice.exists) {
    console("  => Error opening the input file of code: " + choice.code);
    console("    the input file " + choice.input_name + " does not exist");
    stop_program(1);
  }
  if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(choice.input_name);
      !refusal.empty()) {
    console("  => Error opening the input file of code: " + choice.code);
    console("    " + refusal);
    stop_program(1);
  }
  {
    // The block limits the life of this stream: it is closed again before the file is counted and
    // connected to input_unit.
    std::ifstream in(choice.input_name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // getline removes only the line feed, so a file with CR LF line ends would otherwise hand a
      // trailing carriage return to the checks.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
    // An empty message means that the run may go on. All lines are examined together, while
    // neither output file exists yet.
    if (const std::string stop = Input_Stop_Message(lines); !stop.empty()) {
      console(stop);
      console("    (input file " + choice.input_name + ")");
      stop_program(1);
    }
  }
  {
    // Counted before the file is connected: the count opens it on a unit of its own.
    su::number_lines(choice.input_name, n_lines);
    const int ier = fio::open_unit(input_unit, choice.input_name, fio::Open_Mode::read, fio::File_Status::old);
    if (ier != 0) {
      fio::init_err_fortran_io();
      fio::write_list(console_unit, "  IER: ", ier);
      console(" => Error opening the input file of code: " + choice.code);
      stop_program(1);
    }
  }

  // choice.code has lost its extension but keeps its directory: "dir/abc.smb" gives "dir/abc.qln"
  // and "dir/abc.px", beside the input.
  const std::string listing_name = choice.code + ".qln";
  open_output(listing_name, listing_unit);
  open_output(choice.code + ".px", block_unit);
  write_block_file_head();

  // Fills the shared data that the rest of run depends on: kvec_given, atoms_ok and n_sites are
  // tested only after this call.
  Read_Irreps_Input(n_lines);
  if (!kvec_given) {
    const std::string_view text = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
    console(text);
    fio::write_record(listing_unit, text);
    stop_program(1);
  }
  // Missing or too many atoms are no error: the basis functions are left out, the reason goes to
  // console and listing, and the run still ends with status 0.
  if (atoms_ok) {
    Refuse_What_Is_No_Irrep();
    // Each site: its representations, their decomposition and the section
    // that relates its basis functions to the structure.
    for (int s = 1; s <= n_sites; ++s) {
      // The order within a site is fixed. Decompose_Representations is not told the site, so it
      // must directly follow the call that treats site s; the general section comes before the
      // basis functions it explains.
      Site_Representations(s);
      Decompose_Representations();
      write_general_information(s);
      Basis_Functions_Projection(s);
    }
  } else {
    const std::string_view text = too_many_sites
                                      ? " => Calculation of basis functions omitted ... too many atoms given! "
                                      : " => Calculation of basis functions omitted ... no ATOM keywords given! ";
    console(text);
    fio::write_record(listing_unit, text);
  }
  // The listing and the block file are closed before the run is said to
  // end: one that was not written whole is no result.
  for (int unit : {listing_unit, block_unit}) fio::close_unit(unit);
  fio::init_err_fortran_io();
  if (fio::report_failed_writes(console_unit)) stop_program(1);
  console(" => Normal End ... Results in file: " + listing_name);
  return 0;
}

}  // namespace

// Throws instead of ending the process, so destructors run and Quellin_Main can still close the
// units. Code after a call is not reached, and the call must happen inside the try block there.
void stop_program(int status) { throw Program_Stop{status}; }

// Derives the base name for the outputs and the input file to read. The first dot of the file part
// ends the code: "abc.v1.smb" gives the code "abc" and the input name "abc.v1.smb".
Input_Choice choose_input_file(std::string_view code_text) {
  const std::string code = std::string(stripped(code_text.substr(0, code_text.find('!'))));
  // The dot is searched only behind the last separator, of either kind, so "data.v2/abc" counts as
  // having no extension.
  const std::size_t separator = code.find_last_of("/\\");
  const std::size_t file_part = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = code.find('.', file_part);
  // The overload with an error code does not throw on a failing file system query; it returns
  // false, and the file counts as absent.
  auto exists = [](const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(name, ignored);
  };
  // A name with an extension is taken as it stands, with no other extension tried.
  if (dot != std::string::npos) return {code.substr(0, dot), code, exists(code)};
  // If both files exist, the .qzf one wins. If neither does, the .smb name is returned with exists
  // false, and the message in run names that file.
  if (exists(code + ".qzf")) return {code, code + ".qzf", true};
  return {code, code + ".smb", exists(code + ".smb")};
}

// Turns every outcome into a status: 0 for a full run, the status carried by a stop, 2 for another
// standard exception, and 1 when only a failed write spoils a run that otherwise succeeded.
int Quellin_Main(const std::vector<std::string>& args) {
  int status = 0;
  fio::take_failed_writes();
  try {
    status = run(args);
  } catch (const Program_Stop& stop) {
    status = stop.status;
  } catch (const std::exception& fault) {
    console(std::string(" => The program stops on an internal fault: ") + fault.what());
    status = 2;
  }
  // A run that stopped in error offers no block for the control file: the
  // lines it holds are those of an unfinished analysis.
  if (status != 0) fio::close_unit(block_unit, true);
  close_all_units();
  // A write that failed on the way to a stop is said as well.
  if (fio::report_failed_writes(console_unit) && status == 0) status = 1;
  return status;
}

// Counts go back to 0 along with the arrays they govern, so loops from 1 to a count find nothing.
// A new shared variable has to be added here too, or its value survives the reset.
void reset_quellin_data() {
  title.clear();
  spgr_symbol.clear();
  generators_text.clear();
  kvec = {};
  bz_label.clear();
  // The start value is 1, the displacement case, and not 0 like the other numbers.
  polar_flag = 1;
  spgr_given = generators_known = kvec_given = basir_given = false;
  atoms_ok = too_many_sites = irreps_from_input = full_group_irreps = false;
  space_group = {};
  k_group = {};
  lattice_symbol.clear();
  k_minus_k = false;
  n_ops = 0;
  op_rot.fill({});
  op_trans.fill({});
  op_label.fill({});
  op_symbol.fill({});
  op_det.fill(0);
  op_phase_shift.fill(0.0f);
  n_irreps = 0;
  irrep_dim.fill(0);
  irrep_given_complex.fill(false);
  irrep_module.fill(0.0f);
  irrep_phase.fill(0.0f);
  irrep_char_re.fill(0.0f);
  irrep_char_im.fill(0.0f);
  n_sites = 0;
  site_n_atoms.fill(0);
  site_atom_pos.fill({});
  site_atom_name.fill({});
  site_atom_op.fill({});
  site_atom_xyz.fill({});
  sg_gen_seitz.fill({});
  n_sg_gen = 0;
  sg_gen_texts.clear();
  gen_error = 0;
  coset_seitz = {};
  n_cosets = 0;
  coset_xyz.fill({});
  atom_image.fill(0);
  return_vec.fill({});
  atom_phase.fill(0.0f);
  atom_sign.fill(' ');
  vec_rep.fill({});
  chi_vec.fill(0.0f);
  chi_perm_re.fill(0.0f);
  chi_perm_im.fill(0.0f);
  n_nu_vec.fill(0);
  n_nu_perm.fill(0);
  input_file_name.clear();
  // This setting belongs to tlvr::math_general, so clearing the variables above does not restore
  // it.
  tlvr::math_general::set_epsg_default();
}

// ---------------------------------------------------- shared helpers

std::string column_range(std::string_view line, std::size_t first, std::size_t last) {
  // Columns count from 1 and both ends are included: columns 3 to 5 of "ABCDEFG" give "CDE". The
  // test also keeps substr from throwing on a start beyond the line; a last column beyond the end
  // just shortens the result.
  if (first < 1 || first > line.size() || last < first) return {};
  return std::string(line.substr(first - 1, last - first + 1));
}

// The last column is larger than any line, so substr stops at the end: column 3 of "ABCDE" gives
// "CDE", and a start beyond the line gives an empty text.
std::string from_column(std::string_view line, std::size_t first) {
  return column_range(line, first, std::string_view::npos - 1);
}

// Applies operator g, counted from 1, as R x + t with the rows of R. The result may lie outside
// the cell: R = diag(-1,1,-1), t = (0,0.5,0) and x = (0.25,0.1,0.3) give (-0.25,0.6,-0.3).
Vec3f image_of(int g, const Vec3f& x) {
  const Mat3i& r = op_rot(g);
  const Vec3f& t = op_trans(g);
  Vec3f image{};
  for (int i = 0; i < 3; ++i)
    image[i] = static_cast<float>(r[i][0]) * x[0] + static_cast<float>(r[i][1]) * x[1] +
               static_cast<float>(r[i][2]) * x[2] + t[i];
  return image;
}

// Brings v into the range from 0 up to but excluding 1, in place, and returns the integral shift n
// that was added, so that new v = old v + n up to rounding. A component 1.3 becomes 0.3 with n =
// -1; -0.25 becomes 0.75 with n = 1.
Vec3f reduce_into_cell(Vec3f& v) {
  Vec3f n{};
  for (int i = 0; i < 3; ++i) {
    const float shift = -std::floor(v[i]);
    v[i] += shift;
    n[i] += shift;
    // For -1e-9 the floor is -1, and adding 1 gives exactly 1 in single precision. Taking 1 off
    // again leaves 0 with n = 0, which keeps the upper bound excluded.
    if (v[i] >= 1.0f) {  // a component just below 0 rounds up to 1
      v[i] -= 1.0f;
      n[i] -= 1.0f;
    }
  }
  return n;
}

namespace {

void point_into_input(int line_number) {
  console("    (line " + std::to_string(line_number) + " of the input file " + input_file_name + ")");
}

}  // namespace

// Does not return. It quotes the offending line without its outer blanks, then its number and
// file.
void stop_reading_error(std::string_view line, int line_number) {
  console(" => Error reading " + std::string(trimmed(line)));
  point_into_input(line_number);
  stop_program(1);
}

// The number given is that of the line that opens the block, since the end of the file has no line
// to point at.
void stop_block_cut_short(std::string_view header, int line_number) {
  console(" => Error reading " + std::string(trimmed(header)));
  console("    the input file " + input_file_name + " ends before the block of line " + std::to_string(line_number) +
          " is complete");
  stop_program(1);
}

// Also the way out of Little_Group_Of_K when its chain of generators fails, for instance on an
// eighth generator; it does not return.
void refuse_construction(const std::string& why) {
  console(" => The irreps of G_k cannot be constructed: " + why);
  stop_program(1);
}

// The message joins what, limit and unit_text with single blanks, so the arguments must read as
// one phrase. The file is named only once input_file_name is set.
void stop_at_limit(const std::string& what, int limit, const std::string& unit_text) {
  console(" => Input beyond a limit of the program: " + what + " " + std::to_string(limit) + " " + unit_text);
  if (!input_file_name.empty()) console("    (input file " + input_file_name + ")");
  stop_program(1);
}

}  // namespace quellin

// The array-size and limits report that closes the listing of every run: the
// dimensions of the arrays sized from the dimension file, the memory of all
// the engine's arrays and the table of its fixed limits.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// The engine's reals are single precision.
constexpr int real_bytes = 4;

struct Fixed_Limit {
  std::string_view name;
  int value;
  std::string_view explanation;
  std::size_t width;  // the explanation is padded with blanks to this width
};

constexpr std::array<Fixed_Limit, 20> fixed_limits = {{
    {"NPATT", Max_Patterns, " Max.num. of powder diffraction patterns", 60},
    {"NATS", Max_Atoms, " Max.num. of atoms (all kind) in asymmetric unit", 60},
    {"MPAR", Profile_Parameter_Slots, " Max.num. of non atomic parameters/phase", 60},
    {"IEXCL", Max_Excluded_Regions, " Max.num. of excluded regions", 60},
    {"IBACP", Max_Background_Points, " Max.num. of background points for interpolation", 60},
    {"NPHT", Max_Phases, " Max.num. of phases", 60},
    {"NMAGM", Max_Operator_Matrices, " Max.num. of rotation-matrices sets for magnetic structure", 60},
    {"NBASIS", Max_Basis_Functions, " Max.num. of basis functions associated to a single atom", 60},
    {"NIREPS", Max_Representation_Slots, " Max.num. of irreducible representations to be combined", 60},
    {"N_EQ", Max_Symmetry_Operators, " Max.num. of user-supplied symmetry operators/propagation vectors", 65},
    {"NGL", Global_Parameter_Slots, " Max.num. of global parameters/diffraction pattern", 60},
    {"N_LINC", Max_Linear_Restraints, " Max.num. of global linear restraints", 61},
    {"NAT_P", Atom_Parameter_Slots, " Max.num. of atomic parameters per atom", 60},
    {"NCONST", Max_Restraints, " Max.num. of slack constraints per phase", 60},
    {"N_SPE", Max_Scattering_Entries, " Max.num. of different chemical species", 60},
    {"N_FORM", Scattering_Table_Size, " Max.num. of scattering factor values in a table", 60},
    {"NPR", Max_Num_Prof_Points, " Max.num. of points defining a numerical profile", 60},
    {"INPR", Max_Num_Prof_Tables, " Max.num. of different numerical peak shapes", 60},
    {"NPRC", Max_Correction_Points, " Max.num. of terms in the table for correcting intensities", 60},
    {"NSOL", Max_Solutions, " Max.num. of solutions to be stored in Montecarlo searchs", 60},
}};

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The byte count in I9, or in as many columns as its digits need.
std::string byte_count(std::int64_t bytes) {
  const std::string digits = std::to_string(bytes);
  if (digits.size() <= 9) return std::string(9 - digits.size(), ' ') + digits;
  return digits;
}

// An empty line, the rule, the bytes of the reals after `bytes_text`, the
// title, the rule again and an empty line.
void heading(int unit, const std::string& rule, std::string_view bytes_text, std::string_view title) {
  fio::write_record(unit, "");
  fio::write_record(unit, rule);
  fio::write_formatted(unit, "(A,I2)", bytes_text, real_bytes);
  fio::write_record(unit, title);
  fio::write_record(unit, rule);
  fio::write_record(unit, "");
}

}  // namespace

void Write_Memory_Report(int unit) {
  const std::string long_rule = " " + std::string(66, '-');
  const std::string short_rule = " " + std::string(58, '-');
  const Dimension_Limits_Type& d = Dimension_Limits;

  heading(unit, long_rule, " => Number of bytes for floating point variables:",
          " => Dimensions of dynamic allocated arrays in this run of Pradex:");
  fio::write_record(unit, " => Total approximate array memory (dynamic + static): " +
                              byte_count(Allocated_Array_Bytes()) + " bytes");
  fio::write_record(unit, "");
  const std::array<Fixed_Limit, 4> dimensions = {{
      {"    MaxPOINT= ", d.MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern", 60},
      {"    MaxREFLT= ", d.MaxREFLX, " Max.num. of reflections/diffraction pattern", 59},
      {"    MaxPARAM= ", d.MaxPARAM, " Max.num. of refinable parameters", 59},
      {"    MaxOVERL= ", d.MaxOVERL, " Max.num. of overlapping reflections", 59},
  }};
  for (const Fixed_Limit& line : dimensions)
    fio::write_formatted(unit, "(A,I8,A)", line.name, line.value, padded(line.explanation, line.width));

  heading(unit, short_rule, " => Number of bytes for floating point arrays:",
          " => Dimensions of fixed arrays in this release of Pradex:");
  for (const Fixed_Limit& limit : fixed_limits)
    fio::write_formatted(unit, "(A,I8,A)", "    " + padded(limit.name, 8) + "= ", limit.value,
                         padded(limit.explanation, limit.width));
}

}  // namespace tlvr::engine

// The listing of one symmetry operator: its number, element symbol, label,
// triplet and Seitz symbol, and optionally the moment transformation with a
// magnetic phase.
#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // operation_entry
#include "tlvr_fixed_text.h"                          // trimmed
#include "tlvr_fortran_io.h"                          // write_formatted
#include "tlvr_one_based.h"                           // zero_based

namespace tlvr::crystallographic_symmetry {

void write_sym(int unit, int number, const Mat3<int>& rotation, const Vec3<float>& translation, float phase,
               bool moment_flag) {
  init_err_symm();
  // Entries are numbered from 1 and 0 means none was found, in which case nothing is written, not
  // even the number.
  const int k = detail::operation_entry(rotation);
  if (k == 0) return;
  const std::string triplet = get_symsymbi(rotation, translation, 35);
  // The element, label and moment tables share this index from 0, while get_seitz below takes the
  // entry number k itself.
  const std::size_t e = zero_based(k);
  const std::string_view element = Hexa_Axes ? symel_hex[e] : symel_cub[e];
  const std::string_view label = Hexa_Axes ? kov_hex[e] : kov_cub[e];
  const std::string seitz = get_seitz(k, translation);
  // The group 4(A,A) pairs each " :: " with the text after it. The texts are trimmed so that
  // padding does not widen the line.
  fortran_io::write_formatted(unit, "(I4,4(A,A))", number, " :: ", std::string(text::trimmed(element)), " :: ",
                              std::string(text::trimmed(label)), " :: ", std::string(text::trimmed(triplet)),
                              " :: ", std::string(text::trimmed(seitz)));
  if (!moment_flag) return;
  // The moment texts of the hexagonal table need a field of 19 characters and the cubic ones 13,
  // so the format must change together with the table.
  if (Hexa_Axes)
    fortran_io::write_formatted(unit, "(A,I2,A,A19,A,F12.4)", "      (", number, "): ", std::string(mag_hex[e]),
                                " MPhas: ", phase);
  else
    fortran_io::write_formatted(unit, "(A,I2,A,A13,A,F12.4)", "      (", number, "): ", mag_cub[e], " MPhas: ",
                                phase);
}

}  // namespace tlvr::crystallographic_symmetry

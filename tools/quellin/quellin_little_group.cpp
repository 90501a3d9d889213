// The little group G_k of the propagation vector when the input gives no
// irreps: the space group and its translational coset representatives, the
// lattice symbol and the k-vector in the listing.
#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace quellin {

namespace fio = tlvr::fortran_io;

void Little_Group_Of_K(int unit, const Vec3f& k, std::string_view label, std::string_view group_text, bool gen_list,
                       std::string_view std_symbol) {
  (void)label;
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  Coset_Representatives(unit, group_text, gen_list, std_symbol);
  fio::write_record(unit, "");
  fio::write_record(unit, " => The lattice symbol is " + space_group.Latt_Symbol);
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit, "  The conventional k-vector is");
  fio::write_formatted(unit, "(3(a,f9.5))", "   ", k[0], "   ", k[1], "   ", k[2]);
  fio::write_record(unit, "");
  fio::write_record(console_unit, " => The irreps of G_k cannot be constructed yet: give them in a LITTLE_GROUP block");
  stop_program(1);
}

}  // namespace quellin

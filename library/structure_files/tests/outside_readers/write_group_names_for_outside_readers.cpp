// Writes, for every setting of the library's table, the Hermann-Mauguin name
// our structure files give the group built from that setting, with the
// group's operators, for an outside reader to check that the name alone
// builds the same group:
//     write_group_names_for_outside_readers > names.txt
// One line a group: the table row, the row's setting code ("-" for none),
// the name between bars, then the operators separated by ";". The group is
// built from the row's Hall symbol, as a group read from a file is named
// by the first row of its operators. Then, between bars, the row's
// Hermann-Mauguin symbol as the table spells it and the operators of the
// group built from that symbol (mode "HMS"), for the reader to build the
// symbol too.
#include <cstdio>
#include <string>

#include "group_settings.h"  // operator_list
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"

namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace st = tlvr::symmetry_tables;

}  // namespace

int main() {
  st::set_spgr_info();
  int failures = 0;
  for (int row = 1; row <= st::spgr_info_rows; ++row) {
    const st::Setting_Row_Type& r = tlvr::at1(st::spgr_info, row);
    cs::Group_Symmetry_Type group;
    cs::set_spacegroup(r.hall_symbol, group, {}, std::nullopt, "HAL");
    if (cs::symm_error || group.Multiplicity < 1) {
      std::fprintf(stderr, "row %d: '%s' gives no group: %s\n", row, r.hall_symbol.c_str(), cs::symm_error_text.c_str());
      ++failures;
      continue;
    }
    cs::Group_Symmetry_Type from_symbol;
    cs::set_spacegroup(r.hm_symbol, from_symbol, {}, std::nullopt, "HMS");
    if (cs::symm_error || from_symbol.Multiplicity < 1) {
      std::fprintf(stderr, "row %d: '%s' gives no group: %s\n", row, r.hm_symbol.c_str(), cs::symm_error_text.c_str());
      ++failures;
      continue;
    }
    std::printf("%d %s |%s| %s|%s|%s\n", row, r.setting_code.empty() ? "-" : r.setting_code.c_str(),
                cs::hm_symbol_with_setting(group).c_str(), tlvr::test_support::operator_list(group).c_str(), r.hm_symbol.c_str(),
                tlvr::test_support::operator_list(from_symbol).c_str());
  }
  return failures == 0 ? 0 : 1;
}

// The listing of the operators and irreps that the input gives in a
// LITTLE_GROUP or FULL_GROUP_IR block: the space group with its generators,
// a title, the propagation vector and an echo of the block's lines.
#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

void List_Read_Irreps(int unit, const Vec3f& k, std::string_view label, std::string_view symbol,
                      std::span<const std::string> lines, int n_lines, bool gen_list) {
  Space_Group_Generators(unit, symbol, gen_list);
  if (gen_error == 1) stop_without_space_group(symbol);

  const std::string rule = "  --------------------------------------------------";
  fio::write_record(unit, "");
  fio::write_record(unit, rule);
  fio::write_record(unit, full_group_irreps ? "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"
                                            : "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
  fio::write_record(unit, rule);
  fio::write_record(unit, "");
  fio::write_formatted(unit, "(a,3f9.5,a,a)", " => The conventional k-vector is: (", k, " )  with label: ",
                       std::string(trimmed(label)));
  fio::write_list(unit, " ");

  const int held = std::min(n_lines, static_cast<int>(lines.size()));
  int first = 0;
  for (int i = 1; i <= held && first == 0; ++i) {
    const std::string& line = lines[zero_based(i)];
    if (line.starts_with("LITTLE_GROUP") || line.starts_with("FULL_GROUP_IR")) first = i;
  }
  if (first == 0) return;

  // The lines are echoed as the reader took them: per operator its operator
  // line, then per irrep its module line and, for an irrep given with a
  // negative dimension, its phase line.
  int i = first;
  auto echo = [&](int line_number) {
    if (line_number > held) return false;
    fio::write_record(unit, pad_to(lines[zero_based(line_number)], max_line_width));
    return true;
  };
  if (!echo(i)) return;
  for (int g = 1; g <= n_ops; ++g) {
    if (!echo(++i)) return;
    for (int nu = 1; nu <= n_irreps; ++nu) {
      if (!echo(++i)) return;
      if (irrep_given_complex(nu) && !echo(++i)) return;
    }
  }
}

}  // namespace quellin

// Shifts of the refined items kept inside the box limits of their
// parameters, and the report of the parameters that reached a limit.
#include <string>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
constexpr int summary_unit = 8;

// "  -> Parameter no.: n Fixed to: v" with n in three columns, or in as many
// as it needs above 999.
std::string limit_line(int parameter, float value) {
  const std::size_t digits = std::to_string(parameter).size();
  const std::string width = std::to_string(digits > 3 ? digits : 3);
  return fio::fmt("(A,I" + width + ",A,F10.4)", "  -> Parameter no.: ", parameter, " Fixed to: ", value);
}

}  // namespace

void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int parameter, int& out_of_limits_count,
                             float relaxation) {
  Parameter_Vector_Type& V = Parameter_Vector;
  if (V.NUMPAR(parameter) == 0) {
    value = value + shift;
    return;
  }
  if (V.IANA(parameter) == 1) {
    value = value + V.SHF(parameter) * multiplier;
    return;
  }
  const float old_value = value;
  const float new_value = old_value + shift;
  float change = shift;
  if (V.VLIM1(parameter) > new_value) {
    value = V.VLIM1(parameter);
    change = V.VLIM1(parameter) - old_value;
    V.JPOUT(++out_of_limits_count) = -parameter;
  } else if (new_value > V.VLIM2(parameter)) {
    value = V.VLIM2(parameter);
    change = V.VLIM2(parameter) - old_value;
    V.JPOUT(++out_of_limits_count) = parameter;
  } else {
    value = new_value;
  }
  V.IANA(parameter) = 1;
  V.SHF(parameter) = multiplier != 0.0f ? change / multiplier : relaxation * V.VX(parameter);
}

void Report_Out_Of_Limits(bool summary, int out_of_limits_count, int /*refined_parameter_count*/) {
  auto both = [summary](const std::string& line) {
    if (summary) fio::write_record(summary_unit, line);
    fio::write_record(listing_unit, line);
  };
  for (const char* line : {"", " => WARNING!! the following parameters have gone out of limits!", ""}) both(line);
  for (int i = 1; i <= out_of_limits_count; ++i) {
    const int entry = Parameter_Vector.JPOUT(i);
    const int n = entry < 0 ? -entry : entry;
    both(limit_line(n, entry > 0 ? Parameter_Vector.VLIM2(n) : Parameter_Vector.VLIM1(n)));
  }
  both(" ");
}

}  // namespace tlvr::engine

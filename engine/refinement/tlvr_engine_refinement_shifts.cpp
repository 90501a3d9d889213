// The shift rule every family of refinable items takes its shifts by, and
// the recording of the first item of each parameter number in a cycle.
#include <cmath>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

bool Shift_Refined_Item(float& value, float multiplier, int number, float relaxation, int& out_of_limits,
                        float& sigma, float& shift) {
  sigma = 0.0f;
  shift = 0.0f;
  if (number == 0) return false;
  Parameter_Vector_Type& V = Parameter_Vector;
  if (number < 1 || !V.VX.contains({number}) || !V.RJAC.contains({number, number})) return false;
  sigma = std::fabs(multiplier * std::sqrt(std::fabs(V.RJAC(number, number))));
  shift = relaxation * multiplier * V.VX(number);
  if (Run_Flags.Nre != 0 && number <= Run_Flags.Refined_Parameter_Count) {
    Apply_Shift_With_Limits(value, shift, multiplier, number, out_of_limits, relaxation);
    return V.NUMPAR.contains({number}) && V.NUMPAR(number) != 0;
  }
  value += shift;
  return false;
}

bool Record_Refined_Item(float value, float multiplier, int number, float sigma, float shift,
                         std::vector<bool>& stored) {
  if (number < 1) return false;
  const auto n = static_cast<std::size_t>(number);
  // The first item with a positive multiplier records the parameter; one
  // refined only through multipliers of 0 or below is recorded by the first
  // of its items, so that it is listed with its value and sigma all the same.
  const std::vector<bool>& without_positive = Codeword_State.No_Positive_Multiplier;
  if (multiplier <= 0.0f && !(n < without_positive.size() && without_positive[n])) return false;
  if (n > stored.size() || stored[n - 1]) return false;
  Parameter_Vector_Type& V = Parameter_Vector;
  if (!V.VALX.contains({number}) || !V.SVALX.contains({number}) || !V.DVX.contains({number})) return false;
  V.VALX(number) = value;
  V.SVALX(number) = sigma;
  V.DVX(number) = shift;
  stored[n - 1] = true;
  return true;
}

namespace shifts_detail {

void Rerecord_Guarded_Item(int number, float value, float sigma) {
  Parameter_Vector_Type& V = Parameter_Vector;
  if (number < 1 || !V.VALX.contains({number}) || !V.SVALX.contains({number})) return;
  V.VALX(number) = value;
  V.SVALX(number) = sigma;
}

void Guard_Warning(std::string_view screen_text, std::string_view listing_text) {
  Write_Screen_Line(screen_text);
  fortran_io::write_record(listing_unit, listing_text);
}

}  // namespace shifts_detail

}  // namespace tlvr::engine

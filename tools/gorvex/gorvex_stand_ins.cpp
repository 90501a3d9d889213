// The stand-in of gorvex_stand_ins.h: it records its call and changes
// nothing else; the input dialog ends as cancelled unless told to end with OK.
#include "gorvex_stand_ins.h"

#include "gorvex.h"

namespace gorvex {

void Input_Dialog_Dispatch(int page) {
  stand_in("Input_Dialog_Dispatch", page);
  if (stand_in_dialog_ok) {
    Job_Modified = true;
  } else {
    Gorvex_Cancelled = true;
  }
}

}  // namespace gorvex

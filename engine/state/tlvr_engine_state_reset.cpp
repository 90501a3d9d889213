// The reset of the engine's data before a control file is read: every record
// fresh, the few values that the reader has already set for this reading kept,
// the allocated dynamic arrays cleared over their extents.
#include <algorithm>  // clamp
#include <string>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

// Phase 1 in pattern 1 starts with a scale and a Caglioti width that give a
// visible pattern before anything is refined.
constexpr int scale_slot = 1;
constexpr float default_scale = 0.001f;
constexpr int u_slot = 3;
constexpr int v_slot = 4;
constexpr int w_slot = 5;
constexpr int x_slot = 15;
constexpr float default_u = 0.004133f;
constexpr float default_v = -0.007618f;
constexpr float default_w = 0.006255f;
constexpr float default_x = 0.018961f;
constexpr int cell_values = 6;

template <class T, std::size_t Rank>
void clear_if_allocated(Engine_Array<T, Rank>& array, const T& value = T{}) {
  if (array.allocated()) array.fill(value);
}

// Every allocated dynamic array back to its empty contents: zero, false and
// blank texts, Code_ph 1 (the code of a reflection that has none). WGHT keeps
// the defaults of its allocation.
void clear_engine_arrays() {
  Parameter_Vector_Type& P = Parameter_Vector;
  clear_if_allocated(P.NAMPAR);
  clear_if_allocated(P.ILI);
  clear_if_allocated(P.NUMPAR);
  clear_if_allocated(P.JPOUT);
  clear_if_allocated(P.IANA);
  clear_if_allocated(P.SHF);
  clear_if_allocated(P.VLIM1);
  clear_if_allocated(P.VLIM2);
  clear_if_allocated(P.VL_Ch);
  clear_if_allocated(P.DERIV);
  clear_if_allocated(P.VX);
  clear_if_allocated(P.DVX);
  clear_if_allocated(P.VALX);
  clear_if_allocated(P.SVALX);
  clear_if_allocated(P.RJAC);
  clear_if_allocated(P.TANN);
  clear_if_allocated(P.TANN2);
  clear_if_allocated(P.HSS);
  clear_if_allocated(P.DERSTO);
  clear_if_allocated(P.SOLUC);

  Reflection_Arrays_Type& R = Reflection_Arrays;
  clear_if_allocated(R.SPEC_REF);
  clear_if_allocated(R.IREFS);
  clear_if_allocated(R.extraSXinfo);
  clear_if_allocated(R.MLT);
  clear_if_allocated(R.ICOD);
  clear_if_allocated(R.IHKL);
  clear_if_allocated(R.Code_ph, std::int8_t{1});
  for (Engine_Array<float, 2>* real : {&R.FF, &R.FHASEN, &R.HALFL, &R.HALFG, &R.GAM, &R.GGI, &R.CCI, &R.ALFI,
                                       &R.BETI, &R.SL_I, &R.DL_I, &R.ASFA, &R.BSFA, &R.FOBS, &R.SIGM, &R.CORR})
    clear_if_allocated(*real);
  clear_if_allocated(R.REFS);
  clear_if_allocated(R.Mhv);

  Pattern_Points_Type& Q = Pattern_Points;
  for (Engine_Array<float, 2>* real : {&Q.TXV, &Q.Y, &Q.VAR, &Q.YC, &Q.BK}) clear_if_allocated(*real);
  clear_if_allocated(Q.KR);
  clear_if_allocated(Q.IWW);
}

}  // namespace

Profile_Parameters_Type::Profile_Parameters_Type(int patterns)
    : Profile_Value({Max_Phases, Profile_Parameter_Slots, patterns}),
      Profile_Code({Max_Phases, Profile_Parameter_Slots, patterns}),
      Profile_Number({Max_Phases, Profile_Parameter_Slots, patterns}),
      Phase_Pattern_Cell({Max_Phases, cell_values, patterns}) {
  First_Free_Slot.fill(First_Free_Slot_Default);
  if (patterns < 1) return;
  Profile_Value(1, scale_slot, 1) = default_scale;
  Profile_Value(1, u_slot, 1) = default_u;
  Profile_Value(1, v_slot, 1) = default_v;
  Profile_Value(1, w_slot, 1) = default_w;
  Profile_Value(1, x_slot, 1) = default_x;
}

void Reset_Engine_Data() {
  Error_Flag = false;
  Error_Message.clear();

  // Opt and Aut, and the Chi2 of the previous run, are the reader's before
  // the reset.
  Run_Flags_Type run_flags;
  run_flags.Opt = Run_Flags.Opt;
  run_flags.Aut = Run_Flags.Aut;
  Run_Flags = run_flags;
  Refinement_Control_Type control;
  control.Current_Global_Chi2 = Refinement_Control.Current_Global_Chi2;
  Refinement_Control = control;

  // The patterns in use and their weights come from the NPATT line, read
  // before the reset.
  Pattern_Flags_Table patterns = Fresh_Pattern_Flags();
  for (int p = 1; p <= Max_Patterns; ++p) {
    at1(patterns, p).Pattern_Refined = Pattern_Slot(p).Pattern_Refined;
    at1(patterns, p).W_PAT = Pattern_Slot(p).W_PAT;
  }
  Pattern_Flags = patterns;
  Vary_Fix_Lines = {};
  // Pattern 1's data file may come from the command line, the file selection
  // or the sequential driver; the names of the other files come from the
  // control file alone.
  for (int p = 2; p <= Max_Patterns; ++p) {
    at1(Data_Codes, p).clear();
    at1(Data_Extensions, p).clear();
  }
  Resolution_File_Names = {};
  Spr_File_Names = {};
  Reflections_In_Data_File = {};

  Phase_Flags = {};
  Phase_Pattern_Flags = Fresh_Phase_Pattern_Flags();
  Phase_Cell_Stored = {};
  Atom_Parameters = Atom_Parameters_Type{};
  Profile_Parameters = Profile_Parameters_Type(std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns));

  clear_engine_arrays();
}

}  // namespace tlvr::engine

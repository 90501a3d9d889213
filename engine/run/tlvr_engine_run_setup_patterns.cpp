// The set-up's steps over the patterns: run conditions, global parameters,
// points, background and anomalous-dispersion columns.
#include "tlvr_engine_run_setup.h"

namespace tlvr::engine {

void Write_Data_File_Lines() {}
void Read_Numerical_Profile() { Numerical_Profile_Read = true; }
void Read_Intensity_Corrections(int) {}
void Echo_Run_Conditions(int) {}
void Echo_Global_Parameters(int) {}
void Echo_Pattern_Models(int) {}
void Set_Pattern_Points(int) {}
void Check_Fourier_Filter_Size(int) {}
void Set_Initial_Background() {}
void Set_Anomalous_Dispersion_Columns() {}

}  // namespace tlvr::engine

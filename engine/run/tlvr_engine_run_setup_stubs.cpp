// Stand-ins of the set-up steps that are not built yet: each records its
// name (Record_Setup_Stub) and does nothing else.
#include <string_view>

#include "tlvr_engine_run_setup.h"

namespace tlvr::engine {

void Set_Up_Integrated_Intensity_Pattern(int) { Record_Setup_Stub("Set_Up_Integrated_Intensity_Pattern"); }

void Echo_Magnetic_Domains(int, int) { Record_Setup_Stub("Echo_Magnetic_Domains"); }

void List_Crystal_Magnetic_Atoms(int) { Record_Setup_Stub("List_Crystal_Magnetic_Atoms"); }

void List_Rigid_Body_Atoms(int) { Record_Setup_Stub("List_Rigid_Body_Atoms"); }

void Echo_Symmetry_Modes(int) { Record_Setup_Stub("Echo_Symmetry_Modes"); }

void Echo_Multiple_Cell_Matrix(int) { Record_Setup_Stub("Echo_Multiple_Cell_Matrix"); }








void Set_Local_Axes(int) { Record_Setup_Stub("Set_Local_Axes"); }

void Echo_Propagation_Vectors_And_Constraints(int) {
  Record_Setup_Stub("Echo_Propagation_Vectors_And_Constraints");
}




void Set_Initial_Multipolar_Form_Factors(int, int) { Record_Setup_Stub("Set_Initial_Multipolar_Form_Factors"); }



void Assign_Laue_Wavelengths() { Record_Setup_Stub("Assign_Laue_Wavelengths"); }

void Echo_Parameter_Limits() { Record_Setup_Stub("Echo_Parameter_Limits"); }

void Echo_Global_Search_Settings() { Record_Setup_Stub("Echo_Global_Search_Settings"); }







}  // namespace tlvr::engine

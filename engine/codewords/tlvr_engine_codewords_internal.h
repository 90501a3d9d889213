// Machinery shared by the units of the codeword routines: the bounds of the
// families as the run's flags give them, the error lines of a faulty
// codeword, and the walk over every item in the order of the automatic
// numbering.
#pragma once

#include <cstddef>
#include <string>

#include "tlvr_engine_state.h"

namespace tlvr::engine::codewords_detail {

// A composed parameter name put into a text of `length` characters: a name
// that does not fit keeps what fits before the marker " ..?".
std::string Fitted_Name(const std::string& composed, std::size_t length);

// The two error lines of a codeword without an acceptable parameter number.
void Report_Codeword_Error(float codeword);
// The starting value of parameter n (entry 0 takes the unrefined items).
float& VALX(int number);

int Phase_Count();
int Pattern_Count();
// The patterns the profile tables hold of the run's patterns.
int Profile_Pattern_Count();
// Atoms of phase p: the slots before them, and how many fit in the table.
int Phase_Atom_Offset(int phase);
int Phase_Atom_Count(int phase);
// The phase's magnetic-domain set, or null; its domain count within bounds.
Magnetic_Domain_Set_Type* Phase_Domain_Set(int phase);
int Domain_Count(const Magnetic_Domain_Set_Type& set);
// Notes a parameter number (when above 0) among Vacated_Numbers.
void Note_Vacated_Number(int number);
// With Aut off: closes the noted numbers that no item holds any more (the
// step of Decode_Codewords after its numbering) and forgets the notes.
void Close_Vacated_Numbers();
// Gives the phase's vector codes and numbers the size of its vectors.
void Size_Vector_Numbers(int phase);
int Vector_Count(int phase);

// Calls f(value, code, number) for every item, whatever the flags: the
// global slots of each pattern, then per phase its profile slots in each
// pattern, its vector components, both populations of each of its domains
// and the parameters of its atoms. Domain numbers are passed as integers.
template <class F>
void Walk_All_Items(F&& f) {
  Global_Parameters_Type& G = Global_Parameters;
  for (int k = 1; k <= Pattern_Count(); ++k)
    for (int i = 1; i <= Global_Parameter_Slots; ++i) f(G.Global_Value(i, k), G.Global_Code(i, k), G.Global_Number(i, k));
  Profile_Parameters_Type& P = Profile_Parameters;
  Atom_Parameters_Type& A = Atom_Parameters;
  for (int p = 1; p <= Phase_Count(); ++p) {
    for (int k = 1; k <= Profile_Pattern_Count(); ++k)
      for (int i = 1; i <= Profile_Parameter_Slots; ++i)
        f(P.Profile_Value(p, i, k), P.Profile_Code(p, i, k), P.Profile_Number(p, i, k));
    Size_Vector_Numbers(p);
    Phase_Block_Type& block = at1(Phase_Blocks, p);
    for (int i = 1; i <= Vector_Count(p); ++i)
      for (int j = 1; j <= 3; ++j)
        f(at1(at1(block.K_Vector, i), j), at1(at1(block.K_Vector_Code, i), j), at1(at1(block.K_Vector_Number, i), j));
    if (Magnetic_Domain_Set_Type* set = Phase_Domain_Set(p))
      for (int i = 1; i <= Domain_Count(*set); ++i)
        for (int j = 0; j < 2; ++j)
          f(at1(set->Population, i)[j], at1(set->Population_Code, i)[j], at1(set->Population_Number, i)[j]);
    const int offset = Phase_Atom_Offset(p);
    for (int a = offset + 1; a <= offset + Phase_Atom_Count(p); ++a)
      for (int k = 1; k <= Atom_Parameter_Slots; ++k) f(A.Atom_Value(a, k), A.Atom_Code(a, k), A.Atom_Number(a, k));
  }
}

}  // namespace tlvr::engine::codewords_detail

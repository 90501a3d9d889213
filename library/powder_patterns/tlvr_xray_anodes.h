// The K-alpha doublet and K-beta wavelengths (angstrom, single precision) of
// the common X-ray tube anodes, as the programs' wavelength choosers offer
// them, with the anode's symbol in upper case. One table for every program.
#pragma once

#include <array>
#include <string_view>

namespace tlvr::powder_patterns {

struct Xray_Anode {
  std::string_view symbol;  // "Cr", as a chooser lists it
  std::string_view upper;   // "CR"
  float k_alpha1;
  float k_alpha2;
  float k_beta;
};

inline constexpr std::array<Xray_Anode, 7> xray_anodes = {{{"Cr", "CR", 2.28988f, 2.29428f, 2.08480f},
                                                            {"Fe", "FE", 1.93631f, 1.94043f, 1.75650f},
                                                            {"Cu", "CU", 1.54059f, 1.54431f, 1.39220f},
                                                            {"Mo", "MO", 0.70932f, 0.71360f, 0.63225f},
                                                            {"Ag", "AG", 0.55942f, 0.56380f, 0.49708f},
                                                            {"Co", "CO", 1.78919f, 1.79321f, 1.62083f},
                                                            {"Ni", "NI", 1.65805f, 1.66199f, 1.50017f}}};

// The L-alpha1 line of tungsten, the usual contaminant line of a used tube.
inline constexpr float tungsten_l_alpha1 = 1.4763f;

}  // namespace tlvr::powder_patterns

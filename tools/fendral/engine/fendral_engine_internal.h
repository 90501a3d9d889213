// Machinery shared by the units of the stacking-fault engine: formatted
// message lines, the reciprocal metric of a point and small complex helpers.
#pragma once

#include <cmath>  // abs
#include <string>
#include <string_view>

#include "fendral_engine.h"
#include "tlvr_fortran_io.h"

namespace tlvr::fendral::detail {

// Prints the records that the edit descriptors make of the items.
template <class... Args>
void print_formatted(std::string_view format, const Args&... items) {
  engine_print(fortran_io::fmt(format, items...));
}

// |Re z| + |Im z|, the size by which the complex pivots are chosen.
inline double cabs1(Complex z) { return std::abs(z.real()) + std::abs(z.imag()); }

// 1/d^2 of (h, k, l) from the reciprocal metric.
inline double q_squared(const Engine_Data& e, int h, int k, double l) {
  return e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k + e.recip_ll * l * l;
}

// The point-group symbol up to its first blank.
inline std::string_view point_group_text(const Engine_Data& e) {
  return std::string_view(e.point_group_symbol).substr(0, static_cast<std::size_t>(Name_Length(e.point_group_symbol, 12)));
}

// point_group_symbol := the symbol blank-padded to the 12 characters of its
// field.
inline void set_point_group_symbol(Engine_Data& e, std::string_view symbol) {
  e.point_group_symbol = std::string(symbol);
  e.point_group_symbol.resize(12, ' ');
}

// The singular-matrix report of the wavefunction solvers: the h, k, l line
// and one line per layer type with its form factor.
void print_point_and_form_factors(const Engine_Data& e, const Layer_Vector& f, int h, int k, double l);

// Puts the wavelength back when the scope ends: the symmetry-test limits
// halve it for the duration of the threshold measurement.
class Wavelength_Restorer {
 public:
  explicit Wavelength_Restorer(Engine_Data& e) : e_(e), saved_(e.wavelength) {}
  ~Wavelength_Restorer() { e_.wavelength = saved_; }
  Wavelength_Restorer(const Wavelength_Restorer&) = delete;
  Wavelength_Restorer& operator=(const Wavelength_Restorer&) = delete;

 private:
  Engine_Data& e_;
  double saved_;
};

}  // namespace tlvr::fendral::detail

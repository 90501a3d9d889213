// Form factors of atoms that stand for something other than a plain atom:
// thin shells, atoms with refinable anomalous terms, solid spheres, the model
// atoms of the magnetic structure factors, and the oriented objects
// (ellipsoids of revolution with up to three shells, pairs of cylinders,
// pairs of parallelepipeds) whose orientation is set up once per cycle.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace {

namespace fio = tlvr::fortran_io;
constexpr int listing_unit = 7;
constexpr double pi = std::numbers::pi;

// sin(y)/y and its derivative, with their series near 0.
double sinc(double y) {
  // The quotient is 0/0 at y = 0, which a zero scattering vector or a zero length reaches. The
  // first dropped term is y^6/5040, below 1e-21 here, so the switch leaves no visible step.
  if (std::fabs(y) < 1.0e-3) return 1.0 - y * y / 6.0 + y * y * y * y / 120.0;
  return std::sin(y) / y;
}
double sinc_prime(double y) {
  // The two terms of the closed numerator nearly cancel for small y, leaving about -y^3/3, so the
  // quotient would lose its digits well before reaching 0/0.
  if (std::fabs(y) < 1.0e-3) return -y / 3.0 + y * y * y / 30.0;
  return (y * std::cos(y) - std::sin(y)) / (y * y);
}

// The solid-sphere amplitude 3 (sin x - x cos x)/x^3 and its derivative.
double sphere_phi(double x) {
  // At x = 0.01 the closed form takes a difference of about 3e-7 between two numbers near 0.01 and
  // divides it by 1e-6. The series avoids that loss, and gives exactly 1 at x = 0.
  if (std::fabs(x) < 0.5) {
    // 3 sum_{k>=1} (-1)^(k+1) 2k x^(2k-2) / (2k+1)!
    double term = 1.0, sum = 0.0, x2 = x * x;
    // The running term starts at 1 in place of 1/3!, and the final division by 6 restores that
    // factor. The first two passes give 2 - x^2/5, hence 1 - x^2/10 after scaling by 3/6.
    for (int k = 1; k <= 10; ++k) {
      if (k > 1) term *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
      sum += term * 2.0 * k;
    }
    return 3.0 * sum / 6.0;
  }
  return 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
}
// Derivative by x, not by radius: callers multiply by the factor that turns the radius into x. The
// series starts at k = 2 because the constant term drops out; its first pass gives -8x/120, so the
// result begins as -x/5.
double sphere_phi_prime(double x) {
  if (std::fabs(x) < 0.5) {
    // 3 sum_{k>=2} (-1)^(k+1) 2k (2k-2) x^(2k-3) / (2k+1)!
    double t = -x / 120.0, sum = 0.0, x2 = x * x;
    for (int k = 2; k <= 11; ++k) {
      if (k > 2) t *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
      sum += t * 2.0 * k * (2.0 * k - 2.0);
    }
    return 3.0 * sum;
  }
  return 3.0 * (x * x * std::sin(x) - 3.0 * (std::sin(x) - x * std::cos(x))) / (x * x * x * x);
}
// The second sphere model 60 (2x + x cos x - 3 sin x)/x^5 and its derivative.
double sphere2_phi(double x) {
  // Here both the x and the x^3 terms of the numerator cancel, leaving x^5/60. At x = 0.1 that is
  // 1.7e-7 out of terms of 0.1 to 0.3, so the series must take over at a larger x than in
  // sphere_phi. Its first pass gives 60 * 2/120 = 1.
  if (std::fabs(x) < 1.0) {
    // 60 sum_{k>=2} (-1)^k (2k-2) x^(2k-4) / (2k+1)!
    double term = 1.0 / 120.0, sum = 0.0, x2 = x * x;
    for (int k = 2; k <= 12; ++k) {
      if (k > 2) term *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
      sum += term * (2.0 * k - 2.0);
    }
    return 60.0 * sum;
  }
  return 60.0 * (2.0 * x + x * std::cos(x) - 3.0 * std::sin(x)) / std::pow(x, 5);
}
// The series begins as -2x/21, from 60 * 8 * (-x/5040). Above the threshold it is the quotient
// rule on n/x^5, with the common x^5 taken out so that the n term carries 5/x.
double sphere2_phi_prime(double x) {
  if (std::fabs(x) < 1.0) {
    // 60 sum_{k>=3} (-1)^k (2k-2)(2k-4) x^(2k-5) / (2k+1)!
    double t = -x / 5040.0, sum = 0.0, x2 = x * x;
    for (int k = 3; k <= 13; ++k) {
      if (k > 3) t *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
      sum += t * (2.0 * k - 2.0) * (2.0 * k - 4.0);
    }
    return 60.0 * sum;
  }
  const double n = 2.0 * x + x * std::cos(x) - 3.0 * std::sin(x);
  const double dn = 2.0 + std::cos(x) - x * std::sin(x) - 3.0 * std::cos(x);
  return 60.0 * (dn - 5.0 * n / x) / std::pow(x, 5);
}

// J1(y)/y and its derivative -J2(y)/y.
double j1_over(double y) {
  // The Bessel routines are called with a float argument, and the derivative divides a
  // near-cancelling difference by y. Both functions therefore go over to their series at 1e-2,
  // earlier than sinc does. The limit at y = 0 is 1/2, which gives a cylinder its cross-section.
  if (std::fabs(y) < 1.0e-2) return 0.5 - y * y / 16.0 + y * y * y * y / 384.0;
  return math_general::bessj1(static_cast<float>(y)) / y;
}
double j1_over_prime(double y) {
  if (std::fabs(y) < 1.0e-2) return -y / 8.0 + y * y * y / 96.0;
  const double j0 = math_general::bessj0(static_cast<float>(y));
  const double j1 = math_general::bessj1(static_cast<float>(y));
  // Follows from J1' = J0 - J1/y, which makes the derivative of J1/y equal to J0/y - 2 J1/y^2.
  return (j0 - 2.0 * j1 / y) / y;
}

using Mat3 = crystal_metrics::Mat3<float>;

// Rz(a) Ry(b) Rz(g) and its derivatives by a, b, g.
void euler_matrices(double a, double b, double g, std::array<std::array<std::array<double, 3>, 3>, 4>& m) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
               sg = std::sin(g);
  using M = std::array<std::array<double, 3>, 3>;
  // The derivative matrices hold 0 where the rotation has its constant 1. Each derivative of the
  // product replaces just one factor, since each angle occurs in one factor only.
  const M rz_a{{{ca, -sa, 0}, {sa, ca, 0}, {0, 0, 1}}}, drz_a{{{-sa, -ca, 0}, {ca, -sa, 0}, {0, 0, 0}}};
  const M ry_b{{{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}}}, dry_b{{{-sb, 0, cb}, {0, 0, 0}, {-cb, 0, -sb}}};
  const M rz_g{{{cg, -sg, 0}, {sg, cg, 0}, {0, 0, 1}}}, drz_g{{{-sg, -cg, 0}, {cg, -sg, 0}, {0, 0, 0}}};
  auto mul3 = [](const M& x, const M& y, const M& z) {
    M xy{}, out{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) xy[i][j] += x[i][k] * y[k][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) out[i][j] += xy[i][k] * z[k][j];
    return out;
  };
  m[0] = mul3(rz_a, ry_b, rz_g);
  m[1] = mul3(drz_a, ry_b, rz_g);
  m[2] = mul3(rz_a, dry_b, rz_g);
  m[3] = mul3(rz_a, ry_b, drz_g);
}

void write_banner() {
  fio::write_record(listing_unit, "");
  fio::write_record(listing_unit, std::string(33, ' ') + "Form factor option");
  fio::write_record(listing_unit, "");
  std::string credit = "Scattering objects: shells, spheres, ellipsoids, cylinders and boxes";
  credit.resize(70, ' ');
  fio::write_record(listing_unit, std::string(15, ' ') + credit);
  fio::write_record(listing_unit, std::string(15, ' ') + std::string(52, '='));
}

// The listing record of an object at its set-up.
void write_object_record(int atom, std::string_view typ, const std::array<float, 13>& s) {
  // The array starts at slot 19, so slot(26) reads s[7]. The angles are printed with slot 27 ahead
  // of slot 26, which differs from their storage order.
  auto slot = [&](int q) { return s[q - 19]; };
  const std::string label = Atom_Parameters.Atom_Label[zero_based(atom)];
  fio::write_record(listing_unit, "");
  fio::write_record(listing_unit, fio::fmt("(A,A6,4X,3F8.5)", " ==> ", label, Atom_Parameters.Atom_Value(atom, 1),
                                           Atom_Parameters.Atom_Value(atom, 2), Atom_Parameters.Atom_Value(atom, 3)));
  if (typ == "ELLI") {
    fio::write_record(listing_unit, fio::fmt("(7X,A,F6.3,3X,A,F6.3,3X,A,F6.3,3X,A,F7.3)", "R1=", slot(19), "R2=",
                                             slot(20), "R3=", slot(21), "Exc.=", slot(22)));
    fio::write_record(listing_unit, fio::fmt("(7X,A,F6.3,3X,A,F6.3,3X,A,F6.3)", "Th.=", slot(27), "Phi=", slot(26),
                                             "Chi=", slot(28)));
    fio::write_record(listing_unit, fio::fmt("(7X,A,F8.3,3X,A,F8.3,3X,A,F8.3)", "D.sh1.=", slot(29), "D.sh2=",
                                             slot(30), "D.sh3=", slot(31)));
  } else if (typ == "CYLI") {
    fio::write_record(listing_unit, fio::fmt("(9X,A,F7.3,3X,A,F7.3,3X,A,F7.3)", "Rint.=", slot(19), "Rext.=",
                                             slot(20), "Height=", slot(21)));
    fio::write_record(listing_unit, fio::fmt("(9X,A,F6.3,3X,A,F6.3,3X,A,F6.3)", "Th.=", slot(27), "Phi=", slot(26),
                                             "Chi=", slot(28)));
    fio::write_record(listing_unit, fio::fmt("(9X,A,F8.3,3X,A,F8.3)", "D.Sh1=", slot(29), "D.sh2=", slot(30)));
  } else if (typ == "PARA") {
    fio::write_record(listing_unit, fio::fmt("(9X,A,F6.3,3X,A,F6.3,3X,A,F6.3)", "XL1=", slot(19), "YL1=", slot(20),
                                             "ZL1=", slot(21)));
    fio::write_record(listing_unit, fio::fmt("(9X,A,F6.3,3X,A,F6.3,3X,A,F6.3)", "XL2=", slot(22), "YL2=", slot(23),
                                             "ZL2=", slot(24)));
    fio::write_record(listing_unit, fio::fmt("(9X,A,F6.3,3X,A,F6.3,3X,A,F6.3)", "Th.=", slot(27), "Phi=", slot(26),
                                             "Chi=", slot(28)));
    fio::write_record(listing_unit, fio::fmt("(9X,A,F8.3,3X,A,F8.3)", "D.Sh1=", slot(29), "D.sh2=", slot(30)));
  }
}

}  // namespace

// lx, ly and lz are half-edges: integrating a plane wave over |x| <= lx gives 2 lx sinc(kx lx),
// and the three factors multiply to the 8 lx ly lz in v. For theta = 0 the result is 8 lx ly lz
// sinc(q lz). Derivatives in d run lx, ly, lz, theta, phi, and stay zero when want is 0.
void Box_Form_Factor(float lx, float ly, float lz, float q, float theta, float phi, int want, float& box,
                     std::array<float, 5>& d) {
  d.fill(0.0f);
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const double kx = q * st * cp, ky = q * st * sp, kz = q * ct;
  const double ax = kx * lx, ay = ky * ly, az = kz * lz;
  const double sx = sinc(ax), sy = sinc(ay), sz = sinc(az);
  const double v = 8.0 * static_cast<double>(lx) * ly * lz;
  box = static_cast<float>(v * sx * sy * sz);
  if (want == 0) return;
  // d (l sinc(k l)) / dl = cos(k l)
  d[0] = static_cast<float>(8.0 * ly * lz * std::cos(ax) * sy * sz);
  d[1] = static_cast<float>(8.0 * lx * lz * sx * std::cos(ay) * sz);
  d[2] = static_cast<float>(8.0 * lx * ly * sx * sy * std::cos(az));
  // Chain rule through kx, ky and kz: theta changes all three components, with d kz = -q
  // sin(theta), whereas phi leaves kz alone, so d[4] has no dz term.
  const double dx = sinc_prime(ax), dy = sinc_prime(ay), dz = sinc_prime(az);
  d[3] = static_cast<float>(v * (dx * q * ct * cp * lx * sy * sz + sx * dy * q * ct * sp * ly * sz -
                                 sx * sy * dz * q * st * lz));
  d[4] = static_cast<float>(v * (-dx * q * st * sp * lx * sy * sz + sx * dy * q * st * cp * ly * sz));
}

// The result d is packed by groups: d[0..2] for the angle slots 26 to 28, d[3..8] for slots 19 to
// 24, and d[9..11] for the weights in slots 29 to 31. Form_Factor_Objects unpacks it by this
// layout, so both must change together. An unrecognised typ gives fr = 1 and zero derivatives.
void Object_Shape_Factor(std::string_view typ, float q, const std::array<float, 13>& slots, float theta, float phi,
                         const std::array<float, 6>& angle_derivatives, int want, float& fr,
                         std::array<float, 12>& d) {
  d.fill(0.0f);
  fr = 1.0f;
  auto slot = [&](int s) { return static_cast<double>(slots[s - 19]); };
  const double st = std::sin(theta), ct = std::cos(theta);
  double f_theta = 0.0, f_phi = 0.0;
  if (typ == "ELLI") {
    const double exc = slot(22);
    // An ellipsoid of revolution scatters like a sphere of radius r g. Along its axis g = exc and
    // across it g = 1, so exc is the ratio of the axial to the equatorial semi-axis. At q = 0 a
    // single shell with r = 3, exc = 2 and w = 1 gives 4 pi/3 * 2 * 27 = 72 pi.
    const double g = std::sqrt(st * st + exc * exc * ct * ct);
    const double dg_dtheta = g > 0.0 ? (1.0 - exc * exc) * st * ct / g : 0.0;
    const double dg_dexc = g > 0.0 ? exc * ct * ct / g : 0.0;
    const double c = 4.0 * pi / 3.0;
    double sum = 0.0, d_exc = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double r = slot(19 + i), w = slot(29 + i);
      const double x = q * r * g;
      const double ph = sphere_phi(x), dph = sphere_phi_prime(x);
      sum += w * r * r * r * ph;
      d[3 + i] = static_cast<float>(c * exc * w * (3.0 * r * r * ph + r * r * r * q * g * dph));
      d_exc += w * r * r * r * (ph + exc * dph * q * r * dg_dexc);
      // Only theta contributes here: f_phi stays 0 because turning the body about its own axis
      // changes nothing. The cylinders below share this symmetry.
      f_theta += c * exc * w * r * r * r * dph * q * r * dg_dtheta;
      d[9 + i] = static_cast<float>(c * exc * r * r * r * ph);
    }
    fr = static_cast<float>(c * exc * sum);
    d[6] = static_cast<float>(c * d_exc);
  } else if (typ == "CYLI") {
    // (4 pi / Q^2) sin(Q H cos theta)/sin(2 theta) sum_i w_i R_i J1(Q R_i sin theta), half the Fourier
    // integral of the cylinders of radius R_i over |z| <= H, in its factored form
    // 2 pi H sinc(Q H cos theta) sum_i w_i R_i^2 J1(y_i)/y_i, y_i = Q R_i sin theta, finite along and
    // across the axis.
    const double h = slot(21);
    const double u = h * sinc(q * h * ct);
    const double du_dtheta = h * sinc_prime(q * h * ct) * q * h * (-st);
    double b = 0.0, db_dtheta = 0.0;
    for (int i = 0; i < 2; ++i) {
      const double r = slot(19 + i), w = slot(29 + i);
      const double y = q * r * st;
      const double j = j1_over(y), dj = j1_over_prime(y);
      b += w * r * r * j;
      db_dtheta += w * r * r * dj * q * r * ct;
      d[3 + i] = static_cast<float>(2.0 * pi * u * w * (2.0 * r * j + r * r * dj * q * st));
      d[9 + i] = static_cast<float>(2.0 * pi * u * r * r * j);
    }
    fr = static_cast<float>(2.0 * pi * u * b);
    // The height derivative uses d(h sinc(k h))/dh = cos(k h), so it remains finite for h = 0 and
    // for a vector across the axis.
    d[5] = static_cast<float>(2.0 * pi * std::cos(q * h * ct) * b);
    f_theta = 2.0 * pi * (du_dtheta * b + u * db_dtheta);
  } else if (typ == "PARA") {
    double total = 0.0;
    for (int i = 0; i < 2; ++i) {
      const double w = slot(29 + i);
      float box = 0.0f;
      std::array<float, 5> bd{};
      // Derivatives are requested whatever the value of want, and the last step of the function
      // clears them if they are not needed. Box i takes its half-edges from slots 19 to 21 or 22
      // to 24, and its weight from slot 29 or 30.
      Box_Form_Factor(slots[3 * i], slots[3 * i + 1], slots[3 * i + 2], q, theta, phi, 1, box, bd);
      total += w * box;
      for (int k = 0; k < 3; ++k) d[3 + 3 * i + k] = static_cast<float>(w * bd[k]);
      f_theta += w * bd[3];
      f_phi += w * bd[4];
      d[9 + i] = box;
    }
    fr = static_cast<float>(total);
  } else {
    return;
  }
  // angle_derivatives holds d theta by the three orientation angles, then d phi by the same three.
  // This step turns the slopes in the object's frame into slopes by the refinable angles.
  for (int k = 0; k < 3; ++k)
    d[k] = static_cast<float>(f_theta * angle_derivatives[k] + f_phi * angle_derivatives[3 + k]);
  if (want == 0) d.fill(0.0f);
}

// h is the reflection already rotated by the symmetry operator, so an oriented object is evaluated
// anew for each operator. The outputs are set to neutral values first, because several branches
// return early. SPHS, ANOM and SPHE depend on q alone and never reach the orientation code.
void Form_Factor_Objects(int ipat, int iph, int species, int atom, float ss, const std::array<float, 3>& h,
                         float& fr, float& fi, Form_Factor_Derivatives* dff_real, Form_Factor_Derivatives* dff_imag) {
  fr = 1.0f;
  fi = 0.0f;
  if (dff_real) dff_real->fill(0.0f);
  if (dff_imag) dff_imag->fill(0.0f);
  const bool want = Derivatives_Wanted(iph);
  const float q = 4.0f * std::numbers::pi_v<float> * std::sqrt(ss);
  const std::string_view typ = text::trimmed(Atom_Parameters.Atom_Type[zero_based(atom)]);
  const int k = std::abs(species);
  const bool electron = std::abs(Phase_Pattern(iph, ipat).Jtyp) == 4;
  auto value = [&](int slot) { return Atom_Parameters.Atom_Value(atom, slot); };
  auto refined = [&](int slot) { return Atom_Parameters.Atom_Number(atom, slot) != 0; };
  // Slot n is stored at index n - 1. A slot without a parameter number keeps the zero from the
  // initial fill.
  auto set_real = [&](int slot, double v) {
    if (want && dff_real && refined(slot)) (*dff_real)[slot - 1] = static_cast<float>(v);
  };
  // Species 0 has no scattering entry and counts as a unit scatterer.
  auto species_f = [&]() { return k >= 1 ? Species_Form_Factor(k, ipat, ss, electron) : 1.0f; };

  if (typ == "SPHS") {
    const float f = species_f();
    fi = k >= 1 ? Species_Dfpp(k, ipat) : 0.0f;
    const double x = static_cast<double>(q) * value(19);
    fr = static_cast<float>(f * value(20) * sinc(x));
    set_real(19, f * value(20) * q * sinc_prime(x));
    set_real(20, f * sinc(x));
    return;
  }
  if (typ == "ANOM") {
    // The species' own real correction is taken off so that slot 19 replaces it instead of adding
    // to it. Slot 20 likewise stands in for the imaginary part, which is why its derivative is 1
    // and goes to dff_imag.
    const float f0 = k >= 1 ? Species_Form_Factor(k, ipat, ss, false) - Species_Dfp(k, ipat) : 0.0f;
    fr = f0 + value(19);
    fi = value(20);
    set_real(19, 1.0);
    if (want && dff_imag && refined(20)) (*dff_imag)[19] = 1.0f;
    return;
  }
  // These types keep fr = 1, fi = 0 and zero derivatives. SPHS and ANOM are matched before this
  // test, so their codes do not matter to it.
  if (const int code = Object_Code_Index(typ); code >= 9) return;
  if (typ == "SPHE") {
    const double x = static_cast<double>(q) * value(19);
    // Slot 21 selects the model by truncation, so 1.9 still means model 1. A value that selects
    // neither model gives a form factor of 1, without the scale of slot 20.
    const int model = static_cast<int>(value(21));
    double phi = 1.0, dphi = 0.0;
    if (model == 1) {
      phi = sphere_phi(x);
      dphi = sphere_phi_prime(x);
    } else if (model == 2) {
      phi = sphere2_phi(x);
      dphi = sphere2_phi_prime(x);
    } else {
      fr = 1.0f;
      set_real(19, 0.0);
      set_real(20, 0.0);
      return;
    }
    fr = static_cast<float>(value(20) * phi);
    set_real(20, phi);
    set_real(19, value(20) * q * dphi);
    return;
  }

  // Oriented objects: the orientation of the cycle, set up at the first call.
  Object_Orientation_Type& cache = Object_Orientation;
  // A new cycle invalidates the set-up of every atom at once. Forget_Prepared_Geometry forces the
  // same by setting Cycle to -1.
  if (cache.Cycle != Refinement_Control.Current_Cycle) {
    cache.Set_Up.fill(false);
    cache.Cycle = Refinement_Control.Current_Cycle;
  }
  if (atom < 1 || atom > Max_Atoms) return;
  const std::size_t a = zero_based(atom);
  if (!cache.Set_Up[a]) {
    if (!cache.Banner_Written) {
      write_banner();
      cache.Banner_Written = true;
    }
    cache.Set_Up[a] = true;
    // Shape, weights and angles are copied once and read from the copy below, so every reflection
    // of a cycle sees one consistent object even if the parameter values change meanwhile.
    for (int s = 19; s <= 31; ++s) cache.Slots[a][s - 19] = value(s);
    std::array<std::array<std::array<double, 3>, 3>, 4> m{};
    euler_matrices(value(26), value(27), value(28), m);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cache.Rotation[a][i][j] = static_cast<float>(m[0][i][j]);
    write_object_record(atom, typ, cache.Slots[a]);
  }
  const std::array<float, 13>& s = cache.Slots[a];

  // The Cartesian scattering vector v = O^T h' (O: Cartesian to fractional,
  // of the phase's cell in the pattern) and w = R^T v in the object's frame,
  // with its derivatives by the angles.
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(iph, ipat);
  const Mat3& o = cell.Orth_Cr_cel;
  std::array<double, 3> v{};
  // Only the direction of v is used: theta and phi do not depend on its length, and the magnitude
  // enters the shape factor through q.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += static_cast<double>(o[j][i]) * h[j];
  std::array<std::array<std::array<double, 3>, 3>, 4> m{};
  euler_matrices(s[26 - 19], s[27 - 19], s[28 - 19], m);
  std::array<std::array<double, 3>, 4> w{};
  for (int n = 0; n < 4; ++n)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) w[n][i] += m[n][j][i] * v[j];
  const double wl = std::sqrt(w[0][0] * w[0][0] + w[0][1] * w[0][1] + w[0][2] * w[0][2]);
  // Rounding can carry the ratio slightly past 1, where acos would return NaN, hence the clamp. A
  // vanishing vector has no direction and takes theta = 0.
  double theta = 0.0;
  if (q > 1.0e-8f && wl > 0.0) theta = std::acos(std::clamp(w[0][2] / wl, -1.0, 1.0));
  double phi = 0.0;
  if (std::fabs(w[0][0]) <= 1.0e-8)
    phi = w[0][1] > 0.0 ? pi / 2.0 : -pi / 2.0;
  else
    phi = std::atan(w[0][1] / w[0][0]) + (w[0][0] < 0.0 ? pi : 0.0);
  std::array<float, 6> angle_d{};
  const double rho2 = w[0][0] * w[0][0] + w[0][1] * w[0][1];
  // On the object's axis phi is undefined and both formulas divide by zero, so the angle
  // derivatives stay 0 there. The test is relative to the vector's length and cuts in at rho/wl of
  // about 1e-6.
  if (rho2 > 1.0e-12 * std::max(wl * wl, 1.0e-30)) {
    const double rho = std::sqrt(rho2);
    for (int n = 1; n <= 3; ++n) {
      // A rotation keeps the length wl, so differentiating cos(theta) = wz/wl with sin(theta) =
      // rho/wl leaves -dwz/rho.
      angle_d[n - 1] = static_cast<float>(-w[n][2] / rho);
      angle_d[n + 2] = static_cast<float>((w[0][0] * w[n][1] - w[0][1] * w[n][0]) / rho2);
    }
  }
  std::array<float, 12> d{};
  Object_Shape_Factor(typ, q, s, static_cast<float>(theta), static_cast<float>(phi), angle_d,
                      want ? Run_Flags.Refined_Parameter_Count : 0, fr, d);
  if (!want || !dff_real) return;
  // Indices 25 to 27 are slots 26 to 28, indices 18 to 23 are slots 19 to 24, and indices 28 to 30
  // are slots 29 to 31. Unlike set_real, this writes them whether or not the slot is refined, so
  // the caller has to pick out the ones it wants, as Structure_Factor_Jbt15 does.
  for (int n = 0; n < 3; ++n) (*dff_real)[25 + n] = d[n];
  for (int n = 0; n < 6; ++n) (*dff_real)[18 + n] = d[3 + n];
  for (int n = 0; n < 3; ++n) (*dff_real)[28 + n] = d[9 + n];
}

}  // namespace tlvr::engine

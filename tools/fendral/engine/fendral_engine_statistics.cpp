// Layer statistics: the existence probabilities of the layer types, random
// and semi-random layer sequences, the binary digits of the crystal
// thickness, the transition damping and random transition probabilities.
#include <array>
#include <chrono>  // the clock that seeds the sequence generator
#include <cmath>   // abs, lround
#include <ctime>   // clock
#include <string>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_random_generators.h"  // the uniform source

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

// Damping of every transition amplitude: keeps T - I regular.
constexpr double transition_damping_value = 0.999;

// Seeds the uniform source with the caller's seed, or from the time of day
// and the processor time.
void seed_uniform_source(std::span<const int> seed) {
  if (!seed.empty()) {
    random_generators::put_random_seed(seed);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  const std::array<int, 2> clock_seed = {static_cast<int>(micro % 2147483647),
                                         static_cast<int>(std::clock() % 2147483647)};
  random_generators::put_random_seed(clock_seed);
}

// A uniform in [0, 1) that is never exactly 1.
double draw_uniform() {
  double u = random_generators::random_uniform();
  if (u == 1.0) u -= 1.0e-7;
  return u;
}

// The smallest layer type j whose cumulative weight reaches u; 0 when the
// weights sum to less than u.
template <class Weight>
int cumulative_draw(int n, Weight weight) {
  const double u = draw_uniform();
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    sum += weight(j);
    if (sum >= u) return j;
  }
  return 0;
}

bool is_layer_type(const Engine_Data& e, int t) { return t >= 1 && t <= e.layer_type_count; }

// A layer to follow layer i, drawn from its transition row; 0 when none can
// be drawn (also after a position that holds no layer type).
int draw_successor(const Engine_Data& e, int i) {
  if (!is_layer_type(e, i)) return 0;
  return cumulative_draw(e.layer_type_count, [&](int j) { return e.transition_prob(j, i); });
}

// Whether layer v may follow layer u.
bool may_follow(const Engine_Data& e, int v, int u) {
  return is_layer_type(e, v) && is_layer_type(e, u) && e.transition_prob(v, u) != 0.0;
}

int& position(Engine_Data& e, int p) { return e.layer_sequence[static_cast<std::size_t>(p - 1)]; }

// The message of a failed draw: printed after " ERROR: " up to its "$".
bool sequence_failure(Engine_Data& e, std::string message) {
  e.engine_message = std::move(message);
  print_formatted("(2A)", " ERROR: ", std::string_view(e.engine_message).substr(0, e.engine_message.find('$')));
  return false;
}

}  // namespace

void Init_Transition_Damping(Engine_Data& e) {
  for (int i = 1; i <= e.layer_type_count; ++i)
    for (int j = 1; j <= e.layer_type_count; ++j) e.transition_damping(j, i) = transition_damping_value;
}

bool GET_G(Engine_Data& e) {
  const int n = e.layer_type_count;
  // Types that only ever stack on themselves share the crystal equally.
  int self_stacking = 0;
  for (int i = 1; i <= n; ++i)
    if (e.transition_prob(i, i) == 1.0) ++self_stacking;
  if (self_stacking > 0) {
    for (int i = 1; i <= n; ++i)
      e.layer_existence_prob[static_cast<std::size_t>(i - 1)] =
          e.transition_prob(i, i) == 1.0 ? 1.0 / self_stacking : 0.0;
    return true;
  }

  // g_i = sum_j P(i, j) g_j for i < n with the last equation sum g = 1.
  Layer_Table<double> m;
  for (int i = 1; i <= n; ++i) {
    double leaving = 0.0;
    for (int k = 1; k <= n; ++k) leaving += e.transition_prob(k, i);
    for (int j = 1; j <= n; ++j) m(i, j) = e.transition_prob(i, j) / leaving;
    m(i, i) -= 1.0;
  }
  std::array<double, max_layer_types> g{};
  for (int j = 1; j <= n; ++j) m(n, j) = 1.0;
  if (n >= 1) g[static_cast<std::size_t>(n - 1)] = 1.0;

  std::array<int, max_layer_types> indx{};
  double d = 1.0;
  if (!LUDCMP(m.data, n, Layer_Table<double>::leading_dimension, indx, d)) {
    engine_print(" => ERROR: Stacking probabilities give a singular matrix in GET_G");
    return false;
  }
  Lu_Back_Substitute(m.data, g, indx, n, Layer_Table<double>::leading_dimension);
  for (int i = 1; i <= n; ++i) {
    const double p = g[static_cast<std::size_t>(i - 1)];
    e.layer_existence_prob[static_cast<std::size_t>(i - 1)] = p;
    if (p < 1.0e-6) print_formatted("(A,I2,A)", " => WARNING: Layer ", i, " does not occur in any significant quantity.");
  }
  return true;
}

bool GETLAY(Engine_Data& e, std::span<const int> seed) {
  seed_uniform_source(seed);
  engine_print(fortran_io::list_record("Generating a random sequence of ", e.crystal_layer_count, " layers."));
  if (!(e.crystal_layer_count < max_sequence_length + 0.5f))
    return sequence_failure(e, "GETLAY cannot generate more than 5000 layers.$");
  const int last = static_cast<int>(std::lround(e.crystal_layer_count));
  if (last < 1) return true;

  int p = 2;
  if (position(e, 1) == 0) {
    const int first = cumulative_draw(
        e.layer_type_count, [&](int j) { return e.layer_existence_prob[static_cast<std::size_t>(j - 1)]; });
    if (first == 0) return sequence_failure(e, "GETLAY could not generate the first layer.$");
    position(e, 1) = first;
  } else {
    while (p <= last && position(e, p) != 0) ++p;
  }

  while (p <= last) {
    if (position(e, p) == 0) {
      const int drawn = draw_successor(e, position(e, p - 1));
      if (drawn == 0) return sequence_failure(e, "GETLAY could not generate layer " + fortran_io::fmt("(I4)", p) + ".$");
      position(e, p) = drawn;
      ++p;
      continue;
    }
    const int v = position(e, p);
    const int u = position(e, p - 1);
    if (may_follow(e, v, u)) {
      ++p;
      continue;
    }
    // The preset run p..q cannot follow its predecessor: it moves one place
    // towards the start, and its last place is drawn again.
    int q = p;
    while (q + 1 <= last && position(e, q + 1) != 0) ++q;
    for (int r = p; r <= q; ++r) position(e, r - 1) = position(e, r);
    position(e, q) = 0;
    p = q;
  }
  return true;
}

bool BINPOW(Engine_Data& e, float count) {
  // The integer part; counts beyond the reach of a long all count as too large.
  const long whole = std::abs(count) < 1.0e9f ? static_cast<long>(count) : 1000000000L;
  long m = whole;
  e.binary_power_bits.fill(0);
  e.max_binary_power = 0;
  for (int b = binary_power_digits; b >= 1; --b) {
    const long value = 1L << (b - 1);
    const long quotient = m / value;
    if (quotient == 1) {
      e.binary_power_bits[static_cast<std::size_t>(b - 1)] = 1;
      m -= value;
      if (e.max_binary_power == 0) e.max_binary_power = b;
    } else if (quotient >= 2) {
      print_formatted("(A,I11)", "  ERROR in BINPOW: Invalid exponent ", whole);
      print_formatted("(A,I11)", "  Maximum No. of layers allowed = ", max_binary_layers);
      print_formatted("(A,I11)", "  Maximum supported by Lamex is", (1L << binary_power_digits) - 1);
      return false;
    }
  }
  return true;
}

bool Randomise_Transitions(Engine_Data& e) {
  const int n = e.layer_type_count;
  for (int i = 1; i <= n; ++i) {
    double total = 0.0;
    double sum = 0.0;
    for (int j = 1; j <= n - 1; ++j) {
      const double u = random_generators::random_uniform();
      sum += u;
      double stored = u;
      if (sum > 1.0)
        stored = 1.0 - total;
      else if (std::abs(sum - 1.0) < 1.0e-6)
        stored = 0.0;
      e.transition_prob(j, i) = stored;
      total += stored;
    }
    e.transition_prob(n, i) = 1.0 - total;
  }
  return true;
}

}  // namespace tlvr::fendral

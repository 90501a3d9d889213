// Inside the random-deviate module: the pieces its continuous and discrete
// units share. Not for use outside the tlvr_random_generators units.
#pragma once

namespace tlvr::random_generators::detail {

// A uniform in (0, 1): zeros are drawn again, for the logarithms and
// quotients that would be infinite at 0.
float positive_uniform();

// sqrt(-2 ln u1) cos(2 pi u2).
float box_muller_normal();

// Kinderman-Monahan ratio of uniforms.
float ratio_of_uniforms_normal();

// Marks the module's error state with a message.
void fail(const char* message);

}  // namespace tlvr::random_generators::detail

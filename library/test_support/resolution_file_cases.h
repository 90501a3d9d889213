// Instrumental resolution (.irf) files that the engine, the control-file
// editor and the profile-fitting set-ups all read, for the tests of each
// program's reading: the job words, keywords in upper and lower case, lines
// cut short, values too many and numbers that do not read whole. Each case
// says what the engine runs with; the tests of every program check that its
// reading agrees.
#pragma once

#include <string>
#include <vector>

namespace resolution_file_cases {

// The job options as the editor lists them and the set-ups number them:
// 1 X-ray, 2 X-ray pattern calculation, 3 neutron, 4 neutron pattern
// calculation, 5 time of flight, 6 time-of-flight pattern calculation; 0
// for a file that gives none.
inline constexpr int no_job = 0;

// The engine's job for each option 1 to 6.
inline int engine_job(int option) {
  constexpr int jobs[] = {0, 2, 1, 3, -1, -3};
  return jobs[option - 1];
}

struct Case {
  std::string what;
  int ireso;                       // the title's resolution kind: 1 constant wavelength, 5 time of flight
  std::vector<std::string> lines;  // after the title
  int job;                         // the job option the file gives
  bool wave;                       // a WAVE line is taken, with the values below
  float lambda1, lambda2, ratio;
  int refused_at;                  // the line at which the engine refuses the file, 0 when it reads it
};

// The title of a case's file.
inline std::string title_of(const Case& c) { return "Resolution of the test diffractometer ireso " + std::to_string(c.ireso); }

inline const std::string uvw_line = "  0.0040  -0.0020  0.0100  0.0010  0.2000  0.0000";

inline std::vector<Case> cases() {
  return {
      {"X-ray refinement", 1, {"JOBT XR", uvw_line}, 1, false, 0, 0, 0, 0},
      {"X-ray pattern calculation", 1, {"JOBT CRX", uvw_line}, 2, false, 0, 0, 0, 0},
      {"XRC begins with XR: a refinement", 1, {"JOBT XRC", uvw_line}, 1, false, 0, 0, 0, 0},
      {"neutrons", 1, {"JOBT NEUT", uvw_line}, 3, false, 0, 0, 0, 0},
      {"neutron calculation in lower case", 1, {"JOBT neuc", uvw_line}, 4, false, 0, 0, 0, 0},
      {"a job word in mixed case is none", 1, {"JOBT Neut", uvw_line}, no_job, false, 0, 0, 0, 0},
      {"an unknown job word is none", 1, {"JOBT GAMMA", uvw_line}, no_job, false, 0, 0, 0, 0},
      {"a time-of-flight job in a constant-wavelength file", 1, {"JOBT TOF", uvw_line}, no_job, false, 0, 0, 0, 0},
      {"time of flight", 5, {"JOBT TOF", "END"}, 5, false, 0, 0, 0, 0},
      {"time-of-flight calculation", 5, {"JOBT TOFC", "END"}, 6, false, 0, 0, 0, 0},
      {"an X-ray job in a time-of-flight file", 5, {"JOBT XR", "END"}, no_job, false, 0, 0, 0, 0},
      {"the keyword in lower case is no keyword", 1, {"jobt CRX", uvw_line}, no_job, false, 0, 0, 0, 2},
      {"wavelengths", 1, {"WAVE 1.54056 1.54439 0.5", uvw_line}, no_job, true, 1.54056f, 1.54439f, 0.5f, 0},
      {"wavelengths in lower case", 1, {"wave 1.54056 1.54056 0.0", uvw_line}, no_job, false, 0, 0, 0, 2},
      {"wavelengths after a job", 1, {"JOBT CRX", "wave 1.54056 1.54056 0.0", uvw_line}, 2, false, 0, 0, 0, 3},
      {"values glued to the keyword", 1, {"WAVE1.5406 1.5444 0.5", uvw_line}, no_job, true, 1.5406f, 1.5444f, 0.5f, 0},
      {"a line cut short", 1, {"WAVE 1.54056 1.54439", uvw_line}, no_job, false, 0, 0, 0, 0},
      {"a value too many", 1, {"WAVE 1.54056 1.54439 0.5 7", uvw_line}, no_job, true, 1.54056f, 1.54439f, 0.5f, 0},
      {"an exponent reads whole", 1, {"WAVE 15e-1 1.5e0 5E-1", uvw_line}, no_job, true, 1.5f, 1.5f, 0.5f, 0},
      {"a word for a number", 1, {"WAVE 1.54056 abc 0.5", uvw_line}, no_job, false, 0, 0, 0, 0},
      {"a fraction for a number", 1, {"WAVE 1/2 1.5 0.5", uvw_line}, no_job, false, 0, 0, 0, 0},
      {"a number glued to a word", 1, {"WAVE 1.5x 1.5 0.5", uvw_line}, no_job, false, 0, 0, 0, 0},
  };
}

}  // namespace resolution_file_cases

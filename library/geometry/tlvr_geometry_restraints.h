// Restraint-help file and CIF geometry loops made during the neighbour search
// with standard deviations: records per neighbour and per angle, written at
// the end of the search. Internal to the geometry module.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tlvr_geometry.h"

namespace tlvr::geometry::restraints {

// One neighbour as the records need it.
struct Neighbour_Record {
  int op = 0;            // operator number in the group's list
  Vec3f shift{};         // whole-cell shift
  Vec3f full{};          // shift plus the operator's translation
  std::string label;     // atom label
  std::string name;      // five-character display name
  float d = 0, sigma = 0;
};

struct Outputs {
  int restraint_unit = -1;  // > 0 when the restraint file is open
  int cif_unit = -1;        // > 0 when the CIF blocks are written
  std::vector<int> rotation_number;
  std::vector<std::string> distance_table, distance_keywords, angle_keywords;
  std::vector<std::string> cif_bonds, cif_angles;
};

// Opens the restraint file (replacing it) and writes its header; writes the
// CIF header. A restraint file that cannot be opened sets the error state and
// is left out; the search goes on.
void open_outputs(Outputs& out, const crystallographic_symmetry::Group_Symmetry_Type& group,
                  std::optional<int> restraint_unit, std::optional<int> cif_unit,
                  const std::optional<std::string>& restraint_file);
void distance_record(Outputs& out, const Neighbour_Record& centre, const Neighbour_Record& k);
void angle_help(Outputs& out, const std::string& label);
void angle_records(Outputs& out, const Neighbour_Record& centre, const Neighbour_Record& m, const Neighbour_Record& n,
                   float theta0, float s0, float theta_m, float sm, float theta_n, float sn);
void close_outputs(Outputs& out);

}  // namespace tlvr::geometry::restraints

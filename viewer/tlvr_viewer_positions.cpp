// The positions at which an atom is drawn: its own position and its images
// under the space group, reduced into the cell; and the direction angles of
// a vector, with the small vector functions the drawing shares.
#include <algorithm>  // clamp, min, max
#include <cmath>

#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // modulo_lat
#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

namespace sym = crystallographic_symmetry;

namespace {

constexpr float raised = 1.0e-4f;
constexpr float duplicate_distance = 2.0e-4f;

// In fit-box mode the atom stands only at its given position, without reduction or symmetry.
// Otherwise the reduced position comes first and each new image follows.
void generate_positions(Scene_Atom& atom, const sym::Group_Symmetry_Type& group) {
  atom.positions.clear();
  if (scene().fit_box_to_atoms) {
    atom.positions.push_back(atom.position);
    atom.multiplicity = 1;
    return;
  }
  Vec3f first = math_general::modulo_lat(atom.position);
  // Only a position practically at the origin is lifted here; in the images below each small
  // coordinate is lifted by itself.
  if (first[0] + first[1] + first[2] < raised) first = {raised, raised, raised};
  atom.positions.reserve(static_cast<std::size_t>(std::max(1, group.Multiplicity)));
  atom.positions.push_back(first);
  const int operators = std::min(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  // Starts at the second operator, as the first position stands for operator 1.
  for (int op = 2; op <= operators; ++op) {
    Vec3f candidate = math_general::modulo_lat(sym::applyso(group.SymOp[static_cast<std::size_t>(op - 1)], first));
    for (float& x : candidate)
      if (x < raised) x = raised;
    bool kept = false;
    // An image counts as a duplicate if the absolute differences add up to less than the limit. An
    // atom at (0.5, 0.5, 0.5) under inversion comes back to itself and is kept once.
    for (const Vec3f& p : atom.positions)
      if (std::fabs(candidate[0] - p[0]) + std::fabs(candidate[1] - p[1]) + std::fabs(candidate[2] - p[2]) <
          duplicate_distance) {
        kept = true;
        break;
      }
    if (!kept) atom.positions.push_back(candidate);
  }
  // The number of distinct positions, which on a special position is below the group's
  // multiplicity.
  atom.multiplicity = static_cast<int>(atom.positions.size());
}

}  // namespace

void Set_Atom_Positions(std::string_view label, std::string_view element, const Vec3f& position, float spare,
                        float radius, const Colour& colour, const sym::Group_Symmetry_Type& group, Scene_Atom& atom) {
  atom.label = text::pad_to(label, label_width);
  atom.element = text::pad_to(element, element_width);
  atom.radius = radius;
  atom.spare = spare;
  atom.colour = colour;
  // Must be set before the positions are generated from it.
  atom.position = Kept_Atom_Position(position);
  generate_positions(atom, group);
}

Vec3f Kept_Atom_Position(const Vec3f& position) {
  return scene().fit_box_to_atoms ? position : math_general::modulo_lat(position);
}

void Regenerate_Atom_Positions(Scene_Atom& atom, const sym::Group_Symmetry_Type& group) {
  // Starts again from the stored position, which generation never alters.
  generate_positions(atom, group);
}

// Returns length, azimuth and elevation above the xy plane, in degrees: (1, 1, 0) gives 1.414, 45
// and 0. The zero vector gives 0, 0 and 90.
Vec3f Vector_To_Spherical(const Vec3f& v) {
  constexpr float degrees_per_radian = 57.29578f;
  const float r = Vector_Norm(v);
  const float phi = v[0] == 0.0f && v[1] == 0.0f ? 0.0f : std::atan2(v[1], v[0]) * degrees_per_radian;
  // Rounding can push the ratio just past 1, where acos has no value; hence the clamp.
  const float polar = r == 0.0f ? 0.0f : std::acos(std::clamp(v[2] / r, -1.0f, 1.0f)) * degrees_per_radian;
  return {r, phi, 90.0f - polar};
}

float Vector_Norm(const Vec3f& v) { return std::sqrt(Dot_Product(v, v)); }

float Dot_Product(const Vec3f& u, const Vec3f& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// The vector must not have zero length.
Vec3f Unit_Vector(const Vec3f& v) {
  const float n = Vector_Norm(v);
  return {v[0] / n, v[1] / n, v[2] / n};
}

}  // namespace tlvr::viewer

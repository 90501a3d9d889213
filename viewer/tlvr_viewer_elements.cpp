// The default appearance of an atom from its chemical symbol: the colour of
// its sphere and its drawing radius, built into the viewer (hydrogen to
// radon in order of atomic number).
#include <algorithm>

#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

// Finds how an atom is drawn by default from its symbol. Both public functions pass the symbol to
// element_row, which walks this table from the top, and they take the colour or the radius from
// the row it returns. A null row makes them fall back to Default_Atom_Colour or
// Default_Atom_Radius, so neither reports an unknown symbol to its caller. The table is constant
// and nothing is cached between calls. Rows hold the symbol without padding, which the search
// adds. The array size must follow the number of rows: with too few, the remaining entries would
// be value-initialised instead of describing an element.
const std::array<Element_Default, 86> Element_Defaults = {{
    {"H", {0.80f, 0.80f, 0.80f}, 0.37f},
    {"He", {0.80f, 0.80f, 0.80f}, 0.32f},
    {"Li", {0.80f, 0.20f, 0.45f}, 0.90f},
    {"Be", {0.10f, 0.50f, 0.65f}, 0.50f},
    {"B", {0.40f, 0.90f, 0.25f}, 0.32f},
    {"C", {0.60f, 0.60f, 0.60f}, 0.77f},
    {"N", {0.20f, 0.70f, 0.20f}, 0.75f},
    {"O", {0.80f, 0.10f, 0.10f}, 1.26f},
    {"F", {0.23f, 0.23f, 0.89f}, 1.18f},
    {"Ne", {0.50f, 0.50f, 0.50f}, 0.38f},
    {"Na", {0.70f, 0.70f, 0.15f}, 1.21f},
    {"Mg", {0.70f, 0.00f, 0.74f}, 0.86f},
    {"Al", {0.00f, 0.40f, 0.94f}, 0.60f},
    {"Si", {0.50f, 0.50f, 0.24f}, 1.11f},
    {"P", {0.00f, 0.56f, 0.14f}, 1.06f},
    {"S", {0.90f, 0.90f, 0.05f}, 1.84f},
    {"Cl", {0.05f, 0.90f, 0.10f}, 1.67f},
    {"Ar", {0.50f, 0.50f, 0.50f}, 0.71f},
    {"K", {0.10f, 0.70f, 0.23f}, 1.52f},
    {"Ca", {0.75f, 0.10f, 0.74f}, 1.20f},
    {"Sc", {0.78f, 0.98f, 0.24f}, 0.95f},
    {"Ti", {0.28f, 0.38f, 0.48f}, 0.74f},
    {"V", {0.68f, 0.22f, 0.11f}, 0.81f},
    {"Cr", {0.18f, 0.45f, 0.87f}, 0.75f},
    {"Mn", {0.68f, 0.07f, 0.68f}, 0.81f},
    {"Fe", {0.62f, 0.31f, 0.01f}, 0.75f},
    {"Co", {0.78f, 0.18f, 0.28f}, 0.78f},
    {"Ni", {0.28f, 0.68f, 0.81f}, 0.70f},
    {"Cu", {0.05f, 0.05f, 0.59f}, 0.70f},
    {"Zn", {0.85f, 0.15f, 0.59f}, 0.88f},
    {"Ga", {0.05f, 0.15f, 0.49f}, 0.69f},
    {"Ge", {0.45f, 0.45f, 0.49f}, 1.22f},
    {"As", {0.75f, 0.75f, 0.79f}, 1.19f},
    {"Se", {0.95f, 0.15f, 0.59f}, 1.98f},
    {"Br", {0.45f, 0.75f, 0.19f}, 1.95f},
    {"Kr", {0.95f, 0.65f, 0.89f}, 0.88f},
    {"Rb", {0.55f, 0.05f, 0.59f}, 1.70f},
    {"Sr", {0.75f, 0.65f, 0.29f}, 1.35f},
    {"Y", {0.85f, 0.65f, 0.59f}, 1.09f},
    {"Zr", {0.95f, 0.15f, 0.89f}, 0.86f},
    {"Nb", {0.15f, 0.35f, 0.59f}, 0.82f},
    {"Mo", {0.45f, 0.55f, 0.39f}, 0.78f},
    {"Tc", {0.45f, 0.15f, 0.69f}, 0.72f},
    {"Ru", {0.35f, 0.95f, 0.19f}, 0.76f},
    {"Rh", {0.75f, 0.15f, 0.19f}, 0.74f},
    {"Pd", {0.85f, 0.15f, 0.39f}, 0.90f},
    {"Ag", {0.95f, 0.15f, 0.79f}, 1.08f},
    {"Cd", {0.05f, 0.15f, 0.89f}, 1.09f},
    {"In", {0.05f, 0.65f, 0.79f}, 0.94f},
    {"Sn", {0.05f, 0.85f, 0.49f}, 1.41f},
    {"Sb", {0.25f, 0.85f, 0.79f}, 1.38f},
    {"Te", {0.15f, 0.45f, 0.39f}, 2.21f},
    {"I", {0.75f, 0.85f, 0.19f}, 2.06f},
    {"Xe", {0.05f, 0.45f, 0.59f}, 1.08f},
    {"Cs", {0.15f, 0.35f, 0.59f}, 1.85f},
    {"Ba", {0.65f, 0.65f, 0.59f}, 1.52f},
    {"La", {0.85f, 0.05f, 0.89f}, 1.40f},
    {"Ce", {0.95f, 0.05f, 0.29f}, 1.30f},
    {"Pr", {0.05f, 0.95f, 0.59f}, 1.20f},
    {"Nd", {0.15f, 0.15f, 0.89f}, 1.18f},
    {"Pm", {0.45f, 0.45f, 0.59f}, 1.17f},
    {"Sm", {0.25f, 0.85f, 0.09f}, 1.15f},
    {"Eu", {0.85f, 0.15f, 0.59f}, 1.25f},
    {"Gd", {0.15f, 0.75f, 0.19f}, 1.13f},
    {"Tb", {0.55f, 0.55f, 0.59f}, 1.12f},
    {"Dy", {0.85f, 0.85f, 0.06f}, 1.10f},
    {"Ho", {0.35f, 0.45f, 0.59f}, 1.10f},
    {"Er", {0.45f, 0.75f, 0.59f}, 1.08f},
    {"Tm", {0.75f, 0.15f, 0.09f}, 1.07f},
    {"Yb", {0.12f, 0.65f, 0.49f}, 1.15f},
    {"Lu", {0.85f, 0.85f, 0.59f}, 1.05f},
    {"Hf", {0.95f, 0.35f, 0.69f}, 0.85f},
    {"Ta", {0.55f, 0.15f, 0.59f}, 0.83f},
    {"W", {0.75f, 0.95f, 0.79f}, 0.76f},
    {"Re", {0.55f, 0.45f, 0.59f}, 0.72f},
    {"Os", {0.85f, 0.95f, 0.59f}, 0.70f},
    {"Ir", {0.05f, 0.05f, 0.59f}, 0.76f},
    {"Pt", {0.55f, 0.05f, 0.59f}, 0.82f},
    {"Au", {0.55f, 0.45f, 0.59f}, 1.00f},
    {"Hg", {0.45f, 0.45f, 0.59f}, 1.16f},
    {"Tl", {0.15f, 0.05f, 0.59f}, 1.48f},
    {"Pb", {0.05f, 0.75f, 0.59f}, 1.33f},
    {"Bi", {0.85f, 0.65f, 0.59f}, 1.46f},
    {"Po", {0.35f, 0.35f, 0.59f}, 1.08f},
    {"At", {0.15f, 0.65f, 0.89f}, 0.76f},
    {"Rn", {0.35f, 0.35f, 0.59f}, 1.20f},
}};

namespace {

// The row of a symbol: a two-letter element in its usual form ("Fe") or in
// capitals ("FE"), a one-letter element as its capital and a blank ("H ").
const Element_Default* element_row(std::string_view symbol) {
  // The length must match exactly, because the rows are padded to element_width before they are
  // compared: a bare "H" without its blank gives null.
  if (symbol.size() != element_width) return nullptr;
  for (const Element_Default& row : Element_Defaults) {
    // A padded copy lets the table keep "H" while the caller's "H " still matches; without the
    // padding no one-letter element would be found.
    std::string usual(row.symbol);
    usual.resize(element_width, ' ');
    std::string capitals = usual;
    // Converting a to z by arithmetic leaves the padding blank alone and does not depend on the
    // locale: "Fe" gives "FE", while "H " stays "H ".
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
    // Case counts, so "fe" and "fE" are not found. Two capitals are read as a two-letter element:
    // "CO" is cobalt, not carbon. The pointer leads into the constant table, so the caller does
    // not own it.
    if (symbol == usual || symbol == capitals) return &row;
  }
  return nullptr;
}

}  // namespace

Colour Default_Element_Colour(std::string_view symbol) {
  const Element_Default* row = element_row(symbol);
  if (!row) return Default_Atom_Colour;
  // The row stores three components; the alpha of 1 makes the sphere's colour opaque.
  return {row->rgb[0], row->rgb[1], row->rgb[2], 1.0f};
}

float Default_Element_Radius(std::string_view symbol) {
  const Element_Default* row = element_row(symbol);
  // A spelling that does not match, such as "fe", gets the default radius and not iron's 0.75.
  return row ? row->radius : Default_Atom_Radius;
}

}  // namespace tlvr::viewer

// The chemical table of the elements: filling, release and the lookups of one
// element by symbol, and the conversion of atom labels to chemical symbols.
#include <string>
#include <string_view>

#include "tlvr_builtin_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace tlvr::scattering_chemistry {

namespace {

constexpr float covalent_radius_not_found = 1.4f;

Element_Row_Type row_of(const Element_Row_Data& d) {
  return Element_Row_Type{text::pad_to(d.symbol, element_symbol_width),
                          text::pad_to(d.name, element_name_width),
                          d.atomic_number,
                          d.atomic_weight,
                          d.covalent_radius,
                          d.van_der_waals_radius,
                          d.atomic_volume,
                          d.oxidation_states,
                          d.ionic_radii,
                          d.fermi_length,
                          d.incoherent_xs,
                          d.absorption_xs};
}

bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The two upper-case characters a lookup compares with the rows; with
// `blank_second`, a second character that is not a letter becomes a blank.
std::string lookup_key(std::string_view symbol, bool blank_second) {
  std::string key = string_utilities::u_case(text::pad_to(symbol, element_symbol_width));
  if (blank_second && !is_upper_letter(key[1])) key[1] = ' ';
  return key;
}

// The first row whose symbol equals the key, building the table first;
// nullptr when no row holds it.
const Element_Row_Type* row_of_symbol(const std::string& key) {
  if (element_table.empty()) fill_element_table();
  for (const Element_Row_Type& row : element_table)
    if (row.symbol == key) return &row;
  return nullptr;
}

// One lookup: the member of the matching row, or the not-found value.
template <class Member>
void look_up(std::string_view symbol, bool blank_second, Member member, float not_found, float& result) {
  result = not_found;
  if (const Element_Row_Type* row = row_of_symbol(lookup_key(symbol, blank_second))) result = row->*member;
}

}  // namespace

// ---- Chemical table ---------------------------------------------------------

void fill_element_table() { tables::store_rows(element_table, element_rows, row_of); }

void free_element_table() { tables::release(element_table); }

// ---- Element lookups --------------------------------------------------------

void atomic_mass_of(std::string_view symbol, float& mass) {
  look_up(symbol, false, &Element_Row_Type::atomic_weight, 0.0f, mass);
}

void atomic_volume_of(std::string_view symbol, float& volume) {
  look_up(symbol, false, &Element_Row_Type::atomic_volume, 0.0f, volume);
}

void covalent_radius_of(std::string_view symbol, float& radius) {
  look_up(symbol, true, &Element_Row_Type::covalent_radius, covalent_radius_not_found, radius);
}

void neutron_fermi_length(std::string_view symbol, float& fermi_length) {
  look_up(symbol, true, &Element_Row_Type::fermi_length, 0.0f, fermi_length);
}

void incoherent_xs_of(std::string_view symbol, float& cross_section) {
  look_up(symbol, true, &Element_Row_Type::incoherent_xs, 0.0f, cross_section);
}

void absorption_xs_of(std::string_view symbol, float& cross_section) {
  look_up(symbol, true, &Element_Row_Type::absorption_xs, 0.0f, cross_section);
}

void ionic_radius_of(std::string_view symbol, int state, float& radius) {
  radius = 0.0f;
  const Element_Row_Type* row = row_of_symbol(lookup_key(symbol, true));
  if (row == nullptr) return;
  for (std::size_t k = 0; k < row->oxidation_states.size(); ++k) {
    if (row->oxidation_states[k] == state) {
      radius = row->ionic_radii[k];
      return;
    }
  }
}

void element_symbol_of(std::string_view label, std::string& symbol, int* atomic_number) {
  std::size_t first = label.find_first_not_of(' ');
  std::string two = text::pad_to(first == std::string_view::npos ? std::string_view() : label.substr(first),
                                 element_symbol_width);
  if (std::string_view("1234567890+-.").find(two[1]) != std::string_view::npos) two[1] = ' ';
  two = string_utilities::u_case(two);
  two[1] = string_utilities::l_case(two.substr(1))[0];
  symbol = text::pad_to(two, symbol.size());

  if (atomic_number == nullptr) return;
  if (const Element_Row_Type* row = row_of_symbol(lookup_key(symbol, false))) *atomic_number = row->atomic_number;
}

}  // namespace tlvr::scattering_chemistry

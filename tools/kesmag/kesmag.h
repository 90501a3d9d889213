// kesmag, information on the magnetic space groups: reads the data base,
// asks once for the notation of the Wyckoff operators and answers its menu
// (full reports found by number, symbol or label, copied into
// "kesmag_debug.txt", and the groups of one crystallographic family).
#pragma once

#include <string>
#include <string_view>

namespace kesmag {

// The program. Its status: 0 after "0", a blank answer or the end of the
// input at the menu; 1 when the data base cannot be read or the debug file
// cannot be opened.
int Kesmag_Main();

// The entry of Magnetic_Groups whose Litvin serial number (the third OG
// number) is n, searched through the whole table; 0 when no entry has it.
int entry_of_litvin_number(int n);

// The keys of the menu's searches by text.
enum class Group_Key { og_symbol, og_number, bns_symbol, bns_number };

// The first entry of Magnetic_Groups whose key equals the text exactly
// (letter case and leading blanks count); 0 when none does. The number keys
// are the labels rebuilt from the numbers (og_number_label, bns_number_label).
int entry_of_key(Group_Key key, std::string_view text);

// The label "f.s.n" of an OG number and "f.s" of a BNS number as the menu
// rebuilds them for a search (each number written in its field, then every
// blank removed).
std::string og_number_label(int family, int second, int serial);
std::string bns_number_label(int family, int serial);

}  // namespace kesmag

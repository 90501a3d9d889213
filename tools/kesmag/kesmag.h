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

// The label "f.s.n" of an OG number and "f.s" of a BNS number as the menu
// rebuilds them for a search (each number written in its field, then every
// blank removed).
std::string og_number_label(int family, int second, int serial);
std::string bns_number_label(int family, int serial);

}  // namespace kesmag

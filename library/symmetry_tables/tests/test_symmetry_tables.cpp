// Built-in space-group tables: the generators of the standard groups and the
// 612-row settings table, their lookups, lifetimes and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::symmetry_tables;
using tlvr::at1;
using tlvr::text::trimmed;
using tlvr::text::trimmed_length;

namespace {

// Checks three sets of built-in symmetry tables against transcribed listings and against facts
// computed from group theory. Expected rows stand first, then helpers that turn generator texts
// into matrices with translations and multiply them out to a whole group, then the tests for
// generators, settings and conventions. The tables, the error flag and its message are globals
// shared by the tests, so a test builds the table it reads before using it, and one that edits a
// row puts it back. The generator table fills on the first generator request, while the settings
// and conventions tables need an explicit set call.
constexpr std::string_view bad_group = " Error in the symbol or number of the space group";

// The generators of a group as the tabulated listing gives them.
struct Generators {
  // Passed as text to the lookup, which takes a number or a symbol; the sample below uses numbers
  // only.
  const char* id;
  // Written without the leading blank and the padding of the stored row, but with the exact
  // spacing between generators, since the comparison is character by character.
  const char* text;
};
// Group 227 is split over two adjacent literals that the compiler joins, and only its first
// semicolon is followed by a blank. That uneven spacing belongs to the expected text, so tidying
// it would make the comparison fail.
const Generators published_generators[] = {
    {"1", "x,y,z"},
    {"2", "-x,-y,-z"},
    {"14", "-x,y+1/2,-z+1/2; -x,-y,-z"},
    {"62", "-x+1/2,-y,z+1/2; -x,y+1/2,-z; -x,-y,-z"},
    {"68", "x+1/2,y+1/2,z; -x+1/2,-y,z; -x,y,-z+1/2; -x,-y,-z"},
    {"148", "x+1/3,y+2/3,z+2/3; -y,x-y,z; -x,-y,-z"},
    {"194", "-y,x-y,z; -x,-y,z+1/2; y,x,-z; -x,-y,-z"},
    {"227", "x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;"
            "y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
    {"230", "x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; y+3/4,x+1/4,-z+1/4; -x,-y,-z"},
};

// The lookup writes into the string it is handed, so the string's size decides how much comes
// back. Filling it with '#' first lets a test tell three outcomes apart: generators, a text
// blanked by the lookup, and a text it did not touch.
std::string generators_of(std::string_view id, std::size_t length = 120, char fill = '#') {
  std::string text(length, fill);
  get_generators(id, text);
  return text;
}

// One row of the settings table as published in full.
struct Published_Row {
  // One-based row number in the settings table, stored explicitly because the sample skips most
  // rows.
  int row;
  int it_number;
  const char* hm;
  const char* hall;
  int laue;
  int point_group;
  // Three lower limits followed by the three upper ones, in twenty-fourths of the cell edges: {0,
  // 0, 0, 12, 24, 24} is half the cell along the first axis and all of it along the other two.
  std::array<int, 6> limits;
  const char* code;
};
// Covers rows with negative lower limits, both origin choices, both axis systems of the
// rhombohedral groups and second symbols such as row 605, which repeats row 604 in everything but
// the symbol.
const Published_Row published_rows[] = {
    {1, 1, "P 1", "P 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {2, 1, "A 1", "A 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {3, 1, "B 1", "B 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {4, 1, "C 1", "C 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {5, 1, "I 1", "I 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {6, 1, "R 1", "R 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {7, 1, "F 1", "F 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {8, 2, "P -1", "-P 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {9, 2, "A -1", "-A 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {10, 2, "B -1", "-B 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {11, 2, "C -1", "-C 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {12, 2, "I -1", "-I 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {13, 2, "R -1", "-R 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {14, 2, "F -1", "-F 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {15, 3, "P 1 2 1", "P 2y", 2, 3, {0, 0, 0, 24, 24, 12}, "b"},
    {95, 11, "B 1 21/M 1", "-B 2yb", 2, 5, {0, 0, 0, 24, 6, 24}, "b"},
    {109, 12, "F 1 2/M 1", "-F 2y", 2, 5, {0, 0, 0, 12, 6, 24}, "b1"},
    {119, 13, "C 1 1 2/A", "-C 2a", 2, 5, {0, 0, 0, 12, 12, 24}, "c1"},
    {125, 14, "P 1 21/C 1", "-P 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
    {126, 14, "P 21/C", "-P 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
    {127, 14, "B 1 21/C 1", "-B 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
    {170, 19, "P 21 21 21", "P 2ac 2ab", 3, 6, {0, 0, 0, 12, 12, 24}, ""},
    {283, 48, "P N N N:1", "P 2 2 -1n", 3, 10, {0, 0, 0, 6, 12, 24}, "1"},
    {284, 48, "P N N N", "-P 2ab 2bc", 3, 10, {0, -6, 0, 6, 6, 24}, "2"},
    {347, 62, "P N M A", "-P 2ac 2n", 3, 10, {0, 0, 0, 12, 6, 24}, ""},
    {349, 62, "P M N B:1", "P 2ac 2ab -1ab", 3, 10, {0, 0, 0, 6, 12, 24}, ""},
    {351, 62, "P B N M:1", "P 2c 2n -1c", 3, 10, {0, 0, 0, 24, 12, 6}, ""},
    {354, 62, "P M C N:1", "P 2bc 2a -1a", 3, 10, {0, 0, 0, 6, 24, 12}, ""},
    {362, 63, "B M M B:1", "B 2ab 2c -1ac", 3, 10, {0, 0, 0, 12, 24, 12}, ""},
    {365, 64, "C C M B:1", "C 2bc 2n -1ab", 3, 10, {0, 0, 0, 12, 6, 12}, ""},
    {400, 72, "I C M A:1", "I 2 2 -1b", 3, 10, {0, 0, 0, 12, 12, 6}, ""},
    {426, 88, "I 41/A", "-I 4ad", 4, 13, {0, 0, 0, 6, 6, 24}, "2"},
    {429, 90, "C 4 2 21", "C 4b 2", 5, 14, {0, 0, 0, 12, 12, 12}, ""},
    {457, 117, "C -4 B 2", "C -4 2b", 5, 17, {0, 0, 0, 12, 12, 12}, ""},
    {463, 122, "F -4 D 2", "F -4 -2cd", 5, 16, {0, 0, 0, 12, 24, 3}, ""},
    {489, 139, "F 4/M M M", "-F 4 2", 5, 18, {0, 0, 0, 12, 12, 6}, ""},
    {495, 143, "P 3", "P 3", 8, 19, {0, 0, 0, 16, 16, 24}, ""},
    {498, 146, "R 3", "R 3", 8, 19, {0, 0, 0, 16, 16, 8}, "H"},
    {499, 146, "R 3:R", "P 3*", 6, 19, {0, 0, 0, 24, 24, 24}, "R"},
    {505, 151, "P 31 1 2", "P 31 2c (0 0 1)", 10, 24, {0, 0, 0, 24, 24, 4}, ""},
    {526, 167, "R -3 C:R", "-P 3* 2n", 7, 23, {6, 6, 6, 30, 30, 18}, "R"},
    {538, 179, "P 65 2 2", "P 65 2 (0 0 1)", 12, 30, {0, 0, 0, 24, 24, 2}, ""},
    {557, 198, "P 21 3", "P 2ac 2ab 3", 13, 35, {0, 0, -12, 12, 12, 12}, ""},
    {603, 227, "F D -3 M:1", "F 4d 2 3 -1d", 14, 39, {0, 0, -3, 12, 3, 3}, "1"},
    {604, 227, "F D -3 M", "-F 4vw 2vw 3", 14, 39, {-3, -3, -6, 9, 0, 0}, "2"},
    {605, 227, "F D 3 M", "-F 4vw 2vw 3", 14, 39, {-3, -3, -6, 9, 0, 0}, "2"},
    {612, 230, "I A 3 D", "-I 4bd 2c 3", 14, 39, {-3, -3, 0, 3, 3, 6}, ""},
};

// Row order: number, Hermann-Mauguin symbol and setting code of every row.
struct Key {
  // Checked per row, so a row that moved to another group shows up even where its symbol looks
  // plausible.
  int it_number;
  const char* hm;
  const char* code;
};
// The position in this list is the row number: entry 0 is row 1. Inserting or dropping one entry
// shifts the expectation of every row after it, which is why the size is checked before the
// comparison starts.
const Key key_list[] = {
    {1, "P 1", ""}, {1, "A 1", ""}, {1, "B 1", ""}, {1, "C 1", ""}, {1, "I 1", ""}, {1, "R 1", ""},
    {1, "F 1", ""}, {2, "P -1", ""}, {2, "A -1", ""}, {2, "B -1", ""}, {2, "C -1", ""},
    {2, "I -1", ""}, {2, "R -1", ""}, {2, "F -1", ""}, {3, "P 1 2 1", "b"}, {3, "P 2", "b"},
    {3, "P 1 1 2", "c"}, {3, "P 2 1 1", "a"}, {4, "P 1 21 1", "b"}, {4, "P 21", "b"},
    {4, "P 1 1 21", "c"}, {4, "P 21 1 1", "a"}, {5, "C 1 2 1", "b1"}, {5, "C 2", "b1"},
    {5, "A 1 2 1", "b2"}, {5, "A 2", "b2"}, {5, "I 1 2 1", "b3"}, {5, "I 2", "b3"},
    {5, "A 1 1 2", "c1"}, {5, "B 1 1 2", "c2"}, {5, "I 1 1 2", "c3"}, {5, "B 2 1 1", "a1"},
    {5, "C 2 1 1", "a2"}, {5, "I 2 1 1", "a3"}, {6, "P 1 M 1", "b"}, {6, "P M", "b"},
    {6, "P 1 1 M", "c"}, {6, "P M 1 1", "a"}, {7, "P 1 C 1", "b1"}, {7, "P C", "b1"},
    {7, "P 1 N 1", "b2"}, {7, "P N", "b2"}, {7, "P 1 A 1", "b3"}, {7, "P A", "b3"},
    {7, "P 1 1 A", "c1"}, {7, "P 1 1 N", "c2"}, {7, "P 1 1 B", "c3"}, {7, "P B 1 1", "a1"},
    {7, "P N 1 1", "a2"}, {7, "P C 1 1", "a3"}, {8, "C 1 M 1", "b1"}, {8, "C M", "b1"},
    {8, "A 1 M 1", "b2"}, {8, "A M", "b2"}, {8, "I 1 M 1", "b3"}, {8, "I M", "b3"},
    {8, "A 1 1 M", "c1"}, {8, "B 1 1 M", "c2"}, {8, "I 1 1 M", "c3"}, {8, "B M 1 1", "a1"},
    {8, "C M 1 1", "a2"}, {8, "I M 1 1", "a3"}, {9, "C 1 C 1", "b1"}, {9, "C C", "b1"},
    {9, "A 1 N 1", "b2"}, {9, "A N", "b2"}, {9, "I 1 A 1", "b3"}, {9, "I A", "b3"},
    {9, "A 1 A 1", "-b1"}, {9, "A A", "-b1"}, {9, "C 1 N 1", "-b2"}, {9, "C N", "-b2"},
    {9, "I 1 C 1", "-b3"}, {9, "I C", "-b3"}, {9, "A 1 1 A", "c1"}, {9, "B 1 1 N", "c2"},
    {9, "I 1 1 B", "c3"}, {9, "B 1 1 B", "-c1"}, {9, "A 1 1 N", "-c2"}, {9, "I 1 1 A", "-c3"},
    {9, "B B 1 1", "a1"}, {9, "C N 1 1", "a2"}, {9, "I C 1 1", "a3"}, {9, "C C 1 1", "-a1"},
    {9, "B N 1 1", "-a2"}, {9, "I B 1 1", "-a3"}, {10, "P 1 2/M 1", "b"}, {10, "P 2/M", "b"},
    {10, "P 1 1 2/M", "c"}, {10, "P 2/M 1 1", "a"}, {11, "P 1 21/M 1", "b"}, {11, "P 21/M", "b"},
    {11, "P 1 1 21/M", "c"}, {11, "P 21/M 1 1", "a"}, {11, "B 1 21/M 1", "b"}, {11, "B 21/M", "b"},
    {12, "C 1 2/M 1", "b1"}, {12, "C 2/M", "b1"}, {12, "A 1 2/M 1", "b2"}, {12, "A 2/M", "b2"},
    {12, "I 1 2/M 1", "b3"}, {12, "I 2/M", "b3"}, {12, "A 1 1 2/M", "c1"}, {12, "B 1 1 2/M", "c2"},
    {12, "I 1 1 2/M", "c3"}, {12, "B 2/M 1 1", "a1"}, {12, "C 2/M 1 1", "a2"},
    {12, "I 2/M 1 1", "a3"}, {12, "F 1 2/M 1", "b1"}, {12, "F 2/M", "b1"}, {13, "P 1 2/C 1", "b1"},
    {13, "P 2/C", "b1"}, {13, "B 1 2/C 1", "b1"}, {13, "P 1 2/N 1", "b2"}, {13, "P 2/N", "b2"},
    {13, "P 1 2/A 1", "b3"}, {13, "P 2/A", "b3"}, {13, "P 1 1 2/A", "c1"}, {13, "C 1 1 2/A", "c1"},
    {13, "P 1 1 2/N", "c2"}, {13, "P 1 1 2/B", "c3"}, {13, "P 2/B 1 1", "a1"},
    {13, "P 2/N 1 1", "a2"}, {13, "P 2/C 1 1", "a3"}, {14, "P 1 21/C 1", "b1"},
    {14, "P 21/C", "b1"}, {14, "B 1 21/C 1", "b1"}, {14, "B 21/C", "b1"}, {14, "P 1 21/N 1", "b2"},
    {14, "P 21/N", "b2"}, {14, "P 1 21/A 1", "b3"}, {14, "P 21/A", "b3"}, {14, "P 1 1 21/A", "c1"},
    {14, "P 1 1 21/N", "c2"}, {14, "P 1 1 21/B", "c3"}, {14, "P 21/B 1 1", "a1"},
    {14, "P 21/N 1 1", "a2"}, {14, "P 21/C 1 1", "a3"}, {15, "C 1 2/C 1", "b1"},
    {15, "C 2/C", "b1"}, {15, "A 1 2/N 1", "b2"}, {15, "A 2/N", "b2"}, {15, "I 1 2/A 1", "b3"},
    {15, "I 2/A", "b3"}, {15, "A 1 2/A 1", "-b1"}, {15, "A 2/A", "-b1"}, {15, "C 1 2/N 1", "-b2"},
    {15, "C 2/N", "-b2"}, {15, "I 1 2/C 1", "-b3"}, {15, "I 2/C", "-b3"}, {15, "A 1 1 2/A", "c1"},
    {15, "B 1 1 2/N", "c2"}, {15, "I 1 1 2/B", "c3"}, {15, "B 1 1 2/B", "-c1"},
    {15, "A 1 1 2/N", "-c2"}, {15, "I 1 1 2/A", "-c3"}, {15, "B 2/B 1 1", "a1"},
    {15, "C 2/N 1 1", "a2"}, {15, "I 2/C 1 1", "a3"}, {15, "C 2/C 1 1", "-a1"},
    {15, "B 2/N 1 1", "-a2"}, {15, "I 2/B 1 1", "-a3"}, {16, "P 2 2 2", ""}, {17, "P 2 2 21", ""},
    {17, "P 21 2 2", "cab"}, {17, "P 2 21 2", "bca"}, {18, "P 21 21 2", ""},
    {18, "P 2 21 21", "cab"}, {18, "P 21 2 21", "bca"}, {19, "P 21 21 21", ""},
    {20, "C 2 2 21", ""}, {20, "A 21 2 2", "cab"}, {20, "B 2 21 2", "bca"}, {21, "C 2 2 2", ""},
    {21, "A 2 2 2", "cab"}, {21, "B 2 2 2", "bca"}, {22, "F 2 2 2", ""}, {23, "I 2 2 2", ""},
    {24, "I 21 21 21", ""}, {25, "P M M 2", ""}, {25, "P 2 M M", "cab"}, {25, "P M 2 M", "bca"},
    {26, "P M C 21", ""}, {26, "P C M 21", "ba-c"}, {26, "P 21 M A", "cab"},
    {26, "P 21 A M", "-cba"}, {26, "P B 21 M", "bca"}, {26, "P M 21 B", "a-cb"},
    {27, "P C C 2", ""}, {27, "P 2 A A", "cab"}, {27, "P B 2 B", "bca"}, {28, "P M A 2", ""},
    {28, "P B M 2", "ba-c"}, {28, "P 2 M B", "cab"}, {28, "P 2 C M", "-cba"},
    {28, "P C 2 M", "bca"}, {28, "P M 2 A", "a-cb"}, {29, "P C A 21", ""},
    {29, "P B C 21", "ba-c"}, {29, "P 21 A B", "cab"}, {29, "P 21 C A", "-cba"},
    {29, "P C 21 B", "bca"}, {29, "P B 21 A", "a-cb"}, {30, "P N C 2", ""},
    {30, "P C N 2", "ba-c"}, {30, "P 2 N A", "cab"}, {30, "P 2 A N", "-cba"},
    {30, "P B 2 N", "bca"}, {30, "P N 2 B", "a-cb"}, {31, "P M N 21", ""},
    {31, "P N M 21", "ba-c"}, {31, "P 21 M N", "cab"}, {31, "P 21 N M", "-cba"},
    {31, "P N 21 M", "bca"}, {31, "P M 21 N", "a-cb"}, {32, "P B A 2", ""}, {32, "P 2 C B", "cab"},
    {32, "P C 2 A", "bca"}, {33, "P N A 21", ""}, {33, "P B N 21", "ba-c"},
    {33, "P 21 N B", "cab"}, {33, "P 21 C N", "-cba"}, {33, "P C 21 N", "bca"},
    {33, "P N 21 A", "a-cb"}, {34, "P N N 2", ""}, {34, "P 2 N N", "cab"}, {34, "P N 2 N", "bca"},
    {35, "C M M 2", ""}, {35, "A 2 M M", "cab"}, {35, "B M 2 M", "bca"}, {36, "C M C 21", ""},
    {36, "C C M 21", "ba-c"}, {36, "A 21 M A", "cab"}, {36, "A 21 A M", "-cba"},
    {36, "B B 21 M", "bca"}, {36, "B M 21 B", "a-cb"}, {37, "C C C 2", ""}, {37, "A 2 A A", "cab"},
    {37, "B B 2 B", "bca"}, {38, "A M M 2", ""}, {38, "B M M 2", "ba-c"}, {38, "B 2 M M", "cab"},
    {38, "C 2 M M", "-cba"}, {38, "C M 2 M", "bca"}, {38, "A M 2 M", "a-cb"}, {39, "A B M 2", ""},
    {39, "B M A 2", "ba-c"}, {39, "B 2 C M", "cab"}, {39, "C 2 M B", "-cba"},
    {39, "C M 2 A", "bca"}, {39, "A C 2 M", "a-cb"}, {40, "A M A 2", ""}, {40, "B B M 2", "ba-c"},
    {40, "B 2 M B", "cab"}, {40, "C 2 C M", "-cba"}, {40, "C C 2 M", "bca"},
    {40, "A M 2 A", "a-cb"}, {41, "A B A 2", ""}, {41, "B B A 2", "ba-c"}, {41, "B 2 C B", "cab"},
    {41, "C 2 C B", "-cba"}, {41, "C C 2 A", "bca"}, {41, "A C 2 A", "a-cb"}, {42, "F M M 2", ""},
    {42, "F 2 M M", "cab"}, {42, "F M 2 M", "bca"}, {43, "F D D 2", ""}, {43, "F 2 D D", "cab"},
    {43, "F D 2 D", "bca"}, {44, "I M M 2", ""}, {44, "I 2 M M", "cab"}, {44, "I M 2 M", "bca"},
    {45, "I B A 2", ""}, {45, "I 2 C B", "cab"}, {45, "I C 2 A", "bca"}, {46, "I M A 2", ""},
    {46, "I B M 2", "ba-c"}, {46, "I 2 M B", "cab"}, {46, "I 2 C M", "-cba"},
    {46, "I C 2 M", "bca"}, {46, "I M 2 A", "a-cb"}, {47, "P M M M", ""}, {48, "P N N N:1", "1"},
    {48, "P N N N", "2"}, {49, "P C C M", ""}, {49, "P M A A", "cab"}, {49, "P B M B", "bca"},
    {50, "P B A N:1", "1"}, {50, "P B A N", "2"}, {50, "P N C B:1", "1cab"},
    {50, "P N C B", "2cab"}, {50, "P C N A:1", "1bca"}, {50, "P C N A", "2bca"},
    {51, "P M M A", ""}, {51, "P M M B", "ba-c"}, {51, "P B M M", "cab"}, {51, "P C M M", "-cba"},
    {51, "P M C M", "bca"}, {51, "P M A M", "a-cb"}, {52, "P N N A", ""}, {52, "P N N B", "ba-c"},
    {52, "P B N N", "cab"}, {52, "P C N N", "-cba"}, {52, "P N C N", "bca"},
    {52, "P N A N", "a-cb"}, {53, "P M N A", ""}, {53, "P N M B", "ba-c"}, {53, "P B M N", "cab"},
    {53, "P C N M", "-cba"}, {53, "P N C M", "bca"}, {53, "P M A N", "a-cb"}, {54, "P C C A", ""},
    {54, "P C C B", "ba-c"}, {54, "P B A A", "cab"}, {54, "P C A A", "-cba"},
    {54, "P B C B", "bca"}, {54, "P B A B", "a-cb"}, {55, "P B A M", ""}, {55, "P M C B", "cab"},
    {55, "P C M A", "bca"}, {56, "P C C N", ""}, {56, "P N A A", "cab"}, {56, "P B N B", "bca"},
    {57, "P B C M", ""}, {57, "P C A M", "ba-c"}, {57, "P M C A", "cab"}, {57, "P M A B", "-cba"},
    {57, "P B M A", "bca"}, {57, "P C M B", "a-cb"}, {58, "P N N M", ""}, {58, "P M N N", "cab"},
    {58, "P N M N", "bca"}, {59, "P M M N:1", "1"}, {59, "P M M N", "2"},
    {59, "P N M M:1", "1cab"}, {59, "P N M M", "2cab"}, {59, "P M N M:1", "1bca"},
    {59, "P M N M", "2bca"}, {60, "P B C N", ""}, {60, "P C A N", "ba-c"}, {60, "P N C A", "cab"},
    {60, "P N A B", "-cba"}, {60, "P B N A", "bca"}, {60, "P C N B", "a-cb"}, {61, "P B C A", ""},
    {61, "P C A B", "ba-c"}, {62, "P N M A", ""}, {62, "P M N B", "ba-c"}, {62, "P M N B:1", ""},
    {62, "P B N M", "cab"}, {62, "P B N M:1", ""}, {62, "P C M N", "-cba"}, {62, "P M C N", "bca"},
    {62, "P M C N:1", ""}, {62, "P N A M", "a-cb"}, {63, "C M C M", ""}, {63, "C C M M", "ba-c"},
    {63, "A M M A", "cab"}, {63, "A M A M", "-cba"}, {63, "B B M M", "bca"},
    {63, "B M M B", "a-cb"}, {63, "B M M B:1", ""}, {64, "C M C A", ""}, {64, "C C M B", "ba-c"},
    {64, "C C M B:1", ""}, {64, "A B M A", "cab"}, {64, "A C A M", "-cba"}, {64, "B B C M", "bca"},
    {64, "B M A B", "a-cb"}, {65, "C M M M", ""}, {65, "A M M M", "cab"}, {65, "B M M M", "bca"},
    {66, "C C C M", ""}, {66, "A M A A", "cab"}, {66, "B A M B", "bca"}, {67, "C M M A", ""},
    {67, "C M M B", "ba-c"}, {67, "A B M M", "cab"}, {67, "A C M M", "-cba"},
    {67, "B M C M", "bca"}, {67, "B M A M", "a-cb"}, {68, "C C C A:1", "1"}, {68, "C C C A", "2"},
    {68, "C C C B:1", "1ba-c"}, {68, "C C C B", "2ba-c"}, {68, "A B A A:1", "1cab"},
    {68, "A B A A", "2cab"}, {68, "A C A A:1", "1-cba"}, {68, "A C A A", "2-cba"},
    {68, "B B C B:1", "1bca"}, {68, "B B C B", "2bca"}, {68, "B B A B:1", "1a-cb"},
    {68, "B B A B", "2a-cb"}, {69, "F M M M", ""}, {70, "F D D D:1", "1"}, {70, "F D D D", "2"},
    {71, "I M M M", ""}, {72, "I B A M", ""}, {72, "I M C B", "cab"}, {72, "I C M A:1", ""},
    {72, "I C M A", "bca"}, {73, "I B C A", ""}, {73, "I C A B", "ba-c"}, {74, "I M M A", ""},
    {74, "I M M B", "ba-c"}, {74, "I B M M", "cab"}, {74, "I C M M", "-cba"},
    {74, "I M C M", "bca"}, {74, "I M A M", "a-cb"}, {75, "P 4", ""}, {76, "P 41", ""},
    {77, "P 42", ""}, {78, "P 43", ""}, {79, "I 4", ""}, {80, "I 41", ""}, {81, "P -4", ""},
    {82, "I -4", ""}, {83, "P 4/M", ""}, {84, "P 42/M", ""}, {85, "P 4/N:1", "1"},
    {85, "P 4/N", "2"}, {86, "P 42/N:1", "1"}, {86, "P 42/N", "2"}, {87, "I 4/M", ""},
    {88, "I 41/A:1", "1"}, {88, "I 41/A", "2"}, {89, "P 4 2 2", ""}, {90, "P 4 21 2", ""},
    {90, "C 4 2 21", ""}, {91, "P 41 2 2", ""}, {92, "P 41 21 2", ""}, {93, "P 42 2 2", ""},
    {94, "P 42 21 2", ""}, {95, "P 43 2 2", ""}, {96, "P 43 21 2", ""}, {97, "I 4 2 2", ""},
    {98, "I 41 2 2", ""}, {99, "P 4 M M", ""}, {100, "P 4 B M", ""}, {101, "P 42 C M", ""},
    {102, "P 42 N M", ""}, {103, "P 4 C C", ""}, {104, "P 4 N C", ""}, {105, "P 42 M C", ""},
    {106, "P 42 B C", ""}, {107, "I 4 M M", ""}, {108, "I 4 C M", ""}, {109, "I 41 M D", ""},
    {110, "I 41 C D", ""}, {111, "P -4 2 M", ""}, {112, "P -4 2 C", ""}, {113, "P -4 21 M", ""},
    {114, "P -4 21 C", ""}, {115, "P -4 M 2", ""}, {116, "P -4 C 2", ""}, {117, "P -4 B 2", ""},
    {117, "C -4 B 2", ""}, {118, "P -4 N 2", ""}, {119, "I -4 M 2", ""}, {120, "I -4 C 2", ""},
    {121, "I -4 2 M", ""}, {122, "I -4 2 D", ""}, {122, "F -4 D 2", ""}, {123, "P 4/M M M", ""},
    {124, "P 4/M C C", ""}, {125, "P 4/N B M:1", "1"}, {125, "P 4/N B M", "2"},
    {126, "P 4/N N C:1", "1"}, {126, "P 4/N N C", "2"}, {127, "P 4/M B M", ""},
    {128, "P 4/M N C", ""}, {129, "P 4/N M M:1", "1"}, {129, "P 4/N M M", "2"},
    {130, "P 4/N C C:1", "1"}, {130, "P 4/N C C", "2"}, {131, "P 42/M M C", ""},
    {132, "P 42/M C M", ""}, {133, "P 42/N B C:1", "1"}, {133, "P 42/N B C", "2"},
    {134, "P 42/N N M:1", "1"}, {134, "P 42/N N M", "2"}, {135, "P 42/M B C", ""},
    {136, "P 42/M N M", ""}, {137, "P 42/N M C:1", "1"}, {137, "P 42/N M C", "2"},
    {138, "P 42/N C M:1", "1"}, {138, "P 42/N C M", "2"}, {139, "I 4/M M M", ""},
    {139, "F 4/M M M", ""}, {140, "I 4/M C M", ""}, {141, "I 41/A M D:1", "1"},
    {141, "I 41/A M D", "2"}, {142, "I 41/A C D:1", "1"}, {142, "I 41/A C D", "2"},
    {143, "P 3", ""}, {144, "P 31", ""}, {145, "P 32", ""}, {146, "R 3", "H"}, {146, "R 3:R", "R"},
    {147, "P -3", ""}, {148, "R -3", "H"}, {148, "R -3:R", "R"}, {149, "P 3 1 2", ""},
    {150, "P 3 2 1", ""}, {151, "P 31 1 2", ""}, {152, "P 31 2 1", ""}, {153, "P 32 1 2", ""},
    {154, "P 32 2 1", ""}, {155, "R 3 2", "H"}, {155, "R 3 2:R", "R"}, {156, "P 3 M 1", ""},
    {157, "P 3 1 M", ""}, {158, "P 3 C 1", ""}, {159, "P 3 1 C", ""}, {160, "R 3 M", "H"},
    {160, "R 3 M:R", "R"}, {161, "R 3 C", "H"}, {161, "R 3 C:R", "R"}, {162, "P -3 1 M", ""},
    {163, "P -3 1 C", ""}, {164, "P -3 M 1", ""}, {165, "P -3 C 1", ""}, {166, "R -3 M", "H"},
    {166, "R -3 M:R", "R"}, {167, "R -3 C", "H"}, {167, "R -3 C:R", "R"}, {168, "P 6", ""},
    {169, "P 61", ""}, {170, "P 65", ""}, {171, "P 62", ""}, {172, "P 64", ""}, {173, "P 63", ""},
    {174, "P -6", ""}, {175, "P 6/M", ""}, {176, "P 63/M", ""}, {177, "P 6 2 2", ""},
    {178, "P 61 2 2", ""}, {179, "P 65 2 2", ""}, {180, "P 62 2 2", ""}, {181, "P 64 2 2", ""},
    {182, "P 63 2 2", ""}, {183, "P 6 M M", ""}, {184, "P 6 C C", ""}, {185, "P 63 C M", ""},
    {186, "P 63 M C", ""}, {187, "P -6 M 2", ""}, {188, "P -6 C 2", ""}, {189, "P -6 2 M", ""},
    {190, "P -6 2 C", ""}, {191, "P 6/M M M", ""}, {192, "P 6/M C C", ""}, {193, "P 63/M C M", ""},
    {194, "P 63/M M C", ""}, {195, "P 2 3", ""}, {196, "F 2 3", ""}, {197, "I 2 3", ""},
    {198, "P 21 3", ""}, {199, "I 21 3", ""}, {200, "P M -3", ""}, {200, "P M 3", ""},
    {201, "P N -3:1", "1"}, {201, "P N -3", "2"}, {201, "P N 3", "2"}, {202, "F M -3", ""},
    {202, "F M 3", ""}, {203, "F D -3:1", "1"}, {203, "F D -3", "2"}, {203, "F D 3", "2"},
    {204, "I M -3", ""}, {204, "I M 3", ""}, {205, "P A -3", ""}, {205, "P A 3", ""},
    {206, "I A -3", ""}, {206, "I A 3", ""}, {207, "P 4 3 2", ""}, {208, "P 42 3 2", ""},
    {209, "F 4 3 2", ""}, {210, "F 41 3 2", ""}, {211, "I 4 3 2", ""}, {212, "P 43 3 2", ""},
    {213, "P 41 3 2", ""}, {214, "I 41 3 2", ""}, {215, "P -4 3 M", ""}, {216, "F -4 3 M", ""},
    {217, "I -4 3 M", ""}, {218, "P -4 3 N", ""}, {219, "F -4 3 C", ""}, {220, "I -4 3 D", ""},
    {221, "P M -3 M", ""}, {221, "P M 3 M", ""}, {222, "P N -3 N:1", "1"}, {222, "P N -3 N", "2"},
    {222, "P N 3 N", "2"}, {223, "P M -3 N", ""}, {223, "P M 3 N", ""}, {224, "P N -3 M:1", "1"},
    {224, "P N -3 M", "2"}, {224, "P N 3 M", "2"}, {225, "F M -3 M", ""}, {225, "F M 3 M", ""},
    {226, "F M -3 C", ""}, {226, "F M 3 C", ""}, {227, "F D -3 M:1", "1"}, {227, "F D -3 M", "2"},
    {227, "F D 3 M", "2"}, {228, "F D -3 C:1", "1"}, {228, "F D -3 C", "2"}, {228, "F D 3 C", "2"},
    {229, "I M -3 M", ""}, {229, "I M 3 M", ""}, {230, "I A -3 D", ""}, {230, "I A 3 D", ""},
};

// Gives its tests a freshly built settings table and one-based access to its rows. Because the
// build runs before each test, a row edited by one of them cannot leak into the next.
class SettingsTable : public ::testing::Test {
 protected:
  // A rebuild overwrites the rows of a table that already exists, so this also undoes edits made
  // in place.
  void SetUp() override { set_spgr_info(); }
  // Returns a reference into the live table, not a copy. A test that wants to alter a row only for
  // a comparison has to copy it first.
  static const Setting_Row_Type& row(int n) { return at1(spgr_info, n); }
};

// Order of the point group of each point-group index, and the Laue class of
// each point group, from the point groups' own definitions.
constexpr std::array<int, 40> point_group_order = {0,  1,  2,  2,  2,  4,  4,  4,  4,  8,  8,  4,  4, 8,
                                                   8,  8,  8,  8,  16, 3,  6,  6,  6,  12, 6,  6,  12, 6,
                                                   6,  12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
// Entry 0 is a filler so that point-group indices 1 to 39 address the array directly. Classes 6
// and 7 are absent on purpose: they belong to rows on rhombohedral axes and are derived from 8 and
// 9 where the rows are checked.
constexpr std::array<int, 40> laue_of_point_group = {0, 1, 1, 2,  2,  2,  3,  3,  3,  3,  3,  4,  4, 4,
                                                     5, 5, 5, 5,  5,  8,  8,  9,  9,  9,  10, 10, 10, 11,
                                                     11, 11, 12, 12, 12, 12, 12, 13, 13, 14, 14, 14};

// Lattice points in the cell of a lattice letter (R on hexagonal axes).
int lattice_points(char lattice) { return lattice == 'P' ? 1 : lattice == 'F' ? 4 : lattice == 'R' ? 3 : 2; }

// Columns 1-10 of a generator row without their trailing blanks.
std::string symbol_of_group(int n) {
  // The symbol takes the first ten columns, ahead of the ": " separator. The generator table has
  // to be filled already, so callers request some generators before they ask for a symbol.
  return std::string(trimmed(std::string_view(at1(std_generator_table, n)).substr(0, 10)));
}

// An operator of a generator text: rotation rows and a translation in twelfths
// of the cell edges, reduced into 0..11 (lattice translations dropped).
struct Operator {
  // Row-major 3 by 3 matrix: element 3 * i + j is the factor of coordinate j in component i.
  std::array<int, 9> r{};
  // Twelfths keep halves, thirds, quarters and sixths exact in integers: 1/2 is 6, 2/3 is 8 and
  // 3/4 is 9.
  std::array<int, 3> t{};
  // The defaulted comparison orders by rotation, then by translation, and also supplies equality.
  // std::set needs that order to recognise an operator it already holds.
  auto operator<=>(const Operator&) const = default;
};

// Reads "-y,x-y,z+1/3": signed letters and at most one fraction per component.
Operator read_operator(std::string_view text) {
  // Starts with all zeros, so a letter that a component does not mention keeps the factor 0. The
  // text must hold no blanks, because any character that is not a sign, a letter x to z or a comma
  // is taken as the start of a fraction.
  Operator op;
  std::size_t i = 0;
  for (int row = 0; row < 3; ++row) {
    // Each component starts positive, so "x" needs no plus sign.
    int sign = 1;
    while (i < text.size() && text[i] != ',') {
      const char c = text[i];
      if (c == '+' || c == '-') {
        // The sign is held until the next letter or fraction uses it, then goes back to plus. In
        // "x-y" the x gets 1 and the y gets -1.
        sign = c == '-' ? -1 : 1;
        ++i;
      } else if (c >= 'x' && c <= 'z') {
        // The letter picks the column: for "-y" in the first component, row is 0 and c - 'x' is 1,
        // so element 1 becomes -1.
        op.r[static_cast<std::size_t>(3 * row + (c - 'x'))] = sign;
        sign = 1;
        ++i;
      } else {
        // A fraction is one digit, a slash and one digit, hence the read at i + 2 and the step of
        // 3 below. A two-digit numerator or denominator would be split wrongly.
        const int numerator = text[i] - '0';
        const int denominator = text[i + 2] - '0';
        // Multiplies before dividing so that no fraction is lost, then brings the result into
        // 0..11. For "+3/4" this is 36 / 4 = 9; for "-1/4" it is -3, which the added 12 and the
        // second remainder turn into 9, the same translation up to a lattice vector.
        op.t[static_cast<std::size_t>(row)] = ((sign * numerator * 12 / denominator) % 12 + 12) % 12;
        sign = 1;
        i += 3;
      }
    }
    // Steps over the comma that ended the component; after the third one it merely runs past the
    // end of the text.
    ++i;
  }
  return op;
}

// (R1,t1)(R2,t2): the second applied first.
Operator product(const Operator& a, const Operator& b) {
  Operator p;
  for (std::size_t i = 0; i < 3; ++i) {
    // The translation of the product is t1 + R1 t2, so the sum starts from the first operator's
    // own translation and the inner loop adds the rotated one.
    int t = a.t[i];
    for (std::size_t j = 0; j < 3; ++j) {
      int s = 0;
      // Ordinary matrix product, row i of the first rotation with column j of the second.
      for (std::size_t k = 0; k < 3; ++k) s += a.r[3 * i + k] * b.r[3 * k + j];
      p.r[3 * i + j] = s;
      t += a.r[3 * i + j] * b.t[j];
    }
    // Reduction makes operators that differ by a lattice translation equal, without which the
    // closure would not be finite. Squaring "-x,y+1/2,-z+1/2" gives translations 0, 6 + 6 and 6 -
    // 6, that is 0, 12 and 0, which reduce to the identity's zeros.
    p.t[i] = (t % 12 + 12) % 12;
  }
  return p;
}

// Builds the group by breadth-first search: each operator found in the last round is multiplied on
// the right by each generator, and products not yet in the set form the next round. Inverses need
// no separate step, because in a finite group they are powers of the generators.
std::set<Operator> closure(const std::vector<Operator>& generators) {
  Operator identity;
  // Set by hand, since a default operator has a zero matrix and would turn every product into a
  // zero rotation.
  identity.r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::set<Operator> group = {identity};
  std::vector<Operator> frontier = {identity};
  // 192 is the largest count needed, 48 point operations times the 4 lattice points of an F cell.
  // Generators that produce more end the search soon after that, and the oversized set then fails
  // the comparison of orders instead of running on.
  while (!frontier.empty() && group.size() <= 192) {
    std::vector<Operator> next;
    for (const auto& g : frontier)
      for (const auto& h : generators)
        if (group.insert(product(g, h)).second) next.push_back(product(g, h));
    // When a round adds nothing new the frontier becomes empty, which means the set is closed
    // under the generators.
    frontier = std::move(next);
  }
  return group;
}

}  // namespace

// ---- Generators of the standard groups --------------------------------------

TEST(StandardGenerators, ByNumberGiveThePublishedListing) {
  // Compares the text in two parts: the leading blank on its own, then the rest without its
  // padding against the listing.
  for (const auto& g : published_generators) {
    SCOPED_TRACE(g.id);
    const std::string text = generators_of(g.id);
    EXPECT_FALSE(tables_error);
    ASSERT_EQ(text.size(), 120u);
    EXPECT_EQ(text[0], ' ');
    EXPECT_EQ(trimmed(text.substr(1)), g.text);
  }
  // One group is also compared over its full 120 characters, which pins the padding as blanks.
  const std::string group14 = generators_of("14");
  EXPECT_EQ(group14, tlvr::text::pad_to(" -x,y+1/2,-z+1/2; -x,-y,-z", 120));
}

// Shows which spellings reach the generators. A number may have leading blanks or a plus sign and
// ends at a blank, comma or slash, so "14/2" is read as 14. A symbol may use either case and have
// trailing blanks.
TEST(StandardGenerators, TextsThatNameGroup14OrAnother) {
  struct Case {
    const char* id;
    const char* symbol_of_group;  // the group whose generators come back
  };
  // The right-hand column is a group number, so symbols such as "A b m 2" are checked against the
  // answer of the number path instead of a second copy of the text.
  const Case cases[] = {
      {"14", "14"},        {"   230", "230"},    {"14 P 21/c", "14"}, {"14,3", "14"},
      {"14/2", "14"},      {"+14", "14"},        {"P 21/c", "14"},    {"p 21/c", "14"},
      {"P 21/C", "14"},    {"P 21/c              ", "14"},          {"f d -3 m", "227"},
      {"A b m 2", "39"},   {"C c c a", "68"},    {"r -3", "148"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string got = generators_of(c.id);
    EXPECT_FALSE(tables_error);
    EXPECT_EQ(got, generators_of(c.symbol_of_group));
  }
}

// Symbol matching is exact about blanks: "P21/c" lacks one, " P 21/c" has one in front and "P 21 /
// c" has two too many. The any-spelling lookup of the settings table is more lenient.
TEST(StandardGenerators, UnknownSymbolsLeaveTheTextUnchanged) {
  for (const char* id : {"P21/c", " P 21/c", "", "      ", "X 1", "P 21/c P 21/c", "P 21 / c"}) {
    SCOPED_TRACE(id);
    const std::string before(120, '#');
    // An unknown symbol leaves the '#' filling in place, so a caller that ignores the flag goes on
    // with whatever its text held before.
    EXPECT_EQ(generators_of(id), before);
    EXPECT_TRUE(tables_error);
    EXPECT_EQ(trimmed(tables_error_text), bad_group);
  }
}

// Unlike an unknown symbol, a text read as a number outside 1..230 clears the caller's text to
// blanks. A minus sign is kept as part of the number, so "-14" is not 14, and a digit string too
// long for a 32-bit integer ends as the same error.
TEST(StandardGenerators, NumbersOutsideTheTablesGiveNoGenerators) {
  for (const char* id : {"0", "-1", "231", "99999999999999", "-14"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(generators_of(id), std::string(120, ' '));
    EXPECT_TRUE(tables_error);
    EXPECT_EQ(trimmed(tables_error_text), bad_group);
  }
}

// Callers must test the flag and not the message: after a failure followed by a success the flag
// is false while the old message is still there.
TEST(StandardGenerators, SuccessClearsTheFlagButKeepsTheOldMessage) {
  generators_of("231");
  ASSERT_TRUE(tables_error);
  generators_of("2");
  EXPECT_FALSE(tables_error);
  EXPECT_EQ(trimmed(tables_error_text), bad_group);
}

TEST(StandardGenerators, CallerLengthCutsOrPads) {
  // The cut falls after ten characters wherever that is: the leading blank, "-x," and "y+1/2,"
  // make exactly ten. No error is expected for a text that is too short.
  EXPECT_EQ(generators_of("14", 10), " -x,y+1/2,");
  EXPECT_EQ(generators_of("14", 0), "");
  // A text longer than the stored row is filled with blanks to its own end, here columns 121 to
  // 130 as well.
  EXPECT_EQ(generators_of("1", 130), tlvr::text::pad_to(" x,y,z", 130));
  // A 120-character text holds every row whole: the longest needs 103.
  std::size_t longest = 0;
  // Goes through all groups to prove the default length of 120 cuts none of them.
  for (int n = 1; n <= std_generator_count; ++n) {
    const std::string text = generators_of(std::to_string(n));
    longest = std::max(longest, trimmed_length(text));
    // Offset 11 is the blank after the colon, which is part of what the lookup returns, so both
    // sides start with it.
    EXPECT_EQ(trimmed(text), trimmed(std::string_view(at1(std_generator_table, n)).substr(11)));
  }
  EXPECT_EQ(longest, 103u);
}

TEST(StandardGenerators, RowLayout) {
  // The request is made only for its side effect of filling the table; its result is dropped.
  generators_of("1");
  ASSERT_TRUE(std_generator_table_built);
  std::size_t last_column = 0;
  for (int n = 1; n <= std_generator_count; ++n) {
    SCOPED_TRACE(n);
    const std::string& row = at1(std_generator_table, n);
    ASSERT_EQ(row.size(), 120u);
    // Offset 10 holds the colon right after the ten-character symbol field and offset 11 the
    // blank, so the generators themselves start at offset 12.
    EXPECT_EQ(row.substr(10, 2), ": ");
    EXPECT_NE(row[0], ' ');
    // Without the trailing padding, the end of the view is the end of the last generator, which
    // the splitting below relies on.
    const std::string_view gens = trimmed(std::string_view(row).substr(12));
    // Single generators hold no separator; every piece fits a 20-character field.
    EXPECT_EQ(gens.find(';') == std::string_view::npos, n == 1 || n == 2 || n == 3 || n == 4 || n == 6 ||
                                                             n == 7 || n == 143 || n == 144 || n == 145);
    // Splits at semicolons. The loop also visits the last piece, which has no separator after it:
    // find then yields npos, the minimum turns that into the size, and the next start lies past
    // the end. Lengths include the blank that follows a separator.
    std::size_t start = 0;
    while (start <= gens.size()) {
      const std::size_t end = std::min(gens.find(';', start), gens.size());
      EXPECT_LE(end - start, 20u);
      start = end + 1;
    }
    // One blank after the last generator, none for rows 227 and 228.
    const std::size_t used = trimmed_length(row);
    last_column = std::max(last_column, used);
    // The source literal before padding, so its own trailing blank can still be counted; the
    // padded row no longer shows where the literal ended.
    const std::string_view literal = std_generator_rows[tlvr::zero_based(n)];
    EXPECT_EQ(literal.size(), used + (n == 227 || n == 228 ? 0 : 1));
    if (n == 227 || n == 228) {
      // Pins the uneven spacing of the two rows: the first separator that has a blank after it
      // stands before "x+1/2,y,z+1/2", and the next check allows no second one.
      EXPECT_EQ(gens.find("; "), gens.find("; x+1/2,y,z+1/2"));
      EXPECT_EQ(gens.find("; ", gens.find("; ") + 1), std::string_view::npos);
    }
  }
  // Agrees with the longest text of 103 characters seen by a caller, because that text starts at
  // offset 11: 11 + 103 = 114.
  EXPECT_EQ(last_column, 114u);
}

TEST(StandardGenerators, TableIsFilledOnceAndReused) {
  generators_of("5");
  ASSERT_TRUE(std_generator_table_built);
  // A reference on purpose: the test writes a mark into the shared table itself to see whether a
  // later request refills it.
  std::string& row = at1(std_generator_table, 5);
  const std::string kept = row;
  row = tlvr::text::pad_to("C 2       : marked ", 120);
  // Getting the mark back shows that the request read the stored row and did not build the table
  // again.
  EXPECT_EQ(trimmed(generators_of("5")), " marked");
  // The row has to be restored by hand, since later requests would otherwise hand out the mark as
  // the generators of group 5.
  row = kept;
  set_it_gen();
  EXPECT_EQ(at1(std_generator_table, 5), kept);
}

// Ties the two tables together: the symbol in front of each generator row must be found in the
// settings table under the same number, and asking by that symbol must give the same text as
// asking by number.
TEST(StandardGenerators, EverySymbolNamesASettingOfItsNumber) {
  set_spgr_info();
  generators_of("1");
  for (int n = 1; n <= std_generator_count; ++n) {
    SCOPED_TRACE(n);
    const std::string symbol = symbol_of_group(n);
    const int r = first_row_of_hm_symbol(symbol);
    ASSERT_GT(r, 0);
    EXPECT_EQ(at1(spgr_info, r).it_number, n);
    EXPECT_EQ(generators_of(symbol), generators_of(std::to_string(n)));
  }
}

// Checks the generators by what they generate instead of by their spelling. Each text is split and
// parsed, the operators are multiplied out, and the size of the result must be the point-group
// order times the number of lattice points in the cell.
TEST(StandardGenerators, GenerateTheWholeGroupOfTheirSetting) {
  set_spgr_info();
  generators_of("1");
  // Point-group indices that contain the inversion. They are the last index of each Laue class in
  // the array above, for example 5 in the class of 3, 4 and 5.
  const std::set<int> centrosymmetric = {2, 5, 10, 13, 18, 20, 23, 26, 29, 34, 36, 39};
  for (int n = 1; n <= std_generator_count; ++n) {
    SCOPED_TRACE(n);
    const std::string text = generators_of(std::to_string(n));
    std::vector<Operator> generators;
    std::vector<std::string> pieces;
    // The bound is the used length, not the 120 characters, so the padding does not turn into an
    // empty piece.
    for (std::size_t start = 0; start < trimmed_length(text);) {
      const std::size_t end = std::min(text.find(';', start), trimmed_length(text));
      // Pieces after "; " begin with a blank, and the first one does too, so they are stripped
      // before parsing.
      pieces.emplace_back(tlvr::text::stripped(std::string_view(text).substr(start, end - start)));
      generators.push_back(read_operator(pieces.back()));
      start = end + 1;
    }
    const Setting_Row_Type& r = at1(spgr_info, first_row_of_hm_symbol(symbol_of_group(n)));
    // The settings row supplies the point group, so a wrong index there fails here as well as a
    // wrong generator.
    const auto order = static_cast<std::size_t>(point_group_order[static_cast<std::size_t>(r.point_group_index)]);
    // Group 14 gives 4 * 1 = 4 operators, group 148 on hexagonal axes 6 * 3 = 18 and group 227 the
    // maximum of 48 * 4 = 192.
    EXPECT_EQ(closure(generators).size(), order * static_cast<std::size_t>(lattice_points(r.hm_symbol[0])));
    // Where the group has an inversion centre at the origin, the inversion is written as the last
    // generator; in the other groups the last generator is something else.
    EXPECT_EQ(pieces.back() == "-x,-y,-z", centrosymmetric.count(r.point_group_index) == 1);
  }
}

// ---- Settings table ---------------------------------------------------------

TEST(SettingsTableLife, AllocatedRebuiltRemovedAndBuiltAgain) {
  // Removing first gives the test a known start, whether or not an earlier test has built the
  // table.
  remove_spgr_info();
  EXPECT_TRUE(spgr_info.empty());
  // A lookup in an empty table reports 0, the same answer as for a number that is not there.
  EXPECT_EQ(first_row_of_number(1), 0);
  remove_spgr_info();  // nothing to free: nothing happens
  EXPECT_TRUE(spgr_info.empty());

  set_spgr_info();
  ASSERT_EQ(spgr_info.size(), 612u);
  // A copy of the contents to compare with later builds; the pointer below watches the storage
  // separately.
  const std::vector<Setting_Row_Type> first = spgr_info;
  const Setting_Row_Type* storage = spgr_info.data();
  set_spgr_info();
  // The second build must reuse the memory, so pointers and references into the table stay good
  // across a rebuild, though not across a removal.
  EXPECT_EQ(spgr_info.data(), storage);
  EXPECT_EQ(spgr_info, first);

  tables_error = true;
  tables_error_text = "kept";
  remove_spgr_info();
  EXPECT_TRUE(spgr_info.empty());
  // Checks that the memory was given back, since merely clearing a vector would leave its
  // capacity.
  EXPECT_EQ(spgr_info.capacity(), 0u);
  // Removal must not touch the error state: flag and message keep the values planted just before.
  EXPECT_TRUE(tables_error);
  EXPECT_EQ(tables_error_text, "kept");
  // Resets the planted flag so it does not carry over into later tests; the planted message stays.
  tables_error = false;

  set_spgr_info();
  EXPECT_EQ(spgr_info, first);
}

TEST_F(SettingsTable, KeyListOrderAndCodes) {
  // Guards the indexing below, where a shorter list would be read past its end.
  ASSERT_EQ(std::size(key_list), 612u);
  for (int n = 1; n <= spgr_info_rows; ++n) {
    SCOPED_TRACE(n);
    const Key& k = key_list[tlvr::zero_based(n)];
    EXPECT_EQ(row(n).it_number, k.it_number);
    EXPECT_EQ(row(n).hm_symbol, k.hm);
    EXPECT_EQ(row(n).setting_code, k.code);
  }
}

// Counts the rows of each group, then counts how many groups share each row count, which catches a
// row lost in one group and gained in another.
TEST_F(SettingsTable, RowsPerNumber) {
  std::map<int, int> rows_of_number;
  for (int n = 1; n <= spgr_info_rows; ++n) {
    if (n > 1) {
      // Rows of one group must be neighbours in ascending order; the crystal-system ranges and the
      // walks from a group's first row depend on it.
      EXPECT_GE(row(n).it_number, row(n - 1).it_number);
    }
    ++rows_of_number[row(n).it_number];
  }
  ASSERT_EQ(rows_of_number.size(), 230u);
  EXPECT_EQ(rows_of_number.begin()->first, 1);
  EXPECT_EQ(rows_of_number.rbegin()->first, 230);
  std::map<int, int> numbers_with_count;
  for (const auto& [number, count] : rows_of_number) ++numbers_with_count[count];
  // Reads as rows per group, then the number of such groups. The products add up to the table: 123
  // + 78 + 78 + 20 + 138 + 28 + 9 + 48 + 42 + 48 = 612, over 230 groups.
  const std::map<int, int> expected = {{1, 123}, {2, 39}, {3, 26}, {4, 5},  {6, 23},
                                       {7, 4},   {9, 1},  {12, 4}, {14, 3}, {24, 2}};
  EXPECT_EQ(numbers_with_count, expected);
  for (int number : {5, 7, 8, 68}) EXPECT_EQ(rows_of_number[number], 12);
  for (int number : {12, 13, 14}) EXPECT_EQ(rows_of_number[number], 14);
  for (int number : {9, 15}) EXPECT_EQ(rows_of_number[number], 24);
  // Six axis settings plus three extra rows marked ":1" that have no setting code.
  EXPECT_EQ(rows_of_number[62], 9);
}

TEST_F(SettingsTable, PublishedRowsMatchByteForByte) {
  for (const auto& p : published_rows) {
    SCOPED_TRACE(p.row);
    const Setting_Row_Type& r = row(p.row);
    EXPECT_EQ(r.it_number, p.it_number);
    EXPECT_EQ(r.hm_symbol, p.hm);
    EXPECT_EQ(r.hall_symbol, p.hall);
    EXPECT_EQ(r.laue_index, p.laue);
    EXPECT_EQ(r.point_group_index, p.point_group);
    EXPECT_EQ(r.asu_limits, p.limits);
    EXPECT_EQ(r.setting_code, p.code);
  }
}

TEST_F(SettingsTable, CrystalSystemRanges) {
  struct Range {
    // Points to a pair: the first and the last row of the range, both inclusive and one-based.
    const int* rows;
    int first_number;
    int last_number;
  };
  const Range ranges[] = {{triclinic_rows, 1, 2},       {monoclinic_rows, 3, 15},
                          {orthorhombic_rows, 16, 74},  {tetragonal_rows, 75, 142},
                          {trigonal_rows, 143, 167},    {hexagonal_rows, 168, 194},
                          {cubic_rows, 195, 230}};
  // The row at which the next range has to begin. Carrying it along proves that the ranges meet
  // without gap or overlap, and its final value of 613 proves that they cover all 612 rows.
  int next = 1;
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.first_number);
    EXPECT_EQ(r.rows[0], next);
    EXPECT_EQ(row(r.rows[0]).it_number, r.first_number);
    EXPECT_EQ(row(r.rows[1]).it_number, r.last_number);
    // The last range ends with the table, so it has no following row to look at.
    if (r.rows[1] < spgr_info_rows) {
      EXPECT_EQ(row(r.rows[1] + 1).it_number, r.last_number + 1);
    }
    next = r.rows[1] + 1;
  }
  EXPECT_EQ(next, 613);
}

TEST_F(SettingsTable, FirstRowOfEachNumberIsItsStandardSetting) {
  // Groups tabulated with two origin choices. Their first row is the ":1" row with code "1", so a
  // lookup by number gives the first origin while the symbol without a suffix names the second.
  const std::set<int> two_origins = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130,
                                     133, 134, 137, 138, 141, 142, 201, 203, 222, 224, 227, 228};
  // Groups tabulated on hexagonal and on rhombohedral axes; the hexagonal row comes first.
  const std::set<int> rhombohedral = {146, 148, 155, 160, 161, 166, 167};
  int standard_rows = 0;
  for (int number = 1; number <= 230; ++number) {
    SCOPED_TRACE(number);
    const int n = first_row_of_number(number);
    ASSERT_GT(n, 0);
    ++standard_rows;
    const std::string& code = row(n).setting_code;
    // In the monoclinic range the standard setting has unique axis b, coded "b" where there is one
    // cell choice and "b1" where there are several.
    if (number >= 3 && number <= 15)
      EXPECT_TRUE(code == "b" || code == "b1");
    else if (two_origins.count(number))
      EXPECT_EQ(code, "1");
    else if (rhombohedral.count(number))
      EXPECT_EQ(code, "H");
    else
      EXPECT_EQ(code, "");
    EXPECT_EQ(row(n).hm_symbol.find(":R"), std::string::npos);
  }
  EXPECT_EQ(standard_rows, 230);
  // 0 is free to mean "not found" because rows count from 1.
  EXPECT_EQ(first_row_of_number(0), 0);
  EXPECT_EQ(first_row_of_number(231), 0);
}

TEST_F(SettingsTable, SecondSymbolsRepeatTheRowBefore) {
  int second_symbols = 0;
  for (int n = 2; n <= spgr_info_rows; ++n) {
    // The copy borrows the symbol of the row before, so plain equality then compares all the other
    // fields at once.
    Setting_Row_Type copy = row(n);
    copy.hm_symbol = row(n - 1).hm_symbol;
    if (copy == row(n - 1)) {
      ++second_symbols;
      SCOPED_TRACE(row(n).hm_symbol);
      // One of the two allowed kinds of second symbol: the short monoclinic form, such as "P 21/C"
      // right after "P 1 21/C 1".
      const bool monoclinic_short = row(n).it_number <= 15 && row(n).hm_symbol.size() < row(n - 1).hm_symbol.size();
      std::string without_bar = row(n - 1).hm_symbol;
      // The other kind is the cubic symbol without its bar: "F D -3 M" with the minus erased is "F
      // D 3 M".
      without_bar.erase(std::remove(without_bar.begin(), without_bar.end(), '-'), without_bar.end());
      EXPECT_TRUE(monoclinic_short || (row(n).it_number >= 195 && row(n).hm_symbol == without_bar));
    }
  }
  // 38 short monoclinic symbols and 17 cubic ones without the bar.
  EXPECT_EQ(second_symbols, 55);
}

TEST_F(SettingsTable, SymbolsAreUniqueAndHallSymbolsRepeatOnlyWhereTabulated) {
  // Collects the row numbers under each symbol; rows are visited in ascending order, so each list
  // is sorted.
  std::map<std::string, std::vector<int>> by_hm, by_hall;
  for (int n = 1; n <= spgr_info_rows; ++n) {
    by_hm[row(n).hm_symbol].push_back(n);
    by_hall[row(n).hall_symbol].push_back(n);
  }
  EXPECT_EQ(by_hm.size(), 612u);
  std::vector<std::vector<int>> apart;
  for (const auto& [hall, rows] : by_hall) {
    if (rows.size() < 2) continue;
    EXPECT_EQ(rows.size(), 2u) << hall;
    // Neighbouring rows that share a Hall symbol are the second symbols checked above. Only pairs
    // that lie apart are collected here.
    if (rows[1] != rows[0] + 1) apart.push_back(rows);
  }
  // All three pairs are first-origin rows of group 68. A lookup by Hall symbol can return only the
  // lower row of each pair.
  const std::vector<std::vector<int>> expected = {{382, 384}, {386, 388}, {390, 392}};
  // The map yields the pairs in the order of their Hall symbols, so they are sorted by row before
  // the comparison.
  std::sort(apart.begin(), apart.end());
  EXPECT_EQ(apart, expected);
}

TEST_F(SettingsTable, FieldsStayWithinTheirWidthsAndVocabulary) {
  std::vector<std::string> full_hm, full_hall;
  for (int n = 1; n <= spgr_info_rows; ++n) {
    SCOPED_TRACE(n);
    const Setting_Row_Type& r = row(n);
    EXPECT_LE(r.hm_symbol.size(), hm_symbol_width);
    EXPECT_LE(r.hall_symbol.size(), hall_symbol_width);
    EXPECT_LE(r.setting_code.size(), setting_code_width);
    // Symbols are stored without trailing blanks, although their widths are fixed maxima.
    EXPECT_EQ(trimmed_length(r.hm_symbol), r.hm_symbol.size());
    EXPECT_EQ(r.hm_symbol.find("  "), std::string::npos);
    // The stored Hermann-Mauguin symbols are upper case throughout; lookups accept lower case by
    // folding the caller's text, not by a second spelling in the table.
    EXPECT_TRUE(std::none_of(r.hm_symbol.begin(), r.hm_symbol.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    const std::size_t colon = r.hm_symbol.find(':');
    if (colon != std::string::npos) {
      // Only the first origin and the rhombohedral axes carry a suffix. The second origin and the
      // hexagonal axes are the plain symbols.
      const std::string suffix = r.hm_symbol.substr(colon);
      EXPECT_TRUE(suffix == ":1" || suffix == ":R");
    }
    // Collecting the symbols that fill their field shows that the declared widths are reached and
    // not merely large enough.
    if (r.hm_symbol.size() == hm_symbol_width) full_hm.push_back(r.hm_symbol);
    if (r.hall_symbol.size() == hall_symbol_width) full_hall.push_back(r.hall_symbol);
  }
  EXPECT_EQ(full_hm.size(), 6u);
  EXPECT_NE(std::find(full_hm.begin(), full_hm.end(), "P 42/N B C:1"), full_hm.end());
  EXPECT_NE(std::find(full_hm.begin(), full_hm.end(), "I 41/A M D:1"), full_hm.end());
  EXPECT_NE(std::find(full_hm.begin(), full_hm.end(), "I 41/A C D:1"), full_hm.end());
  EXPECT_EQ(full_hall, (std::vector<std::string>{"P 32 2c (0 0 -1)", "P 64 2c (0 0 -1)"}));
}

TEST_F(SettingsTable, LaueClassFollowsThePointGroup) {
  for (int n = 1; n <= spgr_info_rows; ++n) {
    SCOPED_TRACE(n);
    const Setting_Row_Type& r = row(n);
    ASSERT_GE(r.point_group_index, 1);
    ASSERT_LE(r.point_group_index, 39);
    int laue = laue_of_point_group[static_cast<std::size_t>(r.point_group_index)];
    // On rhombohedral axes the class is renumbered: 8 becomes 6 and 9 becomes 7. So "R 3:R" with
    // point group 19 expects 6, and "R -3 C:R" with point group 23 expects 7.
    if (r.hm_symbol.ends_with(":R")) laue = laue == 8 ? 6 : 7;
    EXPECT_EQ(r.laue_index, laue);
  }
}

// Tests the limits as a box in twenty-fourths of the cell: it must have positive extent, use
// tabulated values only, and be large enough to hold an asymmetric unit.
TEST_F(SettingsTable, LimitsBoxAnAsymmetricUnit) {
  const std::set<int> lower_values = {-12, -9, -6, -3, 0, 6};
  const std::set<int> upper_values = {0, 2, 3, 4, 6, 8, 9, 12, 16, 18, 24, 30};
  // The complete list of rows whose box does not start at the origin; the check below fails both
  // for a row missing here and for one listed needlessly.
  const std::set<int> rows_with_lower = {
      284, 334, 336, 338, 396, 421, 423, 467, 469, 473, 475, 479, 481, 485, 487, 492,
      494, 526, 555, 557, 562, 563, 566, 567, 568, 576, 577, 578, 580, 581, 582, 584,
      587, 588, 592, 593, 596, 597, 598, 603, 604, 605, 606, 607, 608, 611, 612};
  for (int n = 1; n <= spgr_info_rows; ++n) {
    SCOPED_TRACE(n);
    const Setting_Row_Type& r = row(n);
    const auto& b = r.asu_limits;
    long volume = 1;
    for (int axis = 0; axis < 3; ++axis) {
      // Requires a positive extent on each axis, which also keeps the product of the extents
      // positive.
      EXPECT_LT(b[axis], b[axis + 3]);
      EXPECT_TRUE(lower_values.count(b[axis]));
      EXPECT_TRUE(upper_values.count(b[axis + 3]));
      volume *= b[axis + 3] - b[axis];
    }
    EXPECT_EQ(b[0] != 0 || b[1] != 0 || b[2] != 0, rows_with_lower.count(n) == 1);
    // The box holds at least 1/(operators in the cell) of the cell.
    const int points = r.hm_symbol.ends_with(":R") ? 1 : lattice_points(r.hm_symbol[0]);
    const long operators = point_group_order[static_cast<std::size_t>(r.point_group_index)] * points;
    // The copies of the box made by all operators must be able to fill the cell. Row 8 meets this
    // exactly: 12 * 24 * 24 * 2 = 24 * 24 * 24. A larger product is allowed, since a box can only
    // enclose some asymmetric units.
    EXPECT_GE(volume * operators, 24L * 24 * 24);
  }
}

// Derives the limits of an axis setting from the group's first row of the same origin by permuting
// axes, so one wrong limit shows up without a second listing.
TEST_F(SettingsTable, OrthorhombicSettingsInterchangeTheLimitsOfTheirFirstRow) {
  for (int n = orthorhombic_rows[0]; n <= orthorhombic_rows[1]; ++n) {
    const Setting_Row_Type& r = row(n);
    std::string code = r.setting_code;
    // Rows without axis letters have nothing to permute. Rows 386 and 388 do not follow the
    // permutation and are checked by value at the end.
    if (code.empty() || code == "1" || code == "2" || n == 386 || n == 388) continue;
    SCOPED_TRACE(n);
    std::string origin;
    // Splits a code such as "2cab" into origin "2" and axes "cab"; without a digit the origin
    // stays empty.
    if (code[0] == '1' || code[0] == '2') {
      origin = code.substr(0, 1);
      code.erase(0, 1);
    }
    // The walk starts here and goes down to the row whose whole code is the origin. An empty
    // origin matches the group's first row at once, and "2" matches the row after the ":1" row.
    int first = first_row_of_number(r.it_number);
    while (row(first).setting_code != origin) ++first;
    std::string axes = code;
    // A minus sign reverses an axis but does not change which axis the limits come from, so "-cba"
    // is treated as "cba".
    axes.erase(std::remove(axes.begin(), axes.end(), '-'), axes.end());
    ASSERT_EQ(axes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      // The letter at position i names the source axis: with "cab" the first axis takes the limits
      // of the old third one, since 'c' - 'a' is 2.
      const int from = axes[static_cast<std::size_t>(i)] - 'a';
      EXPECT_EQ(r.asu_limits[i], row(first).asu_limits[from]);
      EXPECT_EQ(r.asu_limits[i + 3], row(first).asu_limits[from + 3]);
    }
  }
  EXPECT_EQ(row(386).asu_limits, (std::array<int, 6>{0, 0, 0, 12, 12, 6}));
  EXPECT_EQ(row(388).asu_limits, (std::array<int, 6>{0, 0, 0, 12, 6, 12}));
}

TEST_F(SettingsTable, FirstMatchLookups) {
  struct Case {
    const char* text;
    // Expected row when the text is looked up as a Hermann-Mauguin symbol, 0 for no match. Each
    // text goes through both lookups, which shows that neither one answers for the other kind of
    // symbol.
    int by_hm;
    int by_hall;
  };
  // The lowest matching row wins: "-P 2ybc" belongs to rows 125 and 126 and gives 125. Trailing
  // blanks are ignored and leading ones are not. The texts with an added "x" fill the whole field,
  // so they show that a longer text is not cut down to a match.
  const Case cases[] = {
      {"P 1", 1, 1},
      {"p 21/c", 126, 0},
      {"P 1 21/C 1", 125, 0},
      {"P N N N", 284, 0},
      {"P N N N:1", 283, 0},
      {"F D 3 M   ", 605, 0},
      {"I 1 2/C 1", 149, 0},
      {"-I 2yc", 0, 149},
      {"-i 2YC", 0, 149},
      {"-P 2ybc", 0, 125},
      {"C 2 2 -1bc", 0, 382},
      {"A 2 2 -1ac", 0, 386},
      {"B 2 2 -1bc", 0, 390},
      {"-F 4vw 2vw 3", 0, 604},
      {"P 32 2c (0 0 -1)", 0, 507},
      {"P 32 2c (0 0 -1) ", 0, 507},
      {"P 32 2c (0 0 -1)x", 0, 0},
      {"P 42/N B C:1", 478, 0},
      {"P 42/N B C:1x", 0, 0},
      {" P 1", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(first_row_of_hm_symbol(c.text), c.by_hm);
    EXPECT_EQ(first_row_of_hall_symbol(c.text), c.by_hall);
  }
  EXPECT_EQ(at1(spgr_info, 149).it_number, 15);
  // As stored, the translation letters are lower case.
  EXPECT_EQ(first_row_of_hall_symbol("-P 2ybc", false), 125);
  // With the second argument false the comparison respects case, so capital translation letters no
  // longer match.
  EXPECT_EQ(first_row_of_hall_symbol("-P 2YBC", false), 0);
}

// Pins what the lenient lookup accepts: missing or extra blanks, screw subscripts in brackets or
// after an underscore, a bar after its digit, and the suffixes ":2" and ":H" for rows stored
// without a suffix.
TEST_F(SettingsTable, SymbolsSpelledOtherwise) {
  struct Case {
    const char* text;
    int row;
  };
  // Some expected rows come from the exact lookup, which works because the fixture has built the
  // table before this array is initialised. A suffix that the group does not offer gives 0 and
  // does not fall back to the plain symbol.
  const Case cases[] = {
      {"p21/c", 126},
      {"P2(1)/c", 126},
      {"P 2(1)/c", 126},
      {"P121/c1", 125},
      {"Pnma", 347},
      {"  P  n m a  ", 347},
      {"Fm-3m", first_row_of_hm_symbol("F M -3 M")},
      // Subscripts written with an underscore, and bars after their digit.
      {"P 2_1/c", 126},
      {"P 1 2_1/c 1", 125},
      {"P 6_3/m m c", first_row_of_hm_symbol("P 63/M M C")},
      {"Fm3-m", first_row_of_hm_symbol("F M -3 M")},
      {"F m 3- m", first_row_of_hm_symbol("F M -3 M")},
      {"R 3- m:H", first_row_of_hm_symbol("R -3 M")},
      {"I a 3-", first_row_of_hm_symbol("I A -3")},
      {"P 3-1", 0},  // a minus sign before a digit is no bar after the digit before it
      {"P6 4", 0},  // the table writes "P 64": a blank it has not is no match
      {"P 4 2 2 2", 0},
      {"Pnnn:1", 283},
      {"P n n n :2", 284},
      {"Pnnn:2", 284},
      {"I41/amd:2", 492},
      {"I 41/a m d:1", 491},
      {"R-3m:H", 523},
      {"R -3 m :R", 524},
      {"Fd-3m:1", 603},
      {"Fd-3m:2", 604},
      {"P n m a:2", 0},  // a setting without origin choices
      {"P n m a:H", 0},
      {"P 4/n m m:3", 0},
      {"", 0},
      {":1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(row_of_hm_symbol_any_spelling(c.text), c.row) << c.text;
}

TEST_F(SettingsTable, EverySymbolWithoutBlanksFindsItsSetting) {
  for (int k = 1; k <= spgr_info_rows; ++k) {
    // Dropping all blanks removes the field boundaries, so the lookup has to recover them for each
    // symbol in the table.
    std::string compact;
    for (char c : row(k).hm_symbol)
      if (c != ' ') compact.push_back(c);
    const int found = row_of_hm_symbol_any_spelling(compact);
    ASSERT_GT(found, 0) << row(k).hm_symbol;
    // Compares Hall symbols and not row numbers: the requirement is that the same setting is
    // found, even if another row describes it.
    EXPECT_EQ(row(found).hall_symbol, row(k).hall_symbol) << row(k).hm_symbol;
  }
}

// The standard short symbols: the older glide letters and cubic symbols
// without the bar on 3, the monoclinic groups in their unique-axis-b short
// form, the rhombohedral groups on hexagonal axes; each the symbol of a row
// of its standard setting, found back by the any-spelling lookup.
TEST_F(SettingsTable, StandardShortSymbols) {
  // A sample fixed by value; the loop after it covers all groups by their properties.
  const std::map<int, std::string> published = {
      {1, "P 1"},       {2, "P -1"},     {14, "P 21/C"},   {15, "C 2/C"},    {39, "A B M 2"},
      {41, "A B A 2"},  {64, "C M C A"}, {67, "C M M A"},  {68, "C C C A"},  {70, "F D D D"},
      {146, "R 3"},     {166, "R -3 M"}, {200, "P M 3"},   {227, "F D 3 M"}, {230, "I A 3 D"}};
  for (const auto& [n, symbol] : published) EXPECT_EQ(standard_short_symbol(n), symbol) << n;
  for (int n = 1; n <= std_generator_count; ++n) {
    const std::string symbol = standard_short_symbol(n);
    ASSERT_FALSE(symbol.empty()) << n;
    // A short symbol has no suffix, so for groups with two origins it stands for the second one.
    EXPECT_EQ(symbol.find(':'), std::string::npos) << n;
    const int found = row_of_hm_symbol_any_spelling(symbol);
    ASSERT_GT(found, 0) << symbol;
    EXPECT_EQ(row(found).it_number, n) << symbol;
    // Starts at the group's first row and moves on to the first symbol without a colon. For group
    // 227 that goes from row 603, "F D -3 M:1", to row 604, whose Hall symbol is also that of "F D
    // 3 M" in row 605.
    int standard = first_row_of_number(n);
    while (row(standard).hm_symbol.find(':') != std::string::npos) ++standard;
    EXPECT_EQ(row(found).hall_symbol, row(standard).hall_symbol) << symbol;
  }
  // Numbers on either side of 1..230 give an empty string and no symbol.
  EXPECT_EQ(standard_short_symbol(0), "");
  EXPECT_EQ(standard_short_symbol(231), "");
}

// The table is public: a row changed in place is found by its new symbol,
// and its old symbol at the next row that holds it.
TEST_F(SettingsTable, HallLookupFollowsARowChangedInPlace) {
  const int first = first_row_of_hall_symbol("P 2y");
  int second = 0;
  // Looks for the next row with the same Hall symbol, the one that must take over once the first
  // row has been changed.
  for (int k = first + 1; k <= spgr_info_rows && second == 0; ++k)
    if (row(k).hall_symbol == row(first).hall_symbol) second = k;
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  // Writes straight into the public table without telling the lookup, so an answer remembered from
  // before the change would now be wrong.
  at1(spgr_info, first).hall_symbol = "P 2y (0 0 1)";
  EXPECT_EQ(first_row_of_hall_symbol("P 2y"), second);
  // The new symbol is found with case folded and, in the next check, with case respected, so both
  // ways of searching have to notice the edit.
  EXPECT_EQ(first_row_of_hall_symbol("p 2y (0 0 1)"), first);
  EXPECT_EQ(first_row_of_hall_symbol("P 2y (0 0 1)", false), first);
  // The rebuild restores the tabulated symbol, and the lookups have to follow this change too.
  set_spgr_info();
  EXPECT_EQ(first_row_of_hall_symbol("P 2y"), first);
  EXPECT_EQ(first_row_of_hall_symbol("P 2y (0 0 1)"), 0);
}

TEST_F(SettingsTable, Row113IsAnotherSettingOfNumber13) {
  const Setting_Row_Type& r = row(113);
  EXPECT_EQ(r.it_number, 13);
  EXPECT_EQ(r.setting_code, "b1");
  EXPECT_EQ(r.laue_index, 2);
  EXPECT_EQ(r.point_group_index, 5);
  // Both of its symbols lead back to this very row, so no earlier row shares either of them.
  EXPECT_EQ(first_row_of_hm_symbol(r.hm_symbol), 113);
  EXPECT_EQ(first_row_of_hall_symbol(r.hall_symbol), 113);
  EXPECT_NE(r.hall_symbol.find('I'), 0u);
}

// ---- Conventions table ------------------------------------------------------

namespace {

// Determinant of W of a transformation text x(K) = W x(IT) + w, read with its
// one-digit factors ("-2x+y", "3z") and with its constants skipped.
int determinant_of_text(std::string_view text) {
  // Collects the coefficients of the three components. Letters that do not occur stay 0.
  std::array<std::array<int, 3>, 3> w{};
  std::size_t row = 0;
  int sign = 1;
  // Number read so far in the current term. It becomes the factor if a letter follows, and 0
  // stands for no factor written.
  int digits = 0;
  // Set by a slash, which reveals that the number before it was a constant such as 15/8. It stays
  // set until the next sign or comma starts a new term.
  bool in_constant = false;
  for (const char c : text) {
    if (c == ',') {
      ++row;
      sign = 1;
      digits = 0;
      in_constant = false;
    } else if (c == '+' || c == '-') {
      sign = c == '-' ? -1 : 1;
      digits = 0;
      in_constant = false;
    } else if (c >= '0' && c <= '9') {
      // Gathers digits before it is known whether they form a factor or a constant; a sign or
      // comma discards them.
      digits = digits * 10 + (c - '0');
    } else if (c == '/') {
      in_constant = true;
    } else if (c >= 'x' && c <= 'z' && !in_constant) {
      // "-2x+y,-x-y,z" gives the rows (-2, 1, 0), (-1, -1, 0) and (0, 0, 1), with determinant
      // (-2)(-1) - (1)(-1) = 3. The checked access throws if a text has more than three
      // components.
      w.at(row)[static_cast<std::size_t>(c - 'x')] = sign * (digits == 0 ? 1 : digits);
      digits = 0;
    }
  }
  // Expansion along the first row.
  return w[0][0] * (w[1][1] * w[2][2] - w[1][2] * w[2][1]) - w[0][1] * (w[1][0] * w[2][2] - w[1][2] * w[2][0]) +
         w[0][2] * (w[1][0] * w[2][1] - w[1][1] * w[2][0]);
}

}  // namespace

// Holds the conventions table to the same life cycle as the settings table: a repeated removal
// does nothing, a rebuild keeps the storage, and a removal releases it.
TEST(ConventionsTable, AllocatedRebuiltRemovedAndBuiltAgain) {
  remove_system_equiv();  // never built here, or built by an earlier test
  EXPECT_TRUE(system_equiv.empty());
  remove_system_equiv();
  EXPECT_TRUE(system_equiv.empty());
  set_system_equiv();
  ASSERT_EQ(system_equiv.size(), 230u);
  const auto first = system_equiv;
  const System_Equiv_Type* storage = system_equiv.data();
  set_system_equiv();
  EXPECT_EQ(system_equiv.data(), storage);
  EXPECT_EQ(system_equiv, first);
  remove_system_equiv();
  EXPECT_EQ(system_equiv.capacity(), 0u);
  set_system_equiv();
  EXPECT_EQ(system_equiv, first);
}

TEST(ConventionsTable, RowsAsTabulated) {
  // These tests use no fixture, so each one builds the table itself and does not depend on the
  // order of the tests.
  set_system_equiv();
  struct Case {
    int group;
    const char* schoenflies;
    const char* ml;
    const char* ko;
    const char* bc;
    const char* za;
  };
  // Leading blanks are part of the stored texts. In the last three columns a blank stands in front
  // where no minus sign does, while the first text column has none, so the identity is spelled in
  // two ways.
  const Case cases[] = {
      {1, "C1_1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {48, "D2_2h", "x-1/4,y-1/4,z-1/4", " x-1/4,y-1/4,z-1/4", "-y+1/4,x-1/4,z-1/4", " x-1/4,y-1/4,z-1/4"},
      {57, "D11_2h", "x,y,z", " -z,-y-1/4,-x", "-z,y+1/4,x", " x,y,z"},
      {70, "D24_2h", "x-7/8,y-7/8,z-7/8", " x-7/8,y-7/8,z-7/8", " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8",
       " x-7/8,y-7/8,z-7/8"},
      {142, "D20_4h", "x,y-1/4,z-7/8", " x,y-1/4,z-9/8", " y+z,x+z-1/2,x+y+1/2", " x,y,z"},
      {146, "C4_3", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},
      {230, "O10_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const System_Equiv_Type& r = at1(system_equiv, c.group);
    EXPECT_EQ(r.Schoenflies, c.schoenflies);
    EXPECT_EQ(r.ML, c.ml);
    EXPECT_EQ(r.KO, c.ko);
    EXPECT_EQ(r.BC, c.bc);
    EXPECT_EQ(r.ZA, c.za);
  }
  // These two rows fill their fields completely, which fixes the declared widths as exact maxima.
  EXPECT_EQ(at1(system_equiv, 48).ML.size(), ml_width);
  EXPECT_EQ(at1(system_equiv, 70).BC.size(), bc_width);
}

// The number in the symbol restarts in each class: group 199 is "T5" and group 200 starts again
// with "T1_h". The samples therefore sit mostly at the first or last group of a class, where a
// slip in the count would show.
TEST(ConventionsTable, SchoenfliesSymbolsCountWithinTheirClass) {
  set_system_equiv();
  const std::pair<int, const char*> cases[] = {{2, "C1_i"},  {10, "C1_2h"}, {46, "C22_2v"}, {74, "D28_2h"},
                                               {82, "S2_4"},  {195, "T1"},   {199, "T5"},     {200, "T1_h"},
                                               {214, "O8"},   {215, "T1_d"}, {221, "O1_h"}};
  for (const auto& [group, symbol] : cases) EXPECT_EQ(at1(system_equiv, group).Schoenflies, symbol) << group;
  std::set<std::string> distinct;
  for (const auto& r : system_equiv) {
    EXPECT_LE(r.Schoenflies.size(), schoenflies_width);
    distinct.insert(r.Schoenflies);
  }
  // No two groups may share a symbol, so 230 rows must give 230 different texts.
  EXPECT_EQ(distinct.size(), 230u);
}

TEST(ConventionsTable, DistinctTextsAndIdentities) {
  set_system_equiv();
  struct Column {
    // A pointer to member lets one loop check all four text columns.
    std::string System_Equiv_Type::*field;
    std::size_t width;
    const char* identity;
    // Number of different texts in the column. Together with the number of identities it reveals a
    // changed row without listing the whole column.
    std::size_t distinct;
    int identities;
  };
  const Column columns[] = {{&System_Equiv_Type::ML, ml_width, "x,y,z", 16, 181},
                            {&System_Equiv_Type::KO, ko_width, " x,y,z", 47, 130},
                            {&System_Equiv_Type::BC, bc_width, " x,y,z", 67, 75},
                            {&System_Equiv_Type::ZA, za_width, " x,y,z", 22, 183}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.identity);
    std::set<std::string> texts;
    int identities = 0;
    for (const auto& r : system_equiv) {
      const std::string& text = r.*c.field;
      EXPECT_LE(text.size(), c.width);
      EXPECT_EQ(trimmed_length(text), text.size());
      texts.insert(text);
      // The comparison adds 1 or 0.
      identities += text == c.identity;
    }
    EXPECT_EQ(texts.size(), c.distinct);
    EXPECT_EQ(identities, c.identities);
  }
}

// The determinant of a transformation is the ratio of the two cell volumes, so it can be predicted
// from the lattice type without knowing the text.
TEST(ConventionsTable, DeterminantsCountTheLatticePointsLost) {
  set_system_equiv();
  // Fills the generator table, whose first character in each row supplies the lattice letter used
  // below.
  generators_of("1");
  const std::set<int> rhombohedral = {146, 148, 155, 160, 161, 166, 167};
  // Groups whose transformation in this column swaps axes in a way that reverses handedness, hence
  // the determinant of -1.
  const std::set<int> axes_exchanged = {26, 30, 62, 63, 64};
  for (int n = 1; n <= system_equiv_rows; ++n) {
    SCOPED_TRACE(n);
    const System_Equiv_Type& r = at1(system_equiv, n);
    const int points = lattice_points(at1(std_generator_table, n)[0]);
    EXPECT_EQ(determinant_of_text(r.ML), 1);
    EXPECT_EQ(determinant_of_text(r.KO), rhombohedral.count(n) ? 3 : axes_exchanged.count(n) ? -1 : 1);
    // Here the new cell is primitive, so the determinant equals the lattice points of the old
    // cell. For group 230, " y+z,x+z,x+y" gives 2, as expected of a body-centred cell.
    EXPECT_EQ(determinant_of_text(r.BC), points);
    EXPECT_EQ(determinant_of_text(r.ZA), rhombohedral.count(n) ? 3 : 1);
  }
  EXPECT_EQ(determinant_of_text(at1(system_equiv, 22).BC), 4);
  EXPECT_EQ(determinant_of_text(at1(system_equiv, 229).BC), 2);
}

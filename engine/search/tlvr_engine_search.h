// Global searches for starting models: the Monte Carlo search (|Cry| 2) and
// the simulated annealing (|Cry| 3) of the phases whose integrated data (or
// profile points of a .spr file) the run gives, with what they share: the
// annealing cost over the atom-reflection table, the places of the searched
// parameters and their moves, the kept solutions and the solution files.
//
// A searched parameter is a parameter number with a limits line (NUMPAR not
// 0, limits VLIM1 and VLIM2, ILI(i) the number of the i-th line); every
// place of the model that carries it moves with it, the first place met by
// the shift itself, the others (its followers) by their multiplier times
// the shift. The places are walked in one order: the 64 slots of each atom
// of the phase, the 1800 profile slots of the phase in the pattern, then the
// two populations of each domain of the phase's magnetic-domain set.
//
// Monte Carlo search (tlvr_engine_search_monte_carlo.cpp)
//     Monte_Carlo_Search(1);   // every phase of pattern 1 with |Irf| 4
// draws Nconfg configurations within the limits, keeps the Nsolu best by
// RF2 (Kept_Cost, SOLUC), lists them on the screen and in .out and .sum,
// loads the best, evaluates it on the whole block, rescales, and writes
// <code>.so1 .. <code>.so9 (Write_So_File).
//
// Random numbers: every draw of the searches is Search_Random(), a uniform
// number in [0, 1) of the stream Set_Random_Seed seeds (the same seed, the
// same draws); a test may put its own source in Search_Uniform_Source.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_engine_test_override.h"

namespace tlvr::engine {

// ------------------------------------------------------------ the searches
// The simulated-annealing search of a run whose |Cry| is 3 over the np
// parameters with limits (the run driver passes pattern 1 and Nre): every
// phase of the pattern with Irf 4 or -4 in turn, temperatures T_ini,
// T_ini Anneal, ..., NCyclM cycles each (every parameter moved once per
// cycle, the Metropolis test, the first NumThCyc cycles not counted), the
// steps adapted after each temperature (NAlgor 0 or 1), the Nsolu best
// configurations kept; at the end of a phase its best configuration is put
// into the model and its cost over the whole block becomes its R_Bragg.
// Writes <code>.anl, <code>.cfg (<code>.snl with Ls2 6, simann.pxt with Ls2
// 4 or 5), the reports on the screen, .out and .sum, and the .so files. A
// test of the run driver may put an action in its place.
//     Simulated_Annealing(1, Run_Flags.Nre);
void Simulated_Annealing(int pattern, int np);
inline Test_Override<void(int pattern, int np)> Simulated_Annealing_Override =
    Program_Record(Simulated_Annealing_Override);
// The writers of the current structure that the annealing calls after every
// cycle; the run driver gives them (they belong to the output): the viewer's
// scene file of a phase (phase, atom offset, unit, magnetic selector 0, -1
// or -10), the scene file of a mode phase (Jbt 6 or -6) and the listing of
// a magnetic structure on the snapshot file. An unset writer writes
// nothing.
struct Annealing_Structure_Writers_Type {
  std::function<void(int phase, int offset, int unit, int selector)> scene;
  std::function<void(int phase, int unit)> mode_scene;
  std::function<void(int phase, int offset, int unit)> magnetic_snapshot;
};
inline Annealing_Structure_Writers_Type Annealing_Structure_Writers = Run_Record(Annealing_Structure_Writers);

// The Monte Carlo search of a run whose |Cry| is 2 (-2: the same search
// under the title of a grid search). A test of the run driver may put an
// action in its place.
void Monte_Carlo_Search(int pattern);
inline Test_Override<void(int pattern)> Monte_Carlo_Search_Override = Program_Record(Monte_Carlo_Search_Override);

// ------------------------------------------------------- random numbers
inline std::function<float()> Search_Uniform_Source = Program_Record(Search_Uniform_Source);
float Search_Random();

// -------------------------------------------------------- kept solutions
// The cost of each kept solution in increasing order (solution k at
// at1(Kept_Cost, k)); the parameter values of solution k are column k of
// SOLUC. Written by List_Configuration; read by Load_Best_Solution, the
// listings and Write_So_File.
inline std::array<float, Max_Solutions> Kept_Cost = Data_Record(Kept_Cost);
// The start value of the kept costs of a Monte Carlo search.
inline constexpr float Monte_Carlo_Start_Cost = 9.9999e24f;

// Inserts the model's current values of the searched parameters (their first
// places, domain populations included) with its cost as kept solution
// `position`, moving the later ones down (the last drops out). With a
// non-zero print flag the parameter listing follows on the screen, preceded
// by " -> Parameters of configuration no.: " unless the configuration
// number is 1.
void List_Configuration(int pattern, int position, int configuration, int phase, int offset, int nat, float cost,
                        int print);
// Puts kept solution 1 into the model: the first place of each searched
// parameter takes its value, the followers move by multiplier times the
// shift.
void Load_Best_Solution(int pattern, int phase, int offset, int nat);
// One random configuration: the first place of each searched parameter among
// the atoms and profile slots takes lower + (upper - lower) u, the followers
// move with it. Domain populations are never drawn.
void Draw_Random_Configuration(int pattern, int phase, int offset, int nat);
// The evaluation of a Monte Carlo configuration on the reflections last
// down to lo of the phase's block: FF (with the magnetic part), the
// extinction and the RF2 against the observations whose sum is obs_sum,
// after the scale ratio (obs_sum over the calculated sum, with Nscalef not
// 0 and a calculated sum not 0; else 1), which `ratio` receives.
float Monte_Carlo_Rf2(int pattern, int phase, int offset, int last, int lo, float obs_sum, float* ratio = nullptr);
// Offers configuration t of the Monte Carlo search with its RF2 to the
// kept list: it goes before the first kept cost above it (a tie after its
// equal) with its screen lines, the title before every fourth insertion
// (counted in `insertions`). Returns its position, 0 when it is dropped.
int Offer_Configuration(int pattern, int t, int phase, int offset, int nat, float rf2, int& insertions,
                        std::string_view title);
// The parameter listing of kept solution `position` on the screen: groups of
// eight searched parameters, their numbers (8I9) over their values (8F9.4).
void List_Solution_Parameters(int position);

// ------------------------------------------------------ the annealing cost
// The cost of the phase's current configuration over its reflections top
// down to low: every reflection's intensity factor from the atom-reflection
// table (FF, with the magnetic part in Magnetic_FF), an R-factor in percent
// against the integrated observations (groups of overlapped reflections
// compared with the observation that closes them) or, when pattern's Ipr is
// -1 or -2, against the run's .spr points; a reduced chi2 when the
// annealing's Accept was given negative. With Nscalef not 0 the scales are
// normalised first (a zero calculated sum leaves them as they were). With
// the option ("plot") the observed and calculated values are copied into Y,
// YC and TXV of the pattern for the live plot.
void Annealing_Cost(int pattern, int phase, int offset, int top, int low, float obs_sum, float& cost,
                    std::optional<std::string_view> option = std::nullopt);

// ------------------------------------------ places of the searched parameters
// The occurrence tables of one phase's searched parameters: entry i (1..np)
// of each table holds the first place of parameter i, the entries after np
// the further places in parameter order; an atom place is a x 65 + slot, a
// profile place its slot, a domain place d (population 1 of domain d) or
// nd + d (population 2). count(i) is +c for c atom places, -c for c profile
// or domain places, 0 for none; profile places are searched only when no
// atom place exists, domain places only when neither exists. The tables are
// as long as the places found.
struct Occurrence_Map {
  std::vector<int> atom, profile, domain;  // entry e at index e - 1
  std::vector<int> count;                  // parameter i at index i - 1
  // The values the last move changed, as they were before it, so that its
  // undo gives them back exactly.
  std::vector<std::pair<float*, float>> before_last_move;
};
void Map_Searched_Parameters(int pattern, int phase, int nat, int offset, int np, Occurrence_Map& map);
// DVX(p) := the current value of the first place of every parameter number
// p of the phase (atoms, profile slots, domain populations).
void Gather_Phase_Parameters(int pattern, int phase, int offset, int nat);
// Gives searched parameter i the value: its first place takes it, every
// further place moves by its multiplier times the shift (DERIV keeps the old
// value, SHF the shift).
void Set_Parameter_Value(int pattern, int phase, int offset, int nat, int i, float value);

// Applies the shift to every place of searched parameter i: the atom or
// profile places by their multipliers (the cursor, at np before the first
// parameter of a cycle, passes over the further places), or the population
// of a domain against the set's dependent population, the shift halved
// (halved set) until the dependent one stays within [0, 1]. When the
// dependent population lies outside [0, 1] already the move changes nothing
// (shift 0, halved set).
void Annealing_Move(int pattern, int phase, int i, int& cursor, Occurrence_Map& map, float& shift, bool& halved);
// The trial of parameter i: current + (2r - 1) step, clamped to the limits
// (BoundCond 0) or wrapped once by the range (any other BoundCond; a step
// above the range can leave it outside, and it is used so), applied with
// Annealing_Move; the returned trial value follows a halved shift. `shift`
// and `halved` receive what was applied, for the undo.
float Annealing_Trial(int pattern, int phase, int i, int& cursor, Occurrence_Map& map, float current, float step,
                      float& shift, bool& halved);
// Undoes the last move, of parameter i: the cursor goes back to where the
// move started and every place it changed takes its value from before it
// (the negated shift, without the rounding of a second addition).
void Undo_Annealing_Move(int i, int& cursor, Occurrence_Map& map);
// The random start of a phase's search (n searched parameters): the
// populations of a domain set from the parameters given a negative step,
// then every other parameter drawn within its limits, all put into the
// model with Set_Parameter_Value. `trial` (n values) receives the
// configuration; a flagged parameter that no population carries keeps its
// control-file value.
void Annealing_Random_Start(int pattern, int phase, int offset, int nat, int n, std::vector<float>& trial);
// The switch move of entry j of the real/imaginary list: the switch of its
// coefficient becomes the nearest integer to a random number; the old value
// is returned for a rejection.
int Annealing_Switch_Move(int phase, int j);

// ------------------------------------------------------- orbit listing
// Every position equivalent to each atom of the phase under its group, one
// line 3F14.8, 10X, A each, on the unit; the first listing of a run names
// each atom (type and label), later ones leave 16 blanks.
void Write_Phase_Orbits(int phase, int offset, int unit);
inline bool Phase_Orbits_First_Listing = Data_Record(Phase_Orbits_First_Listing, [] { return true; });

// ---------------------------------------------------------- solution files
// Writes kept solution k (k = min(Nsolu, 9) down to 1) as <code>.so<k>: one
// control-file phase block for every phase, the searched atom parameters at
// the solution's values; the model ends with solution 1 in its atoms. A file
// that cannot be written gives its message; the others go on.
void Write_So_File(int pattern);

}  // namespace tlvr::engine

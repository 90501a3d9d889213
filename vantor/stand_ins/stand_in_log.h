// The record that every stand-in keeps: the routines of later parts of the
// program that are not built yet are stand-ins which record each call (with
// a short text of what they were given) and give the answer a test scripted,
// or their default answer. Each subsystem has one header of stand-ins
// (dialogs, readers, drawing, analysis, fitting, engine results, outside
// programs, and the program's own later commands); the part that builds a
// subsystem replaces its header's bodies and leaves the names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::stand_in {

struct Call {
  std::string routine;
  std::string detail;
};

// Every call of a stand-in since the last reset, in order.
const std::vector<Call>& calls();
void record(std::string_view routine, std::string detail = {});
// How many times the routine was called; the details of its calls.
int count(std::string_view routine);
std::vector<std::string> details(std::string_view routine);

// Answers scripted by a test, taken one per call in the order given.
void script(std::string_view routine, int answer);
std::optional<int> next_answer(std::string_view routine);

// Texts scripted by a test, taken one per call in the order given.
void script_text(std::string_view routine, std::string answer);
std::optional<std::string> next_text(std::string_view routine);

// A new command starts (the dispatcher calls this): the stand-ins that answer
// differently the first time a command asks count from here.
void new_command();
// How many times the routine was asked since the command started.
int asked_in_command(std::string_view routine);

// Forgets the calls and the scripted answers.
void reset();

}  // namespace vantor::stand_in

#include "stand_in_log.h"

#include <deque>
#include <map>

namespace vantor::stand_in {
namespace {

// The transparent comparator lets find take a string_view without building a string.
struct State {
  std::vector<Call> calls;
  std::map<std::string, std::deque<int>, std::less<>> answers;
  std::map<std::string, std::deque<std::string>, std::less<>> texts;
  std::size_t command_start = 0;
};

// Built on first use, so it is ready whichever unit calls first.
State& state() {
  static State s;
  return s;
}

}  // namespace

const std::vector<Call>& calls() { return state().calls; }

void record(std::string_view routine, std::string detail) {
  state().calls.push_back(Call{std::string(routine), std::move(detail)});
}

int count(std::string_view routine) {
  int n = 0;
  for (const Call& c : state().calls) n += c.routine == routine ? 1 : 0;
  return n;
}

std::vector<std::string> details(std::string_view routine) {
  std::vector<std::string> out;
  for (const Call& c : state().calls)
    if (c.routine == routine) out.push_back(c.detail);
  return out;
}

void script(std::string_view routine, int answer) {
  state().answers[std::string(routine)].push_back(answer);
}

std::optional<int> next_answer(std::string_view routine) {
  auto it = state().answers.find(routine);
  // A missing or used-up queue gives no value, which differs from a scripted 0.
  if (it == state().answers.end() || it->second.empty()) return std::nullopt;
  const int a = it->second.front();
  it->second.pop_front();
  return a;
}

void script_text(std::string_view routine, std::string answer) {
  state().texts[std::string(routine)].push_back(std::move(answer));
}

std::optional<std::string> next_text(std::string_view routine) {
  auto it = state().texts.find(routine);
  if (it == state().texts.end() || it->second.empty()) return std::nullopt;
  std::string a = it->second.front();
  it->second.pop_front();
  return a;
}

void new_command() { state().command_start = state().calls.size(); }

int asked_in_command(std::string_view routine) {
  int n = 0;
  const auto& c = state().calls;
  for (std::size_t k = state().command_start < c.size() ? state().command_start : c.size(); k < c.size(); ++k)
    n += c[k].routine == routine ? 1 : 0;
  return n;
}

void reset() {
  state().calls.clear();
  state().answers.clear();
  state().texts.clear();
  state().command_start = 0;
}

}  // namespace vantor::stand_in

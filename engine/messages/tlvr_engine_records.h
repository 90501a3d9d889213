// The engine's records and how each is made fresh. Every record that lives
// for the whole program (the engine's data, the run's files and messages,
// the program's settings) is declared with the value it starts from, and that
// declaration registers how the record is made fresh again, so that no list
// kept by hand can leave a record out:
//
//     inline Run_Flags_Type Run_Flags = Data_Record(Run_Flags);
//     inline Pattern_Flags_Table Pattern_Flags = Data_Record(Pattern_Flags, Fresh_Pattern_Flags);
//     inline std::string Control_Code = Program_Record(Control_Code);
//
// A job (one run of a control file, one run of a series) starts from
// Reset_Job_State: every run and data record as at the start of the program,
// the program's records as the program set them. The tests start from
// Reset_Program_State, which makes every record fresh, the program's too.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>  // move
#include <vector>

namespace tlvr::engine {

// What a record belongs to.
enum class Record_Scope {
  // The program's settings and what it keeps over its jobs: the codes and
  // folders of its files, the series it runs, where its messages go, whether
  // a run failed, its windows. Fresh at the start of the program only.
  program,
  // A run's own files, messages, dates and failure notes, which the run
  // driver sets before the control file is read, and the reader's own
  // memory of the reading. Fresh at each job's start.
  run,
  // The limits of the dimension file and the dynamic arrays they size, with
  // their accounts: allocated by each reading of a control file, released
  // at each job's start and cleared (not released) by the reader's reset.
  arrays,
  // The engine's data: everything the control file, the set-up, the cycles
  // and the output make of a job. Fresh at each job's start and again at the
  // reset of the control-file reader (Reset_Engine_Data).
  data,
};

namespace detail {

struct Fresh_Record {
  Record_Scope scope;
  std::function<void()> put_fresh;
};
// The registered records in the order their declarations were initialised.
inline std::vector<Fresh_Record>& fresh_records() {
  static std::vector<Fresh_Record> records;
  return records;
}

template <class T, class Make>
T registered(T& record, Record_Scope scope, Make make) {
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(make())>, T>, "the fresh value is of the record's type");
  fresh_records().push_back({scope, [&record, make] { record = make(); }});
  return make();
}

template <class T>
T value_initialised() {
  return T{};
}

// The declaration of a record of a scope: its fresh value is that of `make`,
// or its type's value-initialised value when no `make` is given.
template <class T, class... Make>
T declared(T& record, Record_Scope scope, Make... make) {
  static_assert(sizeof...(Make) <= 1, "one way to make the record fresh");
  if constexpr (sizeof...(Make) == 0)
    return registered(record, scope, value_initialised<T>);
  else
    return registered(record, scope, std::move(make)...);
}

}  // namespace detail

// The declaration of a record: registers how the record is made fresh (its
// type's value-initialised value, or what `make` returns) and gives that
// value to the declaration.
template <class T, class... Make>
T Program_Record(T& record, Make... make) {
  return detail::declared(record, Record_Scope::program, std::move(make)...);
}
template <class T, class... Make>
T Run_Record(T& record, Make... make) {
  return detail::declared(record, Record_Scope::run, std::move(make)...);
}
template <class T, class... Make>
T Arrays_Record(T& record, Make... make) {
  return detail::declared(record, Record_Scope::arrays, std::move(make)...);
}
template <class T, class... Make>
T Data_Record(T& record, Make... make) {
  return detail::declared(record, Record_Scope::data, std::move(make)...);
}

// Makes every record of the scope fresh.
void Reset_Records(Record_Scope scope);
// The state every job starts from: every run, arrays and data record fresh
// (the engine's dynamic arrays released), the program's records kept. Called by
// the run driver at the start of each run, and so by every front end and
// every series, and by the tests that start a job.
void Reset_Job_State();
// The state of the program at its start: every record fresh, the program's
// too. The tests' fresh state.
void Reset_Program_State();

}  // namespace tlvr::engine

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
//
// The same registration copies the records of a scope and puts them back
// (Copy_Records), so that what may fail (a reading that resets every data
// record first) can be undone whole, again without a list kept by hand.
#pragma once

#include <array>
#include <concepts>  // equality_comparable
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>  // shared_ptr
#include <optional>
#include <set>
#include <type_traits>
#include <utility>  // move, pair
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

// A copy of one record: what puts it back, and whether the record still
// holds the copy's value (empty for a type without ==).
struct Copied_Record {
  std::function<void()> put_back;
  std::function<bool()> unchanged;
};

struct Fresh_Record {
  Record_Scope scope;
  std::function<void()> put_fresh;
  // Empty for a record of the program that cannot be copied.
  std::function<Copied_Record()> copy;
};
// The registered records in the order their declarations were initialised.
inline std::vector<Fresh_Record>& fresh_records() {
  static std::vector<Fresh_Record> records;
  return records;
}

// Whether values of T compare with == through and through: the standard
// containers say they do whatever they hold, so their elements are asked.
template <class T>
struct Comparable : std::bool_constant<std::equality_comparable<T>> {};
template <class T, class A>
struct Comparable<std::vector<T, A>> : Comparable<T> {};
template <class T, std::size_t N>
struct Comparable<std::array<T, N>> : Comparable<T> {};
template <class T>
struct Comparable<std::optional<T>> : Comparable<T> {};
template <class T, class C, class A>
struct Comparable<std::set<T, C, A>> : Comparable<T> {};
template <class K, class V, class C, class A>
struct Comparable<std::map<K, V, C, A>> : std::bool_constant<Comparable<K>::value && Comparable<V>::value> {};
template <class A, class B>
struct Comparable<std::pair<A, B>> : std::bool_constant<Comparable<A>::value && Comparable<B>::value> {};

// The copy of a record; with `compared`, for a type that compares, also
// the test whether the record still holds it (the records of a job compare,
// but for the caches of work in hand, so that a copy of them can tell a
// record that changed).
template <bool compared, class T>
Copied_Record copied(T& record) {
  const auto held = std::make_shared<const T>(record);
  Copied_Record c;
  c.put_back = [&record, held] { record = *held; };
  if constexpr (compared && Comparable<T>::value) c.unchanged = [&record, held] { return record == *held; };
  return c;
}

template <bool compared, class T, class Make>
T registered(T& record, Record_Scope scope, Make make) {
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(make())>, T>, "the fresh value is of the record's type");
  std::function<Copied_Record()> copy;
  if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>)
    copy = [&record] { return copied<compared>(record); };
  fresh_records().push_back({scope, [&record, make] { record = make(); }, std::move(copy)});
  return make();
}

template <class T>
T value_initialised() {
  return T{};
}

// The declaration of a record of a scope: its fresh value is that of `make`,
// or its type's value-initialised value when no `make` is given.
template <bool compared, class T, class... Make>
T declared(T& record, Record_Scope scope, Make... make) {
  static_assert(sizeof...(Make) <= 1, "one way to make the record fresh");
  if constexpr (sizeof...(Make) == 0)
    return registered<compared>(record, scope, value_initialised<T>);
  else
    return registered<compared>(record, scope, std::move(make)...);
}

}  // namespace detail

// The declaration of a record: registers how the record is made fresh (its
// type's value-initialised value, or what `make` returns) and gives that
// value to the declaration.
template <class T, class... Make>
T Program_Record(T& record, Make... make) {
  return detail::declared<false>(record, Record_Scope::program, std::move(make)...);
}
template <class T, class... Make>
T Run_Record(T& record, Make... make) {
  return detail::declared<false>(record, Record_Scope::run, std::move(make)...);
}
template <class T, class... Make>
T Arrays_Record(T& record, Make... make) {
  static_assert(std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>, "a record of a job is copied whole");
  return detail::declared<true>(record, Record_Scope::arrays, std::move(make)...);
}
template <class T, class... Make>
T Data_Record(T& record, Make... make) {
  static_assert(std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>, "a record of a job is copied whole");
  return detail::declared<true>(record, Record_Scope::data, std::move(make)...);
}

// Makes every record of the scope fresh.
void Reset_Records(Record_Scope scope);

// A copy of every registered record of some scopes, each beside its
// registration: Put_Back gives every one back the value it held when the
// copy was taken. Changed names (by their place in the copy) the records
// that no longer hold it: a record of the engine's data and arrays whose
// type compares (every one but the caches of work in hand); one of another
// scope, or a cache, is taken as held.
class Record_Copy {
 public:
  void Put_Back() const;
  std::size_t Size() const { return records_.size(); }
  std::vector<std::size_t> Changed() const;
  // The records copied that Changed cannot tell (of the program and the
  // run, and the caches).
  std::size_t Uncompared() const;

 private:
  friend Record_Copy Copy_Records(std::initializer_list<Record_Scope> scopes);
  std::vector<detail::Copied_Record> records_;
};
Record_Copy Copy_Records(std::initializer_list<Record_Scope> scopes);
// The number of registered records of the scope.
std::size_t Record_Count(Record_Scope scope);
// The state every job starts from: every run, arrays and data record fresh
// (the engine's dynamic arrays released), the program's records kept. Called by
// the run driver at the start of each run, and so by every front end and
// every series, and by the tests that start a job.
void Reset_Job_State();
// The state of the program at its start: every record fresh, the program's
// too. The tests' fresh state.
void Reset_Program_State();

}  // namespace tlvr::engine

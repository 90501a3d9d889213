// The resets over the registered records: of one scope, of a job and of the
// whole program; and the copies of the records of some scopes.
#include "tlvr_engine_records.h"

namespace tlvr::engine {

// Runs in registration order: each put_fresh assigns a newly made value to the record itself, so
// references to the record stay valid. A scope with no records changes nothing.
void Reset_Records(Record_Scope scope) {
  for (const detail::Fresh_Record& record : detail::fresh_records())
    if (record.scope == scope) record.put_fresh();
}

Record_Copy Copy_Records(std::initializer_list<Record_Scope> scopes) {
  Record_Copy copy;
  // A scope named twice copies its records twice. Records without a copy function are left out, so
  // Size can be below the sum of Record_Count over the scopes.
  for (const detail::Fresh_Record& record : detail::fresh_records())
    for (const Record_Scope scope : scopes)
      if (record.scope == scope && record.copy) copy.records_.push_back(record.copy());
  return copy;
}

void Record_Copy::Put_Back() const {
  for (const detail::Copied_Record& record : records_) record.put_back();
}

std::vector<std::size_t> Record_Copy::Changed() const {
  std::vector<std::size_t> changed;
  // The numbers are places in this copy, not in fresh_records, and a record without a test is
  // passed over.
  for (std::size_t k = 0; k < records_.size(); ++k)
    if (records_[k].unchanged && !records_[k].unchanged()) changed.push_back(k);
  return changed;
}

std::size_t Record_Copy::Uncompared() const {
  std::size_t n = 0;
  for (const detail::Copied_Record& record : records_) n += record.unchanged ? 0 : 1;
  return n;
}

std::size_t Record_Count(Record_Scope scope) {
  std::size_t n = 0;
  for (const detail::Fresh_Record& record : detail::fresh_records()) n += record.scope == scope ? 1 : 0;
  return n;
}

void Reset_Job_State() {
  Reset_Records(Record_Scope::run);
  Reset_Records(Record_Scope::arrays);
  Reset_Records(Record_Scope::data);
}

void Reset_Program_State() {
  // The job's scopes follow in Reset_Job_State, so the two together cover all four scopes.
  Reset_Records(Record_Scope::program);
  Reset_Job_State();
}

}  // namespace tlvr::engine

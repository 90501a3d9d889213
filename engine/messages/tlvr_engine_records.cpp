// The resets over the registered records: of one scope, of a job and of the
// whole program.
#include "tlvr_engine_records.h"

namespace tlvr::engine {

void Reset_Records(Record_Scope scope) {
  for (const detail::Fresh_Record& record : detail::fresh_records())
    if (record.scope == scope) record.put_fresh();
}

void Reset_Job_State() {
  Reset_Records(Record_Scope::run);
  Reset_Records(Record_Scope::arrays);
  Reset_Records(Record_Scope::data);
}

void Reset_Program_State() {
  Reset_Records(Record_Scope::program);
  Reset_Job_State();
}

}  // namespace tlvr::engine

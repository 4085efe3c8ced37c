// The database's queue of texts for GetLastDBError: one list in the state record, oldest first,
// capped so that a caller who never drains it cannot make it grow without bound.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"

namespace {

// Longer texts are replaced, as the record's text field leaves room for a caller's prefix.
constexpr int kMaxText = 924;
const char kTooBig[] = "CRITICAL ERROR: The real error msg is to big.";

}  // namespace

XLONG CDBConn::HandleError(const char* format, ...) {
  if (!glb) return 0;
  auto* e = static_cast<obdbError*>(XALLOC(sizeof(obdbError)));
  if (!e) return xErrorTxt("HandleError, Unable to allocate memory for error struct");
  memset(e, 0, sizeof(*e));
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(e->text, sizeof(e->text), format, args);
  va_end(args);
  if (n < 0 || n > kMaxText) snprintf(e->text, sizeof(e->text), "%s", kTooBig);
  e->length = static_cast<XULONG>(strlen(e->text));

  if (!glb->dbErrors) glb->dbErrors = new CLList;
  CLList* queue = glb->dbErrors;
  if (!queue || !queue->InsertLast(e)) {
    XFREE(e);
    return xErrorTxt("HandleError, Unable to allocate memory for error struct");
  }
  if (queue->GetNumNodes() > XDB_ERROR_QUEUE_CAP) {
    queue->First();
    queue->DeleteData();
    queue->Delete();
  }
  return 0;
}

obdbError* CDBConn::GetLastDBError() {
  CLList* queue = glb ? glb->dbErrors : nullptr;
  if (!queue || !queue->First()) return nullptr;
  auto* e = static_cast<obdbError*>(queue->Get());
  queue->Delete();
  return e;
}

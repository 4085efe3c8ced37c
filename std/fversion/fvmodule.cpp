#include "std/fversion/fvmodule.h"

#include "std/fversion/fvfile.h"

CFVModule::~CFVModule() {
  for (normFiles.First(); normFiles.Exists(); normFiles.Next())
    delete static_cast<CFVNormFile*>(normFiles.Get());
  for (indFiles.First(); indFiles.Exists(); indFiles.Next())
    delete static_cast<CFVIndFile*>(indFiles.Get());
  normFiles.KillAll();
  indFiles.KillAll();
  FvFree(name);
  FvFree(description);
  FvFree(className);
}

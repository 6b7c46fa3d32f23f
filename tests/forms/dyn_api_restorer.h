#pragma once
// Tests overwrite the run-time resolved functions to force a fallback or to
// put in a fake; this puts every table back as it was when the test ends.
#include "dyn_api.h"
#include "ui_libraries.h"

class TDynApiRestorer {
public:
  TDynApiRestorer() : FSaved(DynApi()), FSavedShcore(ShcoreApi()) {}
  ~TDynApiRestorer() {
    DynApi() = FSaved;
    ShcoreApi() = FSavedShcore;
  }
  TDynApiRestorer(const TDynApiRestorer&) = delete;
  TDynApiRestorer& operator=(const TDynApiRestorer&) = delete;

private:
  TDynApi FSaved;
  TShcoreApi FSavedShcore;
};

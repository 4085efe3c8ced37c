#pragma once
// A dialog the player must answer before anything else stands over the windows behind it
// greyed, as the lobby stands greyed under its own dialogs: each window shown behind it is drawn
// once more and greyed into the screen's persistent picture, then hidden, so none of it looks or
// is usable. What was greyed already (a lobby behind) is not greyed twice. When it ends, the
// picture is as it was and the windows show again.
#include <vector>

#include "corvex/core/types.h"

class CWindowBase;

class CORVEX_API CDimmedBelow {
public:
  // `front` is shown over the others when it returns; nothing is greyed without a screen.
  explicit CDimmedBelow(CWindowBase* front);
  ~CDimmedBelow();
  CDimmedBelow(const CDimmedBelow&) = delete;
  CDimmedBelow& operator=(const CDimmedBelow&) = delete;

private:
  std::vector<CWindowBase*> below;  // hidden here, shown again at the end
  std::vector<XUBYTE> picture;      // the persistent picture before the grey
  XLONG width = 0, height = 0, pitch = 0;
};

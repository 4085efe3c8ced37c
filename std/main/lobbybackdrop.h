#pragma once
// The lobby greyed under a message box, as under the lobby's own dialogs: the box stands over a
// grey picture of the lobby whose windows are gone, so nothing behind it looks usable, and the
// lobby comes back bright when the last box closes. One step before each frame is drawn: the box
// is hidden for the one frame whose picture is greyed, so it never stays painted in that picture.
#include "corvex/core/msgsys.h"

class CClientDialogs;
class MainClient;

class CLobbyBackdrop : public CMsgSys {
public:
  CLobbyBackdrop(MainClient* lobby, CClientDialogs* boxes);
  ~CLobbyBackdrop() override;
  CLobbyBackdrop(const CLobbyBackdrop&) = delete;
  CLobbyBackdrop& operator=(const CLobbyBackdrop&) = delete;

  // Listens to the frames; 1, or 0 when it cannot.
  XLONG Start();
  // Whether the lobby is greyed under a box now (the grey picture is taken).
  bool Greyed() const { return step != IDLE; }
  // The lobby machine hides or shows the lobby itself: the boxes stand as they are, and the
  // backdrop leaves the lobby to it.
  void Release();
  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;

private:
  enum TStep { IDLE, GREYING, DIMMED };
  bool BoxOpen();
  void ShowBoxes(bool show);

  MainClient* lobby;
  CClientDialogs* boxes;
  TStep step = IDLE;
};

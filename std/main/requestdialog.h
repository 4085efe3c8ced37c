#pragma once
// A lobby dialog that sends one request and waits for its answer: OK submits, cancel or close
// gives up; an answer with "Success" accepts, one with "Message" shows why it was refused and
// the player tries again; no answer in 2000 turns gives the dialog back.
#include <memory>

#include "corvex/core/types.h"
#include "corvex/gui/dimbelow.h"
#include "std/main/lobbycontext.h"

class CDialog;

class CRequestDialog {
public:
  CRequestDialog(const char* answerItem, XLONG refusedTitle)
      : answerItem(answerItem), refusedTitle(refusedTitle) {}
  virtual ~CRequestDialog();
  CRequestDialog(const CRequestDialog&) = delete;
  CRequestDialog& operator=(const CRequestDialog&) = delete;

protected:
  enum : XLONG { EDITING = 0, SUBMIT = 1, WAITING = 2, ACCEPTED = 3, CANCELLED = 4 };

  // Opens window `id`; 0 when it cannot be made.
  XLONG Open(const TLobbyContext& lobby, XLONG id);
  // Turns until the request is accepted (1) or the player gives up or quits (0).
  XLONG Wait();
  // Checks the fields; sends the request and calls StartWait, or goes back to editing.
  virtual void Submit() = 0;
  void StartWait();
  void Close();

  const TLobbyContext* context = nullptr;
  CDialog* window = nullptr;
  XLONG state = EDITING;

private:
  static void OnWindow(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  void ReadAnswer();

  const char* answerItem;
  XLONG refusedTitle;
  XLONG turns = 0;
  std::unique_ptr<CDimmedBelow> dimmed;  // the windows behind, greyed while it stands
};

#pragma once
// The client side of a table's creation: shows the game's options dialog (window 110 of its
// options script), sends the chosen control values and waits for the server's answer.
#include "corvex/comm/commnode.h"
#include "corvex/core/types.h"

class CClientTableBase;
class CDialog;
class CResData;

class CClientCreateTable {
public:
  enum : XLONG {
    STATE_RESERVE = 0,
    STATE_SETUP = 1,
    STATE_DIALOG = 2,
    STATE_SEND = 3,
    STATE_WAIT = 4,
    STATE_CANCELLED = 5
  };
  static constexpr XLONG DIALOG_ID = 110;
  static constexpr XLONG BUTTON_OK = 200;
  static constexpr XLONG BUTTON_CANCEL = 201;
  // Resource value: the number of controls; the ids follow at 20001 and up.
  static constexpr XLONG CONTROLS_VALUE = 20000;
  static constexpr XLONG MAX_CONTROLS = 1000;

  CClientCreateTable() = default;
  ~CClientCreateTable();
  CClientCreateTable(const CClientCreateTable&) = delete;
  CClientCreateTable& operator=(const CClientCreateTable&) = delete;

  void Init(XULONG user, CCommNode* node, CClientTableBase* table);
  XLONG SetOptionsFileName(const char* name);
  void FreeOptionsFileName();
  // One turn; `done` and `refused` say how the handshake ended. 0 on a failure.
  XLONG Handler(XLONG& done, XLONG& refused);
  XLONG GetState() const { return state; }
  CDialog* GetDialog() const { return dialog; }
  // The dialog's buttons.
  void OnButton(XLONG id);

private:
  XLONG SendReserve();
  XLONG SetupOptions();
  XLONG SendOptions();
  XLONG WaitAnswer(XLONG& done, XLONG& refused);
  void CloseDialog();

  XULONG userId = 0;
  CCommNode* slotAllocNode = nullptr;
  XLONG state = STATE_RESERVE;
  CDialog* dialog = nullptr;
  CResData* res = nullptr;
  CClientTableBase* table = nullptr;
  char* optionsFile = nullptr;
};

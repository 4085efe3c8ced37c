#pragma once
// The table selection window's requests on the lobby node: create a table, join one, or ask the
// players of a private table to let one in; and the readers of their answers. Every request
// names its table by the table number OR'ed into the base table id (the table type), as the
// casino's servers expect; for the table types we ship that is the same as adding them.
#include "corvex/core/types.h"

class CCommNode;
class CKCBL;

class CTableRequest {
public:
  // The text of a join request is cut to this many characters.
  static constexpr XLONG REQUEST_TEXT = 100;

  // Stores the base table id and the lobby node; 1.
  XLONG Init(XULONG baseTableId, CCommNode* lobbyNode);
  // Forgets everything (all four words 0).
  void Exit();

  // Each sends one packet and keeps the table id it named; 0 when it could not be sent.
  XLONG CreateTable(XLONG table);
  XLONG JoinTable(XLONG table);
  XLONG RequestJoin(XLONG table, const char* text);

  // Looks for the answer `item` ("ProcessCreated", "RequestPending", "RequestAnswer") in a
  // received document. `arrived` tells whether it stood there; its "Answer" sets the answer
  // flag. 0 when the answer holds no "Answer" ("Couldn't get answer" recorded). A refused
  // "ProcessCreated" shows "Create Table Failed!" with the server's message.
  XLONG ReadAnswer(CKCBL& doc, const char* item, XLONG* arrived);

  XULONG RequestedTableId() const { return tableId; }
  XLONG AnswerFlag() const { return static_cast<XLONG>(answer); }

private:
  XLONG Send(const char* request, XLONG table, const char* text);

  XULONG tableId = 0;
  XULONG answer = 0;
  XULONG baseTableId = 0;
  CCommNode* node = nullptr;
};

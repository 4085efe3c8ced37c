/*
 * Keeps a pile's cards as value/object pairs made through the owning table, plus a separate list
 * of move lists it also owns. Cards are addressed 1-based and move lists 0-based; the table pairs
 * card i with move list i - 1 when snapping. The destructor stops each move list on the table
 * before deleting it.
 */
#include "std/table/cardstack3d.h"

#include <algorithm>

#include "corvex/core/error.h"
#include "std/table/cardtable3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"

CCardStack3D::~CCardStack3D() {
  Clear();
  for (moveLists.First(); moveLists.Exists(); moveLists.Next()) {
    CMoveList* list = static_cast<CMoveList*>(moveLists.Get());
    if (table) table->StopMoveList(list);
    delete list;
  }
  moveLists.KillAll();
}

XLONG CCardStack3D::AddCard(XLONG card) {
  if (!table) return xErrorTxt("CCardStack3D::AddCard: the stack has no table");
  XLONG suit, value;
  // A face-down or out-of-deck number gives suit and value -1, so the table builds the object with
  // the back texture.
  CCardTable3D::SplitCard(card, suit, value);
  CObject3D* object = table->CreateCardObject(suit, value);
  if (!object) return 0;
  TCard* entry = new TCard{card, object};
  if (!cards.InsertLast(entry)) {
    // Neither the object nor the entry is kept when the list cannot take them.
    delete object;
    delete entry;
    return xErrorTxt("CCardStack3D::AddCard: no memory");
  }
  return 1;
}

void CCardStack3D::RemoveLastCard() {
  // Last() moves the list cursor to the top card, and Get and Delete act on that node; the move
  // lists are not touched.
  if (!cards.Last()) return;
  TCard* entry = static_cast<TCard*>(cards.Get());
  cards.Delete();
  delete entry->object;
  delete entry;
}

void CCardStack3D::Clear() {
  while (cards.GetNumNodes() > 0) RemoveLastCard();
}

XLONG CCardStack3D::GetLastCard() {
  return cards.Last() ? static_cast<TCard*>(cards.Get())->value : -1;
}

// Walks from the first card, so index 1 is the bottom of the pile and GetNumCards() the top.
CCardStack3D::TCard* CCardStack3D::CardAt(XLONG index) {
  if (index < 1 || index > cards.GetNumNodes()) return nullptr;
  cards.First();
  for (XLONG k = 1; k < index; k++) cards.Next();
  return static_cast<TCard*>(cards.Get());
}

CObject3D* CCardStack3D::GetCard(XLONG index) {
  TCard* c = CardAt(index);
  return c ? c->object : nullptr;
}

XLONG CCardStack3D::GetCardValue(XLONG index) {
  TCard* c = CardAt(index);
  return c ? c->value : -1;
}

CMoveList* CCardStack3D::AddMoveList() {
  CMoveList* list = new CMoveList;
  if (!moveLists.InsertLast(list)) {
    delete list;
    xErrorTxt("CCardStack3D::AddMoveList: no memory");
    return nullptr;
  }
  return list;
}

CMoveList* CCardStack3D::GetMoveList(XLONG index) {
  if (index < 0 || index >= moveLists.GetNumNodes()) return nullptr;
  moveLists.First();
  for (XLONG k = 0; k < index; k++) moveLists.Next();
  return static_cast<CMoveList*>(moveLists.Get());
}

XLONG CCardStack3D::GetCardRect(XLONG index, CRect& r) {
  TCard* c = CardAt(index);
  // A card whose object has no rect yields 0, the same as a missing index.
  if (!c || !c->object->HasRect()) return 0;
  r = c->object->GetRect();
  return 1;
}

// Cards without a rect are skipped; the first found sets r and the rest widen it, and r is
// untouched when none has one.
XLONG CCardStack3D::GetClipRect(CRect& r) {
  XLONG found = 0;
  for (XLONG i = 1; i <= cards.GetNumNodes(); i++) {
    CRect c;
    if (!GetCardRect(i, c)) continue;
    if (!found)
      r = c;
    else
      r.Set(std::min(r.left, c.left), std::min(r.top, c.top), std::max(r.right, c.right),
            std::max(r.bottom, c.bottom));
    found = 1;
  }
  return found;
}

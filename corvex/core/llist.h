#pragma once
// The system's one container: a doubly linked list of untyped pointers with a cursor and a
// small stack of saved cursors. Data pointers belong to the caller unless an operation says it
// frees them (with xFreeMem).
#include "corvex/core/types.h"

struct TLNode {
  TLNode* next;
  TLNode* prev;
  void* data;
};

class CORVEX_API CLList {
public:
  static constexpr int STACK_SIZE = 32;

  CLList();
  ~CLList();
  CLList(const CLList&) = delete;
  CLList& operator=(const CLList&) = delete;

  XLONG GetNumNodes() const { return count; }
  // Counts the changes of the list's nodes, their order or data: equal counts, same list.
  XULONG Changes() const { return changes; }
  XLONG GetCurrNodeNr() const { return cursorNr; }
  // The cursor's moves, inline: every walk of a list takes one per node.
  short First() {
    current = first;
    cursorNr = 0;
    return current != nullptr;
  }
  short Last() {
    current = last;
    cursorNr = count - 1;
    return current != nullptr;
  }
  short Next() {
    if (!current) return 0;
    current = current->next;
    cursorNr++;
    return current != nullptr;
  }
  short Prev() {
    if (!current) return 0;
    current = current->prev;
    cursorNr--;
    return current != nullptr;
  }
  short Exists() const { return current != nullptr; }
  void* Get() const { return current ? current->data : nullptr; }
  short Push();
  short Pop();
  // With isNode 1, data is a node taken from a list by RemoveNode, linked in unchanged.
  short InsertFirst(void* data, int isNode = 0);
  short InsertLast(void* data, int isNode = 0);
  short InsertBefore(void* data, int isNode = 0);
  short InsertAfter(void* data, int isNode = 0);
  short Delete(int freeNode = 1);
  TLNode* RemoveNode();
  short DeleteData();
  short DeleteItem(void* data);
  short IsItemInList(void* data);
  short ItemExists(void* data) { return IsItemInList(data); }
  short IfNotInsertFirst(void* data);
  short IfNotInsertLast(void* data);
  short IfNotInsertBefore(void* data);
  short IfNotInsertAfter(void* data);
  short MoveFirst(XLONG n);
  void KillAll();
  void KillAllData();

private:
  TLNode* MakeNode(void* data, int isNode);
  void LinkFirst(TLNode* node);
  void LinkLast(TLNode* node);

  XLONG count;
  XLONG cursorNr;
  TLNode* first;
  TLNode* last;
  TLNode* current;
  struct TSaved {
    XLONG nr;
    TLNode* node;
  };
  // The saved cursors, STACK_SIZE of them, allocated at the first Push: most lists never push
  // (every KCBL chunk is a list), and inline they would be nine tenths of every list.
  TSaved* stack;
  XLONG depth;
  XULONG changes;
};

// A KCBL chunk: its list of item records and the chunk it stands in (null for the main chunk).
struct CORVEX_API TKCBLChunk {
  TKCBLChunk() : parent(nullptr) {}
  ~TKCBLChunk() { list.KillAll(); }
  CLList list;
  TKCBLChunk* parent;
};

struct CORVEX_API Node {
  XULONG words[6] = {0};
  CLList list;
};

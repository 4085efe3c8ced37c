/*
 * Implements CLList over nodes from xSysAllocMem, each holding one caller data pointer. Every
 * insert and removal corrects the cursor so cursorNr stays current's index, each change to links
 * or data bumps changes, and Push and Pop keep cursors on a stack allocated at the first Push.
 */
#include "corvex/core/llist.h"

#include "corvex/core/memory.h"

CLList::CLList()
    : count(0),
      cursorNr(0),
      first(nullptr),
      last(nullptr),
      current(nullptr),
      stack(nullptr),
      depth(0),
      changes(0) {}

// Releases only the cursor stack; owners empty the list first, as TKCBLChunk's destructor does
// with KillAll.
CLList::~CLList() { xSysFreeMem(stack); }

short CLList::Push() {
  // Fails with 0 once STACK_SIZE (32) cursors are saved or the stack cannot be allocated.
  if (depth >= STACK_SIZE) return 0;
  if (!stack) stack = static_cast<TSaved*>(xSysAllocMem(sizeof(TSaved) * STACK_SIZE));
  if (!stack) return 0;
  stack[depth].nr = cursorNr;
  stack[depth].node = current;
  depth++;
  return 1;
}

short CLList::Pop() {
  if (depth <= 0) return 0;
  depth--;
  cursorNr = stack[depth].nr;
  current = stack[depth].node;
  return 1;
}

TLNode* CLList::MakeNode(void* data, int isNode) {
  // A node from RemoveNode is reused with no allocation.
  if (isNode) return static_cast<TLNode*>(data);
  TLNode* node = static_cast<TLNode*>(xSysAllocMem(sizeof(TLNode)));
  if (node) node->data = data;
  return node;
}

void CLList::LinkFirst(TLNode* node) {
  node->prev = nullptr;
  node->next = first;
  if (first)
    first->prev = node;
  else
    last = node;
  first = node;
  count++;
  changes++;
}

void CLList::LinkLast(TLNode* node) {
  node->next = nullptr;
  node->prev = last;
  if (last)
    last->next = node;
  else
    first = node;
  last = node;
  count++;
  changes++;
}

short CLList::InsertFirst(void* data, int isNode) {
  TLNode* node = MakeNode(data, isNode);
  if (!node) return 0;
  LinkFirst(node);
  // A cursor already on the list gains one node ahead of it: index 2 becomes 3.
  if (count == 1) {
    current = node;
    cursorNr = 0;
  } else if (current) {
    cursorNr++;
  }
  return 1;
}

short CLList::InsertLast(void* data, int isNode) {
  TLNode* node = MakeNode(data, isNode);
  if (!node) return 0;
  LinkLast(node);
  if (count == 1) {
    current = node;
    cursorNr = 0;
  }
  return 1;
}

short CLList::InsertBefore(void* data, int isNode) {
  // With the cursor off the list the node goes at the end, cursor on it, so nothing is lost.
  if (!current) {
    if (!InsertLast(data, isNode)) return 0;
    // InsertLast moves the cursor only into an empty list.
    current = last;
    cursorNr = count - 1;
    return 1;
  }
  TLNode* node = MakeNode(data, isNode);
  if (!node) return 0;
  node->next = current;
  node->prev = current->prev;
  if (current->prev)
    current->prev->next = node;
  else
    first = node;
  current->prev = node;
  count++;
  changes++;
  cursorNr++;
  return 1;
}

short CLList::InsertAfter(void* data, int isNode) {
  if (!current) {
    if (!InsertLast(data, isNode)) return 0;
    current = last;
    cursorNr = count - 1;
    return 1;
  }
  TLNode* node = MakeNode(data, isNode);
  if (!node) return 0;
  node->prev = current;
  node->next = current->next;
  if (current->next)
    current->next->prev = node;
  else
    last = node;
  current->next = node;
  count++;
  changes++;
  current = node;
  cursorNr++;
  return 1;
}

TLNode* CLList::RemoveNode() {
  TLNode* node = current;
  if (!node) return nullptr;
  if (node->prev)
    node->prev->next = node->next;
  else
    first = node->next;
  // The next node inherits the removed index; removing the last node steps back, e.g. index 2 of 3
  // leaves index 1, and emptying the list turns -1 back to 0.
  if (node->next) {
    node->next->prev = node->prev;
    current = node->next;
  } else {
    last = node->prev;
    current = node->prev;
    cursorNr--;
  }
  count--;
  changes++;
  if (!count) cursorNr = 0;
  // Cleared links let the node go back in with isNode 1.
  node->next = node->prev = nullptr;
  return node;
}

short CLList::Delete(int freeNode) {
  TLNode* node = RemoveNode();
  if (!node) return 0;
  if (freeNode) xSysFreeMem(node);
  // 1 only while the cursor is still on a node.
  return current != nullptr;
}

short CLList::DeleteData() {
  if (!current || !current->data) return 0;
  xFreeMem(current->data, __FILE__, __LINE__);
  current->data = nullptr;
  changes++;
  return 1;
}

// A hit leaves the cursor on the match, which DeleteItem deletes; a miss leaves it off the list.
short CLList::IsItemInList(void* data) {
  for (First(); Exists(); Next())
    if (current->data == data) return 1;
  return 0;
}

short CLList::DeleteItem(void* data) {
  if (!IsItemInList(data)) return 0;
  Delete(1);
  return 1;
}

// After a miss the cursor is off the list, so the Before and After forms append at the end.
short CLList::IfNotInsertFirst(void* data) { return IsItemInList(data) ? 1 : InsertFirst(data); }
short CLList::IfNotInsertLast(void* data) { return IsItemInList(data) ? 1 : InsertLast(data); }
short CLList::IfNotInsertBefore(void* data) { return IsItemInList(data) ? 1 : InsertBefore(data); }
short CLList::IfNotInsertAfter(void* data) { return IsItemInList(data) ? 1 : InsertAfter(data); }

short CLList::MoveFirst(XLONG n) {
  // Moves the n nodes from the cursor on to the front: A B C D E, cursor on C, n 2 gives C D A B
  // E, cursor index 0.
  if (!current || current == first || n <= 0) return 0;
  TLNode* runEnd = current;
  for (XLONG i = 1; i < n; i++) {
    runEnd = runEnd->next;
    if (!runEnd) return 0;
  }
  TLNode* before = current->prev;
  before->next = runEnd->next;
  if (runEnd->next)
    runEnd->next->prev = before;
  else
    last = before;
  runEnd->next = first;
  first->prev = runEnd;
  current->prev = nullptr;
  first = current;
  cursorNr = 0;
  changes++;
  return 1;
}

void CLList::KillAll() {
  TLNode* node = first;
  while (node) {
    TLNode* next = node->next;
    xSysFreeMem(node);
    node = next;
  }
  first = last = current = nullptr;
  count = 0;
  cursorNr = 0;
  // Saved cursors would name freed nodes, so they are dropped.
  depth = 0;
  changes++;
}

// Data goes with xFreeMem before KillAll frees the nodes.
void CLList::KillAllData() {
  for (TLNode* node = first; node; node = node->next)
    if (node->data) xFreeMem(node->data, __FILE__, __LINE__);
  KillAll();
}

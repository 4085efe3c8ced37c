#pragma once
// The shoe the card games deal from: a number of 52-card decks mixed together. A draw picks one
// of the card values still in the shoe at random, whatever copies of it are left, and takes one
// copy. The shoe can be written to the server table's variable store and read back, so that a
// reconnect restores it.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CServerTableBase;
class CTableRandom;

class CCardDeck {
public:
  static constexpr XLONG CARDS = 52;

  CCardDeck() = default;
  ~CCardDeck() { Clear(); }
  CCardDeck(const CCardDeck&) = delete;
  CCardDeck& operator=(const CCardDeck&) = delete;

  // Draws go through `source` (not owned); without one, through xRand.
  void SetRandom(CTableRandom* source) { random = source; }
  XLONG Init(XLONG decks);
  XLONG Refill();
  void Clear();
  // A card 0 .. 51, or -1 when the shoe is empty.
  XLONG Draw();
  XLONG Save(CServerTableBase* table);
  // Reads what Save wrote. A shoe that cannot be (decks below 1 or, once Init gave the table's
  // count, above it; a count that is not the list's length or over 52, cards repeated or outside
  // 0 .. 51, copies outside 1 .. decks) is refused with a text and the shoe is refilled with the
  // table's decks.
  XLONG Load(CServerTableBase* table);

  XLONG GetNumDecks() const { return numDecks; }
  XLONG GetEntriesLeft() const { return entriesLeft; }
  // Card and copies of the entry at `index` in list order; false outside the list.
  bool GetEntry(XLONG index, XLONG& card, XLONG& copies);

private:
  struct SEntry {
    XLONG card;
    XLONG copies;
  };
  XLONG Append(XLONG card, XLONG copies);

  XLONG numDecks = 0;
  XLONG entriesLeft = -1;
  CLList entries;  // SEntry*, owned
  CTableRandom* random = nullptr;
};

/*
 * Holds the shoe as one list entry per card value with its copies left. Draw picks an entry by a
 * uniform index and removes it with its last copy. entriesLeft must equal the list length, or Draw
 * refuses. Save writes the deck count, the entry count and the card/copies pairs, and Load reads
 * back exactly that order. Init must run before Load for the table's deck count to cap a stored
 * shoe.
 */
#include "std/table/carddeck.h"

#include "corvex/core/error.h"
#include "corvex/core/random.h"
#include "std/table/servertable.h"

XLONG CCardDeck::Init(XLONG decks) {
  numDecks = decks;
  return Refill();
}

XLONG CCardDeck::Append(XLONG card, XLONG copies) {
  SEntry* entry = new SEntry{card, copies};
  if (!entries.InsertLast(entry)) {
    delete entry;
    return xErrorTxt("CCardDeck: No memory for a card entry");
  }
  return 1;
}

// If an Append fails midway, entriesLeft keeps its old value, so Draw returns -1 until the shoe is
// filled again.
XLONG CCardDeck::Refill() {
  Clear();
  for (XLONG card = 0; card < CARDS; card++)
    if (!Append(card, numDecks)) return 0;
  entriesLeft = CARDS;
  return 1;
}

void CCardDeck::Clear() {
  // Clear leaves entriesLeft unchanged, so Draw returns -1 until Refill or Load sets the count
  // again.
  for (entries.First(); entries.Exists(); entries.Next()) delete static_cast<SEntry*>(entries.Get());
  entries.KillAll();
}

XLONG CCardDeck::Draw() {
  // A count that differs from the list length means a fill or load did not complete.
  if (entriesLeft <= 0 || entries.GetNumNodes() != entriesLeft) return -1;
  const XULONG n = static_cast<XULONG>(entriesLeft);
  XULONG i = random ? random->Rand(n) : xRand(n);
  // The index is clamped so the walk below stays inside the list: with n = 3, anything above 2
  // becomes 2.
  if (i >= n) i = n - 1;
  entries.First();
  for (XULONG k = 0; k < i; k++) entries.Next();
  SEntry* entry = static_cast<SEntry*>(entries.Get());
  const XLONG card = entry->card;
  // The entry goes only with its last copy, and only then does the count of values to pick among
  // drop.
  if (--entry->copies <= 0) {
    delete entry;
    entries.Delete(1);
    entriesLeft--;
  }
  return card;
}

bool CCardDeck::GetEntry(XLONG index, XLONG& card, XLONG& copies) {
  if (index < 0 || index >= entries.GetNumNodes()) return false;
  entries.First();
  for (XLONG k = 0; k < index; k++) entries.Next();
  const SEntry* entry = static_cast<SEntry*>(entries.Get());
  card = entry->card;
  copies = entry->copies;
  return true;
}

XLONG CCardDeck::Save(CServerTableBase* table) {
  // The writes stop at the first one that fails, and the result is 0 then.
  XLONG ok = table->SSPutLong(numDecks) && table->SSPutLong(entriesLeft);
  for (entries.First(); ok && entries.Exists(); entries.Next()) {
    const SEntry* entry = static_cast<SEntry*>(entries.Get());
    ok = table->SSPutLong(entry->card) && table->SSPutLong(entry->copies);
  }
  return ok;
}

XLONG CCardDeck::Load(CServerTableBase* table) {
  // Clearing first lets every refused store fall back to a fresh Refill.
  Clear();
  // A shoe the table made holds its deck count; a stored one may not hold more.
  const XLONG allowed = numDecks;
  XLONG decks = 0, left = 0;
  const char* fault = nullptr;
  if (!table->SSGetLong(decks) || !table->SSGetLong(left))
    fault = "the store ends early";
  else if (decks < 1)
    fault = "no decks";
  else if (allowed >= 1 && decks > allowed)
    fault = "more decks than the table deals from";
  else if (left < -1 || left > CARDS)
    fault = "the number of entries is out of range";
  bool seen[CARDS] = {};
  for (XLONG i = 0; !fault && i < left; i++) {
    XLONG card = 0, copies = 0;
    if (!table->SSGetLong(card) || !table->SSGetLong(copies))
      fault = "the store ends early";
    else if (card < 0 || card >= CARDS || seen[card])
      fault = "a card is out of range or repeated";
    else if (copies < 1 || copies > decks)
      fault = "a card's copies are out of range";
    else if (!Append(card, copies))
      return 0;
    else
      seen[card] = true;
  }
  if (fault) {
    // A refilled shoe deals on; the text says why the stored one was not taken.
    xErrorf("CCardDeck::Load: the stored deck was refused (%s); the deck is refilled", fault);
    // The refill uses the table's count, else the stored count, else 1: with no Init and a stored
    // 0, one deck.
    numDecks = allowed >= 1 ? allowed : decks >= 1 ? decks : 1;
    Refill();
    return 0;
  }
  // Exactly `left` entries were appended, so the count matches the list and Draw accepts it.
  numDecks = decks;
  entriesLeft = left;
  return 1;
}

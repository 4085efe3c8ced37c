// The card deck: refills, draws, and its copy in the variable store.
#include "corvex/tests/table/deck_fixture.h"

TEST_F(DeckTest, OneDeckDealsEachCardOnceThenNothing) {
  xSeedRandomizer(11);
  CCardDeck deck;
  ASSERT_EQ(deck.Init(1), 1);
  EXPECT_EQ(deck.GetEntriesLeft(), 52);
  std::vector<int> seen(52, 0);
  for (int i = 0; i < 52; i++) {
    const XLONG card = deck.Draw();
    ASSERT_GE(card, 0);
    ASSERT_LT(card, 52);
    seen[static_cast<size_t>(card)]++;
  }
  EXPECT_EQ(seen, std::vector<int>(52, 1));
  EXPECT_EQ(deck.GetEntriesLeft(), 0);
  EXPECT_EQ(deck.Draw(), -1);
  // A deck never filled deals nothing either.
  CCardDeck empty;
  EXPECT_EQ(empty.GetEntriesLeft(), -1);
  EXPECT_EQ(empty.Draw(), -1);
}

TEST_F(DeckTest, SixDecksLoseAValueOnlyAfterItsSixthDrawAndDrawThroughTheGivenSource) {
  CScriptedRandom chance;
  chance.script.assign(7, 0);  // always the first entry
  CCardDeck deck;
  deck.SetRandom(&chance);
  ASSERT_EQ(deck.Init(6), 1);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(deck.Draw(), 0);
    EXPECT_EQ(deck.GetEntriesLeft(), i < 5 ? 52 : 51);
  }
  EXPECT_EQ(deck.Draw(), 1);
  // Uniform over the values left, not the copies: n is the entries, not the cards.
  EXPECT_EQ(chance.asked, (std::vector<XULONG>{52, 52, 52, 52, 52, 52, 51}));
  XLONG card = 0, copies = 0;
  ASSERT_TRUE(deck.GetEntry(0, card, copies));
  EXPECT_EQ(card, 1);
  EXPECT_EQ(copies, 5);
}

TEST_F(DeckTest, SaveAndLoadReproduceTheListAndTheDrawsAfterIt) {
  xSeedRandomizer(5);
  CCardDeck deck;
  deck.Init(2);
  for (int i = 0; i < 30; i++) deck.Draw();
  Fresh();
  ASSERT_EQ(deck.Save(&table()), 1);
  EXPECT_EQ(table().GetVarStore().Used(), 4u * (2 + 2 * static_cast<XULONG>(deck.GetEntriesLeft())));
  // A saved deck seeds the fuzz target of stores (a first byte 1: a deck).
  CorvexFuzzSeed("tablestore", "\x01" + std::string(reinterpret_cast<const char*>(
                                                         table().GetVarStore().Data()),
                                                     table().GetVarStore().Used()));
  Rewind();
  CCardDeck back;
  ASSERT_EQ(back.Load(&table()), 1);
  EXPECT_EQ(back.GetNumDecks(), 2);
  ASSERT_EQ(back.GetEntriesLeft(), deck.GetEntriesLeft());
  for (XLONG i = 0; i < deck.GetEntriesLeft(); i++) {
    XLONG c1 = 0, n1 = 0, c2 = 0, n2 = 0;
    deck.GetEntry(i, c1, n1);
    back.GetEntry(i, c2, n2);
    EXPECT_EQ(std::make_pair(c1, n1), std::make_pair(c2, n2)) << i;
  }
  xSeedRandomizer(77);
  std::vector<XLONG> first, second;
  for (int i = 0; i < 80; i++) first.push_back(deck.Draw());
  xSeedRandomizer(77);
  for (int i = 0; i < 80; i++) second.push_back(back.Draw());
  EXPECT_EQ(first, second);
}

TEST_F(DeckTest, AStoredDeckThatCannotBeIsRefusedAndRefilled) {
  struct Case {
    const char* what;
    std::vector<XLONG> longs;
    const char* why;  // null: taken
  };
  const std::vector<Case> cases = {
      {"two entries", {2, 2, 7, 1, 9, 2}, nullptr},
      {"never filled", {1, -1}, nullptr},
      {"no decks", {0, 1, 3, 1}, "no decks"},
      {"count past 52", {1, 53}, "the number of entries is out of range"},
      {"count below -1", {1, -2}, "the number of entries is out of range"},
      {"count above the list", {1, 3, 4, 1, 5, 1}, "the store ends early"},
      {"card 52", {1, 1, 52, 1}, "a card is out of range or repeated"},
      {"card -1", {1, 1, -1, 1}, "a card is out of range or repeated"},
      {"card twice", {2, 2, 3, 1, 3, 1}, "a card is out of range or repeated"},
      {"no copies", {2, 1, 3, 0}, "a card's copies are out of range"},
      {"more copies than decks", {2, 1, 3, 3}, "a card's copies are out of range"},
      {"nothing", {}, "the store ends early"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fresh();
    for (XLONG v : k.longs) table().SSPutLong(v);
    Rewind();
    glb->error.Clear();
    CCardDeck deck;
    const XLONG r = deck.Load(&table());
    if (!k.why) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(deck.GetEntriesLeft(), k.longs[1]);
      continue;
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(LastError(), std::string("CCardDeck::Load: the stored deck was refused (") + k.why +
                               "); the deck is refilled");
    EXPECT_EQ(deck.GetEntriesLeft(), 52);
    EXPECT_GE(deck.GetNumDecks(), 1);
  }
}

// A shoe the table made bounds the one it reads back: more decks than it deals from (a stored
// shoe of two thousand million decks would deal for ever) are refused, and it deals on afresh
// with its own count; as many or fewer are taken.
TEST_F(DeckTest, AStoredShoeLargerThanTheTablesIsRefusedAndTheTablesIsRefilled) {
  const struct {
    XLONG stored;
    bool taken;
  } cases[] = {{7, false}, {2000000000, false}, {6, true}, {2, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stored);
    Fresh();
    for (XLONG v : std::initializer_list<XLONG>{k.stored, 1, 3, 1}) table().SSPutLong(v);
    Rewind();
    glb->error.Clear();
    CCardDeck shoe;
    ASSERT_EQ(shoe.Init(6), 1);
    EXPECT_EQ(shoe.Load(&table()), k.taken ? 1 : 0);
    if (k.taken) {
      EXPECT_EQ(shoe.GetNumDecks(), k.stored);
      EXPECT_EQ(shoe.GetEntriesLeft(), 1);
      continue;
    }
    EXPECT_EQ(LastError(), "CCardDeck::Load: the stored deck was refused (more decks than the "
                           "table deals from); the deck is refilled");
    EXPECT_EQ(shoe.GetNumDecks(), 6);
    EXPECT_EQ(shoe.GetEntriesLeft(), 52);
    // Six of each card and then nothing.
    XLONG drawn = 0;
    while (shoe.Draw() >= 0 && drawn <= 6 * 52) drawn++;
    EXPECT_EQ(drawn, 6 * 52);
  }
}

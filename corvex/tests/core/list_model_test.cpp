// CLList against a model (a vector and a cursor index) under random runs of every operation,
// including nodes moved between two lists.
#include <algorithm>
#include <random>
#include <vector>

#include "corvex/tests/support/fixture.h"

namespace {

// A pool whose addresses serve as distinct data pointers. Each run adds at most 200 items, so the
// wrap at 4096 never repeats an address within one run.
int items[4096];

struct Model {
  std::vector<void*> v;
  int cur = -1;  // -1: the cursor is off the list

  bool On() const { return cur >= 0; }
  void Insert(size_t at, void* d) { v.insert(v.begin() + static_cast<long>(at), d); }
  // Unlinks the current node; the cursor goes to the next one, or the previous at the end.
  void* Remove() {
    void* d = v[static_cast<size_t>(cur)];
    v.erase(v.begin() + cur);
    if (cur >= static_cast<int>(v.size())) cur = static_cast<int>(v.size()) - 1;
    return d;
  }
  int Find(void* d) const {
    auto it = std::find(v.begin(), v.end(), d);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }
};

// Same order, count, and cursor (and cursor number) as the model.
void ExpectSame(CLList& l, const Model& m) {
  // The count, the cursor and the cursor number are checked first. Both walks then run between
  // Push and Pop, so the cursor being checked is restored.
  ASSERT_EQ(l.GetNumNodes(), static_cast<XLONG>(m.v.size()));
  ASSERT_EQ(l.Exists(), m.On());
  if (m.On()) {
    ASSERT_EQ(l.Get(), m.v[static_cast<size_t>(m.cur)]);
    ASSERT_EQ(l.GetCurrNodeNr(), m.cur);
  }
  ASSERT_EQ(l.Push(), 1);
  std::vector<void*> order;
  for (l.First(); l.Exists(); l.Next()) order.push_back(l.Get());
  std::vector<void*> back;
  // The backward walk checks the previous links as well as the next ones.
  for (l.Last(); l.Exists(); l.Prev()) back.insert(back.begin(), l.Get());
  ASSERT_EQ(l.Pop(), 1);
  ASSERT_EQ(order, m.v);
  ASSERT_EQ(back, m.v);
}

// Two lists, so nodes can move from one to the other.
class ListModelTest : public CorvexTest {
protected:
  CLList lists[2];
  Model models[2];
  // A fixed seed makes every run reproducible.
  std::mt19937 rng{1234};
  int next = 0;

  int Rand(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  void* NewItem() { return &items[next++ % 4096]; }
  // An item of the list, or one that is in no list.
  void* SomeItem(const Model& m) {
    // When the list is non-empty, two draws in three pick a member and the third a new item.
    if (!m.v.empty() && Rand(3))
      return m.v[static_cast<size_t>(Rand(static_cast<int>(m.v.size())))];
    return NewItem();
  }

  void Step(int which) {
    CLList& l = lists[which];
    Model& m = models[which];
    CLList& o = lists[1 - which];
    Model& om = models[1 - which];
    const int size = static_cast<int>(m.v.size());
    switch (Rand(17)) {
      case 0:
        ASSERT_EQ(l.First(), size > 0);
        m.cur = size ? 0 : -1;
        break;
      case 1:
        ASSERT_EQ(l.Last(), size > 0);
        // On an empty list, size - 1 is -1, off the list.
        m.cur = size - 1;
        break;
      case 2:
      case 3: {
        const short r = l.Next();
        // Next from the last node leaves the list; from off the list it stays off and returns 0.
        if (m.On() && ++m.cur >= size) m.cur = -1;
        ASSERT_EQ(r, m.On());
        break;
      }
      case 4: {
        const short r = l.Prev();
        if (m.On()) m.cur--;
        ASSERT_EQ(r, m.On());
        break;
      }
      case 5: {
        void* d = NewItem();
        ASSERT_EQ(l.InsertFirst(d), 1);
        m.Insert(0, d);
        // InsertFirst keeps the cursor on its node, which is now shifted one place. Into an empty
        // list, it puts the cursor on the new node. A cursor off a non-empty list stays off.
        if (m.v.size() == 1)
          m.cur = 0;
        else if (m.On())
          m.cur++;
        break;
      }
      case 6: {
        void* d = NewItem();
        ASSERT_EQ(l.InsertLast(d), 1);
        m.v.push_back(d);
        if (m.v.size() == 1) m.cur = 0;
        break;
      }
      case 7:
      case 8: {
        void* d = NewItem();
        const bool before = Rand(2);
        ASSERT_EQ(before ? l.InsertBefore(d) : l.InsertAfter(d), 1);
        // With the cursor off, both insertions append and put the cursor on the new node.
        // Otherwise InsertBefore leaves the cursor on its old node and InsertAfter moves it onto
        // the new one.
        if (!m.On()) {
          m.v.push_back(d);
          m.cur = static_cast<int>(m.v.size()) - 1;
        } else if (before) {
          m.Insert(static_cast<size_t>(m.cur), d);
          m.cur++;
        } else {
          m.Insert(static_cast<size_t>(m.cur) + 1, d);
          m.cur++;
        }
        break;
      }
      case 9: {
        const short r = l.Delete(1);
        // The model removes first, so the expected result is whether the cursor is still on a node
        // afterwards. Deleting the only node therefore returns 0.
        if (m.On()) m.Remove();
        ASSERT_EQ(r, m.On());
        break;
      }
      case 10:
      case 11: {
        // A node moves to the other list, linked in whole by one of the four insertions.
        TLNode* node = l.RemoveNode();
        ASSERT_EQ(node != nullptr, m.On());
        if (!node) break;
        void* d = m.Remove();
        ASSERT_EQ(node->data, d);
        const int how = Rand(4);
        const short r = how == 0   ? o.InsertFirst(node, 1)
                        : how == 1 ? o.InsertLast(node, 1)
                        : how == 2 ? o.InsertBefore(node, 1)
                                   : o.InsertAfter(node, 1);
        ASSERT_EQ(r, 1);
        const bool wasEmpty = om.v.empty();
        if (how == 0) {
          om.Insert(0, d);
          if (wasEmpty)
            om.cur = 0;
          else if (om.On())
            om.cur++;
        } else if (how == 1) {
          om.v.push_back(d);
          if (wasEmpty) om.cur = 0;
        } else if (!om.On()) {
          om.v.push_back(d);
          om.cur = static_cast<int>(om.v.size()) - 1;
        } else {
          // This uses the same cursor rules as the plain insertions above.
          om.Insert(static_cast<size_t>(om.cur) + (how == 3 ? 1 : 0), d);
          om.cur++;
        }
        break;
      }
      case 12: {
        const int n = Rand(5);
        const short r = l.MoveFirst(n);
        // The move succeeds only when the cursor is on a node other than the first, n > 0, and n
        // nodes fit from the cursor. The run rotates to the front and the cursor goes to the first
        // node. For example, [A,B,C,D] with cur 2 and n 2 gives [C,D,A,B].
        const bool ok = m.On() && m.cur > 0 && n > 0 && m.cur + n <= size;
        ASSERT_EQ(r, ok);
        if (ok) {
          std::rotate(m.v.begin(), m.v.begin() + m.cur, m.v.begin() + m.cur + n);
          m.cur = 0;
        }
        break;
      }
      case 13: {
        void* d = SomeItem(m);
        const int at = m.Find(d);
        ASSERT_EQ(l.IsItemInList(d), at >= 0);
        // A hit puts the cursor on the found node; a miss leaves it off.
        m.cur = at;
        break;
      }
      case 14: {
        void* d = SomeItem(m);
        const int at = m.Find(d);
        ASSERT_EQ(l.DeleteItem(d), at >= 0);
        // The found node is deleted under the cursor, so the cursor moves as in Remove.
        m.cur = at;
        if (at >= 0) m.Remove();
        break;
      }
      case 15: {
        // IfNotInsertLast: a held item leaves the cursor on it; a new one goes to the end.
        void* d = SomeItem(m);
        const int at = m.Find(d);
        ASSERT_EQ(l.IfNotInsertLast(d), 1);
        m.cur = at;
        if (at < 0) {
          m.v.push_back(d);
          if (m.v.size() == 1) m.cur = 0;
        }
        break;
      }
      case 16: {
        // Saved cursors come back after walks, nested; the outermost one is the model's.
        const int depth = 1 + Rand(3);
        std::vector<std::pair<int, void*>> saved;
        for (int i = 0; i < depth; i++) {
          ASSERT_EQ(l.Push(), 1);
          saved.push_back({l.Exists() ? l.GetCurrNodeNr() : -1, l.Get()});
          for (int k = Rand(4); k > 0; k--) Rand(2) ? l.Next() : l.Prev();
          if (Rand(2)) l.First();
        }
        for (int i = depth - 1; i >= 0; i--) {
          ASSERT_EQ(l.Pop(), 1);
          const std::pair<int, void*> at = {l.Exists() ? l.GetCurrNodeNr() : -1, l.Get()};
          ASSERT_EQ(at, saved[static_cast<size_t>(i)]);
        }
        break;
      }
    }
  }

  void TearDown() override {
    // KillAll frees the nodes only; the data lives in the static pool.
    for (CLList& l : lists) l.KillAll();
    CorvexTest::TearDown();
  }
};

}  // namespace

TEST_F(ListModelTest, RandomRunsMatchTheModel) {
  for (int run = 0; run < 200; run++) {
    SCOPED_TRACE(run);
    for (int step = 0; step < 200; step++) {
      const int which = Rand(2);
      // Fatal assertions in helpers only leave the helper, so the test checks for them here.
      ASSERT_NO_FATAL_FAILURE(Step(which));
      ASSERT_NO_FATAL_FAILURE(ExpectSame(lists[which], models[which]));
      ASSERT_NO_FATAL_FAILURE(ExpectSame(lists[1 - which], models[1 - which]));
    }
    for (int i = 0; i < 2; i++) {
      lists[i].KillAll();
      // The rng keeps running across runs, so each run differs.
      models[i] = Model();
    }
  }
}

// Tracks, moves and move lists of the card scenes, and the scene's catching up after a stall.
#include <cmath>

#include "corvex/tests/support/fixture.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/scene3d.h"

using Move3DTest = CorvexTest;

TEST_F(Move3DTest, TrackValues) {
  CMoveTrack unset;
  EXPECT_EQ(unset.Value(), -1.0);  // a track never set, even with n = 0
  CMoveTrack linear;
  linear.SetLinear(10, 30, 4);
  const double want[] = {10, 15, 20, 25, 30, 30};
  for (double w : want) {
    EXPECT_DOUBLE_EQ(linear.Value(), w) << linear.i;
    linear.Step();
  }
  EXPECT_FALSE(linear.IsRunning());
  // No steps (a move of one frame): the end at once.
  CMoveTrack once;
  once.SetLinear(3, 8, 0);
  EXPECT_EQ(once.Value(), 8);
  EXPECT_TRUE(once.IsRunning());
  once.Step();
  EXPECT_FALSE(once.IsRunning());
  // Held where it stands: n = -1 gives the end and never runs.
  CMoveTrack held;
  held.SetLinear(5, 5, -1);
  EXPECT_EQ(held.Value(), 5);
  EXPECT_FALSE(held.IsRunning());
}

TEST_F(Move3DTest, CurvedTrackWithoutControlsIsLinearAt128Steps) {
  for (XLONG n : {1, 3, 7, 10, 49, 127, 128, 300}) {
    CMoveTrack t;
    t.SetCurved(-2, 0, 6, 0, n);
    for (t.i = 0; t.i <= n; t.i++) {
      // The same quantisation worked out apart: t = trunc(i 128 / n) of T = trunc(n 128 / n).
      const double k = 128.0 / n, q = std::trunc(t.i * k), total = std::trunc(n * k);
      ASSERT_NEAR(t.Value(), -2 + 8 * q / total, 1e-12) << n << " " << t.i;
    }
    EXPECT_EQ(t.Value(), 6);  // past the end
  }
}

TEST_F(Move3DTest, CurvedTrackBulgesByItsControls) {
  CMoveTrack t;
  t.SetCurved(0, 2, 0, 2, 128);
  t.i = 64;  // t = u = 64 of T = 128: a bulge of 64 x 64 x 4 / 128
  EXPECT_DOUBLE_EQ(t.Value(), 128);
  t.i = 0;
  EXPECT_DOUBLE_EQ(t.Value(), 0);
  t.i = 128;
  EXPECT_DOUBLE_EQ(t.Value(), 0);
}

TEST_F(Move3DTest, MoveFromObjectAndSetters) {
  CObject3D card;
  card.SetPosition(1, 2, 3);
  card.SetRotation(10, 20, 30);
  CMove3D move;
  move.SetFromObject(&card, 5);
  EXPECT_EQ(move.frames, 5);
  EXPECT_FALSE(move.IsRunning());  // nothing set to move yet
  move.SetMoveX(1, 0, 11, 0);
  move.SetTurnZ(30, 0, 70, 0);
  EXPECT_EQ(move.tracks[CMove3D::X].n, 4);
  int frames = 0;
  while (move.Step()) frames++;
  EXPECT_EQ(frames, 5);
  EXPECT_DOUBLE_EQ(card.position.x, 11);
  EXPECT_DOUBLE_EQ(card.position.y, 2);
  EXPECT_DOUBLE_EQ(card.rotation.z, 70);
  EXPECT_DOUBLE_EQ(card.rotation.x, 10);
  // The linear form keeps the track's step: a restarted track at step 2 of 4 stays there.
  move.Restart();
  move.Step();
  move.Step();
  move.SetMoveY(0, 8, 5);
  EXPECT_EQ(move.tracks[CMove3D::Y].i, 2);
  EXPECT_DOUBLE_EQ(move.tracks[CMove3D::Y].Value(), 4);
  move.Reset();
  EXPECT_EQ(move.target, nullptr);
  EXPECT_EQ(move.tracks[CMove3D::Y].mode, CMoveTrack::MODE_NONE);
}

TEST_F(Move3DTest, ListPlaysMovesInTurn) {
  CObject3D card;
  CMove3D first, second;
  first.SetFromObject(&card, 3);
  first.SetMoveX(0, 0, 6, 0);
  second.SetFromObject(&card, 2);
  second.SetMoveY(0, 0, 9, 0);
  CMoveList list;
  EXPECT_EQ(list.Add(&first), 1);
  EXPECT_EQ(list.Add(&first), 0);  // once
  EXPECT_EQ(list.Add(&second), 1);
  list.Start();
  int steps = 0;
  while (list.Step()) steps++;
  EXPECT_EQ(steps, 5);  // 3 + 2 frames; the hand-over frame is the second's first
  // The second move holds x where the card stood when the move was set up.
  EXPECT_DOUBLE_EQ(card.position.x, 0);
  EXPECT_DOUBLE_EQ(card.position.y, 9);
  EXPECT_EQ(list.GetCurrent(), nullptr);
  // Deleting the current move hands over to the next; the last leaves none.
  list.Start();
  list.DeleteCurrent();
  EXPECT_EQ(list.GetCurrent(), &second);
  list.DeleteCurrent();
  EXPECT_EQ(list.GetCurrent(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
}

TEST_F(Move3DTest, OwningListFreesEachObjectOnce) {
  const XLONG before = glb->memory->GetBytesAlloc();
  {
    CMoveList list;
    list.owning = 1;
    CObject3D* shared = new CObject3D;
    for (int k = 0; k < 3; k++) {
      CMove3D* m = new CMove3D;
      m->SetFromObject(shared, 2);
      list.Add(m);
    }
  }
  EXPECT_EQ(glb->memory->GetBytesAlloc(), before);
}

TEST_F(Move3DTest, SceneCatchesUpAfterAStall) {
  xTestSetFakeClock(true, 5000);
  CScene3D scene;
  CObject3D card;
  CMove3D move;
  move.SetFromObject(&card, 40);
  move.SetMoveX(0, 39, 40);  // one unit a frame
  CMoveList list;
  list.Add(&move);
  ASSERT_EQ(scene.StartMoveList(&card, &list), 1);
  xTestAdvanceClock(20);
  EXPECT_EQ(scene.StepMoves(), 1);
  EXPECT_EQ(move.tracks[CMove3D::X].i, 1);
  // 100 ms late: five update times, so four steps more than usual.
  xTestAdvanceClock(100);
  scene.StepMoves();
  EXPECT_EQ(move.tracks[CMove3D::X].i, 6);
  // A frame on time and a frame early take one step each.
  xTestAdvanceClock(20);
  scene.StepMoves();
  xTestAdvanceClock(5);
  scene.StepMoves();
  EXPECT_EQ(move.tracks[CMove3D::X].i, 8);
  // A long stall runs the list out and ends it, no further.
  xTestAdvanceClock(100000);
  EXPECT_EQ(scene.StepMoves(), 0);
  EXPECT_DOUBLE_EQ(card.position.x, 39);
  EXPECT_FALSE(scene.IsMoving());
  xTestSetFakeClock(false, 0);
}

TEST_F(Move3DTest, FinishPutsTheObjectAtTheListsEnd) {
  CScene3D scene;
  CObject3D card;
  CMove3D a, b;
  a.SetFromObject(&card, 10);
  a.SetMoveX(0, 0, 5, 0);
  b.SetFromObject(&card, 10);
  b.SetMoveZ(0, 1, 7, 1);
  CMoveList list;
  list.Add(&a);
  list.Add(&b);
  scene.StartMoveList(&card, &list);
  ASSERT_EQ(scene.FinishMoveList(&card, &list), 1);
  EXPECT_DOUBLE_EQ(card.position.z, 7);
  EXPECT_FALSE(scene.IsMoving());
  EXPECT_EQ(scene.objects.GetNumNodes(), 1);
}

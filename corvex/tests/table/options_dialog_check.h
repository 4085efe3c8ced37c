#pragma once
// A game's new-table dialog as the table's creator shows it from the game's options script. A
// group box's caption is never drawn, so each group has its question drawn above it, whole in the
// window on bare ground, and every choice of a group is as wide as the others.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "corvex/corvex.h"
#include "corvex/gui/radiobutton.h"
#include "corvex/testing.h"
#include "corvex/tests/support/shown_frame.h"

struct TOptionsGroup {
  XLONG question, group;
  const char* text;
  std::vector<XLONG> choices;
};

// Dialog 110 of `script` drawn by the frame loop (on the fake clock), group by group: the
// question's text, its place between the group before and its own group, its letters on the
// screen where, without the question, the window shows bare ground; then its choices' widths.
inline void ExpectAQuestionAboveEachGroup(const char* script,
                                          const std::vector<TOptionsGroup>& groups) {
  CResData options;
  ASSERT_EQ(options.Load(script), 1) << script;
  CDialog d;
  ASSERT_EQ(d.Create(&options, 110, nullptr, 0, nullptr), 1) << script;
  auto frames = [] {
    for (int i = 0; i < 3; i++) xTestAdvanceClock(20), xHandler();
  };
  frames();
  XLONG w = 0, h = 0;
  d.GetSize(w, h);
  XLONG above = 0;  // the bottom of the group before
  for (const TOptionsGroup& g : groups) {
    SCOPED_TRACE(g.text);
    CControlBase* text = d.GetCtrl(g.question);
    CControlBase* group = d.GetCtrl(g.group);
    ASSERT_TRUE(text && group);
    ASSERT_NE(d.GetTextBuffer(g.question, 0), nullptr);
    EXPECT_STREQ(d.GetTextBuffer(g.question, 0), g.text);
    ASSERT_NE(text->font, nullptr);
    EXPECT_LE(text->font->GetTextWidth(g.text, XWORD(-1), XWORD(-1), 0), text->width);
    EXPECT_GE(text->y, above);
    EXPECT_LE(text->y + text->height, group->y);
    EXPECT_LE(text->x + text->width, w);
    above = group->y + group->height;
    // Drawn: its letters stand where the window is of one colour without it.
    const std::vector<XULONG> shown = ShownPixels(d.x + text->x, d.y + text->y, text->width,
                                                  text->height);
    const XLONG state = text->GetState();
    text->SetState(CS_HIDDEN);
    frames();
    const std::vector<XULONG> bare = ShownPixels(d.x + text->x, d.y + text->y, text->width,
                                                 text->height);
    text->SetState(state);
    frames();
    size_t letters = 0, ground = 0;
    for (size_t i = 0; i < bare.size(); i++)
      letters += shown[i] != bare[i], ground += bare[i] == bare[0];
    EXPECT_EQ(ground, bare.size()) << "something else lies under the question";
    EXPECT_GT(letters, 10 * strlen(g.text)) << "the question's letters are not drawn";
    auto* first = dynamic_cast<CRadiobutton*>(d.GetCtrl(g.choices[0]));
    ASSERT_TRUE(first && first->label);
    for (XLONG id : g.choices) {
      auto* choice = dynamic_cast<CRadiobutton*>(d.GetCtrl(id));
      ASSERT_TRUE(choice && choice->label) << id;
      EXPECT_EQ(choice->label->width, first->label->width) << id;
    }
  }
  EXPECT_LE(above, d.GetCtrl(200)->y);
  EXPECT_LE(d.GetCtrl(200)->y + d.GetCtrl(200)->height, h);
  d.Destroy();
  options.Free();
}

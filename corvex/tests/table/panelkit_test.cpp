// The tables' shared kit as the panel, the arrow and the player tags read it: every dialog,
// control, value, string, font and bitmap of the staged xrs/panel.xrs, and the drawn pictures.
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "corvex/tests/table/tabledialog_fixture.h"

namespace {

class PanelKitTest : public TableDialogTest {};

TEST_F(PanelKitTest, EveryDialogHoldsTheControlsThePanelReads) {
  // Each entry pairs a dialog id with the control ids that must exist in it, and the test opens
  // every listed dialog in turn.
  ASSERT_EQ(res->Load("xrs/panel.xrs"), 1) << LastError();
  const std::vector<std::pair<XLONG, std::vector<XLONG>>> windows = {
      {300, {430, 480, 481}},
      {301, {499, 500, 501, 502, 503, 504}},
      {302, {400, 401}},
      {303, {410}},
      {304, {402, 404, 405, 406, 407, 408, 409, 440}},
      {305, {413, 414, 415}},
      {306, {401}},
      {307, {460}},
      {308, {470, 471, 472, 473}},
      {4200, {420010, 420011}},
  };
  // The opened dialogs are kept by id so the buffer checks below can reach them again; only ids
  // from the list above are looked up there.
  std::map<XLONG, CDialog*> opened;
  for (const auto& [id, controls] : windows) {
    CDialog* d = Open(id);
    ASSERT_NE(d, nullptr) << id << ": " << LastError();
    opened[id] = d;
    for (XLONG c : controls) EXPECT_NE(d->GetCtrl(c), nullptr) << id << "/" << c;
  }
  // The texts the panel writes have buffers to write into.
  for (auto [window, control] : {std::pair{300, 430}, {305, 415}, {308, 470}, {308, 471}})
    EXPECT_GT(opened[window]->GetCtrl(control)->GetTextBufferSize(), 0) << window << "/" << control;
  // Zero means no error was recorded anywhere during loading, opening or the control lookups.
  EXPECT_EQ(LastCode(), 0) << LastError();
}

TEST_F(PanelKitTest, ValuesStringsFontsAndBitmapsAreThere) {
  ASSERT_EQ(res->Load("xrs/panel.xrs"), 1) << LastError();
  ASSERT_NE(res->GetResString(11001), nullptr);
  EXPECT_NE(res->GetFont("mainFont"), nullptr);
  // Named values are only found inside the data chunk, so the lookups sit between entering and
  // leaving it.
  ASSERT_EQ(res->EnterDataChunk(), 1);
  const std::vector<std::pair<const char*, XLONG>> values = {
      {"NUM_BITMAPS", 1},  {"CHATYDISABLED", 1}, {"CHIPLIGHTPOS", 20}, {"SWITCHDOWNX", 1},
      {"SWITCHDOWNY", 1},  {"SWITCHUPX", 1},     {"SWITCHUPY", 1},     {"SWITCHFRAMES", 1},
      {"PANELRIGHTUPY", 1}, {"PANELOPTIONSY", 1},
  };
  XLONG sets = 0;
  for (const auto& [name, count] : values) {
    // The search is rewound before each name, so the names can be listed in any order.
    res->FirstItem();
    ASSERT_EQ(res->FindItem(name), 1) << name;
    // The count is how many longs each item must hold; for CHIPLIGHTPOS indices 0 to 19 are read.
    for (XLONG i = 0; i < count; i++) {
      XLONG v = 0;
      EXPECT_EQ(res->GetLong(i, &v), 1) << name << "[" << i << "]";
      // Only the NUM_BITMAPS value is kept, because it bounds the bitmap sets checked below.
      if (std::string(name) == "NUM_BITMAPS") sets = v;
    }
  }
  res->ExitDataChunk();
  ASSERT_GT(sets, 0);
  for (const char* name : {"panelLeftLowBm", "panelLeftLow_CopyBm", "panelLeftLow_LightBm"})
    EXPECT_NE(res->GetBm(name), nullptr) << name;
  // Chips 1 to 5 in sets 0 to NUM_BITMAPS, each with four faces of one size.
  for (XLONG set = 0; set <= sets; set++)
    for (XLONG chip = 1; chip <= 5; chip++)
      for (char face : std::string("NPHD")) {
        // Chip 3, face 'H', set 0 gives "chip3BmH0". The set loop is inclusive, so a NUM_BITMAPS
        // of 2 checks three sets, 5 × 4 × 3 = 60 bitmaps.
        const std::string name =
            "chip" + std::to_string(chip) + "Bm" + face + std::to_string(set);
        CBitmap* b = res->GetBm(name.c_str());
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(std::make_pair(b->width, b->height), std::make_pair(40, 40)) << name;
      }
  EXPECT_EQ(LastCode(), 0) << LastError();
}

// The machines' chips: four money inserts in the first set's gold ring, and for the fifth, which
// inserts nothing, an empty well with no ring and no value, alike in every face.
TEST_F(PanelKitTest, TheMachinesFifthChipIsNoChip) {
  ASSERT_EQ(res->Load("xrs/panel.xrs"), 1) << LastError();
  // Counts the pixels whose colour falls in a warm yellow band (high red, middling green, low
  // blue).
  auto gold = [](CBitmap* b) {
    int n = 0;
    for (XLONG y = 0; y < b->height; y++)
      for (XLONG x = 0; x < b->width; x++) {
        TRGBA c;
        b->GetPixel(x, y, &c);
        // The comparison yields 0 or 1, so each matching pixel adds one.
        n += c.red > 180 && c.green > 140 && c.green < 210 && c.blue < 120;
      }
    return n;
  };
  for (XLONG chip = 1; chip <= 5; chip++) {
    const std::string name = "machinechip" + std::to_string(chip) + "BmN0";
    CBitmap* normal = res->GetBm(name.c_str());
    ASSERT_NE(normal, nullptr) << name;
    EXPECT_EQ(std::make_pair(normal->width, normal->height), std::make_pair(40, 40)) << name;
    // Chips 1 to 4 only need more than 40 gold pixels. Chip 5 must have none, and must then match
    // its other faces.
    if (chip < 5) {
      EXPECT_GT(gold(normal), 40) << name;
      continue;
    }
    EXPECT_EQ(gold(normal), 0) << name;
    // The pressed, hover and disabled faces are compared with the normal face pixel by pixel on
    // red, green and blue; alpha is not compared.
    for (char face : std::string("PHD")) {
      CBitmap* other = res->GetBm(("machinechip5Bm" + std::string(1, face) + "0").c_str());
      ASSERT_NE(other, nullptr) << face;
      for (XLONG y = 0; y < 40; y++)
        for (XLONG x = 0; x < 40; x++) {
          TRGBA a, b;
          normal->GetPixel(x, y, &a);
          other->GetPixel(x, y, &b);
          // The assertion stops at the first differing pixel instead of reporting all 1600.
          ASSERT_EQ(std::make_tuple(a.red, a.green, a.blue), std::make_tuple(b.red, b.green, b.blue))
              << face << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(PanelKitTest, DrawnPicturesLoad) {
  struct Picture {
    const char* file;
    XLONG width, height;
  } const pictures[] = {
      {"xrs/turnarrow.bmp", 32, 48},  {"xrs/panel.bmp", 200, 86},
      {"xrs/panelchips.bmp", 800, 240}, {"xrs/machinechips.bmp", 800, 40},
      {"xrs/players.bmp", 6 * 65 + 1, 3 * 65 + 1},
      {"xrs/chips.bmp", 5 * 37, 14},
  };
  for (const Picture& p : pictures) {
    CBitmap b;
    // Each picture loads straight from its file, outside the resource set, and must report 1
    // before its size is compared.
    ASSERT_EQ(b.Load(p.file, 0), 1) << p.file << ": " << LastError();
    EXPECT_EQ(std::make_pair(b.width, b.height), std::make_pair(p.width, p.height)) << p.file;
  }
}

}  // namespace

/*
 * Fills SBlackJackScene from a key-value data chunk and answers a few geometry questions about it.
 * Read walks three tables of TKey entries, with the thirty camera keys built by name between the
 * first and second table. ReadKey fetches each key as a single long or double or as an array of
 * fixed length. The first key that is absent, short or not finite ends Read with its name and
 * failure text. Ranges are checked only once every key has been read, and clearCoords is allocated
 * in between because its length comes from NUM_CLEARAREAS.
 */
#include "std/blackjack/blackjackscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "corvex/core/memory.h"

namespace {

enum TKind { LONGS, DOUBLES };

// `target` must point to `count` entries of the type `kind` names, since ReadKey casts it with no
// further check.
struct TKey {
  const char* key;
  TKind kind;
  XLONG count;
  void* target;
  const char* failure;  // "" for the keys that fail without a text of their own
};

// A long or double value (or array) of `count` entries, every one finite.
bool ReadKey(CKCBL& data, const TKey& k) {
  // Each search starts again from the chunk's first item.
  data.FirstItem();
  if (!data.FindItem(k.key)) return false;
  if (k.count == 1) {
    if (k.kind == LONGS) return data.GetLong(0, static_cast<XLONG*>(k.target));
    double* d = static_cast<double*>(k.target);
    // A double that reads but is NaN or infinite fails the key just as a missing one does.
    return data.GetDouble(0, d) && std::isfinite(*d);
  }
  if (k.kind == LONGS) return data.GetLongArray(0, static_cast<XLONG*>(k.target), k.count);
  double* d = static_cast<double*>(k.target);
  if (!data.GetDoubleArray(0, d, k.count)) return false;
  // One non-finite entry fails the whole key, though every entry has already been written to
  // `target` by then.
  for (XLONG i = 0; i < k.count; i++)
    if (!std::isfinite(d[i])) return false;
  return true;
}

}  // namespace

// clearCoords is the scene's only allocation, and copying is deleted so it has a single owner.
SBlackJackScene::~SBlackJackScene() {
  if (clearCoords) xFreeMem(clearCoords, __FILE__, __LINE__);
}

// Returns 1 only when every key reads and passes the range checks. On 0 the fields read before the
// failing key keep their new values.
XLONG SBlackJackScene::Read(CKCBL& data, const char*& failure, const char*& key) {
  static const char* const kCamera[6] = {"CAMERAX",    "CAMERAY",    "CAMERAZ",
                                         "CAMERAROTX", "CAMERAROTY", "CAMERAROTZ"};
  char cameraKeys[SEATS * 6][16];
  const TKey first[] = {
      {"MAXCARDSINPOCKET", LONGS, 1, &maxCards, ""},
      {"NUMPOCKETS", LONGS, 1, &numPockets, ""},
      {"TABLEY", DOUBLES, 1, &tableY, ""},
      {"CARDWIDTH", LONGS, 1, &cardWidth, ""},
      {"CARDHEIGHT", LONGS, 1, &cardHeight, ""},
      {"CARDX", DOUBLES, 1, &cardX, ""},
      {"CARDY", DOUBLES, 1, &cardY, ""},
      {"CARDHOUSEX", DOUBLES, 1, &shoe.x, ""},
      {"CARDHOUSEY", DOUBLES, 1, &shoe.y, ""},
      {"CARDHOUSEZ", DOUBLES, 1, &shoe.z, ""},
      {"CARDHOUSEROTX", DOUBLES, 1, &shoe.rotX, ""},
      {"CARDHOUSEROTY", DOUBLES, 1, &shoe.rotY, ""},
      {"CARDHOUSEROTZ", DOUBLES, 1, &shoe.rotZ, ""},
      {"DEALORGX", DOUBLES, 1, &dealOrigin.x, ""},
      {"DEALORGY", DOUBLES, 1, &dealOrigin.y, ""},
      {"DEALORGZ", DOUBLES, 1, &dealOrigin.z, ""},
      {"DEALORGROTX", DOUBLES, 1, &dealOrigin.rotX, ""},
      {"DEALORGROTY", DOUBLES, 1, &dealOrigin.rotY, ""},
      {"DEALORGROTZ", DOUBLES, 1, &dealOrigin.rotZ, ""},
      {"DISCARDXPOS", DOUBLES, 1, &discard.x, ""},
      {"DISCARDYPOS", DOUBLES, 1, &discard.y, ""},
      {"DISCARDZPOS", DOUBLES, 1, &discard.z, ""},
      {"DISCARDROTX", DOUBLES, 1, &discard.rotX, ""},
      {"DISCARDROTY", DOUBLES, 1, &discard.rotY, ""},
      {"DISCARDROTZ", DOUBLES, 1, &discard.rotZ, ""},
      {"DECKPOS", DOUBLES, 2 * HANDS, deckPos, ""},
      {"DECKROTZ", DOUBLES, HANDS, deckRotZ, ""},
      {"DECKOFFSET", DOUBLES, 2 * HANDS, deckOffset, ""},
      {"DECKSPEED", DOUBLES, 6, deckSpeed, ""},
      {"CLEARSPEEDSMALL", DOUBLES, 1, &clearSpeedSmall, ""},
      {"CLEARSPEEDBIG", DOUBLES, 1, &clearSpeedBig, ""},
      {"TABLEYSTRENGTH", DOUBLES, 1, &tableYStrength, ""},
      {"SPLITSPEED", DOUBLES, 1, &splitSpeed, ""},
      {"DECK5TURNSPEED", DOUBLES, 1, &turnSpeed, ""},
      {"SCANSPEED", DOUBLES, 1, &scanSpeed, ""},
  };
  for (const TKey& k : first)
    if (!ReadKey(data, k)) return key = k.key, failure = k.failure, 0;
  // Names run CAMERAX0 to CAMERAX4, then CAMERAY0 and so on, because part is the outer loop and
  // all five X keys are read before any Y key.
  for (XLONG part = 0; part < 6; part++)
    for (XLONG pose = 0; pose < SEATS; pose++) {
      char* name = cameraKeys[part * SEATS + pose];
      // Each name has its own 16-byte slot, which holds the longest, CAMERAROTZ plus one digit and
      // its terminator.
      snprintf(name, sizeof cameraKeys[0], "%s%d", kCamera[part], pose);
      XDOUBLE* fields[6] = {&camera[pose].x,    &camera[pose].y,    &camera[pose].z,
                            &camera[pose].rotX, &camera[pose].rotY, &camera[pose].rotZ};
      if (!ReadKey(data, {name, DOUBLES, 1, fields[part], ""})) return key = name, failure = "", 0;
    }
  const TKey second[] = {
      {"LIGHTPOS", DOUBLES, 4, light, ""},
      {"SCANXOFFSET", DOUBLES, 1, &scanXOffset, ""},
      {"SCANYOFFSET", DOUBLES, 1, &scanYOffset, ""},
      {"SCANXROT", DOUBLES, 1, &scanXRot, ""},
      {"XDEALEROFFSET", DOUBLES, SEATS, dealerOffsetX, ""},
      {"YDEALEROFFSET", DOUBLES, SEATS, dealerOffsetY, ""},
      {"HFOV", DOUBLES, 1, &hfov, ""},
      {"VFOV", DOUBLES, 1, &vfov, ""},
      {"CHIP3DCOORDS", DOUBLES, SEATS * PILES * 2, chip3D, "Couldn't get 3dcoords"},
      {"HANDOUT3DCOORDS", DOUBLES, SEATS * 6, handout3D, "Couldn't get 3dcoords"},
      {"NUM_CLEARAREAS", LONGS, 1, &numClearAreas, "Couldn't get number of clearareas"},
  };
  for (const TKey& k : second)
    if (!ReadKey(data, k)) return key = k.key, failure = k.failure, 0;
  // The areas' count comes from the script: a count no screen can hold is no count.
  if (numClearAreas < 0 || numClearAreas > 256)
    return key = "NUM_CLEARAREAS", failure = "Couldn't get number of clearareas", 0;
  // A repeated Read releases the previous areas before allocating new ones.
  if (clearCoords) xFreeMem(clearCoords, __FILE__, __LINE__);
  // Four longs per area plus one, so a count of 0 still asks for one entry. For example, 3 areas
  // take 13 longs, of which CLEAR_COORDS fills 12.
  clearCoords =
      static_cast<XLONG*>(xAllocMem((numClearAreas * 4 + 1) * sizeof(XLONG), __FILE__, __LINE__));
  // When the allocation fails, Read reports the CLEAR_COORDS failure and clearCoords stays null.
  if (!clearCoords) return key = "CLEAR_COORDS", failure = "Couldn't get cleararea coords", 0;
  const TKey third[] = {
      {"CLEAR_COORDS", LONGS, numClearAreas * 4, clearCoords, "Couldn't get cleararea coords"},
      {"CHIPXSIZE", LONGS, 1, &chipXSize, "Couldn't get chip x size"},
      {"CHIPYSIZE", LONGS, 1, &chipYSize, "Couldn't get chip y size"},
      {"DEALER_COORDS", LONGS, 2 * SEATS, dealerCoords, "Couldn't get dealer position"},
      {"PANEL_ANIMFRAMES", LONGS, 1, &panelFrames, "Couldn't get panel anim frames"},
      {"WINWAITTIME", LONGS, 1, &winWaitTime, "Couldn't get win wait time"},
      {"SAYWAITTIME", LONGS, 1, &sayWaitTime, "Couldn't get say wait time"},
      {"INSURANCECOORDS", DOUBLES, SEATS * 4, insurance3D, "Couldn't get insurance coords"},
      {"ARROWCOORDS", DOUBLES, 60, arrowCoords, "Couldn't get arrow coords"},
      {"ARROWROT", DOUBLES, 45, arrowRot, "Couldn't get arrow rotation angles"},
      {"ARROWXSIZE", DOUBLES, 1, &arrowXSize, ""},
      {"ARROWYSIZE", DOUBLES, 1, &arrowYSize, ""},
      {"SHADOWOFFSET", DOUBLES, 1, &shadowOffset, ""},
      {"SPOTCOORDS", LONGS, SEATS * SEATS * 4, spotCoords, "Couldn't get spot coords"},
      {"PLAYERICON_COORDS", LONGS, SEATS * SEATS * 2, playerIconCoords,
       "Couldn't get playericon coords"},
      {"THINKBUBBLE_COORDS", LONGS, SEATS * SEATS * 2, thinkBubbleCoords,
       "Couldn't get thinkbubble coords"},
      {"TAG_OFFSET", LONGS, 2, tagOffset, "Couldn't get tag offset"},
      {"NAMETAG_OFFSET", LONGS, 2, nameTagOffset, "Couldn't get nametag offset"},
      {"CASHTAG_OFFSET", LONGS, 2, cashTagOffset, "Couldn't get cashtag offset"},
      {"BETREMOVE_OFFSET", LONGS, 2, betRemoveOffset, "Couldn't get bet remove offset"},
      {"CARDVALUE_COORDS", LONGS, SEATS * VALUE_CONTROLS * 2, cardValueCoords,
       "Couldn't get cardvalue coords"},
      {"INSURANCEWINDOWS_COORDS", LONGS, SEATS * SEATS * 2, insuranceWindowCoords, ""},
      {"TIMEOUTMETER_POS", LONGS, SEATS * 2, timeOutMeterPos,
       "Couldn't get time out meter positions"},
      {"PLAYERICONS_WIDTH", LONGS, 1, &iconWidth, "Couldn't find picture width"},
      {"PLAYERICONS_HEIGHT", LONGS, 1, &iconHeight, "Couldn't find picture height"},
      {"PLAYERICONS_MALE", LONGS, 1, &iconsMale, "Couldn't find picture number of male pictures"},
      {"PLAYERICONS_FEMALE", LONGS, 1, &iconsFemale,
       "Couldn't find picture number of female pictures"},
      {"PLAYERICONS_OTHER", LONGS, 1, &iconsOther,
       "Couldn't find picture number of other pictures"},
      {"MAXNUMHANDS", LONGS, 1, &maxHands, "Couldn't find max num hands"},
  };
  for (const TKey& k : third)
    if (!ReadKey(data, k)) return key = k.key, failure = k.failure, 0;
  // Counts that index the table's arrays: a hand must hold what the server deals, and the stacks
  // must be there for every hand.
  if (maxCards < MIN_CARDS || maxCards > 64) return key = "MAXCARDSINPOCKET", failure = "", 0;
  // Each of the 16 hand positions needs its own stack, so fewer pockets than HANDS fail.
  if (numPockets < HANDS || numPockets > 64) return key = "NUMPOCKETS", failure = "", 0;
  // maxHands must lie between 1 and SEATS (5).
  if (maxHands < 1 || maxHands > SEATS)
    return key = "MAXNUMHANDS", failure = "Couldn't find max num hands", 0;
  if (chipXSize < 1 || chipYSize < 1)
    return key = "CHIPXSIZE", failure = "Couldn't get chip x size", 0;
  if (cardWidth < 1 || cardHeight < 1) return key = "CARDWIDTH", failure = "", 0;
  return 1;
}

void SBlackJackScene::Spot(XLONG seat, XDOUBLE& x, XDOUBLE& z, XDOUBLE& r) const {
  // A doubled stake's two piles may stand off the middle towards the roomier side of the
  // circle; the circle keeps their spread.
  const TPoint3D m = ChipPoint(seat, 4), a = ChipPoint(seat, 3), b = ChipPoint(seat, 5);
  x = m.x, z = m.z;
  // For example, piles 3 and 5 at (1, 0) and (3, 0) give r = 2 / 2 + 0.6 = 1.6, centred on pile 4
  // rather than between them.
  r = std::hypot(b.x - a.x, b.z - a.z) / 2 + 0.6;
}

XLONG xBlackJackProject(const CCamera3D& cam, const TPoint3D& p, XLONG& x, XLONG& y) {
  XLONG sx = 0, sy = 0;
  if (!cam.Project(p, sx, sy)) return 0;
  // Integer halving truncates, so a projected 1599 gives 799. On a 0 return x and y are left as
  // they were.
  x = sx / 2;
  y = sy / 2;
  return 1;
}

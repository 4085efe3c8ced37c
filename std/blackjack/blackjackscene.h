#pragma once
// The blackjack table's scene as its resource script describes it: the card places of every
// hand, the shoe, deal and discard poses, the five camera poses (one per seat), the 3D points of
// the chip piles and the screen places of the seats' controls. The client table and the tool
// that draws the table's pictures read the same keys.
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"
#include "std/table/view3d.h"

struct TPose3D {
  XDOUBLE x, y, z, rotX, rotY, rotZ;
};

struct SBlackJackScene {
  static constexpr XLONG SEATS = 5;
  static constexpr XLONG HANDS = 16;  // hand positions: seats, dealer, first and second hands
  static constexpr XLONG DEALER_HAND = 5;
  static constexpr XLONG PILES = 9;  // chip piles of a seat
  static constexpr XLONG VALUE_CONTROLS = 16;
  // The least "MAXCARDSINPOCKET": the server deals up to 20 cards to a hand.
  static constexpr XLONG MIN_CARDS = 20;

  XLONG maxCards = 0, numPockets = 0;
  XDOUBLE tableY = 0;
  XLONG cardWidth = 0, cardHeight = 0;
  XDOUBLE cardX = 0, cardY = 0;
  TPose3D shoe{}, dealOrigin{}, discard{};
  XDOUBLE deckPos[2 * HANDS] = {}, deckRotZ[HANDS] = {}, deckOffset[2 * HANDS] = {};
  XDOUBLE deckSpeed[6] = {};
  XDOUBLE clearSpeedSmall = 0, clearSpeedBig = 0, tableYStrength = 0;
  XDOUBLE splitSpeed = 0, turnSpeed = 0, scanSpeed = 0;
  TPose3D camera[SEATS] = {};
  XDOUBLE light[4] = {};
  XDOUBLE scanXOffset = 0, scanYOffset = 0, scanXRot = 0;
  XDOUBLE dealerOffsetX[SEATS] = {}, dealerOffsetY[SEATS] = {};
  XDOUBLE hfov = 0, vfov = 0;
  XDOUBLE chip3D[SEATS * PILES * 2] = {};  // (x, z) of each pile on the cloth
  XDOUBLE handout3D[SEATS * 6] = {};       // per seat: the win point, then the tag's point
  XLONG numClearAreas = 0;
  XLONG* clearCoords = nullptr;  // owned: x, y, width, height of each area
  XLONG chipXSize = 0, chipYSize = 0;
  XLONG dealerCoords[2 * SEATS] = {};
  XLONG panelFrames = 0, winWaitTime = 0, sayWaitTime = 0;
  XDOUBLE insurance3D[SEATS * 4] = {};  // per seat: (x, z) of the pile, then of its win
  XDOUBLE arrowCoords[60] = {}, arrowRot[45] = {};
  XDOUBLE arrowXSize = 0, arrowYSize = 0, shadowOffset = 0;
  XLONG spotCoords[SEATS * SEATS * 4] = {};
  XLONG playerIconCoords[SEATS * SEATS * 2] = {}, thinkBubbleCoords[SEATS * SEATS * 2] = {};
  XLONG tagOffset[2] = {}, nameTagOffset[2] = {}, cashTagOffset[2] = {}, betRemoveOffset[2] = {};
  XLONG cardValueCoords[SEATS * VALUE_CONTROLS * 2] = {};
  XLONG insuranceWindowCoords[SEATS * SEATS * 2] = {};
  XLONG timeOutMeterPos[SEATS * 2] = {};
  XLONG iconWidth = 0, iconHeight = 0, iconsMale = 0, iconsFemale = 0, iconsOther = 0;
  XLONG maxHands = 0;

  SBlackJackScene() = default;
  ~SBlackJackScene();
  SBlackJackScene(const SBlackJackScene&) = delete;
  SBlackJackScene& operator=(const SBlackJackScene&) = delete;

  // Reads every key from the data chunk `data` stands in. 0 on the first key missing, too
  // short or out of range, with `failure` set to its text (empty for the keys that have none of
  // their own) and `key` to its name.
  XLONG Read(CKCBL& data, const char*& failure, const char*& key);

  // Place k (0-based) of hand position p on the cloth.
  TPoint3D Place(XLONG p, XLONG k) const {
    return {deckPos[2 * p] + k * deckOffset[2 * p], tableY,
            deckPos[2 * p + 1] + k * deckOffset[2 * p + 1]};
  }
  // The chip pile `pile` of `seat` on the cloth.
  TPoint3D ChipPoint(XLONG seat, XLONG pile) const {
    const XDOUBLE* c = chip3D + 2 * (seat * PILES + pile);
    return {c[0], tableY, c[1]};
  }
  // The seat's betting circle on the cloth: its middle (x, z) and outer radius, about its middle
  // pile and reaching past the spread of a doubled stake's piles; its rim line is SPOT_RIM wide.
  static constexpr XDOUBLE SPOT_RIM = 0.12;
  void Spot(XLONG seat, XDOUBLE& x, XDOUBLE& z, XDOUBLE& r) const;
  // The seat's insurance pile (win 0) or the place its insurance win is laid (win 1).
  TPoint3D InsurancePoint(XLONG seat, XLONG win) const {
    const XDOUBLE* c = insurance3D + 4 * seat + 2 * win;
    return {c[0], tableY, c[1]};
  }
  // Where the seat's win is handed out from (which 0) or its player's tag (which 1).
  TPoint3D HandoutPoint(XLONG seat, XLONG which) const {
    const XDOUBLE* c = handout3D + 6 * seat + 3 * which;
    return {c[0], c[1], c[2]};
  }
  void SetCamera(XLONG pose, CCamera3D& cam) const {
    cam.SetPosition(camera[pose].x, camera[pose].y, camera[pose].z);
    cam.SetRotation(camera[pose].rotX, camera[pose].rotY, camera[pose].rotZ);
  }
};

// A scene point on the 800 x 600 screen through `cam` (the view's doubled units halved); 0 when
// it lies behind the camera.
XLONG xBlackJackProject(const CCamera3D& cam, const TPoint3D& p, XLONG& x, XLONG& y);

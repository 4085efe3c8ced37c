#pragma once
// A whole client table's look from the staged kit: the null game with the panel, fed by a
// scripted server (money, players, their icons, the dealer's chat lines and a player asking to
// join), the deal of ten cards on curved tracks with their shadows and the bets' chips, the turn
// arrow going round the seats, three ticker texts and the players' tags. The working folder
// holds the staged xrs/ (or a link to it).
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/table/dealscene.h"
#include "corvex/tests/table/panel_fixture.h"
#include "std/table/playertag.h"
#include "std/table/turnarrow.h"

class CTableScene {
public:
  static constexpr XULONG USER = 41, TABLE = 1007;
  static constexpr XLONG SEATS = 3;
  static constexpr const char* TICKER[3] = {"Welcome to the table", "Good luck", "Bets close soon"};

  // 0 with the error set.
  XLONG Start(const std::string& xrs, CScreenBase* screen) {
    if (!WriteTableScript()) return 0;
    game = std::make_unique<CPanelGame>("MWHEEL", SEATS);
    game->SetUserId(USER);
    game->SetUserName("ann");
    game->tableScript = "table.xrs";
    game->panelDialogs = {DLG_SEATS};
    server = std::make_unique<CScriptedServer>("MWHEEL", TABLE, USER);
    if (!game->InitTable(TABLE, 0, 0, 0) || !deal.Start(xrs)) return 0;
    CTablePanel* panel = game->GetPanel();
    panel->SetChipColour(1);
    panel->ShowCash(737);
    panel->SetUsers({"ann", "bob", "cy"});
    for (const char* text : TICKER) game->GetTicker()->AddText(text);
    // The players, their money, icons and names, the dealer's words and a player who asks.
    server->Send(CScriptedServer::PLAYER, "PI\nD = 41\nD = 42\nD = 43\n");
    server->Send(CScriptedServer::PLAYER, "M\nD = 737\nD = 120.5\nD = 42\n");
    server->Send(CScriptedServer::PLAYER, "IC\nD = 0, 1, 0, ann\n");
    server->Send(CScriptedServer::PLAYER, "IC\nD = 1, 7, 0, bob\n");
    server->Send(CScriptedServer::PLAYER, "IC\nD = 2, 3, 4, cy\n");
    server->Send(CScriptedServer::PLAYER, "T\nD = 0\nD = 1\nD = 0\n");
    server->Send(CScriptedServer::PLAYER, "ServerMsg = \"<Dealer>Place your bets, please.\"\n");
    server->Send(CScriptedServer::PLAYER, "ServerMsg = \"<Dealer>No more bets.\"\n");
    server->Send(CScriptedServer::SLOT_ALLOC,
                 "{ = PrivatePlayerData, JoinRequest, 41, 0\nRequestId = 5\nName = \"dee\"\n"
                 "Reason = \"May I sit with you?\"\n}\n");
    // The arrow over the card spots of the three seats, bobbing above them.
    if (!arrow.Load((xrs + "turnarrow.bmp").c_str(), deal.table.GetCamera(), &light, 0.35, 0.5,
                    10.0))
      return 0;
    TPoint3D a[SEATS], b[SEATS], turn[SEATS];
    for (XLONG s = 0; s < SEATS; s++) {
      const TPoint3D spot = CDealScene::Spot(1 + 4 * s);
      a[s] = {spot.x, spot.y + 1.2, spot.z};
      b[s] = {spot.x, spot.y + 1.7, spot.z};
      turn[s] = {0, 0, 180};
    }
    if (!arrow.SetSeatPositions(SEATS, a, b, turn)) return 0;
    arrow.Start(0);
    // The tags of the seats, with their icons cut from the players' sheet.
    if (!icons.Load((xrs + "players.bmp").c_str(), 0) ||
        !screen->MakeScreenFormat(&icons, 0))
      return 0;
    CDialog* seats = game->GetPanel()->GetDialog(DLG_SEATS);
    if (!seats) return 0;
    for (XLONG s = 0; s < SEATS; s++) {
      tags[s].SetControls(seats->GetCtrl(ID_BUBBLE + s), seats->GetCtrl(ID_ICON + s), nullptr,
                          nullptr, seats->GetCtrl(ID_NAME + s), nullptr);
      tags[s].SetIconSheet(&icons, TIconSheet{6, 6, 64, 64, 0});
    }
    return 1;
  }

  // One frame of the game: its handler and the server, the cards and chips, the arrow (which
  // moves on a seat every second), the tags.
  XLONG Frame(CScreenBase* screen) {
    if (!game->ClientHandler()) return 0;
    server->Poll();
    deal.Frame();
    if (++frames % 50 == 0) arrow.Start((arrow.GetSeat() + 1) % SEATS);
    arrow.Draw(screen);
    for (XLONG s = 0; s < SEATS; s++) {
      tags[s].SetName(game->GetName(s));
      tags[s].SetSeatStatus(game->Seat(s)->userId ? 1 : 0);
      tags[s].ShowThinkBubble(game->GetThinkBubble(s));
      if (game->GetPicIndex(s) != iconShown[s]) {
        iconShown[s] = game->GetPicIndex(s);
        tags[s].SetIcon(game->GetIconFlags(s) | (iconShown[s] / 6), iconShown[s] % 6);
      }
    }
    if (frames == 1) game->GetPanel()->UpdateChips();
    return 1;
  }
  // The deal is over and the ticker shows its last text.
  XLONG IsDone() { return deal.IsDone() && game->GetTicker()->GetNumTexts() <= 1 && frames > 150; }

  void Stop() {
    arrow.Stop();
    // The tags give their icons back before the seats' window goes with the panel.
    for (CPlayerTag& tag : tags) tag.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (game) game->ExitTable();
    game.reset();
    server.reset();
  }
  ~CTableScene() { Stop(); }

  // The game's window of the seats' tags: icon 145 + s, bubble 140 + s, name 180 + s.
  static constexpr XLONG DLG_SEATS = 110, ID_ICON = 145, ID_BUBBLE = 140, ID_NAME = 180;

  std::unique_ptr<CPanelGame> game;
  std::unique_ptr<CScriptedServer> server;
  CDealScene deal;
  CTurnArrow arrow;
  TPoint3D light{0, 23, 0};
  CBitmap icons;
  CPlayerTag tags[SEATS];
  XLONG iconShown[SEATS] = {-1, -1, -1};
  XLONG frames = 0;

private:
  // The game's script: the panel's name and the seats' window, given to the panel as its
  // optional dialog.
  static XLONG WriteTableScript() {
    std::string text =
        "; script\n{ = Strings\n    IDS_PANEL = 11000, \"xrs/panel.xrs\"\n}\n"
        "{ = Fonts\n    name = xrs/sansbold13.xbf\n}\n"
        "{ = Defines\n    IDD_SEATS = " + std::to_string(DLG_SEATS) + "\n";
    for (XLONG s = 0; s < SEATS; s++) {
      const std::string n = std::to_string(s);
      text += "    IDC_ICON" + n + " = " + std::to_string(ID_ICON + s) + "\n    IDC_NAME" + n +
              " = " + std::to_string(ID_NAME + s) + "\n    IDC_BUBBLE" + n + " = " +
              std::to_string(ID_BUBBLE + s) + "\n";
    }
    text += "}\n{ = Window, IDD_SEATS\n    Create = \"\", 8, 8, 784, 96, 0\n";
    for (XLONG s = 0; s < SEATS; s++) {
      const std::string n = std::to_string(s), x = std::to_string(8 + 260 * s);
      text += "    { = Static, IDC_ICON" + n + "\n        Create = \"\", " + x +
              ", 4, 64, 64, CNTRL_TRANSPARENT\n    }\n";
      text += "    { = Static, IDC_NAME" + n + "\n        Create = \"\", " + x +
              ", 72, 120, 18, CNTRL_TRANSPARENT\n        TextBufferSize = 32\n"
              "        Font = name\n        TextColor = \"250 226 150 0\"\n    }\n";
      text += "    { = Static, IDC_BUBBLE" + n + "\n        Create = \"...\", " +
              std::to_string(8 + 260 * s + 70) + ", 4, 40, 20, CNTRL_EXTRUDED\n    }\n";
    }
    text += "}\n";
    FILE* f = std::fopen("table.xrs", "w");
    if (!f) return xErrorTxt("CTableScene: Couldn't write table.xrs");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return 1;
  }
};

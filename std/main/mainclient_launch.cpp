// The game launch: the lobby hands the player to a game's plug-in and takes him back.
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "corvex/sound/sound.h"
#include "corvex/startup/dynamiclibrary.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"
#include "std/main/gamelaunch.h"
#include "std/main/gameslist.h"
#include "std/main/lobbycontext.h"
#include "std/main/login.h"
#include "std/main/mainclient.h"

namespace {

constexpr XLONG kWaitWindow = 3000;
constexpr int kChannels = 20;
const char kNoModule[] = "LoadDynamicLibrary: Unable to load dynamic library";
const char kGameFailed[] =
    "Game returned error! For security reason the casino will be shutdown. Please restart to "
    "continue playing!";

void SetFlip(XLONG on) {
  if (glb->activeScreen) glb->activeScreen->SetFlipScreen(on);
}

}  // namespace

XLONG MainClient::LaunchGame(XLONG gameId) {
  RemoveTimer(TIMER_INTERVAL);
  RestoreLobbyPalette();
  CDialog* wait = NewDialog(res, kWaitWindow, nullptr, nullptr);
  xHandler();
  SetFlip(0);

  TLaunchState lobby;
  lobby.online = !offline;
  lobby.creator = launchCreator;
  lobby.reconnect = reconnectPending;
  lobby.commLog = commLog;
  lobby.joinedTable = launchTableId;
  lobby.userId = static_cast<XULONG>(login->userId);
  lobby.userName = login->displayName;
  lobby.chat = chat;
  lobby.link = link;
  lobby.sound = sound;
  lobby.serverMessage = serverMessage;
  const TGameArgs args = xBuildGameArgs(lobby);
  // The game starts its chat afresh in its table's channel: nothing of the lobby's chat is
  // carried over.
  if (lobby.online && chat) chat->ClearLists();

  // Only a module the games list offers is loaded: a resumed game by its id, else the game the
  // player chose.
  const char* module = games ? games->GetModule(reconnectPending ? gameId : 0) : nullptr;
  const char* text = kNoModule;
  const XLONG library = module ? LoadDynamicLibrary(module, XDYNLIB_INHERIT, &text) : 0;
  TPluginMain entry = nullptr;
  if (library)
    entry = reinterpret_cast<TPluginMain>(GetLibraryFunction(library, "xMain", &text));
  if (!entry) {
    SetFlip(1);
    ShowBoxAndWait("Error", text, 0);
  } else {
    if (sound) sound->MIDI_Stop();
    if (!entry(args.userId, args.tableId, args.chat, args.hostLink, args.userName, args.sound,
               args.serverMessage, args.flags)) {
      SetFlip(1);
      AddTimer(TIMER_INTERVAL);
      ShowBoxAndWait("Error", kGameFailed, 1);
      // The program ends; the module and the window go first all the same.
      delete wait;
      FreeDynamicLibrary(library, &text);
      return 0;
    }
  }
  delete wait;
  // A load that failed reports the free's failure too.
  if (!FreeDynamicLibrary(library, &text)) ShowBoxAndWait("Error", text, 0);
  // The game left the player in its table's channel.
  if (lobby.online && chat) chat->JoinChannel("Lobby");
  if (sound)
    for (int channel = 0; channel < kChannels; channel++) sound->SetVBF(channel, 255, 0, ~0u);
  AddTimer(TIMER_INTERVAL);
  return 1;
}

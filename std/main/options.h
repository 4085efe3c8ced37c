#pragma once
// The player's settings, shared by every program and plug-in of the installation through the
// file "options.cfg" in the working folder: a KCBL document whose top level holds the options of
// the whole installation, with one "User" chunk per player holding a "Global" chunk and one chunk
// per program module. An option is known by a resource id; its item is named by the name the
// resource data gives that id. An options dialog shows the options of its controls (radio groups
// and check boxes whose ids are option ids) and stores them back when closed with OK.
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"
#include "corvex/gui/winctrl.h"

class CDialog;
class CResData;

class COptions : public CKCBL {
public:
  // Option ids of the defaults that every load adds at the top level.
  static constexpr XLONG OPTION_SCREENMODE = 420000;
  static constexpr XLONG OPTION_MUSIC = 420010;
  static constexpr XLONG OPTION_SOUNDFX = 420011;
  static constexpr XLONG SCREENMODE_WINDOWED = 420100;
  // Module and user names are cut to this length.
  static constexpr XLONG NAME_LENGTH = 99;
  // Chunk levels of AddBool and AddLong; a negative level adds to the chunk the cursor is in.
  static constexpr XLONG LEVEL_MODULE = 0;
  static constexpr XLONG LEVEL_GLOBAL = 1;
  static constexpr XLONG LEVEL_TOP = 2;

  COptions();
  ~COptions() override;

  // Loads "options.cfg" for `module` and `user` (either may be null: none) and adds what is
  // missing: the user's chunks and the defaults. A missing or unreadable file starts an empty
  // document. 0 without resource data or when a chunk cannot be created.
  XLONG Load(CResData* res, const char* module, const char* user);
  // Writes the document to "options.cfg": the file is the old document or the new one, never a
  // part.
  XLONG Save();
  // Closes the dialog and frees the document; 1.
  XLONG Exit();

  // Adds the option with `value` at the end of the chunk of `level`, unless it is already there
  // or has no name; 1 when added.
  XLONG AddBool(XLONG id, XLONG value, XLONG level);
  XLONG AddLong(XLONG id, XLONG value, XLONG level);
  // Replaces the option's value; 1, or 0 with an error text.
  XLONG SetBool(XLONG id, XLONG value);
  XLONG SetLong(XLONG id, XLONG value);
  // 1 with the option's value, or 0.
  XLONG GetBool(XLONG id, XLONG* value);
  XLONG GetLong(XLONG id, XLONG* value);

  // Creates dialog `dialogId` of the resource data and shows every bound option in it. OK and
  // cancel are the ids of its closing buttons; a null callback takes the built-in one, null data
  // hands it this store. 1, or 0 with the reason recorded.
  XLONG ShowDialog(XLONG dialogId, XLONG okId, XLONG cancelId, TWinCallback callback, XLONG flags,
                   void* data);
  // Reloads "options.cfg" and shows its values in the open dialog.
  XLONG Revert();
  XLONG CloseDialog();
  // Stores every bound control of the open dialog into its option; 0 at the first radio group
  // whose option cannot be stored.
  XLONG ApplyDialog();
  // The built-in callback: OK applies the dialog, OK and cancel set the done flag. Nothing is
  // saved: the owner calls Save.
  static void DialogCallback(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);

  // Set when the dialog was closed with its OK or cancel button.
  XLONG IsDone() const { return done; }
  void SetDone(XLONG flag) { done = flag; }
  // The open dialog, or null.
  CDialog* GetDialog();

private:
  class CBoundDialog;

  // The option's item name, or null with "Unable to find the name of option %ld" recorded.
  const char* OptionName(XLONG id);
  // Positions the cursor on the option's item (top level, the user's "Global", then the module
  // chunk); 1 when found.
  XLONG FindOption(const char* name);
  // Enters the user's chunk and, in it, sub-chunk `name` (null: stays in the user's chunk);
  // 0 when one of them is missing or there is no user.
  XLONG EnterUserChunk(const char* name);
  // Moves the cursor to the last item of the current chunk, where new items go.
  void ToChunkEnd();
  // Enters sub-chunk (value1, value2) of the current chunk, creating it at its end when missing;
  // 0 with `failure` recorded when it cannot be created.
  XLONG EnsureChunk(const char* value1, const char* value2, const char* failure);
  XLONG AddOption(XLONG id, XLONG level, bool isBool, XLONG value);
  XLONG SetOption(XLONG id, bool isBool, XLONG value);
  XLONG GetOption(XLONG id, bool isBool, XLONG* value);
  // Shows every bound option in the open dialog.
  void ShowValues();

  CResData* resData;
  char moduleName[NAME_LENGTH + 1];
  char userName[NAME_LENGTH + 1];
  bool hasUser;
  CBoundDialog* dialog;  // while open
  XLONG done;
  XLONG okId;
  XLONG cancelId;
};

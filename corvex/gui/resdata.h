#pragma once
// Resource containers: a KCBL document loaded from a resource script (text, or the packed
// "PRES" form), plus the resources the script declares, set up once at load time: defines,
// strings, values, the palette, fonts, bitmaps, frame animations, named colours and the window
// manager's defaults. Dialogs are built from the chunks that stay in the document and look their
// resources up here. Everything a container sets up belongs to it until Free.
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/llist.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"
#include "corvex/gui/control.h"

class CBitmap;
class CFont;

// The records of the resource lists.
struct CORVEX_API TResDefine {
  XLONG id;
  char name[32];
};
struct CORVEX_API TResString {
  XLONG id;
  char name[32];
  char* text;  // owned
};
struct CORVEX_API TResBitmap {
  char name[32];
  char file[260];
  CBitmap* bitmap;  // owned
};
struct CORVEX_API TResAnim {
  char name[32];
  TCntrlAnim* frames;  // owned, with its strip
};
struct CORVEX_API TResValue {
  XLONG id;
  char name[32];
  XLONG value;
};
struct CORVEX_API TResColor {
  char name[32];
  XLONG count;
  TRGBA* colors;  // owned
};
struct CORVEX_API TResCntrlColor {
  char name[32];
  TCntrlColor colors;
};
struct CORVEX_API TResFont {
  char name[32];
  CFont* font;  // owned
};

class CORVEX_API CResData : public CKCBL {
public:
  // Names of defines, strings, values, fonts, bitmaps, animations and colours.
  static constexpr int NAME_LENGTH = 31;
  static constexpr int FILE_NAME_LENGTH = 259;

  CResData();
  ~CResData() override;

  // A script file, text or packed; 1, or 0 with the reason recorded. A bad resource item ends
  // its section with its text recorded, but the load still succeeds.
  XLONG Load(const char* file);
  // A script held in memory up to its NUL; 1 or 0.
  XLONG Import(const char* text);
  // The document and every resource; the window manager's defaults that point here are cleared.
  XLONG Free();
  // Enters the top-level chunk named "Data"; 1, or 0 when absent.
  XLONG EnterDataChunk();
  XLONG ExitDataChunk();

  // Lookups by id or name; null or 0 when absent.
  const char* GetResName(XLONG id);
  XLONG GetResId(const char* name, XLONG* id);
  const char* GetResString(XLONG id);
  XLONG GetResValue(XLONG id);
  CFont* GetFont(const char* name);
  CBitmap* GetBm(const char* name);
  // Colour number `index` of the named colour list.
  XLONG GetCol(const char* name, TRGBA* colour, XLONG index);

  // Lookups by value n of the current document item (null or 0 when value n is missing).
  CFont* GetFont(XLONG n);
  CBitmap* GetBitmap(XLONG n);
  TCntrlAnim* GetAnim(XLONG n);
  // A colour name or four numbers red, green, blue, alpha.
  XLONG GetColor(XLONG n, TRGBA* colour, XLONG index);
  // Made once from the colour list of the same name (at least eight colours), then reused.
  TCntrlColor* GetCntrlColor(XLONG n);
  // Names ORed together, separated by blanks, tabs or "|"; "0" or "" give 0. A missing value
  // gives 0 with nothing recorded.
  XLONG GetResFlags(XLONG n, XLONG* flags);
  // A key name; the low 16 bits are stored also when the name is unknown.
  XLONG GetHotkey(XLONG n, XWORD* key);

  // The resource lists, in this order; records and what they own belong to the container.
  CLList names;        // TResDefine*
  CLList strings;      // TResString*
  CLList bitmaps;      // TResBitmap*
  CLList anims;        // TResAnim*
  CLList values;       // TResValue*
  CLList colors;       // TResColor*
  CLList cntrlColors;  // TResCntrlColor*
  CLList fonts;        // TResFont*

private:
  XLONG SetupResources();
  XLONG LoadDefines();
  XLONG LoadStrings();
  XLONG LoadValues();
  XLONG LoadPalette();
  XLONG LoadFonts();
  XLONG LoadBitmaps();
  XLONG LoadAnimations();
  XLONG LoadColors();
  XLONG LoadDefaults();
  void RemoveSetupChunks();
  void FreeResources();
  // A 24-bit copy of a rectangle of `picture` (w or h of -1: all of it); null on failure.
  CBitmap* CutBitmap(CBitmap* picture, XLONG x, XLONG y, XLONG w, XLONG h);
  // Lists the bitmap (now owned) and converts it to the screen's format.
  XLONG AddBitmap(const char* name, const char* file, CBitmap* bitmap);
  // A sheet chunk of the "Bitmaps" section, or one item of it.
  XLONG LoadSheet();
  XLONG LoadBitmapItem();
  // Colour number `index` of a colour text: a colour name or four numbers.
  XLONG ParseColor(const char* text, TRGBA* colour, XLONG index);
  // Clears the window manager's defaults that point into this container.
  void ReleaseDefaults();
};

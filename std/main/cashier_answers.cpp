// What the cashier reads from the user process's answers: the transfers, the text codes, the
// registered cards and the log. The values come from outside: every count and length is checked
// before it is used, and texts are copied within their fields.
#include <cmath>
#include <string>

#include "corvex/comm/commnode.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/control.h"
#include "corvex/gui/list.h"
#include "std/main/cashier.h"

namespace {

// Title of every error box this file shows.
const char kCashierError[] = "Cashier error";

// Enters sub-chunk `name` of the current chunk, searched from its first item.
bool EnterSub(CKCBL& doc, const char* name) {
  // Rewinding first makes the search independent of where the cursor was left; on success the
  // cursor is inside the sub-chunk and the caller must ExitChunk.
  doc.FirstItem();
  return doc.FindSubChunk(name) && doc.EnterChunk();
}

// Copies at most size - 1 characters and always terminates, so a long text is cut and a null one
// becomes empty; size must be the field's full size, as sizeof gives it.
void CopyCut(char* field, size_t size, const char* text) {
  xStrncpy(field, text ? text : "", size - 1);
  field[size - 1] = 0;
}

// A text shown on several lines: a blank after a line feed would only indent its line.
std::string LinesWithoutLeadingBlanks(const char* text) {
  // Every blank after a line feed is dropped, not just one, while the first line keeps its blanks:
  // "a\n  b" becomes "a\nb".
  std::string out;
  for (const char* c = text; *c; c++)
    if (*c != ' ' || out.empty() || out.back() != '\n') out += *c;
  return out;
}

}  // namespace

// Each chunk item of TransferInfo is named by its first string. A transfer already known by that
// name, compared in any case, is updated in place; otherwise one is made whose window id is the
// resource of the same name. Transfers are held through unique_ptr, so current and previous keep
// pointing at them when the list grows. Returns 0 only when the chunk is missing; one transfer
// that fails to read does not stop the others.
XLONG CCashierClient::ReadTransferInfo(CKCBL& in) {
  if (!EnterSub(in, "TransferInfo")) {
    Box(kCashierError, "Corrupt packet - Unable to find the TransferInfo chunk!");
    return 0;
  }
  for (XLONG more = in.ItemExists(); more; more = in.NextItem(0)) {
    if (in.ItemType() != 2 || !in.GetString(0)) continue;
    const char* name = in.GetString(0);
    TCashierTransfer* t = const_cast<TCashierTransfer*>(FindTransfer(name));
    if (!t) {
      auto made = std::make_unique<TCashierTransfer>();
      made->name = name;
      GetResId(name, &made->windowId);
      t = made.get();
      transfers.push_back(std::move(made));
    }
    if (in.EnterChunk()) {
      ReadTransfer(in, *t);
      in.ExitChunk();
    }
  }
  in.ExitChunk();
  return 1;
}

XLONG CCashierClient::ReadTransfer(CKCBL& in, TCashierTransfer& t) {
  // The four texts are items keyed "1" to "4", each searched from the first item, so their order
  // in the chunk does not matter; a missing one becomes empty.
  static const char* const kTexts[4] = {"1", "2", "3", "4"};
  for (int i = 0; i < 4; i++) {
    in.FirstItem();
    CopyCut(t.texts[i], sizeof(t.texts[i]), in.FindItem(kTexts[i]) ? in.GetString(0) : "");
  }
  // Resetting first makes a re-read replace the old list; if the list is rejected below, the
  // transfer disables nothing.
  t.disableCount = 0;
  in.FirstItem();
  if (!in.FindItem("Disable")) return 1;
  const XLONG count = in.GetNumStrings();
  if (count > TCashierTransfer::MAX_DISABLE) {
    Box(kCashierError, "A transfer system is trying to disable to many controlls!");
    return 0;
  }
  // Unknown names are skipped after a box, so disableCount can end below count, and it never
  // passes MAX_DISABLE since count was checked above.
  for (XLONG i = 0; i < count; i++) {
    XLONG id = 0;
    const char* control = in.GetString(i);
    if (!control || !GetResId(control, &id)) {
      Box(kCashierError, "Unknown controll!");
      continue;
    }
    t.disable[t.disableCount++] = id;
  }
  return 1;
}

// Reads each keyword item of TextCodes into the text codes, replacing one of the same name; only a
// bad SecCodeAmount makes the result 0, and reading goes on after it.
XLONG CCashierClient::ReadTextCodes(CKCBL& in) {
  if (!EnterSub(in, "TextCodes")) {
    Box(kCashierError, "Corrupt packet - Unable to find the TextCodes chunk!");
    return 0;
  }
  XLONG ok = 1;
  for (XLONG more = in.ItemExists(); more; more = in.NextItem(0)) {
    const char* code = in.GetKeyword();
    if (in.ItemType() != 1 || !code || !*code) continue;
    const char* text = in.GetString(0) ? in.GetString(0) : "";
    if (xStricmp(code, "Pincode") == 0) {
      // The pincode is cut to PINCODE_LENGTH characters and stored behind prefix, without the
      // blank removal the other codes get.
      char pin[PINCODE_LENGTH + 1];
      CopyCut(pin, sizeof(pin), text);
      AddTextCode(code, (std::string(prefix) + pin).c_str());
      continue;
    }
    if (xStricmp(code, "SecCodeAmount") == 0) {
      double amount = 0;
      // A negative, infinite or unreadable amount keeps the old limit; the code's text is stored
      // either way.
      if (!in.GetDouble(0, &amount) || !std::isfinite(amount) || amount < 0) {
        Box(kCashierError, "Unable to retrive the secure code amount");
        ok = 0;
      } else {
        securityAmount = amount;
      }
    }
    AddTextCode(code, LinesWithoutLeadingBlanks(text).c_str());
  }
  in.ExitChunk();
  return ok;
}

XLONG CCashierClient::ReadCards(CKCBL& in) {
  // Without the chunk the old cards stay and the read still succeeds; with it, the list is rebuilt
  // from scratch.
  if (!EnterSub(in, "ReggedCreditcards")) return 1;
  cards.clear();
  for (XLONG more = in.ItemExists(); more; more = in.NextItem(0)) {
    if (in.ItemType() != 2) continue;
    TCashierCard card;
    CopyCut(card.name, sizeof(card.name), in.GetString(0));
    if (in.EnterChunk()) {
      // Only keyword items that name a resource become fields, in chunk order, and those past
      // MAX_FIELDS are dropped; a card without a sub-chunk is still listed, with no fields.
      for (XLONG field = in.ItemExists(); field; field = in.NextItem(0)) {
        XLONG id = 0;
        if (in.ItemType() != 1 || !GetResId(in.GetKeyword(), &id)) continue;
        if (card.fieldCount == TCashierCard::MAX_FIELDS) break;
        card.fieldIds[card.fieldCount] = id;
        CopyCut(card.fields[card.fieldCount], sizeof(card.fields[0]), in.GetString(0));
        card.fieldCount++;
      }
      in.ExitChunk();
    }
    cards.push_back(card);
  }
  in.ExitChunk();
  // An open selector shows the new list.
  if (CCashierWindow* w = FindWindow(cardCombo.window)) FillCombo(w, cardCombo.control);
  return 1;
}

XLONG CCashierClient::ReadLog(CKCBL& in) {
  in.FirstItem();
  // The column ids are optional; when present they replace the old ones, at most MAX_LOG_COLUMNS
  // of them.
  if (in.FindItem("CashierLogIds") && in.ItemType() == 1) {
    logIdCount = 0;
    for (XLONG i = 0; i < in.GetNumStrings() && i < MAX_LOG_COLUMNS; i++) {
      XLONG id = 0;
      // A column without a control keeps its place.
      logIds[logIdCount++] = in.GetString(i) && GetResId(in.GetString(i), &id) ? id : 0;
    }
  }
  // As with the cards, a missing log keeps the old rows; strings past MAX_LOG_COLUMNS are dropped
  // from a row.
  if (!EnterSub(in, "CashierLog")) return 1;
  logRows.clear();
  for (XLONG more = in.ItemExists(); more; more = in.NextItem(0)) {
    if (in.ItemType() != 1) continue;
    TLogRow row;
    for (XLONG i = 0; i < in.GetNumStrings() && i < MAX_LOG_COLUMNS; i++)
      row.columns[i] = in.GetString(i) ? in.GetString(i) : "";
    logRows.push_back(std::move(row));
  }
  in.ExitChunk();
  // Rebuilds the overview combo box, if one is open, from the new rows.
  FillLogOverview();
  return 1;
}

// Sends the text of the selected row of the combo box named by the first argument. A bad name
// returns 1 after the box so the script goes on; 0 comes only when no request could begin, which
// makes Run end the cashier; otherwise the result of EndRequest is returned.
XLONG CCashierClient::SendRemoveCard(const std::vector<std::string>& args) {
  CDialog* dialog = nullptr;
  XLONG id = 0;
  const TGuiCtrl* e = !args.empty() && FindControl(args[0].c_str(), &dialog, &id)
                          ? dialog->GetGuiCtrl(id)
                          : nullptr;
  if (!e || e->type != XGUI_COMBOBOX) {
    Box(kCashierError, "Unknow resource id in the RemoveCreditcard command");
    return 1;
  }
  CControlBase* row = static_cast<CCombobox*>(e->control)->GetSelectedControl();
  // With no row selected an empty card name is sent.
  const char* card = row && row->GetTextBuffer(0) ? row->GetTextBuffer(0) : "";
  if (!BeginRequest()) return 0;
  node->SendDocument().NewItem("RemoveCreditcard", KSTRING, card, KEND);
  return EndRequest();
}

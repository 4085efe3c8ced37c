// The test seams that answer in the user's place: every yes/no question, and the clipboard.
#include "corvex/platform/testing/answers.h"

#include "corvex/platform/answers_internal.h"

namespace answers {

XLONG testAnswer = -1;
TClipboardSource clipboardSource = nullptr;

}  // namespace answers

using answers::clipboardSource;
using answers::testAnswer;

void xTestSetYesNoAnswer(XLONG answer) { testAnswer = answer < 0 ? -1 : (answer ? 1 : 0); }

void xPlatformSetClipboardSource(TClipboardSource source) { clipboardSource = source; }

#pragma once
// The frame loop's comm poll, supplied by the comm layer (corvex/comm/commreg.cpp).

// One round: every connected client comm object of localClientRegList, then of
// remoteClientRegList, runs its NonBlockedHandler and is disconnected when that returns 0.
void xPollClientComms();

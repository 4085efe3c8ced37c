#include "corvex/core/commpoll.h"

// Nothing to poll until the comm layer's client objects exist; that layer fills this in.
void xPollClientComms() {}

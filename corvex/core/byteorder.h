#pragma once
// Converters between the processor's byte order and the standard order of the framework's data
// files and packet headers, which is big-endian. Each direction is the same operation: the
// bytes are reversed on a little-endian processor and left alone on a big-endian one.
#include "corvex/core/types.h"

CORVEX_API XULONG XULONG_FromProcToStd(XULONG v);
CORVEX_API XULONG XULONG_FromStdToProc(XULONG v);
CORVEX_API XUWORD XUWORD_FromProcToStd(XUWORD v);
CORVEX_API XUWORD XUWORD_FromStdToProc(XUWORD v);
CORVEX_API XFLOAT XFLOAT_FromProcToStd(XFLOAT v);
CORVEX_API XFLOAT XFLOAT_FromStdToProc(XFLOAT v);
CORVEX_API XDOUBLE XDOUBLE_FromProcToStd(XDOUBLE v);
CORVEX_API XDOUBLE XDOUBLE_FromStdToProc(XDOUBLE v);

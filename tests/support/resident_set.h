#pragma once

#include <QtGlobal>

// This process's memory as the kernel counts it (/proc/self/status), in bytes.

// The resident set now (VmRSS).
qint64 residentSetBytes();
// The largest resident set since the process started or since the last reset (VmHWM).
qint64 peakResidentSetBytes();
// Starts the peak again from the resident set now; false where the kernel does not allow
// it (it takes "5" written to /proc/self/clear_refs).
bool resetPeakResidentSet();

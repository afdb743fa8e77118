#pragma once

#include "platform/ListView.h"

namespace platform {

// Fits one column (1-based), or every column when none is given (0), to the
// widest text of its cells, the caption not measured; then repaints the list.
void LV_AutoSizeColumn(ListView& LV, int Column = 0);

// Turns on full-row selection, unless it is on already.
void SetFullRowSelect(ListView& LV);

} // namespace platform

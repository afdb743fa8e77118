/*
 * Accepts a record only when it is non-null and its size field matches the struct.
 */
#include "os/CommonControls.h"

namespace os {

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* record)
{
    return record != nullptr && record->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

} // namespace os

#pragma once

#include <cstdint>

namespace os {

inline constexpr uint32_t ICC_USEREX_CLASSES = 0x200;

struct INITCOMMONCONTROLSEX {
    uint32_t dwSize = 0;
    uint32_t dwICC = 0;
};

// Qt draws every control itself, so there is nothing to register; the call
// only checks the record as the system would.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* record);

} // namespace os

#pragma once

#include "os/Dialogs.h"

namespace app {

// Message boxes and prompts shown as real dialogs.
class WidgetDialogs final : public os::DialogProvider {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title) override;
};

} // namespace app

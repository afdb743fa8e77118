// Every test program runs with an application object, headless, unless its
// suite brings a main of its own.
#include "TestMain.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testsupport::RunTests(argc, argv);
}

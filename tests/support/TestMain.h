#pragma once

namespace testsupport {

// Runs the test program's tests with an application object on the Qt
// platform that QT_QPA_PLATFORM names: the program's fonts loaded, its folder
// the build's, and a program end that no test asked for a failure.
int RunTests(int argc, char** argv);

} // namespace testsupport

#pragma once

namespace app {

class Form1;

// The program's start-up: prepares the common controls and shows Form1,
// whose load runs the start-up sequence. Returns the window, or nullptr
// when the start-up ended the program.
Form1* Main();

} // namespace app

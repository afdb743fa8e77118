#pragma once

class QDialog;

namespace platform {

// Shows a box modal and returns its result once it has closed. Every box
// the program shows passes through here: its message boxes, its prompts and
// its About box.
//
// When the box has closed, its owner window takes the keyboard back where
// no window manager is there to give it: the X server hands the focus of a
// window that goes to the root window, where the keys do nothing.
int ExecModal(QDialog& box);

} // namespace platform

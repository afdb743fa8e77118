#pragma once

namespace os {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. A
// launcher may start the program with one of them closed; the next file or
// connection opened would then take its number, and whatever is written to
// that standard output (a library's warning, say) would land in it, in the
// middle of the X protocol or of a file being written. Called first thing in
// main, before anything else can open a descriptor. Uses no Qt, so that every
// program can link it.
void OpenClosedStandardDescriptors();

} // namespace os

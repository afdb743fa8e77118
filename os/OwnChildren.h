#pragma once

#include <sys/types.h>

namespace os {

// The processes this program started itself. Each one is watched by a thread
// of its own, which reaps it once it has ended: none stays a zombie, whether
// or not anyone waits for it. Until then its id cannot go to another
// process, so the id names it safely.
//
// Called right after the start, with the new child's id.
void WatchChild(pid_t child);

// A descriptor that becomes readable once the child has ended, and stays
// readable; the caller closes it. -1 when the id is no child of ours that is
// still watched (it has been reaped, or was never ours).
int OpenChildEnd(pid_t child);

} // namespace os

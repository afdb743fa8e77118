#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whole-file reads and writes for small files that must never be seen half
// written: a write goes to a new file in the same folder, is flushed to disk
// and only then renamed over the old one, so a crash or a full disk leaves
// either the old file or the new one.
namespace os {

// 0, or the error number (errno) of the step that failed; on failure the old
// file is untouched and no temporary file stays behind. The path is resolved
// as the system resolves it (see ResolveFinalFile): links are followed to
// the end of their chain, the last file is replaced and every link stays; a
// last link to nothing makes the file where it points. More links than the
// kernel follows in the whole path, a loop among them, fail with ELOOP; a
// link the system would not follow, with EACCES. Anything but a regular file
// at the end (a pipe, a device) is left alone: EINVAL. So is a file the user
// may not write (EACCES), although its folder would let it be replaced. The
// new file keeps the old one's mode, and its owner and group where the user
// may give them. The temporary file, ".NAME.lorvane-tmp." and six letters or
// digits, lies beside the file replaced, and a successful write also removes
// the temporary files that writes killed midway left there.
int WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Whether a link at the file's own name is followed.
enum class FinalLink { Follow, Refuse };

// 0 and the content, or the error number: ENOENT when there is no such file,
// EFBIG when it is longer than maxBytes, EISDIR for a folder, ELOOP for a
// refused link or a chain of links longer than the kernel follows, and
// EINVAL for anything else that is not a regular file, which is never opened
// in a way that could block.
int ReadWholeFile(const QString& path, QByteArray& bytes, qint64 maxBytes, FinalLink link = FinalLink::Follow);

// Makes every following write fail with the given error number once that
// many bytes have gone into the temporary file, as a full disk would; a
// negative count turns the fault off.
void SetWriteFaultForTesting(qint64 failAfterBytes, int error);

// Calls the observer in the middle of every following write, while its
// temporary file is open and written but not yet renamed; an empty one
// turns it off.
void SetWriteObserverForTesting(std::function<void()> observer);

} // namespace os

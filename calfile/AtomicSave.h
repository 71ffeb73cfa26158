#pragma once

#include <QByteArray>
#include <QString>

// Saves the contents as the file at the path, given as the bytes the system names it by
// (a name need not be valid text). The contents go to a temporary file beside it, every
// write and the flush to disk are checked, and only a complete file is renamed over the
// target: on any failure nothing is left behind and an existing file stays exactly as it
// was. The new file keeps the replaced one's mode, and its owner and group where the
// process may set them. A symbolic link is written through: the file it names is replaced.
// A file with several names (hard links) is written in place once its contents are safe
// in a temporary file, so that every name shows the saved calendar; should that write
// fail, the message names the temporary file that holds it. Only a regular file is
// replaced; a directory, FIFO, device or socket is refused. Returns "cannot write NAME:
// REASON" with the system's reason on failure, empty on success.
QString SaveFileAtomically(const QByteArray& path, const QByteArray& contents);

// The same for a path held as text, as file dialogs and settings give it.
QString SaveFileAtomically(const QString& path, const QByteArray& contents);

#pragma once

#include <QByteArray>
#include <QString>

// Saves the contents as the file at the path, given as the bytes the system names it by
// (a name need not be valid text). The contents go to a temporary file beside it, every
// write and the final flush are checked, and only a complete file is renamed over the
// target: on any failure nothing is left behind and an existing file stays exactly as it
// was. Only a regular file is replaced; a directory, FIFO, device or socket is refused.
// Returns "cannot write NAME: REASON" with the system's reason on failure, empty on
// success.
QString SaveFileAtomically(const QByteArray& path, const QByteArray& contents);

// The same for a path held as text, as file dialogs and settings give it.
QString SaveFileAtomically(const QString& path, const QByteArray& contents);

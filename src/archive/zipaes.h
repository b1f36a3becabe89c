#pragma once

#include "zipdirectory.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <zip.h>

namespace archive {

enum class ReadOutcome { Ok, WrongPassword, Failed };

// WinZip AES entries, read so that libzip only decrypts and checks the authentication code: the
// libzip we build on (1.7) also checks the CRC of AE-2 entries, which is 0 by definition, and so
// fails every AE-2 entry of 20 bytes or more. We inflate the data ourselves, hold it to the
// declared size, and check the CRC of AE-1 entries, which carry a real one.
bool readsAsAes(const ZipRecord& rec);

// Opens the archive for reading rec. For a stored AES entry libzip would still add its CRC check,
// so it reads the archive through a view that declares the entry deflated; we never inflate it.
zip_t* openForAes(const QString& path, const ZipRecord& rec, int* zipError);

// Reads the whole entry into out (sized to the declared uncompressed size); progress runs after
// every block. A failed authentication code means a wrong password: AES's two-byte password check
// lets a wrong one through about once in 65,536 tries.
ReadOutcome readAesEntry(zip_t* za, const ZipRecord& rec, const QByteArray& password,
                         const std::function<void()>& progress, QByteArray& out, QString& reason);

} // namespace archive

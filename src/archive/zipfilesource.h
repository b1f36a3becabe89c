#pragma once

#include <QString>

#include <functional>

#include <zip.h>

namespace archive {

// Opens an archive for changing through a file source of our own. libzip writes the new archive
// through it into a temporary file beside the old one; the temporary file is flushed to disk before
// it is renamed over the old archive, and removed when the change fails. Unchanged data at the start
// of the archive is copied by the kernel instead of being read and written again.
// progress runs between chunks of that copy. Returns nullptr and sets *zipError on failure.
zip_t* openForWriting(const QString& path, bool create, const std::function<void()>& progress, int* zipError);

} // namespace archive

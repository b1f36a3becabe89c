#pragma once

#include <QString>

namespace zorlant {

// A save writes the note into a folder of its own inside the system's temporary folder, in clear
// text. While the save runs it holds a lock on that folder; the next save removes the folders that
// saves killed on the way left behind, and never one that a running save holds.
class SaveFolder {
public:
    // The pattern of the folders' names, for QTemporaryDir.
    static QString pattern(const QString& tempPath);

    // Removes the stale folders in tempPath, then holds `folder` (one made by the pattern).
    explicit SaveFolder(const QString& folder);
    ~SaveFolder();
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    // A folder is stale when it is ours, no save holds it and it has not changed for this long: a
    // save takes its lock right after making the folder, and the wait keeps that moment safe.
    static constexpr int StaleAfterSeconds = 60;
    static void removeStale(const QString& tempPath);

private:
    int m_fd = -1;
};

} // namespace zorlant

#pragma once

#include <QString>

namespace zorlant {

// The name under which a save stores the editor's text: the final component of what the user
// typed. "\" and ":" end a directory or drive part in the names the texts were written for, and
// "/" does on this system.
class SaveName {
public:
    static QString finalComponent(const QString& typed);
    // False for a component that names no file inside a folder: empty, "." or "..".
    static bool namesFile(const QString& component);
};

} // namespace zorlant

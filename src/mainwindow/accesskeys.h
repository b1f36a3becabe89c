#pragma once

#include <QStringList>

namespace zorlant {

// Automatic access keys of one menu: every caption without an ampersand gets one in front of its
// first letter (A to Z, either case) or digit whose key no other caption of the menu has yet.
// Captions that already hold an ampersand keep theirs (and reserve its key); "-" (a separator) and
// captions with no free character are left alone.
class AccessKeys {
public:
    static QStringList assign(const QStringList& captions);
};

} // namespace zorlant

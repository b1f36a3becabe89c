#pragma once

#include <QToolButton>

namespace zorlant {

// A tool-bar button whose pressed look (`Down`, shown as its checked state) is set only by code: a
// click runs its action and leaves the look to the action's checked state, which follows the
// button's own rule (see the formatting controls).
class ToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

} // namespace zorlant

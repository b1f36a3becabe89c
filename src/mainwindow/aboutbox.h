#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;

namespace zorlant {

// The About box: fixed size, centred on the screen each time it is shown.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Created by the program entry after the main window, kept for the whole run. Guarded: the box goes
// with the window that owns it, and a window made later must not find the destroyed one.
extern QPointer<TAboutBox> AboutBox;

} // namespace zorlant

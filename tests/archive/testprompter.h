#pragma once

#include "zipmaster.h"

#include <QPair>
#include <QStringList>

#include <functional>
#include <optional>

// Answers the zip component's prompts and records what it showed.
class TestPrompter : public archive::ZipPrompter {
public:
    QStringList messages;
    QList<QPair<QString, QString>> passwordBoxes;
    std::optional<QString> passwordAnswer;
    std::function<void()> onEvents;
    int events = 0;
    QList<bool> waits; // every start (true) and end (false) of a wait for the archive's lock

    void showMessage(const QString& text) override { messages << text; }
    std::optional<QString> askPassword(const QString& title, const QString& prompt) override {
        passwordBoxes.append({title, prompt});
        return passwordAnswer;
    }
    void processEvents() override {
        ++events;
        if (onEvents)
            onEvents();
    }
    void waitingForArchive(bool waiting) override { waits << waiting; }
};

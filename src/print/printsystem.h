#pragma once

#include <QString>

#include <optional>

namespace print {

// What the print system (CUPS) says of a queue and of the jobs sent to it. Only the print system
// knows whether a job was taken and how it ended: the printer object hands the pages over and
// hears nothing back.
namespace printsystem {

struct Queue {
    enum Status { Accepting, NotAccepting, Missing, Unreachable };
    Status status = Unreachable;
    QString reason; // the system's own words: why it refuses, or why the queue cannot be had
};
// `name` may name an instance ("queue/instance"); the queue behind it is asked.
Queue queue(const QString& name);

// The highest job number the queue has ever held, 0 for none; the jobs sent later are numbered
// above it.
int lastJobId(const QString& queue);

struct Job {
    enum State { Pending, Held, Processing, Stopped, Cancelled, Aborted, Completed };
    int id = 0;
    State state = Pending;
    QString reason; // the printer's message on the job, else the keywords of its state
};
// The first job of this user named `title` on the queue numbered above `afterId`.
std::optional<Job> jobAfter(const QString& queue, const QString& title, int afterId);

// The reason of the last request to the print system made on this thread when it failed, else
// empty: after a job was handed over, the print system's answer to it.
QString lastFailure();

} // namespace printsystem

} // namespace print

/*
 * Asks the local CUPS server about print queues and their jobs over IPP. Each question builds a
 * request with newRequest, names the wanted attributes through askFor, and reads the answer from a
 * response that frees itself. Refusals and connection errors do not throw: queue() turns them into
 * a status, and jobs() into an empty list. CUPS remembers the outcome of the latest request, so
 * lastFailure() must be read before another question is asked.
 */
#include "printsystem.h"

#include <QByteArray>
#include <QStringList>

#include <cups/cups.h>

#include <cstring>
#include <memory>

namespace print::printsystem {

namespace {

struct IppDelete {
    void operator()(ipp_t* p) const { ippDelete(p); }
};
using Response = std::unique_ptr<ipp_t, IppDelete>;

// Drops a CUPS instance from the name: "office/draft" is addressed as "office".
QByteArray queueName(const QString& queue) {
    return queue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

QByteArray queueUri(const QString& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queueName(queue).constData());
    return uri;
}

// Returned as a raw pointer because cupsDoRequest takes the request over and frees it.
ipp_t* newRequest(ipp_op_t op, const QString& queue) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queueUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

void askFor(ipp_t* request, std::initializer_list<const char*> names) {
    const std::vector<const char*> list(names);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(list.size()),
                  nullptr, list.data());
}

bool failed() {
    // IPP numbers its success statuses lowest, so anything above this last one is a failure.
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// All values of an attribute but `leaveOut`, as text.
QString values(ipp_attribute_t* a, const char* leaveOut = "") {
    QStringList out;
    // A null attribute has a count of 0, so one absent from the answer yields an empty text.
    for (int i = 0; i < ippGetCount(a); ++i)
        if (const char* s = ippGetString(a, i, nullptr); s && *s && strcmp(s, leaveOut) != 0)
            out << QString::fromUtf8(s);
    return out.join(QStringLiteral(", "));
}

Job::State jobState(int ipp) {
    switch (ipp) {
    case IPP_JSTATE_HELD:
        return Job::Held;
    case IPP_JSTATE_PROCESSING:
        return Job::Processing;
    case IPP_JSTATE_STOPPED:
        return Job::Stopped;
    case IPP_JSTATE_CANCELED:
        return Job::Cancelled;
    case IPP_JSTATE_ABORTED:
        return Job::Aborted;
    case IPP_JSTATE_COMPLETED:
        return Job::Completed;
    // Besides pending itself, a state not listed above counts as pending.
    default:
        return Job::Pending;
    }
}

} // namespace

Queue queue(const QString& name) {
    ipp_t* request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
    askFor(request, {"printer-is-accepting-jobs", "printer-state-message", "printer-state-reasons"});
    const Response response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // Tested first, because an unknown queue would also satisfy the general failure check below.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return {Queue::Missing, QString::fromUtf8(cupsLastErrorString())};
    if (!response || failed())
        return {Queue::Unreachable, QString::fromUtf8(cupsLastErrorString())};
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    QString reason = values(ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT));
    if (reason.isEmpty())
        reason = values(ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD));
    // A queue counts as refusing only when the server says so; without the attribute it is taken
    // as accepting.
    return {accepting && !ippGetBoolean(accepting, 0) ? Queue::NotAccepting : Queue::Accepting, reason};
}

namespace {

// The jobs of the queue numbered from `firstId` on, of every user or of this one only.
std::vector<std::pair<Job, QString>> jobs(const QString& queue, int firstId, bool mine) {
    ipp_t* request = newRequest(IPP_OP_GET_JOBS, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", mine);
    if (firstId > 0)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "first-job-id", firstId);
    askFor(request, {"job-id", "job-name", "job-state", "job-state-reasons", "job-printer-state-message"});
    const Response response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    std::vector<std::pair<Job, QString>> out;
    if (!response || failed())
        return out;
    ipp_attribute_t* a = ippFirstAttribute(response.get());
    while (a) {
        // The answer is one flat list of attributes in which other group tags separate the jobs.
        // This skips to the next job group, and the inner loop then reads until that group ends.
        while (a && ippGetGroupTag(a) != IPP_TAG_JOB)
            a = ippNextAttribute(response.get());
        if (!a)
            break;
        Job job;
        QString name, reasons, message;
        for (; a && ippGetGroupTag(a) == IPP_TAG_JOB; a = ippNextAttribute(response.get())) {
            const QByteArray attr = ippGetName(a) ? ippGetName(a) : "";
            if (attr == "job-id")
                job.id = ippGetInteger(a, 0);
            else if (attr == "job-name")
                name = values(a);
            else if (attr == "job-state")
                job.state = jobState(ippGetInteger(a, 0));
            else if (attr == "job-state-reasons")
                reasons = values(a, "processing-to-stop-point"); // the way to the end, not its cause
            else if (attr == "job-printer-state-message")
                message = values(a);
        }
        // The printer's message is preferred; the state keywords serve when there is none.
        job.reason = message.isEmpty() ? reasons : message;
        out.emplace_back(job, name);
    }
    return out;
}

} // namespace

// Looks at the jobs of all users, as CUPS numbers them in one sequence. Returns 0 when there are
// none or the question failed.
int lastJobId(const QString& queue) {
    int last = 0;
    for (const auto& [job, name] : jobs(queue, 0, false))
        last = std::max(last, job.id);
    return last;
}

// Picks the lowest matching number above `afterId`: after 41, with own jobs 43 and 44 of this
// title, it returns 43. A failed question looks the same as no match.
std::optional<Job> jobAfter(const QString& queue, const QString& title, int afterId) {
    std::optional<Job> first;
    for (const auto& [job, name] : jobs(queue, afterId + 1, true))
        if (job.id > afterId && name == title && (!first || job.id < first->id))
            first = job;
    return first;
}

QString lastFailure() {
    return failed() ? QString::fromUtf8(cupsLastErrorString()) : QString();
}

} // namespace print::printsystem

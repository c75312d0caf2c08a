// A knowledge file of the most one upload may hold (25 MB of text) sent to the local backend
// through the knowledge client, three times: the longest the UI thread answered nothing while it
// went out (a 5 ms timer on that thread, its longest gap between two turns), and how long each
// upload took until the backend's answer. The medians of the three.
#include "bench_report.h"
#include "core/sizes/upload_sizes.h"
#include "demo_session.h"
#include "knowledge/knowledge_base_api_service.h"
#include "support/task_runner.h"
#include "ui_thread_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kUploads = 3;

// The file: lines of a price list up to the upload's limit; its path, or empty when it could not
// be written.
QString largePriceList(const QTemporaryDir &directory)
{
    QByteArray text;
    text.reserve(UploadSizes::kMaximumKnowledgeFileBytes);
    for (int line = 0; text.size() + 100 <= UploadSizes::kMaximumKnowledgeFileBytes; ++line)
        text += "Line " + QByteArray::number(line) + " of the large price list: one seat costs forty euros.\n";
    QFile file(directory.filePath(QStringLiteral("large price list.md")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return file.fileName();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SignedInDemoSession session;
    QTemporaryDir directory;
    const QString path = largePriceList(directory);
    if (path.isEmpty())
        qFatal("the file could not be written");
    KnowledgeBaseAPIService knowledge(session.auth.network, session.backend.url());

    QList<double> gaps;
    QList<double> durations;
    for (int upload = 0; upload < kUploads; ++upload) {
        CreateKnowledgeItemRequest request;
        request.name = QStringLiteral("Large price list %1").arg(upload + 1);
        request.filePath = path;
        request.fileName = QStringLiteral("large price list.md");
        QElapsedTimer sending;
        sending.start();
        UiThreadProbe probe;
        const auto created = TestTasks::run(knowledge.createKnowledgeItem(request), std::chrono::minutes(2));
        const qint64 worst = probe.worstGapMilliseconds();
        if (!created.succeeded())
            qFatal("upload %d failed", upload + 1);
        gaps.append(double(worst));
        durations.append(double(sending.elapsed()));
        std::fprintf(stderr, "upload %d: longest UI gap %lld ms, %lld ms in all\n", upload + 1,
                     static_cast<long long>(worst), static_cast<long long>(sending.elapsed()));
    }
    BenchReport::row(QStringLiteral("Knowledge upload of 25 MB: longest UI-thread gap"), BenchReport::median(gaps),
                     QStringLiteral("ms"), 0);
    BenchReport::row(QStringLiteral("Knowledge upload of 25 MB: until the backend's answer"),
                     BenchReport::median(durations) / 1000.0, QStringLiteral("s"), 2);
    return 0;
}

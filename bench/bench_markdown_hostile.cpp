// How long a Markdown view takes to build and lay out hostile 64 KB inputs: a wide table header
// over plain lines, long bulleted and numbered lists, many images, and ordinary prose for
// comparison. One row per input: milliseconds, the best of a few runs.
#include "bench_report.h"
#include "core/shared_instance.h"
#include "support/fake_appearance.h"
#include "ui/markdown_image_loader.h"
#include "ui/markdown_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTextDocument>

namespace {

constexpr qsizetype kInputBytes = 64 * 1024;

QString repeatedTo(const QString &unit)
{
    return unit.repeated(kInputBytes / unit.size());
}

QString wideTable()
{
    QString header;
    QString delimiter;
    for (int column = 0; header.size() < 2400; ++column) {
        header += QStringLiteral("| c%1 ").arg(column);
        delimiter += QStringLiteral("|-");
    }
    QString text = header + QStringLiteral("|\n") + delimiter + QStringLiteral("|\n");
    while (text.size() + 4 < kInputBytes)
        text += QStringLiteral("x\n");
    return text.left(header.size() + delimiter.size() + 2 + 400 * 2);
}

struct Input
{
    const char *name;
    QString markdown;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // Images are asked for but never fetched: no network access happens while measuring.
    QNetworkAccessManager network;
    network.setAutoDeleteReplies(true);
    MarkdownImageLoader loader(network);
    const SharedInstance<MarkdownImageLoader>::Registration registration(loader);
    // The views' colours follow the appearance: the light scheme here.
    FakeAppearance appearance(ColorScheme::light);

    const Input inputs[] = {
        {"table header 2.4 KB over 400 lines", wideTable()},
        {"bulleted list, 64 KB", repeatedTo(QStringLiteral("- a\n"))},
        {"empty list items, 64 KB", repeatedTo(QStringLiteral("-\n"))},
        {"numbered list, 64 KB", repeatedTo(QStringLiteral("1. a\n"))},
        {"task list, 64 KB", repeatedTo(QStringLiteral("- [ ] a\n"))},
        {"images, 64 KB", repeatedTo(QStringLiteral("![](https://a/b)"))},
        {"prose, 64 KB", repeatedTo(QStringLiteral("Some *plain* words with a [link](https://example.com).\n\n"))},
    };
    for (const Input &input : inputs) {
        qint64 best = -1;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            MarkdownView view(input.markdown);
            view.resize(600, view.height());
            view.document()->setTextWidth(600);
            // Asking for the size finishes the layout at the new width.
            const qreal height = view.document()->size().height();
            const qint64 elapsed = timer.elapsed();
            Q_UNUSED(height);
            if (best < 0 || elapsed < best)
                best = elapsed;
            if (elapsed > 5000)
                break;
        }
        BenchReport::row(QStringLiteral("Markdown build and layout, ") + QLatin1String(input.name), double(best),
                         QStringLiteral("ms"), 0);
    }
    return 0;
}

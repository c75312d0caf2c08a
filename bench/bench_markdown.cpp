// Markdown of a 50 KB answer: the time to build its text document (parse and style) and to lay
// it out at the answer panel's width, the median of several runs.
#include "bench_report.h"
#include "ui/markdown_document_builder.h"
#include "ui/markdown_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

namespace {

// Counted in UTF-8 bytes; answer() adds whole sections until it reaches this, so the text ends
// somewhat past 50 KB.
constexpr int kAnswerBytes = 50 * 1024;
// An odd count, so the median is one measured run rather than the mean of two.
constexpr int kRuns = 15;
constexpr qreal kAnswerWidth = 640;

// One section of a long answer: headings, emphasis, links, inline code, lists, a quote, a code
// block and a table, as an assistant writes them.
QString section(int number)
{
    // Converted once: every %1 in the section's template below takes this same number.
    const QString n = QString::number(number);
    return QStringLiteral(
               "## Objection %1: pricing compared with the incumbent\n\n"
               "The customer said the **annual price** is *higher* than what they pay today. Point out the "
               "[total cost of ownership](https://example.com/tco-%1) and the `onboarding` hours saved; "
               "teams of their size save about %1 hours a month. ~~Do not discount on the call.~~\n\n"
               "- Ask which tools the licence replaces, and what each costs\n"
               "- Offer the **pilot** for one team, with success criteria agreed up front\n"
               "  - weekly check-in with the champion\n"
               "  - [ ] security review booked\n"
               "  - [x] data processing agreement sent\n"
               "- Send the case study of a similar company after the call\n\n"
               "1. Confirm the budget owner\n2. Confirm the decision date\n3. Agree the next step in the calendar\n\n"
               "> \"We tried something like this in %1 and nobody used it.\" Ask what was missing then, and "
               "show the adoption report.\n\n"
               "```\nROI = (hours saved x hourly cost - licence) / licence\n    = (%1 x 60 - 1200) / 1200\n```\n\n"
               "| Plan | Seats | Price per seat | Notes |\n|---|---:|---:|---|\n"
               "| Team | 10 | 40 | monthly |\n| Business | 50 | 35 | yearly, SSO |\n| Enterprise | %1 | 30 | "
               "custom terms |\n\n")
        .arg(n);
}

QString answer()
{
    QString text = QStringLiteral("# Answer\n\n");
    // The size is recounted in UTF-8 bytes after each section, so the loop stops at the first
    // section that reaches kAnswerBytes, and the last one can overshoot by up to a section's
    // length.
    for (int number = 1; text.toUtf8().size() < kAnswerBytes; ++number)
        text += section(number);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString markdown = answer();
    const MarkdownTheme theme = MarkdownTheme::forScheme(ColorScheme::light);
    QList<double> build;
    QList<double> layout;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh document every run, so each build starts empty and no layout is carried over
        // from an earlier run.
        QTextDocument document;
        QElapsedTimer timer;
        timer.start();
        MarkdownDocumentBuilder(theme, document).build(markdown);
        // Nanoseconds over 1e6 give milliseconds with fractions: 2 500 000 ns becomes 2.5 ms.
        build.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // The width is set only after the build timer has stopped, and asking for the document
        // size forces the layout to finish now, inside this second timing.
        document.setTextWidth(kAnswerWidth);
        (void)document.documentLayout()->documentSize();
        layout.append(double(timer.nsecsElapsed()) / 1e6);
    }
    // Integer division truncates, so a 52 000-byte answer is reported as 50 KB.
    const QString size = QString::number(markdown.toUtf8().size() / 1024);
    BenchReport::row(QStringLiteral("Markdown answer (%1 KB): build").arg(size), BenchReport::median(build), QStringLiteral("ms"));
    // The width is a qreal formatted by arg, so 640 prints as "640".
    BenchReport::row(QStringLiteral("Markdown answer (%1 KB): layout at %2 px").arg(size).arg(kAnswerWidth),
                     BenchReport::median(layout), QStringLiteral("ms"));
    return 0;
}

#pragma once

#include "platform/appearance/color_scheme.h"

#include <QSet>
#include <QTextBrowser>
#include <QUrl>

#include <optional>

// Shows a Markdown text in the app's theme for the current colour scheme, restyled when the
// scheme changes or an image arrives without losing the reader's place (scroll position and
// selection). Text can be selected and copied. Activated links go to the app's URL opener
// (web and mail addresses only; anything else is ignored). Without a maximum height the view is
// as tall as its text; with one it is at most that tall and scrolls vertically.
class MarkdownView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit MarkdownView(const QString &markdown = {}, std::optional<int> maxHeight = std::nullopt,
                          QWidget *parent = nullptr);

    const QString &markdown() const { return m_markdown; }
    // Replaces the text and shows it from the top; hides QTextEdit's own Markdown import, which
    // this view does not use.
    void setMarkdown(const QString &markdown);
    std::optional<int> maxHeight() const { return m_maxHeight; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Builds the document anew in the scheme's theme, keeping the scroll position and selection.
    void render(ColorScheme scheme);
    void updateHeight();
    void openLink(const QUrl &url);
    void paintDecorations(QPainter &painter);

    QString m_markdown;
    std::optional<int> m_maxHeight;
    // Images asked for while drawing; the text is laid out again when one arrives.
    QSet<QUrl> m_awaitedImages;
};

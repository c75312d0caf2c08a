/*
 * Renders the stored Markdown into the browser's document with MarkdownDocumentBuilder, again
 * whenever the scheme changes, an image it asked for arrives, or setMarkdown is called. render()
 * saves the selection and scroll position, rebuilds the palette and the document, refits the
 * height and then restores both. Images come from the shared loader through loadResource, which
 * also requests any missing ones. Before the browser paints, paintDecorations draws, beneath the
 * text, the code-block backgrounds and quote bars the builder left as format properties.
 */
#include "ui/markdown_view.h"

#include "ui/focus_ring.h"

#include "core/url_opener.h"
#include "ui/appearance.h"
#include "ui/markdown_document_builder.h"
#include "ui/markdown_image_loader.h"
#include "ui/markdown_theme.h"
#include "ui/scroll_area.h"
#include "ui/theme_binding.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QWheelEvent>

#include <cmath>

MarkdownView::MarkdownView(const QString &markdown, std::optional<int> maxHeight, QWidget *parent)
    : QTextBrowser(parent)
    , m_maxHeight(maxHeight)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a maximum the view grows to fit its text, so it never needs to scroll.
    setVerticalScrollBarPolicy(m_maxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    ScrollArea::style(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // Tab reaches it (and its links): its ring lies in a margin around the text, never over it.
    constexpr int kRoom = FocusRing::kClearance;
    // This clearance on every side is counted again in updateHeight.
    setViewportMargins(kRoom, kRoom, kRoom, kRoom);
    FocusRing::attach(this, 6);

    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownView::openLink);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkdownView::updateHeight);
    connect(MarkdownImageLoader::shared(), &MarkdownImageLoader::imageLoaded, this, [this](const QUrl &url) {
        // Only images this view asked for trigger a rebuild, and only once each, since remove
        // succeeds once; during the rebuild loadResource finds the image in the cache.
        if (m_awaitedImages.remove(url))
            render(Appearance::shared()->colorScheme());
    });
    m_markdown = markdown;
    ThemeBinding::bind(this, QStringLiteral("document"), [this](ColorScheme scheme) { render(scheme); });
}

void MarkdownView::setMarkdown(const QString &markdown)
{
    m_markdown = markdown;
    render(Appearance::shared()->colorScheme());
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
}

void MarkdownView::render(ColorScheme scheme)
{
    // Taken before the rebuild, which replaces the content and resets the cursor and the scroll
    // bar.
    const QTextCursor before = textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    const int scrolled = verticalScrollBar()->value();

    const MarkdownTheme theme = MarkdownTheme::forScheme(scheme);
    QPalette colours = palette();
    // A transparent base, together with the viewport not filling itself, lets the surface behind
    // the view show through.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, theme.text);
    colours.setColor(QPalette::Dark, theme.quoteBar);
    colours.setColor(QPalette::Highlight, theme.link);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    // The scroll bar sits on the same surface as code blocks.
    colours.setColor(QPalette::Window, theme.codeBlockBackground);
    colours.setColor(QPalette::Button, theme.codeBlockBackground);
    colours.setColor(QPalette::Mid, theme.quoteBar);
    setPalette(colours);
    MarkdownDocumentBuilder(theme, *document()).build(m_markdown);
    updateHeight(); // lays the document out, so the scroll range is known again

    // The same text gives the same positions; the cursor first, as it scrolls to stay in view.
    const int end = qMax(0, int(document()->characterCount()) - 1);
    // characterCount includes the final paragraph separator, hence the -1: with 10 characters, end
    // is 9, and a saved position of 15 becomes 9.
    QTextCursor after(document());
    after.setPosition(qMin(anchor, end));
    after.setPosition(qMin(position, end), QTextCursor::KeepAnchor);
    setTextCursor(after);
    verticalScrollBar()->setValue(scrolled);
}

void MarkdownView::updateHeight()
{
    // Example: a document 120.3 pixels high gives 121, plus no frame (NoFrame) and twice the
    // clearance.
    const int content = int(std::ceil(document()->size().height())) + 2 * frameWidth() + 2 * FocusRing::kClearance;
    // With a maximum of 200 and content of 350, the view is 200 tall and its scroll bar appears.
    setFixedHeight(m_maxHeight ? qMin(content, *m_maxHeight) : content);
}

void MarkdownView::openLink(const QUrl &url)
{
    // Links reach this slot because the browser's own link opening is switched off.
    UrlOpener::shared()->open(url, UrlOpener::Schemes::WebAndMail);
}

QVariant MarkdownView::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    MarkdownImageLoader *loader = MarkdownImageLoader::shared();
    const std::optional<QImage> image = loader->cached(name);
    if (!image) {
        // Only https addresses with a host are awaited and requested; any other image simply stays
        // empty.
        if (MarkdownImageLoader::isLoadable(name)) {
            m_awaitedImages.insert(name);
            loader->request(name);
        }
        return {};
    }
    const int width = viewport()->width();
    // Wide images are scaled down to the viewport, keeping their proportions (1600 wide in a 400
    // viewport becomes 400 wide), and are never scaled up; a zero width before the first layout
    // skips the scaling.
    if (width > 0 && image->width() > width)
        return image->scaledToWidth(width, Qt::SmoothTransformation);
    return *image;
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    updateHeight();
}

void MarkdownView::wheelEvent(QWheelEvent *event)
{
    // A view as tall as its text leaves the wheel to the page it lies in, so the page scrolls by
    // its own step wherever the pointer is.
    if (!m_maxHeight) {
        event->ignore();
        return;
    }
    QTextBrowser::wheelEvent(event);
}

void MarkdownView::paintEvent(QPaintEvent *event)
{
    {
        // The painter is scoped so it ends before the browser opens its own painter on the same
        // viewport; translating by the scroll offsets maps document coordinates to where the
        // content is shown.
        QPainter painter(viewport());
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        paintDecorations(painter);
    }
    QTextBrowser::paintEvent(event);
}

void MarkdownView::paintDecorations(QPainter &painter)
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const MarkdownTheme theme = MarkdownTheme::forScheme(Appearance::shared()->colorScheme());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Code blocks: rounded backgrounds behind their frames.
    const QList<QTextFrame *> frames = document()->rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        const QTextFrameFormat format = frame->frameFormat();
        if (!format.hasProperty(MarkdownDocumentBuilder::kRoundedBackgroundProperty))
            continue;
        const qreal radius = format.doubleProperty(MarkdownDocumentBuilder::kCornerRadiusProperty);
        painter.setBrush(format.colorProperty(MarkdownDocumentBuilder::kRoundedBackgroundProperty));
        painter.drawRoundedRect(layout->frameBoundingRect(frame), radius, radius);
    }

    // Block quotes: one bar per quote, from its first block's text to its last block's.
    struct Bar
    {
        qreal x;
        qreal top;
        qreal bottom;
    };
    // Keyed by quote id: the first block seen for a quote fixes the bar's x and top, and later
    // blocks only push its bottom down.
    QMap<int, Bar> bars;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QVariantList quotes = block.blockFormat().property(MarkdownDocumentBuilder::kQuoteBarsProperty).toList();
        if (quotes.isEmpty())
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        const qreal top = rect.top();
        const qreal bottom = rect.bottom();
        for (const QVariant &entry : quotes) {
            const QVariantList quote = entry.toList();
            const int id = quote.value(0).toInt();
            auto found = bars.find(id);
            if (found == bars.end())
                bars.insert(id, Bar{quote.value(1).toReal(), top, bottom});
            else
                found->bottom = qMax(found->bottom, bottom);
        }
    }
    painter.setBrush(theme.quoteBar);
    // Each bar is quoteBarWidth wide and spans from its top to its lowest block bottom.
    for (const Bar &bar : std::as_const(bars))
        painter.drawRect(QRectF(bar.x, bar.top, theme.quoteBarWidth, bar.bottom - bar.top));
}

#include "moc_markdown_view.cpp"

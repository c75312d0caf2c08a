/*
 * Builds the widget for one tutorial slide: a rounded picture box on top, then the wrapped title,
 * the description and any bullet rows. The picture box asks the shared image loader for the
 * slide's image address and listens to it. Each time that address loads or fails, it rebuilds the
 * box's single child from the loader's cache. The current kind of picture is kept in m_picture, so
 * callers can read it through picture().
 */
#include "onboarding/tutorial_slide_view.h"

#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/fitted_image_view.h"
#include "ui/font.h"
#include "ui/markdown_image_loader.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The child in the middle of the picture box.
QWidget *centred(QWidget *child)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return holder;
}

// One bullet line: a 6×6 accent dot with corner radius 3 (a circle), then the wrapped text, which
// takes all the remaining width (stretch 1).
QWidget *bulletRow(const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *dot = new Surface(Color::accentPrimary(), 3);
    dot->setFixedSize(6, 6);
    auto *dotHolder = new QVBoxLayout;
    // The 7-point top margin lowers the dot to the first text line, and the stretch below keeps it
    // there when the text wraps onto more lines.
    dotHolder->setContentsMargins(0, 7, 0, 0);
    dotHolder->addWidget(dot);
    dotHolder->addStretch();
    layout->addLayout(dotHolder);
    layout->addWidget((new StyledLabel(text, Font::bodyMedium()))->color(Color::textSecondary())->wrapped(), 1);
    return row;
}

} // namespace

TutorialSlideView::TutorialSlideView(const TutorialSlide &slide, MarkdownImageLoader *loader, QWidget *parent)
    : QWidget(parent)
    , m_slide(slide)
    , m_loader(loader)
{
    setObjectName(QStringLiteral("TutorialSlideView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 16, 32, 16);
    column->setSpacing(20);
    // pictureBox runs before the text is built because it sets m_box and m_pictureLayer and may
    // already request the image.
    column->addWidget(pictureBox());

    auto *text = new QVBoxLayout;
    text->setSpacing(12);
    auto *title = (new StyledLabel(slide.title, Font::heading3()))->color(Color::textPrimary())->wrapped();
    title->setObjectName(QStringLiteral("slideTitle"));
    text->addWidget(title);
    text->addWidget((new StyledLabel(slide.description, Font::bodyLarge()))->color(Color::textSecondary())->wrapped());
    // Bullets are optional, so a slide without them gets no bullet layout and no extra top margin.
    if (slide.bullets) {
        auto *bullets = new QVBoxLayout;
        bullets->setContentsMargins(0, 4, 0, 0);
        bullets->setSpacing(8);
        for (const QString &bullet : *slide.bullets)
            bullets->addWidget(bulletRow(bullet));
        text->addLayout(bullets);
    }
    column->addLayout(text);
}

QWidget *TutorialSlideView::pictureBox()
{
    const std::optional<QUrl> address = TutorialSlides::imageAddress(m_slide);
    m_box = new Surface(Color::secondaryBackground(), 12);
    // The height depends only on whether an image string is present, not on whether it parses as a
    // valid address: 320 with one, 200 for symbol-only slides.
    m_box->setFixedHeight(m_slide.imageURL ? 320 : 200);
    m_box->setObjectName(QStringLiteral("pictureBox"));
    m_pictureLayer = new QStackedLayout(m_box);
    if (address) {
        const QUrl url = *address;
        // The loader is shared by every slide, so each handler ignores addresses other than this
        // slide's. showPicture then reads the outcome back from the loader.
        connect(m_loader, &MarkdownImageLoader::imageLoaded, this, [this, url](const QUrl &loaded) {
            if (loaded == url)
                showPicture();
        });
        connect(m_loader, &MarkdownImageLoader::imageFailed, this, [this, url](const QUrl &failed) {
            if (failed == url)
                showPicture();
        });
        // The request is made after both connections so that a signal emitted from inside request
        // still reaches them.
        m_loader->request(url);
    }
    // Called once for every slide: a cached image shows at once, otherwise the spinner, the symbol
    // or nothing.
    showPicture();
    return m_box;
}

void TutorialSlideView::showPicture()
{
    const std::optional<QUrl> address = TutorialSlides::imageAddress(m_slide);
    QWidget *shown = nullptr;
    if (address) {
        // The order matters: a cached image wins, then a recorded failure, and only otherwise is
        // the address taken as still loading.
        if (const std::optional<QImage> image = m_loader->cached(*address)) {
            m_picture = Picture::loaded;
            shown = new FittedImageView(*image);
        } else if (m_loader->hasFailed(*address)) {
            m_picture = Picture::failed;
            shown = centred(new SymbolLabel(QStringLiteral("photo"), 36, Color::accentPrimary().withOpacity(0.7)));
        } else {
            m_picture = Picture::loading;
            auto *spinner = new BusyIndicator(24);
            spinner->setColor(Color::textSecondary());
            shown = centred(spinner);
        }
    } else if (m_slide.imageName) {
        m_picture = Picture::symbol;
        shown = centred(new SymbolLabel(*m_slide.imageName, 48, Color::accentPrimary().withOpacity(0.7)));
    } else {
        m_picture = Picture::none;
        return;
    }
    // Takes and deletes every earlier child of the stack before adding the new one, so repeated
    // signals never pile up widgets in the box.
    while (QLayoutItem *item = m_pictureLayer->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_pictureLayer->addWidget(shown);
}

#include "moc_tutorial_slide_view.cpp"

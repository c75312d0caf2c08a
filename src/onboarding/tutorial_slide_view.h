#pragma once

#include "onboarding/tutorial_slides.h"

#include <QWidget>

class MarkdownImageLoader;
class QStackedLayout;

// One tutorial slide: the picture box (the slide's picture while it loads, once loaded, or the
// "photo" placeholder when it fails; the slide's symbol when it has no picture), then the title,
// the paragraph and the bullet lines.
class TutorialSlideView : public QWidget
{
    Q_OBJECT

public:
    TutorialSlideView(const TutorialSlide &slide, MarkdownImageLoader *loader, QWidget *parent = nullptr);

    enum class Picture { loading, loaded, failed, symbol, none };
    Picture picture() const { return m_picture; }

private:
    QWidget *pictureBox();
    void showPicture();

    TutorialSlide m_slide;
    MarkdownImageLoader *m_loader;
    QWidget *m_box = nullptr;
    QStackedLayout *m_pictureLayer = nullptr;
    Picture m_picture = Picture::none;
};

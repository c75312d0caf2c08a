#pragma once

#include "onboarding/tutorial_slides.h"

#include <QWidget>

class AppState;
class MarkdownImageLoader;
class OnboardingState;
class PageDots;
class QAbstractButton;
class QLabel;
class ScrollArea;
class QVBoxLayout;

// The first-run tutorial laid over the main layout: a card of six slides (the demo set for a
// demo-sandbox company, the company set otherwise) with page dots, a counter, back, "Skip" and
// "Next" / "Get Started". It takes the room the window has: in a window too low for the whole card
// the slide's picture shrinks, down to half its height, and below that the card scrolls. Closing
// it in any way marks the tutorial completed; the root view then removes it.
class OnboardingTutorialView : public QWidget
{
    Q_OBJECT

public:
    // None is owned. The slides' pictures are the base address, the colour scheme's folder
    // ("/light" or "/dark") and their names; a new scheme shows the slide with its pictures.
    OnboardingTutorialView(OnboardingState *onboardingState, const AppState *appState, QString imageBaseURL,
                           MarkdownImageLoader *imageLoader, QWidget *parent = nullptr);

    // Starts fetching the first slide's picture of either set, for the colour scheme of now, so that
    // a tutorial made later shows its first picture from the start.
    static void requestFirstPictures(const QString &imageBaseURL, MarkdownImageLoader *imageLoader);

    int currentSlide() const { return m_currentSlide; }
    QList<TutorialSlide> slides() const;

    void showPreviousSlide();
    void advance();
    void completeTutorial();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header();
    QWidget *footer();
    // The slide, the dots and the buttons as they are now, at once; the pictures of the slides
    // still to come are fetched meanwhile, so each slide comes with its picture.
    void render();
    // To another slide: the slide cross-fades and the dots move, each on its spring.
    void changeSlide(int index);
    // The current slide, the counter and the buttons; gives the number of slides.
    qsizetype showSlide();

    OnboardingState *m_onboardingState;
    const AppState *m_appState;
    QString m_imageBaseURL;
    MarkdownImageLoader *m_imageLoader;
    int m_currentSlide = 0;
    QWidget *m_slideFrame = nullptr;
    QVBoxLayout *m_slideHolder = nullptr;
    ScrollArea *m_slideScroll = nullptr;
    PageDots *m_dots = nullptr;
    QLabel *m_counter = nullptr;
    QAbstractButton *m_back = nullptr;
    QAbstractButton *m_skip = nullptr;
    QAbstractButton *m_next = nullptr;
    QAbstractButton *m_getStarted = nullptr;
};

#pragma once

#include "api/company.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One slide of the first-run tutorial: a picture (an image address, else a symbol), a title, a
// paragraph and its bullet lines.
struct TutorialSlide
{
    QString title;
    QString description;
    std::optional<QString> imageName; // a symbol, shown when there is no image address
    std::optional<QString> imageURL;
    std::optional<QStringList> bullets;
};

namespace TutorialSlides {

// Whether the company is a demo sandbox (and so gets the demo slides); no company is not.
bool isDemoWorkspace(const std::optional<Company> &company);

// The six slides of each set; image addresses are the base address followed by the image name.
QList<TutorialSlide> demoSlides(const QString &imageBaseURL);
QList<TutorialSlide> companySlides(const QString &imageBaseURL);
QList<TutorialSlide> slidesFor(const std::optional<Company> &company, const QString &imageBaseURL);
// The address of the slide's picture; none when it has no image address or not a valid one.
std::optional<QUrl> imageAddress(const TutorialSlide &slide);

} // namespace TutorialSlides

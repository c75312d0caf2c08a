#pragma once

#include <QUrl>

// The maker's web pages the app links to, from the configuration.
namespace AppLinks {

// The web site that holds the legal pages.
QUrl website();

// The public folder of the tutorial's pictures, without a trailing "/": a picture's address is
// this followed by its name ("/meeting_notes.png").
QString tutorialImageBase();

// Opens the help centre in the browser; does nothing when its address is not a valid web
// address. The one help action of the app.
void openHelpCentre();

} // namespace AppLinks

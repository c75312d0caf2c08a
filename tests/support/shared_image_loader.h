#pragma once

#include "core/shared_instance.h"
#include "ui/markdown_image_loader.h"

#include <QNetworkAccessManager>

// The Markdown views' image loader on a network manager of its own, registered as the shared one
// while it lives: for widget tests that build no AppServices.
struct SharedImageLoader
{
    QNetworkAccessManager network;
    MarkdownImageLoader loader{network};
    SharedInstance<MarkdownImageLoader>::Registration registration{loader};
};

#pragma once

#include "ui/dynamic_color.h"

#include <QWidget>

#include <optional>

class QSvgRenderer;

// An SVG image drawn at a fixed size, keeping its aspect ratio; optionally tinted in one
// colour (the image's shape filled with the tint).
class SvgImage : public QWidget
{
    Q_OBJECT

public:
    SvgImage(const QString &path, QSize size, QWidget *parent = nullptr);

    void setTint(const DynamicColor &tint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer;
    std::optional<DynamicColor> m_tint;
};

#pragma once

#include <QImage>
#include <QWidget>

// A picture scaled to fit the widget, keeping its aspect ratio, centred.
class FittedImageView : public QWidget
{
    Q_OBJECT

public:
    explicit FittedImageView(const QImage &image, QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

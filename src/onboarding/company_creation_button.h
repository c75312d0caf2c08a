#pragma once

#include <QPushButton>

class BusyIndicator;
class AnimatedValue;

// The accent button of the company forms: white text on the accent colour, faded while the form
// is not valid, a white spinner in place of the text while loading. Optionally it casts a shadow in
// the accent colour while the form is valid, and grows to 1.01 under the pointer. The shadow and
// the growth reach beyond the button's own rectangle, so the button is drawn by a face laid under
// it in its parent, a little larger; the button itself takes the clicks and holds the spinner.
class CompanyCreationButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr qreal kHoverScale = 1.01;
    static constexpr int kHoverMilliseconds = 200;

    CompanyCreationButton(const QString &title, int height, int pixelSize, QWidget *parent = nullptr);

    // Enabled only for a valid form that is not loading; the colour and the shadow follow the form alone.
    void setFormState(bool formValid, bool loading);
    // The accent shadow (0.3, radius 4, 2 down) while the form is valid.
    CompanyCreationButton *withAccentShadow();
    // Grows about its centre to kHoverScale while the pointer is over a button of a valid form.
    CompanyCreationButton *withHoverGrowth();

    bool isFormValid() const { return m_formValid; }
    bool hasAccentShadow() const { return m_accentShadow; }
    // The scale the face is drawn at now.
    qreal scale() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    class Face;
    qreal targetScale() const;
    // The pointer came or went: the scale moves towards its new end.
    void setHovered(bool hovered);
    void followGeometry();

    QString m_title;
    int m_pixelSize;
    BusyIndicator *m_spinner;
    Face *m_face;
    AnimatedValue *m_growth;
    bool m_formValid = false;
    bool m_hovered = false;
    bool m_accentShadow = false;
    bool m_hoverGrowth = false;
};

#pragma once

#include <QPushButton>

class BusyIndicator;

// The accent button of the company forms: white text on the accent colour, faded while the form
// is not valid, a white spinner in place of the text while loading.
class CompanyCreationButton : public QPushButton
{
    Q_OBJECT

public:
    CompanyCreationButton(const QString &title, int height, int pixelSize, QWidget *parent = nullptr);

    // Enabled only for a valid form that is not loading; the colour follows the form alone.
    void setFormState(bool formValid, bool loading);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    BusyIndicator *m_spinner;
};

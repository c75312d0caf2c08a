#pragma once

#include <QAbstractButton>

// The form's file box: an upload symbol over one line of text on a rounded panel with a dashed
// outline, red while it shows an error. Clicking it asks for a file.
class FileBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FileBox(QWidget *parent = nullptr);

    // The chosen file's name is drawn in the primary text colour, a prompt in the secondary one.
    void setLine(const QString &text, bool isFileName);
    void setHasError(bool hasError);
    bool hasError() const { return m_hasError; }
    bool showsFileName() const { return m_isFileName; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isFileName = false;
    bool m_hasError = false;
};

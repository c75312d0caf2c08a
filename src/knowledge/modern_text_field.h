#pragma once

#include <QLineEdit>

// The form's text field: no platform frame, 12 points of space left and right and 8 above and
// below, on the secondary background with corners of radius 6, outlined in the primary border
// colour, or in red while it shows an error.
class ModernTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit ModernTextField(const QString &placeholder, QWidget *parent = nullptr);

    bool hasError() const { return m_hasError; }
    void setHasError(bool hasError);

private:
    void bindStyle();

    bool m_hasError = false;
};

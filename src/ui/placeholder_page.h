#pragma once

#include <QWidget>

class QVBoxLayout;

// A plain page with a title, standing in for a screen that is not built yet. Further
// controls can be added below the title.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);

    void addWidget(QWidget *widget);

private:
    QVBoxLayout *m_column;
};

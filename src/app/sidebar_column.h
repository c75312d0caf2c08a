#pragma once

#include <QObject>

// Whether the sidebar column is shown beside the detail column, and how wide it is: the user
// drags its edge between kMinimumWidth and kMaximumWidth and hides and shows it again. Kept by
// the main layout across the tab screens it builds.
class SidebarColumn : public QObject
{
    Q_OBJECT

public:
    enum class Visibility { all, detailOnly };

    static constexpr int kMinimumWidth = 220;
    static constexpr int kIdealWidth = 240;
    static constexpr int kMaximumWidth = 300;
    static constexpr int kWidthStep = 20;

    using QObject::QObject;

    Visibility visibility() const { return m_visibility; }
    void setVisibility(Visibility visibility);
    void toggle();

    int width() const { return m_width; }
    // Held within the minimum and maximum widths.
    void setWidth(int width);

    // Two columns side by side that follow this column: `sidebar` at its width (or hidden), then
    // an edge that sets the width when dragged, then `detail` taking the rest.
    QWidget *split(QWidget *sidebar, QWidget *detail, QWidget *parent = nullptr);

Q_SIGNALS:
    void visibilityChanged();
    void widthChanged();

private:
    Visibility m_visibility = Visibility::all;
    int m_width = kIdealWidth;
};

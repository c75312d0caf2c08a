#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;

// The process's one floating panel: a frameless, translucent window above every ordinary window,
// on every virtual desktop, left out of the taskbar and the pager, and never given the keyboard
// focus (showing it or clicking it leaves the active window where it was). It shows one content
// at a time; showing another content replaces (and deletes) the one before. Made at the first
// show and kept for the life of the owner; hiding only orders it out and empties it.
class OverlayPanel : public QObject
{
    Q_OBJECT

public:
    explicit OverlayPanel(QObject *parent = nullptr);
    ~OverlayPanel() override;

    // The panel's window; none before the first show.
    QWidget *window() const { return m_window.data(); }
    // What the panel shows; none when it is ordered out.
    QWidget *content() const { return m_content.data(); }

    // Puts `content` into the panel (taking it over) and brings the panel forward without
    // activating it. With a frame the panel takes that geometry; without one it keeps its own.
    void show(QWidget *content, std::optional<QRect> frame = std::nullopt);
    // Takes the panel off the screen and empties it; the window stays for the next show.
    void orderOut();

    // The place of a panel made without a frame: 204 by 72, 20 in from the right edge and 40
    // down from the top of the primary screen's available area.
    static QRect initialGeometry();

Q_SIGNALS:
    // `content` leaves the panel (replaced or ordered out); sent before it is deleted.
    void contentRemoved(QWidget *content);

private:
    void createWindow();
    void removeContent();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
};

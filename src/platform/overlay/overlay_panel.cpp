/*
 * Builds the panel's window on the first show and swaps contents in and out of its single layout.
 * removeContent is the one way out for a content: a new show and orderOut both go through it, so
 * the contentRemoved signal and the deletion happen the same way.
 */
#include "platform/overlay/overlay_panel.h"

#include "platform/overlay/x11_panel_hints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {
constexpr QSize kInitialSize{204, 72};
}

OverlayPanel::OverlayPanel(QObject *parent)
    : QObject(parent)
{
}

OverlayPanel::~OverlayPanel()
{
    // The window has no parent, so the panel deletes it itself; the QPointer yields null if it is
    // already gone.
    delete m_window.data();
}

QRect OverlayPanel::initialGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen a 1280 by 800 area is assumed, which puts the panel at x 1056 (1280 - 204 -
    // 20), y 40.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    return QRect(QPoint(area.x() + area.width() - kInitialSize.width() - 20, area.y() + 40), kInitialSize);
}

void OverlayPanel::createWindow()
{
    auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window->setObjectName(QStringLiteral("OverlayPanel"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->setGeometry(initialGeometry());
    // The hints are set while the window has not yet been shown.
    applyFloatingPanelHints(*window);
    m_window = window;
}

void OverlayPanel::show(QWidget *content, std::optional<QRect> frame)
{
    if (!m_window)
        createWindow();
    removeContent();
    m_content = content;
    m_window->layout()->addWidget(content);
    if (frame)
        m_window->setGeometry(*frame);
    m_window->show();
    m_window->raise();
}

void OverlayPanel::orderOut()
{
    if (!m_window)
        return;
    m_window->hide();
    removeContent();
}

void OverlayPanel::removeContent()
{
    QWidget *content = m_content.data();
    if (!content)
        return;
    // Cleared first, so content() is already empty when contentRemoved is sent.
    m_content.clear();
    content->hide();
    Q_EMIT contentRemoved(content);
    content->setParent(nullptr);
    content->deleteLater();
}

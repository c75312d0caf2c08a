#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class InMeetingMenuView;
class LiquidGlassContainer;
class LiveTranscription;
struct InMeetingMenuActions;

// The assistant pill that floats over a live meeting: a glass row of the logo (opens the instant
// answers), the menu button (folds the in-meeting menu out below the row and back) and the end
// control (ends the meeting). A press that moves more than 2 points drags the pill instead; what
// a click does is decided by where the press began, measured from the row's left edge (its
// glass): below 100 the logo, then up to 148 the menu button, then up to 204 the end control.
// The click acts on release. A small quiet mark on the logo shows while the meeting's
// transcription is not connected (its start failed or its connection dropped).
class MeetingAssistantView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRowWidth = 204;
    static constexpr int kLogoAreaEnd = 100;
    static constexpr int kMenuButtonEnd = 148;
    static constexpr int kDragThreshold = 2;

    // The transcription is watched, not owned, and may be null or go away.
    MeetingAssistantView(std::function<void()> onExpand, std::function<void()> onEndMeeting,
                         InMeetingMenuActions menuActions, LiveTranscription *transcription,
                         QWidget *parent = nullptr);
    ~MeetingAssistantView() override;

    bool isMenuShown() const;
    bool showsTranscriptionMark() const;
    // The glass row, where presses are judged; its left edge is x = 0 of the press table.
    QWidget *row() const;
    InMeetingMenuView *menu() const { return m_menu; }

    // What a click at x (from the row's left edge) does.
    enum class Area { logo, menuButton, endControl, outside };
    static Area areaAt(int x);

Q_SIGNALS:
    // A press went beyond the drag threshold: the pill is being dragged (screen positions).
    void dragStarted(const QPoint &pressPosition, const QPoint &position);
    void dragMoved(const QPoint &position);
    void dragFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void click(int x);
    void toggleMenu();
    void updateTranscriptionMark();

    std::function<void()> m_onExpand;
    std::function<void()> m_onEndMeeting;
    QPointer<LiveTranscription> m_transcription;
    LiquidGlassContainer *m_row = nullptr;
    class PillSymbol *m_menuSymbol = nullptr;
    QWidget *m_transcriptionMark = nullptr;
    InMeetingMenuView *m_menu = nullptr;
    // The press on the row under way: where it began (row and screen), and whether it became a drag.
    std::optional<QPoint> m_pressPosition;
    QPoint m_pressScreenPosition;
    bool m_isDragging = false;
};

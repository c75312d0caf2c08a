#pragma once

#include "overlay/panel_pointer_area.h"
#include "ui/liquid_glass_container.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class InMeetingMenuView;
class LiveTranscription;
class AnimatedValue;
class QSvgRenderer;
struct InMeetingMenuActions;

// How long the pill's controls take to grow under the pointer, and to shrink back.
inline constexpr std::chrono::milliseconds kHoverDuration{150};

// The pill's logo on its own glass (92 × 40), grown to 1.02 about its centre while the pointer is
// over it (ease-out, 0.15 seconds). The widget keeps kRoom around the glass for that growth.
class PillLogo : public LiquidGlassContainer
{
    Q_OBJECT

public:
    static constexpr int kRoom = 1;
    static constexpr qreal kHoverScale = 1.02;

    explicit PillLogo(QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer;
    AnimatedValue *m_hoverScale;
};

// The assistant pill that floats over a live meeting: a glass row of the logo (opens the instant
// answers), the menu button (folds the in-meeting menu out below the row and back) and the end
// control (ends the meeting); the menu button and the end control grow to 1.05 under the pointer.
// The row is the pill's drag handle; what a click on it does
// (clickAt, on release) is decided by where the press was, measured from the row's left edge
// (its glass): below 100 the logo, then up to 148 the menu button, then up to 204 the end
// control. A small quiet mark on the logo shows while the meeting's transcription is not
// connected (its start failed or its connection dropped).
class MeetingAssistantView : public QWidget, public PanelPointerArea
{
    Q_OBJECT

public:
    static constexpr int kRowWidth = 204;
    static constexpr int kLogoAreaEnd = 100;
    static constexpr int kMenuButtonEnd = 148;
    // Between the row's glass and the menu's.
    static constexpr int kMenuGap = 12;
    // How long the menu takes to fold out or in (ease-in-out).
    static constexpr std::chrono::milliseconds kMenuDuration{200};

    // The transcription is watched, not owned, and may be null or go away.
    MeetingAssistantView(std::function<void()> onExpand, std::function<void()> onEndMeeting,
                         InMeetingMenuActions menuActions, LiveTranscription *transcription, QWidget *parent = nullptr);
    ~MeetingAssistantView() override;

    // Whether the menu is unfolded (or unfolding); a menu folding in still shows until it has.
    bool isMenuShown() const;
    bool showsTranscriptionMark() const;
    // What the mark on the logo says (its tool tip); empty when it is not shown.
    QString transcriptionMarkText() const;
    // The text shown under the row (the meeting finishing: kFinishingText, with how long at most when
    // the transcription tells); empty when none is shown.
    QString captionText() const;

    static constexpr auto kFinishingText = "Finishing the transcript";
    static constexpr auto kNotConnectedText = "Transcription is not connected";
    static constexpr auto kLostAudioText = "Some audio could not be transcribed";
    // The glass row: the drag handle, where clicks are judged.
    QWidget *row() const;
    // Where the row's glass begins in the pill (the shadow reaches beyond it), once laid out.
    QPoint glassOrigin() const;
    // A click at that position of the row (its widget's coordinates, shadow margins included).
    void clickAt(QPoint rowPosition);
    InMeetingMenuView *menu() const { return m_menu; }
    PillLogo *logo() const { return m_logo; }

    // What a click at x (from the row's left edge) does.
    enum class Area { logo, menuButton, endControl, outside };
    static Area areaAt(int x);

    // The menu's glass while it fades in after unfolding.
    QRegion pointerAreaBeyondDrawing() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleMenu();
    void setMenuUnfolded(bool unfolded);
    void showMenuAt(qreal opacity);
    // How far the menu's shadow margin reaches up into the row's.
    int menuOverlap() const;
    void updateTranscriptionMark();

    std::function<void()> m_onExpand;
    std::function<void()> m_onEndMeeting;
    QPointer<LiveTranscription> m_transcription;
    LiquidGlassContainer *m_row = nullptr;
    PillLogo *m_logo = nullptr;
    class PillSymbol *m_menuSymbol = nullptr;
    class TranscriptionMark *m_transcriptionMark = nullptr;
    QWidget *m_caption = nullptr;
    InMeetingMenuView *m_menu = nullptr;
    bool m_menuShown = false;
    AnimatedValue *m_menuReveal = nullptr; // the menu's opacity
    class CompositorWatch *m_compositor = nullptr;
    // The room the unfolded menu takes below the row; the menu itself lies over it, reaching up
    // into the row's shadow, so that the two glasses are kMenuGap apart.
    class QSpacerItem *m_menuSpace = nullptr;
    // The last press on the row: where on the screen, and when (the event's milliseconds).
    QPointF m_pressPosition;
    quint64 m_pressTimestamp = 0;
};

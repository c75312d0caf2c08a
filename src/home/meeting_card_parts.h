#pragma once

#include "api/meeting_platform.h"
#include "ui/surface.h"
#include "ui/symbol_badge.h"

#include <QDateTime>
#include <QPushButton>
#include <QWidget>

// The pieces the home screen's meeting cards share. All of them paint with the current colour
// scheme.

// The month ("MMM", in capitals) above the two-digit day of a date, on a 40 by 40 tile.
class DateBadge : public QWidget
{
    Q_OBJECT

public:
    explicit DateBadge(const QDateTime &date, QWidget *parent = nullptr);

    const QString &month() const { return m_month; }
    const QString &day() const { return m_day; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_month;
    QString m_day;
};

// The live badge of the ongoing meeting: a green circle with radio waves.
class LiveBadge : public SymbolBadge
{
    Q_OBJECT

public:
    explicit LiveBadge(QWidget *parent = nullptr);
};

// The meeting application's symbol and name on a capsule.
class MeetingAppChip : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingAppChip(MeetingPlatform platform, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    const QString &name() const { return m_name; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_name;
};

// A small filled button of a symbol and a text in white ("Prep", "Meeting Summary").
class ActionPill : public QPushButton
{
    Q_OBJECT

public:
    ActionPill(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// The frame of a meeting card: a rounded row on the secondary background that turns to the
// elevated one while it is highlighted. It reports the pointer entering and leaving; the screen
// decides which one card is highlighted.
class HomeCard : public Surface
{
    Q_OBJECT

public:
    static constexpr int kHoverMilliseconds = 150;

    HomeCard(QString cardId, QWidget *parent = nullptr);

    const QString &cardId() const { return m_cardId; }
    bool isHighlighted() const { return m_highlighted; }
    // Animated unless the card is not on screen yet.
    void setHighlighted(bool highlighted);

Q_SIGNALS:
    void hoverChanged(const QString &cardId, bool hovering);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_cardId;
    bool m_highlighted = false;
};

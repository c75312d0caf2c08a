#pragma once

#include "ui/animated_value.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

// Driving animations on a test clock: the test sets the time; nothing waits. On a real screen,
// waiting until they are over.

// Every animation under `root` that is running or paused.
inline QList<QAbstractAnimation *> activeAnimations(const QObject *root)
{
    QList<QAbstractAnimation *> active;
    for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>()) {
        if (animation->state() != QAbstractAnimation::Stopped)
            active.append(animation);
    }
    return active;
}

// The animations under `root` that run or are paused, for a failure's message: each one's name
// (or class), what it belongs to, and how far it is ("fadeAnimation of FadeCover at 120/300 ms").
inline QString describeActiveAnimations(const QObject *root)
{
    QStringList running;
    for (const QAbstractAnimation *animation : activeAnimations(root)) {
        const QObject *owner = animation->parent();
        running.append(
            QStringLiteral("%1 of %2 at %3/%4 ms")
                .arg(animation->objectName().isEmpty() ? QString::fromLatin1(animation->metaObject()->className())
                                                       : animation->objectName(),
                     owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("nothing"))
                .arg(animation->currentTime())
                .arg(animation->totalDuration()));
    }
    return running.join(QStringLiteral(", "));
}

// Waits until no animation runs in `window` (a screen's fade-in, a slide, a menu's fade), then
// draws it as it is at rest; false when one still runs after `timeoutMs`.
inline bool waitForRest(QWidget *window, int timeoutMs = 5000)
{
    if (!QTest::qWaitFor([window] { return activeAnimations(window).isEmpty(); }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // what a finished fade drew over
    window->repaint();
    return true;
}

// Brings every animation under `root` to its end at once (paused first: a running change may hold
// its clock back to the frame last drawn).
inline void finishAnimations(const QObject *root)
{
    for (QAbstractAnimation *animation : activeAnimations(root)) {
        if (animation->totalDuration() >= 0)
            animation->pause();
        animation->setCurrentTime(animation->totalDuration());
    }
}

// The running animation of that object name under `root`, paused so the test sets its time; null
// when none runs.
inline QVariantAnimation *pausedAnimation(const QObject *root, const QString &objectName)
{
    for (QVariantAnimation *animation : root->findChildren<QVariantAnimation *>(objectName)) {
        if (animation->state() == QAbstractAnimation::Running) {
            animation->pause();
            return animation;
        }
    }
    return nullptr;
}

// The running animation of the animated value of that object name under `root`, paused so the
// test sets its time; null when none runs.
inline QVariantAnimation *pausedValueAnimation(const QObject *root, const QString &objectName)
{
    const auto *value = root->findChild<AnimatedValue *>(objectName);
    return value ? pausedAnimation(value, QString()) : nullptr;
}

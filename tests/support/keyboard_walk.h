#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

// Walking a form with the keyboard alone, as a person who does not use the mouse would.
namespace KeyboardWalk {

inline QWidget *focused()
{
    return QApplication::focusWidget();
}

// A control as a failure's message names it: its class, its name and a button's text.
inline QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return text;
}

// Presses Tab where the focus is.
inline void tab()
{
    QTest::keyClick(focused(), Qt::Key_Tab);
}

// Tabs on to the control named `name`, passing buttons only on the way (no other field, and
// nothing that shows no focus, such as a scroll area or the form itself).
inline void tabPastButtonsTo(const QString &name)
{
    for (int step = 0; step < 8 && focused()->objectName() != name; ++step) {
        tab();
        QVERIFY2(qobject_cast<QAbstractButton *>(focused()) || focused()->objectName() == name,
                 qPrintable(QStringLiteral("%1 \"%2\"").arg(QLatin1String(focused()->metaObject()->className()),
                                                            focused()->objectName())));
    }
    QCOMPARE(focused()->objectName(), name);
}

// Tabs on to the control named `name` and types `text` into it.
inline void typeInto(const QString &name, const QString &text)
{
    tabPastButtonsTo(name);
    QTest::keyClicks(focused(), text);
}

} // namespace KeyboardWalk

#pragma once

#include "ui/plain_button.h"

class AppRouter;
class StyledLabel;

// The back control of a detail page: "chevron.left" and the label, both in the secondary text
// colour. A page the router showed gives the router: its back label, which follows the trail
// while the page stays, and a click goes back. A screen of its own look gives another symbol and
// font ("arrow.left" in the rounded font).
class BackButton : public PlainButton
{
    Q_OBJECT

public:
    explicit BackButton(const QString &label, QWidget *parent = nullptr);
    explicit BackButton(AppRouter *router, QWidget *parent = nullptr);
    BackButton(const QString &label, const QString &symbol, const QFont &font, QWidget *parent = nullptr);

    QString label() const;
    void setLabel(const QString &label);
    // Escape and Alt+Left press it while it is on screen in the active window: for a screen
    // that fills the window and has no navigation stack of its own.
    void takeBackKeys();

private:
    StyledLabel *m_label;
};

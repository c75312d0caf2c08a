#pragma once

#include <QWidget>

// The signed-in user's avatar: a filled circle with the first character of the name, or a
// person symbol when there is none.
class AvatarView : public QWidget
{
    Q_OBJECT

public:
    explicit AvatarView(QWidget *parent = nullptr);

    void setInitial(const QString &initial);
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
};

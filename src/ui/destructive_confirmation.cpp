#include "ui/destructive_confirmation.h"

#include <QMessageBox>
#include <QPushButton>

DestructiveConfirmation::DestructiveConfirmation(const QString &title, const QString &message, const QString &confirmText,
                                                 QWidget *parent)
    : m_box(new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Cancel, parent))
{
    m_box->setTextFormat(Qt::PlainText);
    m_box->setInformativeText(message);
    m_confirm = m_box->addButton(confirmText, QMessageBox::DestructiveRole);
    m_confirm->setAutoDefault(false);
    m_box->setDefaultButton(QMessageBox::Cancel);
    m_box->setEscapeButton(QMessageBox::Cancel);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
}

void DestructiveConfirmation::open()
{
    m_box->open();
    m_box->button(QMessageBox::Cancel)->setFocus();
}

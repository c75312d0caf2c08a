#pragma once

#include "platform/files/file_picker.h"

// Qt's file dialog in the app's colours (following the colour scheme), window-modal over the parent. Its first name
// filter admits every given content type at once; one filter per content type follows, in the order given. It opens in
// the folder of the last file chosen through it, or in the user's home folder. A choice that is not a local file is a
// failure.
class DialogFilePicker final : public FilePicker
{
public:
    void pickFile(QWidget *parent, const QList<FileContentType> &types, Completion completion) override;

    // The dialog's name filter of a content type ("PDF document (*.pdf)").
    static QString nameFilter(FileContentType type);
    // The dialog's name filters for the content types: the one that admits them all (unless the
    // only type is any file), then one per type.
    static QStringList nameFilters(const QList<FileContentType> &types);

private:
    QString m_lastFolder;
};

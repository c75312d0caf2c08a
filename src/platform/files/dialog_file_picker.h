#pragma once

#include "platform/files/file_picker.h"

// The desktop's file dialog, window-modal over the parent, with one name filter per content type
// in the order given (the first one chosen). A choice that is not a local file is a failure.
class DialogFilePicker final : public FilePicker
{
public:
    void pickFile(QWidget *parent, const QList<FileContentType> &types, Completion completion) override;

    // The dialog's name filter of a content type ("PDF document (*.pdf)").
    static QString nameFilter(FileContentType type);
};

#pragma once

#include "knowledge/knowledge_item.h"
#include "platform/files/file_picker.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class FileBox;
class FilledButton;
class KnowledgeBaseViewModel;
class ModernTextField;
class QPlainTextEdit;
class ScrollArea;
class SegmentedPicker;
class StyledLabel;
class ToggleSwitch;

// The sheet that adds a knowledge item (no item given) or edits one: name, type (when adding),
// description, and either the web address with its discovery settings or the file. It checks the
// fields, reads the chosen file when submitted (off the GUI thread, refusing one larger than an
// upload may be before reading it), hands the request to the view model and, when the backend
// took it, calls onSuccess and asks to be dismissed. A refused request leaves everything
// as entered; the view model's error text says why.
//
// Mend: the sheet itself shows why a request was refused or failed (the quota, a file the
// backend would not take), above its buttons, until the next submission: the screen's banner
// lies behind the sheet and clears itself.
//
// Mends: only the fields of the item's type are sent (a web item no file, a file item no
// address nor sub-pages; an edit sends the discovery switch for either); when editing, the
// description is always sent, so clearing it clears it on the backend; a submit while a request
// is in flight does nothing.
class KnowledgeItemFormView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 600;
    static constexpr int kMaximumHeight = 700;
    static constexpr qreal kCornerRadius = 10;

    // The view model and the picker are not owned and outlive the form.
    KnowledgeItemFormView(KnowledgeBaseViewModel *viewModel, std::optional<KnowledgeItem> editItem,
                          std::function<void()> onSuccess, FilePicker *filePicker, QWidget *parent = nullptr);

    bool isEditing() const { return m_editItem.has_value(); }
    KnowledgeItemType selectedType() const { return m_selectedType; }
    void setSelectedType(KnowledgeItemType type);
    const std::optional<QString> &selectedFile() const { return m_selectedFile; }
    const std::optional<QString> &nameError() const { return m_nameError; }
    const std::optional<QString> &baseUrlError() const { return m_baseUrlError; }
    const std::optional<QString> &fileError() const { return m_fileError; }
    // Why the last request was refused or failed, as the sheet shows it.
    const std::optional<QString> &submitError() const { return m_submitError; }

    // Checks every field, setting the error text of each that fails; clears none.
    bool validateForm();
    // Checks, reads the file, sends, and closes after a success.
    QCoro::Task<void> submitForm();
    // The picker's answer.
    void handleFileSelection(const FilePickerResult &result);

    // As tall as everything it shows, up to kMaximumHeight; beyond that its fields scroll.
    QSize sizeHint() const override;

Q_SIGNALS:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFields();
    QWidget *buildFooter();
    QWidget *buildAddressSection();
    QWidget *buildFileSection();
    void setNameError(std::optional<QString> error);
    void setBaseUrlError(std::optional<QString> error);
    void setFileError(std::optional<QString> error);
    void setSubmitError(std::optional<QString> error);
    void setSelectedFile(const QString &path);
    void openFilePicker();
    void refreshSections();
    void refreshFileBox();
    void refreshFooter();
    void setReadingFile(bool reading);
    void refreshHeight();
    QStringList subUrls() const;

    KnowledgeBaseViewModel *m_viewModel;
    std::optional<KnowledgeItem> m_editItem;
    std::function<void()> m_onSuccess;
    FilePicker *m_filePicker;

    KnowledgeItemType m_selectedType = KnowledgeItemType::file;
    std::optional<QString> m_selectedFile;
    QString m_selectedFileName;
    std::optional<QString> m_nameError;
    std::optional<QString> m_baseUrlError;
    std::optional<QString> m_fileError;
    std::optional<QString> m_submitError;
    bool m_readingFile = false; // the chosen file is being checked, off the GUI thread

    QWidget *m_header = nullptr;
    QWidget *m_footer = nullptr;
    ScrollArea *m_scrollArea = nullptr;
    QWidget *m_fields = nullptr;
    ModernTextField *m_nameField = nullptr;
    StyledLabel *m_nameErrorText = nullptr;
    SegmentedPicker *m_typePicker = nullptr;
    QPlainTextEdit *m_descriptionEditor = nullptr;
    QWidget *m_addressSection = nullptr;
    ModernTextField *m_baseUrlField = nullptr;
    StyledLabel *m_baseUrlErrorText = nullptr;
    ToggleSwitch *m_discoverToggle = nullptr;
    QWidget *m_subUrlsSection = nullptr;
    QPlainTextEdit *m_subUrlsEditor = nullptr;
    QWidget *m_fileSection = nullptr;
    FileBox *m_fileBox = nullptr;
    StyledLabel *m_fileErrorText = nullptr;
    QWidget *m_submitErrorRow = nullptr;
    StyledLabel *m_submitErrorText = nullptr;
    FilledButton *m_cancelButton = nullptr;
    FilledButton *m_submitButton = nullptr;
};

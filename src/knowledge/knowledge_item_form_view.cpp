/*
 * Shows a sheet that creates a new knowledge item or edits an existing one, which is chosen by
 * whether an edit item is given. The constructor builds the header, the scrolling fields and the
 * footer, then shows the URL or the file section for the selected type. Submitting validates the
 * fields and checks a chosen file off the GUI thread. It then sends a create or an update request
 * through the view model and, on success, calls onSuccess and emits dismissRequested. While the
 * view model submits or the file is being checked, the footer buttons are disabled. The height
 * follows the content up to kMaximumHeight.
 */
#include "knowledge/knowledge_item_form_view.h"

#include "core/tasks.h"
#include "knowledge/file_box.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge/knowledge_file_reader.h"
#include "knowledge/modern_text_field.h"
#include "ui/color.h"
#include "ui/divider.h"
#include "ui/filled_button.h"
#include "ui/focus_hold.h"
#include "ui/font.h"
#include "ui/scroll_area.h"
#include "ui/segmented_picker.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_colors.h"
#include "ui/system_text_style.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// These indices of the type picker map to the file and URL types.
constexpr int kFileTypeIndex = 0;
constexpr int kUrlTypeIndex = 1;

// The content types the file picker offers.
const QList<FileContentType> kPickedContentTypes{FileContentType::data,      FileContentType::pdf,
                                                 FileContentType::plainText, FileContentType::text,
                                                 FileContentType::json,      FileContentType::xml};

// The text without blanks and tabs at either end (line breaks stay).
QString trimmedBlanksAndTabs(const QString &text)
{
    // Only spaces and tabs count as blanks, so " a\n\t" becomes "a\n". A text of blanks alone
    // becomes empty.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> unlessEmpty(const QString &text)
{
    // A text of blanks only is not empty here and is kept as it is.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QWidget *fieldLabel(const QString &text, bool required)
{
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget((new StyledLabel(text, SystemTextStyle::subheadline(QFont::Medium)))->color(Color::textPrimary()));
    // A required field gets a red asterisk after its label.
    if (required)
        row->addWidget((new StyledLabel(QStringLiteral("*"), SystemTextStyle::subheadline(QFont::Medium)))
                           ->color(Color::danger()));
    row->addStretch();
    return label;
}

StyledLabel *errorText(const QString &objectName)
{
    // The error text is hidden until a field error is set.
    auto *text = (new StyledLabel(QString(), SystemTextStyle::caption()))->color(Color::danger())->wrapped();
    text->setObjectName(objectName);
    text->hide();
    return text;
}

// Keeps the field's error, marks the field with it and shows its text under the field.
template<typename Field>
void showFieldError(std::optional<QString> &kept, std::optional<QString> error, Field *field, StyledLabel *text)
{
    // A nullopt clears the mark and hides the text.
    kept = std::move(error);
    field->setHasError(kept.has_value());
    text->setText(kept.value_or(QString()));
    text->setVisible(kept.has_value());
}

QVBoxLayout *sectionLayout(QWidget *section)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

// A required one-line field under its label, with its error text under it.
QWidget *requiredFieldSection(const QString &label, QWidget *field, StyledLabel *error)
{
    auto *section = new QWidget;
    QVBoxLayout *column = sectionLayout(section);
    column->addWidget(fieldLabel(label, true));
    column->addWidget(field);
    column->addWidget(error);
    return section;
}

QPlainTextEdit *textEditor(const QString &objectName, const QFont &font, int height)
{
    auto *editor = new QPlainTextEdit;
    editor->setObjectName(objectName);
    editor->setFont(font);
    editor->setFixedHeight(height);
    // Tab moves the focus on instead of inserting a tab character.
    editor->setTabChangesFocus(true);
    ScrollArea::style(editor);
    // The stylesheet is bound to the theme. The accent colour fills both the focus border and the
    // selection.
    ThemeBinding::bindStyleSheet(
        editor,
        QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 8px; selection-background-color: %4; selection-color: #ffffff; }"
                       " QPlainTextEdit:focus { border-color: %4; }"),
        {Color::secondaryBackground(), Color::textPrimary(), Color::borderPrimary(), Color::accentPrimary()});
    return editor;
}

FilledButton *footerButton(const QString &objectName, const QString &text, const DynamicColor &foreground,
                           const DynamicColor &fill)
{
    auto *button = new FilledButton(text, SystemTextStyle::headline(), foreground, fill);
    button->setObjectName(objectName);
    button->setFixedHeight(36);
    // Expanding width lets Cancel and the submit button share the row equally.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}
} // namespace

KnowledgeItemFormView::KnowledgeItemFormView(KnowledgeBaseViewModel *viewModel, std::optional<KnowledgeItem> editItem,
                                             std::function<void()> onSuccess, FilePicker *filePicker, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_editItem(std::move(editItem))
    , m_onSuccess(std::move(onSuccess))
    , m_filePicker(filePicker)
    , m_selectedType(m_editItem ? m_editItem->type : KnowledgeItemType::file)
{
    setObjectName(QStringLiteral("KnowledgeItemFormView"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // m_footer is assigned last. refreshHeight and sizeHint check it, so size changes made while
    // the form is being built are not acted on.
    m_header = buildHeader();
    column->addWidget(m_header);
    column->addWidget(new Divider);
    m_scrollArea = new ScrollArea;
    m_fields = buildFields();
    m_scrollArea->setContent(m_fields);
    column->addWidget(m_scrollArea, 1);
    column->addWidget(new Divider);
    m_footer = buildFooter();
    column->addWidget(m_footer);

    // The sheet opens with the keyboard in its first field (never on the close button, where
    // Return would discard the form).
    setFocusProxy(m_nameField);
    // The footer follows the view model's submitting state, which can change outside this form.
    connect(m_viewModel, &KnowledgeBaseViewModel::isSubmittingChanged, this, &KnowledgeItemFormView::refreshFooter);
    // These calls set the first visible sections, file box text and button state.
    refreshSections();
    refreshFileBox();
    refreshFooter();
}

QWidget *KnowledgeItemFormView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 24, 24, 24);
    // The title depends on whether an item is being edited.
    auto *title =
        (new StyledLabel(isEditing() ? QStringLiteral("Edit Knowledge Item") : QStringLiteral("Add Knowledge Item"),
                         SystemTextStyle::title2(QFont::DemiBold)))
            ->color(Color::textPrimary());
    title->setObjectName(QStringLiteral("formTitle"));
    row->addWidget(title);
    row->addStretch();
    auto *close = new FilledButton(QString(), Font::system(14, QFont::Medium), Color::textSecondary(),
                                   Color::secondaryBackground());
    close->setObjectName(QStringLiteral("close"));
    close->setSymbol(QStringLiteral("xmark"), 14);
    close->setPadding(QMargins());
    close->setCornerRadius(14);
    close->setFixedSize(28, 28);
    close->setToolTip(QStringLiteral("Close"));
    // Close and Cancel both only ask to dismiss; neither saves.
    connect(close, &QAbstractButton::clicked, this, &KnowledgeItemFormView::dismissRequested);
    row->addWidget(close);
    return header;
}

QWidget *KnowledgeItemFormView::buildFields()
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    m_nameField = new ModernTextField(QStringLiteral("e.g., Product Documentation"));
    m_nameField->setObjectName(QStringLiteral("name"));
    // In edit mode every field starts from the item's current values.
    if (m_editItem)
        m_nameField->setText(m_editItem->name);
    // Typing clears the name error.
    connect(m_nameField, &QLineEdit::textChanged, this, [this] { setNameError(std::nullopt); });
    m_nameErrorText = errorText(QStringLiteral("nameError"));
    column->addWidget(requiredFieldSection(QStringLiteral("Name"), m_nameField, m_nameErrorText));

    // The type picker exists only when creating. When editing, the item's type is kept, and
    // setSelectedType refuses any change.
    if (!isEditing()) {
        auto *typeSection = new QWidget;
        QVBoxLayout *type = sectionLayout(typeSection);
        type->addWidget(fieldLabel(QStringLiteral("Type"), true));
        m_typePicker = new SegmentedPicker({QStringLiteral("File Upload"), QStringLiteral("URL / Website")});
        m_typePicker->setObjectName(QStringLiteral("type"));
        m_typePicker->setCurrentIndex(m_selectedType == KnowledgeItemType::url ? kUrlTypeIndex : kFileTypeIndex);
        connect(m_typePicker, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
            // Any index other than the URL index selects the file type.
            setSelectedType(index == kUrlTypeIndex ? KnowledgeItemType::url : KnowledgeItemType::file);
        });
        type->addWidget(m_typePicker);
        column->addWidget(typeSection);
    }

    auto *descriptionSection = new QWidget;
    QVBoxLayout *description = sectionLayout(descriptionSection);
    description->addWidget(fieldLabel(QStringLiteral("Description"), false));
    m_descriptionEditor = textEditor(QStringLiteral("description"), Font::system(13), 80);
    if (m_editItem)
        m_descriptionEditor->setPlainText(m_editItem->description.value_or(QString()));
    description->addWidget(m_descriptionEditor);
    column->addWidget(descriptionSection);

    // Both sections are always built; refreshSections decides which one is visible.
    m_addressSection = buildAddressSection();
    column->addWidget(m_addressSection);
    m_fileSection = buildFileSection();
    column->addWidget(m_fileSection);
    column->addStretch();
    return fields;
}

QWidget *KnowledgeItemFormView::buildAddressSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    m_baseUrlField = new ModernTextField(QStringLiteral("https://example.com/docs"));
    m_baseUrlField->setObjectName(QStringLiteral("baseUrl"));
    if (m_editItem)
        m_baseUrlField->setText(m_editItem->baseUrl.value_or(QString()));
    connect(m_baseUrlField, &QLineEdit::textChanged, this, [this] { setBaseUrlError(std::nullopt); });
    m_baseUrlErrorText = errorText(QStringLiteral("baseUrlError"));
    column->addWidget(requiredFieldSection(QStringLiteral("URL"), m_baseUrlField, m_baseUrlErrorText));

    auto *discovery = new QFrame;
    discovery->setObjectName(QStringLiteral("discoveryBox"));
    ThemeBinding::bindStyleSheet(discovery,
                                 QStringLiteral("QFrame#discoveryBox { background-color: %1; border: 1px solid %2;"
                                                " border-radius: 8px; }"),
                                 {Color::secondaryBackground(), Color::borderPrimary()});
    auto *discoveryRow = new QHBoxLayout(discovery);
    discoveryRow->setContentsMargins(16, 16, 16, 16);
    auto *discoveryTexts = new QVBoxLayout;
    discoveryTexts->setSpacing(4);
    discoveryTexts->addWidget(
        (new StyledLabel(QStringLiteral("Discover Sub-URLs"), SystemTextStyle::subheadline(QFont::Medium)))
            ->color(Color::textPrimary()));
    discoveryTexts->addWidget(
        (new StyledLabel(QStringLiteral("Automatically crawl and index linked pages from this URL"),
                         SystemTextStyle::caption()))
            ->color(Color::textSecondary()));
    discoveryRow->addLayout(discoveryTexts, 1);
    m_discoverToggle = new ToggleSwitch;
    m_discoverToggle->setObjectName(QStringLiteral("discoverSubUrls"));
    m_discoverToggle->setAccessibleName(QStringLiteral("Discover Sub-URLs"));
    // The toggle starts on only when editing an item that already discovers sub-URLs.
    m_discoverToggle->setChecked(m_editItem && m_editItem->discoverSubUrls);
    // Toggling shows or hides the sub-URL editor.
    connect(m_discoverToggle, &QAbstractButton::toggled, this, &KnowledgeItemFormView::refreshSections);
    discoveryRow->addWidget(m_discoverToggle, 0, Qt::AlignVCenter);
    column->addWidget(discovery);

    m_subUrlsSection = new QWidget;
    QVBoxLayout *subUrls = sectionLayout(m_subUrlsSection);
    subUrls->addWidget(fieldLabel(QStringLiteral("Sub-URLs (one per line)"), false));
    m_subUrlsEditor = textEditor(
        QStringLiteral("subUrls"),
        [] {
            // A fixed-pitch font at 11 px, for lists of addresses.
            QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPixelSize(11);
            return font;
        }(),
        120);
    if (m_editItem && m_editItem->subUrls)
        m_subUrlsEditor->setPlainText(m_editItem->subUrls->join(QLatin1Char('\n')));
    subUrls->addWidget(m_subUrlsEditor);
    subUrls->addWidget(
        (new StyledLabel(
             QStringLiteral(
                 "Enter one URL per line. Empty lines will be ignored. Leave empty to re-discover all sub-URLs."),
             SystemTextStyle::caption()))
            ->color(Color::textTertiary())
            ->wrapped());
    column->addWidget(m_subUrlsSection);
    return section;
}

QWidget *KnowledgeItemFormView::buildFileSection()
{
    auto *section = new QWidget;
    QVBoxLayout *column = sectionLayout(section);
    // A file is required when creating, and only a replacement when editing.
    column->addWidget(isEditing() ? fieldLabel(QStringLiteral("Replace File (optional)"), false)
                                  : fieldLabel(QStringLiteral("File"), true));
    m_fileBox = new FileBox;
    // Clicking the box opens the file picker.
    connect(m_fileBox, &QAbstractButton::clicked, this, &KnowledgeItemFormView::openFilePicker);
    column->addWidget(m_fileBox);
    m_fileErrorText = errorText(QStringLiteral("fileError"));
    column->addWidget(m_fileErrorText);
    return section;
}

QWidget *KnowledgeItemFormView::buildFooter()
{
    auto *footer = new QWidget;
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    m_submitErrorRow = new QWidget;
    m_submitErrorRow->setObjectName(QStringLiteral("submitErrorRow"));
    auto *errorRow = new QHBoxLayout(m_submitErrorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(8);
    errorRow->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), 14, Color::danger()), 0,
                        Qt::AlignTop);
    m_submitErrorText =
        (new StyledLabel(QString(), SystemTextStyle::subheadline()))->color(Color::textPrimary())->wrapped();
    m_submitErrorText->setObjectName(QStringLiteral("submitError"));
    errorRow->addWidget(m_submitErrorText, 1);
    // The row stays hidden until setSubmitError gives it a text.
    m_submitErrorRow->hide();
    column->addWidget(m_submitErrorRow);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    m_cancelButton = footerButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), Color::textPrimary(),
                                  Color::secondaryBackground());
    connect(m_cancelButton, &QAbstractButton::clicked, this, &KnowledgeItemFormView::dismissRequested);
    row->addWidget(m_cancelButton);
    m_submitButton =
        footerButton(QStringLiteral("submit"), QString(), DynamicColor::fixed(Qt::white), Color::accentPrimary());
    connect(m_submitButton, &QAbstractButton::clicked, this,
            [this] { Tasks::launch(QStringLiteral("Saving the knowledge item"), submitForm()); });
    row->addWidget(m_submitButton);
    return footer;
}

void KnowledgeItemFormView::setSelectedType(KnowledgeItemType type)
{
    // Does nothing when editing or when the type is unchanged.
    if (isEditing() || m_selectedType == type)
        return;
    m_selectedType = type;
    // m_typePicker is null when editing. Setting it here keeps the picker in step when the type is
    // set from elsewhere.
    if (m_typePicker)
        m_typePicker->setCurrentIndex(type == KnowledgeItemType::url ? kUrlTypeIndex : kFileTypeIndex);
    refreshSections();
}

void KnowledgeItemFormView::setNameError(std::optional<QString> error)
{
    showFieldError(m_nameError, std::move(error), m_nameField, m_nameErrorText);
    // An error text being shown or hidden changes the form's height.
    refreshHeight();
}

void KnowledgeItemFormView::setBaseUrlError(std::optional<QString> error)
{
    showFieldError(m_baseUrlError, std::move(error), m_baseUrlField, m_baseUrlErrorText);
    refreshHeight();
}

void KnowledgeItemFormView::setFileError(std::optional<QString> error)
{
    showFieldError(m_fileError, std::move(error), m_fileBox, m_fileErrorText);
    refreshHeight();
}

void KnowledgeItemFormView::setSubmitError(std::optional<QString> error)
{
    m_submitError = std::move(error);
    m_submitErrorText->setText(m_submitError.value_or(QString()));
    m_submitErrorRow->setVisible(m_submitError.has_value());
    refreshHeight();
}

void KnowledgeItemFormView::setSelectedFile(const QString &path)
{
    // The error is cleared only for a different path, so picking the same too-large file again
    // keeps its message.
    const bool changed = m_selectedFile != path;
    m_selectedFile = path;
    m_selectedFileName = QFileInfo(path).fileName();
    if (changed)
        setFileError(std::nullopt);
    refreshFileBox();
}

void KnowledgeItemFormView::openFilePicker()
{
    m_filePicker->pickFile(this, kPickedContentTypes,
                           [this](const FilePickerResult &result) { handleFileSelection(result); });
}

void KnowledgeItemFormView::handleFileSelection(const FilePickerResult &result)
{
    // A failed pick shows an error. An empty result, such as a cancelled picker, changes nothing.
    if (result.failed)
        setFileError(QStringLiteral("Failed to select file"));
    else if (!result.paths.isEmpty())
        setSelectedFile(result.paths.constFirst());
}

// Every check runs instead of stopping at the first failure, so all field errors show at once.
bool KnowledgeItemFormView::validateForm()
{
    bool valid = true;
    // A name of only spaces and tabs counts as missing.
    if (trimmedBlanksAndTabs(m_nameField->text()).isEmpty()) {
        setNameError(QStringLiteral("Name is required"));
        valid = false;
    }
    if (m_selectedType == KnowledgeItemType::url) {
        const QString baseUrl = m_baseUrlField->text();
        if (trimmedBlanksAndTabs(baseUrl).isEmpty()) {
            setBaseUrlError(QStringLiteral("URL is required for URL type"));
            valid = false;
        } else if (!baseUrl.toLower().startsWith(QLatin1String("http://"))
                   && !baseUrl.toLower().startsWith(QLatin1String("https://"))) {
            setBaseUrlError(QStringLiteral("Please enter a valid URL (must start with http:// or https://)"));
            valid = false;
        }
    }
    // A file is required only when creating a file item; an edit keeps the existing file.
    if (m_selectedType == KnowledgeItemType::file && !isEditing() && !m_selectedFile) {
        setFileError(QStringLiteral("File is required for FILE type"));
        valid = false;
    }
    return valid;
}

QStringList KnowledgeItemFormView::subUrls() const
{
    QStringList entries;
    // Empty lines are skipped, and lines of only blanks drop out after trimming. "a\n\n \nb "
    // gives a and b.
    for (const QString &line : m_subUrlsEditor->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString entry = trimmedBlanksAndTabs(line);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

QCoro::Task<void> KnowledgeItemFormView::submitForm()
{
    // Returns silently while a save or file check is running. Field errors are shown by
    // validateForm.
    if (m_viewModel->isSubmitting() || m_readingFile || !validateForm())
        co_return;

    // Guards every use of the form after each await.
    QPointer<KnowledgeItemFormView> self(this);
    setSubmitError(std::nullopt);
    const bool isUrl = m_selectedType == KnowledgeItemType::url;
    std::optional<QString> file;
    std::optional<QString> fileName;
    // Only a file item with a chosen file is checked, so an edit without a new file skips the
    // check.
    if (!isUrl && m_selectedFile) {
        file = *m_selectedFile;
        fileName = QFileInfo(*file).fileName();
        // The reading flag disables the footer until the check ends.
        setReadingFile(true);
        const std::optional<QString> refused = co_await KnowledgeFileReader::check(*file);
        if (!self)
            co_return;
        setReadingFile(false);
        // A refused file shows its reason under the file box, and no request is sent.
        if (refused) {
            setFileError(*refused);
            co_return;
        }
    }

    // Fields are read after the file check, so edits made during the check are included.
    const QString name = m_nameField->text();
    const QString description = m_descriptionEditor->toPlainText();
    const QString baseUrl = m_baseUrlField->text();
    const bool discoverSubUrls = m_discoverToggle->isChecked();
    bool succeeded = false;
    if (!isEditing()) {
        CreateKnowledgeItemRequest request;
        request.name = name;
        request.type = m_selectedType;
        // On create, an empty description is omitted. The base URL and discovery are sent only for
        // a URL item, and discovery is false otherwise.
        request.description = unlessEmpty(description);
        request.baseUrl = isUrl ? unlessEmpty(baseUrl) : std::nullopt;
        request.discoverSubUrls = isUrl && discoverSubUrls;
        request.filePath = std::move(file);
        request.fileName = std::move(fileName);
        succeeded = co_await m_viewModel->createItem(std::move(request));
    } else {
        UpdateKnowledgeItemRequest request;
        request.itemId = m_editItem->id;
        request.name = name;
        // On update the description is always sent, so clearing it takes effect.
        request.description = description;
        request.discoverSubUrls = discoverSubUrls;
        if (isUrl) {
            request.baseUrl = baseUrl;
            const QStringList entries = subUrls();
            // An empty list is sent as none, which matches the hint that an empty box re-discovers
            // all sub-URLs.
            request.subUrls = entries.isEmpty() ? std::nullopt : std::optional<QList<QString>>(entries);
        }
        request.filePath = std::move(file);
        request.fileName = std::move(fileName);
        succeeded = co_await m_viewModel->updateItem(std::move(request));
    }
    if (!self)
        co_return;
    // The footer shows the view model's error. The fallback text covers the case where the view
    // model holds none.
    if (!succeeded) {
        setSubmitError(m_viewModel->errorMessage().value_or(QStringLiteral("The knowledge item was not saved")));
        co_return;
    }
    // onSuccess is optional and runs before the dismiss request.
    if (m_onSuccess)
        m_onSuccess();
    Q_EMIT dismissRequested();
}

void KnowledgeItemFormView::refreshSections()
{
    const bool isUrl = m_selectedType == KnowledgeItemType::url;
    m_addressSection->setVisible(isUrl);
    // The sub-URL editor appears only when editing with discovery on. The address section appears
    // for URL items and the file section for file items.
    m_subUrlsSection->setVisible(isEditing() && m_discoverToggle->isChecked());
    m_fileSection->setVisible(!isUrl);
    refreshHeight();
}

void KnowledgeItemFormView::refreshFileBox()
{
    // A newly picked file's name takes priority, then the replace hint for an edit item that has a
    // file, then the upload hint. Only the picked name is shown as a chosen file.
    if (!m_selectedFileName.isEmpty())
        m_fileBox->setLine(m_selectedFileName, true);
    else if (m_editItem && m_editItem->filePath)
        m_fileBox->setLine(QStringLiteral("Upload new file to replace"), false);
    else
        m_fileBox->setLine(QStringLiteral("Click to upload file"), false);
}

void KnowledgeItemFormView::refreshFooter()
{
    // The form counts as busy while the view model submits anything or while the form checks its
    // file.
    const bool submitting = m_viewModel->isSubmitting() || m_readingFile;
    // The footer holds the focus meanwhile: Return never lands on the close button beside the form.
    FocusHold::setEnabled(m_cancelButton, !submitting);
    FocusHold::setEnabled(m_submitButton, !submitting);
    // The button text shows the running action while busy.
    if (isEditing())
        m_submitButton->setText(submitting ? QStringLiteral("Updating...") : QStringLiteral("Update"));
    else
        m_submitButton->setText(submitting ? QStringLiteral("Creating...") : QStringLiteral("Create"));
}

void KnowledgeItemFormView::setReadingFile(bool reading)
{
    // No change check is made; the footer is refreshed on every call.
    m_readingFile = reading;
    refreshFooter();
}

void KnowledgeItemFormView::refreshHeight()
{
    // Before the footer exists the form is still being built, so no geometry update is requested.
    if (m_footer)
        updateGeometry();
}

QSize KnowledgeItemFormView::sizeHint() const
{
    // Until the footer exists, the default size hint is used.
    if (!m_footer)
        return QWidget::sizeHint();
    // The header, the dividers and the footer at their own heights; the fields at the height their
    // wrapped texts take across the form.
    const int fields = m_fields->hasHeightForWidth() ? m_fields->heightForWidth(kWidth) : m_fields->sizeHint().height();
    // The layout items' heights are summed, with the scroll area's entry replaced by the fields'
    // own height. The total is capped at kMaximumHeight.
    int natural = 0;
    for (int index = 0; index < layout()->count(); ++index) {
        QLayoutItem *item = layout()->itemAt(index);
        natural += item->widget() == m_scrollArea ? fields : item->sizeHint().height();
    }
    return QSize(kWidth, std::min(kMaximumHeight, natural));
}

void KnowledgeItemFormView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Only the rounded shape is filled, so the corners outside it stay unpainted.
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // current() takes the theme's colour at paint time, so a theme change shows on the next paint.
    painter.fillPath(shape, SystemColors::windowBackground().current());
}

#include "moc_knowledge_item_form_view.cpp"

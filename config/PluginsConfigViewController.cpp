/*
 * Shows one folder of a configuration's plugins as tappable rows and turns taps and alert answers
 * into folder changes. After walking or changing the disk, updateFiles empties the list and starts
 * a background listing, whose listed signal brings the entries to showFiles for new row widgets.
 * Row and gear handlers carry only an index, so m_filesArray and m_rowViews have to stay in step.
 * Dialogs are chained by tag: the gear menu stores its entry's name in m_editEntry, and the
 * rename, copy and delete answers read it from there. viewDidLoad sets m_folder, so it has to run
 * before a path can be used.
 */
#include "config/PluginsConfigViewController.h"

#include "config/ConfigurationRecord.h"
#include "config/PluginsHost.h"
#include "platform/NavigationStack.h"
#include "platform/ScreenEnvironment.h"
#include "platform/ScreenFactory.h"
#include "platform/TableView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace vq::config {

namespace {

using namespace std::chrono_literals;
using Type = PluginEntry::Type;

// How long the loader shows before a tapped row acts.
constexpr auto rowTapDelay = 300ms;

const QString cancelTitle = QStringLiteral("Cancel");
const QString okTitle = QStringLiteral("OK");
const QString nameTakenMessage = QStringLiteral("Sorry a file or folder with the name '%1' already exists.");
const QString newFilePlaceholder = QStringLiteral("Enter new file name..");

// What makeRow needs to draw an entry. The image string only becomes the icon label's object name;
// the picture itself is the style's standard icon.
struct RowLook
{
    QString image;
    QStyle::StandardPixmap icon;
    QString detail;
    bool hasGear;
};

// Back and RootFolder rows get no gear, so folders directly in the plugins folder offer no rename,
// copy or delete. The name is lowered before the test: "Config.YML" reads "Config File",
// "notes.txt" reads "File".
RowLook rowLook(const PluginEntry &entry)
{
    switch (entry.type) {
    case Type::Back:
        return {QStringLiteral("left"), QStyle::SP_ArrowLeft, QStringLiteral("Return to previous folder"), false};
    case Type::RootFolder:
        return {QStringLiteral("folder"), QStyle::SP_DirIcon, QStringLiteral("Folder"), false};
    case Type::Folder:
        return {QStringLiteral("folder"), QStyle::SP_DirIcon, QStringLiteral("Folder"), true};
    case Type::TextFile:
        return {QStringLiteral("file"), QStyle::SP_FileIcon,
                entry.name.toLower().endsWith(QLatin1String(".yml")) ? QStringLiteral("Config File")
                                                                     : QStringLiteral("File"),
                true};
    case Type::BinaryFile:
        break;
    }
    return {QStringLiteral("binaryAlert"), QStyle::SP_MessageBoxWarning, QStringLiteral("Binary File"), true};
}

// The delegate is null because a notice has a single button and its answer changes nothing.
void showNotice(const QString &title, const QString &message)
{
    (new platform::Alert(title, message, nullptr, okTitle))->present();
}

} // namespace

PluginsConfigViewController::PluginsConfigViewController(platform::ScreenEnvironment &screenEnvironment,
                                                         QPointer<PluginsConfigViewController> &registryEntry,
                                                         PluginsHost &host, QObject *parent)
    : platform::RegistryScreen(screenEnvironment, parent), m_host(host)
{
    registerIn(registryEntry);
    // PluginsListing emits only for its newest request, so showFiles needs no check of its own for
    // rows of an earlier folder.
    connect(&m_listing, &PluginsListing::listed, this, &PluginsConfigViewController::showFiles);
}

QWidget *PluginsConfigViewController::loadView()
{
    auto *table = new platform::TableView;
    m_rowLayout = table->rows();
    return table;
}

void PluginsConfigViewController::viewDidLoad()
{
    platform::RegistryScreen::viewDidLoad();
    auto *back = new QToolButton(view());
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(back->style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(back, &QToolButton::clicked, this, &PluginsConfigViewController::backClick);
    setLeftBarItem(back);
    m_addButton = new QToolButton(view());
    m_addButton->setText(QStringLiteral("+"));
    connect(m_addButton, &QToolButton::clicked, this, &PluginsConfigViewController::plusClick);
    setRightBarItem(m_addButton);

    // Without a configuration, or without a directory in it, the path comes out empty. The folder
    // then counts as the root, lists no rows and keeps the + button disabled.
    const store::ServerConfigurationPtr configuration = m_host.editingConfig();
    const QString configDirectory =
        configuration ? configuration->value(configKeys::configDirectory).toString() : QString();
    // Replacing the whole object also drops any folders walked into, so browsing starts at the
    // top.
    m_folder = PluginsFolder(pluginsFolderPath(m_host.documentsPath(), configDirectory));
    updateFiles();
}

void PluginsConfigViewController::viewWillAppear()
{
    // The bar carries the folder's path in place of the status display.
    environment.setPushedView(false);
}

// A listing that arrives after this finds no layout: showFiles still stores the entries and emits
// filesUpdated, but makes no widgets.
void PluginsConfigViewController::stopObservers()
{
    m_rowLayout = nullptr;
    m_rowViews.clear();
}

// The title and the + button change at once, while the rows come later through the listing's
// signal.
void PluginsConfigViewController::updateFiles()
{
    setTitle(m_folder.title());
    if (m_addButton)
        m_addButton->setEnabled(isAddEnabled());
    // Rows of the folder shown before must not be tapped while the new one is read.
    m_filesArray.clear();
    clearRows();
    // The second argument decides the row types: at the root there is no back row, and folders
    // come as RootFolder.
    m_listing.start(m_folder.actualPath(), m_folder.isAtRoot());
}

// Entries can be made only in a folder below the plugins folder. With an empty root no folder can
// be entered, so this stays false there too.
bool PluginsConfigViewController::isAddEnabled() const
{
    return !m_folder.isAtRoot();
}

// Gives null for an index out of range and for a row whose widget is already destroyed, which the
// QPointer in the list notices.
QWidget *PluginsConfigViewController::rowView(int row) const
{
    return row >= 0 && row < m_rowViews.size() ? m_rowViews.at(row).data() : nullptr;
}

void PluginsConfigViewController::showFiles(const QList<PluginEntry> &rows)
{
    m_filesArray = rows;
    clearRows();
    if (m_rowLayout) {
        for (int row = 0; row < m_filesArray.size(); ++row) {
            QWidget *rowWidget = makeRow(row, m_filesArray.at(row));
            // Appended in the order of m_filesArray, so that one index finds both the entry and
            // its widget.
            m_rowViews.append(rowWidget);
            m_rowLayout->addWidget(rowWidget);
        }
    }
    // Comes after the widgets are made, so a listener can already call rowView.
    emit filesUpdated();
}

void PluginsConfigViewController::clearRows()
{
    for (const QPointer<QWidget> &row : std::as_const(m_rowViews)) {
        // Deletion is deferred so that a row is not destroyed under an event handler of its own
        // that is still running.
        if (row)
            row->deleteLater();
    }
    m_rowViews.clear();
}

// Builds the row as one button with the labels laid out inside it. The handlers capture the index,
// not the entry, which holds only as long as m_filesArray is unchanged; this is why the rows are
// cleared whenever that list is replaced.
QWidget *PluginsConfigViewController::makeRow(int row, const PluginEntry &entry)
{
    const RowLook look = rowLook(entry);
    auto *cell = new QPushButton;
    cell->setFlat(true);
    cell->setFixedHeight(50);
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(15, 0, 15, 0);

    auto *image = new QLabel(cell);
    image->setObjectName(look.image);
    image->setPixmap(cell->style()->standardIcon(look.icon).pixmap(32, 32));
    line->addWidget(image);

    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(entry.name, cell);
    title->setObjectName(QStringLiteral("title"));
    auto *detail = new QLabel(look.detail, cell);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setFont(QFont(QStringLiteral("Helvetica"), 10));
    detail->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 0.4);"));
    // Mouse events pass through the labels to the button, so a tap on the text or the icon counts
    // as a tap on the row.
    for (QLabel *label : {image, title, detail})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    texts->addWidget(detail);
    line->addLayout(texts, 1);

    if (look.hasGear) {
        auto *gear = new QToolButton(cell);
        gear->setObjectName(QStringLiteral("settingsgear"));
        gear->setText(QStringLiteral("⚙"));
        // The gear takes its own click, so opening the menu does not also trigger the row beneath
        // it.
        connect(gear, &QToolButton::clicked, this, [this, row] { settingsClick(row); });
        line->addWidget(gear);
    }
    connect(cell, &QPushButton::clicked, this, [this, row] { tableViewWillSelectRow(row); });
    return cell;
}

void PluginsConfigViewController::tableViewWillSelectRow(int row)
{
    // The list is empty while a folder is being read, so a tap on an outgoing row ends here.
    if (row < 0 || row >= m_filesArray.size())
        return;
    // Both are copies, because the list and the folder may change before the timer fires.
    const PluginEntry entry = m_filesArray.at(row);
    const QString folder = m_folder.actualPath();
    m_host.showLoader(this);
    // With this as the context object, Qt drops the call if the screen is destroyed during the
    // delay.
    QTimer::singleShot(rowTapDelay, this, [this, entry, folder] {
        m_host.hideLoader();
        // A row of a folder that is no longer shown does nothing.
        if (folder == m_folder.actualPath())
            act(entry);
    });
}

// The entry has to be a copy held by the caller: updateFiles clears m_filesArray, and a reference
// into that list would dangle.
void PluginsConfigViewController::act(const PluginEntry &entry)
{
    switch (entry.type) {
    case Type::Back:
        m_folder.leave();
        updateFiles();
        break;
    case Type::RootFolder:
    case Type::Folder:
        // A folder that became anything else meanwhile is not walked into; the list shows what
        // it is now.
        m_folder.enter(entry.name);
        updateFiles();
        break;
    case Type::TextFile:
        openFile(entry.name);
        break;
    case Type::BinaryFile:
        showNotice(QStringLiteral("Error:"), QStringLiteral("Sorry this type of file cannot be edited."));
        break;
    }
}

void PluginsConfigViewController::openFile(const QString &name)
{
    std::unique_ptr<platform::Screen> editor =
        environment.storyboard().create(QStringLiteral("fileEditConfigViewController"));
    // Without an editor screen the host's path is left as it was.
    if (!editor)
        return;
    // Set before the editor is presented, since the editor gets its file from the host and not as
    // an argument.
    m_host.setFileEditPath(m_folder.pathOf(name));
    presentChild(std::make_unique<platform::NavigationStack>(std::move(editor)), true);
}

void PluginsConfigViewController::plusClick()
{
    // Tested here as well as on the button, because the method is public and can be called
    // directly.
    if (!isAddEnabled())
        return;
    // Cancel answers as button 0, File as 1 and Folder as 2.
    auto *choice = new platform::Alert(QStringLiteral("New File or Folder?"), QString(), this, cancelTitle,
                                       {QStringLiteral("File"), QStringLiteral("Folder")});
    choice->setTag(NewEntryTag);
    choice->present();
}

void PluginsConfigViewController::settingsClick(int row)
{
    if (row < 0 || row >= m_filesArray.size())
        return;
    // The name is kept instead of the index, because the rows may be rebuilt while the menu or a
    // prompt that follows it is open.
    m_editEntry = m_filesArray.at(row).name;
    auto *menu = new platform::Alert(m_editEntry, QString(), this, cancelTitle,
                                     {QStringLiteral("Rename"), QStringLiteral("Copy"), QStringLiteral("Delete")});
    menu->setTag(EntryMenuTag);
    menu->present();
}

// Leaves the browser altogether, whatever the folder shown; going up one folder is the back row's
// work. Inside a navigation stack it is the stack that gets dismissed, and this screen goes with
// it.
void PluginsConfigViewController::backClick()
{
    if (platform::Screen *shown = navigationStack())
        shown->dismissScreen(true);
    else
        dismissScreen(true);
}

// The tag is what links the typed name to its operation once OK is tapped, so each use needs its
// own tag.
void PluginsConfigViewController::showNamePrompt(int tag, const QString &title, const QString &placeholder,
                                                 const QString &text)
{
    auto *prompt = new platform::Alert(title, QString(), this, cancelTitle, {okTitle});
    prompt->setTag(tag);
    prompt->addTextField(placeholder)->setText(text);
    prompt->present();
}

// Receives the answers of the tagged dialogs opened above. For the entry "a.yml", Copy arrives as
// EntryMenuTag with index 2 and opens a CopyTag prompt filled with "a.yml"; OK on "b.yml" then
// arrives as CopyTag and calls copy("a.yml", "b.yml").
void PluginsConfigViewController::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    // Cancel is button 0 in each of these dialogs, so one test covers them all.
    if (buttonIndex == 0)
        return;
    // Used only by the tags whose dialog has a text field.
    const QString typed = alert.fieldText();
    switch (alert.tag()) {
    case NewEntryTag:
        if (buttonIndex == 1)
            showNamePrompt(NewFileTag, QStringLiteral("New File:"), newFilePlaceholder, QString());
        else
            showNamePrompt(NewFolderTag, QStringLiteral("New Folder:"), QStringLiteral("Enter new folder name.."),
                           QString());
        break;
    case NewFileTag:
        answer(m_folder.createFile(typed), QStringLiteral("Create file failed!"));
        break;
    case NewFolderTag:
        answer(m_folder.createFolder(typed), QStringLiteral("Create folder failed!"));
        break;
    case EntryMenuTag:
        if (buttonIndex == 1) {
            // The prompt starts from the current name. If the filtered answer still equals it, the
            // folder returns Refused and the dialog just closes.
            showNamePrompt(RenameTag, QStringLiteral("Rename: %1").arg(m_editEntry), newFilePlaceholder, m_editEntry);
        } else if (buttonIndex == 2) {
            showNamePrompt(CopyTag, QStringLiteral("Copy: %1").arg(m_editEntry), newFilePlaceholder, m_editEntry);
        } else {
            auto *confirm = new platform::Alert(QStringLiteral("Delete?"),
                                                QStringLiteral("Are you sure you want to delete '%1'?").arg(m_editEntry),
                                                this, cancelTitle, {okTitle});
            confirm->setTag(DeleteTag);
            confirm->present();
        }
        break;
    case RenameTag:
        answer(m_folder.rename(m_editEntry, typed), QStringLiteral("Rename failed!"));
        break;
    case CopyTag:
        answer(m_folder.copy(m_editEntry, typed), QStringLiteral("Copy failed!"));
        break;
    case DeleteTag:
        // remove reports nothing back, so the list is read again in either case and shows whether
        // the entry is gone.
        m_folder.remove(m_editEntry);
        updateFiles();
        break;
    default:
        break;
    }
}

// Done only says that the operation was attempted, so the new listing is the user's feedback. The
// failure title is used for a taken name alone.
void PluginsConfigViewController::answer(const PluginsFolder::Result &result, const QString &failureTitle)
{
    switch (result.outcome) {
    case PluginsFolder::Outcome::Done:
        updateFiles();
        break;
    case PluginsFolder::Outcome::NameTaken:
        // The name shown is the filtered one: typing "a/b" reports "ab".
        showNotice(failureTitle, nameTakenMessage.arg(result.name));
        break;
    // Ends silently and leaves the rows as they are, since nothing was tried on the disk.
    case PluginsFolder::Outcome::Refused:
        break;
    }
}

} // namespace vq::config

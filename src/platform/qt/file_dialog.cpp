#include "platform/file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

#include "platform/qt/content_widget.h"
#include "platform/qt/qt_support.h"
#include "platform/user_settings.h"

namespace {

FileDialog::Answerer gAnswerer;
/// Where the user last chose something; a dialog without a start folder opens there.
QString gLastFolder;

QWidget* MakeControl(FileDialog::Option& option, const std::function<void()>& changed) {
    const auto choose = [&option, changed](int choice) {
        option.choice = choice;
        changed();
    };
    if (option.kind == FileDialog::Option::kCheckBox) {
        auto* box = new QCheckBox(ToQt(option.label));
        box->setChecked(option.choice != 0);
        QObject::connect(box, &QCheckBox::toggled, choose);
        return box;
    }
    if (option.kind == FileDialog::Option::kChoice) {
        auto* list = new QComboBox;
        for (const std::string& choice : option.choices)
            list->addItem(ToQt(choice));
        list->setCurrentIndex(option.choice);
        QObject::connect(list, &QComboBox::currentIndexChanged, choose);
        return list;
    }
    auto* field = new QLineEdit(ToQt(option.text));
    QObject::connect(field, &QLineEdit::textChanged,
                     [&option](const QString& text) { option.text = text.toStdString(); });
    return field;
}

void AddOptionRows(QFileDialog& dialog, std::vector<FileDialog::Option>& options) {
    // Only Qt's own dialog can be added to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* form = new QFormLayout;
    auto* grid = static_cast<QGridLayout*>(dialog.layout());
    grid->addLayout(form, grid->rowCount(), 0, 1, grid->columnCount());

    const auto showRowsThatApply = [form, &options] {
        for (int row = 0; row < form->rowCount(); ++row)
            form->setRowVisible(row, !options[row].applies || options[row].applies(options));
    };
    for (FileDialog::Option& option : options) {
        const bool labelsItself = option.kind == FileDialog::Option::kCheckBox;
        form->addRow(labelsItself ? QString() : ToQt(option.label), MakeControl(option, showRowsThatApply));
    }
    showRowsThatApply();
}

/// A folder that the user names but that is not there yet is made, as the desktop's own dialogs do, in place of
/// Qt's refusal; and a name that holds quotes is taken whole, to save under, as a folder, or to open the file that it
/// names, where Qt would take the quotes in `my "film".mp4` for a list of names and save as film.
class DesktopLikeDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    /// What the user chose, once the dialog was accepted.
    QStringList Chosen() const { return fTypedPath.isEmpty() ? selectedFiles() : QStringList{fTypedPath}; }

    void accept() override {
        fTypedPath.clear();
        if (TakesNameWithQuotes())
            return;
        if (fileMode() == QFileDialog::Directory) {
            const QStringList chosen = selectedFiles();
            if (chosen.size() == 1 && !QFileInfo::exists(chosen.front()) && QFileInfo(chosen.front()).dir().exists())
                QDir().mkdir(chosen.front());
        }
        QFileDialog::accept();
    }

private:
    /// True when the typed name holds a quote, and was dealt with here as Qt deals with any other name.
    bool TakesNameWithQuotes() {
        const auto* field = findChild<QLineEdit*>("fileNameEdit");
        const QString name = field ? field->text() : QString();
        if (!name.contains('"'))
            return false;
        const QFileInfo file(directory().absoluteFilePath(name));
        if (fileMode() == QFileDialog::Directory) {
            TakeFolder(file);
            return true;
        }
        if (file.isDir()) {
            setDirectory(file.absoluteFilePath());
            return true;
        }
        // To open, quotes may still separate several names, "a" "b", where the whole names no file.
        if (acceptMode() != QFileDialog::AcceptSave) {
            if (!file.isFile())
                return false;
            fTypedPath = file.absoluteFilePath();
            QDialog::accept();
            return true;
        }
        // Qt's own question, in Qt's own words and translation.
        if (file.exists() && !testOption(QFileDialog::DontConfirmOverwrite) &&
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return true;
        fTypedPath = file.absoluteFilePath();
        QDialog::accept();
        return true;
    }

    /// Chooses the folder, made first where only it is missing; a file of its name is not chosen, as in Qt.
    void TakeFolder(const QFileInfo& folder) {
        const bool made =
            folder.isDir() || (!folder.exists() && folder.dir().exists() && QDir().mkdir(folder.absoluteFilePath()));
        if (!made) {
            if (!folder.exists())
                QMessageBox::warning(this, windowTitle(),
                                     QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                                     "correct directory name was given.")
                                         .arg(folder.fileName()));
            return;
        }
        fTypedPath = folder.absoluteFilePath();
        QDialog::accept();
    }

    QString fTypedPath;
};

void Configure(QFileDialog& dialog, FileDialog& question) {
    constexpr QFileDialog::FileMode kModes[] = {QFileDialog::ExistingFile, QFileDialog::ExistingFiles,
                                                QFileDialog::AnyFile, QFileDialog::Directory};
    if (!question.options.empty())
        AddOptionRows(dialog, question.options);
    dialog.setFileMode(kModes[question.kind]);
    dialog.setAcceptMode(question.kind == FileDialog::kSaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ShowDirsOnly, question.kind == FileDialog::kChooseFolder);
    if (!question.title.empty())
        dialog.setWindowTitle(ToQt(question.title));
    if (!question.acceptLabel.empty())
        dialog.setLabelText(QFileDialog::Accept, ToQt(question.acceptLabel));

    QStringList patterns;
    for (const std::string& extension : question.extensions)
        patterns.append("*." + ToQt(extension));
    if (!patterns.isEmpty())
        dialog.setNameFilter(patterns.join(' '));
    if (!patterns.isEmpty() && question.kind == FileDialog::kSaveFile)
        dialog.setDefaultSuffix(ToQt(question.extensions.front()));

    const QString folder = question.startFolder.empty() ? gLastFolder : ToQt(question.startFolder);
    dialog.setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    dialog.selectFile(ToQt(question.defaultName));
}

/// Qt adds the extension only to a name without any point, so that "take 1.5" would be saved without it.
QString WithAllowedExtension(const QString& path, const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) {
        if (path.endsWith('.' + ToQt(extension), Qt::CaseInsensitive))
            return path;
    }
    return extensions.empty() ? path : path + '.' + ToQt(extensions.front());
}

QStringList Ask(DesktopLikeDialog& dialog, const FileDialog& question) {
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.Chosen();
        if (question.kind != FileDialog::kSaveFile || chosen.isEmpty())
            return chosen;
        const QString path = WithAllowedExtension(chosen.front(), question.extensions);
        if (path == chosen.front() || !QFileInfo::exists(path))
            return {path};
        dialog.selectFile(path);  // The user has not yet agreed to replace this one.
    }
    return {};
}

}  // namespace

std::vector<std::string> FileDialog::Run() {
    if (gAnswerer)
        return gAnswerer(*this);

    // Qt's dialog keeps its own state (its history and column widths) in a file of the user's settings folder, which
    // Qt fixes once from the environment it first sees. Keep it in the folder that our own settings use now.
    if (const std::string settings = UserSettings::ConfigFolder(); !settings.empty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ToQt(settings));
    NativeWindow* keyWindow = NativeWindow::KeyWindow();
    DesktopLikeDialog dialog(keyWindow ? ContentWidget::Of(*keyWindow).window() : nullptr);
    Configure(dialog, *this);

    std::vector<std::string> paths;
    for (const QString& path : Ask(dialog, *this)) {
        paths.push_back(path.toStdString());
        gLastFolder = QFileInfo(path).absolutePath();
    }
    return paths;
}

void FileDialog::ReplaceUser(Answerer answerer) {
    gAnswerer = std::move(answerer);
}

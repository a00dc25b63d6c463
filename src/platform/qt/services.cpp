// Images, cursors, the clipboard, other programs and the user's settings.

#include <sys/wait.h>

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <optional>
#include <thread>

#include "base/io/app_paths.h"
#include "base/thread/main_thread.h"
#include "gfx/image/qk_image.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/qt/qt_support.h"
#include "platform/user_settings.h"

namespace {

/// The desktop's opener of files, found on the PATH; it ends with this status when no program opens the file's kind.
constexpr const char* kOpener = "xdg-open";
constexpr int kOpenerFoundNoProgram = 3;

/// Asks the file manager to select the file; where none answers, opens the folder that holds it.
bool RevealFile(const char* path) {
    const QFileInfo file(QString::fromUtf8(path));
    if (!Desktop::IsRunning() || !file.exists())
        return false;
    QByteArray address = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    address.replace(',', "%2C");  // A comma would start another item.

    auto* request = new QProcess(qApp);
    const auto finish = [request, folder = QUrl::fromLocalFile(file.absolutePath())](bool answered) {
        if (!answered)
            QDesktopServices::openUrl(folder);
        request->deleteLater();
    };
    QObject::connect(request, &QProcess::finished, [finish](int status) { finish(status == 0); });
    QObject::connect(request, &QProcess::errorOccurred, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    request->start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                 "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                 "array:string:" + address, "string:"});
    return true;
}

/// The desktop's opener, started on a file's address; its process number, or -1 when it could not be started.
pid_t StartOpener(const char* address) {
    const char* arguments[] = {kOpener, address, nullptr};
    return QK_StartProgram(kOpener, const_cast<char* const*>(arguments), true);
}

/// What the opener's exit status says went wrong, if anything.
std::optional<Desktop::OpenFailure> OpenerFailure(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kOpenerFoundNoProgram)
        return Desktop::OpenFailure::kNoProgram;
    return Desktop::OpenFailure::kFailed;
}

std::string IconAsPng(const char* path, int pixels) {
    if (!Desktop::IsRunning())
        return {};
    QBuffer png;
    const QIcon icon = QFileIconProvider().icon(QFileInfo(QString::fromUtf8(path)));
    return icon.pixmap(QSize(pixels, pixels), 1).save(&png, "PNG") ? png.data().toStdString() : std::string();
}

/// Other threads ask too, but icons and processes belong to the main thread.
template <class Result, class Work>
Result OnMainThread(Work work) {
    Result result{};
    RunOnMainThread([&] { result = work(); });
    return result;
}

QLocale::FormatType FormatOf(UserSettings::Length length) {
    return length == UserSettings::Length::kShort ? QLocale::ShortFormat : QLocale::LongFormat;
}

std::string Folder(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location).toStdString();
}

}  // namespace

void InstallFileServices() {
    SetDesktopFileServices({
        .reveal = [](const char* path) { return OnMainThread<bool>([=] { return RevealFile(path); }); },
        .iconAsPng = [](const char* path,
                        int pixels) { return OnMainThread<std::string>([=] { return IconAsPng(path, pixels); }); },
    });
}

QImage ToQt(const QK_image& image, bool useAlpha, const QRect& area) {
    constexpr QRgb kOpaque = 0xFF000000;
    QImage result(area.size(), useAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QRgb forced = useAlpha ? 0 : kOpaque;
    const int width = result.width();
    for (int y = 0; y < result.height(); ++y) {
        const uchar* from = image.PixelPtr(area.left(), area.top() + y);
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = qFromBigEndian<quint32>(from + x * sizeof(QRgb)) | forced;
    }
    return result;
}

QImage ToQt(const QK_image& image, bool useAlpha) {
    return ToQt(image, useAlpha, QRect(0, 0, image.width, image.height));
}

NativeCursor::NativeCursor(Standard shape)
    : fData(new Data{shape == kWait ? Qt::WaitCursor : Qt::IBeamCursor, {}, {}}) {}

NativeCursor::NativeCursor(const QK_image& image, int hotX, int hotY)
    : fData(new Data{Qt::BitmapCursor, ToQt(image, true), {hotX, hotY}}) {}

void Clipboard::SetText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQt(text));
}

std::string Clipboard::Text() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void Clipboard::SetImage(const QK_image& image, bool useAlpha) {
    QGuiApplication::clipboard()->setImage(ToQt(image, useAlpha));
}

void Desktop::OpenFile(const std::string& path, std::function<void(OpenFailure)> failed) {
    const QByteArray address = QUrl::fromLocalFile(QFileInfo(ToQt(path)).absoluteFilePath()).toEncoded();
    const pid_t opener = StartOpener(address.constData());
    if (opener < 0) {
        if (failed)
            failed(OpenFailure::kNoOpener);
        return;
    }
    // The opener may wait for the player it starts, for as long as the user watches, so nobody waits for it but this
    // thread, which the end of the process takes with it. Collecting its status also keeps it from lingering as a
    // zombie.
    std::thread([opener, failed = std::move(failed)] {
        int status = 0;
        while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
        if (const std::optional<OpenFailure> failure = OpenerFailure(status); failure && failed)
            PostToMainThread([failed, failure] { failed(*failure); });
    }).detach();
}

void Desktop::OpenAddress(const std::string& address) {
    // Without a scheme the text would reach the opener as a path, or as one of its options.
    if (const QUrl url(ToQt(address), QUrl::TolerantMode); url.isValid() && !url.isRelative())
        QDesktopServices::openUrl(url);
}

namespace {

std::optional<std::vector<std::string>> gReplacedLanguages;

}  // namespace

void UserSettings::ReplaceLanguages(std::optional<std::vector<std::string>> languages) {
    gReplacedLanguages = std::move(languages);
}

std::vector<std::string> UserSettings::Languages() {
    if (gReplacedLanguages)
        return *gReplacedLanguages;
    std::vector<std::string> names;
    for (const QString& name : QLocale::system().uiLanguages())
        names.push_back(name.toStdString());
    return names;
}

std::string UserSettings::FormatDateTime(long long seconds, Length date, Length time) {
    const QLocale locale = QLocale::system();
    QStringList formats;
    if (date != Length::kNone)
        formats.append(locale.dateFormat(FormatOf(date)));
    if (time != Length::kNone)
        formats.append(locale.timeFormat(FormatOf(time)));
    return locale.toString(QDateTime::fromSecsSinceEpoch(seconds), formats.join(' ')).toStdString();
}

std::optional<UserSettings::Proxy> UserSettings::ProxyFor(const std::string& scheme) {
    constexpr int kUsualPort = 1080;
    const QByteArray variable = QByteArray::fromStdString(scheme + "_proxy");
    QString value = qEnvironmentVariable(variable, qEnvironmentVariable(variable.toUpper()));
    if (!value.contains("://"))
        value.prepend("http://");
    const QUrl url(value);
    if (url.host().isEmpty())
        return std::nullopt;
    return Proxy{url.host().toStdString(), url.port(kUsualPort)};
}

// Qt would take a relative XDG variable below the current folder, and put the folders below "/" without HOME.
std::string UserSettings::ConfigFolder() {
    return QK_XdgUserFolder("XDG_CONFIG_HOME", ".config").Std();
}

std::string UserSettings::DataFolder() {
    return QK_XdgUserFolder("XDG_DATA_HOME", ".local/share").Std();
}

std::string UserSettings::DocumentsFolder() {
    return Folder(QStandardPaths::DocumentsLocation);
}

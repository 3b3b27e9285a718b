#include "reports/project.h"
#include "reports/engine.h"
#include "reports/reporterror.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace reports {

static QString& folderOverride() {
    static QString f;
    return f;
}

void setProjectFolder(const QString& folder) { folderOverride() = folder; }

// The stored project paths keep the program's old folder "C:\Program Files\Corvane\"; it
// stands for the folder the report projects are installed in.
static QString storedProjectFolder() { return QStringLiteral("C:\\Program Files\\Corvane\\"); }

QString projectFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString env = qEnvironmentVariable("QUORVALE_REPORTS_DIR");
    if (!env.isEmpty()) return env;
    // Relative to the program itself: <prefix>/bin beside <prefix>/share, as installed and as
    // the build tree lays them out (build/app beside build/share).
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../share/quorvale/reports")));
}

QString resolveProjectFile(const QString& storedPath) {
    QString path = storedPath;
    const QString old = storedProjectFolder();
    if (path.startsWith(old, Qt::CaseInsensitive)) {
        QString rest = path.mid(old.size());
        rest.replace(u'\\', u'/');
        return QDir(projectFolder()).filePath(rest);
    }
    return path;
}

void Project::Execute() {
    if (!layout_) {
        const QString path = resolveProjectFile(projectFile_);
        const QFileInfo file(path);
        // a folder in the project's place is named as such: "does not exist" would send the
        // user looking for a path that is there
        if (file.isDir())
            throw ReportError(
                QStringLiteral("The following reporting project is a folder, not a project file:\n\"%1\"")
                    .arg(path));
        if (!file.isFile())
            throw ReportError(
                QStringLiteral("The following reporting project does not exist:\n\"%1\"").arg(path));
        layout_ = ReportLayout::load(path);
    }
    executeReport(*layout_);
}

} // namespace reports

/*
 * Starts a private cupsd for the report tests and drives it with the lp tools. start checks for
 * root and the needed files, builds a temporary tree of configuration, spool and log folders, and
 * copies the scheduler there. It then launches that copy through unshare with cups-pdf's fixed
 * configuration file and spool folder bind-mounted onto the tree, and polls until lpstat answers.
 * Every tool run goes through run, which points CUPS_SERVER at the tree's socket and records a
 * failure in why_. addPdfQueue makes queues, waitForPdf hands out each new PDF once by way of
 * seen_, and jobsOn counts a queue's jobs.
 */
#include "cupsqueue.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <unistd.h>

namespace cupstest {

namespace {
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const kBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const kPdfConf = "/etc/cups/cups-pdf.conf";
const char* const kPdfSpool = "/var/spool/cups-pdf";

bool write(const QString& file, const QString& text) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}
} // namespace

// A Server built from a folder owns neither a process nor a temporary folder. folder(), and so
// socket(), then point at the given folder.
Server::Server(const QString& folder) : folder_(folder) {}

// This asks cupsd to end, waits up to 10 seconds, and only then kills it. The server is stopped
// only when start launched it here.
Server::~Server() {
    if (cupsd_) {
        cupsd_->terminate();
        if (!cupsd_->waitForFinished(10000)) cupsd_->kill();
        cupsd_->waitForFinished(5000);
    }
}

// Once start has made the temporary folder, that folder wins over folder_.
QString Server::folder() const { return dir_ ? dir_->path() : folder_; }

bool Server::start() {
    if (geteuid() != 0) {
        why_ = QStringLiteral("cupsd runs its filters as the user lp and needs root for that; this test runs "
                              "as user %1")
                   .arg(geteuid());
        return false;
    }
    for (const char* f : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", kBackend, kPpd, kPdfConf})
        if (!QFileInfo::exists(QString::fromLatin1(f))) {
            why_ = QStringLiteral(
                       "%1 is missing: scripts/setup.sh test installs cups and printer-driver-cups-pdf")
                       .arg(QString::fromLatin1(f));
            return false;
        }
    // The temporary folder is made only after every check has passed, so a refused start leaves
    // folder() as it was.
    dir_ = std::make_unique<QTemporaryDir>();
    const QString t = dir_->path();
    for (const char* d : {"etc/ppd", "spool", "cache", "state", "tmp", "log", "out", "sbin"})
        QDir().mkpath(t + u'/' + QLatin1String(d));
    QFile::setPermissions(t, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther);
    QFile::setPermissions(t + "/tmp", QFileDevice::Permissions(0x7777)); // the filters write here as lp
    // Only a local socket; every operation allowed to whoever reaches it.
    write(t + "/cupsd.conf",
          QStringLiteral("Listen %1/cups.sock\nLogLevel info\nWebInterface No\nBrowsing No\n"
                         "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                         "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                         "    Order deny,allow\n  </Limit>\n</Policy>\n")
              .arg(t));
    write(t + "/cups-files.conf",
          QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                         "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                         "PageLog %1/log/page_log\nPrintcap %1/printcap\nSystemGroup root\n")
              .arg(t));
    // cups-pdf reads its fixed configuration file: within the namespace that is this one.
    write(t + "/cups-pdf.conf", QStringLiteral("Out %1/out\nAnonDirName %1/out\nLog %1/log\nGrp root\n")
                                    .arg(QLatin1String(kPdfSpool)));
    // A copy of the scheduler, so no confinement meant for the machine's own one applies.
    if (!QFile::copy("/usr/sbin/cupsd", t + "/sbin/cupsd")) {
        why_ = QStringLiteral("cannot copy cupsd");
        return false;
    }
    // sh -c gets the temporary folder as $0. mkdir -p makes the spool mount point exist. exec
    // replaces the shell with cupsd, whose -f keeps it in the foreground, so the process lives as
    // long as the scheduler runs.
    const QString script =
        QStringLiteral("mkdir -p %2 && mount --bind \"$0/cups-pdf.conf\" %1 && mount --bind \"$0\" %2 && "
                       "exec \"$0/sbin/cupsd\" -f -c \"$0/cupsd.conf\" -s \"$0/cups-files.conf\"")
            .arg(QLatin1String(kPdfConf), QLatin1String(kPdfSpool));
    cupsd_ = std::make_unique<QProcess>();
    cupsd_->setProcessChannelMode(QProcess::MergedChannels);
    cupsd_->start(QStringLiteral("unshare"),
                  {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, t});
    QElapsedTimer waited;
    waited.start();
    // Polls every 100 ms for up to 20 seconds. It gives up early if the process has ended, and is
    // ready once the socket exists and lpstat -r succeeds. On failure, why_ gets cupsd's output
    // and the last 2000 bytes of its error log.
    while (waited.elapsed() < 20000) {
        if (cupsd_->state() == QProcess::NotRunning) break;
        if (QFileInfo::exists(socket()) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")})) return true;
        QThread::msleep(100);
    }
    why_ = QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(cupsd_->readAll());
    QFile log(t + "/log/error_log");
    if (log.open(QIODevice::ReadOnly)) why_ += QString::fromLocal8Bit(log.readAll().right(2000));
    return false;
}

// Waits up to 30 seconds. It succeeds only on a normal exit with code 0, with stdout and stderr
// merged into one text.
bool Server::run(const QString& program, const QStringList& args, QString* output) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString said = QString::fromLocal8Bit(p.readAll());
    if (output) *output = said;
    // A failing run leaves its command line and output in why_, replacing whatever was there.
    if (!ok) why_ = program + u' ' + args.join(u' ') + QStringLiteral(": ") + said;
    return ok;
}

bool Server::addPdfQueue(const QString& name, const QString& paper, bool makeDefault) {
    if (!run(QStringLiteral("lpadmin"), {"-p", name, "-E", "-v", "cups-pdf:/", "-P",
                                         QString::fromLatin1(kPpd), "-o", "PageSize=" + paper,
                                         // the renderer that keeps the texts readable in the PDF
                                         "-o", "pdftops-renderer-default=pdftocairo"}))
        return false;
    // The default is set only after the queue was added, and only when asked for.
    return !makeDefault || run(QStringLiteral("lpadmin"), {"-d", name});
}

// Returns a PDF only once lpstat -o lists no job, newest file first. seen_ skips files handed out
// before, so each call yields a different file. It tries for up to 60 seconds.
QString Server::waitForPdf() {
    QElapsedTimer waited;
    waited.start();
    const QString out = folder() + QStringLiteral("/out");
    while (waited.elapsed() < 60000) {
        QString jobs;
        // The file is whole once no job is left to print.
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &jobs) && jobs.trimmed().isEmpty()) {
            for (const QString& f : QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time)) {
                if (seen_.contains(f)) continue;
                seen_ << f;
                return out + u'/' + f;
            }
        }
        QThread::msleep(200);
    }
    why_ = QStringLiteral("no PDF came out of the queue");
    QFile log(folder() + QStringLiteral("/log/error_log"));
    if (log.open(QIODevice::ReadOnly)) why_ += u'\n' + QString::fromLocal8Bit(log.readAll().right(3000));
    return {};
}

// -W all also lists completed jobs. Each line beginning with the queue name and a dash counts as
// one job.
int Server::jobsOn(const QString& name) {
    QString said;
    run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), name},
        &said);
    int jobs = 0;
    for (const QString& line : said.split(u'\n'))
        jobs += line.startsWith(name + u'-');
    return jobs;
}

// Reads the size pdfinfo prints and rounds each side: "595.28 x 841.89 pts" gives "595 x 842".
// Output without that line, such as from a failing pdfinfo, gives an empty string.
QString pageSizeOf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral(QUORVALE_PDFINFO), {pdf});
    p.waitForFinished(30000);
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                       .match(QString::fromLocal8Bit(p.readAll()));
    if (!m.hasMatch()) return {};
    return QStringLiteral("%1 x %2")
        .arg(qRound(m.captured(1).toDouble()))
        .arg(qRound(m.captured(2).toDouble()));
}

} // namespace cupstest

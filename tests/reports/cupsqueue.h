#pragma once
// A CUPS server of the tests' own: its configuration, spool and queues in a temporary folder,
// reached only through a local socket, with cups-pdf queues whose PDFs land in that folder.
// It runs in a mount namespace of its own, where the folder stands in for cups-pdf's fixed
// configuration and output folder, so nothing of the machine's own printing is touched.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace cupstest {

class Server {
public:
    Server() = default;
    explicit Server(const QString& folder); // a server started by another process
    ~Server();                              // stops a server started here

    // Starts cupsd; false (and why()) when it cannot run here.
    bool start();
    QString folder() const;
    QString socket() const { return folder() + QStringLiteral("/cups.sock"); }
    QString why() const { return why_; }

    // Adds a cups-pdf queue on the given paper ("A4", "Letter"), as the default when asked.
    bool addPdfQueue(const QString& name, const QString& paper, bool makeDefault);
    // The next PDF the queues write (waits for it); empty when none comes.
    QString waitForPdf();
    // The jobs a queue took, completed or not.
    int jobsOn(const QString& name);

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr);

    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    std::unique_ptr<QProcess> cupsd_;
    QString why_;
    QStringList seen_;
};

// "W x H" in points of a PDF's first page, as pdfinfo reads it.
QString pageSizeOf(const QString& pdf);

} // namespace cupstest

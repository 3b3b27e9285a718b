/*
 * Writes a report through a raw descriptor on a temporary file in the target's folder: begin
 * creates it, writeData appends and records the first error in errno_, after which writes return
 * -1, and commit syncs, closes and renames it over the target. fail and discard close and unlink
 * the temporary file, and the destructor discards, so an uncommitted object leaves no file.
 */
#include "reports/outputfile.h"
#include "reports/reporterror.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reports {

namespace {
// The reason as the message gives it: "the disk is full", else the system's own words.
QString reasonOf(int error) {
    if (error == ENOSPC || error == EDQUOT) return QStringLiteral("the disk is full");
    QString text = QString::fromLocal8Bit(std::strerror(error));
    // Lowercases a leading capital only when a lowercase letter follows, so the phrase reads
    // inside the sentence while an all-capital word keeps its case.
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
    return text;
}
} // namespace

OutputFile::OutputFile(QString target) : target_(std::move(target)) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::begin() {
    const QFileInfo info(target_);
    const QString dir = info.absolutePath();
    // A hidden name beside the target, so the rename stays on one file system.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = QFile::encodeName(QDir(dir).filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QChar(u'0'))));
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt > 20)) {
            errno_ = errno;
            temp_.clear();
            fail();
        }
    }
    // A file replaced keeps the permissions it had.
    struct stat st;
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
        ::fchmod(fd_, st.st_mode & 07777);
    // Opening the QIODevice lets write() reach writeData; unbuffered, each write goes straight to
    // the descriptor.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 OutputFile::writeData(const char* data, qint64 len) {
    if (errno_ != 0 || fd_ < 0) return -1;
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, size_t(len - done));
        if (n < 0) {
            // An interrupted call is retried, and a short write continues where it stopped.
            if (errno == EINTR) continue;
            errno_ = errno;
            return -1;
        }
        done += n;
    }
    return done;
}

void OutputFile::fail() {
    const int error = errno_ ? errno_ : EIO;
    discard();
    throw ReportError(QStringLiteral("The file \"%1\" could not be written: %2")
                          .arg(QDir::toNativeSeparators(target_), reasonOf(error)));
}

void OutputFile::commit() {
    if (errno_ == 0 && ::fsync(fd_) != 0) errno_ = errno;
    if (errno_ == 0) {
        const int fd = fd_;
        // fd_ is cleared before closing, so discard never closes the descriptor a second time.
        fd_ = -1;
        if (::close(fd) != 0) errno_ = errno;
    }
    if (errno_ == 0 && ::rename(temp_.constData(),
                                QFile::encodeName(QFileInfo(target_).absoluteFilePath()).constData()) != 0)
        errno_ = errno;
    if (errno_ != 0) fail();
    // Cleared once renamed, so discard and the destructor leave the new target in place.
    temp_.clear();
    close();
}

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
    if (isOpen()) close();
}

} // namespace reports

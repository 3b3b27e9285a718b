#pragma once
// A report's file as it is written: the bytes go to a temporary file beside the target, which
// replaces the target only once it is complete. A failed or cancelled write leaves no half
// file behind and an existing target as it was.
#include <QIODevice>
#include <QString>

namespace reports {

class OutputFile : public QIODevice {
public:
    explicit OutputFile(QString target);
    ~OutputFile() override; // discards the temporary file unless committed

    // Creates the temporary file; throws ReportError when the folder cannot take it.
    void begin();
    // True once a write failed; the writes after it are dropped.
    bool failed() const { return errno_ != 0; }
    // Throws ReportError naming the target and the reason, after discarding the temporary file.
    [[noreturn]] void fail();
    // Flushes the file to the disk and puts it in place of the target; throws ReportError
    // (the target kept as it was) when that fails or a write failed before.
    void commit();
    // Removes the temporary file.
    void discard();

    const QString& target() const { return target_; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    QString target_;
    QByteArray temp_; // the temporary file's path, as the system takes it
    int fd_ = -1;
    int errno_ = 0;
};

} // namespace reports

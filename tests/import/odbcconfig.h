#pragma once
// unixODBC's configuration for one test run: a folder of its own whose odbcinst.ini names the
// SQLite and PostgreSQL drivers and whose odbc.ini holds the test's data sources. The driver
// manager finds them through ODBCSYSINI and ODBCINI, which restore() puts back as they were.
#include "tests/support/testdb.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVariantMap>

namespace importtest {

inline const QByteArray odbcDrivers = "/usr/lib/x86_64-linux-gnu/odbc/";

class OdbcConfig {
public:
    // Writes both files into `dir` (made when missing) and points the driver manager there.
    void write(const QString& dir, const QByteArray& dataSources) {
        QDir().mkpath(dir);
        QFile inst(dir + "/odbcinst.ini");
        inst.open(QIODevice::WriteOnly);
        inst.write("[SQLite3]\nDriver=" + odbcDrivers +
                   "libsqlite3odbc.so\n\n[PostgreSQL Unicode]\nDriver=" + odbcDrivers + "psqlodbcw.so\n");
        inst.close();
        QFile ini(dir + "/odbc.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(dataSources);
        ini.close();
        oldSysIni_ = qgetenv("ODBCSYSINI");
        oldIni_ = qgetenv("ODBCINI");
        qputenv("ODBCSYSINI", dir.toUtf8());
        qputenv("ODBCINI", (dir + "/odbc.ini").toUtf8());
    }
    void restore() {
        qputenv("ODBCSYSINI", oldSysIni_);
        qputenv("ODBCINI", oldIni_);
    }

    // A data source over a database of the tests' PostgreSQL server, read a few rows at a time.
    static QByteArray postgresEntry(const QString& name, const QString& database) {
        const QVariantMap pg = testsupport::postgresTestSettings();
        return "\n[" + name.toUtf8() +
               "]\nDriver=PostgreSQL Unicode\nServername=" + pg.value("host").toString().toUtf8() +
               "\nPort=" + pg.value("port", "5432").toString().toUtf8() + "\nDatabase=" + database.toUtf8() +
               "\nUsername=" + pg.value("user").toString().toUtf8() +
               "\nPassword=" + pg.value("password").toString().toUtf8() + "\nUseDeclareFetch=1\n";
    }

private:
    QByteArray oldSysIni_, oldIni_;
};

} // namespace importtest

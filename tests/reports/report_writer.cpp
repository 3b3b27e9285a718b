// A second desk that writes while a report runs, on the alias "Corvane2003" of the environment
// it inherits:
//   report_writer ROWS GROUPS ADDED
//       step after step, until it is killed, each step one transaction: adds ADDED history
//       rows "w<step>.<j>" to the employee of group (step * 7919) % GROUPS, dated so that they
//       come first in that employee's history (every later row moves on), and changes the
//       Destination of the row "b<n>" (n = 1 + (step * 104729) % ROWS) to "Moved <step>";
//       prints "step <step>" once the step is stored.
#include "data/database.h"
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

QString writerRowTime(qint64 step, int j) {
    return QStringLiteral("w%1.%2").arg(step, 5, 10, QChar('0')).arg(j, 2, 10, QChar('0'));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = args.value(1).toLongLong(), groups = args.value(2).toLongLong();
    const int added = args.value(3).toInt();
    if (rows <= 0 || groups <= 0 || added <= 0 || added > 99) {
        std::fputs("usage: report_writer ROWS GROUPS ADDED\n", stderr);
        return 2;
    }
    data::Database& db = data::Database::forAlias("Corvane2003");
    const data::Dialect& d = db.dialect();
    const QString log = d.quote(db.physicalTableName("Staff_Log"));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, 'Sales', 'Added', 'IN')")
            .arg(log, d.quote("Transaction_Date"), d.quote("Transaction_Time"), d.quote("Name"),
                 d.quote("Department"), d.quote("Destination"), d.quote("Status"));
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(log, d.quote("Destination"), d.quote("Transaction_Time"));
    int failures = 0;
    for (qint64 step = 1;; ++step) {
        try {
            data::Database::WriteScope write(db);
            for (int j = 0; j < added; ++j)
                db.run(insert,
                       {QStringLiteral("3/09/26"), writerRowTime(step, j),
                        QStringLiteral("Person %1, P").arg((step * 7919) % groups, 4, 10, QChar('0'))});
            db.run(update, {QStringLiteral("Moved %1").arg(step, 5, 10, QChar('0')),
                            QStringLiteral("b%1").arg(1 + (step * 104729) % rows, 5, 10, QChar('0'))});
            write.commit();
        } catch (const data::Exception& e) {
            // the database busy for a moment: the same step again
            std::fprintf(stderr, "%s\n", e.what());
            if (++failures > 200) return 1;
            --step;
            continue;
        }
        failures = 0;
        std::printf("step %lld\n", step);
        std::fflush(stdout);
        QThread::msleep(2); // a busy desk, not a flood: the pipe to the test stays short
    }
}

// The install rules: both programs in bin, the desktop entry and its icon.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void installPutsProgramsEntryAndIcon() {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(QUORVALE_CMAKE),
                      {"--install", QStringLiteral(QUORVALE_BUILD_DIR), "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());

        const QDir root(prefix.path());
        for (const char* program : {"bin/quorvale", "bin/quorvale-admin"}) {
            const QFileInfo fi(root.filePath(program));
            QVERIFY2(fi.isFile() && fi.isExecutable(), program);
        }

        const QString entry = root.filePath("share/applications/quorvale.desktop");
        QVERIFY(QFileInfo::exists(entry));
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup("Desktop Entry");
        QCOMPARE(desktop.value("Type").toString(), QStringLiteral("Application"));
        QCOMPARE(desktop.value("Name").toString(), QStringLiteral("The Quorvale"));
        QCOMPARE(desktop.value("Exec").toString(), QStringLiteral("quorvale"));
        const QString icon = desktop.value("Icon").toString();
        QCOMPARE(icon, QStringLiteral("quorvale"));

        // The icon is found by its name among the pixmaps, and in the hicolor theme at the
        // usual sizes, each with transparent corners around the rounded logo.
        const QImage image(root.filePath("share/pixmaps/" + icon + ".png"));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 86 && image.height() >= 97);
        for (int size : {16, 22, 24, 32, 48, 64, 128}) {
            const QString dir = QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size);
            const QImage themed(root.filePath(dir + icon + ".png"));
            QVERIFY2(!themed.isNull(), qPrintable(dir));
            QCOMPARE(themed.size(), QSize(size, size));
            QVERIFY(themed.hasAlphaChannel());
            QCOMPARE(qAlpha(themed.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(themed.pixel(size / 2, size / 2)), 255);
        }

        // The report projects lie where the installed program looks for them: beside its bin.
        QVERIFY(QFileInfo(root.filePath("share/quorvale/reports/AlphabeticalView.rav")).isFile());

        // The entry is one that desktops accept.
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.waitForFinished(30000), "desktop-file-validate did not run");
        const QByteArray said = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"

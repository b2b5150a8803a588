#pragma once
// The picture programs for docs/ start alike:
//   <program> "<ODBC-style connection string>" OUTDIR
// Qt's offscreen platform unless QT_QPA_PLATFORM asks for another, the program's
// windows created on that database, and each picture a window drawn into OUTDIR/<name>.png.
#include "desktop/Desktop.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace screens {

inline QString& outDir()
{
    static QString dir;
    return dir;
}

// The window as it stands once pending events are handled, into OUTDIR/<name>.png.
inline void save(QWidget* window, const char* name)
{
    QApplication::processEvents();
    window->grab().save(QDir(outDir()).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// The prepared report's first page into OUTDIR/<name>.png, through its PDF (pdftoppm), at `dpi`.
inline bool savePage(report::Report& rep, const char* name, int dpi = 90)
{
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("report.pdf"));
    QString error;
    if (!rep.savePdf(pdf, &error)) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
        return false;
    }
    const QString stem = QDir(outDir()).filePath(QString::fromLatin1(name));
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    return QFile::exists(stem + QStringLiteral(".png"));
}

// Runs `draw` with the program's windows and answers what it answers; 2 with the usage when the
// arguments are missing.
inline int run(int argc, char** argv, const std::function<int(app::Desktop&)>& draw)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" OUTDIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    outDir() = QString::fromLocal8Bit(argv[2]);
    app::Desktop desktop(QString::fromLocal8Bit(argv[1]), [](int) {});
    const int result = draw(desktop);
    if (result == 0) std::printf("pictures in %s\n", argv[2]);
    return result;
}

} // namespace screens

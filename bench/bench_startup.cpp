// Start-up of the program: from the process's start to the login window shown (every window
// created, the database opened), and the resident memory while the work window waits idle after
// a login. Each run is a fresh process; beside it, in the same run, a bare Qt process that shows
// one empty dialog: what any Qt Widgets program pays before doing anything of its own.
//   bench_startup "<connection string>" [runs]
// Headless: QT_QPA_PLATFORM is offscreen unless set.
#include "Median.h"
#include "app/Appearance.h"
#include "app/LoginWindow.h"
#include "desktop/Desktop.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A child's report: "shown <monotonic ms> app <ms> forms <ms> rss <KiB>" on stdout.
void report(double shown, double appMs, double formsMs, long rss)
{
    std::setlocale(LC_NUMERIC, "C"); // the bare process keeps the user's, and the parent reads points
    std::printf("shown %.3f app %.3f forms %.3f rss %ld\n", shown, appMs, formsMs, rss);
    std::fflush(stdout);
}

// A start that has not reached the work window in a minute has stopped on something: say what
// stands on the screen (a message box's text) before giving up, so the parent can tell why.
void startWatchdog()
{
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "no login within 60 s\n");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            std::fprintf(stderr, "window shown: %s \"%s\"", w->metaObject()->className(), qPrintable(w->windowTitle()));
            if (auto* box = qobject_cast<QMessageBox*>(w)) std::fprintf(stderr, ": %s", qPrintable(box->text()));
            std::fprintf(stderr, "\n");
        }
        std::fflush(stderr);
        std::_Exit(4);
    });
}

int childProgram(int argc, char** argv, const char* connection)
{
    const double t0 = nowMs();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app::setUpApplication(app);
    startWatchdog();
    const double tApp = nowMs();
    app::Desktop desktop(QString::fromLocal8Bit(connection), [](int code) { QApplication::exit(code); });
    if (desktop.terminated()) {
        std::fprintf(stderr, "the program ended itself at start-up with code %d (1: no database, 2: a build older than the database's)\n",
                     desktop.exitCode());
        return 1;
    }
    const double tForms = nowMs();
    double shown = 0;
    // The first turn of the loop: the login window has been shown and exposed.
    QTimer::singleShot(0, [&] {
        shown = nowMs();
        app::LoginWindow* login = desktop.window<app::LoginWindow>();
        if (!login || !login->isVisible()) {
            std::fprintf(stderr, "the login window was not shown at the loop's first turn\n");
            std::fflush(stderr);
            std::_Exit(3);
        }
        // Log in as the administrator; the work window opens modally and reloads its lists.
        QTimer::singleShot(1000, [&] {
            report(shown, tApp - t0, tForms - tApp, rssKiB());
            std::_Exit(0);
        });
        login->passwordEdit->setText(QStringLiteral("57302614"));
        login->login();
    });
    const int code = QApplication::exec();
    std::fprintf(stderr, "the program ended before the report with code %d (2: the version gate found a newer build's database)\n", code);
    return code == 0 ? 5 : code;
}

int childBare(int argc, char** argv)
{
    const double t0 = nowMs();
    QApplication app(argc, argv);
    const double tApp = nowMs();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Авторизация"));
    dialog.show();
    double shown = 0;
    QTimer::singleShot(0, [&] {
        shown = nowMs();
        QTimer::singleShot(1000, [&] {
            report(shown, tApp - t0, 0, rssKiB());
            std::_Exit(0);
        });
    });
    return QApplication::exec();
}

struct Run {
    double startup = 0, app = 0, forms = 0;
    long rss = 0;
};

// Starts this program again as a child and reads its report. When the child fails, `why` says
// how it ended (exit code or signal) and what it last wrote on its error output.
bool runChild(const char* self, std::vector<const char*> args, Run& run, std::string& why)
{
    int fd[2];
    if (pipe(fd) != 0) return false;
    char errPath[] = "/tmp/bench_startup_stderr.XXXXXX";
    const int errFd = mkstemp(errPath);
    if (errFd < 0) return false;
    unlink(errPath); // the open descriptor keeps it while we read it back
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        dup2(errFd, 2);
        close(fd[0]);
        close(fd[1]);
        close(errFd);
        args.insert(args.begin(), self);
        args.push_back(nullptr);
        execv(self, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fd[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string err;
    lseek(errFd, 0, SEEK_SET);
    for (ssize_t n; (n = read(errFd, buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
    close(errFd);

    double shown = 0;
    const bool reported = std::sscanf(out.c_str(), "shown %lf app %lf forms %lf rss %ld", &shown, &run.app, &run.forms, &run.rss) == 4;
    run.startup = shown - start;
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (reported && clean) return true;
    why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")"
          : WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "ended oddly (status " + std::to_string(status) + ")";
    if (!reported) why += ", no report on its output";
    // the last lines it wrote on its error output
    std::vector<std::string> lines;
    for (size_t at = 0; at < err.size();) {
        const size_t end = err.find('\n', at);
        lines.push_back(err.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? err.size() : end + 1;
    }
    const size_t from = lines.size() > 12 ? lines.size() - 12 : 0;
    why += lines.empty() ? "; nothing on its error output" : "; its error output ends:";
    for (size_t i = from; i < lines.size(); ++i) why += "\n    " + lines[i];
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--program") return childProgram(argc, argv, argv[2]);
    if (argc >= 2 && std::string(argv[1]) == "--bare") return childBare(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [runs]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const char* self = "/proc/self/exe";
    char path[4096];
    const ssize_t n = readlink(self, path, sizeof path - 1);
    if (n <= 0) return 1;
    path[n] = 0;

    std::vector<double> ours, bare, appPart, formsPart, rssOurs, rssBare;
    for (int i = 0; i < runs; ++i) {
        Run a, b;
        std::string why;
        if (!runChild(path, {"--program", argv[1]}, a, why)) {
            std::fprintf(stderr, "the program did not start (run %d): %s\n", i + 1, why.c_str());
            return 1;
        }
        if (!runChild(path, {"--bare"}, b, why)) {
            std::fprintf(stderr, "the bare Qt process did not start (run %d): %s\n", i + 1, why.c_str());
            return 1;
        }
        std::printf("run %d: program %.1f ms (Qt set-up %.1f, windows and database %.1f), %.1f MB idle;"
                    " bare Qt %.1f ms, %.1f MB\n",
                    i + 1, a.startup, a.app, a.forms, a.rss / 1024.0, b.startup, b.rss / 1024.0);
        ours.push_back(a.startup);
        bare.push_back(b.startup);
        appPart.push_back(a.app);
        formsPart.push_back(a.forms);
        rssOurs.push_back(a.rss / 1024.0);
        rssBare.push_back(b.rss / 1024.0);
    }
    const double s = median(ours), r = median(bare), m = median(rssOurs), mr = median(rssBare);
    std::printf("start-up to the login window: median %.1f ms (min %.1f, max %.1f) against a bare Qt dialog's %.1f ms,"
                " ratio %.2f; goal <= 500 ms: %s\n",
                s, *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()), r, r > 0 ? s / r : 0,
                s <= 500 ? "holds" : "missed");
    std::printf("  of it: Qt set-up %.1f ms, creating the windows and opening the database %.1f ms\n", median(appPart), median(formsPart));
    std::printf("resident memory idle at the work window: median %.1f MB against %.1f MB, ratio %.2f;"
                " goal <= 120 MB: %s\n",
                m, mr, mr > 0 ? m / mr : 0, m <= 120 ? "holds" : "missed");
    // One line for bench/run-all.
    std::printf("RESULT startup_ms %.1f %.1f 500\nRESULT idle_rss_mb %.1f %.1f 120\n", s, r, m, mr);
    return 0;
}

/*
 * Drives a headless Chromium through chromedriver's HTTP WebDriver protocol. start() launches
 * chromedriver on a free local port, polls /status until it answers, then opens a session with a
 * temporary profile of its own. Every later method builds a path from session_ and goes through
 * call(), which blocks in a local event loop until the reply comes. The element methods first
 * find() the selector, which waits for it by polling a script, and do nothing more when find()
 * comes back empty. The destructor ends the session, stops the driver process and removes the
 * profile directory.
 */
#include "web/WebDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace testing_support {

namespace {
// The standard WebDriver key under which an answer's object carries an element's reference; find()
// reads the reference from it.
const char* const kElement = "element-6066-11e4-a52e-4f735466cecf";

quint16 freePort()
{
    QTcpServer s;
    // Port 0 lets the system choose a port. The server closes when s goes out of scope, so
    // chromedriver gets a port that was free a moment before, though nothing holds it for it.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
} // namespace

WebDriver::WebDriver() : net_(std::make_unique<QNetworkAccessManager>()) {}

WebDriver::~WebDriver()
{
    // The session is deleted while the driver still runs, so this comes before terminate().
    if (!session_.isEmpty()) call("DELETE", QStringLiteral("/session/") + session_);
    if (driver_.state() != QProcess::NotRunning) {
        driver_.terminate();
        // The driver gets 5 s to exit after terminate() before it is killed. The second wait lets
        // a killed process finish.
        if (!driver_.waitForFinished(5000)) driver_.kill();
        driver_.waitForFinished(2000);
    }
    // start() turned auto-removal off, so the profile is removed here.
    if (!profile_.isEmpty()) QDir(profile_).removeRecursively();
}

bool WebDriver::start()
{
    const QString chromium = QStringLiteral("/usr/bin/chromium"), chromedriver = QStringLiteral("/usr/bin/chromedriver");
    if (!QFile::exists(chromium) || !QFile::exists(chromedriver)) {
        error_ = QStringLiteral("Chromium or chromedriver is not installed (./test installs chromium and chromium-driver)");
        return false;
    }
    const quint16 port = freePort();
    // Every call() prefixes its path with this address.
    base_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // the browser speaks Russian, as the plant's tablets do (dates and months in the boxes)
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ru"));
    driver_.setProcessEnvironment(env);
    // The driver's stderr reaches the test output, and its stdout is discarded.
    driver_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver_.setStandardOutputFile(QProcess::nullDevice());
    driver_.start(chromedriver, {QStringLiteral("--port=%1").arg(port)});
    if (!driver_.waitForStarted(10000)) {
        error_ = QStringLiteral("chromedriver did not start");
        return false;
    }
    // This makes 100 tries with 100 ms waits between them, plus each request's own time. If the
    // driver never answers, the loop simply ends, and the session request below reports the
    // failure.
    for (int i = 0; i < 100; ++i) { // up to 10 s for it to answer
        QNetworkReply* r = net_->get(QNetworkRequest(QUrl(base_ + QStringLiteral("/status"))));
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // QNetworkAccessManager is asynchronous. The nested loop runs events until this reply
        // finishes.
        loop.exec();
        const bool up = r->error() == QNetworkReply::NoError;
        r->deleteLater();
        if (up) break;
        QTest::qWait(100);
    }
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/orbis-chromium-XXXXXX"));
    // Without this, the QTemporaryDir destructor at the end of start() would delete the profile
    // the browser is still using.
    profile.setAutoRemove(false);
    profile_ = profile.path();
    QJsonArray args;
    for (const char* a :
         {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
          "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--window-size=1280,900", "--lang=ru"})
        args.append(QString::fromLatin1(a));
    args.append(QStringLiteral("--user-data-dir=") + profile_);
    const QJsonObject caps{{QStringLiteral("alwaysMatch"),
                            QJsonObject{{QStringLiteral("browserName"), QStringLiteral("chrome")},
                                        {QStringLiteral("goog:chromeOptions"),
                                         QJsonObject{{QStringLiteral("binary"), chromium},
                                                     {QStringLiteral("args"), args},
                                                     {QStringLiteral("prefs"), QJsonObject{{QStringLiteral("intl.accept_languages"),
                                                                                            QStringLiteral("ru-RU,ru")}}}}}}}};
    // call() raises no test failure for /session, so a refused start comes back through error_
    // with the driver's answer.
    const QJsonValue v = call("POST", QStringLiteral("/session"), QJsonObject{{QStringLiteral("capabilities"), caps}});
    session_ = v.toObject().value(QStringLiteral("sessionId")).toString();
    if (session_.isEmpty()) {
        error_ =
            QStringLiteral("the browser did not start: ") + QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        return false;
    }
    return true;
}

QJsonValue WebDriver::call(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    QNetworkRequest req(QUrl(base_ + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A reply that takes longer than 60 s is aborted, and its empty body then gives an undefined
    // value.
    req.setTransferTimeout(60000);
    QNetworkReply* r = method == "GET"
                           ? net_->get(req)
                           : net_->sendCustomRequest(req, method, method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = r->readAll();
    r->deleteLater();
    // An empty or non-JSON body parses to an empty object, so value is undefined and callers get
    // empty strings or false.
    const QJsonObject answer = QJsonDocument::fromJson(data).object();
    const QJsonValue value = answer.value(QStringLiteral("value"));
    // A driver error becomes a non-fatal test failure with the message cut to 400 characters, and
    // the test goes on. /session is exempt so that start() can report the failure itself.
    if (value.isObject() && value.toObject().contains(QStringLiteral("error")) && path != QStringLiteral("/session"))
        ADD_FAILURE() << "WebDriver " << method.constData() << " " << path.toStdString() << ": "
                      << value.toObject().value(QStringLiteral("message")).toString().left(400).toStdString();
    return path == QStringLiteral("/session") && method == "POST" ? QJsonValue(value) : value;
}

void WebDriver::go(const QString& url) { call("POST", QStringLiteral("/session/%1/url").arg(session_), {{QStringLiteral("url"), url}}); }

QString WebDriver::url() { return call("GET", QStringLiteral("/session/%1/url").arg(session_)).toString(); }

void WebDriver::emulate(int width, int height, bool mobile)
{
    // A mobile device is emulated at a scale factor of 2. A desktop one uses a factor of 1.
    call("POST", QStringLiteral("/session/%1/goog/cdp/execute").arg(session_),
         {{QStringLiteral("cmd"), QStringLiteral("Emulation.setDeviceMetricsOverride")},
          {QStringLiteral("params"), QJsonObject{{QStringLiteral("width"), width},
                                                 {QStringLiteral("height"), height},
                                                 {QStringLiteral("deviceScaleFactor"), mobile ? 2 : 1},
                                                 {QStringLiteral("mobile"), mobile}}}});
    // Touch emulation follows mobile, so emulate(w, h, false) also turns it back off.
    call("POST", QStringLiteral("/session/%1/goog/cdp/execute").arg(session_),
         {{QStringLiteral("cmd"), QStringLiteral("Emulation.setTouchEmulationEnabled")},
          {QStringLiteral("params"), QJsonObject{{QStringLiteral("enabled"), mobile}}}});
}

void WebDriver::keys(const QString& text)
{
    QJsonArray actions;
    // Each QChar becomes a keyDown and keyUp pair with no pause actions between them, so the keys
    // arrive back to back.
    for (const QChar ch : text) {
        actions.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("keyDown")}, {QStringLiteral("value"), QString(ch)}});
        actions.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("keyUp")}, {QStringLiteral("value"), QString(ch)}});
    }
    // All the keys go through one key input source with the id "scanner".
    call("POST", QStringLiteral("/session/%1/actions").arg(session_),
         {{QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("key")},
                                                             {QStringLiteral("id"), QStringLiteral("scanner")},
                                                             {QStringLiteral("actions"), actions}}}}});
}

QJsonValue WebDriver::cdp(const QString& command, const QJsonObject& params)
{
    return call("POST", QStringLiteral("/session/%1/goog/cdp/execute").arg(session_),
                {{QStringLiteral("cmd"), command}, {QStringLiteral("params"), params}});
}

QString WebDriver::find(const QString& css, int ms)
{
    // The selector is passed as arguments[0], not pasted into the script, so quotes in it cannot
    // break the script.
    if (!waitFor(QStringLiteral("return document.querySelector(arguments[0]) !== null"), ms, {css})) {
        ADD_FAILURE() << "no element " << css.toStdString() << " on " << url().toStdString();
        return {};
    }
    const QJsonValue v = call("POST", QStringLiteral("/session/%1/element").arg(session_),
                              {{QStringLiteral("using"), QStringLiteral("css selector")}, {QStringLiteral("value"), css}});
    // This returns the element reference, or an empty string when the answer lacks that key.
    return v.toObject().value(QString::fromLatin1(kElement)).toString();
}

void WebDriver::click(const QString& css)
{
    const QString e = find(css);
    if (!e.isEmpty()) call("POST", QStringLiteral("/session/%1/element/%2/click").arg(session_, e));
}

void WebDriver::type(const QString& css, const QString& text)
{
    const QString e = find(css);
    if (!e.isEmpty()) call("POST", QStringLiteral("/session/%1/element/%2/value").arg(session_, e), {{QStringLiteral("text"), text}});
}

void WebDriver::clear(const QString& css)
{
    const QString e = find(css);
    if (!e.isEmpty()) call("POST", QStringLiteral("/session/%1/element/%2/clear").arg(session_, e));
}

QString WebDriver::text(const QString& css)
{
    const QString e = find(css);
    // A missing element gives an empty string, and find() has already recorded the failure.
    return e.isEmpty() ? QString() : call("GET", QStringLiteral("/session/%1/element/%2/text").arg(session_, e)).toString();
}

QJsonValue WebDriver::script(const QString& js, const QJsonArray& args)
{
    return call("POST", QStringLiteral("/session/%1/execute/sync").arg(session_),
                {{QStringLiteral("script"), js}, {QStringLiteral("args"), args}});
}

bool WebDriver::waitFor(const QString& js, int ms, const QJsonArray& args)
{
    QElapsedTimer t;
    t.start();
    // The script runs at least once, even when ms is 0. It is polled every 50 ms, so 15000 ms
    // allows about 300 tries, fewer as each call takes time.
    for (;;) {
        const QJsonValue v = call("POST", QStringLiteral("/session/%1/execute/sync").arg(session_),
                                  {{QStringLiteral("script"), js}, {QStringLiteral("args"), args}});
        // QJsonValue::toBool() is false for anything but a JSON true, so a script that returns 1
        // or a non-empty string never ends the wait.
        if (v.toBool()) return true;
        if (t.elapsed() >= ms) return false;
        QTest::qWait(50);
    }
}

QByteArray WebDriver::screenshot()
{
    // The driver answers with the PNG as base64 text in value, and it is decoded here.
    return QByteArray::fromBase64(call("GET", QStringLiteral("/session/%1/screenshot").arg(session_)).toString().toLatin1());
}

// This clears every cookie of the current page's domain, which logs the browser out before the
// next login.
void WebDriver::deleteCookies() { call("DELETE", QStringLiteral("/session/%1/cookie").arg(session_)); }

} // namespace testing_support

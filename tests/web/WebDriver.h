#pragma once
// A real browser for the tests: Debian's Chromium, headless, driven through chromedriver's
// WebDriver protocol over HTTP. Each call waits for its answer; a failure is a test failure with
// the driver's message.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <memory>

class QNetworkAccessManager;

namespace testing_support {

class WebDriver {
public:
    WebDriver();
    ~WebDriver();

    // Starts chromedriver on a free port and a headless browser with a profile of its own; false
    // (with the reason in error()) when either is missing or does not start.
    bool start();
    const QString& error() const { return error_; }

    void go(const QString& url);
    QString url();
    // The page's viewport as a device of that size shows it (a phone: mobile, twice the pixels).
    void emulate(int width, int height, bool mobile);

    // The first element the CSS selector finds, waited for up to `ms`; empty when none came.
    QString find(const QString& css, int ms = 15000); // generous: a loaded machine runs the suite two tests at a time
    void click(const QString& css);
    void type(const QString& css, const QString& text); // key by key, as a person types
    void clear(const QString& css);
    QString text(const QString& css);
    // Runs the script in the page (its `arguments` are args); answers its return value.
    QJsonValue script(const QString& js, const QJsonArray& args = {});
    // Waits until the script returns true; false after `ms`.
    bool waitFor(const QString& js, int ms = 15000, const QJsonArray& args = {});
    // The page as a PNG.
    QByteArray screenshot();
    void deleteCookies();
    // Keys typed into whatever has the focus, one after another without a pause (a USB scanner).
    void keys(const QString& text);
    // A DevTools command through chromedriver (goog/cdp/execute); its answer.
    QJsonValue cdp(const QString& command, const QJsonObject& params = {});

private:
    QJsonValue call(const QByteArray& method, const QString& path, const QJsonObject& body = {});
    QString session_;
    QString error_;
    QString base_;
    QProcess driver_;
    QString profile_;
    std::unique_ptr<QNetworkAccessManager> net_;
};

} // namespace testing_support
